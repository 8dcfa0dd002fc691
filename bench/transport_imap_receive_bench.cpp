// Receiving 10,000 messages of 4 KiB from a real Dovecot over plain IMAP4 on loopback, whole
// messages (the account receives bodies from the start), each stored into the inbox, against
// mbsync taking the same mailbox into a Maildir in the same run, and against a bare client that
// asks for every message at once and writes nothing, the most the server gives any client.
//
// Needs root (Dovecot switches users), python3 and the Debian packages dovecot-core,
// dovecot-imapd and isync; each benchmark reports why when it cannot run. Timings are items
// (messages) per second.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"
#include "transport/imap_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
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
    account.host = u"127.0.0.1"_s;
    account.port = server.dovecot.ImapPort();
    account.user = kUser;
    account.password = kPassword;
    return account;
}

// A fresh data folder and IMAP4 job (bodies from the start) for one whole receive into it.
struct ReceiveRun {
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;
    CImapManeger client{'B'};

    explicit ReceiveRun(const peers::Pop3AccountSettings& account)
    {
        if (!peers::PreparePop3Account(data.path(), account))
            return;
        CAccountManeger& accounts = TheAccountManager();
        accounts.SetDefaultAccountPaths(0);
        accounts.SetAccountFlag(0, true, kFlagImap4);
        accounts.SetAccountFlag(0, true, kFlagImapFetchBodies);
        job = peers::MakePop3Job(account);
    }
    bool Receive(const peers::Pop3AccountSettings& account)
    {
        const bool ok = client.ImapReceiveInboxWithLogin(job.get(), account.host, account.port, account.user,
                                                         account.password);
        CMailManeger::WritePendingUnreadCounts();
        return ok;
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
        if (!peers::DovecotServer::CanRunImap(&s->error))
            return *s;
        QList<QByteArray> messages;
        messages.reserve(kMessageCount);
        for (int i = 1; i <= kMessageCount; ++i)
            messages.append(peers::MakeTestMessage(i, kMessageBytes));
        s->up = s->dovecot.Start(&s->error) && s->dovecot.AddUser(kUser, kPassword)
                && s->dovecot.WriteMailbox(kUser, messages);
        // Dovecot builds its index in the first session; one untimed receive pays for that, so no
        // client is timed against a cold server.
        if (s->up) {
            const peers::Pop3AccountSettings account = BenchAccount(*s);
            ReceiveRun warmUp(account);
            s->up = warmUp.job && warmUp.Receive(account) && warmUp.StoredEveryMessage();
            if (!s->up)
                s->error = u"the warm-up receive failed: "_s + warmUp.client.SessionCommandLog().right(500);
        }
    }
    return *server;
}

