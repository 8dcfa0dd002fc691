// The POP3 client against a fake POP3 server on 127.0.0.1, storing into a real account folder
// of a temporary data folder and reading the folder back.
#include "transport/pop3_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "platform/file.h"
#include "pop3_fake_server.h"
#include "support/test_files.h"
#include "platform/modal.h"
#include "resources/string_table.h"
#include "support/fake_store_rules.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/protocol_logs.h"
#include "transport/pop3_session.h"
#include "transport/received_id_store.h"
#include "transport/server_filter.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using pop3test::FakeMailbox;
using pop3test::MakeMessage;
using pop3test::ServePop3;
using sockettest::ScriptedServer;
using sockettest::SocketSettingsScope;

std::vector<ComErrorReport> errorReports;

// Sorting rules by subject: "keep me" hits rule 1, "delete me" rule 2, "keep and delete" rule 3.
void RuleHitsBySubject(QStringView header, StoreDecision* decision)
{
    if (header.contains(u"keep and delete"))
        decision->ruleHit = 3;
    else if (header.contains(u"keep me"))
        decision->ruleHit = 1;
    else if (header.contains(u"delete me"))
        decision->ruleHit = 2;
}

void RecordComError(const ComErrorReport& report)
{
    errorReports.push_back(report);
}

// The rules subsystem's side: rule flags, and a server filter that deletes "spam" heads.
class FakeFilter : public ServerFilterServices {
public:
    bool IsActiveNow(const CComInfo*) override { return active; }
    bool HasSizeRule(const CComInfo*) override { return sizeRule; }
    int SizeLimitKb(const CComInfo*) override { return 0; }
    bool AllowsRejectCheck(const CComInfo*) override { return false; }
    int FilterServerHeaders(CComInfo*, QByteArrayView header, qint64, QString*) override
    {
        ++tested;
        return header.contains("spam") ? 2 : 0;
    }
    void AppendDeletedToLog(CComInfo*, const QString&) override {}
    bool RejectListHasEntries() override { return false; }
    bool RejectServerMessage(QByteArrayView, QString*) override { return false; }
    void AppendToRejectLog(const QString&) override {}
    int StoreFlagsOfRule(CComInfo*, int ruleHit) override
    {
        return ruleHit == 1 ? 0x1000 : ruleHit == 2 ? 0x2000 : ruleHit == 3 ? 0x3000 : 0;
    }
    bool active = false;
    bool sizeRule = false;
    int tested = 0;
};

class Pop3Client : public ::testing::Test {
protected:
    Pop3Client() : settings(0)
    {
        MakeReceiveBackupFile = 0;
        CollectLog = 1;
        StopType = 0;
        DoNotOpenErrorBoxForTR = 0;
        CAccountManeger& accounts = TheAccountManager();
        AccountTableSlot* slot = accounts.Slot(0);
        *slot = AccountTableSlot();
        slot->inUse = 1;
        slot->accountName = u"test"_s;
        accounts.SetAccountFlag(0, false, kFlagApop | kFlagSkipReceived);
        job.accountIndex = 0;
        SetUpAccountFolders();
        rules.describe = [](const CComInfo* job, FolderStoreJob* view) {
            view->accountIndex = job->accountIndex;
            view->receiveTime = job->receiveTime;
        };
        rules.decide = RuleHitsBySubject;
        previousRules = SetStoreRulesStep(&rules);
        previousFilter = SetServerFilterServices(&filter);
        SetComErrorDialog(&RecordComError);
        // Dialogs run their recording stand-in; boxes are only noted.
        previousHook = platform::SetModalHook([this](const platform::ModalRequest& request) {
            if (request.kind == platform::ModalRequest::Kind::Dialog && request.run)
                return request.run();
            boxes << request.text;
            return platform::DefaultAnswer(request.flags);
        });
        errorReports.clear();
        Pop3LogText.clear();
        SocketLogText.clear();
    }
    ~Pop3Client() override
    {
        SetStoreRulesStep(previousRules);
        SetServerFilterServices(previousFilter);
        SetComErrorDialog(nullptr);
        platform::SetModalHook(previousHook);
        TheAccountManager().SetAccountFlag(0, false, kFlagApop | kFlagSkipReceived);
    }

    // The account folder and its inbox in the data folder of the moment.
    void SetUpAccountFolders()
    {
        job.accountFolder = TheAccountManager().GetAccountFolderPath(0);
        QDir().mkpath(job.accountFolder + u"受信"_s);
        job.inboxFolder = job.accountFolder + u"受信.ctx"_s;
    }

    void KeepOnServer()
    {
        job.options.deleteAfterReceive = 0;
        TheAccountManager().SetAccountFlag(0, true, kFlagSkipReceived);
    }

    // One session against the mailbox, on the test's thread.
    int Run(FakeMailbox& box, const std::function<int(CPop3Maneger&, quint16)>& session)
    {
        ScriptedServer server([&box](QSslSocket& s) { ServePop3(s, box); });
        CPop3Maneger client;
        const int result = session(client, server.Port());
        protocolLog = client.SessionProtocolLog();
        socketLog = client.SessionSocketLog();
        server.Wait();
        return result;
    }

    int Receive(FakeMailbox& box)
    {
        return Run(box, [this](CPop3Maneger& client, quint16 port) {
            return client.ReceiveAllMail(&job, u"127.0.0.1"_s, port, u"alice"_s, u"tanstaaf"_s);
        });
    }

    // The subjects of the inbox's messages, read back through the store's own reading.
    QStringList StoredSubjects() const
    {
        CMailManeger& manager = TheMailManager();
        const QString index = manager.ReadFolderIndex(job.inboxFolder);
        QStringList subjects;
        for (int n = 0; manager.IsMessageIndexValid(n, index); ++n)
            subjects
                << manager.GetHeaderValue(manager.ReadMessageText(job.inboxFolder, n, index), u"Subject:"_s).trimmed();
        return subjects;
    }

    QStringList ServerSubjects(const FakeMailbox& box) const
    {
        QStringList subjects;
        for (const pop3test::FakeMessage& m : box.messages) {
            const QRegularExpressionMatch match
                = QRegularExpression(u"Subject: ([^\r]*)"_s).match(QString::fromLatin1(m.text));
            subjects << match.captured(1);
        }
        return subjects;
    }

    QStringList RecordedIds() const
    {
        std::vector<QString> ids;
        std::vector<qint64> times;
        const int count = TheReadManager().Load(&job, &ids, &times);
        return QStringList(ids.begin(), ids.begin() + std::max(count, 0));
    }

    static FakeMailbox Mailbox(int count, bool withMessageIds = true)
    {
        FakeMailbox box;
        for (int n = 1; n <= count; ++n)
            box.messages.push_back(MakeMessage(n, withMessageIds));
        return box;
    }

