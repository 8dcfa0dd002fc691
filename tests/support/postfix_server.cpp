#include "postfix_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace postfixtest {

namespace {

constexpr int MasterExitSeconds = 1800; // a master left behind by a crashed test ends by itself

// A blocking loopback connection with a receive time-out, closed when it goes out of scope.
class LoopbackConnection {
public:
    explicit LoopbackConnection(quint16 port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return;
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LoopbackConnection()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    bool send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // One whole SMTP reply (through the line whose code is followed by a blank); empty on failure.
    QByteArray readReply()
    {
        QByteArray reply;
        for (;;) {
            const qsizetype lineEnd = pending_.indexOf("\r\n");
            if (lineEnd >= 0) {
                const QByteArray line = pending_.left(lineEnd + 2);
                pending_.remove(0, lineEnd + 2);
                reply += line;
                if (line.size() < 4 || line.at(3) != '-')
                    return reply;
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                return {};
            pending_.append(chunk, n);
        }
    }

private:
    int fd_ = -1;
    QByteArray pending_;
};

bool runProgram(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + u' ' + arguments.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()) +
                 process.errorString();
        return false;
    }
    return true;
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
    QProcess postconf;
    postconf.start(QStringLiteral("postconf"),
                   {QStringLiteral("-c"), configDirectory, QStringLiteral("-h"), QStringLiteral("daemon_directory")});
    if (postconf.waitForFinished(30000) && postconf.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(postconf.readAllStandardOutput()).trimmed();
        if (!dir.isEmpty())
            return dir;
    }
    return QStringLiteral("/usr/lib/postfix/sbin");
}

bool acceptsConnections(quint16 port)
{
    LoopbackConnection connection(port);
    return connection.isOpen();
}

QString domainOf(const QString& address)
{
    return address.mid(address.lastIndexOf(u'@') + 1);
}

} // namespace

quint16 FreeLoopbackPort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        quint16 port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        if (port > 20000)
            return port;
    }
    return 0;
}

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
        const QByteArray reply = connection.readReply();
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
    const bool sent = connection.isOpen() && step({}, "220") && step("EHLO localhost\r\n", "250") &&
                      step("MAIL FROM:<" + from + ">\r\n", "250") && step("RCPT TO:<" + to + ">\r\n", "250") &&
                      step("DATA\r\n", "354") && step(data + ".\r\n", "250") && step("QUIT\r\n", "221");
    if (transcript)
        *transcript = log;
    return sent;
}

QList<QByteArray> ReadMbox(const QString& path)
{
    QFile file(path);
    QList<QByteArray> messages;
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    const QByteArray text = file.readAll();
    qsizetype start = text.startsWith("From ") ? 0 : -1;
    while (start >= 0) {
        const qsizetype bodyStart = text.indexOf('\n', start);
        if (bodyStart < 0)
            break;
        const qsizetype next = text.indexOf("\nFrom ", bodyStart);
        QByteArray message = text.mid(bodyStart + 1, next < 0 ? -1 : next + 1 - (bodyStart + 1));
        // The blank line that the delivery agent writes after every message belongs to the mbox.
        if (message.endsWith("\n\n"))
            message.chop(1);
        messages.append(message);
        start = next < 0 ? -1 : next + 1;
    }
    return messages;
}

PostfixServer::PostfixServer(PostfixOptions options) : options_(std::move(options))
{
    dir_.setAutoRemove(true);
}

PostfixServer::~PostfixServer()
{
    stop();
}

QString PostfixServer::folder() const
{
    return dir_.path();
}

bool PostfixServer::makeCertificate()
{
    if (!options_.certificatePath.isEmpty()) {
        certificatePath_ = options_.certificatePath;
        keyPath_ = options_.keyPath;
        return true;
    }
    certificatePath_ = dir_.filePath(QStringLiteral("smtp-cert.pem"));
    keyPath_ = dir_.filePath(QStringLiteral("smtp-key.pem"));
    return runProgram(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath_, QStringLiteral("-out"),
                       certificatePath_, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")},
                      &error_);
}

