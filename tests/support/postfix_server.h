#pragma once
// A throw-away Postfix for the interop tests: its own configuration, queue and data folders in a
// temporary folder, SMTP with STARTTLS offered and SMTPS on free loopback ports above 20000, SASL
// through a Dovecot auth socket when one is given, and delivery into mbox files (the Dovecot
// users' inboxes) by Postfix's virtual delivery agent. Nothing of the machine's own Postfix
// configuration is read, and nothing leaves the machine: addresses other than the test mailboxes
// are refused. Needs root (the master runs its services as "postfix" and delivers as the
// mailbox owner, "dovecot" unless told otherwise).
//
// Typical use:
//     peers::PostfixServer postfix({.mailboxes = {{"taro@example.test", dovecot.MailboxPath("taro")}},
//                                   .saslSocketPath = authSocket});
//     ASSERT_TRUE(postfix.Start(&error)) << error;
//     ... send to 127.0.0.1:postfix.SmtpPort(), trust postfix.CaFile() ...
//     ASSERT_TRUE(postfix.WaitForDeliveries(1));

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

namespace peers {

class ChildProcess;

// One recipient address whose mail is appended to the mbox file at mboxPath (absolute).
struct PostfixMailbox {
    QString address;
    QString mboxPath;
};

struct PostfixOptions {
    QList<PostfixMailbox> mailboxes = {};
    uid_t mailboxUid = 0;  // owner of the mbox files; 0 takes the "dovecot" user and its group
    gid_t mailboxGid = 0;
    // Dovecot's auth listener (a unix socket the postfix user may connect to); empty: no AUTH.
    QString saslSocketPath = {};
    // Whether AUTH is offered before TLS is in place (smtpd_tls_auth_only = no).
    bool authOverPlain = true;
};

class PostfixServer {
public:
    explicit PostfixServer(PostfixOptions options);
    ~PostfixServer();  // stops the server
    PostfixServer(const PostfixServer&) = delete;
    PostfixServer& operator=(const PostfixServer&) = delete;

    // Makes the certificates, writes the configuration and starts the master; returns once both
    // ports accept connections. False with the reason (and Postfix's log) in error.
    bool Start(QString* error);
    // Stops the master and waits for its services to end. Safe to call twice.
    void Stop();

    quint16 SmtpPort() const { return smtpPort_; }    // plain, STARTTLS offered
    quint16 SmtpsPort() const { return smtpsPort_; }  // TLS from the connect on
    QString CaFile() const { return caPem_; }         // the authority that signed the server certificate
    QString Folder() const;

    // Postfix's own log (every smtpd, cleanup, qmgr and delivery line).
    QString LogText() const;
    // Deliveries into a mailbox logged so far, and a wait for that count to reach count.
    int DeliveryCount() const;
    bool WaitForDeliveries(int count, int timeoutMs = 20000) const;
    // Postfix ends every SMTP connection's log with one "disconnect from" line that counts the
    // commands it was given ("ehlo=2 starttls=1 auth=1 mail=1 ..."); these are those lines.
    QStringList SessionSummaries() const;
    bool WaitForSessionSummaries(int count, int timeoutMs = 10000) const;
    // "connect from" lines: every SMTP connection Postfix accepted.
    int ConnectionCount() const;
    // Waits until every accepted connection has ended and been logged, and nothing new came for a
    // moment (the start's own port probes included), so that counts taken next are stable.
    bool WaitForIdle(int timeoutMs = 10000) const;

private:
    bool WriteConfiguration(QString* error);
    bool MakeQueueFolders(QString* error);
    bool Launch(QString* error);

    PostfixOptions options_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ChildProcess> master_;
    QString caPem_;
    QString serverPem_;
    QString serverKey_;
    quint16 smtpPort_ = 0;
    quint16 smtpsPort_ = 0;
};

// Sends one message with a bare socket and nothing of the code under test (the fixture's own
// proof): EHLO, MAIL FROM, RCPT TO, DATA with dot-stuffing, QUIT. transcript gets the exchange.
bool SendWithPlainSocket(quint16 port, const QByteArray& from, const QByteArray& to, const QByteArray& message,
                         QByteArray* transcript = nullptr);

}  // namespace peers
