// One POP3 receive of a test account into a data folder, as a program of its own, so that a test
// can kill it with SIGKILL at any moment and run it again.
//
//     pop3_receive_probe DATA-FOLDER PORT USER PASSWORD-FILE keep|delete
//
// The password is read from a file so that it never stands on a command line. Prints
// "result R" and exits 0 when the receive reached its normal end, 1 when it failed, 2 on bad use.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "platform/modal.h"
#include "support/pop3_test_account.h"
#include "transport/pop3_client.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 6) {
        std::fprintf(stderr, "usage: pop3_receive_probe DATA-FOLDER PORT USER PASSWORD-FILE keep|delete\n");
        return 2;
    }
    QFile passwordFile(arguments[4]);
    if (!passwordFile.open(QIODevice::ReadOnly))
        return 2;
    peers::Pop3AccountSettings account;
    account.port = arguments[2].toInt();
    account.user = arguments[3];
    account.password = QString::fromUtf8(passwordFile.readAll().trimmed());
    account.keepOnServer = arguments[5] == QStringLiteral("keep");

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
    CPop3Maneger client;
    const int result = client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password);
    std::printf("result %d\n", result);
    return result == 1 ? 0 : 1;
}