    TemporaryDataFolder data;
    SocketSettingsScope settings;
    platform::ModalHook previousHook;
    QStringList boxes;
    const ScopedSetting<int> backupFile{MakeReceiveBackupFile}, collectLog{CollectLog}, stopType{StopType},
        maxLength{MaxReceiveMailLen}, noErrorBox{DoNotOpenErrorBoxForTR}, normalRetr{UseNormalRetr},
        readCountWarning{ReadCountForWarning};
    const ScopedSetting<int> replyTimeout{CPop3Maneger::ReplyTimeoutMs};
    CComInfo job;
    FakeFilter filter;
    FakeStoreRules rules;
    StoreRulesStep* previousRules = nullptr;
    ServerFilterServices* previousFilter = nullptr;
    QString protocolLog;
    QString socketLog;
};

const QStringList kThreeSubjects{u"Test 1"_s, u"Test 2"_s, u"Test 3"_s};

// Delete-after-receive with USER/PASS: every message stored once, in order, with its dot line
// intact; all deleted on the server; the password in no log.
TEST_F(Pop3Client, ReceivesStoresAndDeletesWithThePasswordInNoLog)
{
    FakeMailbox box = Mailbox(3);
    job.options.deleteAfterReceive = 1;
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), kThreeSubjects);
    EXPECT_TRUE(box.messages.empty());
    EXPECT_EQ(box.quits, 1);
    const QString index = TheMailManager().ReadFolderIndex(job.inboxFolder);
    // Folders keep the transfer form.
    EXPECT_TRUE(TheMailManager().ReadMessageText(job.inboxFolder, 0, index).contains(u"\r\n..leading dot line\r\n"_s));
    EXPECT_TRUE(box.commands.contains("PASS tanstaaf"));
    EXPECT_TRUE(protocolLog.contains(u"PASS *****"_s));
    for (const QString& log :
         {protocolLog, socketLog, SharedLogText(ProtocolLog::Pop3), SharedLogText(ProtocolLog::Socket)})
        EXPECT_FALSE(log.contains(u"tanstaaf"_s)) << log.toStdString();
    EXPECT_TRUE(errorReports.empty());
    EXPECT_EQ(TheMailManager().GetAccountNewMailCount(0), 3);
}

TEST_F(Pop3Client, EmptyMailboxQuitsWithoutListing)
{
    FakeMailbox box;
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(box.commands, (QList<QByteArray>{"USER alice", "PASS tanstaaf", "STAT", "QUIT"}));
}

// The RFC 1939 example: time stamp <1896.697170952@dbc.mtview.ca.us> and secret "tanstaaf"
// give the digest c4c9334bac560ecc979e58001b3e22fb.
TEST_F(Pop3Client, ApopSendsTheDigestOfTheTimeStampAndMasksIt)
{
    FakeMailbox box = Mailbox(1);
    TheAccountManager().SetAccountFlag(0, true, kFlagApop);
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(box.commands.value(0), QByteArray("APOP alice c4c9334bac560ecc979e58001b3e22fb"));
    EXPECT_TRUE(protocolLog.contains(u"APOP alice *****"_s));
    EXPECT_FALSE(protocolLog.contains(u"c4c9334b"_s));
    EXPECT_FALSE(SharedLogText(ProtocolLog::Pop3).contains(u"c4c9334b"_s));
    EXPECT_EQ(StoredSubjects(), QStringList{u"Test 1"_s});
}

TEST_F(Pop3Client, ApopWithoutATimeStampGivesItsMessageAndNoLogOn)
{
    FakeMailbox box = Mailbox(1);
    box.greeting = "+OK no stamp here";
    TheAccountManager().SetAccountFlag(0, true, kFlagApop);
    EXPECT_EQ(Receive(box), 0);
    EXPECT_TRUE(box.commands.isEmpty());
    ASSERT_EQ(errorReports.size(), 1u);
    EXPECT_TRUE(errorReports[0].message.startsWith(u"このアカウントのサーバーは APOP をサポートしていません。"_s));
    EXPECT_EQ(errorReports[0].logLabel, u"Pop3ﾛｸﾞ(&P)"_s);
}

TEST_F(Pop3Client, AWrongPasswordFailsWithTheReceiveError)
{
    FakeMailbox box = Mailbox(1);
    box.password = "other";
    EXPECT_EQ(Receive(box), 0);
    ASSERT_EQ(errorReports.size(), 1u);
    EXPECT_EQ(errorReports[0].message, u"受信エラーが発生しました。"_s);
    EXPECT_FALSE(errorReports[0].protocolLog.contains(u"tanstaaf"_s));
    EXPECT_EQ(StoredSubjects(), QStringList());
}

// Keep on server: the second receive stores nothing again; the ids are recorded; a message
// older than the configured days is deleted without being received again.
TEST_F(Pop3Client, KeepOnServerReceivesEachMessageOnceAndDeletesByAge)
{
    FakeMailbox box = Mailbox(3);
    KeepOnServer();
    ASSERT_EQ(Receive(box), 1);
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), kThreeSubjects);
    EXPECT_EQ(ServerSubjects(box), kThreeSubjects);
    EXPECT_EQ(RecordedIds(), (QStringList{u"uid-1"_s, u"uid-2"_s, u"uid-3"_s}));
    EXPECT_FALSE(box.commands.contains("RETR 1") && box.commands.count("RETR 1") > 1);

    // Message 2 was received 10 days ago; the account deletes after 7.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString ids[] = {u"uid-1"_s, u"uid-2"_s, u"uid-3"_s};
    const qint64 times[] = {now, now - 10 * 86400, 0};
    ASSERT_TRUE(TheReadManager().Rewrite(&job, ids, times, 3));
    job.options.deleteOldOnServer = 1;
    job.options.deleteAfterDays = 7;
    box.messages.push_back(MakeMessage(4));
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(ServerSubjects(box), (QStringList{u"Test 1"_s, u"Test 3"_s, u"Test 4"_s}));
    EXPECT_EQ(StoredSubjects(), kThreeSubjects + QStringList{u"Test 4"_s});
    EXPECT_EQ(box.commands.count("RETR 2"), 1);
}

// Without UIDL the identity comes from the head read with TOP: the Message-ID, or, without one,
// a digest of the head. Either way a kept message is received once.
TEST_F(Pop3Client, WithoutUidlKeptMessagesAreReceivedOnceWithOrWithoutMessageId)
{
    for (const bool withIds : {true, false}) {
        SCOPED_TRACE(withIds ? "Message-ID" : "no Message-ID");
        TemporaryDataFolder fresh;
        SetUpAccountFolders();
        FakeMailbox box = Mailbox(3, withIds);
        box.uidl = false;
        KeepOnServer();
        ASSERT_EQ(Receive(box), 1);
        ASSERT_EQ(Receive(box), 1);
        EXPECT_EQ(StoredSubjects(), kThreeSubjects);
        EXPECT_EQ(RecordedIds().size(), 3);
        if (withIds) {
            EXPECT_EQ(RecordedIds().value(0), u"<m1@example.com>"_s);
        }
        EXPECT_EQ(box.commands.count("RETR 1"), 1);
    }
}

