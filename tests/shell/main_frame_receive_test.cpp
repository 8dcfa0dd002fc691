/*
 * Checks how the frame receives mail: one account's receive body, the tour over several accounts,
 * the new-mail pop-up and the posted error message. Fakes stand in for the other account kinds,
 * the windows and the dial-up line, and write down the calls they get, so tests compare call lists
 * and kept data. Bodies run on worker threads while the test's thread pumps messages, then handles
 * what they posted. The tour tests also replace the bodies themselves with ones that wait for a
 * release. Settings are global, so fixtures set them before each test and install and remove the
 * fakes in a fixed order.
 */
#include "frame_fakes.h"

#include "mail/mail_manager.h"
#include "support/scoped_setting.h"
#include "transport/protocol_logs.h"
#include "transport/recent_messages.h"

#include <QTimer>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The test posts this message itself, so the number has to equal the one the frame handles.
constexpr unsigned WM_SHOW_COM_ERROR = platform::WM_USER + 80;

// The folder tree and the other kinds' receive bodies.
class FakeReceiveServices : public ReceiveServices, public CallLog {
public:
    bool treeExists = true;
    std::vector<int> tourAccounts;
    bool pluginHandles = false;
    bool inTray = false;

    bool FolderTreeExists() override { return treeExists; }
    // Copies the whole list without a bound, so the caller's array must have room for every
    // account a test lists.
    int GetSecondTourAccountsInTreeOrder(int* accounts) override
    {
        std::copy(tourAccounts.begin(), tourAccounts.end(), accounts);
        return static_cast<int>(tourAccounts.size());
    }
    int SelectAccountRoot(int accountIndex) override
    {
        Note(u"select root %1"_s.arg(accountIndex));
        return 1;
    }
    // The handled word, not the return value, says whether the plug-in took the job. With 0 there
    // the frame is expected to go on to the account's own kind.
    int ReceivePluginAccount(CComInfo*, int, int*, int, int* handled) override
    {
        Note("plugin");
        *handled = pluginHandles ? 1 : 0;
        return pluginHandles ? 1 : 0;
    }
    int ReceiveNewsAccount(CComInfo*, int, int*, int) override
    {
        Note("news");
        return 1;
    }
    int ReceiveBoardAccount(CComInfo*, int, int*) override
    {
        Note("board");
        return 1;
    }
    int ReceiveImapAccount(CComInfo*, int, int*, int) override
    {
        Note("imap");
        return 1;
    }
    // Notes only the user name, which is enough to show that the log-on pair reached this client.
    int ReceiveChosenImapMessages(CComInfo*, const QStringList*, const QString&, int, const QString& user,
                                  const QString&) override
    {
        Note(u"imap chosen %1"_s.arg(user));
        return 1;
    }
    void BeginImapFlagScope() override { Note("imap flags begin"); }
    void EndImapFlagScope() override { Note("imap flags end"); }
    bool MainWindowInTray() override { return inTray; }
};

// The pop-up and the result dialog, kept as data.
class FakeNewMailWindows : public NewMailWindows {
public:
    // Holds the content while a pop-up is open and is empty otherwise, so a test can close the
    // pop-up between cases with a plain reset.
    std::optional<NewMailPopupContent> popup;
    int popupsMade = 0;
    bool refuseToClose = false;
    struct Result {
        std::vector<int> counts;
        std::vector<int> accounts;
    };
    std::vector<Result> results;

    bool PopupOpen() override { return popup.has_value(); }
    NewMailPopupContent PopupContent() override { return *popup; }
    // With refuseToClose set the content stays, so PopupOpen still answers true after the call, as
    // for a window that would not go away.
    void DestroyPopup() override
    {
        if (!refuseToClose)
            popup.reset();
    }
    bool CreatePopup(const NewMailPopupContent& content, int, int, int, int, bool) override
    {
        popup = content;
        ++popupsMade;
        return true;
    }
    // Copies both arrays, because the pointers belong to the caller and the tests look at the
    // results after the pass has returned.
    void ShowResultDialog(const int* counts, const int* accounts, int n) override
    {
        results.push_back({std::vector<int>(counts, counts + n), std::vector<int>(accounts, accounts + n)});
    }
};

