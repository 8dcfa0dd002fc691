// Receiving 10,000 messages of 4 KiB from a real Dovecot over IMAP4 on plain loopback, whole
// messages from the start (bodies mode), each stored into the inbox and recorded; in the same run
// against two anchors: the ceiling, a minimal client that sends one UID FETCH for the whole range
// and only reads the literals (what the server can hand out at best), and mbsync pulling the same
// mailbox into a fresh Maildir, once without and once with its default of syncing every message.
//
// Needs root (Dovecot switches users), dovecot-imapd, and mbsync for the comparison; each
// benchmark reports why when it cannot run. Timings are items (messages) per second.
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
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessageCount = 10000;
constexpr int kMessageBytes = 4096;
const QString kUser = u"bench"_s;
const QString kPassword = u"bench-secret"_s;

struct Server {
    peers::DovecotServer dovecot{peers::DovecotLayout::Mbox};
    QString error;
    bool up = false;
};

std::unique_ptr<Server> server;

peers::Pop3AccountSettings BenchAccount(const Server& s)
{
    peers::Pop3AccountSettings account;
    account.port = s.dovecot.ImapPort();
    account.user = kUser;
    account.password = kPassword;
    return account;
}

// A fresh data folder and job for one whole receive into it.
struct ReceiveRun {
    QTemporaryDir data;
    std::unique_ptr<CComInfo> job;

    explicit ReceiveRun(const peers::Pop3AccountSettings& account)
    {
        if (!peers::PreparePop3Account(data.path(), account))
            return;
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4 | kFlagImapFetchBodies);
        job = peers::MakePop3Job(account);
        if (job)
            job->options.keepReceivedSource = 0;
    }
    bool Receive(const peers::Pop3AccountSettings& account)
    {
        CImapManeger client('B');
        client.delimiterCache = u"/"_s;
        const bool ok
            = client.ImapReceiveInboxWithLogin(job.get(), account.host, account.port, account.user, account.password);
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
        QList<QByteArray> messages;
        messages.reserve(kMessageCount);
        for (int i = 1; i <= kMessageCount; ++i)
            messages.append(peers::MakeTestMessage(i, kMessageBytes));
        s->up = peers::DovecotServer::CanRunImap(&s->error) && s->dovecot.Start(&s->error)
                && s->dovecot.AddUser(kUser, kPassword) && s->dovecot.WriteMailbox(kUser, messages);
        // Dovecot builds its index in the first session; an untimed receive pays for that.
        if (s->up) {
            const peers::Pop3AccountSettings account = BenchAccount(*s);
            ReceiveRun warmUp(account);
            s->up = warmUp.job && warmUp.Receive(account);
            if (!s->up)
                s->error = u"the warm-up receive failed"_s;
        }
    }
    return *server;
}

void BM_ImapReceiveBodies(benchmark::State& state)
{
    Server& s = TheServer();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const peers::Pop3AccountSettings account = BenchAccount(s);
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
            state.SkipWithError("the receive failed");
            break;
        }
        run.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_ImapReceiveBodies)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The ceiling: log on, SELECT, one UID FETCH of every message's text, each literal read and
