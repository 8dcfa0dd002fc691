// The POP3 client against a real Dovecot on loopback: plain, POP3S and STLS connections with
// USER/PASS and APOP, UIDL-based keep-on-server and delete-after-receive, TOP for counting and
// select-and-receive, a thousand messages stored exactly once, a connection cut inside a RETR
// that loses nothing and duplicates nothing, and no password in any log or file.
#include "transport/pop3_client.h"

#include "foundation/mailer_settings.h"
#include "socket_test_server.h"
#include "support/cutting_proxy.h"
#include "support/dovecot_environment.h"
#include "support/dovecot_server.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/test_files.h"
#include "transport/account_file.h"
#include "transport/protocol_logs.h"

#include <QDirIterator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <atomic>
#include <iterator>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The secrets test searches logs, dialogs and files for this exact text, so it must stay unlike
// the user names, folder names and message contents used here.
const QString kPop3Password = u"Zq7-interop-Secret"_s;

// Defined before the server object, which is given its address: globals in one source file are
// initialised from top to bottom and destroyed in reverse.
QString trustedDovecotError;
// Its authority is trusted by default on top of the system's: the socket's own extra trust list
// belongs to the socket tests in this same program.
peers::LazyDovecot trustedDovecot{peers::DovecotLayout::Mbox, false, &trustedDovecotError, true};
// The variable exists only so that the stop is registered during static initialisation. The comma
// operator drops the result of AtEnd and yields true.
const bool trustedDovecotStops = (peers::DovecotEnvironment::AtEnd([] { trustedDovecot.Stop(); }), true);

// Numbering starts at 1, so the numbers match both the POP3 message numbers in a fresh mailbox and
// the keys of EachOnceUpTo.
QList<QByteArray> FirstTestMessages(int count, int bytes = 4096)
{
    QList<QByteArray> messages;
    for (int i = 1; i <= count; ++i)
        messages.append(peers::MakeTestMessage(i, bytes));
    return messages;
}

// Every number 1..count once.
QMap<int, int> EachOnceUpTo(int count)
{
    // Comparing this map with Stored() is strict. For a count of 3 it is {1:1, 2:1, 3:1}, so a
    // missing message, a second copy or an unexpected number each makes the comparison fail.
    QMap<int, int> counts;
    for (int i = 1; i <= count; ++i)
        counts[i] = 1;
    return counts;
}

// Tests share one server but not their mail: SetUp gives each its own user and data folder. A test
// normally calls Fill, adjusts account, calls Receive, then compares Stored (the local inbox) with
// OnServer (the mailbox).
class Pop3Dovecot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRun(nullptr))
            GTEST_SKIP() << trustedDovecotError.toStdString();
        // A machine that cannot run Dovecot skips the test, but one that can and still has no
        // server fails, so a broken start does not pass as a skip.
        ASSERT_NE(trustedDovecot, nullptr) << trustedDovecotError.toStdString();
        // Static, so the count runs on across the tests of this process: user1, user2 and so on.
        // No test finds mail that another left on the shared server.
        static std::atomic<int> users{0};
        account.user = u"user%1"_s.arg(++users);
        account.password = kPop3Password;
        account.port = trustedDovecot->Pop3Port();
        ASSERT_TRUE(trustedDovecot->AddUser(account.user, account.password));
        ASSERT_TRUE(data.isValid());
    }

    // Replaces the mailbox rather than adding to it, so it can be called repeatedly in one test. A
    // failed ASSERT in here leaves only this helper; the test itself goes on.
    void Fill(int count, int bytes = 4096)
    {
        ASSERT_TRUE(trustedDovecot->WriteMailbox(account.user, FirstTestMessages(count, bytes)));
    }

    // One receive of all new mail, on this thread as the inline receive does.
    int Receive(int port = 0)
    {
        // The account is prepared on each call, so changes a test made to it since the last
        // receive are passed on. Job and client are new each time too: what a second receive knows
        // of the first must come from the data folder.
        EXPECT_TRUE(peers::PreparePop3Account(data.path(), account));
        std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
        EXPECT_NE(job, nullptr);
        // ASSERT macros need a function returning void, so the null job is reported by EXPECT and
        // then left by hand with -1.
        if (!job)
            return -1;
        // Stored() reads this path, so it has a folder to count only after a receive has made its
        // job.
        inbox = job->inboxFolder;
        CPop3Maneger client;
        const int result = client.ReceiveAllMail(job.get(), account.host, port ? port : account.port, account.user,
                                                 account.password);
        // Copied out because the client, which holds the session logs, is gone when this function
        // returns.
        protocolLog = client.SessionProtocolLog();
        socketLog = client.SessionSocketLog();
        return result;
    }

    QString ListFiles() const
    {
        QStringList files;
        QDirIterator it(data.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files.join(u'\n');
    }
    QMap<int, int> Stored() const { return peers::CountStoredTestMessages(inbox); }
    int OnServer() const { return trustedDovecot->MailboxMessageCount(account.user); }

    sockettest::SocketSettingsScope socketSettings{0, 100};
    ModalRecorder modals;
    peers::Pop3AccountSettings account;
    QTemporaryDir data;
    QString inbox;
    QString protocolLog;
    QString socketLog;
};

