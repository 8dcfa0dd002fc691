/*
 * Runs a private Dovecot from a temporary folder on free loopback ports, and fills and inspects
 * its mailboxes for tests. Start makes the certificates and folders once, then lets StartOnce pick
 * ports, write the configuration and wait for the listeners, with new ports when one was taken.
 * Mail is reached in two ways: WriteMailbox and ReadMailbox work on the mbox file itself, while
 * the methods built on doveadm need the configuration that Start has written. A user must be added
 * before mail is written for it, because AddUser makes the home folder. Stop ends the process but
 * keeps the folder, so the same object can be started again with its users and mail.
 */
#include "dovecot_server.h"

#include "loopback_ports.h"
#include "test_certificates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace peers {

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kStopTimeoutMs = 20000;

// With a list of folders given, Qt looks in those and not in PATH. The sbin folders are often
// absent from a user's PATH.
QString DovecotProgram()
{
    return QStandardPaths::findExecutable(u"dovecot"_s, {u"/usr/sbin"_s, u"/sbin"_s, u"/usr/local/sbin"_s});
}

QString AdminProgram()
{
    return QStandardPaths::findExecutable(u"doveadm"_s, {u"/usr/bin"_s, u"/usr/sbin"_s, u"/usr/local/bin"_s});
}

// The IMAP4 server process of dovecot-imapd, where the distributions put Dovecot's helpers.
bool ImapServerInstalled()
{
    for (const char* folder : {"/usr/lib/dovecot", "/usr/libexec/dovecot", "/usr/local/libexec/dovecot"}) {
        if (QFile::exists(QString::fromLatin1(folder) + u"/imap"_s))
            return true;
    }
    return false;
}

// The mail processes run as "dovecot": what they read and write must belong to it.
bool GiveToDovecot(const QString& path)
{
    // A missing user or group fails here like a refused chown. Changing the owner needs root,
    // which CanRun has checked before a server starts.
    const passwd* user = ::getpwnam("dovecot");
    const group* group = ::getgrnam("dovecot");
    return user && group && ::chown(QFile::encodeName(path).constData(), user->pw_uid, group->gr_gid) == 0;
}

// Writes a neighbour file and renames it over the target, so a running Dovecot sees either the old
// content or the whole new one. Both names are in one folder, since a rename cannot cross file
// systems.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, bool forDovecot)
{
    const QString temporary = path + u".new"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // Flushes what QFile still buffers. Renaming before this could put an incomplete file in
    // place.
    file.close();
    // Owner and permissions are set under the temporary name, so the file never stands under its
    // final name with an owner that Dovecot's mail processes cannot work with.
    if (forDovecot && (!GiveToDovecot(temporary) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)))
        return false;
    // The system call replaces an existing target, whereas QFile::rename refuses to.
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "a\r\nb" becomes "a\nb\n". A lone CR stays as it is, and an empty message becomes a single line
// end.
QByteArray ToLf(QByteArray message)
{
    message.replace("\r\n", "\n");
    if (!message.endsWith('\n'))
        message += '\n';
    return message;
}

}  // namespace

DovecotServer::DovecotServer(DovecotLayout layout) : dir_(std::make_unique<QTemporaryDir>()), layout_(layout)
{
    // The login processes run as "dovenull" and must reach the folder.
    if (dir_->isValid())
        ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);
}

DovecotServer::~DovecotServer()
{
    // Runs before the members are destroyed, so the server has stopped by the time the temporary
    // folder is removed.
    Stop();
}

bool DovecotServer::CanRun(QString* why)
{
    // The first unmet condition gives the reason. An empty reason means success, and it is stored
    // in that case too, which clears an older text in why.
    QString reason;
    if (::geteuid() != 0)
        reason = u"Dovecot interop tests need root (the server switches to its own users)"_s;
    else if (DovecotProgram().isEmpty())
        reason = u"dovecot is not installed (Debian packages dovecot-core, dovecot-pop3d)"_s;
    else if (!::getpwnam("dovecot") || !::getpwnam("dovenull"))
        reason = u"the users dovecot and dovenull are missing"_s;
    if (why)
        *why = reason;
    return reason.isEmpty();
}

