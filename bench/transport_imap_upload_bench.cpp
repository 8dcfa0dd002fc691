// Uploading 1,000 messages of 4 KiB into a real Dovecot's INBOX over IMAP4 on plain loopback, one
// APPEND each with its read mark, as the upload of a local folder's messages to a server folder
// sends them (the session logged on once and kept between the messages); against Python's
// imaplib appending the same bytes over one connection in the same run.
//
// Needs root (Dovecot switches users), python3 and dovecot-imapd; each benchmark reports why when
// it cannot run. Timings are items (messages) per second.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "platform/modal.h"
#include "support/child_process.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "transport/imap_client.h"
#include "transport/imap_response.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessageCount = 1000;
constexpr int kMessageBytes = 4096;
const QString kUser = u"bench"_s;
const QString kPassword = u"bench-secret"_s;
const QString kInbox = u"INBOX"_s;

struct Server {
    peers::DovecotServer dovecot{peers::DovecotLayout::Mbox};
    QList<QByteArray> messages;
    QString error;
    bool up = false;
};

std::unique_ptr<Server> server;

Server& TheServer()
{
    if (!server) {
        server = std::make_unique<Server>();
        Server* s = server.get();
        for (int i = 1; i <= kMessageCount; ++i)
            s->messages.append(peers::MakeTestMessage(i, kMessageBytes));
        s->up = peers::DovecotServer::CanRunImap(&s->error) && s->dovecot.Start(&s->error)
                && s->dovecot.AddUser(kUser, kPassword) && s->dovecot.WriteMailbox(kUser, {});
    }
    return *server;
}

int InboxCount(const Server& s)
{
    return int(s.dovecot.MessageUids(kUser, kInbox).size());
}

void BM_ImapUpload(benchmark::State& state)
{
    Server& s = TheServer();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    peers::Pop3AccountSettings account;
    account.port = s.dovecot.ImapPort();
    account.user = kUser;
    account.password = kPassword;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<QTemporaryDir>();
        std::unique_ptr<CComInfo> job;
        if (peers::PreparePop3Account(data->path(), account)) {
            TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
            job = peers::MakePop3Job(account);
        }
        if (!job) {
            state.SkipWithError("no account");
            break;
        }
        const int before = InboxCount(s);
        auto client = std::make_unique<CImapManeger>('B');
        client->delimiterCache = u"/"_s;
        bool ok = true;
        state.ResumeTiming();
        for (int i = 0; i < kMessageCount && ok; ++i) {
            ok = client->ImapAppendOnline(job.get(), account.host, account.port, kUser, kPassword, job->inboxFolder,
                                          ImapFlagSeen, s.messages[i], i, kMessageCount);
        }
        client.reset();  // the kept session logs out
        state.PauseTiming();
        if (!ok || InboxCount(s) != before + kMessageCount) {
            state.SkipWithError("the upload did not store every message");
            break;
        }
        job.reset();
        data.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_ImapUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One connection: LOGIN, then APPEND of every file of the folder in name order with \Seen,
// LOGOUT; prints how many went.
constexpr char kImaplibAppend[] = R"py(import imaplib, os, sys
host, port, user, password, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
client = imaplib.IMAP4(host, port)
client.login(user, password)
names = sorted(os.listdir(folder))
for name in names:
    with open(os.path.join(folder, name), "rb") as message:
        status, _ = client.append("INBOX", "(\\Seen)", None, message.read())
        if status != "OK":
            sys.exit(1)
client.logout()
print(len(names))
)py";

void BM_ImaplibAppend(benchmark::State& state)
{
    Server& s = TheServer();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    if (QStandardPaths::findExecutable(u"python3"_s).isEmpty()) {
        state.SkipWithError("python3 is not installed");
        return;
    }
    QTemporaryDir files;
    for (int i = 0; i < kMessageCount; ++i) {
        QFile file(files.path() + u"/%1.eml"_s.arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(s.messages[i]) != s.messages[i].size()) {
            state.SkipWithError("the messages could not be written");
            return;
        }
    }
    const QStringList arguments = {u"-c"_s,        QString::fromLatin1(kImaplibAppend),
                                   u"127.0.0.1"_s, QString::number(s.dovecot.ImapPort()),
                                   kUser,          kPassword,
                                   files.path()};
    for (auto _ : state) {
        state.PauseTiming();
        const int before = InboxCount(s);
        state.ResumeTiming();
        QByteArray output;
        const bool ran = peers::RunProgram(u"python3"_s, arguments, QString(), &output, nullptr);
        state.PauseTiming();
        if (!ran || output.trimmed().toInt() != kMessageCount || InboxCount(s) != before + kMessageCount) {
            state.SkipWithError("the imaplib loop failed");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_ImaplibAppend)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SetModalHook([](const platform::ModalRequest&) { return 1; });
    CommunicatingFlag = 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Dovecot is stopped and waited for while the application still exists.
    server.reset();
    return 0;
}
