/*
 * Runs a private INN in a temporary folder: innd takes the feed, and two nnrpd daemons serve
 * readers, one in plain text and one over TLS. Start prepares folders, certificates, database and
 * users once, then StartOnce picks ports, writes the configuration and launches the three. After
 * that, control work goes through ctlinnd as user news, while articles travel over NNTP
 * connections to the feed port or the plain reader port. The folder, the ports and the user list
 * tie the methods together, so Start has to succeed before groups, articles or added users make
 * sense. Stop keeps the folder, and a later Start goes on with the same groups and articles.
 */
#include "inn_server.h"

#include "loopback_ports.h"
#include "test_certificates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace peers {

namespace {

// One limit for all three ports together, as StartOnce does not restart its clock between them.
constexpr int kInnStartTimeoutMs = 30000;
constexpr int kInnStopTimeoutMs = 20000;
constexpr int kSocketTimeoutSeconds = 60;
const QString kInnBin = u"/usr/lib/news/bin"_s;

QString InnProgram(const char* name)
{
    return kInnBin + u'/' + QString::fromLatin1(name);
}

// A missing file and an empty one look the same to the caller, which suits logs and tables that
// may not exist yet.
QByteArray ReadFileOrEmpty(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a neighbour file and renames it over the old one, so a server that reads at that moment
// sees the old content or the new, never half of it. The new file belongs to the user running the
// tests, so a file that news must own needs GiveToNews afterwards.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + u".new"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// Gives the path (and, for a folder, all below it) to user "news".
bool GiveToNews(const QString& path)
{
    const passwd* user = ::getpwnam("news");
    const group* group = ::getgrnam("news");
    if (!user || !group)
        return false;
    // lchown changes a symbolic link itself and leaves the owner of its target alone.
    const auto give = [&](const QString& one) {
        return ::lchown(QFile::encodeName(one).constData(), user->pw_uid, group->gr_gid) == 0;
    };
    bool ok = give(path);
    if (QFileInfo(path).isDir()) {
        QDir dir(path);
        // The recursive call stands before "&& ok", so one entry that fails does not keep the rest
        // from being handed over; the result still reports the failure.
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            ok = GiveToNews(entry.filePath()) && ok;
    }
    return ok;
}

// Existing CR LF pairs are first reduced to LF, or the second step would turn them into CR CR LF.
// "a\r\nb\n" becomes "a\r\nb\r\n", and an empty text becomes a single empty line.
QByteArray ToCrLf(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    if (!text.endsWith("\r\n"))
        text += "\r\n";
    return text;
}

// NNTP ends a block with a line holding one dot, so every line that starts with a dot gets a
// second one: "." goes out as "..". The input must have CR LF ends already, since a dot after a
// bare LF would be missed. ReadBlock undoes this.
QByteArray DotStuffed(const QByteArray& crlfText)
{
    QByteArray out;
    out.reserve(crlfText.size() + 64);
    qsizetype at = 0;
    while (at < crlfText.size()) {
        qsizetype end = crlfText.indexOf("\r\n", at);
        end = end < 0 ? crlfText.size() : end + 2;
        if (crlfText.at(at) == '.')
            out += '.';
        out.append(crlfText.constData() + at, end - at);
        at = end;
    }
    return out;
}

// One line without its end; false at the end of the connection or after the time-out.
bool ReadLine(LoopbackConnection& connection, QByteArray* line)
{
    *line = connection.readLine();
    if (!line->endsWith("\r\n"))
        return false;
    line->chop(2);
    return true;
}

// The lines of a multi-line answer up to its end line, dot-stuffing undone.
bool ReadBlock(LoopbackConnection& connection, QList<QByteArray>* lines)
{
    // The end line is tested before the stuffing is undone: a content line "." arrives as ".." and
    // so cannot end the block. On failure the lines read so far stay in the list, and the callers
    // discard them.
    QByteArray line;
    while (ReadLine(connection, &line)) {
        if (line == ".")
            return true;
        lines->append(line.startsWith("..") ? line.mid(1) : line);
    }
    return false;
}

// Sends a command and reads the reply line; its code, or -1.
int Command(LoopbackConnection& connection, const QByteArray& command)
{
    // Only the status line is read. After a command with a multi-line answer the caller must go on
    // with ReadBlock, or the next Command would take a content line for its reply.
    QByteArray line;
    if (!connection.send(command + "\r\n") || !ReadLine(connection, &line) || line.size() < 3)
        return -1;
    return line.left(3).toInt();
}

// A reader session of the support's own user, in the group; false when any step was refused.
bool OpenReaderSession(LoopbackConnection& connection, const QString& user, const QString& password,
                       const QString& group)
{
    // The greeting has to be read before the first command, or each reply would be matched to the
    // command after it. The codes mean password wanted (381), logged in (281) and group selected
    // (211); the first mismatch skips the remaining steps.
    QByteArray greeting;
    return connection.isOpen() && ReadLine(connection, &greeting)
           && Command(connection, "AUTHINFO USER " + user.toUtf8()) == 381
           && Command(connection, "AUTHINFO PASS " + password.toUtf8()) == 281
           && Command(connection, "GROUP " + group.toUtf8()) == 211;
}

// A header's value in an article with CR LF ends.
QByteArray HeaderValue(const QByteArray& article, const QByteArray& name)
{
    // The search stops at the blank line, so a body line that looks like the header is not found.
    // The line end put in front lets the first header match the same pattern as the others.
    const qsizetype headEnd = article.indexOf("\r\n\r\n");
    const QByteArray head = "\r\n" + article.left(headEnd < 0 ? article.size() : headEnd + 2);
    const QByteArray wanted = "\r\n" + name.toLower() + ":";
    const qsizetype at = head.toLower().indexOf(wanted);
    if (at < 0)
        return {};
    // The offset found in the lower-case copy also fits the original, because lowering keeps the
    // length. Only the header's first line is taken; a folded continuation is left out.
    const qsizetype start = at + wanted.size();
    return head.mid(start, head.indexOf("\r\n", start) - start).trimmed();
}

}  // namespace

// Starts nothing yet. The support's own account gets a fresh random password per object;
// OverviewLines and ReadArticle log in with it.
InnServer::InnServer() : dir_(std::make_unique<QTemporaryDir>())
{
    ownUser_ = u"korvi-support"_s;
    ownPassword_ = QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Stopping comes before the members go, so the servers end while their temporary folder still
// exists.
InnServer::~InnServer()
{
    Stop();
}

// Reports the first obstacle found. On success why is set to an empty string, so an older message
// in it does not survive.
bool InnServer::CanRun(QString* why)
{
    QString reason;
    if (::geteuid() != 0)
        reason = u"INN interop tests need root (the servers switch to user news)"_s;
    else if (!QFile::exists(InnProgram("innd")) || !QFile::exists(InnProgram("nnrpd")))
        reason = u"INN is not installed (Debian package inn2)"_s;
    else if (!QFile::exists(kInnBin + u"/auth/passwd/ckpasswd"_s))
        reason = u"INN's ckpasswd is missing"_s;
    else if (!::getpwnam("news") || !::getgrnam("news"))
        reason = u"the user news is missing"_s;
    if (why)
        *why = reason;
    return reason.isEmpty();
}

QString InnServer::Folder() const
{
    return dir_->path();
}

QByteArray InnServer::LogText() const
{
    return ReadFileOrEmpty(Folder() + u"/innd.out"_s);
}

// True only while all three processes live; the loss of a single reader daemon already counts as
// not running.
bool InnServer::Running()
{
    return innd_.Running() && reader_.Running() && readerTls_.Running();
}

bool InnServer::RunAsNews(const QString& program, const QStringList& arguments, QByteArray* output,
                          QString* error) const
{
    // setpriv keeps the environment and runs the program as news without a shell in between.
    QByteArray complaint;
    const bool ok = RunProgram(u"/usr/bin/setpriv"_s,
                               QStringList{u"--reuid=news"_s, u"--regid=news"_s, u"--init-groups"_s, u"/usr/bin/env"_s,
                                           u"INNCONF="_s + Folder() + u"/etc/inn.conf"_s, program}
                                   + arguments,
                               Folder(), output, &complaint, 120000);
    // The program's normal output is added to its error output, so a complaint shows up whichever
    // of the two it was written to.
    if (!ok && error)
        *error = program + u": "_s + QString::fromLocal8Bit(complaint + (output ? *output : QByteArray()));
    return ok;
}

// Writes the whole list each time, one "name:hash" line per user. Ownership is given again because
// WriteFile has replaced the file. nnrpd runs ckpasswd on this file at login, so a new user needs
// no restart.
bool InnServer::WriteUsers()
{
    QByteArray lines;
    for (const auto& [name, hash] : users_)
        lines += name.toUtf8() + ':' + hash + '\n';
    const QString path = Folder() + u"/etc/newsusers"_s;
    return WriteFile(path, lines) && GiveToNews(path);
}

bool InnServer::AddUser(const QString& user, const QString& password)
{
    // A colon or a line end would break the "name:hash" format, and a zero character cannot be
    // passed in a program argument.
    const auto unfit = [](const QString& text) {
        return text.contains(u':') || text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
    };
    if (user.isEmpty() || unfit(user) || unfit(password))
        return false;
    QByteArray hash;
    QByteArray ignored;
    if (!RunProgram(u"openssl"_s, {u"passwd"_s, u"-6"_s, password}, QString(), &hash, &ignored))
        return false;
    hash = hash.trimmed();
    // A known user gets the new hash in place, so the file never has two lines for one name.
    for (auto& entry : users_) {
        if (entry.first == user) {
            entry.second = hash;
            return WriteUsers();
        }
    }
    users_.append({user, hash});
    return WriteUsers();
}

bool InnServer::WriteConfiguration(QString* error)
{
    const QByteArray dir = QFile::encodeName(Folder());
    // Database, spool, run and log paths all lead into the temporary folder, so an INN installed
    // on the machine keeps its own data; only the programs are shared. nnrpdpostport sends what
    // readers post to innd's feed port. artcutoff 0 lifts the age limit, so articles with old
    // dates are accepted, and /bin/true as mailer means no mail leaves.
    const QByteArray conf = "organization: \"Korvi interop\"\n"
                            "ovmethod: tradindexed\n"
                            "hismethod: hisv6\n"
                            "pathhost: news.korvi.test\n"
                            "domain: korvi.test\n"
                            "server: 127.0.0.1\n"
                            "bindaddress: 127.0.0.1\n"
                            "port: " + QByteArray::number(feedPort_) + "\n"
                            "nnrpdpostport: " + QByteArray::number(feedPort_) + "\n"
                            "pathnews: /usr/lib/news\n"
                            "pathbin: /usr/lib/news/bin\n"
                            "pathcontrol: /usr/lib/news/bin/control\n"
                            "pathfilter: " + dir + "/filter\n"
                            "pathetc: " + dir + "/etc\n"
                            "pathdb: " + dir + "/db\n"
                            "pathspool: " + dir + "/spool\n"
                            "patharticles: " + dir + "/spool/articles\n"
                            "pathoverview: " + dir + "/spool/overview\n"
                            "pathincoming: " + dir + "/spool/incoming\n"
                            "pathtmp: " + dir + "/spool/incoming/tmp\n"
                            "pathoutgoing: " + dir + "/spool/outgoing\n"
                            "patharchive: " + dir + "/spool/archive\n"
                            "pathrun: " + dir + "/run\n"
                            "pathlog: " + dir + "/log\n"
                            "pathhttp: " + dir + "/http\n"
                            "enableoverview: true\n"
                            "useoverchan: false\n"
                            "storeonxref: true\n"
                            "wireformat: true\n"
                            "artcutoff: 0\n"
                            "maxartsize: 0\n"
                            "localmaxartsize: 0\n"
                            "maxconnections: 100\n"
                            "docancels: \"require-auth\"\n"
                            "pgpverify: false\n"
                            "doinnwatch: false\n"
                            "logstatus: false\n"
                            "status: 0\n"
                            "timer: 0\n"
                            "noreader: true\n"
                            "readerswhenstopped: false\n"
                            "nnrpdloadlimit: 0\n"
                            "initialtimeout: 60\n"
                            "clienttimeout: 1800\n"
                            "backoffauth: false\n"
                            "addinjectionpostinghost: false\n"
                            "mta: \"/bin/true %s\"\n"
                            "mailcmd: /bin/true\n"
                            "tlscertfile: " + QFile::encodeName(serverPem_) + "\n"
                            "tlskeyfile: " + QFile::encodeName(serverKey_) + "\n";
    const QByteArray users = dir + "/etc/newsusers";
    // nnrpd gives later blocks precedence. On the TLS port the "tls" block applies, and its key
    // leads to the access block that opens every group. On the plain port require_encryption rules
    // it out, so the "plain" pair applies and hides the groups that start with
    // kInnSecureGroupPrefix.
    const QByteArray readers = "auth \"plain\" {\n"
                               "    hosts: \"*\"\n"
                               "    auth: \"ckpasswd -f " + users + "\"\n"
                               "}\n"
                               "access \"plain\" {\n"
                               "    users: \"*\"\n"
                               "    newsgroups: \"*,!" + QByteArray(kInnSecureGroupPrefix) + "*\"\n"
                               "    access: RPA\n"
                               "}\n"
                               "auth \"tls\" {\n"
                               "    hosts: \"*\"\n"
                               "    auth: \"ckpasswd -f " + users + "\"\n"
                               "    require_encryption: true\n"
                               "    key: tls\n"
                               "}\n"
                               "access \"tls\" {\n"
                               "    key: tls\n"
                               "    users: \"*\"\n"
                               "    newsgroups: \"*\"\n"
                               "    access: RPA\n"
                               "}\n";
    const QString etc = Folder() + u"/etc/"_s;
    // incoming.conf makes loopback a streaming peer, which FeedArticles relies on for its MODE
    // STREAM.
    bool ok = WriteFile(etc + u"inn.conf"_s, conf)
              && WriteFile(etc + u"storage.conf"_s, "method tradspool {\n    newsgroups: *\n    class: 0\n}\n")
              && WriteFile(etc + u"newsfeeds"_s, "ME:!*/!local::\n")
              && WriteFile(etc + u"incoming.conf"_s,
                           "streaming: true\nmax-connections: 8\npeer ME {\n  hostname: \"localhost, 127.0.0.1\"\n}\n")
              && WriteFile(etc + u"readers.conf"_s, readers);
    // This must come before the copying below: the file then exists already, and the package's
    // inn-secrets.conf does not take its place.
    if (!cancelLockSecret_.isEmpty()) {
        ok = WriteFile(etc + u"inn-secrets.conf"_s,
                       "cancels {\n    canlockuser: [ \"" + cancelLockSecret_ + "\" ]\n    canlockadmin: [ ]\n}\n")
             && ok;
    }
    // Files innd or the control programs read when present; the package's own are fine.
    for (const char* name :
         {"inn-secrets.conf", "expire.ctl", "control.ctl", "control.ctl.local", "distrib.pats", "moderators"}) {
        const QString source = u"/etc/news/"_s + QString::fromLatin1(name);
        // QFile::copy refuses to overwrite and returns false, so without the second test every
        // later attempt would fail on files copied by the first.
        if (QFile::exists(source) && !QFile::exists(etc + QString::fromLatin1(name)))
            ok = QFile::copy(source, etc + QString::fromLatin1(name)) && ok;
    }
    if (!ok && error)
        *error = u"cannot write INN's configuration"_s;
    return ok;
}

bool InnServer::Start(QString* error)
{
    // Stands in for a missing error pointer, so the code below, including the port check in the
    // retry loop, can use *error freely.
    QString ignored;
    if (!error)
        error = &ignored;
    if (Running())
        return true;
    if (!CanRun(error))
        return false;
    if (!dir_->isValid()) {
        *error = u"no temporary folder"_s;
        return false;
    }
    const QDir dir(Folder());
    ::chmod(QFile::encodeName(Folder()).constData(), 0755);
    for (const char* sub : {"etc", "db", "filter", "spool/articles", "spool/overview", "spool/incoming/tmp",
                            "spool/outgoing", "spool/archive", "run", "log", "http", "tls"}) {
        if (!dir.mkpath(QString::fromLatin1(sub))) {
            *error = u"cannot make "_s + dir.filePath(QString::fromLatin1(sub));
            return false;
        }
    }
    // Made once per object. A restart keeps the same authority, and clients that already trust it
    // can connect again.
    if (caFile_.isEmpty()) {
        TestCertificates certificates;
        if (!MakeTestCertificates(dir.filePath(u"tls"_s), &certificates, error))
            return false;
        caFile_ = certificates.caPem;
        serverPem_ = certificates.serverPem;
        serverKey_ = certificates.serverKey;
    }
    // Written only when absent, so groups and articles outlive a Stop and Start. The fields are
    // name, highest number, lowest number and flag; highest 0 with lowest 1 means an empty group.
    if (!QFile::exists(dir.filePath(u"db/active"_s))) {
        if (!WriteFile(dir.filePath(u"db/active"_s),
                       "control 0000000000 0000000001 n\n"
                       "control.cancel 0000000000 0000000001 n\n"
                       "junk 0000000000 0000000001 n\n")
            || !WriteFile(dir.filePath(u"db/active.times"_s), QByteArray())
            || !WriteFile(dir.filePath(u"db/newsgroups"_s), QByteArray())
            || !WriteFile(dir.filePath(u"db/history"_s), QByteArray())) {
            *error = u"cannot write INN's database files"_s;
            return false;
        }
    }
    if (users_.isEmpty() && !AddUser(ownUser_, ownPassword_)) {
        *error = u"cannot write INN's password file"_s;
        return false;
    }
    // Another test program may take a port between the check and the bind: try new ones.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOnce(error))
            return true;
        // A lost race for a port is known only by the text of the error, which includes the end of
        // innd's log. Any other failure would just repeat, so it is returned at once.
        if (!error->contains(u"Address already in use"_s) && !error->contains(u"bind"_s, Qt::CaseInsensitive))
            return false;
    }
    return false;
}

bool InnServer::StartOnce(QString* error)
{
    QList<quint16> ports;
    for (int i = 0; i < 3; ++i) {
        const quint16 port = PickFreeLoopbackPort();
        if (port == 0 || ports.contains(port)) {
            *error = u"no free loopback port"_s;
            return false;
        }
        ports.append(port);
    }
    feedPort_ = ports[0];
    readerPort_ = ports[1];
    readerTlsPort_ = ports[2];
    // The configuration contains the port numbers, so each attempt writes it again after picking
    // them.
    if (!WriteConfiguration(error))
        return false;
    ::chmod(QFile::encodeName(serverKey_).constData(), 0600);
    // Handed over after the last file is written as root and before makedbz, which runs as news
    // and has to write in db.
    if (!GiveToNews(Folder())) {
        *error = u"cannot give the folder to user news"_s;
        return false;
    }
    // Builds the index for the history file on the first start only; on later starts the existing
    // index still belongs to the stored articles.
    if (!QFile::exists(Folder() + u"/db/history.dir"_s)
        && !RunAsNews(InnProgram("makedbz"), {u"-i"_s, u"-o"_s}, nullptr, error))
        return false;
    const QString environment = u"INNCONF="_s + Folder() + u"/etc/inn.conf"_s;
    const QString output = Folder() + u"/innd.out"_s;
    const QString readerOutput = Folder() + u"/nnrpd.out"_s;
    // -d -f: innd stays in the foreground as our child and writes its news log to its output.
    bool up = innd_.Start(u"/usr/bin/env"_s, {environment, InnProgram("innd"), u"-d"_s, u"-f"_s, u"-N"_s},
                          {.outputFile = output, .errorFile = output}, error);
    // nnrpd -D -f: a standalone reader daemon in the foreground; it forks one process per
    // connection, in its own session so that Stop() ends them with it.
    const QStringList readerArguments{environment, InnProgram("nnrpd"), u"-D"_s, u"-f"_s, u"-n"_s,
                                      u"-b"_s,     u"127.0.0.1"_s};
    // Each start waits for the one before to succeed, so a failed innd leaves no reader daemons
    // behind it.
    up = up
         && reader_.Start(u"/usr/bin/env"_s, readerArguments + QStringList{u"-p"_s, QString::number(readerPort_)},
                          {.outputFile = readerOutput, .errorFile = readerOutput, .newSession = true}, error)
         && readerTls_.Start(u"/usr/bin/env"_s,
                             readerArguments + QStringList{u"-S"_s, u"-p"_s, QString::number(readerTlsPort_)},
                             {.outputFile = readerOutput, .errorFile = readerOutput, .newSession = true}, error);
    QElapsedTimer clock;
    clock.start();
    for (const quint16 port : ports) {
        while (up && !WaitForLoopbackPort(port, 200)) {
            // Checking all three processes ends the wait soon after one of them dies, without
            // using up the 30 seconds.
            if (!Running() || clock.elapsed() > kInnStartTimeoutMs)
                up = false;
        }
    }
    if (up)
        return true;
    *error = u"INN did not start: "_s + QString::fromLocal8Bit(LogText().right(2000)) + u" / readers: "_s
             + QString::fromLocal8Bit(ReadFileOrEmpty(readerOutput).right(1000));
    // Called after the logs are read into the error; it ends whichever servers did start, so the
    // next attempt begins with none.
    Stop();
    return false;
}

void InnServer::Stop()
{
    // The negative process id signals the whole group, which works because the daemons were
    // started with newSession and so lead groups of their own.
    for (ChildProcess* reader : {&reader_, &readerTls_}) {
        // The connection processes share the daemon's process group.
        if (reader->Running())
            ::kill(-reader->Pid(), SIGTERM);
        reader->Stop(kInnStopTimeoutMs);
    }
    // innd takes many seconds to act on SIGTERM; asked through its control socket it ends at once.
    if (innd_.Running()) {
        QByteArray ignored;
        RunAsNews(InnProgram("ctlinnd"), {u"-s"_s, u"-t"_s, u"10"_s, u"shutdown"_s, u"tests done"_s}, &ignored,
                  nullptr);
        innd_.WaitForExit(kInnStopTimeoutMs);
    }
    // Covers the case where ctlinnd failed or innd did not end in time.
    innd_.Stop(kInnStopTimeoutMs);
    // A pid file left by a forced end would name a dead process when Start uses the folder again.
    QFile::remove(Folder() + u"/run/innd.pid"_s);
}

// Needs a running innd, which adds the group to db/active, the file GroupRange reads. Flag "y"
// allows posting and "n" forbids it.
bool InnServer::CreateGroup(const QString& name, bool posting, QString* error)
{
    QByteArray output;
    return RunAsNews(InnProgram("ctlinnd"),
                     {u"-s"_s, u"newgroup"_s, name, posting ? u"y"_s : u"n"_s, u"korvi-support"_s}, &output, error);
}

// Asks innd directly over its control channel, so no cancel message is posted. The id is passed
// with its angle brackets.
bool InnServer::RemoveArticle(const QByteArray& messageId, QString* error)
{
    QByteArray output;
    return RunAsNews(InnProgram("ctlinnd"), {u"-s"_s, u"cancel"_s, QString::fromLatin1(messageId)}, &output, error);
}

int InnServer::FeedArticles(const QList<QByteArray>& articles, QString* error)
{
    LoopbackConnection socket(feedPort_, kSocketTimeoutSeconds);
    QByteArray line;
    // 200 is the greeting that allows posting, and 203 confirms streaming, which TAKETHIS depends
    // on.
    if (!socket.isOpen() || !ReadLine(socket, &line) || !line.startsWith("200")
        || Command(socket, "MODE STREAM") != 203) {
        if (error)
            *error = u"innd refused the feed: "_s + QString::fromLatin1(line);
        return 0;
    }
    // The answers are read while the articles go out, so neither side waits on a full buffer.
    int taken = 0;
    QByteArray firstRefusal;
    // Expects one answer per article: 239 means taken, anything else is a refusal, of which the
    // first is kept for the error. Only this thread touches taken and firstRefusal until join, so
    // they need no lock.
    std::thread reader([&] {
        QByteArray answer;
        for (qsizetype i = 0; i < articles.size() && ReadLine(socket, &answer); ++i) {
            if (answer.startsWith("239"))
                ++taken;
            else if (firstRefusal.isEmpty())
                firstRefusal = answer;
        }
    });
    QByteArray batch;
    for (const QByteArray& article : articles) {
        const QByteArray text = ToCrLf(article);
        batch += "TAKETHIS " + HeaderValue(text, "Message-ID") + "\r\n" + DotStuffed(text) + ".\r\n";
        // Articles are sent in batches of about 1 MiB; the limit is tested after adding, so a
        // batch can exceed it by one article.
        if (batch.size() > 1 << 20) {
            if (!socket.send(batch))
                break;
            batch.clear();
        }
    }
    socket.send(batch);
    // Joined before QUIT, or the thread and Command could take each other's replies; the count is
    // final only after this.
    reader.join();
    Command(socket, "QUIT");
    if (taken < articles.size() && error)
        *error = u"innd took "_s + QString::number(taken) + u" of "_s + QString::number(articles.size()) + u": "_s
                 + QString::fromLatin1(firstRefusal);
    return taken;
}

// The active file puts the highest number before the lowest: "a.b 0000000012 0000000003 y" gives
// high 12 and low 3. When the group is not found, both are left as they were.
bool InnServer::GroupRange(const QString& name, int* low, int* high) const
{
    for (const QByteArray& line : ReadFileOrEmpty(Folder() + u"/db/active"_s).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 4 && fields[0] == name.toUtf8()) {
            *high = fields[1].toInt();
            *low = fields[2].toInt();
            return true;
        }
    }
    return false;
}

