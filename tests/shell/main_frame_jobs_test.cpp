/*
 * Tests how the main frame starts, refuses, stops and ends its receive and send jobs. The first
 * test drives the busy check alone from a table. The others use a fixture whose fakes log each
 * call, first with jobs on worker threads, then inline on the interface thread, where a command
 * returns only when its work is finished. The job and session flags are globals shared by the
 * tests and the code under test. Threaded tests therefore hold a body, look at the flags, release
 * the body and pump events until the flags drop.
 */
#include "frame_fakes.h"

#include "extensions/menu_tool_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// ---- The busy test ----

struct BusyCase {
    // Printed with each failed expectation, since the rows share one loop.
    const char* name;
    // Values for the global flags, in the column order of the table below; threaded goes into
    // WorkerThreadSwitch.
    int communicating, selective, selection, patrol, tour, dialing, receiveJob, sendJob, threaded;
    // Expected results of IsBusy(0), IsBusy(1) and IsBusy(2).
    int any, receive, send;
};

// The query is a plain function without parameters, so the number it must report is passed through
// this global.
int SelectionCountForTest = 0;
int SelectionCount()
{
    return SelectionCountForTest;
}

TEST(IsBusyTest, FollowsTheThreeRules)
{
    // With threads on, a job blocks only its own kind: a receive job in a session gives 1, 1, 0. A
    // patrol or tour counts as a receive, so a patrol plus a send job blocks both. A session
    // without jobs, dialling, a selective receive or chosen messages block everything. Inline, the
    // job flags alone mean nothing (0, 0, 0), while a session or a patrol blocks everything.
    const BusyCase cases[] = {
        // name                              C  S Sel P  T  D  R Snd W   any rcv snd
        {"nothing runs", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {"a session without jobs", 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
        {"receive job in session", 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0},
        {"send job in session", 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1},
        {"receive job before its session", 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0},
        {"send job before its session", 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1},
        {"both jobs", 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
        {"dialling", 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1},
        {"selective receive", 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
        {"messages chosen", 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1},
        {"patrol receive", 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0},
        {"receive tour", 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0},
        {"patrol with a send job", 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1},
        {"inline, receive job only", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {"inline, send job in session", 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1},
        {"inline, patrol", 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1},
    };
    SetPop3SelectionCountQuery(&SelectionCount);
    for (const BusyCase& c : cases) {
        // Rows in a session call BeginBusy again without ending the previous one. The fifth row
        // expects 0 for IsBusy(0) after three such calls, so a single EndBusy(true) has to end the
        // session however often it was begun.
        if (c.communicating)
            BeginBusy();
        else
            EndBusy(true);
        SelectiveReceiveFlag = c.selective;
        SelectionCountForTest = c.selection;
        PatrolReceiveFlag = c.patrol;
        TourReceiveFlag = c.tour;
        DialingFlag = c.dialing;
        ReceiveJobFlag = c.receiveJob;
        SendJobFlag = c.sendJob;
        WorkerThreadSwitch = c.threaded;
        EXPECT_EQ(IsBusy(0), c.any) << c.name;
        EXPECT_EQ(IsBusy(1), c.receive) << c.name;
        EXPECT_EQ(IsBusy(2), c.send) << c.name;
        // Mode 3 always reports busy with threads on; inline it gives the same answer as mode 0.
        EXPECT_EQ(IsBusy(3), c.threaded ? 1 : c.any) << c.name;
        // A stopped job still winding down refuses everything.
        StoppedJobRunningFlag = 1;
        // Each answer is 0 or 1, so a sum of 3 means that all three modes refuse, even in the row
        // where nothing runs.
        EXPECT_EQ(IsBusy(0) + IsBusy(1) + IsBusy(2), 3) << c.name;
        StoppedJobRunningFlag = 0;
    }
    // The flags outlive this test, so everything the last row left behind is undone, and threads
    // are switched on again.
    SetPop3SelectionCountQuery(nullptr);
    SelectionCountForTest = 0;
    EndBusy(true);
    SelectiveReceiveFlag = PatrolReceiveFlag = TourReceiveFlag = DialingFlag = 0;
    ReceiveJobFlag = SendJobFlag = 0;
    WorkerThreadSwitch = 1;
}

// ---- Threaded starters ----

using JobStartersTest = FrameFixture;

TEST_F(JobStartersTest, ReceiveCommandRunsAJobThatTheFrameDeletes)
{
    // The flag is already up when the command returns, before any event is pumped. It falls during
    // the pumping below, when the frame deletes the finished job.
    frame->OnReceiveMail();
    EXPECT_EQ(ReceiveJobFlag.load(), 1);
    ASSERT_TRUE(PumpUntil([] { return ReceiveJobFlag == 0; }));
    EXPECT_EQ(services.Calls(), (QStringList{"record 512 33111", "new job 2", "reset"}));
    EXPECT_EQ(bodies.Ran(), QStringList{"receive 0"});
    // The job's sound and icon ended with it.
    EXPECT_EQ(effects.sounds.load(), 1);
    EXPECT_EQ(effects.soundStops.load(), 1);
    EXPECT_EQ(effects.icons.load(), 1);
    EXPECT_EQ(effects.iconStops.load(), 1);
    EXPECT_EQ(services.beeps, 0);
}

TEST_F(JobStartersTest, ReceiveRunningLetsASendStartButNotASecondReceive)
{
    bodies.hold = true;
    frame->OnReceiveMail();
    // Waits until the body is really running, so that the second command meets a job at work and
    // not one still starting.
    ASSERT_TRUE(PumpUntil([this] { return bodies.inBody.load(); }));
    frame->OnReceiveMail();
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(services.jobsMade, 1);
    frame->OnSendQueued();
    // The beep count is cumulative: still 1 means that the send was accepted without a beep.
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(SendJobFlag.load(), 1);
    // The held bodies must be let go before the wait, or the flags would never clear.
    bodies.hold = false;
    ASSERT_TRUE(PumpUntil([] { return ReceiveJobFlag == 0 && SendJobFlag == 0; }));
    EXPECT_EQ(services.jobsMade, 2);
}

TEST_F(JobStartersTest, SendRunningLetsAReceiveStartButNotASecondSend)
{
    bodies.hold = true;
    frame->OnSendQueued();
    ASSERT_TRUE(PumpUntil([this] { return bodies.inBody.load(); }));
    frame->OnSendQueued();
    EXPECT_EQ(services.beeps, 1);
    frame->OnReceiveMail();
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(ReceiveJobFlag.load(), 1);
    bodies.hold = false;
    ASSERT_TRUE(PumpUntil([] { return ReceiveJobFlag == 0 && SendJobFlag == 0; }));
    // The refused command cleared the result of the one before.
    EXPECT_EQ(frame->CommandResult(), 0);
}

// A job that cannot be made must not leave the receive marked as running.
TEST_F(JobStartersTest, NoJobLeavesTheReceiveFlagClear)
{
    services.makeJobs = false;
    frame->OnReceiveMail();
    EXPECT_EQ(ReceiveJobFlag.load(), 0);
    EXPECT_EQ(IsBusy(1), 0);
    frame->OnSendQueued();
    EXPECT_EQ(SendJobFlag.load(), 0);
}

// An account that names no server to receive from: the user is told what is missing and given the
// account's settings; no log-on is asked and no job starts.
TEST_F(JobStartersTest, AnAccountWithoutItsServerOpensItsSettingsInsteadOfAskingToLogOn)
{
    // One account setup; flags choose the kind of account, and refused says whether the receive
    // must stop before a job starts.
    struct Case {
        const char* name;
        int flags;
        const char* receiveServer;
        const char* newsServer;
        bool refused;
    };
    // The refused rows fill in the server that the account kind does not use. A news account with
    // only a receive server is still refused, which shows that the check looks at the right field
    // for each kind.
    const Case cases[] = {
        {"mail account without a receive server", 0, "", "news.example.jp", true},
        {"a blank receive server is none", 0, "  ", "news.example.jp", true},
        {"IMAP4 account without a receive server", kFlagImap4, "", "news.example.jp", true},
        {"news account without a news server", kFlagNews, "pop.example.jp", "", true},
        {"news account needs no receive server", kFlagNews, "", "news.example.jp", false},
        {"web-board account names no server", kFlagWebBoard, "", "", false},
        {"mail account with its server", 0, "pop.example.jp", "", false},
    };
    QList<int> routed;
    // Stands in for the real command handling: it records the id and reports the command as
    // handled.
    frame->SetCommandRouter([&routed](int id) {
        routed << id;
        return true;
    });
    const int account = services.currentAccount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.flags = c.flags;
        services.calls.clear();
        routed.clear();
        // The fakes for boxes and bodies keep adding up over the cases, so each case is judged by
        // what came after these counts.
        const int boxesBefore = boxes.count();
        const qsizetype bodiesBefore = bodies.Ran().size();
        TheAccountManager().Slot(account)->receiveServer = QString::fromUtf8(c.receiveServer);
        TheAccountManager().NewsRecord(account)->newsServer = QString::fromUtf8(c.newsServer);

        frame->OnReceiveMail();
        ASSERT_TRUE(PumpUntil([] { return ReceiveJobFlag == 0; }));
        // In a refused case the flag is already clear and the wait can end at once. This handles
        // whatever is still queued before the results are read.
        QCoreApplication::processEvents();

        const QStringList shown = boxes.texts().mid(boxesBefore);
        const qsizetype bodiesRun = bodies.Ran().size() - bodiesBefore;
        if (c.refused) {
            EXPECT_EQ(shown, QStringList{StringTableText(AccountInfoMissingStringId)});
            EXPECT_EQ(routed, QList<int>{kAccountSettingsCommand});
            EXPECT_EQ(bodiesRun, 0);
        } else {
            EXPECT_EQ(shown, QStringList{});
            // Compared by emptiness: Qt 6.4 compares two empty lists with memcmp on null data.
            EXPECT_TRUE(routed.isEmpty()) << routed.size();
            EXPECT_EQ(bodiesRun, 1);
        }
        // Checked for accepted cases too: on a worker thread, no log-on passes through these
        // services.
        for (const QString& call : services.Calls())
            EXPECT_FALSE(call.startsWith(u"log on"_s)) << qPrintable(call);
    }
}

TEST_F(JobStartersTest, WhileAMacroIsRecordedTheReceiveCommandWaitsForTheJob)
{
    // While recording, the command itself waits for the job, so this test needs no pumping of its
    // own.
    services.recording = true;
    frame->OnReceiveMail();
    // Back only once the frame has deleted the job.
    EXPECT_EQ(ReceiveJobFlag.load(), 0);
    EXPECT_EQ(bodies.Ran(), QStringList{"receive 0"});
}

TEST_F(JobStartersTest, DuringAPatrolReceiveTheStarterReturnsAtOnce)
{
    services.recording = true;
    // The patrol flag outweighs the recording set above. If the starter waited here it would never
    // return, because the body is released only after the call.
    PatrolReceiveFlag = 1;
    bodies.hold = true;
    std::unique_ptr<CComInfo> job = services.NewAccountInfo(1);
    // StartReceive is called directly, so the test raises the flag and marks the job itself
    // beforehand.
    ReceiveJobFlag = 1;
    job->MarkReceiveJob();
    EXPECT_EQ(frame->StartReceive(std::move(job), 1, nullptr, nullptr), 1);
    EXPECT_EQ(ReceiveJobFlag.load(), 1);
    bodies.hold = false;
    ASSERT_TRUE(PumpUntil([] { return ReceiveJobFlag == 0; }));
    // The number is the second argument of StartReceive, not the account: in the first test, a job
    // for account 2 logs "receive 0".
    EXPECT_EQ(bodies.Ran(), QStringList{"receive 1"});
}

TEST_F(JobStartersTest, SendToARemoteImapFolderWithoutAccessIsRefused)
{
    services.remoteImap = true;
    services.imapAccess = false;
    frame->OnSendQueued();
    // Refused with a beep before the send flag is raised, so nothing has to be undone.
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(SendJobFlag.load(), 0);
    EXPECT_EQ(frame->CommandResult(), 0);
    EXPECT_TRUE(bodies.Ran().isEmpty());
}

TEST_F(JobStartersTest, NewsAndBoardAccountsSendThroughTheirOwnStarter)
{
    for (int flags : {kFlagNews, kFlagWebBoard}) {
        services.flags = flags;
        // Cleared for each kind, so the entry of the news account cannot satisfy the check for the
        // web board.
        services.calls.clear();
        frame->OnSendQueued();
        EXPECT_TRUE(services.Calls().contains("queued post")) << flags;
    }
    EXPECT_TRUE(bodies.Ran().isEmpty());
}

TEST_F(JobStartersTest, SendCommandIsRefusedWhileTheListMovesToImap)
{
    ListImapOperationFlag = 1;
    frame->OnSendQueued();
    EXPECT_EQ(services.beeps, 1);
    // An empty log shows that the refusal comes before the services are asked for anything.
    EXPECT_TRUE(services.Calls().isEmpty());
}

// The stop command ends the sessions at once, but no new job may start until the stopped
// bodies have returned.
TEST_F(JobStartersTest, StopKeepsNewJobsOutUntilTheStoppedJobHasEnded)
{
    bodies.hold = true;
    // Makes the held body open a session, because the stop command is enabled only while one is
    // open.
    bodies.useSession = true;
    frame->OnReceiveMail();
    ASSERT_TRUE(PumpUntil([] { return CommunicatingFlag != 0; }));
    EXPECT_TRUE(frame->OnUpdateAbortTransfer());
    frame->OnAbortTransfer();
    EXPECT_EQ(CommunicatingFlag.load(), 0);
    EXPECT_EQ(StopRequestFlag.load(), 1);
    EXPECT_EQ(DisconnectRequestFlag.load(), 0);
    EXPECT_FALSE(frame->OnUpdateAbortTransfer());
    // The session is over and only the receive flag is up, which by the table above would give 0
    // for mode 0. The 1 comes from the stopped body that has not returned yet.
    EXPECT_EQ(IsBusy(0), 1);
    frame->OnSendQueued();
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(SendJobFlag.load(), 0);
    bodies.hold = false;
    ASSERT_TRUE(PumpUntil([] { return ReceiveJobFlag == 0; }));
    EXPECT_EQ(IsBusy(0), 0);
    EXPECT_EQ(IsBusy(2), 0);
}

TEST_F(JobStartersTest, StopWithNothingRunningLeavesNothingBusy)
{
    frame->OnAbortTransfer();
    // The stop request stays set but must not count as busy: with no job running, no body would
    // ever return to end that state.
    EXPECT_EQ(IsBusy(0), 0);
    EXPECT_EQ(StopRequestFlag.load(), 1);
}

// ---- Inline mode ----

class InlineStartersTest : public FrameFixture {
protected:
    // The switch is set after the base fixture, so nothing done there can override it.
    void SetUp() override
    {
        FrameFixture::SetUp();
        WorkerThreadSwitch = 0;
    }
};

TEST_F(InlineStartersTest, ReceiveRunsOnTheInterfaceThreadAndTheCommandDeletesTheJob)
{
    frame->OnReceiveMail();
    // Read without pumping: inline, the job is finished and deleted before the command returns.
    EXPECT_EQ(ReceiveJobFlag.load(), 0);
    // Unlike the threaded run, which logs three calls here, the whole receive passes through the
    // services: log-on, session, list refresh and notice, in that order.
    EXPECT_EQ(services.Calls(), (QStringList{"record 512 33111", "new job 2", "reset", "reset", "log on POP3",
                                             "pop3 taro all ui", "refresh", "notify 2 1"}));
    EXPECT_TRUE(bodies.Ran().isEmpty());
    // Compared with each other, not with a fixed number: what matters is that each sound started
    // was also stopped.
    EXPECT_EQ(effects.soundStops.load(), effects.sounds.load());
    EXPECT_EQ(effects.iconStops.load(), 1);
}

TEST_F(InlineStartersTest, FailedSessionForgetsTheRememberedLogOn)
{
    services.pop3Ok = false;
    EXPECT_EQ(frame->StartReceive(services.NewAccountInfo(4), 0, nullptr, nullptr), 0);
    QString user;
    QString password;
    TheAccountManager().GetSessionLogon(4, &user, &password);
    // Both are empty after the failure, so a password that may have caused it is not used again.
    EXPECT_TRUE(user.isEmpty() && password.isEmpty());
}

TEST_F(InlineStartersTest, CancelledLogOnEndsTheReceive)
{
    services.logOnOk = false;
    EXPECT_EQ(frame->StartReceive(services.NewAccountInfo(4), 0, nullptr, nullptr), 0);
    // A cancelled log-on returns 0 like a failure, but no session may be tried.
    for (const QString& call : services.Calls())
        EXPECT_FALSE(call.startsWith("pop3")) << qPrintable(call);
}

TEST_F(InlineStartersTest, CountOnlyReceiveOfATour)
{
    // Starts at a value the receive cannot leave by chance: 0 afterwards proves that the result
    // was written.
    int newMail = 9;
    EXPECT_EQ(frame->StartReceive(services.NewAccountInfo(1), 1, &newMail, nullptr), 1);
    EXPECT_EQ(newMail, 0);
    const QStringList calls = services.Calls();
    // The second argument, 1, turns "all" into "count". Such a receive also skips the reset and
    // the notice that a normal one logs.
    EXPECT_TRUE(calls.contains("pop3 taro count ui"));
    EXPECT_FALSE(calls.contains("reset"));
    EXPECT_FALSE(calls.contains("notify 1 1"));
}

TEST_F(InlineStartersTest, TooManyKeptMessagesWarnOnce)
{
    services.setTooManyRead = 1;
    std::unique_ptr<CComInfo> job = services.NewAccountInfo(1);
    job->options.deleteAfterReceive = 0;
    // Called below StartReceive, which would take the job over. With a plain pointer the test
    // keeps ownership and can read the job afterwards.
    frame->RunInlineReceive(job.get(), 0, nullptr, nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"サーバー側に、受信済みメールが %1 個以上"_s.arg(ReadCountForWarning)));
    // Cleared once the box has been shown, so the same job does not warn again.
    EXPECT_EQ(job->tooManyReadWarning, 0);
}

TEST_F(InlineStartersTest, OtherKindsRunTheirInlineBodies)
{
    const std::pair<int, const char*> kinds[]
        = {{kFlagNews, "news inline"}, {kFlagWebBoard, "board inline"}, {kFlagImap4, "imap inline"}};
    for (const auto& [flags, body] : kinds) {
        services.flags = flags;
        services.calls.clear();
        EXPECT_EQ(frame->StartReceive(services.NewAccountInfo(0), 0, nullptr, nullptr), 1);
        // These kinds log no log-on and one reset, where the POP3 receive logs two; the refresh
        // and the notice at the end are common to all.
        EXPECT_EQ(services.Calls(), (QStringList{"new job 0", "reset", body, "refresh", "notify 0 1"}));
    }
}

TEST_F(InlineStartersTest, ARunningSessionRefusesBothCommands)
{
    BeginBusy();
    frame->OnReceiveMail();
    frame->OnSendQueued();
    EXPECT_EQ(services.beeps, 2);
    // Both commands are refused before a job is made, so none has to be deleted.
    EXPECT_EQ(services.jobsMade, 0);
    EndBusy(true);
}

// ---- The inline send body ----

class FakeOutbox : public OutboxServices {
public:
    // One entry per message in the outbox; true means it still waits to be sent.
    QList<bool> waiting;
    QList<int> parts;     // per message; below 2 not divided
    int failSendAt = -1;  // the n-th send (0-based) fails
    // Numbers of sends, counted from 0, whose following save fails; these are not message indexes.
    QList<int> saveFails;
    bool openOk = true;
    int sends = 0;
    QStringList calls;
    QByteArray deletedMarks;
    QList<int> markedSent;

    // Returns the number of all messages and gives the number of waiting ones through the pointer:
    // {true, false, true} gives 3 and 2.
    int CountFolderMessages(const QString&, int* count) override
    {
        *count = static_cast<int>(waiting.count(true));
        return static_cast<int>(waiting.size());
    }
    bool ReadOutbox(const QString&) override { return true; }
    bool IsMessageIndexValid(int index) override { return index < waiting.size(); }
    bool IsMessageWaiting(int index) override { return waiting.value(index); }
    bool LoadMessageRecord(int index, QString* subject) override
    {
        *subject = u"件名%1"_s.arg(index);
        return true;
    }
    // An index past the end of the list gives 0, so tests that leave parts empty send undivided
    // messages.
    int DivideMessage(int index) override { return parts.value(index); }
    QByteArray BuildOutgoingMessage(CComInfo*, int index, int part) override
    {
        return u"msg%1.%2"_s.arg(index).arg(part).toUtf8();
    }
    QByteArray BuildSentCopyOfDivided(CComInfo*, int index) override { return u"whole%1"_s.arg(index).toUtf8(); }
    bool OpenSession(CComInfo*) override
    {
        calls << "open";
        return openOk;
    }
    bool SendMessageSplitting(CComInfo*, const QByteArray& text, CSendProgress* progress) override
    {
        EXPECT_NE(progress, nullptr);
        calls << "send " + QString::fromUtf8(text);
        // The counter moves on even when the send fails. With failSendAt at 1, the first send
        // compares 0 and succeeds, the second compares 1 and fails; -1 never matches.
        return sends++ != failSendAt;
    }
    void CloseSession(CComInfo*) override { calls << "close"; }
    bool SaveMessageToFolder(const QString& folder, const QByteArray& text) override
    {
        EXPECT_TRUE(folder.endsWith("sent.ctx"));
        calls << "save " + QString::fromUtf8(text);
        // The send has already advanced the counter, so the latest one is sends - 1.
        return !saveFails.contains(sends - 1);
    }
    void MarkMessageSent(const QString&, int index) override { markedSent << index; }
    bool DeleteFolderMessages(const QString& outbox, const QByteArray& marks) override
    {
        EXPECT_TRUE(outbox.endsWith("outbox.ctx"));
        deletedMarks = marks;
        return true;
    }
};

class InlineSendTest : public InlineStartersTest {
protected:
    void SetUp() override
    {
        InlineStartersTest::SetUp();
        previousOutbox_ = SetOutboxServices(&outbox);
    }
    void TearDown() override
    {
        // The outbox is a member of this fixture, so the previous services must be back before it
        // is destroyed.
        SetOutboxServices(previousOutbox_);
        InlineStartersTest::TearDown();
    }
    // Inline, the whole send has ended when this returns, so the tests can check the outbox at
    // once.
    int Send() { return frame->StartSend(services.NewAccountInfo(2)); }
    FakeOutbox outbox;
    OutboxServices* previousOutbox_ = nullptr;
};

TEST_F(InlineSendTest, NothingWaitingSucceedsWithoutConnecting)
{
    outbox.waiting = {false, false};
    StopRequestFlag = 1;  // the connection step would clear it
    EXPECT_EQ(Send(), 1);
    EXPECT_TRUE(outbox.calls.isEmpty());
    EXPECT_EQ(StopRequestFlag.load(), 1);
    EXPECT_EQ(SendJobFlag.load(), 0);
}

TEST_F(InlineSendTest, SendsEveryWaitingMessageInOneSession)
{
    outbox.waiting = {true, false, true};
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(outbox.calls,
              (QStringList{"open", "send msg0.-1", "save msg0.-1", "send msg2.-1", "save msg2.-1", "close"}));
    // One byte per message, 1 for those to delete. The length is given because the marks contain
    // zero bytes, at which a plain C string would end.
    EXPECT_EQ(outbox.deletedMarks, QByteArray("\x01\x00\x01", 3));
    EXPECT_EQ(TransferStatusWord.load(), 0);
}

TEST_F(InlineSendTest, AFailedSendKeepsTheUnsentMessagesWaiting)
{
    outbox.waiting = {true, true, true};
    outbox.failSendAt = 1;
    EXPECT_EQ(Send(), 0);
    // The second send fails, so its message is not saved and the third is never tried, but the
    // session is still closed. Only the first message is marked for deletion.
    EXPECT_EQ(outbox.calls, (QStringList{"open", "send msg0.-1", "save msg0.-1", "send msg1.-1", "close"}));
    EXPECT_EQ(outbox.deletedMarks, QByteArray("\x01\x00\x00", 3));
}

TEST_F(InlineSendTest, AFailedOpenSendsNothing)
{
    outbox.waiting = {true};
    outbox.openOk = false;
    EXPECT_EQ(Send(), 0);
    // One zero byte, not an empty array: the delete step runs even after a failed open, with
    // nothing marked.
    EXPECT_EQ(outbox.deletedMarks, QByteArray("\x00", 1));
}

// A message sent whose copy could not be stored stays in the outbox but waits no longer, so the
// next send does not deliver it twice.
TEST_F(InlineSendTest, MessageWhoseSentCopyFailedIsNotSentAgain)
{
    outbox.waiting = {true, true};
    outbox.saveFails = {0};
    // The message did go out, so a copy that could not be stored does not make the send fail.
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(outbox.deletedMarks, QByteArray("\x00\x01", 2));
    EXPECT_EQ(outbox.markedSent, QList<int>{0});
}

TEST_F(InlineSendTest, DividedMessageGoesOutInPartsAndIsStoredWhole)
{
    outbox.waiting = {true, true};
    // Three parts go out as 0, 1 and 2, followed by one save of the whole text; the second message
    // is undivided and gets part -1. The marks below count messages, not parts.
    outbox.parts = {3, 0};
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(outbox.calls, (QStringList{"open", "send msg0.0", "send msg0.1", "send msg0.2", "save whole0",
                                         "send msg1.-1", "save msg1.-1", "close"}));
    EXPECT_EQ(outbox.deletedMarks, QByteArray("\x01\x01", 2));
}

TEST_F(InlineSendTest, ReceiveAfterSendRunsTheReceiveOfTheAccount)
{
    outbox.waiting = {true};
    std::unique_ptr<CComInfo> job = services.NewAccountInfo(2);
    // Asks for a receive of the same account once the send is done. Inline, both run within the
    // one StartSend call, so both flags must be clear when it returns.
    job->receiveAfterSend = 1;
    EXPECT_EQ(frame->StartSend(std::move(job)), 1);
    EXPECT_TRUE(services.Calls().contains("pop3 taro all ui"));
    EXPECT_EQ(ReceiveAfterSendFlag.load(), 0);
    EXPECT_EQ(SendJobFlag.load(), 0);
}

}  // namespace