// Store flags of the sorting rules: 0x1000 keeps a message on the server, 0x2000 deletes it
// (unless 0x1000 is set too), for accounts with and without delete-after-receive.
TEST_F(Pop3Client, RuleFlagsDecideTheDeletionOnTheServer)
{
    struct Case {
        const char* name;
        int deleteAfterReceive;
        QStringList left;
    } cases[] = {
        {"delete after receive", 1, {u"Test 1 keep me"_s, u"Test 4 keep and delete"_s}},
        {"leave on server", 0, {u"Test 1 keep me"_s, u"Test 3 plain"_s, u"Test 4 keep and delete"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMailbox box;
        box.messages = {MakeMessage(1, true, " keep me"), MakeMessage(2, true, " delete me"),
                        MakeMessage(3, true, " plain"), MakeMessage(4, true, " keep and delete")};
        job.options.deleteAfterReceive = c.deleteAfterReceive;
        ASSERT_EQ(Receive(box), 1);
        EXPECT_EQ(ServerSubjects(box), c.left);
    }
}

// A connection cut in the middle of a RETR: the cut message is neither stored nor deleted, the
// one before it is stored once, and the next receive takes the rest without duplicates.
TEST_F(Pop3Client, ACutRetrStoresNothingOfItAndTheNextReceiveCompletes)
{
    for (const int deleteAfterReceive : {1, 0}) {
        SCOPED_TRACE(deleteAfterReceive ? "delete after receive" : "keep on server");
        TemporaryDataFolder fresh;
        SetUpAccountFolders();
        FakeMailbox box = Mailbox(3);
        if (deleteAfterReceive)
            job.options.deleteAfterReceive = 1;
        else
            KeepOnServer();
        box.cutRetrOf = 2;
        box.cutAfterBytes = 40;
        errorReports.clear();
        EXPECT_EQ(Receive(box), 0);
        EXPECT_EQ(StoredSubjects(), QStringList{u"Test 1"_s});
        EXPECT_EQ(ServerSubjects(box), kThreeSubjects) << "nothing may be deleted without QUIT";
        EXPECT_EQ(box.quits, 0);
        ASSERT_EQ(errorReports.size(), 1u);
        EXPECT_EQ(errorReports[0].message, u"受信エラーが発生しました。"_s);
        EXPECT_TRUE(errorReports[0].socketLog.contains(u"Read Server Data Error="_s));

        box.cutRetrOf = 0;
        box.commands.clear();
        ASSERT_EQ(Receive(box), 1);
        EXPECT_EQ(StoredSubjects(), kThreeSubjects);
        EXPECT_FALSE(box.commands.contains("RETR 1"));
        EXPECT_EQ(ServerSubjects(box), deleteAfterReceive ? QStringList() : kThreeSubjects);
        if (deleteAfterReceive) {
            EXPECT_TRUE(RecordedIds().isEmpty()) << "ids of deleted messages leave the store after QUIT";
        }
    }
}

// With a server that announces PIPELINING the next RETR goes out before a message is stored, and
// a DELE decided meanwhile waits behind it: every reply must still be taken for its own command.
// Keep and delete accounts, a rule deleting one message, old messages before a new one, and a
// connection cut inside a RETR sent ahead: each message stored once, nothing lost.
TEST_F(Pop3Client, PipelinedRetrievalTakesEachReplyForItsOwnCommand)
{
    const QStringList five{u"Test 1"_s, u"Test 2 delete me"_s, u"Test 3"_s, u"Test 4"_s, u"Test 5"_s};
    const QStringList keptByKeepAccount{u"Test 1"_s, u"Test 3"_s, u"Test 4"_s, u"Test 5"_s, u"Test 6"_s};
    struct Case {
        const char* name;
        int deleteAfterReceive;
        int cutRetrOf;  // the first receive is cut inside this RETR (0: not cut)
        // What the first receive stores; after a cut, at most this: how much of the replies to
        // the RETRs sent ahead had come when the server dropped the connection decides how far
        // it got, but never past the message before the cut one.
        QStringList storedFirst;
        std::optional<QStringList> leftAtEnd;  // the server after the second receive, where it is sure
    };
    const Case cases[] = {
        {"keep on server", 0, 0, five, keptByKeepAccount},
        {"delete after receive", 1, 0, five, QStringList()},
        // The rule's DELE of message 2 went out behind RETR 3 but the cut came before QUIT.
        {"keep, cut inside RETR 4", 0, 4, five.mid(0, 3), std::nullopt},
        {"delete, cut inside RETR 3", 1, 3, five.mid(0, 2), QStringList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDataFolder fresh;
        SetUpAccountFolders();
        FakeMailbox box = Mailbox(5);
        box.messages[1] = MakeMessage(2, true, " delete me");
        box.pipelining = true;
        if (c.deleteAfterReceive)
            job.options.deleteAfterReceive = 1;
        else
            KeepOnServer();
        box.cutRetrOf = c.cutRetrOf;
        box.cutAfterBytes = 40;
        errorReports.clear();
        EXPECT_EQ(Receive(box), c.cutRetrOf == 0 ? 1 : 0);
        const QStringList storedFirst = StoredSubjects();
        if (c.cutRetrOf == 0) {
            EXPECT_EQ(storedFirst, c.storedFirst);
        } else {
            EXPECT_FALSE(storedFirst.isEmpty());
            EXPECT_EQ(storedFirst, c.storedFirst.mid(0, storedFirst.size()));
        }
        EXPECT_TRUE(box.commands.contains("CAPA"));
        if (c.cutRetrOf != 0) {
            EXPECT_EQ(box.quits, 0);
            EXPECT_EQ(ServerSubjects(box), five) << "nothing may be deleted without QUIT";
        } else {
            EXPECT_TRUE(errorReports.empty());
        }

        // A second receive, with a message added behind the old ones: only the new ones come.
        box.cutRetrOf = 0;
        box.commands.clear();
        box.messages.push_back(MakeMessage(6));
        ASSERT_EQ(Receive(box), 1);
        EXPECT_EQ(StoredSubjects(), five + QStringList{u"Test 6"_s});
        if (c.leftAtEnd) {
            EXPECT_EQ(ServerSubjects(box), *c.leftAtEnd);
        }
        const auto retrs = std::count_if(box.commands.begin(), box.commands.end(),
                                         [](const QByteArray& command) { return command.startsWith("RETR "); });
        EXPECT_EQ(retrs, 6 - storedFirst.size()) << "each RETR of the second receive is a message not yet stored";
    }
}

// A store that fails while the next RETR is already out: that reply is passed over before QUIT,
// so the QUIT's answer is its own and the deletion sent behind the RETR takes effect.
TEST_F(Pop3Client, AStoreFailureWithARetrSentAheadQuitsInStep)
{
    FakeMailbox box = Mailbox(4);
    box.pipelining = true;
    job.options.deleteAfterReceive = 1;
    int appends = 0;
    const platform::FileFaultHook previous
        = platform::SetFileFaultHook([&appends](platform::FileOp op, const QString& path) {
              return op == platform::FileOp::Write && path.endsWith(u"受信/受信.mbx"_s) && ++appends == 2;
          });
    const int result = Receive(box);
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(StoredSubjects(), QStringList{u"Test 1"_s});
    EXPECT_EQ(box.quits, 1);
    EXPECT_EQ(box.commands.value(box.commands.size() - 1), QByteArray("QUIT"));
    EXPECT_TRUE(protocolLog.trimmed().endsWith(u"+OK bye"_s)) << "the QUIT's own reply was read";
    EXPECT_EQ(ServerSubjects(box), (QStringList{u"Test 2"_s, u"Test 3"_s, u"Test 4"_s}));

    errorReports.clear();
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), (QStringList{u"Test 1"_s, u"Test 2"_s, u"Test 3"_s, u"Test 4"_s}));
    EXPECT_TRUE(box.messages.empty());
}

// Replies that are overlong, never end or make no sense end the session with the error report
// within the reply time-out, never a hang.
TEST_F(Pop3Client, MalformedOverlongAndEndlessRepliesFailWithinTheTimeOut)
{
    CPop3Maneger::ReplyTimeoutMs = 500;
    struct Case {
        const char* name;
        std::function<void(FakeMailbox&)> set;
        QString message;
    } cases[] = {
        {"1 MiB greeting", [](FakeMailbox& b) { b.greeting = "+OK " + QByteArray(1024 * 1024, 'g'); },
         u"127.0.0.1 への接続エラーが発生しました。"_s},
        {"1 MiB STAT reply", [](FakeMailbox& b) { b.overlongReplyTo = "STAT"; }, u"受信エラーが発生しました。"_s},
        {"STAT reply never ends", [](FakeMailbox& b) { b.silentAfter = "STAT"; }, u"受信エラーが発生しました。"_s},
        {"UIDL data never ends", [](FakeMailbox& b) { b.silentAfter = "UIDL"; }, u"受信エラーが発生しました。"_s},
        {"STAT without numbers", [](FakeMailbox& b) { b.malformedStat = "+OK lots"; }, u"受信エラーが発生しました。"_s},
        {"STAT count without size", [](FakeMailbox& b) { b.malformedStat = "+OK 3 0"; },
         u"受信エラーが発生しました。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMailbox box = Mailbox(2);
        KeepOnServer();
        c.set(box);
        errorReports.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Receive(box), 0);
        EXPECT_LT(clock.elapsed(), 8000);
        ASSERT_EQ(errorReports.size(), 1u);
        EXPECT_EQ(errorReports[0].message, c.message);
        EXPECT_EQ(ServerSubjects(box), (QStringList{u"Test 1"_s, u"Test 2"_s}));
        EXPECT_LE(errorReports[0].protocolLog.size(), SessionLogLimit + 300);
    }
}

// A reply has one deadline as a whole: a server that keeps a reply going one byte at a time
// must not hold the session past it, whether the reply is the greeting, a status line or a
// message's data.
TEST_F(Pop3Client, AReplyTrickledByteByByteFailsAtItsDeadline)
{
    constexpr int kTimeoutMs = 400;
    constexpr int kPeriodMs = 25;
    CPop3Maneger::ReplyTimeoutMs = kTimeoutMs;
    // Each trickle would take 4 s to finish its line.
    const QByteArray endless = QByteArray(160, 'x') + "\r\n";
    struct Case {
        const char* name;
        std::function<void(FakeMailbox&)> set;
        QString message;
    } cases[] = {
        {"greeting", [&](FakeMailbox& b) { b.greeting.clear(); }, u"127.0.0.1 への接続エラーが発生しました。"_s},
        {"STAT reply",
         [&](FakeMailbox& b) {
             b.answer = [&](QSslSocket& s, const QByteArray& verb) {
                 if (verb != "STAT")
                     return false;
                 sockettest::Trickle(s, "+OK 2 " + endless, kPeriodMs);
                 return true;
             };
         },
         u"受信エラーが発生しました。"_s},
        {"RETR data",
         [&](FakeMailbox& b) {
             b.answer = [&](QSslSocket& s, const QByteArray& verb) {
                 if (verb != "RETR")
                     return false;
                 sockettest::WriteAll(s, "+OK 200 octets\r\n");
                 sockettest::Trickle(s, "Subject: slow\r\n" + endless + ".\r\n", kPeriodMs);
                 return true;
             };
         },
         u"受信エラーが発生しました。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMailbox box = Mailbox(2);
        KeepOnServer();
        c.set(box);
        errorReports.clear();
        ScriptedServer server([&box](QSslSocket& s) {
            if (box.greeting.isEmpty())
                sockettest::Trickle(s, "+OK " + QByteArray(160, 'g') + "\r\n", kPeriodMs);
            else
                ServePop3(s, box);
        });
        CPop3Maneger client;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(client.ReceiveAllMail(&job, u"127.0.0.1"_s, server.Port(), u"alice"_s, u"tanstaaf"_s), 0);
        EXPECT_LT(clock.elapsed(), kTimeoutMs + 1000);
        ASSERT_EQ(errorReports.size(), 1u);
        EXPECT_EQ(errorReports[0].message, c.message);
        EXPECT_TRUE(client.SessionSocketLog().contains(u"Error=Connection timed out"_s))
            << client.SessionSocketLog().toStdString();
        server.Wait();
        EXPECT_TRUE(StoredSubjects().isEmpty());
    }
}

// The deadline of a message's data moves on while the data keeps coming: a large message that
// takes longer than one reply time-out to arrive is received whole.
TEST_F(Pop3Client, AMessageThatKeepsFlowingIsNotCutByTheDeadline)
{
    constexpr int kTimeoutMs = 300;
    CPop3Maneger::ReplyTimeoutMs = kTimeoutMs;
    FakeMailbox box = Mailbox(1);
    KeepOnServer();
    QByteArray body;
    for (int i = 0; body.size() < 640 * 1024; ++i)
        body += "line " + QByteArray::number(i) + ' ' + QByteArray(60, char('a' + i % 26)) + "\r\n";
    box.messages[0].text = "Subject: Big\r\n\r\n" + body;
    box.answer = [&](QSslSocket& s, const QByteArray& verb) {
        if (verb != "RETR")
            return false;
        const QByteArray data = "+OK\r\n" + box.messages[0].text + ".\r\n";
        // About 1.2 s in all: 32 KiB every 60 ms.
        for (qsizetype at = 0; at < data.size(); at += 32 * 1024) {
            sockettest::WriteAll(s, data.mid(at, 32 * 1024));
            QThread::msleep(60);
        }
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Receive(box), 1) << socketLog.toStdString();
    EXPECT_GT(clock.elapsed(), kTimeoutMs * 2);
    EXPECT_EQ(StoredSubjects(), QStringList{u"Big"_s});
}

TEST_F(Pop3Client, AMessageAnnouncedAboveTheLimitIsRefused)
{
    FakeMailbox box = Mailbox(2);
    job.options.deleteAfterReceive = 1;
    box.retrFirstLine = "+OK 50000000 octets";
    MaxReceiveMailLen = 1000000;
    EXPECT_EQ(Receive(box), 0);
    ASSERT_EQ(errorReports.size(), 1u);
    EXPECT_EQ(errorReports[0].message, u"メールサイズが大き過ぎて受信できません。"_s);
    EXPECT_EQ(ServerSubjects(box), (QStringList{u"Test 1"_s, u"Test 2"_s}));
    EXPECT_TRUE(StoredSubjects().isEmpty());
}

// A RETR reply that does not say the size: the buffer grows until the whole message is in.
TEST_F(Pop3Client, AMessageOfUnannouncedSizeIsReadWhole)
{
    FakeMailbox box;
    pop3test::FakeMessage big = MakeMessage(1);
    for (int i = 0; i < 20000; ++i)
        big.text += "line " + QByteArray::number(i) + " of a long message\r\n";
    box.messages = {big};
    box.retrFirstLine = "+OK message follows";
    job.options.deleteAfterReceive = 1;
    ASSERT_EQ(Receive(box), 1);
    const QString index = TheMailManager().ReadFolderIndex(job.inboxFolder);
    const QString stored = TheMailManager().ReadMessageText(job.inboxFolder, 0, index);
    EXPECT_TRUE(stored.contains(u"line 19999 of a long message\r\n.\r\n"_s));
    EXPECT_TRUE(box.messages.empty());
}

// StopType 2 keeps what came of the stopped message but never deletes the original; the next
// receive deletes the message stored before the stop (its QUIT never came) without storing it
// again, and takes the stopped one whole.
TEST_F(Pop3Client, AStoppedMessageIsKeptPartlyButLeftOnTheServer)
{
    FakeMailbox box = Mailbox(2);
    job.options.deleteAfterReceive = 1;
    StopType = 2;
    box.stallRetrOf = 2;
    QTimer::singleShot(700, [] { CommunicatingFlag = 0; });
    EXPECT_EQ(Receive(box), 0);
    EXPECT_EQ(ServerSubjects(box), (QStringList{u"Test 1"_s, u"Test 2"_s}));
    const QStringList afterStop = StoredSubjects();
    ASSERT_EQ(afterStop.size(), 2);
    EXPECT_EQ(afterStop[0], u"Test 1"_s);
    EXPECT_EQ(RecordedIds(), QStringList{u"uid-1"_s});

    CommunicatingFlag = 1;
    box.stallRetrOf = 0;
    box.commands.clear();
    ASSERT_EQ(Receive(box), 1);
    EXPECT_TRUE(box.messages.empty());
    EXPECT_FALSE(box.commands.contains("RETR 1"));
    EXPECT_EQ(StoredSubjects().mid(2), QStringList{u"Test 2"_s});
    EXPECT_TRUE(RecordedIds().isEmpty());
}

// A failed TOP while filtering stops the filtering: the messages it could not test are received
// as they are, never deleted or held back on the server.
TEST_F(Pop3Client, AFailedTopWhileFilteringReceivesTheUntestedMessages)
{
    FakeMailbox box;
    box.messages = {MakeMessage(1, true, " spam"), MakeMessage(2), MakeMessage(3)};
    box.topFailsFrom = 2;
    job.options.deleteAfterReceive = 1;
    filter.active = true;
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), (QStringList{u"Test 2"_s, u"Test 3"_s}));
    EXPECT_TRUE(ServerSubjects(box).isEmpty());
    EXPECT_TRUE(protocolLog.contains(u"TOPコマンドでのメールヘッダ取得に失敗"_s));
}

