#pragma once
// A throw-away Dovecot for the interop tests: configuration, password file, mailboxes, logs and
// TLS certificates all live in one temporary folder; it listens on 127.0.0.1 only, on free ports
// above 20000 (POP3 with STLS offered, and POP3S; IMAP4 with STARTTLS offered, and IMAPS, when
// dovecot-imapd is installed), and is stopped and waited for by Stop() or the destructor. Users
// have plain passwords, so USER/PASS, APOP, LOGIN and CRAM-MD5 all work.
//
// The mail layout is chosen at construction. The default keeps each user's INBOX in one mbox file
// (WriteMailbox, ReadMailbox). The two Maildir layouts serve the IMAP4 tests: they store messages
// with CR LF line ends as they are, so the stored bytes (StoredMessage) are exactly what a FETCH
// of the whole message must return, and they give the two hierarchy delimiters a client meets.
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
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "child_process.h"

namespace peers {

enum class DovecotLayout {
    // mbox files, hierarchy delimiter "/", no namespace prefix; the INBOX is MailboxPath().
    Mbox,
    // Maildir with one folder per level, delimiter "/", no prefix: "Work/Sub".
    MaildirSlash,
    // Maildir++, delimiter ".", every mailbox but the INBOX under the prefix "INBOX." (the
    // INBOX itself stays "INBOX"): "INBOX.Work.Sub". A client reaches the others only through
    // its mail directory "INBOX". Names may hold a "/" (stored escaped on disk).
    MaildirDotUnderInbox,
};

class DovecotServer {
public:
    explicit DovecotServer(DovecotLayout layout = DovecotLayout::Mbox);
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // True when this process can start a Dovecot here (running as root, the program installed);
    // else false with the reason.
    static bool CanRun(QString* why);
    // The same, and dovecot-imapd installed (without it the server runs POP3 only).
    static bool CanRunImap(QString* why);

    // Writes the configuration (extraConfig is appended to it verbatim, e.g. an auth socket for an
    // SMTP server) and starts Dovecot; returns once it accepts connections on its ports. False with
    // the reason (and the end of Dovecot's log) in error.
    bool Start(QString* error, const QByteArray& extraConfig = QByteArray());
    // Stops it and waits for its processes to end. Safe to call twice.
    void Stop();
    bool Running() const;

    // Adds a user (or changes the password of one); its mailbox folder is made, empty. Names and
    // passwords cannot hold ':', a line end or NUL (the password file has no escapes for them);
    // blanks, quotes, backslashes and UTF-8 are taken as they are.
    bool AddUser(const QString& user, const QString& password);
    // Replaces the user's mailbox with the messages (each a whole message, CR LF or LF line ends),
    // in one write. Only while no session of that user is open. Mbox layout only.
    bool WriteMailbox(const QString& user, const QList<QByteArray>& messages);

    // ---- Mailboxes through Dovecot's own administration tool (any layout; the server runs)
    // Creates the mailbox (the full name as LIST shows it, decoded: UTF-8, with the prefix and
    // delimiters), and the levels above it. False with Dovecot's complaint in error.
    bool CreateMailbox(const QString& user, const QString& name, QString* error = nullptr);
    // Appends a message (its bytes as they stand) to the mailbox; its UID, 0 on failure.
    quint32 AppendMessage(const QString& user, const QString& name, const QByteArray& message);
    // The bytes Dovecot holds for the message with this UID; empty when there is none.
    QByteArray StoredMessage(const QString& user, const QString& name, quint32 uid) const;
    // The message's stored flags as Dovecot lists them ("\\Flagged \\Seen"), without \\Recent; empty
    // for none or no message.
    QString MessageFlags(const QString& user, const QString& name, quint32 uid) const;
    // The UIDs of the mailbox's messages, ascending; empty for none or no mailbox.
    QList<quint32> MessageUids(const QString& user, const QString& name) const;
    // The user's mailboxes (full names, decoded), in Dovecot's order.
    QStringList MailboxNames(const QString& user) const;
    // Gives the mailbox a new UIDVALIDITY, as a server whose index was rebuilt does.
    bool SetUidValidity(const QString& user, const QString& name, quint32 validity, QString* error = nullptr);
    // The UIDs of the mailbox's messages that the search query (doveadm's words, "header
    // message-id <x@y>") finds, ascending; false with Dovecot's complaint when the search failed.
    bool SearchUids(const QString& user, const QString& name, const QStringList& query, QList<quint32>* uids,
                    QString* error = nullptr) const;
    // Expunges the messages of the mailbox that the search query (doveadm's words) finds.
    bool Expunge(const QString& user, const QString& name, const QStringList& query, QString* error = nullptr);
    // The hierarchy delimiter and the personal namespace's prefix of the layout.
    QChar Delimiter() const;
    QString NamespacePrefix() const;
    // The messages now in the user's mailbox, with LF line ends and Dovecot's own status fields
    // as it wrote them (its internal first message left out). Mbox layout only.
    QList<QByteArray> ReadMailbox(const QString& user) const;
    int MailboxMessageCount(const QString& user) const { return int(ReadMailbox(user).size()); }

    quint16 Pop3Port() const { return pop3Port_; }    // plain, STLS offered
    quint16 Pop3sPort() const { return pop3sPort_; }  // TLS from the connect on
    quint16 ImapPort() const { return imapPort_; }    // plain, STARTTLS offered; 0 without imapd
    quint16 ImapsPort() const { return imapsPort_; }  // TLS from the connect on
    QString CaFile() const;                           // the authority that signed the server certificate
    QString Folder() const;                           // the temporary folder holding everything
    QString MailboxPath(const QString& user) const;
    // Dovecot's log so far (logins, errors); tests search it for what the server saw.
    QByteArray LogText() const;

private:
    bool WriteConfiguration(const QByteArray& extraConfig, QString* error);
    bool StartOnce(QString* error);
    bool RunAdmin(const QStringList& arguments, QByteArray* output, QString* error) const;

    std::unique_ptr<QTemporaryDir> dir_;
    mutable ChildProcess process_;
    QString caFile_;
    quint16 pop3Port_ = 0;
    quint16 pop3sPort_ = 0;
    quint16 imapPort_ = 0;
    quint16 imapsPort_ = 0;
    bool imap_ = false;
    DovecotLayout layout_;
    QByteArray extraConfig_;
};

// A message as servers deliver it: Received, From (an encoded-word name), To, Subject, Date,
// Message-ID, MIME headers, and a plain-text body filled up to about totalBytes, with a line
// that begins with "." and one that begins with "From " (both need care in transfer and in an
// mbox). The number makes Subject and Message-ID unique: "<interop.NUMBER@example.net>".
QByteArray MakeTestMessage(int number, int totalBytes);

}  // namespace peers