// ---- Connections and log-ons ----

struct Pop3LogOnCase {
    const char* name;
    // 0 is a plain connection, 1 is TLS from the start on the POP3S port, 2 is STLS on the plain
    // port.
    int tlsMode;
    bool apop;
    const char* method;  // as Dovecot logs the log-on
    // Whether Dovecot's own log line must mention TLS, so encryption is confirmed by the server
    // and not by the client's word.
    bool secured;
};

class Pop3DovecotLogOn : public Pop3Dovecot, public ::testing::WithParamInterface<Pop3LogOnCase> {};

TEST_P(Pop3DovecotLogOn, ReceivesEveryMessageOnce)
{
    const Pop3LogOnCase& c = GetParam();
    Fill(3);
    account.apop = c.apop;
    account.tlsMode = c.tlsMode;
    // TLS matches the certificate against the host name the client was given, so the TLS cases
    // connect by name and the plain ones by address.
    account.host = c.tlsMode != 0 ? u"localhost"_s : u"127.0.0.1"_s;
    // STLS begins unencrypted and upgrades later, so mode 2 shares the plain port with mode 0.
    const int port = c.tlsMode == 1 ? trustedDovecot->Pop3sPort() : trustedDovecot->Pop3Port();
    EXPECT_EQ(Receive(port), 1) << protocolLog.toStdString() << socketLog.toStdString()
                                << modals.texts().join(u'\n').toStdString();
    EXPECT_EQ(Stored(), EachOnceUpTo(3)) << inbox.toStdString() << " " << ListFiles().toStdString();
    // Dovecot announces PIPELINING: the RETRs after the first go out together, ahead of their replies.
    EXPECT_TRUE(protocolLog.contains(u"RETR 2\r\nRETR 3\r\n"_s)) << protocolLog.toStdString();
    const QByteArray log = trustedDovecot->LogText();
    // The log is shared by all tests, so the line is found by this test's own user. The closing
    // bracket matters: without it user1 would also match user10.
    const QByteArray login = "Login: user=<" + account.user.toUtf8() + ">, method=" + c.method;
    const qsizetype at = log.indexOf(login);
    ASSERT_GE(at, 0) << log.right(2000).constData();
    // Cut at the line end, so that a TLS mark in a later session's line cannot count for this one.
    const QByteArray loginLine = log.mid(at, log.indexOf('\n', at) - at);
    EXPECT_EQ(loginLine.contains(", TLS"), c.secured) << loginLine.constData();
    EXPECT_FALSE(protocolLog.contains(kPop3Password));
}

