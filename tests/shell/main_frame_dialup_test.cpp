/*
 * Runs the frame's dial-up handling around a mail job with no modem or real window: connecting
 * beforehand, hanging up or counting down afterwards, and the disconnect command. The fixture
 * installs a scripted connection service and a fake set of windows, then calls the frame as a job
 * would. The fake logs its calls and reports a dial's outcome through the same global flags the
 * frame uses, so tests check return values, call order and flags together. Timers deliver those
 * outcomes on the interface thread, which therefore has to keep processing events while a dial is
 * open.
 */
#include "frame_fakes.h"

#include "platform/dialup.h"
#include "support/scoped_setting.h"

#include <QTimer>
#include <thread>

using namespace Qt::StringLiterals;

using platform::IDCANCEL;
using platform::IDOK;

namespace {

// Stands in for the dial-up windows: the dial "window" ends as scripted, on the interface thread.
class FakeDialupWindows : public DialupWindows {
public:
    // Never leaves the window open until CancelDialWindow ends it; the other two finish by
    // themselves after 5 ms.
    enum class Dial { Connects, Fails, Never };
    Dial outcome = Dial::Connects;
    bool escapeDown = false;
    int logOnAnswer = IDOK;
    QStringList calls;
    QList<DialupBlock> dialled;
    bool openedOnInterfaceThread = false;
    // Stays -1 until a dial window has opened, so 0 would mean it opened with the flag clear.
    int dialingFlagWhileOpen = -1;
    int cancels = 0;
    std::atomic<bool> escapePending{false};

    // Returns before the dial has an outcome: true only says that the window opened, and End
    // reports the result later.
    bool OpenDialWindow(const DialupBlock& block) override
    {
        calls << "open dial";
        dialled << block;
        openedOnInterfaceThread = QThread::currentThread() == qApp->thread();
        dialingFlagWhileOpen = DialingFlag;
        // The fake is no CDialDialog. The cast pointer serves only as a non-null mark that a
        // window is open and must not be dereferenced as one.
        SetDialWindow(reinterpret_cast<CDialDialog*>(this), nullptr);
        if (outcome != Dial::Never) {
            const bool connects = outcome == Dial::Connects;
            QTimer::singleShot(5, qApp, [connects] { End(connects); });
        }
        return true;
    }
    // Sets DialDoneFlag last, so whoever waits for it finds the window gone and DialSuccessFlag
    // already settled. Being static, it lets the timers run without holding a pointer to the fake.
    static void End(bool connected)
    {
        SetDialWindow(nullptr, nullptr);
        DialSuccessFlag = connected ? 1 : 0;
        DialDoneFlag = 1;
    }
    void CancelDialWindow() override
    {
        calls << "cancel dial";
        ++cancels;
        // The window goes a little later, as a real one does.
        QTimer::singleShot(20, qApp, [] { End(false); });
    }
    void OpenDisconnectWaitWindow(int seconds) override
    {
        calls << u"open countdown %1"_s.arg(seconds);
        DisconnectWaitWindow = reinterpret_cast<CWaitDiscDialog*>(this);
    }
    // Logs the call even when no countdown is open, which is why "close countdown" shows up in
    // lists where nothing was opened before.
    void CloseDisconnectWaitWindow() override
    {
        calls << "close countdown";
        DisconnectWaitWindow = nullptr;
    }
    // The log entry is written before the pair is replaced, so it shows what the prompt was
    // prefilled with. A cancelled prompt leaves both strings untouched.
    int AskDialLogOn(QString* user, QString* password) override
    {
        calls << u"log on [%1] [%2]"_s.arg(*user, *password);
        if (logOnAnswer == IDOK) {
            *user = u"dialuser"_s;
            *password = u"dialpass"_s;
        }
        return logOnAnswer;
    }
    bool EscapeDown() override { return escapeDown; }
    // Reads and clears in one step, so a pending Escape is reported a single time.
    bool DiscardPendingEscape() override { return escapePending.exchange(false); }
};

class DialupAroundJobsTest : public FrameFixture {
protected:
    // The service override goes in before LoadRasLibrary so that it is in place when the library
    // loads. The job gets a complete stored pair, so by default it dials without a log-on prompt.
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousService_ = platform::SetDialupServiceOverride(&service);
        LoadRasLibrary();
        previousWindows_ = SetDialupWindows(&windows);
        EnableDialUpConnect = 1;
        DiskFreeSpaceCheckType = 0;
        job.reset(new CComInfo);
        job->dataFile.dialup.useDialup = 1;
        job->dataFile.dialup.entryName = u"会社"_s;
        job->dataFile.dialup.specifyCredentials = 1;
        job->dataFile.dialup.userName = u"stored"_s;
        job->dataFile.dialup.password = u"storedpass"_s;
    }
    // Undoes SetUp in reverse. The service and the windows are members of the fixture, so the
    // globals must stop pointing at them before they are destroyed.
    void TearDown() override
    {
        job.reset();
        SetDialupWindows(previousWindows_);
        FreeRasLibrary();
        platform::SetDialupServiceOverride(previousService_);
        FrameFixture::TearDown();
    }