// Counts the hang-ups after jobs: each one first closes any countdown window.
class HangUpRecorder : public DialupWindows {
public:
    // Atomic because the count goes up on a job's thread in the worker cases and is read on the
    // test's thread.
    std::atomic<int> hangUps{0};
    bool OpenDialWindow(const DialupBlock&) override { return false; }
    void CancelDialWindow() override {}
    void OpenDisconnectWaitWindow(int) override {}
    void CloseDisconnectWaitWindow() override { ++hangUps; }
    int AskDialLogOn(QString*, QString*) override { return platform::IDCANCEL; }
    bool EscapeDown() override { return false; }
    bool DiscardPendingEscape() override { return false; }
};

// Reports plug-ins as enabled and gives plug-in 0 for whichever account is asked about, so the
// account's plug-in flag alone decides which jobs go that way.
class PluginAccounts : public AccountTableServices {
public:
    bool PluginsEnabled() override { return true; }
    int FindAccountPlugin(int, int* accountKind) override
    {
        *accountKind = 0;
        return 0;
    }
};

// Adds the receive, window and dial-up fakes to the frame fixture and starts each test from the
// same settings: one thread, no automatic hang-up and no tour in progress by the timer.
class ReceiveBodiesTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // Each setter returns what was installed before. TearDown needs these pointers to put it
        // back.
        previousReceive_ = SetReceiveServices(&receive);
        previousWindows_ = SetNewMailWindows(&windows);
        previousDialup_ = SetDialupWindows(&dialup);
        EnableAutoDisconnectSwitch = 0;
        DiscOnlyByMe = 0;
        SimThreadCount = 1;
        WaitConnectDone = 1;
        DoNotOpenErrorBoxForTR = 0;
        AcForTimerReceiving = 0;
        PriorTRDisc = 0;
        TrAutoDisconnect = 0;
        SkipTRCheckPopupOnTray = 1;
        TRPopupDetail = 1;
        SortNewMailItem = 1;
        NewItemOnTop = 1;
        ThreadViewing = 0;
        EnterPassEvery = 0;
    }
    void TearDown() override
    {
        // The frame fixture is taken down while the fakes are still installed, so nothing it does
        // on the way out reaches the real services. The fakes are then removed in the reverse
        // order.
        FrameFixture::TearDown();
        SetDialupWindows(previousDialup_);
        SetNewMailWindows(previousWindows_);
        SetReceiveServices(previousReceive_);
    }

    // Runs the body on a worker thread, as the receive thread does, then lets the frame handle
    // what it posted.
    int ReceiveOnWorker(CComInfo* job, int partOfTour, int* newMailCount)
    {
        // Stays -1 if the body never reports, which no test expects. The job is only lent to the
        // worker; the caller keeps it alive until the join.
        int result = -1;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = frame->ReceiveAccount(job, partOfTour, newMailCount, 0);
            done = true;
        });
        // A worker's boxes and dialogs are shown on this thread: keep it pumping.
        PumpUntil([&] { return done.load(); });
        worker.join();
        QCoreApplication::processEvents();
        return result;
    }
    int LogOnPrompts() { return static_cast<int>(services.Calls().count(u"log on POP3"_s)); }

    FakeReceiveServices receive;
    FakeNewMailWindows windows;
    HangUpRecorder dialup;
    ReceiveServices* previousReceive_ = nullptr;
    NewMailWindows* previousWindows_ = nullptr;
    DialupWindows* previousDialup_ = nullptr;
    // Members are constructed before SetUp runs, so each setting is handed over with the value it
    // had before SetUp overwrote it. A setting newly changed in SetUp belongs in this list too.
    const ScopedSetting<int> autoDisconnect_{EnableAutoDisconnectSwitch}, discOnlyByMe_{DiscOnlyByMe},
        simThreads_{SimThreadCount}, waitConnect_{WaitConnectDone}, noErrorBox_{DoNotOpenErrorBoxForTR},
        timerAccount_{AcForTimerReceiving}, priorDisc_{PriorTRDisc}, timedAutoDisconnect_{TrAutoDisconnect},
        skipPopupOnTray_{SkipTRCheckPopupOnTray}, popupDetail_{TRPopupDetail}, sortNewMail_{SortNewMailItem},
        newItemOnTop_{NewItemOnTop}, threadViewing_{ThreadViewing}, passEvery_{EnterPassEvery};
};

// ---- The receive body ----