// The folders are on the disk before QUIT and before the ids are recorded: with the flush
// failing, nothing is deleted and nothing recorded.
TEST_F(Pop3Client, AFailedFlushNeitherDeletesNorRecords)
{
    FakeMailbox box = Mailbox(2);
    KeepOnServer();
    const platform::FileFaultHook previous
        = platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Flush; });
    const int result = Receive(box);
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(box.quits, 0);
    EXPECT_TRUE(RecordedIds().isEmpty());
    ASSERT_EQ(errorReports.size(), 1u);
    EXPECT_TRUE(errorReports[0].message.startsWith(u"フォルダへの書き込み"_s));

    // The journal of what was stored lets the next receive record them instead of storing them again.
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), (QStringList{u"Test 1"_s, u"Test 2"_s}));
    EXPECT_EQ(RecordedIds(), (QStringList{u"uid-1"_s, u"uid-2"_s}));
}

// A journal left by a killed receive: an entry whose message reached its folder with the record
// its append was about to write is recorded and not received again; an entry whose append never
// finished is received again, also when a later append put another message at its number.
TEST_F(Pop3Client, AJournalLeftBehindIsRecordedWhereTheFolderHoldsTheMessage)
{
    FakeMailbox box = Mailbox(3);
    KeepOnServer();
    ASSERT_TRUE(TheMailManager().StoreReceivedMessage(&job, box.messages[0].text + ".\r\n", job.inboxFolder, 2, nullptr,
                                                      nullptr, true, true));
    FolderIndexRecord record;
    TheMailManager().ReadMessageText(job.inboxFolder, 0, TheMailManager().ReadFolderIndex(job.inboxFolder), &record);
    QString recordText;
    for (const QString& line : record.lines)
        recordText += line + u"\r\n"_s;
    const QByteArray folder = job.inboxFolder.toUtf8();
    QFile journal(job.accountFolder + u"readuidl.pnd"_s);
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("uid-1\t0\t" + folder + "\t" + IndexRecordDigest(recordText) + "\n"    // stored
                  + "uid-2\t7\t" + folder + "\t0123\n"                                   // never appended
                  + "uid-3\t0\t" + folder + "\t" + IndexRecordDigest(u"other"_s) + "\n"  // another's record
                  + "uid-");                                                             // cut by the kill
    journal.close();
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), (QStringList{u"Test 1"_s, u"Test 2"_s, u"Test 3"_s}));
    EXPECT_EQ(RecordedIds(), (QStringList{u"uid-1"_s, u"uid-2"_s, u"uid-3"_s}));
    EXPECT_FALSE(journal.exists());
}