    platform::ScriptedDialupService service;
    FakeDialupWindows windows;
    std::unique_ptr<CComInfo> job;
    platform::DialupService* previousService_ = nullptr;
    DialupWindows* previousWindows_ = nullptr;
    // Built before SetUp runs and destroyed after TearDown, so they take hold of the settings
    // before any test assigns to them.
    const ScopedSetting<int> dialUp_{EnableDialUpConnect}, discWaiting_{EnDiscWaiting}, discWaitingSec_{DiscWaitingSec},
        timedDiscWaiting_{TREnDiscWaiting}, timedDiscWaitingSec_{TRDiscWaitingSec},
        diskFreeSpaceCheck_{DiskFreeSpaceCheckType}, timedDiscOnlyByMe_{TRDiscOnlyByMe};
};

TEST_F(DialupAroundJobsTest, WithoutADialupServiceJobsGoStraightToTheServer)
{
    FreeRasLibrary();
    EXPECT_EQ(frame->ConnectBeforeJob(job.get()), 1);
    EXPECT_TRUE(windows.calls.isEmpty());
    EXPECT_EQ(DialedByUsFlag.load(), 0);
    frame->HangUpAllConnections();
    frame->ShowDisconnectWaitWindow(0, 1);
    EXPECT_EQ(windows.calls, QStringList{"close countdown"});
}

// The result 1 means the job may go on, not that we dialled. As the connection is not ours, the
// disconnect command becomes available only while a session is busy.
TEST_F(DialupAroundJobsTest, AnotherProgramsConnectionIsUsedWithoutDialling)
{
    service.AddForeignConnection();
    EXPECT_EQ(frame->ConnectBeforeJob(job.get()), 1);
    EXPECT_TRUE(windows.calls.isEmpty());
    EXPECT_EQ(DialedByUsFlag.load(), 0);
    EXPECT_FALSE(frame->OnUpdateDisconnect());
    BeginBusy();
    EXPECT_TRUE(frame->OnUpdateDisconnect());
    EndBusy(true);
}

TEST_F(DialupAroundJobsTest, DialsWhenNoConnectionIsActive)
{
    // A stop request left over from an earlier job must be cleared, or it would end this one too.
    StopRequestFlag = 1;
    EXPECT_EQ(frame->ConnectBeforeJob(job.get()), 1);
    EXPECT_EQ(StopRequestFlag.load(), 0);
    EXPECT_EQ(windows.calls, QStringList{"open dial"});
    EXPECT_TRUE(windows.openedOnInterfaceThread);
    EXPECT_EQ(windows.dialingFlagWhileOpen, 1);
    EXPECT_EQ(DialingFlag.load(), 0);
    EXPECT_EQ(DialedByUsFlag.load(), 1);
    EXPECT_TRUE(frame->OnUpdateDisconnect());
    // The stored pair is used as it is.
    EXPECT_EQ(windows.dialled.value(0).userName, u"stored"_s);
}

TEST_F(DialupAroundJobsTest, FailedDialStopsTheJob)
{
    windows.outcome = FakeDialupWindows::Dial::Fails;
    EXPECT_EQ(frame->ConnectBeforeJob(job.get()), 0);
    EXPECT_EQ(DialedByUsFlag.load(), 0);
    EXPECT_EQ(DialingFlag.load(), 0);
}

// The job's own switch and the global one each suffice to prevent dialling, and the job still goes
// on with 1.
TEST_F(DialupAroundJobsTest, DialupOffOrUnusedBlockDoesNotDial)
{
    job->dataFile.dialup.useDialup = 0;
    EXPECT_EQ(frame->ConnectBeforeJob(job.get()), 1);
    job->dataFile.dialup.useDialup = 1;
    EnableDialUpConnect = 0;
    EXPECT_EQ(frame->ConnectBeforeJob(job.get()), 1);
    EXPECT_TRUE(windows.calls.isEmpty());
}