TEST_F(ReceiveBodiesTest, OutsideATourTheBodyResetsAndAnnouncesInsideItOnlyCounts)
{
    // The first run logs on with a prompt and receives everything. The second, with partOfTour 1,
    // has no prompt in its list because the pair typed in the first run is still remembered.
    std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
    EXPECT_EQ(ReceiveOnWorker(job.get(), 0, nullptr), 1);
    EXPECT_EQ(services.Calls(),
              (QStringList{"new job 2", "reset", "log on POP3", "pop3 taro all worker own", "refresh", "notify 2 1"}));

    services.calls.clear();
    services.newMailFound = 4;
    int newMail = -1;
    EXPECT_EQ(ReceiveOnWorker(job.get(), 1, &newMail), 1);
    EXPECT_EQ(newMail, 4);
    // No reset (the tour's other jobs are still storing) and no notice of its own; the list
    // refresh after a receive is posted either way.
    EXPECT_EQ(services.Calls(), (QStringList{"pop3 taro count worker own", "refresh"}));
}

// Account 3 carries the plug-in flag and account 1 does not, while services.flags sets the kind
// the frame sees. This lets the table combine a plug-in's answer with the kind to fall back to.
TEST_F(ReceiveBodiesTest, OtherKindsRunTheirBodiesAndAPluginThatDeclinesFallsBack)
{
    PluginAccounts plugins;
    AccountTableServices* previous = SetAccountTableServices(&plugins);
    TheAccountManager().Slot(3)->inUse = 1;
    TheAccountManager().SetAccountFlag(3, true, kFlagPlugin);
    struct Case {
        const char* name;
        bool pluginAccount, pluginHandles;
        int flags;
        QStringList calls;
    };
    // In the last row the plug-in declines and no kind flag is set, so only "plugin" is noted here
    // and the POP3 call appears in the frame's own list. It is the one row where that call is
    // expected.
    const Case cases[] = {
        {"news", false, false, kFlagNews, {"news"}},
        {"board", false, false, kFlagWebBoard, {"board"}},
        {"imap", false, false, kFlagImap4, {"imap"}},
        {"plug-in takes it", true, true, kFlagNews, {"plugin"}},
        {"plug-in declines, news", true, false, kFlagNews, {"plugin", "news"}},
        {"plug-in declines, POP3", true, false, 0, {"plugin"}},
    };
    for (const Case& c : cases) {
        receive.calls.clear();
        services.calls.clear();
        services.flags = c.flags;
        receive.pluginHandles = c.pluginHandles;
        CComInfo job;
        job.accountIndex = c.pluginAccount ? 3 : 1;
        EXPECT_EQ(ReceiveOnWorker(&job, 0, nullptr), 1) << c.name;
        EXPECT_EQ(receive.Calls(), c.calls) << c.name;
        const QStringList frameCalls = services.Calls();
        EXPECT_EQ(frameCalls.contains(u"pop3 taro all worker own"_s), c.flags == 0 && !c.pluginHandles) << c.name;
        EXPECT_TRUE(frameCalls.contains(u"notify %1 1"_s.arg(job.accountIndex))) << c.name;
    }
    // The flag, the slot and the services are put back by hand because plugins is a local object
    // and the account table outlives the test.
    TheAccountManager().SetAccountFlag(3, false, kFlagPlugin);
    TheAccountManager().Slot(3)->inUse = 0;
    SetAccountTableServices(previous);
}

// The list stops at the prompt: no session, no refresh and no notice. The empty user afterwards
// shows that a cancelled prompt leaves nothing remembered.
TEST_F(ReceiveBodiesTest, CancelledLogOnEndsQuietly)
{
    services.logOnOk = false;
    std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
    EXPECT_EQ(ReceiveOnWorker(job.get(), 0, nullptr), 0);
    EXPECT_EQ(services.Calls(), (QStringList{"new job 2", "reset", "log on POP3"}));
    QString user;
    QString password;
    TheAccountManager().GetSessionLogon(2, &user, &password);
    EXPECT_TRUE(user.isEmpty());
}