bool PostfixServer::writeConfiguration()
{
    const QDir base(dir_.path());
    const QString conf = base.filePath(QStringLiteral("conf"));

    uid_t uid = options_.mailboxUid;
    gid_t gid = options_.mailboxGid;
    if (uid == 0) {
        const passwd* owner = ::getpwnam("dovecot");
        if (!owner) {
            error_ = QStringLiteral("no user dovecot to own the mailboxes");
            return false;
        }
        uid = owner->pw_uid;
        gid = owner->pw_gid;
    }

    // The virtual delivery agent prepends its base to every map result; with "/" as the base the
    // map holds the mbox paths as they are, wherever the Dovecot fixture keeps them.
    QByteArray mailboxMap;
    QStringList domains;
    for (const Mailbox& mailbox : options_.mailboxes) {
        mailboxMap += mailbox.address.toUtf8() + ' ' + QDir::cleanPath(mailbox.mboxPath).mid(1).toUtf8() + '\n';
        if (!domains.contains(domainOf(mailbox.address)))
            domains.append(domainOf(mailbox.address));
    }

    const QByteArray root = dir_.path().toUtf8();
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
            "smtpd_relay_restrictions = reject_unauth_destination\n"
            "biff = no\n"
            "smtpd_peername_lookup = no\n"
            // Nothing ever leaves the machine: every destination but the test mailboxes is refused.
            "default_transport = error:no outside delivery in tests\n"
            "relay_transport = error:no outside delivery in tests\n"
            "virtual_mailbox_domains = " + domains.join(u' ').toUtf8() + "\n"
            "virtual_mailbox_base = /\n"
            "virtual_mailbox_maps = texthash:" + conf.toUtf8() + "/virtual_mailboxes\n"
            "virtual_uid_maps = static:" + QByteArray::number(uid) + "\n"
            "virtual_gid_maps = static:" + QByteArray::number(gid) + "\n"
            "virtual_minimum_uid = 1\n"
            "message_size_limit = " + QByteArray::number(options_.messageSizeLimit) + "\n"
            "virtual_mailbox_limit = 0\n"
            "smtpd_tls_cert_file = " + certificatePath_.toUtf8() + "\n"
            "smtpd_tls_key_file = " + keyPath_.toUtf8() + "\n"
            "smtpd_tls_security_level = may\n"
            "smtpd_tls_loglevel = 1\n";
    if (!options_.saslSocketPath.isEmpty()) {
        main += "smtpd_sasl_auth_enable = yes\n"
                "smtpd_sasl_type = dovecot\n"
                "smtpd_sasl_path = " + options_.saslSocketPath.toUtf8() + "\n"
                "smtpd_sasl_security_options = noanonymous\n"
                "smtpd_tls_auth_only = " + QByteArray(options_.authOverPlain ? "no" : "yes") + "\n";
    }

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

    return base.mkpath(QStringLiteral("conf")) && writeFile(conf + QStringLiteral("/main.cf"), main) &&
           writeFile(conf + QStringLiteral("/master.cf"), master) &&
           writeFile(conf + QStringLiteral("/virtual_mailboxes"), mailboxMap);
}

