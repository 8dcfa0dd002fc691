// Sending an outbox of 1,000 waiting messages of 4 KiB through a real Postfix on loopback, which
// delivers into a throw-away Dovecot's mbox: the frame's queued send (each message built, sent,
// journalled, its copy stored in the sent folder, and the outbox emptied at the end) against
// Python's smtplib sending the same built texts over one connection in the same run, the floor
// of any client that sends one message after another.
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
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/outbox_services.h"
#include "support/child_process.h"
#include "support/send_test_account.h"
#include "transport/com_info.h"
#include "transport/worker_threads.h"

#include <QApplication>
#include <QDir>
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
const QString kRecipient = u"Taro <taro@example.test>"_s;

// One Postfix delivering into one Dovecot mailbox for the whole run, and the sending account.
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
        else if (!s.Start({{kUser, u"Kagi-7f3q"_s, u"taro@example.test"_s}}, &s.error))
            s.error = u"the servers did not start: "_s + s.error;
        else if (!peers::PrepareSendAccount(s.data.path(), s.postfix->SmtpPort()))
            s.error = u"the sending account could not be made"_s;
        else
            s.up = true;
    }
    return *servers;
}

// Queues the messages in the account's outbox; false when a store failed.
bool QueueMessages(CComInfo& job)
{
    const QString body = SmtplibBenchBody(kBodyBytes);
    for (int n = 1; n <= kMessageCount; ++n) {
        if (!peers::QueueTestMessage(job, n, kRecipient, u"速度の測定 %1"_s.arg(n), body))
            return false;
    }
    return true;
}

// Waits until Postfix has delivered what it took, so that no run is timed against a backlog.
bool WaitForDeliveries(const Servers& s, int count)
{
    return s.postfix->WaitForDeliveries(count, 300000) && s.postfix->WaitForIdle(60000);
}

void BM_SendQueue(benchmark::State& state)
{
    Servers& s = TheServers();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    CMailOutboxServices outbox;
    OutboxServices* previousOutbox = SetOutboxServices(&outbox);
    auto frame = std::make_unique<CMainFrame>();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CComInfo> queued = peers::MakeSendJob();
        if (!queued || !QueueMessages(*queued)) {
            state.SkipWithError("the outbox could not be filled");
            break;
        }
        const int before = s.postfix->DeliveryCount();
        std::unique_ptr<CComInfo> job = peers::MakeSendJob();
        state.ResumeTiming();
        const int result = frame->StartSend(std::move(job));
        state.PauseTiming();
        int waiting = 0;
        TheMailManager().CountFolderMessages(queued->outboxFolder, &waiting);
        if (result != 1 || waiting != 0 || !WaitForDeliveries(s, before + kMessageCount)) {
            state.SkipWithError("the send did not deliver every message");
            break;
        }
        state.ResumeTiming();
    }
    frame.reset();
    SetOutboxServices(previousOutbox);
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_SendQueue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Smtplib(benchmark::State& state)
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
    if (!WriteBuiltTexts(texts.path(), kMessageCount, kRecipient, u"速度の測定 %1"_s, SmtplibBenchBody(kBodyBytes))) {
        state.SkipWithError("the texts could not be built");
        return;
    }
    const QStringList arguments = {u"-c"_s,
                                   QString::fromLatin1(kSmtplibLoop),
                                   u"127.0.0.1"_s,
                                   QString::number(s.postfix->SmtpPort()),
                                   u"hanako@example.org"_s,
                                   u"taro@example.test"_s,
                                   texts.path()};
    for (auto _ : state) {
        const int before = s.postfix->DeliveryCount();
        QByteArray output;
        const bool ran = peers::RunProgram(u"python3"_s, arguments, QString(), &output, nullptr);
        state.PauseTiming();
        if (!ran || output.trimmed().toInt() != kMessageCount || !WaitForDeliveries(s, before + kMessageCount)) {
            state.SkipWithError("the smtplib loop failed");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_Smtplib)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The frame is a window; it is never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    // Inline, as a send without worker threads runs: the same loop, timed without a thread hand-over.
    WorkerThreadSwitch = 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The servers are stopped and waited for while the application still exists.
    servers.reset();
    return 0;
}