bool DovecotServer::CanRunImap(QString* why)
{
    if (!CanRun(why))
        return false;
    // The doveadm program counts as part of IMAP4 support because the mailbox methods below work
    // through it.
    if (!ImapServerInstalled() || AdminProgram().isEmpty()) {
        if (why)
            *why = u"dovecot-imapd is not installed"_s;
        return false;
    }
    return true;
}

QChar DovecotServer::Delimiter() const
{
    return layout_ == DovecotLayout::MaildirDotUnderInbox ? u'.' : u'/';
}

// Goes in front of folder names in that layout, so a folder Work is addressed as INBOX.Work. The
// delimiter and this prefix must agree with the namespace block in WriteConfiguration.
QString DovecotServer::NamespacePrefix() const
{
    return layout_ == DovecotLayout::MaildirDotUnderInbox ? u"INBOX."_s : QString();
}

QString DovecotServer::Folder() const
{
    return dir_->path();
}

QString DovecotServer::CaFile() const
{
    // Empty until Start has made the certificates, and still valid after Stop.
    return caFile_;
}

QString DovecotServer::MailboxPath(const QString& user) const
{
    // Must match the INBOX path of the mbox mail_location. The Maildir layouts have no such file.
    return Folder() + u"/mail/"_s + user + u"/inbox"_s;
}

QByteArray DovecotServer::LogText() const
{
    return ReadFileBytes(Folder() + u"/dovecot.log"_s);
}

bool DovecotServer::Running() const
{
    return process_.Running();
}

// Uses the port members and imap_ as they stand, so StartOnce sets them first. The file is written
// anew for each attempt.
bool DovecotServer::WriteConfiguration(const QByteArray& extraConfig, QString* error)
{
    const QByteArray dir = QFile::encodeName(Folder());
    QByteArray config;
    config += "base_dir = " + dir + "/run\n";
    config += "state_dir = " + dir + "/state\n";
    config += "log_path = " + dir + "/dovecot.log\n";
    config += imap_ ? "protocols = pop3 imap\n" : "protocols = pop3\n";
    config += "listen = 127.0.0.1\n";
    config += "ssl = yes\n";
    // The "<" makes Dovecot take the setting's value from the file instead of using the path
    // itself as the value.
    config += "ssl_cert = <" + dir + "/server.pem\n";
    config += "ssl_key = <" + dir + "/server.key\n";
    // CRAM-MD5 and APOP compute a digest from the password itself, which is why the password files
    // below hold it in plain form.
    config += "auth_mechanisms = plain login cram-md5 apop\n";
    config += "disable_plaintext_auth = no\n";
    // A wrong password in a test should not cost seconds.
    config += "auth_failure_delay = 0\n";
    config += "auth_verbose = yes\n";
    // Dovecot puts the user's name in for %u, so mail for demo lies under mail/demo in each
    // layout.
    switch (layout_) {
    case DovecotLayout::Mbox:
        config += "mail_location = mbox:" + dir + "/mail/%u:INBOX=" + dir + "/mail/%u/inbox\n";
        break;
    case DovecotLayout::MaildirSlash:
        // LAYOUT=fs stores folder levels as nested directories, which lets "/" be the separator.
        // The default Maildir layout joins the levels with dots.
        config += "mail_location = maildir:" + dir + "/mail/%u/Maildir:LAYOUT=fs\n";
        config += "namespace inbox {\n  inbox = yes\n  separator = /\n  prefix =\n}\n";
        break;
    case DovecotLayout::MaildirDotUnderInbox:
        config += "mail_location = maildir:" + dir + "/mail/%u/Maildir\n";
        config += "namespace inbox {\n  inbox = yes\n  separator = .\n  prefix = INBOX.\n}\n";
        // A "/" inside a level's name, stored escaped in the folder name on disk.
        config += "mail_plugins = $mail_plugins listescape\n";
        break;
    }
    // Messages are stored as they came, CR LF and all: a FETCH returns the file's bytes.
    if (layout_ != DovecotLayout::Mbox)
        config += "mail_save_crlf = yes\n";
    config += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + dir + "/users/%u\n}\n";
    // Mail of each user is handled under the dovecot account, the same owner that GiveToDovecot
    // sets on homes and mailboxes.
    config += "userdb {\n  driver = static\n  args = uid=dovecot gid=dovecot home=" + dir + "/mail/%u\n}\n";
    config += "service pop3-login {\n"
              "  inet_listener pop3 {\n    port = " + QByteArray::number(pop3Port_) + "\n  }\n"
              "  inet_listener pop3s {\n    port = " + QByteArray::number(pop3sPort_) + "\n    ssl = yes\n  }\n"
              "}\n";
    // Without imapd both listeners are off: nothing else of the machine's own Dovecot listens.
    config += "service imap-login {\n"
              "  inet_listener imap {\n    port = " + QByteArray::number(imapPort_) + "\n  }\n"
              "  inet_listener imaps {\n    port = " + QByteArray::number(imapsPort_) + "\n    ssl = yes\n  }\n"
              "}\n";
    config += "default_login_user = dovenull\n";
    config += "default_internal_user = dovecot\n";
    // Dovecot refuses mail users with an id below this limit. The dovecot account is a system
    // user, whose id is usually lower than the default limit of 500.
    config += "first_valid_uid = 100\n";
    // Comes last, so a setting repeated here takes the place of the one above.
    config += extraConfig;
    if (!WriteFileAtomically(Folder() + u"/dovecot.conf"_s, config, false)) {
        *error = u"cannot write the Dovecot configuration"_s;
        return false;
    }
    return true;
}