// The queue folders with the owners and modes of Postfix's own installation list ("postfix check"
// makes the same, but takes seconds with its other checks).
bool PostfixServer::makeQueueFolders()
{
    const passwd* postfixUser = ::getpwnam("postfix");
    const group* postdrop = ::getgrnam("postdrop");
    if (!postfixUser || !postdrop) {
        error_ = QStringLiteral("the postfix user or the postdrop group is missing (is Postfix installed?)");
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
    const char* const privateFolders[] = {"active", "bounce", "corrupt", "defer", "deferred", "flush",
                                          "hold", "incoming", "private", "saved", "trace"};
    const auto make = [&](const QString& name, uid_t owner, gid_t group, mode_t mode) {
        const QByteArray path = QFile::encodeName(dir_.filePath(name));
        if ((::mkdir(path.constData(), mode) != 0 && errno != EEXIST) || ::chown(path.constData(), owner, group) != 0 ||
            ::chmod(path.constData(), mode) != 0) {
            error_ = QStringLiteral("cannot make ") + name;
            return false;
        }
        return true;
    };
    for (const Folder& folder : folders)
        if (!make(QString::fromLatin1(folder.name), folder.owner, folder.group, folder.mode))
            return false;
    for (const char* name : privateFolders)
        if (!make(QStringLiteral("queue/") + QString::fromLatin1(name), postfixUid, 0, 0700))
            return false;
    return true;
}

bool PostfixServer::launch()
{
    const QString conf = dir_.filePath(QStringLiteral("conf"));
    if (!makeQueueFolders())
        return false;

    // The master runs in the foreground under this object, as the leader of a process group of its
    // own (its stop signal takes down that group and nothing else) and dies with the test program.
    master_ = std::make_unique<QProcess>();
    master_->setProcessChannelMode(QProcess::MergedChannels);
    master_->setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    master_->start(daemonDirectory(conf) + QStringLiteral("/master"),
                   {QStringLiteral("-c"), conf, QStringLiteral("-d"), QStringLiteral("-e"), QString::number(MasterExitSeconds)});
    if (!master_->waitForStarted(10000)) {
        error_ = QStringLiteral("master did not start: ") + master_->errorString();
        master_.reset();
        return false;
    }
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (master_->state() != QProcess::Running || master_->waitForFinished(0)) {
            error_ = QStringLiteral("master ended: ") + QString::fromLocal8Bit(master_->readAll()) + logText();
            master_.reset();
            return false;
        }
        if (acceptsConnections(smtpPort_) && acceptsConnections(smtpsPort_))
            return true;
        QThread::msleep(50);
    }
    error_ = QStringLiteral("Postfix did not listen in time: ") + logText();
    stop();
    return false;
}

bool PostfixServer::start()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // The postfix user's services and the mailbox owner's delivery agent walk through this folder.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    if (!makeCertificate())
        return false;
    // Another test program may take a port between our look and the master's bind; try afresh then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        smtpPort_ = FreeLoopbackPort();
        smtpsPort_ = FreeLoopbackPort();
        if (smtpPort_ == 0 || smtpsPort_ == 0 || smtpPort_ == smtpsPort_)
            continue;
        if (!writeConfiguration())
            return false;
        if (launch())
            return true;
        if (!error_.contains(QStringLiteral("in use")))
            return false;
    }
    return false;
}

void PostfixServer::stop()
{
    if (!master_)
        return;
    const pid_t group = pid_t(master_->processId());
    master_->terminate();
    if (!master_->waitForFinished(10000)) {
        master_->kill();
        master_->waitForFinished(5000);
    }
    master_.reset();
    // The master signals its whole group on the way out; wait for the last service to go so that
    // nothing writes into the temporary folder while it is removed.
    const QDeadlineTimer deadline(10000);
    while (group > 0 && ::kill(-group, 0) == 0 && !deadline.hasExpired())
        QThread::msleep(20);
}

QString PostfixServer::logText() const
{
    QFile file(dir_.filePath(QStringLiteral("postfix.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int PostfixServer::deliveryCount() const
{
    return int(logText().count(QStringLiteral("status=sent (delivered to mailbox)")));
}

bool PostfixServer::waitForDeliveries(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (deliveryCount() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

QStringList PostfixServer::sessionSummaries() const
{
    QStringList summaries;
    const QStringList lines = logText().split(u'\n');
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("/smtpd[")) && line.contains(QStringLiteral(": disconnect from ")))
            summaries.append(line);
    return summaries;
}

bool PostfixServer::waitForSessionSummaries(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (sessionSummaries().size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace postfixtest
