// The frame's send-then-receive command on an outbox of 1,000 waiting messages of 4 KiB addressed
// to the user: the queued send through a real Postfix on loopback, which delivers into a
// throw-away Dovecot's mbox, then the POP3 receive of the same 1,000 messages from that Dovecot
// (each stored into the inbox and deleted on the server); against Python's smtplib sending the
// same built texts over one connection, then poplib taking them (RETR and DELE each) in the same
// run. Postfix's own delivery between the two steps is not timed on either side.
//
// Needs root (Postfix and Dovecot switch users), python3 and the Debian packages postfix,
// dovecot-core and dovecot-pop3d; each benchmark reports why when it cannot run. Timings are items
// (messages) per second.
#include "smtplib_texts.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "shell/main_frame.h"
#include "shell/outbox_services.h"
#include "support/child_process.h"
#include "support/send_test_account.h"
#include "transport/com_info.h"
#include "transport/pop3_client.h"
#include "transport/smtp_client.h"
#include "transport/worker_threads.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessageCount = 1000;
constexpr int kBodyBytes = 4096;
const QString kUser = u"taro"_s;
const QString kPassword = u"Kagi-7f3q"_s;
const QString kAddress = u"taro@example.test"_s;
const QString kRecipient = u"Taro <taro@example.test>"_s;

// One Postfix delivering into one Dovecot mailbox for the whole run, and the account that sends
// to it and receives from it.
struct Servers : peers::DeliveringServers {
    QTemporaryDir data;
    QString error;
    bool up = false;
};
std::unique_ptr<Servers> servers;

Servers& TheServers()
{
    if (!servers) {
        servers = std::make_unique<Servers>();
        Servers& s = *servers;
        if (::geteuid() != 0)
            s.error = u"Postfix and Dovecot need root"_s;
        else if (!s.Start({{kUser, kPassword, kAddress}}, &s.error))
            s.error = u"the servers did not start: "_s + s.error;
        else if (!peers::PrepareSendAccount(s.data.path(), s.postfix->SmtpPort()))
            s.error = u"the account could not be made"_s;
        else
            s.up = true;
        if (s.up) {
            // The same account receives what it sent, and takes it off the server.
            AccountTableSlot* slot = TheAccountManager().Slot(0);
            slot->receiveServer = u"127.0.0.1"_s;
            slot->receivePort = s.dovecot.Pop3Port();
            slot->userId = kUser;
            slot->password = kPassword;
            TheAccountManager().SetAccountFlag(0, false, kFlagSkipReceived);
        }
    }
    return *servers;
}

bool QueueMessages(CComInfo& job)
{
    const QString body = SmtplibBenchBody(kBodyBytes);
    for (int n = 1; n <= kMessageCount; ++n) {
        if (!peers::QueueTestMessage(job, n, kRecipient, u"送受信の測定 %1"_s.arg(n), body))
            return false;
    }
    return true;
}

// Untimed: Postfix has handed every message to Dovecot before the receive starts.
bool WaitForDeliveries(const Servers& s, int count)
{
    return s.postfix->WaitForDeliveries(count, 300000) && s.postfix->WaitForIdle(60000);
}