bool DovecotServer::Start(QString* error, const QByteArray& extraConfig)
{
    QString ignored;
    // The retry loop below reads the error text, so there has to be a string even when the caller
    // wants none.
    if (!error)
        error = &ignored;
    // A running server keeps its configuration: a different extraConfig takes effect after Stop
    // and another Start.
    if (Running())
        return true;
    if (!CanRun(error))
        return false;
    if (!dir_->isValid()) {
        *error = u"no temporary folder"_s;
        return false;
    }
    const QDir dir(Folder());
    // Made once per object, so an authority that a test has come to trust stays the right one
    // after a restart.
    if (caFile_.isEmpty()) {
        TestCertificates certificates;
        if (!MakeTestCertificates(Folder(), &certificates, error))
            return false;
        caFile_ = certificates.caPem;
    }
    // mkpath also succeeds for a folder that exists, which a restart relies on.
    for (const char* sub : {"run", "state", "mail", "users"}) {
        if (!dir.mkpath(QString::fromLatin1(sub))) {
            *error = u"cannot make "_s + dir.filePath(QString::fromLatin1(sub));
            return false;
        }
    }
    ::chmod(QFile::encodeName(dir.filePath(u"mail"_s)).constData(), 0755);
    // Decided before the first attempt, because it sets how many ports are picked and which
    // protocols are configured. A missing imapd is no error for the mbox layout, so its reason is
    // dropped.
    imap_ = CanRunImap(nullptr);
    if (!imap_ && layout_ != DovecotLayout::Mbox) {
        *error = u"the Maildir layouts are for IMAP4, and dovecot-imapd is not installed"_s;
        return false;
    }
    extraConfig_ = extraConfig;
    // Another test program may take a port between the check and Dovecot's bind: try new ones.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOnce(error))
            return true;
        // Other failures would come back with new ports as well, so they end the start at once.
        // After five attempts the last error text is left for the caller.
        if (!error->contains(u"Address already in use"_s))
            return false;
    }
    return false;
}