// A receive killed after the index record of its last message but before its status record
// leaves the message out of the folder's list (".hdx" a record ahead of ".ctx") with its journal
// entry matching: the next receive completes the folder, status record and unread count, before
// it records the id and so lets the server copy go.
TEST_F(Pop3Client, AMessageKilledBeforeItsStatusRecordIsMadeWholeBeforeTheServerCopyGoes)
{
    FakeMailbox box = Mailbox(3);
    job.options.deleteAfterReceive = 1;
    CMailManeger& manager = TheMailManager();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(manager.StoreReceivedMessage(&job, box.messages[size_t(i)].text + ".\r\n", job.inboxFolder, 2,
                                                 nullptr, nullptr, true, true));
    const QString index = manager.ReadFolderIndex(job.inboxFolder);
    QByteArray journalText;
    for (int n = 0; n < 3; ++n) {
        FolderIndexRecord record;
        manager.ReadMessageText(job.inboxFolder, n, index, &record);
        QString recordText;
        for (const QString& line : record.lines)
            recordText += line + u"\r\n"_s;
        journalText += "uid-" + QByteArray::number(n + 1) + "\t" + QByteArray::number(n) + "\t"
                       + job.inboxFolder.toUtf8() + "\t" + IndexRecordDigest(recordText) + "\n";
    }
    // The third store's status record and its count never happened.
    ASSERT_TRUE(QFile::resize(job.inboxFolder, 2 * FolderStatusRecord::Length * 2));
    manager.SetFolderUnreadCount(job.inboxFolder, 2, false);
    QFile journal(job.accountFolder + u"readuidl.pnd"_s);
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(journalText);
    journal.close();

    ASSERT_EQ(Receive(box), 1);
    EXPECT_TRUE(box.messages.empty());
    EXPECT_EQ(box.commands.count("RETR 3"), 0);
    int unread = 0;
    EXPECT_EQ(manager.CountFolderMessages(job.inboxFolder, &unread), 3);
    EXPECT_EQ(unread, 3);
    EXPECT_EQ(manager.GetFolderUnreadCount(job.inboxFolder), 3);
    EXPECT_EQ(StoredSubjects(), kThreeSubjects);
}