// The name field becomes the last part of the test name, as in PlainApop, so it must be unique and
// hold only characters that gtest allows there.
INSTANTIATE_TEST_SUITE_P(Sessions, Pop3DovecotLogOn,
                         ::testing::Values(Pop3LogOnCase{"PlainUserPass", 0, false, "PLAIN", false},
                                           Pop3LogOnCase{"PlainApop", 0, true, "APOP", false},
                                           Pop3LogOnCase{"Pop3sUserPass", 1, false, "PLAIN", true},
                                           Pop3LogOnCase{"StlsUserPass", 2, false, "PLAIN", true},
                                           Pop3LogOnCase{"StlsApop", 2, true, "APOP", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pop3Dovecot, AWrongPasswordFailsAndStoresNothing)
{
    Fill(2);
    // Changed after SetUp registered the user with the right password, so only the client's side
    // is wrong.
    account.password = u"not-the-password"_s;
    EXPECT_EQ(Receive(), 0);
    EXPECT_TRUE(Stored().isEmpty());
    EXPECT_EQ(OnServer(), 2);
}

// ---- Keep on server, delete after receive ----

TEST_F(Pop3Dovecot, AThousandMessagesAreStoredOnceAndNotAgainWhileKeptOnTheServer)
{
    Fill(1000);
    ASSERT_EQ(Receive(), 1) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceUpTo(1000));
    // The mail is still on the server, yet nothing may be stored again. Finding nothing new counts
    // as success, so the result is 1 here too.
    EXPECT_EQ(Receive(), 1) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceUpTo(1000));
    EXPECT_EQ(OnServer(), 1000);
}

TEST_F(Pop3Dovecot, DeleteAfterReceiveEmptiesTheServerOnce)
{
    Fill(50);
    account.keepOnServer = false;
    ASSERT_EQ(Receive(), 1) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceUpTo(50));
    EXPECT_EQ(OnServer(), 0);
    // An empty mailbox is also a successful receive, and the inbox must stay as it was.
    EXPECT_EQ(Receive(), 1);
    EXPECT_EQ(Stored(), EachOnceUpTo(50));
}

// The account's own settings file keeps the messages on the server. Cut, also between two of its
// sections, it is refused: no receive runs on the defaults, whose delete-after-receive is on.
TEST_F(Pop3Dovecot, ACutAccountFileLeavesEveryMessageOnTheServer)
{
    ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
    CAccountManeger& accounts = TheAccountManager();
    ASSERT_TRUE(QDir().mkpath(accounts.GetAccountFolderPath(0)));
    const QString path = accounts.GetAccountFolderPath(0) + AccountFileName;
    AccountOptions kept;
    // The opposite of the default, so mail deleted in this test would show that the file's setting
    // was not honoured.
    kept.deleteAfterReceive = 0;
    AccountRuleBlocks rules;
    CDataFile dataFile;
    ASSERT_EQ(WriteAccountSettingsFile(path, {kept, rules, dataFile}), 1);
    const QByteArray whole = ReadAll(path);
    const qsizetype rulesEnd = MeasureAccountSection(1, whole);
    // The second section is measured from where the first ended, so its length is added to get an
    // offset in the file. With lengths of 40 and 25 the borders would lie at 40 and 65.
    const qsizetype dialupEnd = rulesEnd + MeasureAccountSection(2, whole.sliced(rulesEnd));
    ASSERT_GT(dialupEnd, rulesEnd);

    // What a receive starter does: a job from the account and its file, run when one is made.
    auto receive = [&] {
        // No job means no session at all. The -1 sets a refused file apart from 0, which the other
        // tests get from a session that failed.
        std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(0));
        if (!job)
            return -1;
        EXPECT_TRUE(peers::MakeJobFolders(*job));
        inbox = job->inboxFolder;
        CPop3Maneger client;
        const int result = client.ReceiveAllMail(job.get(), account.host, account.port, account.user, account.password);
        protocolLog = client.SessionProtocolLog();
        return result;
    };
    // An empty file, a few bytes, both section borders, the middle, and one byte short of whole.
    // The borders matter because the sections before them are complete.
    const qsizetype cuts[] = {0, 3, rulesEnd, dialupEnd, whole.size() / 2, whole.size() - 1};
    for (qsizetype length : cuts) {
        Fill(5);
        WriteAll(path, whole.first(length));
        EXPECT_EQ(receive(), -1) << length;
        EXPECT_EQ(OnServer(), 5) << length;
    }
    // One dialog for each refused file, six in all, so no refusal is silent and none is reported
    // twice.
    ASSERT_EQ(modals.count(), int(std::size(cuts)));
    EXPECT_TRUE(modals.texts().value(0).contains(u"Interop"_s)) << modals.texts().value(0).toStdString();

    // The counter-check: the same steps with the whole file succeed, so the refusals above came
    // from the cuts.
    WriteAll(path, whole);
    ASSERT_EQ(receive(), 1) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceUpTo(5));
    EXPECT_EQ(OnServer(), 5);
}