// counted, nothing stored. Blocking reads straight from the socket, no log and no parse beyond
// the literal headers.
class CeilingClient {
public:
    bool Run(int port, int& literals, QString& error)
    {
        literals = 0;
        socket_.connectToHost(u"127.0.0.1"_s, quint16(port));
        if (!socket_.waitForConnected(10000))
            return Fail(error, "no connection");
        QByteArray line;
        if (!ReadLine(line))
            return Fail(error, "no greeting");
        const QByteArray login = "a1 LOGIN \"" + kUser.toUtf8() + "\" \"" + kPassword.toUtf8() + "\"\r\n";
        if (!Command(login, "a1") || !Command("a2 SELECT INBOX\r\n", "a2"))
            return Fail(error, "log-on or SELECT failed");
        socket_.write("a3 UID FETCH 1:* (BODY.PEEK[])\r\n");
        for (;;) {
            if (!ReadLine(line))
                return Fail(error, "the FETCH reply was cut");
            if (line.startsWith("a3 "))
                break;
            // "* n FETCH (BODY[] {size}" CR LF, the literal, then ")" CR LF.
            const qsizetype open = line.lastIndexOf('{');
            if (open < 0 || !line.endsWith("}\r\n"))
                continue;
            const qint64 size = line.mid(open + 1, line.size() - open - 4).toLongLong();
            if (!Skip(size))
                return Fail(error, "a literal was cut");
            ++literals;
        }
        if (!line.startsWith("a3 OK"))
            return Fail(error, "the FETCH failed");
        socket_.write("a4 LOGOUT\r\n");
        socket_.waitForBytesWritten(1000);
        socket_.disconnectFromHost();
        return true;
    }

private:
    bool Fail(QString& error, const char* what)
    {
        error = QString::fromLatin1(what);
        return false;
    }
    bool Fill()
    {
        if (at_ < buffer_.size())
            return true;
        buffer_.clear();
        at_ = 0;
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(30000))
            return false;
        buffer_ = socket_.read(1 << 20);
        return !buffer_.isEmpty();
    }
    // Whole lines only: a partial line is completed by the next reads.
    bool ReadLine(QByteArray& line)
    {
        line.clear();
        for (;;) {
            if (!Fill())
                return false;
            const qsizetype end = buffer_.indexOf('\n', at_);
            if (end >= 0) {
                line += QByteArrayView(buffer_).sliced(at_, end + 1 - at_);
                at_ = end + 1;
                return true;
            }
            line += QByteArrayView(buffer_).sliced(at_);
            at_ = buffer_.size();
        }
    }
    bool Skip(qint64 size)
    {
        while (size > 0) {
            if (!Fill())
                return false;
            const qsizetype step = qsizetype(std::min<qint64>(size, buffer_.size() - at_));
            at_ += step;
            size -= step;
        }
        return true;
    }
    bool Command(const QByteArray& command, const QByteArray& tag)
    {
        socket_.write(command);
        QByteArray line;
        do {
            if (!ReadLine(line))
                return false;
        } while (!line.startsWith(tag + ' '));
        return line.startsWith(tag + " OK");
    }

    QTcpSocket socket_;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

void BM_ImapOneFetchCeiling(benchmark::State& state)
{
    Server& s = TheServer();
    if (!s.up) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        CeilingClient client;
        int literals = 0;
        QString error;
        if (!client.Run(s.dovecot.ImapPort(), literals, error) || literals != kMessageCount) {
            state.SkipWithError(("the ceiling client failed: " + error).toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_ImapOneFetchCeiling)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Argument 0: "FSync no", as the receive flushes only per thousand; 1: mbsync's default, every
// message synced to the disk.
void BM_Mbsync(benchmark::State& state)
{
    Server& s = TheServer();
    const QString mbsync = QStandardPaths::findExecutable(u"mbsync"_s);
    if (!s.up || mbsync.isEmpty()) {
        state.SkipWithError(s.up ? "mbsync is not installed" : s.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString maildir = dir.path() + u"/mail/"_s;
        QDir().mkpath(maildir);
        const QString config = dir.path() + u"/mbsyncrc"_s;
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        const QByteArray fsync = state.range(0) != 0 ? "" : "FSync no\n\n";
        file.write(fsync + "IMAPAccount bench\nHost 127.0.0.1\nPort " + QByteArray::number(s.dovecot.ImapPort())
                   + "\nUser " + kUser.toUtf8() + "\nPass " + kPassword.toUtf8()
                   + "\nSSLType None\nAuthMechs LOGIN\n\nIMAPStore remote\nAccount bench\n\n"
                     "MaildirStore local\nPath " + maildir.toUtf8() + "\nInbox " + maildir.toUtf8()
                   + "INBOX\n\nChannel bench\nFar :remote:\nNear :local:\nPatterns INBOX\nSync Pull\n"
                     "Create Near\nSyncState *\n");
        file.close();
        state.ResumeTiming();
        QProcess process;
        process.start(mbsync, {u"-q"_s, u"-c"_s, config, u"bench"_s});
        const bool ok = process.waitForFinished(600000) && process.exitCode() == 0;
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError(("mbsync failed: " + process.readAllStandardError().right(300)).constData());
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessageCount);
}
BENCHMARK(BM_Mbsync)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