bool DovecotServer::StartOnce(QString* error)
{
    QList<quint16> ports;
    // POP3 takes two ports, plain and TLS, and IMAP4 two more when it is installed.
    for (int i = 0; i < (imap_ ? 4 : 2); ++i) {
        const quint16 port = PickFreeLoopbackPort();
        // The picker may hand out the same port twice, as nothing listens on the first one yet.
        // Two listeners cannot share it, so a repeat ends the start.
        if (port == 0 || ports.contains(port)) {
            *error = u"no free loopback port"_s;
            return false;
        }
        ports.append(port);
    }
    pop3Port_ = ports[0];
    pop3sPort_ = ports[1];
    // Port 0 switches the listener off in Dovecot.
    imapPort_ = imap_ ? ports[2] : 0;
    imapsPort_ = imap_ ? ports[3] : 0;
    if (!WriteConfiguration(extraConfig_, error))
        return false;
    const QString output = Folder() + u"/dovecot.out"_s;
    // -F: the master stays our child, so Stop() can wait for it.
    bool up = process_.Start(DovecotProgram(), {u"-F"_s, u"-c"_s, Folder() + u"/dovecot.conf"_s},
                             {.outputFile = output, .errorFile = output}, error);
    QElapsedTimer clock;
    // One clock for the whole list: the 30 seconds are shared by the ports and do not start again
    // for each.
    clock.start();
    for (const quint16 port : ports) {
        // Waits in slices of 200 ms, so a Dovecot that exits early is noticed soon. Once up is
        // false, the remaining ports are skipped.
        while (up && !WaitForLoopbackPort(port, 200)) {
            if (!process_.Running() || clock.elapsed() > kStartTimeoutMs)
                up = false;
        }
    }
    if (up)
        return true;
    *error = u"Dovecot did not start: "_s
             + QString::fromLocal8Bit(ReadFileBytes(Folder() + u"/dovecot.out"_s).right(2000)) + u" / log: "_s
             + QString::fromLocal8Bit(LogText().right(2000));
    // The texts have been collected by now. Stop clears away a master that runs but did not open
    // its ports in time, so the next attempt can start.
    Stop();
    return false;
}

void DovecotServer::Stop()
{
    // Without a child process there is nothing to end, so repeated calls and the one from the
    // destructor do no harm.
    if (process_.Pid() <= 0)
        return;
    process_.Stop(kStopTimeoutMs);
    // A master that had to be killed leaves its pid file, which would stop the next start here.
    QFile::remove(Folder() + u"/run/master.pid"_s);
}

bool DovecotServer::AddUser(const QString& user, const QString& password)
{
    // The password file separates its fields with colons and its lines with line ends, and has
    // no escapes: anything else stands in it as it is.
    const auto unfit = [](const QString& text) {
        return text.contains(u':') || text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
    };
    // The name becomes part of file paths, where a slash would lead into another folder. Passwords
    // may contain one.
    if (user.isEmpty() || user.contains(u'/') || unfit(user) || unfit(password))
        return false;
    // One password file per user: Dovecot looks at a password file it knows at most once a
    // second, so a user added to a shared file could stay unknown for that long; a file it has not
    // opened yet is read at once.
    const QString passwdPath = Folder() + u"/users/"_s + user;
    // Has to be asked before the write, after which the file exists in either case.
    const bool changed = QFile::exists(passwdPath);
    // The line for demo reads "demo:{PLAIN}secret". Making the folder here lets users be added
    // before the first Start.
    if (!QDir().mkpath(Folder() + u"/users"_s)
        || !WriteFileAtomically(passwdPath, user.toUtf8() + ":{PLAIN}" + password.toUtf8() + '\n', false))
        return false;
    // A little over the second for which Dovecot may go on using the old password.
    if (changed)
        QThread::msleep(1100);
    const QString home = Folder() + u"/mail/"_s + user;
    if (!QDir().mkpath(home) || !GiveToDovecot(home))
        return false;
    ::chmod(QFile::encodeName(home).constData(), 0700);
    // An existing mailbox is kept, so calling this again to change a password does not lose mail.
    // A new mbox user gets an empty file.
    return layout_ != DovecotLayout::Mbox || QFile::exists(MailboxPath(user)) || WriteMailbox(user, {});
}

