#pragma once
// A throw-away Postfix for interop tests: its own configuration, queue and data folders in a
// temporary folder, SMTP with STARTTLS and SMTPS on free loopback ports above 20000, SASL through
// a Dovecot auth socket when one is given, and delivery into mbox files (the Dovecot user's inbox)
// by Postfix's virtual delivery agent. Nothing of the machine's own Postfix configuration is read.
// Needs root (the master runs its services as the postfix user and delivers as the mailbox owner).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

class QProcess;

namespace postfixtest {

// One recipient address whose mail is appended to the mbox file at mboxPath (absolute).
struct Mailbox {
    QString address;
    QString mboxPath;
};

struct PostfixOptions {
    QList<Mailbox> mailboxes = {};
    uid_t mailboxUid = 0; // owner of the mbox files; 0 takes the "dovecot" user
    gid_t mailboxGid = 0;
    // Dovecot's auth listener (a unix socket Postfix may connect to); empty: no AUTH is offered.
    QString saslSocketPath = {};
    // Whether AUTH is offered before TLS is in place (smtpd_tls_auth_only = no).
    bool authOverPlain = true;
    // Certificate and key in PEM; empty: the fixture makes a self-signed pair for localhost and 127.0.0.1.
    QString certificatePath = {};
    QString keyPath = {};
    qint64 messageSizeLimit = 20 * 1024 * 1024;
};

class PostfixServer {
public:
    explicit PostfixServer(PostfixOptions options);
    ~PostfixServer(); // stops the server
    PostfixServer(const PostfixServer&) = delete;
    PostfixServer& operator=(const PostfixServer&) = delete;

    // Writes the configuration, makes the certificate when needed and starts the master; false
    // with error() set when it does not come up.
    bool start();
    void stop();
    QString error() const { return error_; }

    quint16 smtpPort() const { return smtpPort_; }   // plain, STARTTLS offered
    quint16 smtpsPort() const { return smtpsPort_; } // TLS from the first byte
    QString certificatePath() const { return certificatePath_; } // trust this for the TLS ports
    QString folder() const;

    // Postfix's own log (every smtpd, cleanup, qmgr and delivery line).
    QString logText() const;
    // Waits until count deliveries in all have been logged as done; false on time-out.
    bool waitForDeliveries(int count, int timeoutMs = 20000) const;
    int deliveryCount() const;
    // Postfix ends every SMTP connection's log with one "disconnect from" line that counts the
    // commands it was given ("ehlo=1 starttls=1 auth=1 mail=1 ..."); these are those lines.
    QStringList sessionSummaries() const;
    bool waitForSessionSummaries(int count, int timeoutMs = 10000) const;

private:
    bool writeConfiguration();
    bool makeCertificate();
    bool makeQueueFolders();
    bool launch();

    PostfixOptions options_;
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> master_;
    QString certificatePath_;
    QString keyPath_;
    QString error_;
    quint16 smtpPort_ = 0;
    quint16 smtpsPort_ = 0;
};

// A loopback port that was free a moment ago (the kernel's ephemeral range lies above 20000).
quint16 FreeLoopbackPort();

// Sends one message with a bare socket (no code under test): the fixture's own proof.
bool SendWithPlainSocket(quint16 port, const QByteArray& from, const QByteArray& to, const QByteArray& message,
                         QByteArray* transcript = nullptr);

// The messages of an mbox file, each without its "From " separator line (">From " unquoting is
// left undone: the tests compare bodies that have no such lines).
QList<QByteArray> ReadMbox(const QString& path);

} // namespace postfixtest
