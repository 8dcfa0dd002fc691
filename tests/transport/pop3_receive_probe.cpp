// One POP3 receive of a test account into a data folder, as a program of its own, so that a test
// can kill it with SIGKILL at any moment and run it again.
//
//     pop3_receive_probe DATA-FOLDER PORT USER PASSWORD-FILE keep|delete [KILL-POINT N]
//
// The password is read from a file so that it never stands on a command line. Prints
// "result R" and exits 0 when the receive reached its normal end, 1 when it failed, 2 on bad use.
//
// With KILL-POINT the probe kills itself with SIGKILL just before one file write of the N-th
// message it stores (counted by the writes of message text to the inbox's ".mbx"), or of what
// follows it: "mbx", "journal", "hdx" or "ctx" (that message's write to the inbox's file, or to
// the journal of the account), "ids" (the next write of the received-id store), "journal-cut"
// (the next emptying of the journal).
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "support/pop3_test_account.h"
#include "transport/pop3_client.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Read and written by the file hook only, which runs on the receiving thread.
int mailboxWrites = 0;

// Installs the hook that kills the process at the named write of the n-th stored message;
// false for an unknown point.
bool InstallKillPoint(const QString& point, int n, const CComInfo& job)
{
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(job.inboxFolder, indexPath, mailboxPath);
    const QString journalPath = job.accountFolder + u"readuidl.pnd"_s;
    const QString idsPath = job.accountFolder + u"readuidl.dat"_s;
    platform::FileOp op = platform::FileOp::Write;
    QString path;
    if (point == u"mbx"_s)
        path = mailboxPath;
    else if (point == u"journal"_s)
        path = journalPath;
    else if (point == u"hdx"_s)
        path = indexPath;
    else if (point == u"ctx"_s)
        path = job.inboxFolder;
    else if (point == u"ids"_s)
        path = idsPath;
    else if (point == u"journal-cut"_s) {
        op = platform::FileOp::SetLength;
        path = journalPath;
    } else {
        return false;
    }
    platform::SetFileFaultHook([=](platform::FileOp fileOp, const QString& filePath) {
        if (fileOp == platform::FileOp::Write && filePath == mailboxPath)
            ++mailboxWrites;
        if (mailboxWrites >= n && fileOp == op && filePath == path)
            ::kill(::getpid(), SIGKILL);
        return false;
    });
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 6 && arguments.size() != 8) {
        std::fprintf(stderr,
                     "usage: pop3_receive_probe DATA-FOLDER PORT USER PASSWORD-FILE keep|delete "
                     "[KILL-POINT N]\n");
        return 2;
    }
    QFile passwordFile(arguments[4]);
    if (!passwordFile.open(QIODevice::ReadOnly))
        return 2;
    peers::Pop3AccountSettings account;
    account.port = arguments[2].toInt();
    account.user = arguments[3];
    account.password = QString::fromUtf8(passwordFile.readAll().trimmed());
    account.keepOnServer = arguments[5] == u"keep"_s;

    // Nobody to answer a box: take its default.
    platform::SetModalHook([](const platform::ModalRequest&) { return 1; });
    // Inline, as the receive on the interface thread runs, with the socket's short waits.
    WorkerThreadSwitch = 0;
    EnableWaitingTime2 = 1;
    ComWaitingMs2 = 100;
    CommunicatingFlag = 1;
    if (!peers::PreparePop3Account(arguments[1], account))
        return 2;
    std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
    if (!job)
        return 2;
    if (arguments.size() == 8 && !InstallKillPoint(arguments[6], arguments[7].toInt(), *job))
        return 2;
    CPop3Maneger client;
    const int result = client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password);
    std::printf("result %d\n", result);
    return result == 1 ? 0 : 1;
}