// ---- TOP: counting and select-and-receive ----

TEST_F(Pop3Dovecot, CheckNewMailCountsWhatAReceiveWouldTake)
{
    Fill(5);
    ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
    {
        std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        CPop3Maneger client;
        // Starts at -1, so a call that never writes the count cannot pass for one that found no
        // mail.
        int newCount = -1;
        EXPECT_EQ(client.CheckNewMail(job.get(), account.host, account.port, account.user, account.password, &newCount),
                  1);
        EXPECT_EQ(newCount, 5);
    }
    ASSERT_EQ(Receive(), 1);
    std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
    ASSERT_NE(job, nullptr);
    CPop3Maneger client;
    int newCount = -1;
    EXPECT_EQ(client.CheckNewMail(job.get(), account.host, account.port, account.user, account.password, &newCount), 1);
    // The receive left the five messages on the server, but they are known now and no longer count
    // as new.
    EXPECT_EQ(newCount, 0);
}

TEST_F(Pop3Dovecot, SelectAndReceiveListsHeadsThenReceivesAndDeletesTheChosen)
{
    Fill(3, 20000);
    ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
    std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
    ASSERT_NE(job, nullptr);
    QDir().mkpath(data.path() + u"/list"_s);
    const QString listFolder = data.path() + u"/list.ctx"_s;
    // One client serves both steps, because the fetched list and the actions chosen on it live in
    // the client between the two calls.
    CPop3Maneger client(true);
    ASSERT_EQ(client.FetchServerList(job.get(), account.host, account.port, account.user, account.password, listFolder,
                                     nullptr),
              1)
        << client.SessionProtocolLog().toStdString();
    ASSERT_EQ(client.SelectionCount(), 3);
    EXPECT_EQ(peers::CountStoredTestMessages(listFolder), EachOnceUpTo(3));
    // Only the head and the account's TOP lines came, not the 20 KB bodies.
    CMailManeger manager;
    const QString index = manager.ReadFolderIndex(listFolder);
    const QString head = manager.ReadMessageText(listFolder, 0, index);
    EXPECT_TRUE(head.startsWith(u"X-Korvi-Uidl: ")) << head.left(200).toStdString();
    EXPECT_LT(head.size(), 4000);
    // The size is that of the whole message on the server, though only its head was fetched.
    EXPECT_GT(client.SelectionSize(0), 20000);

    // Selection indexes start at 0 and message numbers at 1: index 1 is message 2, to be received,
    // and index 2 is message 3, to be deleted. Index 0, message 1, gets no action.
    client.SetSelectionAction(1, CPop3Maneger::kActionReceive);
    client.SetSelectionAction(2, CPop3Maneger::kActionDelete);
    EXPECT_EQ(client.ReceiveChosenMail(job.get(), nullptr, account.host, account.port, account.user, account.password),
              1)
        << client.SessionProtocolLog().toStdString();
    EXPECT_EQ(client.SelectionCount(), 0);
    EXPECT_EQ(peers::CountStoredTestMessages(job->inboxFolder), (QMap<int, int>{{2, 1}}));
    // Message 1 was not chosen and message 2 was received but kept, so both remain; only message 3
    // is gone.
    const QList<QByteArray> left = trustedDovecot->ReadMailbox(account.user);
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].contains("<interop.1@example.net>"));
    EXPECT_TRUE(left[1].contains("<interop.2@example.net>"));
}

