// Receiving 10,000 messages of 4 KiB from a real Dovecot over POP3 on loopback, plain and with TLS
// from the connect on, each stored into a folder, against three other clients taking the same
// mailbox in the same run: fetchmail (keep on server, written to a BSMTP file); a bare Python
// poplib loop that asks for one message at a time and writes nothing, the floor any client that
// waits for each reply stands on; and a client that asks for every message at once and writes
// nothing, the most the server gives any client. And the store alone, fed the same messages in
// transfer form, to tell the store's share of the time from the protocol's.
//
// Needs root (Dovecot switches users), python3 and the Debian packages dovecot-core,
// dovecot-pop3d and fetchmail; each benchmark reports why when it cannot run. Timings are items
// (messages) per second.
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
#include <QSslCertificate>
#include <QSslConfiguration>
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

// tls: 0 plain POP3, 1 POP3S (TLS from the connect on, the throw-away authority trusted).
peers::Pop3AccountSettings BenchAccount(const Server& server, int tls = 0)
{
    peers::Pop3AccountSettings account;
    account.tlsMode = tls;
    // The server certificate is made out to localhost.
    account.host = tls != 0 ? u"localhost"_s : u"127.0.0.1"_s;
    account.port = tls != 0 ? server.dovecot.Pop3sPort() : server.dovecot.Pop3Port();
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
        if (s->up) {
            QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
            trusting.addCaCertificates(QSslCertificate::fromPath(s->dovecot.CaFile()));
            QSslConfiguration::setDefaultConfiguration(trusting);
        }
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
    // The receiver puts the folder on the disk after every batch of this many messages.
    constexpr int kFlushBatch = 1000;
    const QList<QByteArray> forms = TransferForms();
    // Removing the last run's folder is no part of storing: it happens untimed, at the start of
    // the next run or after the last.
    std::unique_ptr<QTemporaryDir> dir;
    for (auto _ : state) {
        state.PauseTiming();
        dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(dir->path() + u"/受信"_s);
        const QString folder = dir->path() + u"/受信.ctx"_s;
        CMailManeger manager;
        state.ResumeTiming();
        int stored = 0;
        for (const QByteArray& form : forms) {
            if (!manager.StoreReceivedMessage(nullptr, form, folder, 0, nullptr, nullptr, true, false)) {
                state.SkipWithError("store failed");
                return;
            }
            // As the receiver does every batch and before QUIT.
            if (++stored % kFlushBatch == 0 || stored == kMessageCount)
                manager.FlushFolderFiles(folder);
        }
        CMailManeger::WritePendingUnreadCounts();
        state.PauseTiming();
        if (manager.CountFolderMessages(folder, nullptr) != kMessageCount)
            state.SkipWithError("the folder does not hold every message");
        state.ResumeTiming();
    }
    dir.reset();
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_StoreOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The client's whole receive: log-on, UIDL, every RETR, the store of each message, the flush and
// the record of the received ids, QUIT; keep-on-server, as fetchmail -k. Inline, as the receive
// on the interface thread runs, so the store's notices to the tree are handled as it goes. The
// argument is MakeReceiveBackupFile: 1 (the default) also writes the rotating support copy of
// each message, 0 leaves it out, to show that copy's share. The second is 0 for plain POP3, 1 for
// POP3S.
void BM_Pop3ReceiveAndStore(benchmark::State& state)
{
    Server& server = TheServer();
    if (!server.up) {
        state.SkipWithError(server.error.toStdString().c_str());
        return;
    }
    const peers::Pop3AccountSettings account = BenchAccount(server, int(state.range(1)));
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
            state.SkipWithError(
                ("the receive failed: " + run->client.SessionProtocolLog().right(500)).toStdString().c_str());
            break;
        }
        run.reset();
        state.ResumeTiming();
    }
    MakeReceiveBackupFile = savedBackup;
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_Pop3ReceiveAndStore)
    ->ArgNames({"backup", "tls"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// A bare client: USER/PASS, STAT, LIST, then RETR 1..N one at a time, each reply read whole and
// dropped; QUIT. It prints how many messages it took.
constexpr char kPoplibLoop[] = R"(import poplib, ssl, sys
host, port, user, password, tls, ca = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5] == "1", sys.argv[6]
if tls:
    client = poplib.POP3_SSL(host, port, context=ssl.create_default_context(cafile=ca))
else:
    client = poplib.POP3(host, port)
client.user(user)
client.pass_(password)
count, _ = client.stat()
client.list()
for number in range(1, count + 1):
    client.retr(number)
client.quit()
print(count)
)";