// A block that does not use the stored pair always asks, even with a pair stored.
TEST_F(DialupAroundJobsTest, LogOnPromptByTheBlocksPair)
{
    struct Case {
        const char* name;
        int specify;
        const char* user;
        const char* password;
        int answer;
        QStringList calls;
        int result;
    };
    // With specify 0 the prompt opens blank although a pair is stored; with specify 1 and an empty
    // password it keeps the user name, giving "log on [stored] []".
    const Case cases[] = {
        {"stored pair not used", 0, "stored", "storedpass", IDOK, {"log on [] []", "open dial"}, 1},
        {"stored pair incomplete", 1, "stored", "", IDOK, {"log on [stored] []", "open dial"}, 1},
        {"prompt cancelled", 0, "stored", "storedpass", IDCANCEL, {"log on [] []"}, 0},
        {"stored pair used", 1, "stored", "storedpass", IDOK, {"open dial"}, 1},
    };
    for (const Case& c : cases) {
        windows.calls.clear();
        windows.dialled.clear();
        windows.logOnAnswer = c.answer;
        job->dataFile.dialup.specifyCredentials = c.specify;
        job->dataFile.dialup.userName = QString::fromUtf8(c.user);
        job->dataFile.dialup.password = QString::fromUtf8(c.password);
        EXPECT_EQ(frame->DialForJob(job.get()), c.result) << c.name;
        EXPECT_EQ(windows.calls, c.calls) << c.name;
        // A cancelled prompt dials nothing, so there is no block to look at. Otherwise the dialled
        // block carries specifyCredentials 1 even where the job has 0, since the prompted pair is
        // now explicit.
        if (c.result) {
            EXPECT_EQ(windows.dialled.value(0).specifyCredentials, 1) << c.name;
        }
    }
}

TEST_F(DialupAroundJobsTest, EscapeCancelsTheDialOnce)
{
    // This dial can end only by being cancelled. Escape stays down for the 20 ms the window takes
    // to go, so a count of 1 shows that the wait does not cancel again on each look.
    windows.outcome = FakeDialupWindows::Dial::Never;
    windows.escapeDown = true;
    windows.escapePending = true;
    EXPECT_EQ(frame->DialForJob(job.get()), 0);
    EXPECT_EQ(windows.cancels, 1);
    EXPECT_FALSE(windows.escapePending.load());
}

// A worker thread owns no window: its dial window is made on the interface thread while the
// worker waits for the outcome.
TEST_F(DialupAroundJobsTest, WorkerThreadDialsThroughTheInterfaceThread)
{
    std::atomic<int> result{-1};
    QThread* worker = QThread::create([this, &result] { result = frame->ConnectBeforeJob(job.get()); });
    worker->start();
    // The interface thread must pump here instead of blocking in wait(): the worker needs it to
    // open the window and run the timer.
    ASSERT_TRUE(PumpUntil([&result] { return result != -1; }));
    // The result is stored just before the thread ends, and a QThread must not be deleted while
    // still running.
    worker->wait();
    delete worker;
    EXPECT_EQ(result.load(), 1);
    EXPECT_TRUE(windows.openedOnInterfaceThread);
    EXPECT_EQ(DialedByUsFlag.load(), 1);
}

// Hanging up ends the connection dialled here and leaves other programs' connections alone.
TEST_F(DialupAroundJobsTest, HangUpEndsOnlyOurConnection)
{
    const quintptr foreign = service.AddForeignConnection();
    quintptr own = 0;
    // Dialled straight at the service, so the handle and flag the frame would have set are filled
    // in by hand.
    service.Dial(platform::DialParams{}, nullptr, &own);
    OwnConnectionHandle = own;
    DialedByUsFlag = 1;
    EXPECT_TRUE(IsOwnDialupConnection());
    frame->HangUpAllConnections();
    EXPECT_EQ(service.HungUp(), QList<quintptr>{own});
    EXPECT_EQ(service.ActiveConnections(), QList<quintptr>{foreign});
    EXPECT_EQ(DialedByUsFlag.load(), 0);
    EXPECT_EQ(OwnConnectionHandle.load(), 0u);
    // Nothing of ours left: nothing more is hung up.
    frame->HangUpAllConnections();
    EXPECT_EQ(service.HungUp().size(), 1);
}

// Handle 0 is not active even with 1 as second argument. For the unknown handle 0x999 that
// argument gives 1 while no connection exists and 0 once the foreign one does.
TEST_F(DialupAroundJobsTest, ConnectionActiveTest)
{
    EXPECT_EQ(frame->IsRasConnectionActive(0, 1), 0);
    EXPECT_EQ(frame->IsRasConnectionActive(0x999, 1), 1);  // none active
    EXPECT_EQ(frame->IsRasConnectionActive(0x999, 0), 0);
    const quintptr foreign = service.AddForeignConnection();
    EXPECT_EQ(frame->IsRasConnectionActive(foreign, 0), 1);
    EXPECT_EQ(frame->IsRasConnectionActive(0x999, 1), 0);
    // With only a foreign connection up, this setting decides whether a periodic receive may hang
    // up.
    TRDiscOnlyByMe = 1;
    EXPECT_FALSE(MayHangUpAfterPeriodicReceive());
    TRDiscOnlyByMe = 0;
    EXPECT_TRUE(MayHangUpAfterPeriodicReceive());
}