// Asks for everything from article 1 up. A partly read answer is dropped, so a failure gives an
// empty list. The session uses the plain port, where groups with the secure prefix are refused, so
// those give an empty list too.
QList<QByteArray> InnServer::OverviewLines(const QString& group) const
{
    QList<QByteArray> lines;
    LoopbackConnection socket(readerPort_, kSocketTimeoutSeconds);
    if (!OpenReaderSession(socket, ownUser_, ownPassword_, group) || Command(socket, "XOVER 1-") != 224
        || !ReadBlock(socket, &lines))
        lines.clear();
    Command(socket, "QUIT");
    return lines;
}

// The argument goes into the command unchanged, so it can be an article number or a Message-ID in
// angle brackets. The lines are joined again with CR LF after unstuffing; any failure gives an
// empty result.
QByteArray InnServer::ReadArticle(const QString& group, const QByteArray& argument) const
{
    QList<QByteArray> lines;
    LoopbackConnection socket(readerPort_, kSocketTimeoutSeconds);
    if (!OpenReaderSession(socket, ownUser_, ownPassword_, group) || Command(socket, "ARTICLE " + argument) != 220
        || !ReadBlock(socket, &lines))
        return {};
    Command(socket, "QUIT");
    return lines.join("\r\n") + "\r\n";
}

