#include "postfix_server.h"

#include "child_process.h"
#include "loopback_ports.h"
#include "test_certificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace peers {

namespace {

constexpr int MasterExitSeconds = 1800;  // a master left behind by a crashed test ends by itself

// One whole SMTP reply (through the line whose code is followed by a blank); empty on failure.
QByteArray ReadSmtpReply(LoopbackConnection& connection)
{
    QByteArray reply;
    for (;;) {
        const QByteArray line = connection.readLine();
        if (line.isEmpty())
            return {};
        reply += line;
        if (line.size() < 4 || line.at(3) != '-')
            return reply;
    }
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Postfix's programs live where the package put them; postconf knows (asked about our own
// configuration: the machine may have none).
QString daemonDirectory(const QString& configDirectory)
{
    QByteArray output;
    if (RunProgram(u"postconf"_s, {u"-c"_s, configDirectory, u"-h"_s, u"daemon_directory"_s}, QString(), &output,
                   nullptr, 30000)) {
        const QString dir = QString::fromLocal8Bit(output).trimmed();
        if (!dir.isEmpty())
            return dir;
    }
    return u"/usr/lib/postfix/sbin"_s;
}

QString domainOf(const QString& address)
{
    return address.mid(address.lastIndexOf(u'@') + 1);
}

}  // namespace

bool SendWithPlainSocket(quint16 port, const QByteArray& from, const QByteArray& to, const QByteArray& message,
                         QByteArray* transcript)
{
    LoopbackConnection connection(port);
    QByteArray log;
    const auto step = [&](const QByteArray& command, const char* expectedCode) {
        if (!command.isEmpty()) {
            log += "C: " + command;
            if (!connection.send(command))
                return false;
        }
        const QByteArray reply = ReadSmtpReply(connection);
        log += "S: " + reply;
        return reply.startsWith(expectedCode);
    };
    // Dot-stuffing: a line that begins with "." gets a second one.
    QByteArray data = message;
    if (!data.endsWith("\r\n"))
        data += "\r\n";
    data.replace("\r\n.", "\r\n..");
    if (data.startsWith('.'))
        data.prepend('.');
    const bool sent = connection.isOpen() && step({}, "220") && step("EHLO localhost\r\n", "250")
                      && step("MAIL FROM:<" + from + ">\r\n", "250") && step("RCPT TO:<" + to + ">\r\n", "250")
                      && step("DATA\r\n", "354") && step(data + ".\r\n", "250") && step("QUIT\r\n", "221");
    if (transcript)
        *transcript = log;
    return sent;
}

PostfixServer::PostfixServer(PostfixOptions options)
    : options_(std::move(options)), dir_(std::make_unique<QTemporaryDir>())
{}

PostfixServer::~PostfixServer()
{
    Stop();
}

QString PostfixServer::Folder() const
{
    return dir_->path();
}

bool PostfixServer::WriteConfiguration(QString* error)
{
    const QDir base(dir_->path());
    const QString conf = base.filePath(u"conf"_s);

    uid_t uid = options_.mailboxUid;
    gid_t gid = options_.mailboxGid;
    if (uid == 0) {
        const passwd* owner = ::getpwnam("dovecot");
        if (!owner) {
            *error = u"no user dovecot to own the mailboxes"_s;
            return false;
        }
        uid = owner->pw_uid;
        gid = owner->pw_gid;
    }

    // The virtual delivery agent prepends its base to every map result; with "/" as the base the
    // map holds the mbox paths as they are, wherever the Dovecot fixture keeps them.
    QByteArray mailboxMap;
    QStringList domains;
    for (const PostfixMailbox& mailbox : options_.mailboxes) {
        mailboxMap += mailbox.address.toUtf8() + ' ' + QDir::cleanPath(mailbox.mboxPath).mid(1).toUtf8() + '\n';
        if (!domains.contains(domainOf(mailbox.address)))
            domains.append(domainOf(mailbox.address));
    }

    const QByteArray root = dir_->path().toUtf8();
    QByteArray main;
    main += "compatibility_level = 3.6\n"
            "queue_directory = " + root + "/queue\n"
            "data_directory = " + root + "/data\n"
            "maillog_file_prefixes = " + root + "\n"
            "maillog_file = " + root + "/postfix.log\n"
            "myhostname = smtp.korvi-test.example\n"
            "mydomain = korvi-test.example\n"
            "mydestination =\n"
            "inet_interfaces = 127.0.0.1\n"
            "inet_protocols = ipv4\n"
            "mynetworks = 127.0.0.0/8\n"
            "alias_maps =\n"
            "alias_database =\n"
            "local_recipient_maps =\n"
            "relay_domains =\n"
            // Nothing ever leaves the machine: every destination but the test mailboxes is refused.
            "smtpd_relay_restrictions = reject_unauth_destination\n"
            "default_transport = error:no outside delivery in tests\n"
            "relay_transport = error:no outside delivery in tests\n"
            "biff = no\n"
            "smtpd_peername_lookup = no\n"
            "virtual_mailbox_domains = " + domains.join(u' ').toUtf8() + "\n"
            "virtual_mailbox_base = /\n"
            "virtual_mailbox_maps = texthash:" + conf.toUtf8() + "/virtual_mailboxes\n"
            "virtual_uid_maps = static:" + QByteArray::number(uid) + "\n"
            "virtual_gid_maps = static:" + QByteArray::number(gid) + "\n"
            "virtual_minimum_uid = 1\n"
            "virtual_mailbox_limit = 0\n"
            "message_size_limit = 20480000\n"
            "smtpd_tls_cert_file = " + serverPem_.toUtf8() + "\n"
            "smtpd_tls_key_file = " + serverKey_.toUtf8() + "\n"
            "smtpd_tls_security_level = may\n"
            "smtpd_tls_loglevel = 1\n";
    if (!options_.saslSocketPath.isEmpty()) {
        main += "smtpd_sasl_auth_enable = yes\n"
                "smtpd_sasl_type = dovecot\n"
                "smtpd_sasl_path = " + options_.saslSocketPath.toUtf8() + "\n"
                "smtpd_sasl_security_options = noanonymous\n"
                "smtpd_tls_auth_only = " + QByteArray(options_.authOverPlain ? "no" : "yes") + "\n";
    }

    // Foreground services only (no chroot): the queue lives in the temporary folder.
    const QByteArray smtpPort = QByteArray::number(smtpPort_);
    const QByteArray smtpsPort = QByteArray::number(smtpsPort_);
    const QByteArray master =
        "127.0.0.1:" + smtpPort + " inet n - n - - smtpd\n"
        "127.0.0.1:" + smtpsPort + " inet n - n - - smtpd -o smtpd_tls_wrappermode=yes -o smtpd_tls_security_level=encrypt\n"
        "pickup unix n - n 60 1 pickup\n"
        "cleanup unix n - n - 0 cleanup\n"
        "qmgr unix n - n 300 1 qmgr\n"
        "tlsmgr unix - - n 1000? 1 tlsmgr\n"
        "rewrite unix - - n - - trivial-rewrite\n"
        "bounce unix - - n - 0 bounce\n"
        "defer unix - - n - 0 bounce\n"
        "trace unix - - n - 0 bounce\n"
        "verify unix - - n - 1 verify\n"
        "flush unix n - n 1000? 0 flush\n"
        "proxymap unix - - n - - proxymap\n"
        "smtp unix - - n - - smtp\n"
        "showq unix n - n - - showq\n"
        "error unix - - n - - error\n"
        "retry unix - - n - - error\n"
        "discard unix - - n - - discard\n"
        "virtual unix - n n - - virtual\n"
        "anvil unix - - n - 1 anvil\n"
        "scache unix - - n - 1 scache\n"
        "postlog unix-dgram n - n - 1 postlogd\n";

    if (!base.mkpath(u"conf"_s) || !writeFile(conf + u"/main.cf"_s, main) || !writeFile(conf + u"/master.cf"_s, master)
        || !writeFile(conf + u"/virtual_mailboxes"_s, mailboxMap)) {
        *error = u"cannot write the configuration in "_s + conf;
        return false;
    }
    return true;
}

// The queue folders with the owners and modes of Postfix's own installation list ("postfix check"
// makes the same, but takes seconds with its other checks).
bool PostfixServer::MakeQueueFolders(QString* error)
{
    const passwd* postfixUser = ::getpwnam("postfix");
    const group* postdrop = ::getgrnam("postdrop");
    if (!postfixUser || !postdrop) {
        *error = u"the postfix user or the postdrop group is missing (is Postfix installed?)"_s;
        return false;
    }
    const uid_t postfixUid = postfixUser->pw_uid;
    const gid_t postfixGid = postfixUser->pw_gid;
    const gid_t postdropGid = postdrop->gr_gid;
    struct Folder {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Folder folders[] = {
        {"queue", 0, 0, 0755},
        {"queue/pid", 0, 0, 0755},
        {"queue/maildrop", postfixUid, postdropGid, 0730},
        {"queue/public", postfixUid, postdropGid, 0710},
        {"data", postfixUid, postfixGid, 0700},
    };
    const char* const privateFolders[] = {"active", "bounce",   "corrupt", "defer", "deferred", "flush",
                                          "hold",   "incoming", "private", "saved", "trace"};
    const auto make = [&](const QString& name, uid_t owner, gid_t group, mode_t mode) {
        const QByteArray path = QFile::encodeName(dir_->filePath(name));
        if ((::mkdir(path.constData(), mode) != 0 && errno != EEXIST) || ::chown(path.constData(), owner, group) != 0
            || ::chmod(path.constData(), mode) != 0) {
            *error = u"cannot make "_s + name;
            return false;
        }
        return true;
    };
    for (const Folder& folder : folders)
        if (!make(QString::fromLatin1(folder.name), folder.owner, folder.group, folder.mode))
            return false;
    for (const char* name : privateFolders)
        if (!make(u"queue/"_s + QString::fromLatin1(name), postfixUid, 0, 0700))
            return false;
    return true;
}

bool PostfixServer::Launch(QString* error)
{
    const QString conf = dir_->filePath(u"conf"_s);
    if (!MakeQueueFolders(error))
        return false;

    // The master runs in the foreground under this object, as the leader of a process group of its
    // own (its stop signal takes down that group and nothing else), and dies with the test program
    // (setpriv asks for the signal at this process's end, then becomes the master).
    const QString output = dir_->filePath(u"master.out"_s);
    master_ = std::make_unique<ChildProcess>();
    if (!master_->Start(u"setpriv"_s,
                        {u"--pdeathsig"_s, u"TERM"_s, u"--"_s, daemonDirectory(conf) + u"/master"_s, u"-c"_s, conf,
                         u"-d"_s, u"-e"_s, QString::number(MasterExitSeconds)},
                        {.outputFile = output, .errorFile = output, .newSession = true}, error)) {
        master_.reset();
        return false;
    }
    // One successful probe per port; both become SMTP sessions in the log, which is waited for,
    // so that the tests find a quiet server whose counts do not move under them.
    const QDeadlineTimer deadline(15000);
    for (const quint16 port : {smtpPort_, smtpsPort_}) {
        while (!WaitForLoopbackPort(port, 50)) {
            if (!master_->Running()) {
                QFile masterOutput(output);
                masterOutput.open(QIODevice::ReadOnly);
                *error = u"master ended: "_s + QString::fromLocal8Bit(masterOutput.readAll()) + LogText();
                master_.reset();
                return false;
            }
            if (deadline.hasExpired())
                break;
        }
    }
    if (!deadline.hasExpired() && WaitForSessionSummaries(2, 15000) && WaitForIdle())
        return true;
    *error = u"Postfix did not listen in time: "_s + LogText();
    Stop();
    return false;
}

bool PostfixServer::Start(QString* error)
{
    if (!dir_->isValid()) {
        *error = u"no temporary folder"_s;
        return false;
    }
    // The postfix user's services and the mailbox owner's delivery agent walk through this folder.
    QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
    TestCertificates certificates;
    if (!MakeTestCertificates(dir_->path(), &certificates, error))
        return false;
    caPem_ = certificates.caPem;
    serverPem_ = certificates.serverPem;
    serverKey_ = certificates.serverKey;
    // Another test program may take a port between the pick and the master's bind; try afresh then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        smtpPort_ = PickFreeLoopbackPort();
        smtpsPort_ = PickFreeLoopbackPort();
        if (smtpPort_ == 0 || smtpsPort_ == 0 || smtpPort_ == smtpsPort_)
            continue;
        if (!WriteConfiguration(error))
            return false;
        if (Launch(error))
            return true;
        if (!error->contains(u"in use"_s))
            return false;
    }
    return false;
}

void PostfixServer::Stop()
{
    if (!master_)
        return;
    const pid_t group = master_->Pid();
    master_->Stop(10000);
    master_.reset();
    // The master signals its whole group on the way out; wait for the last service to go so that
    // nothing writes into the temporary folder while it is removed.
    const QDeadlineTimer deadline(10000);
    while (group > 0 && ::kill(-group, 0) == 0 && !deadline.hasExpired())
        QThread::msleep(20);
}

QString PostfixServer::LogText() const
{
    QFile file(dir_->filePath(u"postfix.log"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int PostfixServer::DeliveryCount() const
{
    return int(LogText().count(u"status=sent (delivered to mailbox)"_s));
}

bool PostfixServer::WaitForDeliveries(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (DeliveryCount() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

QStringList PostfixServer::SessionSummaries() const
{
    QStringList summaries;
    const QStringList lines = LogText().split(u'\n');
    for (const QString& line : lines)
        if (line.contains(u"/smtpd["_s) && line.contains(u": disconnect from "_s))
            summaries.append(line);
    return summaries;
}

bool PostfixServer::WaitForSessionSummaries(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (SessionSummaries().size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

int PostfixServer::ConnectionCount() const
{
    return int(LogText().count(u"]: connect from "_s));
}

bool PostfixServer::WaitForIdle(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype lastLength = -1;
    int quietRounds = 0;
    while (!deadline.hasExpired()) {
        const QString log = LogText();
        const bool allEnded = log.count(u"]: connect from "_s) == log.count(u"]: disconnect from "_s);
        quietRounds = allEnded && log.size() == lastLength ? quietRounds + 1 : 0;
        if (quietRounds >= 3)
            return true;
        lastLength = log.size();
        QThread::msleep(100);
    }
    return false;
}

}  // namespace peers