TEST_F(DialupAroundJobsTest, HangUpAfterAJobByTheCountdownSettings)
{
    struct Case {
        const char* name;
        int kind, wait, seconds, trWait, trSeconds;
        QStringList calls;
    };
    // Kind 0 reads the first wait and seconds pair, kind 1 the periodic one. Each row gives the
    // other pair opposite values, so reading the wrong pair would change the calls.
    const Case cases[] = {
        {"waiting off hangs up at once", 0, 0, 30, 1, 10, {"close countdown"}},
        {"zero seconds hangs up at once", 0, 1, 0, 1, 10, {"close countdown"}},
        {"countdown", 0, 1, 30, 0, 0, {"close countdown", "open countdown 30"}},
        {"periodic receive settings", 1, 0, 0, 1, 10, {"close countdown", "open countdown 10"}},
    };
    for (const Case& c : cases) {
        quintptr own = 0;
        // Each row needs a handle of its own, because HungUp() keeps the handles of earlier rows.
        service.Dial(platform::DialParams{}, nullptr, &own);
        OwnConnectionHandle = own;
        windows.calls.clear();
        EnDiscWaiting = c.wait;
        DiscWaitingSec = c.seconds;
        TREnDiscWaiting = c.trWait;
        TRDiscWaitingSec = c.trSeconds;
        frame->ShowDisconnectWaitWindow(c.kind, 0);
        EXPECT_EQ(windows.calls, c.calls) << c.name;
        const bool hungUp = service.HungUp().contains(own);
        // A single call means only the old countdown was closed and the line dropped at once; a
        // second call opened a countdown, and the connection must still be up.
        EXPECT_EQ(hungUp, c.calls.size() == 1) << c.name;
    }
}

TEST_F(DialupAroundJobsTest, WorkerAsksTheFrameForTheCountdownAndANewJobClosesIt)
{
    EnDiscWaiting = 1;
    DiscWaitingSec = 5;
    std::thread worker([this] { frame->ShowDisconnectWaitWindow(0, 0); });
    // Joining without pumping works because the worker only leaves a request; the windows are
    // touched once the interface thread handles events.
    worker.join();
    EXPECT_TRUE(windows.calls.isEmpty());
    ASSERT_TRUE(PumpUntil([] { return DisconnectWaitWindow.load() != nullptr; }));
    EXPECT_EQ(windows.calls, (QStringList{"close countdown", "open countdown 5"}));

    // With a connection already active the second job has no need to dial, so it can be joined
    // while this thread is blocked.
    service.AddForeignConnection();
    std::thread job2([this] { frame->ConnectBeforeJob(job.get()); });
    job2.join();
    ASSERT_TRUE(PumpUntil([] { return DisconnectWaitWindow.load() == nullptr; }));
    EXPECT_EQ(windows.calls.last(), "close countdown");
}

TEST_F(DialupAroundJobsTest, DisconnectCommand)
{
    quintptr own = 0;
    service.Dial(platform::DialParams{}, nullptr, &own);
    OwnConnectionHandle = own;
    DialedByUsFlag = 1;

    boxes.queueAnswer(IDCANCEL);
    frame->OnDisconnect();
    EXPECT_EQ(boxes.texts(), QStringList{"ダイヤルアップ接続を切断しますが、よろしいですか？"});
    EXPECT_TRUE(service.HungUp().isEmpty());

    // While a session runs the command ends it instead of hanging up.
    BeginBusy();
    frame->OnDisconnect();
    EXPECT_EQ(CommunicatingFlag.load(), 0);
    EXPECT_EQ(StopRequestFlag.load(), 1);
    EXPECT_EQ(DisconnectRequestFlag.load(), 1);
    EXPECT_TRUE(service.HungUp().isEmpty());

    // A played macro is not asked.
    services.playing = true;
    frame->OnDisconnect();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(service.HungUp(), QList<quintptr>{own});
    // The command is recorded on each of the three calls, including the one answered with cancel.
    EXPECT_EQ(services.Calls().count("record 512 33113"), 3);
}

// With the worker thread switched on, a request to enable the buttons has no effect; at 0 they
// follow the argument.
TEST_F(DialupAroundJobsTest, StopButtonsFollowOnlyInlineSessions)
{
    frame->EnableStopButtons(1);
    EXPECT_FALSE(frame->StopButtonsEnabled());
    WorkerThreadSwitch = 0;
    frame->EnableStopButtons(1);
    EXPECT_TRUE(frame->StopButtonsEnabled());
    frame->EnableStopButtons(0);
    EXPECT_FALSE(frame->StopButtonsEnabled());
}

}  // namespace