// Number 7 with tag "a" gives news.7.a before the at sign, and without a tag news.7. Tests that
// share the server need different tags or numbers, since innd refuses an id it already has.
QByteArray TestArticleId(int number, const QString& tag)
{
    return "<news." + QByteArray::number(number) + (tag.isEmpty() ? QByteArray() : "." + tag.toUtf8())
           + "@example.net>";
}

QByteArray MakeTestArticle(const QString& group, int number, int totalBytes, const QString& tag)
{
    const QByteArray n = QByteArray::number(number);
    QByteArray article;
    article.reserve(totalBytes + 200);
    // The body has raw UTF-8 bytes and a line that starts with a dot, so each article also
    // exercises 8-bit transfer and dot-stuffing.
    article += "Path: feeder.example.net!not-for-mail\r\n"
               "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro.yamada@example.net>\r\n"
               "Newsgroups: " + group.toUtf8() + "\r\n"
               "Subject: =?UTF-8?B?44OL44Ol44O844K544Gu6Kmm6aiT?= " + n + "\r\n"
               "Date: Thu, 17 Dec 2026 10:05:00 +0900\r\n"
               "Message-ID: " + TestArticleId(number, tag) + "\r\n"
               "MIME-Version: 1.0\r\n"
               "Content-Type: text/plain; charset=UTF-8\r\n"
               "Content-Transfer-Encoding: 8bit\r\n"
               "\r\n"
               "Article " + n + ".\r\n"
               "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x9c\xac\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82\r\n"
               ". A line that begins with a dot.\r\n";
    const QByteArray line = "The body of an article as the server holds it, one line after another, line ";
    // Whole lines are added until the target is nearly reached, so the article can end up to one
    // line longer than totalBytes. A small target adds nothing and leaves the fixed part as it is.
    for (int i = 1; article.size() < totalBytes - 2; ++i)
        article += line + QByteArray::number(i) + "\r\n";
    return article;
}

}  // namespace peers