// A folder whose ".mbx" has no room for the message (its list records could not point past
// 4 GiB) refuses it: the receive says the folder is full, and the message stays on the server.
TEST_F(Pop3Client, AFullFolderKeepsTheMessageOnTheServerAndSaysSo)
{
    FakeMailbox box = Mailbox(1);
    job.options.deleteAfterReceive = 1;
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(job.inboxFolder, indexPath, mailboxPath);
    QFile mailbox(mailboxPath);
    ASSERT_TRUE(mailbox.open(QIODevice::WriteOnly));
    ASSERT_TRUE(mailbox.resize(kMaxMailboxFileBytes - 100));  // sparse
    mailbox.close();

    EXPECT_EQ(Receive(box), 0);
    EXPECT_EQ(ServerSubjects(box), QStringList{u"Test 1"_s});
    EXPECT_EQ(box.commands.count("DELE 1"), 0);
    EXPECT_EQ(TheMailManager().CountFolderMessages(job.inboxFolder, nullptr), 0);
    ASSERT_EQ(errorReports.size(), 1u);
    EXPECT_EQ(errorReports[0].message, StringTableText(59972).arg(u"受信"_s));
    EXPECT_TRUE(errorReports[0].message.contains(u"いっぱい"_s));
    EXPECT_EQ(QFileInfo(mailboxPath).size(), kMaxMailboxFileBytes - 100);
}