// Replaces the whole mailbox, and an empty list leaves an empty file. The user's home must exist
// already.
bool DovecotServer::WriteMailbox(const QString& user, const QList<QByteArray>& messages)
{
    if (layout_ != DovecotLayout::Mbox)
        return false;
    QByteArray mbox;
    qsizetype total = 0;
    // The 64 covers what is added to a message: 50 bytes of separator line, the blank line after
    // it and perhaps a final line end. Quoted lines may go beyond it, and then the array just
    // grows.
    for (const QByteArray& message : messages)
        total += message.size() + 64;
    mbox.reserve(total);
    for (const QByteArray& message : messages) {
        mbox += "From interop@example.net Mon Dec 14 10:00:00 2026\n";
        const QByteArray lf = ToLf(message);
        // An mbox body line that begins "From " would start a new message.
        qsizetype at = 0;
        while (at < lf.size()) {
            // end is one past the line end, so each line is copied together with it and the next
            // one starts there.
            qsizetype end = lf.indexOf('\n', at);
            end = end < 0 ? lf.size() : end + 1;
            // "From me" is stored as ">From me". Header lines pass through the same check.
            if (lf.mid(at, 5) == "From ")
                mbox += '>';
            mbox.append(lf.constData() + at, end - at);
            at = end;
        }
        // The blank line that closes a message. ReadMailbox finds the next message by it.
        mbox += '\n';
    }
    // A new mailbox under an old index would make Dovecot reuse stale message ids.
    QDir(Folder() + u"/mail/"_s + user + u"/.imap"_s).removeRecursively();
    // The new file comes after the old index has gone, and belongs to dovecot so that the server
    // can rewrite it.
    return WriteFileAtomically(MailboxPath(user), mbox, true);
}

// Messages come back as stored, with LF line ends and with the ">" that WriteMailbox put before a
// "From " line. A missing file gives an empty list.
QList<QByteArray> DovecotServer::ReadMailbox(const QString& user) const
{
    const QByteArray mbox = ReadFileBytes(MailboxPath(user));
    QList<QByteArray> messages;
    qsizetype at = 0;
    while (at < mbox.size()) {
        // at is at the start of a "From " line.
        const qsizetype bodyStart = mbox.indexOf('\n', at);
        if (bodyStart < 0)
            break;
        qsizetype next = mbox.indexOf("\n\nFrom ", bodyStart);
        // In "hi\n\nFrom " the match starts at the line end after hi. One past it ends this
        // message as "hi\n", and two past it is the start of the next "From " line.
        const qsizetype end = next < 0 ? mbox.size() : next + 1;
        QByteArray message = mbox.mid(bodyStart + 1, end - bodyStart - 1);
        // The last message runs to the end of the file and still has the closing blank line, so
        // "hi\n\n" is cut to "hi\n".
        if (message.endsWith("\n\n"))
            message.chop(1);
        // Dovecot keeps its mailbox state in a first message of its own once it rewrote the file.
        const QByteArray header = message.left(message.indexOf("\n\n") + 1);
        // The search stops at the end of the header, so a message that mentions X-IMAP in its body
        // is kept.
        if (!header.contains("\nX-IMAP: ") && !header.startsWith("X-IMAP: "))
            messages.append(message);
        at = next < 0 ? mbox.size() : next + 2;
    }
    return messages;
}

bool DovecotServer::RunAdmin(const QStringList& arguments, QByteArray* output, QString* error) const
{
    QByteArray complaint;
    // The -c option points doveadm at this server's folder and not at the machine's own Dovecot.
    // The command may take up to 60 seconds.
    const bool ok = RunProgram(AdminProgram(), QStringList{u"-c"_s, Folder() + u"/dovecot.conf"_s} + arguments,
                               QString(), output, &complaint, 60000);
    if (!ok && error)
        *error = QString::fromUtf8(complaint);
    return ok;
}

