#pragma once
// A throw-away Dovecot for the interop tests: configuration, password file, mailboxes, logs and
// TLS certificates all live in one temporary folder; it listens on 127.0.0.1 only, on free ports
// above 20000 (POP3 with STLS offered, and POP3S), and is stopped and waited for by Stop() or the
// destructor. Users have plain passwords, so USER/PASS, APOP and CRAM-MD5 all work.
//
// Dovecot must run as root (it drops to "dovecot"/"dovenull" itself): CanRun() says why not.
//
// Typical use:
//     peers::DovecotServer dovecot;
//     ASSERT_TRUE(dovecot.Start(&error)) << error;
//     dovecot.AddUser("taro", "secret");
//     dovecot.WriteMailbox("taro", {peers::MakeTestMessage(1, 4096)});
//     ... connect to 127.0.0.1:dovecot.Pop3Port(), trust dovecot.CaFile() ...

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "child_process.h"

namespace peers {

class DovecotServer {
public:
    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // True when this process can start a Dovecot here (running as root, the program installed);
    // else false with the reason.
    static bool CanRun(QString* why);

    // Writes the configuration (extraConfig is appended to it verbatim, e.g. an auth socket for an
    // SMTP server) and starts Dovecot; returns once it accepts connections on its ports. False with
    // the reason (and the end of Dovecot's log) in error.
    bool Start(QString* error, const QByteArray& extraConfig = QByteArray());
    // Stops it and waits for its processes to end. Safe to call twice.
    void Stop();
    bool Running() const;

    // Adds a user (or changes the password of one); its mailbox folder is made, empty. Names and
    // passwords cannot hold ':' or a line end.
    bool AddUser(const QString& user, const QString& password);
    // Replaces the user's mailbox with the messages (each a whole message, CR LF or LF line ends),
    // in one write. Only while no session of that user is open.
    bool WriteMailbox(const QString& user, const QList<QByteArray>& messages);
    // The messages now in the user's mailbox, with LF line ends and Dovecot's own status fields
    // as it wrote them (its internal first message left out).
    QList<QByteArray> ReadMailbox(const QString& user) const;
    int MailboxMessageCount(const QString& user) const { return int(ReadMailbox(user).size()); }

    quint16 Pop3Port() const { return pop3Port_; }   // plain, STLS offered
    quint16 Pop3sPort() const { return pop3sPort_; }  // TLS from the connect on
    QString CaFile() const;                            // the authority that signed the server certificate
    QString Folder() const;                            // the temporary folder holding everything
    QString MailboxPath(const QString& user) const;
    // Dovecot's log so far (logins, errors); tests search it for what the server saw.
    QByteArray LogText() const;

private:
    bool WriteConfiguration(const QByteArray& extraConfig, QString* error);
    bool StartOnce(QString* error);

    std::unique_ptr<QTemporaryDir> dir_;
    mutable ChildProcess process_;
    QString caFile_;
    quint16 pop3Port_ = 0;
    quint16 pop3sPort_ = 0;
    QByteArray extraConfig_;
};

// A message as servers deliver it: Received, From (an encoded-word name), To, Subject, Date,
// Message-ID, MIME headers, and a plain-text body filled up to about totalBytes, with a line
// that begins with "." and one that begins with "From " (both need care in transfer and in an
// mbox). The number makes Subject and Message-ID unique: "<interop.NUMBER@example.net>".
QByteArray MakeTestMessage(int number, int totalBytes);

}  // namespace peers