// A receive time read from the id store that lies near the largest number (a damaged file)
// never makes a message old enough to delete.
TEST_F(Pop3Client, AReceiveTimeNearTheLargestNumberNeverMakesAMessageOld)
{
    for (const qint64 time : {Q_INT64_C(9223372036854775000), std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(time);
        FakeMailbox box = Mailbox(1);
        KeepOnServer();
        const QString ids[] = {u"uid-1"_s};
        const qint64 times[] = {time};
        ASSERT_TRUE(TheReadManager().Rewrite(&job, ids, times, 1));
        job.options.deleteOldOnServer = 1;
        job.options.deleteAfterDays = 7;
        ASSERT_EQ(Receive(box), 1);
        EXPECT_EQ(ServerSubjects(box), QStringList{u"Test 1"_s});
        EXPECT_EQ(box.commands.count("RETR 1"), 0);
    }
}

QStringList statusTexts;

// LIST sizes near the largest number, as a hostile server may announce them, are read while a
// size rule filters: the receive takes the messages, and its progress shows their total held at
// the largest number, not one that wrapped round.
TEST_F(Pop3Client, ListSizesNearTheLargestNumberLeaveTheProgressTotalWhole)
{
    job.options.deleteAfterReceive = 1;
    filter.active = true;
    filter.sizeRule = true;
    // Large enough to arrive in several reads, each of which shows the progress.
    const QByteArray message = "From: a@example.jp\r\nSubject: Test 1\r\nMessage-ID: <big@example.jp>\r\n\r\n"
                               + QByteArray("a line of the body of a large message\r\n").repeated(8000);
    QList<QByteArray> commands;
    ScriptedServer server([&](QSslSocket& s) {
        using sockettest::ReadLine;
        using sockettest::WriteAll;
        WriteAll(s, "+OK ready\r\n");
        for (;;) {
            const QByteArray line = ReadLine(s).trimmed();
            if (line.isEmpty())
                return;
            commands.append(line);
            const QByteArray verb = line.split(' ').value(0);
            if (verb == "STAT")
                WriteAll(s, "+OK 2 9223372036854775000\r\n");
            else if (verb == "LIST")
                WriteAll(s, "+OK\r\n1 9223372036854775000\r\n2 9223372036854775000\r\n.\r\n");
            else if (verb == "UIDL")
                WriteAll(s, "+OK\r\n1 uid-1\r\n2 uid-2\r\n.\r\n");
            else if (verb == "TOP")
                WriteAll(s, "+OK\r\n" + message.left(message.indexOf("\r\n\r\n") + 4) + ".\r\n");
            else if (verb == "RETR")
                WriteAll(s, "+OK " + QByteArray::number(message.size()) + " octets\r\n" + message + ".\r\n");
            else if (verb == "CAPA")
                WriteAll(s, "-ERR\r\n");
            else
                WriteAll(s, "+OK\r\n");  // USER, PASS, DELE, QUIT
            if (verb == "QUIT")
                return;
        }
    });
    // The progress goes to the status bar, not to the progress box.
    const ScopedSetting receivingBox(DisplayReceivingBox, 0);
    statusTexts.clear();
    const StatusMessageSink previousSink
        = SetStatusMessageSink([](const QString& text, int, int) { statusTexts.append(text); });
    CPop3Maneger client;
    const int result = client.ReceiveAllMail(&job, u"127.0.0.1"_s, server.Port(), u"alice"_s, u"tanstaaf"_s);
    SetStatusMessageSink(previousSink);
    server.Wait();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(commands.contains("LIST"));
    EXPECT_EQ(StoredSubjects(), (QStringList{u"Test 1"_s, u"Test 1"_s}));
    // "メール n/2   ... done/totalKB ( p % )": the total is what LIST announced, held at the
    // largest number (2^63 - 1 bytes, 9007199254740992.0 KB as shown).
    const QRegularExpression sessionPart(u"^メール \\d+/2   \\.\\.\\. [\\d.]+/(-?[\\d.]+)KB"_s);
    int shown = 0;
    for (const QString& text : std::as_const(statusTexts)) {
        const QRegularExpressionMatch match = sessionPart.match(text);
        if (!match.hasMatch())
            continue;
        ++shown;
        EXPECT_EQ(match.captured(1), u"9007199254740992.0"_s) << text.toStdString();
    }
    EXPECT_GT(shown, 0) << statusTexts.join(u'|').toStdString();
    // Each message shows its count as it starts, however quickly its data then comes.
    for (const QString& count : {u"メール 1/2 "_s, u"メール 2/2 "_s}) {
        EXPECT_TRUE(std::any_of(statusTexts.cbegin(), statusTexts.cend(),
                                [&](const QString& text) { return text.startsWith(count); }))
            << count.toStdString() << statusTexts.join(u'|').toStdString();
    }
}

// Only the first 11,000 server messages take part in a session; the ids of the others are not
// dropped from the store for being unseen, and they are taken once room is made.
TEST_F(Pop3Client, MessagesPastTheListLimitWaitForALaterSession)
{
    const int limit = CPop3Maneger::kMaxListedMessages;
    FakeMailbox box;
    QStringList ids;
    std::vector<qint64> times;
    const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 30 * 86400;
    for (int n = 1; n <= limit + 3; ++n) {
        pop3test::FakeMessage m{"Subject: Test " + QByteArray::number(n) + "\r\n\r\nx\r\n",
                                "uid-" + QByteArray::number(n)};
        box.messages.push_back(m);
        if (n <= limit) {
            ids << QString::fromLatin1(m.uidl);
            times.push_back(n <= 5 ? longAgo : 0);
        }
    }
    KeepOnServer();
    job.options.deleteOldOnServer = 1;
    job.options.deleteAfterDays = 7;
    ASSERT_TRUE(TheReadManager().Rewrite(&job, ids.constData(), times.data(), limit));
    ASSERT_EQ(Receive(box), 1);
    EXPECT_TRUE(StoredSubjects().isEmpty());
    EXPECT_EQ(int(box.messages.size()), limit - 2) << "the five old ones deleted";
    EXPECT_EQ(job.tooManyReadWarning, 1);
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), (QStringList{u"Test 11001"_s, u"Test 11002"_s, u"Test 11003"_s}));
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects().size(), 3);
}

// A damaged received-id store is no empty one: the receive stops with the receive error before
// anything is received, and the store stays as it was for whoever looks into it.
TEST_F(Pop3Client, ADamagedIdStoreStopsTheReceiveAndIsLeftAsItWas)
{
    KeepOnServer();
    const QString path = job.accountFolder + u"readuidl.dat"_s;
    const QByteArray damaged[] = {QByteArray(4096, 0), u"uid-1 受信済み\r\n"_s.toUtf8(), QByteArray()};
    for (const QByteArray& bytes : damaged) {
        QFile::remove(path);
        // The last case: a link to a store that is gone.
        if (bytes.isEmpty())
            ASSERT_TRUE(QFile::link(job.accountFolder + u"lost.dat"_s, path));
        else
            WriteAll(path, bytes);
        errorReports.clear();
        FakeMailbox box = Mailbox(2);
        EXPECT_EQ(Receive(box), 0);
        ASSERT_EQ(errorReports.size(), 1u);
        EXPECT_EQ(errorReports[0].message, u"受信エラーが発生しました。"_s);
        for (const QByteArray& command : box.commands)
            EXPECT_FALSE(command.startsWith("RETR") || command.startsWith("DELE")) << command.constData();
        EXPECT_TRUE(StoredSubjects().isEmpty());
        if (bytes.isEmpty()) {
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            EXPECT_FALSE(QFile::exists(job.accountFolder + u"lost.dat"_s));
        } else {
            EXPECT_EQ(ReadAll(path), bytes);
        }
    }
}

// An account keeping more than 11,000 messages: the newest ids, at the end of the store, are
// known too, so their messages are not received again; the ids gone from the server leave.
TEST_F(Pop3Client, IdsPastElevenThousandKeepTheirMessagesFromBeingReceivedAgain)
{
    KeepOnServer();
    QStringList ids;
    for (int i = 1; i <= 11998; ++i)
        ids << u"gone-"_s + QString::number(i);
    ids << u"uid-1"_s << u"uid-2"_s;
    const std::vector<qint64> times(size_t(ids.size()), 0);
    ASSERT_TRUE(TheReadManager().Rewrite(&job, ids.constData(), times.data(), int(ids.size())));
    FakeMailbox box = Mailbox(2);
    ASSERT_EQ(Receive(box), 1);
    EXPECT_TRUE(StoredSubjects().isEmpty());
    EXPECT_EQ(box.commands.count("RETR 1") + box.commands.count("RETR 2"), 0);
    EXPECT_EQ(RecordedIds(), (QStringList{u"uid-1"_s, u"uid-2"_s}));
}

// Another job of the account appends to the store while this one waits for the server's list:
// when this one takes the ids that left the server out, the other's id stays.
TEST_F(Pop3Client, AnIdAnotherJobAppendsDuringTheListingIsKept)
{
    KeepOnServer();
    const QString stored[] = {u"uid-1"_s, u"gone-1"_s};
    ASSERT_TRUE(TheReadManager().Append(&job, stored, 2, false, false));
    FakeMailbox box = Mailbox(2);
    box.answer = [this](QSslSocket&, const QByteArray& verb) {
        if (verb == "UIDL") {
            const QString other = u"other-job-1"_s;
            EXPECT_TRUE(TheReadManager().Append(&job, &other, 1, true, true));
        }
        return false;
    };
    ASSERT_EQ(Receive(box), 1);
    EXPECT_EQ(StoredSubjects(), QStringList{u"Test 2"_s});
    EXPECT_EQ(RecordedIds(), (QStringList{u"uid-1"_s, u"other-job-1"_s, u"uid-2"_s}));
}