bool DovecotServer::CreateMailbox(const QString& user, const QString& name, QString* error)
{
    // The name is passed on as given, so the prefix and delimiter of the layout are up to the
    // caller, as in INBOX.Work.
    return RunAdmin({u"mailbox"_s, u"create"_s, u"-u"_s, user, name}, nullptr, error);
}

// Gives the UID of the stored message, or 0 on failure, which IMAP4 never uses as a UID.
quint32 DovecotServer::AppendMessage(const QString& user, const QString& name, const QByteArray& message)
{
    // The tool reads the message from its standard input only.
    QTemporaryDir folder;
    const QString file = folder.filePath(u"message"_s);
    if (!folder.isValid() || !WriteFileAtomically(file, message, false))
        return 0;
    QByteArray ignored;
    // The second "sh" fills $0, and the file is $1. After the shift, "$@" is the doveadm command
    // with its arguments intact, so names with spaces need no quoting of their own.
    if (!RunProgram(u"/bin/sh"_s,
                    {u"-c"_s, u"f=$1; shift; exec \"$@\" < \"$f\""_s, u"sh"_s, file, AdminProgram(), u"-c"_s,
                     Folder() + u"/dovecot.conf"_s, u"save"_s, u"-u"_s, user, u"-m"_s, name},
                    QString(), &ignored, &ignored, 60000))
        return 0;
    // Tests append one at a time: the new message is the one below the next UID.
    QByteArray status;
    if (!RunAdmin({u"-f"_s, u"flow"_s, u"mailbox"_s, u"status"_s, u"-u"_s, user, u"uidnext"_s, name}, &status, nullptr))
        return 0;
    // The last match is taken because the mailbox's name comes earlier on the line and could
    // contain the same text. "uidnext=6" gives 5.
    const qsizetype at = status.lastIndexOf("uidnext=");
    return at < 0 ? 0 : status.mid(at + 8).trimmed().toUInt() - 1;
}

// An empty string means either a message without flags or a failed command.
QString DovecotServer::MessageFlags(const QString& user, const QString& name, quint32 uid) const
{
    QByteArray output;
    if (!RunAdmin({u"-f"_s, u"flow"_s, u"fetch"_s, u"-u"_s, user, u"flags"_s, u"mailbox"_s, name, u"uid"_s,
                   QString::number(uid)},
                  &output, nullptr))
        return {};
    const qsizetype at = output.indexOf("flags=");
    if (at < 0)
        return {};
    // \Recent belongs to the session that sees the message first, not to the stored message.
    QStringList flags = QString::fromUtf8(output.mid(at + 6)).simplified().split(u' ', Qt::SkipEmptyParts);
    flags.removeAll(u"\\Recent"_s);
    return flags.join(u' ');
}

QList<quint32> DovecotServer::MessageUids(const QString& user, const QString& name) const
{
    QByteArray output;
    QList<quint32> uids;
    if (!RunAdmin({u"-f"_s, u"flow"_s, u"fetch"_s, u"-u"_s, user, u"uid"_s, u"mailbox"_s, name, u"all"_s}, &output,
                  nullptr))
        return uids;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("uid="))
            uids.append(line.mid(4).trimmed().toUInt());
    }
    // Sorted so that tests can compare with a fixed list, whatever order doveadm prints. A failed
    // command gives an empty list, just like an empty mailbox.
    std::sort(uids.begin(), uids.end());
    return uids;
}

QStringList DovecotServer::MailboxNames(const QString& user) const
{
    QByteArray output;
    QStringList names;
    if (!RunAdmin({u"mailbox"_s, u"list"_s, u"-u"_s, user}, &output, nullptr))
        return names;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.trimmed().isEmpty())
            names.append(QString::fromUtf8(line.trimmed()));
    }
    return names;
}

// A changed UIDVALIDITY tells an IMAP4 client that the UIDs it remembers for this mailbox no
// longer hold.
bool DovecotServer::SetUidValidity(const QString& user, const QString& name, quint32 validity, QString* error)
{
    return RunAdmin({u"mailbox"_s, u"update"_s, u"-u"_s, user, u"--uid-validity"_s, QString::number(validity), name},
                    nullptr, error);
}