// The prompt count goes 1, 1, 1, 2. The failing third receive still uses the remembered pair and
// drops it afterwards, so only the fourth has to ask.
TEST_F(ReceiveBodiesTest, AFailedSessionForgetsTheRememberedPairSoTheNextReceiveAsks)
{
    std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
    ReceiveOnWorker(job.get(), 0, nullptr);
    ReceiveOnWorker(job.get(), 0, nullptr);
    EXPECT_EQ(LogOnPrompts(), 1) << "the pair typed once serves the session";
    services.pop3Ok = false;
    EXPECT_EQ(ReceiveOnWorker(job.get(), 0, nullptr), 0);
    EXPECT_EQ(LogOnPrompts(), 1) << "the failed session still used the remembered pair";
    services.pop3Ok = true;
    ReceiveOnWorker(job.get(), 0, nullptr);
    EXPECT_EQ(LogOnPrompts(), 2);

    // A pair stored with the account is used as it is and never remembered.
    TheAccountManager().Slot(2)->userId = u"stored"_s;
    TheAccountManager().Slot(2)->password = u"storedpass"_s;
    // Clears the pair left by the receives above. Otherwise the last check could not tell a
    // remembered stored pair from the old typed one.
    TheAccountManager().SetSessionLogon(2, QString(), QString());
    services.calls.clear();
    ReceiveOnWorker(job.get(), 0, nullptr);
    EXPECT_TRUE(services.Calls().contains("pop3 stored all worker own"));
    EXPECT_EQ(LogOnPrompts(), 0);
    QString user;
    QString password;
    TheAccountManager().GetSessionLogon(2, &user, &password);
    EXPECT_TRUE(user.isEmpty() && password.isEmpty());
}

// A receive that worked stays a success when the connection is hung up after it, on the job
// thread and inline alike; the hang-up itself still happens.
TEST_F(ReceiveBodiesTest, AutoDisconnectHangsUpWithoutTurningTheResultIntoAFailure)
{
    EnableAutoDisconnectSwitch = 1;
    struct Case {
        const char* name;
        bool inlineRun;
        int partOfTour;
        bool sessionOk;
        int result;
        int hangUps;
    };
    // A hang-up is due after success and failure alike. The tour row expects 0, because a job that
    // is part of a tour must not cut the line the other accounts still use.
    const Case cases[] = {
        {"thread, success", false, 0, true, 1, 1},        {"thread, failure", false, 0, false, 0, 1},
        {"inline, success", true, 0, true, 1, 1},         {"inline, failure", true, 0, false, 0, 1},
        {"thread, part of a tour", false, 1, true, 1, 0},
    };
    for (const Case& c : cases) {
        dialup.hangUps = 0;
        services.pop3Ok = c.sessionOk;
        // With the switch at 0 StartReceive runs the body inline and returns its result, so it can
        // be compared directly with the worker's.
        WorkerThreadSwitch = c.inlineRun ? 0 : 1;
        std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
        job->dataFile.dialup.autoDisconnect = 1;
        int newMail = 0;
        int* count = c.partOfTour ? &newMail : nullptr;
        // Only the chosen branch is evaluated, so the job is moved into the frame for the inline
        // rows and stays owned here for the worker rows.
        const int result = c.inlineRun ? frame->StartReceive(std::move(job), 0, nullptr, nullptr)
                                       : ReceiveOnWorker(job.get(), c.partOfTour, count);
        QCoreApplication::processEvents();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dialup.hangUps.load(), c.hangUps) << c.name;
    }
}

TEST_F(ReceiveBodiesTest, ChosenMessagesGoToTheirKindsClient)
{
    // Called directly on the test's thread, which is why the note ends in "ui" and not "worker".
    // The IMAP call gets the same user from the pair remembered by the first one.
    std::unique_ptr<CComInfo> job(services.NewAccountInfo(2));
    const QStringList chosen{u"uid1"_s};
    frame->ReceiveChosenMessages(job.get(), &chosen);
    EXPECT_TRUE(services.Calls().contains("pop3 taro chosen ui"));

    services.flags = kFlagImap4;
    frame->ReceiveChosenMessages(job.get(), &chosen);
    EXPECT_EQ(receive.Calls(), QStringList{"imap chosen taro"});

    // While a tour runs the chosen messages wait.
    services.calls.clear();
    // With the flag up the call may only beep. The empty call list shows that it neither asked for
    // a log-on nor opened a session.
    TourReceiveFlag = 1;
    frame->ReceiveChosenMessages(job.get(), &chosen);
    EXPECT_EQ(services.beeps, 1);
    EXPECT_TRUE(services.Calls().isEmpty());
}

// ---- The receive tour pass ----