// ---- A connection cut in the middle of a RETR ----

class Pop3DovecotCut : public Pop3Dovecot, public ::testing::WithParamInterface<bool> {};

TEST_P(Pop3DovecotCut, LosesNothingAndTheNextReceiveTakesTheRestOnce)
{
    account.keepOnServer = GetParam();
    // Bodies of 20000 bytes leave room for the cut at 10000 to fall well inside a message.
    Fill(20, 20000);
    peers::CuttingProxy proxy(trustedDovecot->Pop3Port());
    ASSERT_TRUE(proxy.Start());
    proxy.CutInsideRetr(7, 10000);
    EXPECT_EQ(Receive(proxy.Port()), 0);
    EXPECT_EQ(proxy.CutCount(), 1);
    // The cut message is not stored as if it were whole; those before it are stored once.
    const QMap<int, int> first = Stored();
    // How many messages were stored before the cut is left open: any subset of 1 to 6 passes, but
    // message 7 or a second copy does not.
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << "message " << it.key();
        EXPECT_LT(it.key(), 7) << "message " << it.key();
    }
    // Nothing deleted on the server without its QUIT.
    EXPECT_EQ(OnServer(), 20);

    // Goes through the same proxy, which now lets the session run to its end. With
    // delete-after-receive, messages stored by the first session are still on the server: they
    // must be recognised, not stored again, and still be deleted for the mailbox to end at 0.
    EXPECT_EQ(Receive(proxy.Port()), 1) << protocolLog.toStdString();
    EXPECT_EQ(Stored(), EachOnceUpTo(20));
    EXPECT_EQ(OnServer(), account.keepOnServer ? 20 : 0);
}

INSTANTIATE_TEST_SUITE_P(Accounts, Pop3DovecotCut, ::testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "KeepOnServer" : "DeleteAfterReceive");
});

// ---- Secrets ----

TEST_F(Pop3Dovecot, ThePasswordIsInNoLogNoDialogAndNoFile)
{
    const int collect = CollectLog;
    // Switched on before the first receive, so that the shared logs searched below have text in
    // them.
    CollectLog = 1;
    Fill(2);
    // USER/PASS sends the password itself, while APOP sends only a digest, so this is the log-on
    // that could leak it.
    account.apop = false;
    EXPECT_EQ(Receive(), 1);
    // A failing session too, whose logs the error dialog shows.
    peers::CuttingProxy proxy(trustedDovecot->Pop3Port());
    ASSERT_TRUE(proxy.Start());
    proxy.CutAfterServerBytes(60);
    // The result does not matter here, only the traces the session leaves in logs and dialogs.
    Receive(proxy.Port());
    CollectLog = collect;

    // Shows that the log-on was recorded, with its password masked. Without this, an empty log
    // would pass the checks that follow.
    EXPECT_TRUE(SharedLogText(ProtocolLog::Pop3).contains(u"PASS *****"))
        << SharedLogText(ProtocolLog::Pop3).toStdString();
    for (const ProtocolLog log : {ProtocolLog::Pop3, ProtocolLog::Socket})
        EXPECT_FALSE(SharedLogText(log).contains(kPop3Password));
    EXPECT_FALSE(protocolLog.contains(kPop3Password));
    EXPECT_FALSE(socketLog.contains(kPop3Password));
    EXPECT_FALSE(modals.texts().join(u'\n').contains(kPop3Password));
    const QByteArray utf8 = kPop3Password.toUtf8();
    // QString holds UTF-16, two bytes per character, so text written straight from memory would
    // escape a search for the UTF-8 form alone. The 18 characters make 36 bytes.
    const QByteArray utf16(reinterpret_cast<const char*>(kPop3Password.utf16()), kPop3Password.size() * 2);
    QDirIterator files(data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // A file that cannot be opened fails the test instead of being passed over unsearched.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(utf8) || bytes.contains(utf16)) << path.toStdString();
    }
}

}  // namespace