// The client's whole receive: log-on, SELECT, the UID list, a FETCH of each whole message, the
// store of each, the flush and the record of the received UIDs, CLOSE. Inline, as the receive on
// the interface thread runs.
void BM_ImapReceiveAndStore(benchmark::State& state)
{
    Server& server = TheServer();
    if (!server.up) {
        state.SkipWithError(server.error.toStdString().c_str());
        return;
    }
    const peers::Pop3AccountSettings account = BenchAccount(server);
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<ReceiveRun>(account);
        if (!run->job) {
            state.SkipWithError("no account");
            break;
        }
        state.ResumeTiming();
        const bool ok = run->Receive(account);
        state.PauseTiming();
        if (!ok || !run->StoredEveryMessage()) {
            state.SkipWithError(
                ("the receive failed: " + run->client.SessionCommandLog().right(500)).toStdString().c_str());
            break;
        }
        run.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_ImapReceiveAndStore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int CountFiles(const QString& folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

// mbsync pulling the INBOX into a new Maildir each time (no state kept between runs), keeping the
// messages on the server.
void BM_Mbsync(benchmark::State& state)
{
    Server& server = TheServer();
    if (!server.up) {
        state.SkipWithError(server.error.toStdString().c_str());
        return;
    }
    if (QStandardPaths::findExecutable(u"mbsync"_s).isEmpty()) {
        state.SkipWithError("mbsync is not installed (Debian package isync)");
        return;
    }
    const peers::Pop3AccountSettings account = BenchAccount(server);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        const QString maildir = home.filePath(u"Mail"_s);
        QDir().mkpath(maildir);
        const QString rc = home.filePath(u"mbsyncrc"_s);
        {
            QFile file(rc);
            file.open(QIODevice::WriteOnly);
            file.write("IMAPAccount bench\nHost " + account.host.toUtf8() + "\nPort "
                       + QByteArray::number(account.port) + "\nUser " + kUser.toUtf8() + "\nPass "
                       + kPassword.toUtf8()
                       + "\nSSLType None\nAuthMechs LOGIN\n\n"
                         "IMAPStore remote\nAccount bench\n\n"
                         "MaildirStore local\nPath "
                       + maildir.toUtf8() + "/\nInbox " + maildir.toUtf8()
                       + "/INBOX\n\n"
                         "Channel inbox\nFar :remote:\nNear :local:\nPatterns INBOX\nCreate Near\n"
                         "Sync Pull\nExpunge None\nSyncState *\n");
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        QProcess mbsync;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home.path());
        mbsync.setProcessEnvironment(environment);
        mbsync.setStandardOutputFile(QProcess::nullDevice());
        mbsync.setStandardErrorFile(home.filePath(u"mbsync.err"_s));
        state.ResumeTiming();
        mbsync.start(u"mbsync"_s, {u"-q"_s, u"-c"_s, rc, u"-a"_s});
        const bool finished = mbsync.waitForFinished(600000);
        state.PauseTiming();
        QFile errors(home.filePath(u"mbsync.err"_s));
        errors.open(QIODevice::ReadOnly);
        if (!finished || mbsync.exitCode() != 0) {
            state.SkipWithError(("mbsync failed: " + errors.readAll().right(500)).constData());
            return;
        }
        const int taken = CountFiles(maildir + u"/INBOX/cur"_s) + CountFiles(maildir + u"/INBOX/new"_s);
        if (taken != kMessageCount) {
            state.SkipWithError(("mbsync took " + QByteArray::number(taken) + " messages").constData());
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_Mbsync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The server's own ceiling: a client that logs on, selects the INBOX, sends every FETCH at once
// from a second thread and reads the replies as they come, writing nothing and waiting for
// nothing.
constexpr char kPipelinedFetch[] = R"(import socket, sys, threading, re
host, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
connection = socket.create_connection((host, port))
replies = connection.makefile("rb")
def until(tag):
    while True:
        line = replies.readline()
        if not line:
            sys.exit("the server closed the connection")
        m = re.search(rb"\{(\d+)\}\r\n$", line)
        if m:
            replies.read(int(m.group(1)))
        if line.startswith(tag):
            return line
replies.readline()
connection.sendall(('a LOGIN "%s" "%s"\r\n' % (user, password)).encode())
until(b"a ")
connection.sendall(b"b SELECT INBOX\r\n")
count = 0
while True:
    line = replies.readline()
    m = re.match(rb"\* (\d+) EXISTS", line)
    if m:
        count = int(m.group(1))
    if line.startswith(b"b "):
        break
sender = threading.Thread(target=lambda: connection.sendall(b"".join(b"f%d FETCH %d (UID FLAGS BODY.PEEK[])\r\n" % (n, n) for n in range(1, count + 1))))
sender.start()
taken = 0
while taken < count:
    line = replies.readline()
    if not line:
        sys.exit("the server closed the connection")
    m = re.search(rb"\{(\d+)\}\r\n$", line)
    if m:
        replies.read(int(m.group(1)))
    elif line.startswith(b"f"):
        taken += 1
sender.join()
connection.sendall(b"z LOGOUT\r\n")
print(taken)
)";

void BM_PipelinedCeiling(benchmark::State& state)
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
    const peers::Pop3AccountSettings account = BenchAccount(server);
    const QStringList arguments = {u"-c"_s, QString::fromLatin1(kPipelinedFetch), account.host,
                                   QString::number(account.port), account.user, account.password};
    for (auto _ : state) {
        QProcess python;
        python.start(u"python3"_s, arguments);
        const bool finished = python.waitForFinished(600000);
        state.PauseTiming();
        if (!finished || python.exitCode() != 0
            || python.readAllStandardOutput().trimmed().toInt() != kMessageCount) {
            state.SkipWithError(("the pipelined client failed: " + python.readAllStandardError().right(500)).constData());
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_PipelinedCeiling)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
