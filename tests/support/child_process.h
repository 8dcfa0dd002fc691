#pragma once
// Other programs the tests start (servers, openssl, the Python reader, a probe to kill), started
// with the C library's posix_spawn rather than QProcess: Qt's child shares this process's memory
// until its exec and runs intercepted calls in it, which leaves the thread sanitizer with a wrong
// picture of this process from then on; posix_spawn makes no such calls.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace peers {

struct ChildOptions {
    QString folder = {};      // its working folder; empty: this process's
    QString outputFile = {};  // its standard output is appended to this file; empty: inherited
    QString errorFile = {};   // its standard error likewise (may be the same file)
    bool newSession = false;  // the leader of a session and process group of its own
};

// One started program; the destructor kills it if it still runs, and reaps it.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // program is looked up on PATH unless it holds a '/'. False with the reason in error.
    bool Start(const QString& program, const QStringList& arguments, const ChildOptions& options = {},
               QString* error = nullptr);
    bool Running();
    // True once it has ended (at most timeoutMs from now).
    bool WaitForExit(int timeoutMs);
    void Signal(int signal) const;
    // SIGTERM, up to timeoutMs for it to end, then SIGKILL and as long again.
    void Stop(int timeoutMs);
    pid_t Pid() const { return pid_; }
    // Its exit code once it ended by itself; -1 while it runs, when a signal ended it, or it never started.
    int ExitCode() const;
    // True once a signal ended it.
    bool EndedBySignal() const;

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// Runs program in folder (empty: this one) to its end, for at most timeoutMs; what it writes to
// standard output and error goes into output and errorOutput (either may be null). True when it
// exited with code 0.
bool RunProgram(const QString& program, const QStringList& arguments, const QString& folder, QByteArray* output,
                QByteArray* errorOutput, int timeoutMs = 120000);

}  // namespace peers
