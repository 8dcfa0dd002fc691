// The demo start: a throw-away Dovecot (POP3) and Postfix (SMTP) on loopback, a throw-away data
// folder with one account on them and a seeded mailbox, then the program on that folder. When the
// program ends, both servers stop and the folder is removed.
//
//     korvi_demo PROGRAM [ARGUMENTS...]
//
// PROGRAM runs as "PROGRAM /F <folder>/%DIDAVIREDUZIV% ARGUMENTS..." with this process's
// environment. Needs root for the servers; started through sudo, the program itself runs as the
// user who called sudo (with that user's home and name), never as root. Exits with the program's
// exit code, or 1 when the demo could not be set up.
#include "foundation/data_folder.h"
#include "support/demo_data_folder.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

volatile sig_atomic_t programPid = 0;

// Ctrl-C and a closing terminal end the program; this process stays to stop the servers and
// remove the folder once it has gone.
void ForwardToProgram(int)
{
    if (programPid > 0)
        ::kill(pid_t(programPid), SIGTERM);
}

// Who the program runs as: the caller of sudo when this process is root through sudo, else this
// process's own user.
struct ProgramUser {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
    QString name;
    QByteArray home;
    std::vector<gid_t> groups;
};

bool FindProgramUser(ProgramUser* user, QString* error)
{
    const QByteArray sudoUid = qgetenv("SUDO_UID");
    bool numeric = false;
    const uint uid = sudoUid.toUInt(&numeric);
    if (::geteuid() != 0 || !numeric || uid == 0) {
        user->name = LogonUserName();
        if (user->name.isEmpty())
            *error = u"the user name cannot be found"_s;
        return !user->name.isEmpty();
    }
    const passwd* entry = ::getpwuid(uid_t(uid));
    if (entry == nullptr) {
        *error = u"no user with the id "_s + QString::number(uid);
        return false;
    }
    user->drop = true;
    user->uid = entry->pw_uid;
    user->gid = entry->pw_gid;
    user->name = QString::fromLocal8Bit(entry->pw_name);
    user->home = entry->pw_dir;
    int count = 64;
    user->groups.resize(size_t(count));
    if (::getgrouplist(entry->pw_name, entry->pw_gid, user->groups.data(), &count) < 0) {
        user->groups.resize(size_t(count));
        ::getgrouplist(entry->pw_name, entry->pw_gid, user->groups.data(), &count);
    }
    user->groups.resize(size_t(count));
    return true;
}

// Hands the folder and everything in it to the user.
bool GiveTo(const QString& folder, const ProgramUser& user)
{
    bool ok = ::lchown(QFile::encodeName(folder).constData(), user.uid, user.gid) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), user.uid, user.gid) == 0 && ok;
    return ok;
}

// Runs the program to its end; its exit code, 128 + the signal that ended it, or -1 when it could
// not be started.
int RunProgram(const QString& program, const QStringList& arguments, const ProgramUser& user)
{
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> environmentBytes;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const QByteArray entry(*variable);
        const QByteArray name = entry.left(entry.indexOf('='));
        if (user.drop && (name == "HOME" || name == "USER" || name == "LOGNAME"))
            continue;
        environmentBytes.push_back(entry);
    }
    if (user.drop) {
        environmentBytes.push_back("HOME=" + user.home);
        environmentBytes.push_back("USER=" + user.name.toLocal8Bit());
        environmentBytes.push_back("LOGNAME=" + user.name.toLocal8Bit());
    }
    std::vector<char*> envp;
    for (QByteArray& entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (user.drop
            && (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0
                || ::setuid(user.uid) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    programPid = pid;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    programPid = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "korvi demo: %s\n", qUtf8Printable(text));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return Fail(u"usage: korvi_demo PROGRAM [ARGUMENTS...]"_s);
    const QString program = QFileInfo(arguments.takeFirst()).absoluteFilePath();
    if (!QFileInfo(program).isExecutable())
        return Fail(program + u" is not a program that can be run"_s);

    QString error;
    if (!peers::DovecotServer::CanRun(&error))
        return Fail(u"the demo servers cannot start: "_s + error);
    ProgramUser user;
    if (!FindProgramUser(&user, &error))
        return Fail(error);

    QTemporaryDir base(QDir::tempPath() + u"/korvi-demo-XXXXXX"_s);
    if (!base.isValid())
        return Fail(u"no temporary folder: "_s + base.errorString());
    peers::DemoServers servers;
    if (!servers.Start(&error))
        return Fail(u"the demo servers did not start: "_s + error);
    const QString dataFolder = base.path() + u'/' + user.name;
    if (!peers::WriteDemoDataFolder(dataFolder, program, servers.account, &error))
        return Fail(error);
    if (!peers::SwitchOnDemoReceive(dataFolder, program, &error))
        return Fail(error);
    if (user.drop && !GiveTo(base.path(), user))
        return Fail(u"cannot hand the data folder to "_s + user.name);

    std::printf(
        "korvi demo: data folder %s, POP3 127.0.0.1:%d and SMTP 127.0.0.1:%d for %s "
        "(mail sent to it comes back on the next receive)\n",
        qUtf8Printable(dataFolder), servers.account.pop3Port, servers.account.smtpPort,
        qUtf8Printable(servers.account.address));
    std::fflush(stdout);

    struct sigaction forward {};
    forward.sa_handler = ForwardToProgram;
    sigemptyset(&forward.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &forward, nullptr);

    const int code = RunProgram(program, QStringList{u"/F"_s, base.path() + u"/%DIDAVIREDUZIV%"_s} + arguments, user);
    if (code < 0)
        return Fail(u"cannot start "_s + program);
    if (code == 126 || code == 127)
        std::fprintf(stderr, "korvi demo: %s could not be run (exit code %d)\n", qUtf8Printable(program), code);
    return code;
}