// Job bodies of a tour: each account's body waits until released and reports what the test
// scripted for it.
class TourBodies : public FakeJobBodies {
public:
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<int> started{0};
    std::atomic<bool> releaseAll{false};
    // One release word for each account index lets a test end a chosen body while the others go on
    // waiting.
    std::array<std::atomic<bool>, kMaxAccounts> release{};
    std::map<int, int> newMail;
    std::map<int, int> results;
    // The account whose body reports a connection; with -1 no body does, since no account has that
    // index.
    int connectingAccount = -1;

    int ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int*) override
    {
        const int account = job->accountIndex;
        EXPECT_EQ(partOfTour, 1);
        const int now = ++running;
        // Raises the maximum without a lock. If another body changes it first, the failed exchange
        // reloads most and the loop compares again: with now 2 and a reloaded 3 it ends and keeps
        // the 3.
        int most = mostRunning;
        while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
        }
        Note(u"start %1"_s.arg(account));
        ++started;
        if (account == connectingAccount && job->connectedWord) {
            // The pause gives a tour that does not wait for the connection time to start the next
            // account too early. The note is written before the word is set, so "connected" comes
            // before any start the word allows.
            QThread::msleep(30);
            Note(u"connected %1"_s.arg(account));
            *job->connectedWord = 1;
        }
        // The body spins until its own word or releaseAll is set, so a test that sets neither
        // would leave the pass waiting for its jobs.
        while (!releaseAll && !release[account])
            QThread::msleep(1);
        // Accounts a test did not script report no new mail and a result of 1. The count check
        // comes first so that the lookup does not insert an entry into a map other bodies are
        // reading.
        if (newMailCount)
            *newMailCount = newMail.count(account) ? newMail[account] : 0;
        // Lowered before the return, so a body started because this one ended is not counted as
        // running beside it.
        --running;
        return results.count(account) ? results[account] : 1;
    }
};

class ReceiveTourTest : public ReceiveBodiesTest {
protected:
    void SetUp() override
    {
        ReceiveBodiesTest::SetUp();
        previousBodies_ = SetJobBodies(&tourBodies);
    }
    void TearDown() override
    {
        // The bodies must be released before the wait for their threads, or the wait would never
        // end after a test that left one held. Posted messages are handled next, while the fake
        // bodies are still installed.
        tourBodies.releaseAll = true;
        WaitForJobThreads();
        QCoreApplication::processEvents();
        SetJobBodies(previousBodies_);
        ReceiveBodiesTest::TearDown();
    }
    void RunPass() { frame->RunReceiveTourPass(services.NewAccountInfo(2)); }

    TourBodies tourBodies;
    JobBodies* previousBodies_ = nullptr;
};

// Polls with short sleeps and answers false once the limit has passed. It pumps no messages, so it
// suits a helper thread, not the thread the frame runs on.
template <typename Done>
bool WaitFor(Done done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QThread::msleep(1);
    return done();
}

TEST_F(ReceiveTourTest, ThreeThreadsStartThreeAccountsThenOneForEachThatEnds)
{
    SimThreadCount = 3;
    // No body here reports a connection, so waiting for the first one would hold back the other
    // two.
    WaitConnectDone = 0;
    receive.tourAccounts = {0, 1, 2, 3, 4};
    std::atomic<int> firstWave{0};
    std::atomic<int> afterOneEnded{0};
    // RunPass keeps the test's thread busy until the tour ends, so a second thread has to watch
    // the bodies and release them.
    std::thread controller([&] {
        WaitFor([&] { return tourBodies.started == 3; });
        // Leaves time for a fourth account to start wrongly; reading the count at once would find
        // 3 even then. The same pause after the first release looks for a fifth.
        QThread::msleep(50);
        firstWave = tourBodies.started.load();
        tourBodies.release[0] = true;
        WaitFor([&] { return tourBodies.started == 4; });
        QThread::msleep(50);
        afterOneEnded = tourBodies.started.load();
        tourBodies.releaseAll = true;
    });
    RunPass();
    controller.join();
    EXPECT_EQ(firstWave.load(), 3);
    EXPECT_EQ(afterOneEnded.load(), 4);
    EXPECT_EQ(tourBodies.started.load(), 5);
    EXPECT_EQ(tourBodies.mostRunning.load(), 3);
    EXPECT_EQ(TourReceiveFlag.load(), 0);
    // The flag scope must enclose the whole tour, so its begin and end are the first and last
    // calls noted.
    EXPECT_EQ(receive.Calls().first(), "imap flags begin");
    EXPECT_EQ(receive.Calls().last(), "imap flags end");
}