// Select-and-receive: the heads go into a folder with their identity; on the kept connection
// message 1 is received and message 3 deleted.
TEST_F(Pop3Client, SelectAndReceiveListsHeadsThenCarriesOutTheChoice)
{
    FakeMailbox box = Mailbox(3);
    job.options.deleteAfterReceive = 0;
    job.options.selectiveReceiveLines = 1;
    const QString listFolder = job.accountFolder + u"リモート.ctx"_s;
    QDir().mkpath(job.accountFolder + u"リモート"_s);
    // Read before the server's thread owns the mailbox: its QUIT replaces the message list.
    const int firstSize = int(box.messages[0].text.size());
    ScriptedServer server([&box](QSslSocket& s) { ServePop3(s, box); });
    CPop3Maneger client(true);
    ASSERT_EQ(
        client.FetchServerList(&job, u"127.0.0.1"_s, server.Port(), u"alice"_s, u"tanstaaf"_s, listFolder, nullptr), 1);
    EXPECT_EQ(client.SelectionCount(), 3);
    EXPECT_EQ(client.SelectionSize(0), firstSize);
    const QString index = TheMailManager().ReadFolderIndex(listFolder);
    const QString head = TheMailManager().ReadMessageText(listFolder, 1, index);
    EXPECT_TRUE(head.contains(u"X-Korvi-Uidl: uid-2"_s));
    EXPECT_TRUE(head.contains(u"Body of message 2"_s));
    EXPECT_FALSE(head.contains(u"last line"_s));

    client.SetSelectionAction(0, CPop3Maneger::kActionReceive);
    client.SetSelectionAction(2, CPop3Maneger::kActionDelete);
    ASSERT_EQ(client.ReceiveChosenMail(&job, nullptr, u"127.0.0.1"_s, server.Port(), u"alice"_s, u"tanstaaf"_s), 1);
    server.Wait();
    EXPECT_EQ(client.SelectionCount(), 0);
    EXPECT_EQ(StoredSubjects(), QStringList{u"Test 1"_s});
    EXPECT_EQ(ServerSubjects(box), (QStringList{u"Test 1"_s, u"Test 2"_s}));
}

TEST_F(Pop3Client, PopBeforeSmtpLogsOnAndQuits)
{
    FakeMailbox box = Mailbox(1);
    EXPECT_EQ(Run(box,
                  [this](CPop3Maneger& client, quint16 port) {
                      return client.PopBeforeSmtp(&job, u"127.0.0.1"_s, port, u"alice"_s, u"tanstaaf"_s);
                  }),
              1);
    EXPECT_EQ(box.commands, (QList<QByteArray>{"USER alice", "PASS tanstaaf", "QUIT"}));

    box.password = "other";
    EXPECT_EQ(Run(box,
                  [this](CPop3Maneger& client, quint16 port) {
                      return client.PopBeforeSmtp(&job, u"127.0.0.1"_s, port, u"alice"_s, u"tanstaaf"_s);
                  }),
              0);
    ASSERT_EQ(errorReports.size(), 1u);
    EXPECT_EQ(errorReports[0].message, u"POP before SMTP 認証中にエラーが発生しました。"_s);
}

TEST_F(Pop3Client, CheckNewMailCountsWithoutDownloading)
{
    FakeMailbox box = Mailbox(3);
    KeepOnServer();
    const QString ids[] = {u"uid-2"_s};
    const qint64 times[] = {0};
    ASSERT_TRUE(TheReadManager().Rewrite(&job, ids, times, 1));
    int count = -1;
    ASSERT_EQ(Run(box,
                  [&](CPop3Maneger& client, quint16 port) {
                      return client.CheckNewMail(&job, u"127.0.0.1"_s, port, u"alice"_s, u"tanstaaf"_s, &count);
                  }),
              1);
    EXPECT_EQ(count, 2);
    for (const QByteArray& command : box.commands)
        EXPECT_FALSE(command.startsWith("RETR"));
}

// A receive job on a worker thread uses its own client; the global client answers the busy
// test's selection count.
TEST_F(Pop3Client, ReceivesOnAWorkerThreadAndTheGlobalClientAnswersTheSelectionCount)
{
    SocketSettingsScope threaded(1);
    FakeMailbox box = Mailbox(2);
    job.options.deleteAfterReceive = 1;
    ScriptedServer server([&box](QSslSocket& s) { ServePop3(s, box); });
    int result = -1;
    sockettest::RunClient(true, [&] {
        CPop3Maneger client;
        result = client.ReceiveAllMail(&job, u"127.0.0.1"_s, server.Port(), u"alice"_s, u"tanstaaf"_s);
    });
    server.Wait();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(box.messages.empty());

    CPop3Maneger& global = ThePop3Manager();
    global.SetSelectionCount(4);
    EXPECT_EQ(Pop3SelectionCount(), 4);
    global.ClearSelection();
    EXPECT_EQ(Pop3SelectionCount(), 0);
}

// A message stored from a file with its time of receipt: an undated message is listed at that
// time, a dated one at its date.
TEST_F(Pop3Client, AStoreIntoAFolderPathListsAnUndatedMessageAtItsReceiveTime)
{
    const ScopedSetting adjustTimeDifference(AdjustTimeDifference, 0);
    CPop3Maneger client;
    constexpr qint64 kReceived = 1797206400;  // 2026-12-14 00:00:00 UTC
    ASSERT_TRUE(client.StoreMessageIntoFolderPath("Subject: undated\r\n\r\nbody\r\n", job.inboxFolder, kReceived));
    ASSERT_TRUE(client.StoreMessageIntoFolderPath(
        "Subject: dated\r\nDate: Thu, 01 Jan 1970 00:01:00 +0000\r\n\r\nbody\r\n", job.inboxFolder, kReceived));
    const QStringList index = TheMailManager().ReadFolderIndex(job.inboxFolder).split(u"\r\n"_s);
    ASSERT_GE(index.size(), 16);
    EXPECT_EQ(index[FolderIndexRecord::Subject], u"undated"_s);
    EXPECT_EQ(index[FolderIndexRecord::Time], QString::number(kReceived));
    EXPECT_EQ(index[8 + FolderIndexRecord::Time], u"60"_s);
}

}  // namespace