// Runs a Python client script on the mailbox (argument 0 of the benchmark: 0 plain POP3, 1
// POP3S); the script takes host, port, user, password, TLS and the authority's file and prints how
// many messages it took.
void RunPythonClient(benchmark::State& state, const char* script, const char* what)
{
    Server& server = TheServer();
    if (!server.up) {
        state.SkipWithError(server.error.toStdString().c_str());
        return;
    }
    if (QStandardPaths::findExecutable(u"python3"_s).isEmpty()) {
        state.SkipWithError("python3 is not installed");
        return;
    }
    const peers::Pop3AccountSettings account = BenchAccount(server, int(state.range(0)));
    const QStringList arguments = {u"-c"_s,
                                   QString::fromLatin1(script),
                                   account.host,
                                   QString::number(account.port),
                                   account.user,
                                   account.password,
                                   QString::number(account.tlsMode),
                                   server.dovecot.CaFile()};
    for (auto _ : state) {
        QProcess python;
        python.start(u"python3"_s, arguments);
        const bool finished = python.waitForFinished(600000);
        state.PauseTiming();
        if (!finished || python.exitCode() != 0 || python.readAllStandardOutput().trimmed().toInt() != kMessageCount) {
            state.SkipWithError(
                (QByteArray(what) + " failed: " + python.readAllStandardError().right(500)).constData());
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}

void BM_PoplibLoop(benchmark::State& state)
{
    RunPythonClient(state, kPoplibLoop, "the poplib loop");
}
BENCHMARK(BM_PoplibLoop)->ArgName("tls")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The server's own ceiling: a client that logs on, sends every RETR at once from a second thread
// and reads the replies as they come, writing nothing and waiting for nothing. No client that
// takes the messages from this server on this machine can be faster; the other figures read
// against it.
constexpr char kPipelinedRetrieve[] = R"(import socket, ssl, sys, threading
host, port, user, password, tls, ca = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5] == "1", sys.argv[6]
connection = socket.create_connection((host, port))
if tls:
    connection = ssl.create_default_context(cafile=ca).wrap_socket(connection, server_hostname=host)
replies = connection.makefile("rb")
replies.readline()
connection.sendall(("USER %s\r\nPASS %s\r\nSTAT\r\n" % (user, password)).encode())
replies.readline()
replies.readline()
count = int(replies.readline().split()[1])
sender = threading.Thread(target=lambda: connection.sendall(b"".join(b"RETR %d\r\n" % n for n in range(1, count + 1))))
sender.start()
taken = 0
while taken < count:
    line = replies.readline()
    if not line:
        sys.exit("the server closed the connection")
    if line == b".\r\n":
        taken += 1
sender.join()
connection.sendall(b"QUIT\r\n")
replies.readline()
print(taken)
)";

void BM_PipelinedCeiling(benchmark::State& state)
{
    RunPythonClient(state, kPipelinedRetrieve, "the pipelined client");
}
BENCHMARK(BM_PipelinedCeiling)
    ->ArgName("tls")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The argument is 0 for plain POP3, 1 for POP3S checked against the throw-away authority.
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
    const peers::Pop3AccountSettings account = BenchAccount(server, int(state.range(0)));
    // fetchmail wants its run-control file private; TLS only for the POP3S run, as our receive.
    const QByteArray security = account.tlsMode != 0
                                    ? "ssl sslcertck sslcertfile \"" + server.dovecot.CaFile().toUtf8() + "\""
                                    : QByteArray("sslproto ''");
    const QString rc = home.filePath(u"fetchmailrc"_s);
    {
        QFile file(rc);
        file.open(QIODevice::WriteOnly);
        file.write("poll " + account.host.toUtf8() + " protocol POP3 port " + QByteArray::number(account.port)
                   + " user \"" + kUser.toUtf8() + "\" password \"" + kPassword.toUtf8() + "\" options keep fetchall "
                   + security + "\n");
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
        fetchmail.start(u"fetchmail"_s, {u"-f"_s, rc, u"-k"_s, u"--bsmtp"_s, output});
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
BENCHMARK(BM_Fetchmail)->ArgName("tls")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