TEST_F(ReceiveTourTest, WithWaitConnectDoneTheSecondAccountStartsOnceTheFirstHasConnected)
{
    SimThreadCount = 2;
    tourBodies.releaseAll = true;
    receive.tourAccounts = {5, 6};
    // Account 5 notes its connection before it sets the word, so the order of the three notes
    // proves that account 6 waited for it.
    tourBodies.connectingAccount = 5;
    RunPass();
    EXPECT_EQ(tourBodies.Ran(), (QStringList{"start 5", "connected 5", "start 6"}));

    // A first job that ends without ever connecting (its log-on was cancelled) lets the rest go.
    tourBodies.ran.clear();
    // No body sets the connected word now, so only the end of account 5 can let account 6 start.
    tourBodies.connectingAccount = -1;
    tourBodies.results[5] = 0;
    RunPass();
    EXPECT_EQ(tourBodies.Ran(), (QStringList{"start 5", "start 6"}));
}

TEST_F(ReceiveTourTest, ResultDialogOnlyWhenSomeAccountGotNewMail)
{
    tourBodies.releaseAll = true;
    receive.tourAccounts = {1, 4, 7};
    RunPass();
    EXPECT_TRUE(windows.results.empty());

    tourBodies.newMail[4] = 3;
    RunPass();
    ASSERT_EQ(windows.results.size(), 1u);
    // Counts and accounts run in parallel, and accounts without mail keep their place: the 3 at
    // index 1 belongs to account 4.
    EXPECT_EQ(windows.results[0].counts, (std::vector<int>{0, 3, 0}));
    EXPECT_EQ(windows.results[0].accounts, (std::vector<int>{1, 4, 7}));

    // Hidden in the tray it stays quiet unless told otherwise.
    receive.inTray = true;
    // SetUp left SkipTRCheckPopupOnTray at 1, so the dialog count stays at 1 although account 4
    // has new mail again. With the setting at 0 the same pass adds a second result.
    RunPass();
    EXPECT_EQ(windows.results.size(), 1u);
    SkipTRCheckPopupOnTray = 0;
    RunPass();
    EXPECT_EQ(windows.results.size(), 2u);
}

