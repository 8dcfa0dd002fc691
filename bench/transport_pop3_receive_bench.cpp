// Receiving 10,000 messages of 4 KiB from a real Dovecot over plain POP3 on loopback, each stored
// into a folder, against fetchmail taking the same mailbox (keep on server, written to a BSMTP
// file) in the same run; and the store alone, fed the same messages in transfer form, to tell the
// store's share of the time from the protocol's.
//
// Needs root (Dovecot switches users) and the Debian packages dovecot-core, dovecot-pop3d and
// fetchmail; each benchmark reports why when it cannot run. Timings are items (messages) per second.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "transport/pop3_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessageCount = 10000;
constexpr int kMessageBytes = 4096;
const QString kUser = u"bench"_s;
const QString kPassword = u"bench-secret"_s;

// One Dovecot with the mailbox for the whole run.
struct Server {
    peers::DovecotServer dovecot;
    QString error;
    bool up = false;
};

std::unique_ptr<Server> server;

peers::Pop3AccountSettings BenchAccount(const Server& server)
{
    peers::Pop3AccountSettings account;
    account.port = server.dovecot.Pop3Port();
    account.user = kUser;
    account.password = kPassword;
    account.keepOnServer = true;
    return account;
}

// A fresh data folder and job for one whole receive into it.
struct ReceiveRun {
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;
    CPop3Maneger client;

    explicit ReceiveRun(const peers::Pop3AccountSettings& account)
    {
        if (peers::PreparePop3Account(data.path(), account))
            job = peers::MakePop3Job(account);
    }
    int Receive(const peers::Pop3AccountSettings& account)
    {
        const int result = client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password);
        CMailManeger::WritePendingUnreadCounts();
        return result;
    }
    bool StoredEveryMessage() const
    {
        return TheMailManager().CountFolderMessages(job->inboxFolder, nullptr) == kMessageCount;
    }
};

Server& TheServer()
{
    if (!server) {
        server = std::make_unique<Server>();
        Server* s = server.get();
        QList<QByteArray> messages;
        messages.reserve(kMessageCount);
        for (int i = 1; i <= kMessageCount; ++i)
            messages.append(peers::MakeTestMessage(i, kMessageBytes));
        s->up = s->dovecot.Start(&s->error) && s->dovecot.AddUser(kUser, kPassword)
                && s->dovecot.WriteMailbox(kUser, messages);
        // Dovecot builds its index and UIDL cache in the first session; one untimed receive pays
        // for that, so neither client is timed against a cold server.
        if (s->up) {
            const peers::Pop3AccountSettings account = BenchAccount(*s);
            ReceiveRun warmUp(account);
            s->up = warmUp.job && warmUp.Receive(account) == 1;
            if (!s->up)
                s->error = u"the warm-up receive failed"_s;
        }
    }
    return *server;
}

// The messages as a POP3 client hands them to the store: CR LF, dot-stuffed, with the end line.
QList<QByteArray> TransferForms()
{
    QList<QByteArray> forms;
    forms.reserve(kMessageCount);
    for (int i = 1; i <= kMessageCount; ++i) {
        QByteArray message = peers::MakeTestMessage(i, kMessageBytes);
        message.replace("\r\n.", "\r\n..");
        forms.append(message + ".\r\n");
    }
    return forms;
}

void BM_StoreOnly(benchmark::State& state)
{
    const QList<QByteArray> forms = TransferForms();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + u"/受信"_s);
        const QString folder = dir.path() + u"/受信.ctx"_s;
        CMailManeger manager;
        state.ResumeTiming();
        for (const QByteArray& form : forms) {
            if (!manager.StoreReceivedMessage(nullptr, form, folder, 0, nullptr, nullptr, true, false)) {
                state.SkipWithError("store failed");
                return;
            }
        }
        // Once per session, as the receiver does before QUIT.
        manager.FlushFolderFiles(folder);
        CMailManeger::WritePendingUnreadCounts();
        state.PauseTiming();
        if (manager.CountFolderMessages(folder, nullptr) != kMessageCount)
            state.SkipWithError("the folder does not hold every message");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_StoreOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The client's whole receive: log-on, UIDL, every RETR, the store of each message, the flush and
// the record of the received ids, QUIT; keep-on-server, as fetchmail -k. Inline, as the receive
// on the interface thread runs, so the store's notices to the tree are handled as it goes. The
// argument is MakeReceiveBackupFile: 1 (the default) also writes the rotating support copy of
// each message, 0 leaves it out, to show that copy's share.
void BM_Pop3ReceiveAndStore(benchmark::State& state)
{
    Server& server = TheServer();
    if (!server.up) {
        state.SkipWithError(server.error.toStdString().c_str());
        return;
    }
    const peers::Pop3AccountSettings account = BenchAccount(server);
    const int savedBackup = MakeReceiveBackupFile;
    MakeReceiveBackupFile = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<ReceiveRun>(account);
        if (!run->job) {
            state.SkipWithError("no account");
            break;
        }
        state.ResumeTiming();
        const int result = run->Receive(account);
        state.PauseTiming();
        if (result != 1 || !run->StoredEveryMessage()) {
            state.SkipWithError(("the receive failed: " + run->client.SessionProtocolLog().right(500)).toStdString().c_str());
            break;
        }
        run.reset();
        state.ResumeTiming();
    }
    MakeReceiveBackupFile = savedBackup;
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_Pop3ReceiveAndStore)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Fetchmail(benchmark::State& state)
{
    Server& server = TheServer();
    if (!server.up) {
        state.SkipWithError(server.error.toStdString().c_str());
        return;
    }
    if (QStandardPaths::findExecutable(u"fetchmail"_s).isEmpty()) {
        state.SkipWithError("fetchmail is not installed (Debian package fetchmail)");
        return;
    }
    QTemporaryDir home;
    // fetchmail wants its run-control file private; no TLS, as our plain receive.
    const QString rc = home.filePath(u"fetchmailrc"_s);
    {
        QFile file(rc);
        file.open(QIODevice::WriteOnly);
        file.write("poll 127.0.0.1 protocol POP3 port " + QByteArray::number(server.dovecot.Pop3Port()) + " user \""
                   + kUser.toUtf8() + "\" password \"" + kPassword.toUtf8() + "\" options keep fetchall sslproto ''\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString output = home.filePath(u"out.bsmtp"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(output);
        QProcess fetchmail;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"FETCHMAILHOME"_s, home.path());
        environment.insert(u"HOME"_s, home.path());
        fetchmail.setProcessEnvironment(environment);
        fetchmail.setStandardOutputFile(QProcess::nullDevice());
        fetchmail.setStandardErrorFile(home.filePath(u"fetchmail.err"_s));
        state.ResumeTiming();
        fetchmail.start(u"fetchmail"_s,
                        {u"-f"_s, rc, u"-k"_s, u"--bsmtp"_s, output});
        const bool finished = fetchmail.waitForFinished(600000);
        state.PauseTiming();
        if (!finished || fetchmail.exitCode() != 0) {
            state.SkipWithError("fetchmail failed");
            return;
        }
        QFile file(output);
        file.open(QIODevice::ReadOnly);
        if (file.readAll().count("MAIL FROM:<") < kMessageCount)
            state.SkipWithError("fetchmail did not take every message");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_Fetchmail)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SetModalHook([](const platform::ModalRequest&) { return 1; });
    WorkerThreadSwitch = 0;
    EnableWaitingTime2 = 1;
    ComWaitingMs2 = 100;
    CommunicatingFlag = 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Dovecot is stopped and waited for while the application still exists.
    server.reset();
    return 0;
}
