/*
 * Starts a program, watches it by polling and collects its exit status. Start records the process
 * id; from then on Running is the one place that reaps the child and sets ended_, and WaitForExit,
 * Stop and the destructor go through it. ExitCode, EndedBySignal and Signal only read that state.
 * RunProgram puts the steps together for one run with captured output.
 */
#include "child_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace peers {

namespace {

constexpr int kPollMs = 10;

qint64 NowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

ChildProcess::~ChildProcess()
{
    if (Running()) {
        Signal(SIGKILL);
        WaitForExit(60000);
    }
}

bool ChildProcess::Start(const QString& program, const QStringList& arguments, const ChildOptions& options,
                         QString* error)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    // Raw pointers into words, which must stay alive and unchanged until the spawn; hence words is
    // complete before the first one is taken.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(options.folder);
    const QByteArray outputFile = QFile::encodeName(options.outputFile);
    const QByteArray errorFile = QFile::encodeName(options.errorFile);
    // File actions run in the child in the order they were added, so relative output paths below
    // are resolved inside this folder.
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // Appending keeps two streams that share one file from overwriting each other.
    constexpr int kAppend = O_WRONLY | O_CREAT | O_APPEND;
    if (!outputFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.constData(), kAppend, 0600);
    if (!errorFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.constData(), kAppend, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.newSession)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t child = -1;
    const int failed = ::posix_spawnp(&child, words.front().constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself; pid_ and the state beside it stay untouched on
    // this path.
    if (failed != 0) {
        if (error)
            *error = program + u" did not start: "_s + QString::fromLocal8Bit(std::strerror(failed));
        return false;
    }
    pid_ = child;
    status_ = 0;
    ended_ = false;
    return true;
}

bool ChildProcess::Running()
{
    if (pid_ <= 0 || ended_)
        return false;
    pid_t reaped = 0;
    do
        reaped = ::waitpid(pid_, &status_, WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return true;
    // After this neither waitpid nor kill is used on the id: once the child is reaped, the system
    // may give it to another process.
    ended_ = true;
    return false;
}

bool ChildProcess::WaitForExit(int timeoutMs)
{
    const qint64 deadline = NowMs() + timeoutMs;
    // Running comes before the clock, so a timeout of 0 still makes one check; on a timeout the
    // child is left running.
    while (Running()) {
        if (NowMs() >= deadline)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

void ChildProcess::Signal(int signal) const
{
    if (pid_ > 0 && !ended_)
        ::kill(pid_, signal);
}

void ChildProcess::Stop(int timeoutMs)
{
    if (!Running())
        return;
    Signal(SIGTERM);
    if (!WaitForExit(timeoutMs)) {
        Signal(SIGKILL);
        WaitForExit(timeoutMs);
    }
}

// Knows only what Running has seen: a child that has exited but was not polled since still gives
// -1.
int ChildProcess::ExitCode() const
{
    return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::EndedBySignal() const
{
    return ended_ && WIFSIGNALED(status_);
}

bool RunProgram(const QString& program, const QStringList& arguments, const QString& folder, QByteArray* output,
                QByteArray* errorOutput, int timeoutMs)
{
    // Declared before child, so it is destroyed after it: a child that outlived the timeout is
    // killed before its capture files are removed.
    const QTemporaryDir captures;
    ChildOptions options{.folder = folder};
    if (output)
        options.outputFile = captures.filePath(u"output"_s);
    if (errorOutput)
        options.errorFile = captures.filePath(u"error"_s);
    ChildProcess child;
    QString notStarted;
    if (!child.Start(program, arguments, options, &notStarted)) {
        if (errorOutput)
            *errorOutput = notStarted.toLocal8Bit();
        return false;
    }
    const bool ended = child.WaitForExit(timeoutMs);
    if (output)
        *output = ReadWhole(options.outputFile);
    if (errorOutput)
        *errorOutput = ReadWhole(options.errorFile);
    return ended && child.ExitCode() == 0;
}

}  // namespace peers