TEST_F(ReceiveTourTest, WithOneThreadAFailedAccountAsksWhetherToGoOn)
{
    tourBodies.releaseAll = true;
    receive.tourAccounts = {1, 2, 3};
    tourBodies.results[2] = 0;
    // Answers the question raised by account 2's failure with No, so account 3 never starts.
    boxes.queueAnswer(platform::IDNO);
    RunPass();
    EXPECT_EQ(tourBodies.Ran(), (QStringList{"start 1", "start 2"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], u"続行して、次のアカントから受信しますか？"_s);

    tourBodies.ran.clear();
    // With error boxes off the tour goes on without asking. The box count stays at 1, the one from
    // the first pass.
    DoNotOpenErrorBoxForTR = 1;
    RunPass();
    EXPECT_EQ(tourBodies.Ran(), (QStringList{"start 1", "start 2", "start 3"}));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ReceiveTourTest, WhileAMacroIsRecordedTheTourStillSeesItsJobsEnd)
{
    services.recording = true;
    tourBodies.releaseAll = true;
    tourBodies.newMail[1] = 2;
    receive.tourAccounts = {1};
    // Should the pass never see its job end, the program's end stops it instead of the test hanging.
    QTimer endOfProgram;
    endOfProgram.setSingleShot(true);
    QObject::connect(&endOfProgram, &QTimer::timeout, [] { platform::PostQuitMessage(1); });
    endOfProgram.start(5000);
    RunPass();
    endOfProgram.stop();
    // Read before it is cleared, because the check below needs to know whether the timer fired.
    // The quit message must not stay behind for later tests.
    const bool quit = platform::QuitMessagePosted();
    platform::ClearQuitMessage();
    EXPECT_FALSE(quit);
    EXPECT_EQ(TourDoneWords[0].load(), -1);
    EXPECT_EQ(windows.results.size(), 1u);
}

TEST_F(ReceiveTourTest, AnAccountWhoseRootCannotBeSelectedIsSkipped)
{
    class RootlessTree : public FakeReceiveServices {
    public:
        int SelectAccountRoot(int accountIndex) override { return accountIndex == 8 ? 0 : 1; }
    } tree;
    // Account 8 cannot be selected and account 9 can, so a lone "start 9" shows that the tour
    // skipped one account and did not stop there.
    tree.tourAccounts = {8, 9};
    SetReceiveServices(&tree);
    AcForTimerReceiving = 1;
    tourBodies.releaseAll = true;
    RunPass();
    EXPECT_EQ(tourBodies.Ran(), QStringList{"start 9"});
    // The local tree dies at the end of this test, so the fixture's fake has to be back before
    // that.
    SetReceiveServices(&receive);
}

// ---- The new-mail pop-up ----

class NewMailPopupTest : public ReceiveBodiesTest {
protected:
    void SetUp() override
    {
        ReceiveBodiesTest::SetUp();
        // The message ring and the new-mail counts are global, so they are cleared before and
        // after each test here; left-over rows would change the row numbers the tests check.
        ResetReceivedMessageRecords(true);
    }
    void TearDown() override
    {
        ResetReceivedMessageRecords(true);
        for (int i = 0; i < kMaxAccounts; ++i)
            TheMailManager().SetAccountNewMailCount(i, 0);
        ReceiveBodiesTest::TearDown();
    }
    // A receive of count messages for the account: the ring and the count, as the store leaves them.
    static void Received(int account, int count, const QString& tag)
    {
        // Empties the ring before filling it, so each notice carries only this receive's rows. Tag
        // "a" with count 3 gives the senders a0, a1 and a2, oldest first.
        ResetReceivedMessageRecords(false);
        for (int i = 0; i < count; ++i)
            AddReceivedMessageRecord(tag + QString::number(i), u"件名"_s + QString::number(i),
                                     u"/data/Account%1/inbox.ctx"_s.arg(account + 1), i, QString());
        TheMailManager().SetAccountNewMailCount(account, count);
    }
    // Insists on a result of 1, so a test that expects the pop-up to be refused has to call the
    // frame directly.
    void Notice(int account) { EXPECT_EQ(frame->ShowNewMailPopup(&account, 1), 1); }
};

TEST_F(NewMailPopupTest, TwoNoticesMergeIntoOnePopupWithASeparatorRow)
{
    Received(1, 3, "a");
    Notice(1);
    ASSERT_TRUE(windows.popup);
    EXPECT_EQ(windows.popup->rows.size(), 3u);
    EXPECT_EQ(windows.popup->rows[0].sender, "a2") << "newest first";

    Received(1, 2, "b");
    Notice(1);
    // Two new rows, one separator and three earlier rows make 6, in the order b1, b0, separator,
    // a2, a1, a0. The separator is the row with number -1 and empty texts. The news count is the
    // latest receive's 2, while the total adds up to 3 + 2 = 5.
    const NewMailPopupContent& merged = *windows.popup;
    ASSERT_EQ(merged.rows.size(), 6u);
    EXPECT_EQ(merged.rows[1].sender, "b0");
    EXPECT_EQ(merged.rows[2].number, -1);
    EXPECT_TRUE(merged.rows[2].sender.isEmpty() && merged.rows[2].subject.isEmpty());
    EXPECT_EQ(merged.rows[3].sender, "a2");
    EXPECT_EQ(merged.news[1], 2);
    EXPECT_EQ(merged.totals[1], 5);
    EXPECT_EQ(merged.replacementCount, 1);
    // Merging does not edit the open pop-up: it is closed and a new one is made with the joined
    // rows.
    EXPECT_EQ(windows.popupsMade, 2);
}

TEST_F(NewMailPopupTest, MergedPopupNeverHoldsMoreThan200Rows)
{
    struct Case {
        const char* name;
        int earlier, later;
        size_t rows;
        int separatorAt;
    };
    // New rows come first and are kept whole. With 150 earlier and 100 new there is room for the
    // separator at index 100 and 99 earlier rows. With 200 new nothing else fits, so no separator
    // is expected (-1). With 199 new the separator takes index 199 and no earlier row follows.
    const Case cases[] = {
        {"room for some earlier rows", 150, 100, 200, 100},
        {"new rows fill it", 5, 200, 200, -1},
        {"199 new rows leave room for the separator only", 10, 199, 200, 199},
    };
    for (const Case& c : cases) {
        // Without this the rows of the case before would be merged into the new one and the counts
        // would be wrong.
        windows.popup.reset();
        Received(2, c.earlier, "a");
        Notice(2);
        Received(2, c.later, "b");
        Notice(2);
        ASSERT_TRUE(windows.popup) << c.name;
        EXPECT_EQ(windows.popup->rows.size(), c.rows) << c.name;
        int separator = -1;
        for (size_t i = 0; i < windows.popup->rows.size(); ++i) {
            if (windows.popup->rows[i].number == -1)
                separator = static_cast<int>(i);
        }
        EXPECT_EQ(separator, c.separatorAt) << c.name;
    }
}

TEST_F(NewMailPopupTest, APopupThatStaysOpenIsNotDoubled)
{
    Received(1, 1, "a");
    Notice(1);
    windows.refuseToClose = true;
    Received(1, 1, "b");
    // The temporary array lives until the whole call has returned, so its pointer stays valid for
    // the frame. The result is 0 because the old pop-up is still open after the frame tried to
    // close it.
    EXPECT_EQ(frame->ShowNewMailPopup(std::array{1}.data(), 1), 0);
    EXPECT_EQ(windows.popupsMade, 1);
}

TEST_F(NewMailPopupTest, TourNoticesCloseByTheTourRule)
{
    // The two pairs get different numbers, so the closing values in the pop-up show which pair was
    // used: 2 and 9 while the tour flag is up, 1 and 3 once it is down.
    NmpClosingType = 1;
    NmpClosingSec = 3;
    NmpTRClosingType = 2;
    NmpTRClosingSec = 9;
    Received(1, 1, "a");
    TourReceiveFlag = 1;
    Notice(1);
    TourReceiveFlag = 0;
    EXPECT_EQ(windows.popup->closingType, 2);
    EXPECT_EQ(windows.popup->closingSeconds, 9);
    Notice(1);
    EXPECT_EQ(windows.popup->closingType, 1);
    EXPECT_EQ(windows.popup->closingSeconds, 3);
    // These four settings are not among the fixture's scoped ones, so the test sets them by hand
    // for the tests that follow.
    NmpClosingType = NmpTRClosingType = 0;
    NmpClosingSec = NmpTRClosingSec = 3;
}

// ---- Messages posted to the frame ----

ComErrorReport LastReport;
// Keeps a copy, since the report is passed by reference and the checks read it after the dialog
// call has returned.
void KeepReport(const ComErrorReport& report)
{
    LastReport = report;
}

TEST_F(ReceiveBodiesTest, ComErrorMessageShowsTheDialogWithItsFourTexts)
{
    SetComErrorDialog(&KeepReport);
    // The hook runs the request's own function when it has one, so the dialog call reaches
    // KeepReport instead of being answered without being run.
    platform::ModalHook previous = platform::SetModalHook(
        [](const platform::ModalRequest& request) { return request.run ? request.run() : platform::IDOK; });
    // The array is on the heap because only its address travels in the message. It must still
    // exist when the frame handles the message, after the worker has ended.
    auto* texts = new QString[4]{u"受信エラーが発生しました。"_s, u"Pop3ﾛｸﾞ(&P)"_s, u"+OK ready\r\n"_s,
                                 u"Connect pop 110\r\n"_s};
    // Posted from another thread, as a receive job would do it. The join makes sure the message is
    // queued before processEvents looks for it.
    std::thread worker([texts] { platform::PostFrameMessage(WM_SHOW_COM_ERROR, 0, reinterpret_cast<qintptr>(texts)); });
    worker.join();
    QCoreApplication::processEvents();
    platform::SetModalHook(previous);
    SetComErrorDialog(nullptr);
    // The order in the array is fixed: message, log label, protocol log, socket log. Four
    // different texts make any swap show up.
    EXPECT_EQ(LastReport.message, u"受信エラーが発生しました。"_s);
    EXPECT_EQ(LastReport.logLabel, u"Pop3ﾛｸﾞ(&P)"_s);
    EXPECT_EQ(LastReport.protocolLog, u"+OK ready\r\n"_s);
    EXPECT_EQ(LastReport.socketLog, u"Connect pop 110\r\n"_s);
}

}  // namespace