bool DovecotServer::SearchUids(const QString& user, const QString& name, const QStringList& query, QList<quint32>* uids,
                               QString* error) const
{
    // Each match is a line of the mailbox's GUID and the message's UID.
    QByteArray output;
    // Cleared first, so a failed command leaves no old results behind. True with an empty list
    // means that nothing matched.
    uids->clear();
    if (!RunAdmin(QStringList{u"search"_s, u"-u"_s, user, u"mailbox"_s, name} + query, &output, error))
        return false;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        // Passes over the empty piece after the last line end, which does not split into two
        // fields.
        if (fields.size() == 2)
            uids->append(fields[1].toUInt());
    }
    std::sort(uids->begin(), uids->end());
    return true;
}

// Removes the messages that match, without a \Deleted flag having to be set first. Each word of
// the query is an element of its own, such as "uid" and then "3".
bool DovecotServer::Expunge(const QString& user, const QString& name, const QStringList& query, QString* error)
{
    return RunAdmin(QStringList{u"expunge"_s, u"-u"_s, user, u"mailbox"_s, name} + query, nullptr, error);
}

QByteArray DovecotServer::StoredMessage(const QString& user, const QString& name, quint32 uid) const
{
    // The pager form writes "text:" and a line end, then the value's bytes untouched, then a form feed
    // line between messages.
    QByteArray output;
    if (!RunAdmin({u"-f"_s, u"pager"_s, u"fetch"_s, u"-u"_s, user, u"text"_s, u"mailbox"_s, name, u"uid"_s,
                   QString::number(uid)},
                  &output, nullptr)
        || !output.startsWith("text:\n"))
        return QByteArray();
    // Skips the six bytes of "text:" and its line end.
    return output.mid(6);
}

// The same arguments give the same bytes, so a test can rebuild a message to compare with.
// totalBytes is a lower bound, and a small value still gives the full header and the three fixed
// lines.
QByteArray MakeTestMessage(int number, int totalBytes)
{
    const QByteArray n = QByteArray::number(number);
    QByteArray message;
    message.reserve(totalBytes + 200);
    // The text mixes encoded header words, a folded Received line and raw UTF-8 in the body. The
    // line that begins with a dot makes a POP3 server double that dot in transfer, and the client
    // has to undo it.
    message += "Return-Path: <taro.yamada@example.net>\r\n"
               "Received: from relay.example.net (relay.example.net [192.0.2.1])\r\n"
               "\tby mx.example.jp with ESMTPS id 4F2A0B3C" + n + "\r\n"
               "\tfor <hanako@example.jp>; Mon, 14 Dec 2026 10:05:00 +0900\r\n"
               "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro.yamada@example.net>\r\n"
               "To: \"Hanako Sato\" <hanako@example.jp>\r\n"
               "Subject: =?UTF-8?B?5Y+X5L+h6Kmm6aiT?= " + n + "\r\n"
               "Date: Mon, 14 Dec 2026 10:05:00 +0900\r\n"
               "Message-ID: <interop." + n + "@example.net>\r\n"
               "MIME-Version: 1.0\r\n"
               "Content-Type: text/plain; charset=UTF-8\r\n"
               "Content-Transfer-Encoding: 8bit\r\n"
               "\r\n"
               "Message " + n + ".\r\n"
               "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x9c\xac\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82\r\n"
               ". A line that begins with a dot.\r\n";
    const QByteArray line = "The body of a message as received, one line after another, line ";
    // Stops two bytes short to leave room for the final CR LF. For 2000 the loop ends at 1998 or
    // more, so the result has at least 2000 bytes and exceeds that by less than one line.
    for (int i = 1; message.size() < totalBytes - 2; ++i)
        message += line + QByteArray::number(i) + "\r\n";
    message += "\r\n";
    return message;
}

}  // namespace peers