void BM_SendThenReceive(benchmark::State& state)
{
    Servers& s = TheServers();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    CMailOutboxServices outbox;
    OutboxServices* previousOutbox = SetOutboxServices(&outbox);
    auto frame = std::make_unique<CMainFrame>();
    int deliveriesBefore = 0;
    int sent = 0;
    int received = 0;
    // The command's two steps: the queued send of the account, then its POP3 receive.
    frame->SetCommandRouter([&](int id) {
        if (id == CMainFrame::ID_SEND_QUEUED) {
            sent = frame->StartSend(peers::MakeSendJob());
            return true;
        }
        if (id != CMainFrame::ID_RECEIVE_MAIL)
            return false;
        state.PauseTiming();
        const bool delivered = WaitForDeliveries(s, deliveriesBefore + kMessageCount);
        std::unique_ptr<CComInfo> job = peers::MakeSendJob();
        state.ResumeTiming();
        if (delivered && job) {
            job->options.deleteAfterReceive = 1;
            received = CPop3Maneger().ReceiveAllMail(job.get(), u"127.0.0.1"_s, s.dovecot.Pop3Port(), kUser, kPassword);
            CMailManeger::WritePendingUnreadCounts();
        }
        return true;
    });
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CComInfo> queued = peers::MakeSendJob();
        if (!queued || !QueueMessages(*queued)) {
            state.SkipWithError("the outbox could not be filled");
            break;
        }
        const int inboxBefore = TheMailManager().CountFolderMessages(queued->inboxFolder, nullptr);
        deliveriesBefore = s.postfix->DeliveryCount();
        sent = received = 0;
        state.ResumeTiming();
        frame->OnSendReceiveCommand(CMainFrame::ID_SEND_THEN_RECEIVE);
        state.PauseTiming();
        const int inboxAfter = TheMailManager().CountFolderMessages(queued->inboxFolder, nullptr);
        if (sent != 1 || received != 1 || inboxAfter - inboxBefore != kMessageCount) {
            state.SkipWithError("the command did not send and receive every message");
            break;
        }
        state.ResumeTiming();
    }
    frame.reset();
    SetOutboxServices(previousOutbox);
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_SendThenReceive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One POP3 session: every message taken (RETR) and deleted (DELE), each written to a file of its
// own as a receive keeps it; prints how many it took.
constexpr char kPoplibLoop[] = R"(import os, poplib, sys
host, port, user, password, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
client = poplib.POP3(host, port)
client.user(user)
client.pass_(password)
count, _ = client.stat()
for number in range(1, count + 1):
    _, lines, _ = client.retr(number)
    with open(os.path.join(folder, "%05d.eml" % number), "wb") as out:
        out.write(b"\r\n".join(lines) + b"\r\n")
    client.dele(number)
client.quit()
print(count)
)";

void BM_SmtplibThenPoplib(benchmark::State& state)
{
    Servers& s = TheServers();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    if (QStandardPaths::findExecutable(u"python3"_s).isEmpty()) {
        state.SkipWithError("python3 is not installed");
        return;
    }
    QTemporaryDir texts;
    if (!WriteBuiltTexts(texts.path(), kMessageCount, kRecipient, u"送受信の測定 %1"_s, SmtplibBenchBody(kBodyBytes))) {
        state.SkipWithError("the texts could not be built");
        return;
    }
    const QStringList send = {u"-c"_s,
                              QString::fromLatin1(kSmtplibLoop),
                              u"127.0.0.1"_s,
                              QString::number(s.postfix->SmtpPort()),
                              u"hanako@example.org"_s,
                              kAddress,
                              texts.path()};
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir taken;
        const QStringList receive = {u"-c"_s,        QString::fromLatin1(kPoplibLoop),
                                     u"127.0.0.1"_s, QString::number(s.dovecot.Pop3Port()),
                                     kUser,          kPassword,
                                     taken.path()};
        const int before = s.postfix->DeliveryCount();
        state.ResumeTiming();
        QByteArray sentCount;
        const bool sentAll = peers::RunProgram(u"python3"_s, send, QString(), &sentCount, nullptr);
        state.PauseTiming();
        const bool delivered = WaitForDeliveries(s, before + kMessageCount);
        state.ResumeTiming();
        QByteArray receivedCount;
        const bool receivedAll = peers::RunProgram(u"python3"_s, receive, QString(), &receivedCount, nullptr);
        state.PauseTiming();
        if (!sentAll || !delivered || !receivedAll || sentCount.trimmed().toInt() != kMessageCount
            || receivedCount.trimmed().toInt() != kMessageCount) {
            state.SkipWithError("the smtplib and poplib loops failed");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_SmtplibThenPoplib)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The frame is a window; it is never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    // Inline, as the command runs its two steps.
    WorkerThreadSwitch = 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The servers are stopped and waited for while the application still exists.
    servers.reset();
    return 0;
}
