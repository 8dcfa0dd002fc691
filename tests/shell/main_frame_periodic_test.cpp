// The one-second tick, the periodic receive's due rule and countdown, its command and the
// patrol receive command. The tick reads the clock a test sets; the receives run inline or on
// worker threads against fake POP3 sessions.

#include "frame_fakes.h"

#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "mail/store_received.h"
#include "platform/messages.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"
#include "transport/rsv_manager.h"
#include "transport/smtp_client.h"

#include <QRegularExpression>
#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Compared as a whole string: the inline tour test counts how many message boxes carried exactly
// this text, so a change in the program's wording has to be repeated here.
const QString kContinueQuestion = u"続行して、次のアカントから受信しますか？"_s;

// Stands in front of the frame: keeps the commands and scheduled-send starts that the tick posts
// and hands every other message (the countdown's) on to the frame.
class PostedToFrame : public QObject {
public:
    // Not owned. The fixture sets it before this object becomes the receiver, because event()
    // forwards through it without a null check.
    CMainFrame* frame = nullptr;
    // Message number and wParam of each kept message, in the order of arrival. Nothing here
    // empties the list, so a test clears it before the ticks it wants to count.
    QList<std::pair<unsigned, quintptr>> kept;

    // Kept commands are not run, so a tick's decision to receive can be counted without a receive
    // taking place. TakeLParam() is called just for a message that is handed on, since that call
    // passes the parameter to the frame. Events of another type go to QObject as usual.
    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        if (message->message() == WM_COMMAND || message->message() == WM_START_SCHEDULED_SEND)
            kept << std::pair{message->message(), message->wParam()};
        else
            frame->OnFrameMessage(message->message(), message->wParam(), message->TakeLParam());
        return true;
    }
    // Counts exact pairs, so a kept scheduled-send start or another command does not add to it.
    int Receives() const { return int(kept.count({WM_COMMAND, CMainFrame::ID_PERIODIC_RECEIVE_TICK})); }
};

// The scheduled-send manager's answer on every tick, and how often it was asked.
std::atomic<int> DueAccount{-1};
// Atomic like DueAccount. SetUp puts it back to 0, and a test that wants the checks of certain
// ticks alone zeroes it again just before them.
std::atomic<int> DueChecks{0};
// Installed through SetDueAccountCheck. It reads file-level variables because a free function has
// no fixture to look into. With DueAccount at -1 the ticks find no send to start; with 3 they post
// WM_START_SCHEDULED_SEND for account 3.
int CountedDueAccount()
{
    ++DueChecks;
    return DueAccount;
}

// The folder tree's tour lists.
class TourLists : public ReceiveServices {
public:
    // Accounts for the patrol receive, in the order the tour is to take them. Left empty, the
    // patrol command falls back to the current account.
    std::vector<int> tourAccounts;
    // The same for the periodic receive, handed out by the "second" list function below.
    std::vector<int> periodicAccounts;
    bool FolderTreeExists() override { return true; }
    // Writes into the caller's array and returns the number written. No size is passed in, so the
    // array must have room for the whole list a test sets.
    int GetTourAccountsInTreeOrder(int* accounts) override
    {
        std::copy(tourAccounts.begin(), tourAccounts.end(), accounts);
        return int(tourAccounts.size());
    }
    int GetSecondTourAccountsInTreeOrder(int* accounts) override
    {
        std::copy(periodicAccounts.begin(), periodicAccounts.end(), accounts);
        return int(periodicAccounts.size());
    }
};

// POP3 sessions that fail for the chosen accounts and may store new mail; the follow-up steps
// noted with the timer-action word they ran under.
class PeriodicServices : public FakeFrameServices, public PeriodicReceiveServices {
public:
    // Account indexes whose session reports failure. A listed account is still noted as received,
    // so a test can see that it was tried.
    std::set<int> failing;
    // While set, each session raises NewMailArrivedFlag, including one that then fails.
    bool storeNewMail = false;
    bool listBusy = false;

    // Notes the account before anything else, so the order of the "receive" notes is the order of
    // the tour. The base fake is called for its own record of the session and its result is
    // dropped; the return value comes from the failing set alone, 0 for failure and 1 for success.
    int ReceiveAllMail(bool onGlobalClient, CComInfo* job, const QString& host, int port, const QString& user,
                       const QString& password) override
    {
        Note(u"receive %1"_s.arg(job->accountIndex));
        if (storeNewMail)
            NewMailArrivedFlag = 1;
        FakeFrameServices::ReceiveAllMail(onGlobalClient, job, host, port, user, password);
        return failing.count(job->accountIndex) ? 0 : 1;
    }
    bool MessageListBusy() override { return listBusy; }
    // The flag is read while the step runs, so the note "macro 巡回後 1" proves that TimerActionFlag
    // was up during the macro. Looking after the command has returned would show 0.
    void RunMacro(const QString& name) override { Note(u"macro %1 %2"_s.arg(name).arg(TimerActionFlag.load())); }
    void NotifyPluginsOfNewMail() override { Note(u"plug-ins %1"_s.arg(TimerActionFlag.load())); }
};

// The receive and auto-forward bodies of worker threads: what ran, and the receiving window
// setting the receive saw.
class NotingBodies : public FakeJobBodies {
public:
    // Stays -1 until a body has run, which keeps "no receive took place" apart from a setting of
    // 0.
    std::atomic<int> receivingBoxInBody{-1};
    // Copies DisplayReceivingBox from inside the body, because a tour of several jobs changes the
    // setting just for its own duration and the test thread sees it restored afterwards. The note
    // ends with partOfTour, so "receive 4 1" is account 4 received as part of a tour.
    int ReceiveAccount(CComInfo* job, int partOfTour, int*, int*) override
    {
        receivingBoxInBody = DisplayReceivingBox;
        Note(u"receive %1 %2"_s.arg(job->accountIndex).arg(partOfTour));
        return 1;
    }
    int AutoForwardBody(CComInfo* job) override
    {
        Note(u"auto forward %1"_s.arg(job->accountIndex));
        return 1;
    }
};

// Fixture for the tick and the two receive commands. A test drives the tick by hand with Tick();
// what the tick posts ends up in posted.kept, while commands are run by calling the frame
// directly. Inline receives leave their notes in periodic, threaded ones in threadBodies.
class PeriodicTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // One object plays the frame services, the POP3 sessions and the follow-up steps, so their
        // notes share one list and their order can be compared.
        SetFrameServices(&periodic);
        SetPop3Sessions(&periodic);
        SetJobBodies(&threadBodies);
        // The setters return what was installed before. TearDown puts it back, since the fakes are
        // members of this fixture and end with it.
        previousFollowUp_ = SetPeriodicReceiveServices(&periodic);
        previousTree_ = SetReceiveServices(&tree);
        previousDueCheck_ = CMainFrame::SetDueAccountCheck(&CountedDueAccount);
        DueAccount = -1;
        DueChecks = 0;
        // The countdown goes to the status bar the frame makes; the tests tick it themselves.
        ASSERT_EQ(frame->OnCreate(), 0);
        // Without this the real one-second timer could add ticks whenever a test runs the event
        // loop, and the exact tick counts below would drift.
        frame->KillTimer(CMainFrame::kTickTimer);
        posted.frame = frame.get();
        platform::SetMainFrameReceiver(&posted);
        // The settings are globals, so each test starts from the same plain state: mode off,
        // free-running interval of 30 minutes, no night interval, no refused hours, no macro and
        // no auto-forward.
        TimerReceiving = 0;
        ByBaseTime = 0;
        IntervalMinutes = 30;
        ShorterTMBaseSecFlag = 0;
        TRShorterForTelepho = 0;
        DisableTRForOffLine = 0;
        DisableTRForTheTime = 0;
        TrOnlyCheck = 0;
        SimThreadCount = 1;
        WaitConnectDone = 0;
        DoNotOpenErrorBoxForTR = 0;
        AcForTimerReceiving = 0;
        AcForTourReceiving = 0;
        EnAutoFwd = 0;
        EnableTRMacro = 0;
        RunTRMacroAlways = 0;
        TRMacroName.clear();
        EnNewMailPopup = 0;
        TRPopupForNewMail = 0;
        NewMailArrivedFlag = 0;
    }
    void TearDown() override
    {
        // Threads first, then their posted messages: both still need the fakes and the receiver
        // that the following lines take away.
        WaitForJobThreads();
        QCoreApplication::processEvents();
        // The receiver must leave posted before the fixture's members are destroyed, or a later
        // message would go to a dead object.
        platform::SetMainFrameReceiver(frame.get());
        CMainFrame::SetDueAccountCheck(previousDueCheck_);
        SetReceiveServices(previousTree_);
        SetPeriodicReceiveServices(previousFollowUp_);
        CommunicatingFlag = 0;
        TimerActionFlag = 0;
        ListOperationFlag = 0;
        FrameOperationFlag = 0;
        AutoForwardRunningFlag = 0;
        NewMailArrivedFlag = 0;
        FrameFixture::TearDown();
    }

    // The clock is set first because the tick reads it. Running the event loop afterwards delivers
    // what the tick posted: commands into posted.kept, the countdown text through the frame to its
    // pane. Without that a test would look at the pane of the tick before.
    void Tick(const QDateTime& at)
    {
        clock.SetNow(at);
        frame->OnTimerTick(CMainFrame::kTickTimer);
        QCoreApplication::processEvents();
    }
    // The date is fixed and has no meaning of its own; the timing test moves on to following days
    // from it.
    static QDateTime At(const char* time) { return QDateTime(QDate(2026, 12, 15), QTime::fromString(time)); }
    // Just the accounts noted by PeriodicServices, in tour order. Threaded receives note theirs in
    // threadBodies and do not show up here.
    QStringList Receives() { return periodic.Calls().filter(QRegularExpression(u"^receive "_s)); }

    FakeClock clock{At("10:00:00")};
    PeriodicServices periodic;
    NotingBodies threadBodies;
    TourLists tree;
    PostedToFrame posted;
    PeriodicReceiveServices* previousFollowUp_ = nullptr;
    ReceiveServices* previousTree_ = nullptr;
    CMainFrame::DueAccountCheck previousDueCheck_ = nullptr;
    // Initialised when the fixture is constructed, which is before SetUp overwrites the settings,
    // so these hold the values from before the test. A setting newly changed by a test belongs in
    // this list too.
    const ScopedSetting<int> timerReceiving_{TimerReceiving}, byBaseTime_{ByBaseTime}, interval_{IntervalMinutes},
        shortUnit_{ShorterTMBaseSecFlag}, night_{TRShorterForTelepho}, nightInterval_{TRIntmForTelepho},
        offline_{DisableTRForOffLine}, hours_{DisableTRForTheTime}, hoursFrom_{DisableTRStartH},
        hoursTo_{DisableTREndH}, onlyCheck_{TrOnlyCheck}, simThreads_{SimThreadCount}, waitConnect_{WaitConnectDone},
        noErrorBox_{DoNotOpenErrorBoxForTR}, timerRoot_{AcForTimerReceiving}, tourRoot_{AcForTourReceiving},
        autoForward_{EnAutoFwd}, forwardFrom_{AutoFwdFromAindex}, macro_{EnableTRMacro}, macroAlways_{RunTRMacroAlways},
        receivingBox_{DisplayReceivingBox}, popup_{EnNewMailPopup}, tourPopup_{TRPopupForNewMail};
    const ScopedSetting<QString> macroName_{TRMacroName};
};

// ---- The due rule, its countdown and the hours, over the test's clock ----

enum class Work { None, Communicating, PeriodicTour };

// One stretch of ticks and what must hold at its end. The receives are summed over the stretch,
// while the pane is read once, after the last tick. The work flag is up during every tick of the
// stretch.
struct Step {
    const char* at;    // the first tick's time (a time before the last one is on the next day); null: one second on
    int ticks;         // ticks one second apart
    int receives;      // periodic receives posted by these ticks
    const char* pane;  // the countdown pane after them
    Work work = Work::None;
};

// Settings and steps of one run of the mode, from switching on to switching off. The steps build
// on each other: the count and the time carry over from one to the next.
struct TimingCase {
    const char* name;
    int byBaseTime;
    int interval;
    const char* switchedOnAt;
    std::vector<Step> steps;
    int shortUnit = 0;
    int nightInterval = -1;  // -1: no night interval
    int noReceiveFrom = -1;  // with noReceiveTo: hours without periodic receive; -1: none
    int noReceiveTo = -1;
};

TEST_F(PeriodicTest, TheDueRuleAndTheCountdownFollowTheClock)
{
    // Free-running cases count ticks: interval 5 is 300 of them, written as 1 + 298 + 1, and in
    // ten-second units 5 × 10 = 50. After other work the count starts anew, so 59 + 1 ticks
    // follow; a running periodic receive merely holds it, so 30 before and 30 after make the 60.
    // Hour-aligned cases go by the clock, which is why their steps may jump: with interval 7 the
    // last minute in the hour is 8 × 7 = 56, and the next is :00.
    const TimingCase cases[] = {
        {"hour-aligned 15 falls due at :00, :15, :30 and :45",
         1,
         15,
         "10:14:50",
         {{"10:14:59", 1, 0, "00:01"},
          {"10:15:00", 1, 1, ""},
          {"10:15:01", 1, 0, "00:15"},
          {"10:29:59", 1, 0, "00:01"},
          {"10:30:00", 1, 1, ""},
          {"10:45:00", 1, 1, ""},
          {"11:00:00", 1, 1, ""}}},
        {"hour-aligned 20: at 10:07:30 the pane shows 00:13",
         1,
         20,
         "10:07:00",
         {{"10:07:30", 1, 0, "00:13"}, {"10:20:00", 1, 1, ""}, {"10:40:00", 1, 1, ""}, {"11:00:00", 1, 1, ""}}},
        {"hour-aligned 7: :56 and then :00, four minutes later, which the pane counts down to",
         1,
         7,
         "10:55:30",
         {{"10:56:00", 1, 1, ""},
          {"10:57:00", 1, 0, "00:03"},
          {"10:59:30", 1, 0, "00:01"},
          {"11:00:00", 1, 1, ""},
          {"11:07:00", 1, 1, ""}}},
        {"hour-aligned 0 is a whole hour",
         1,
         0,
         "10:20:00",
         {{"10:30:00", 1, 0, "00:30"},
          {"10:59:59", 1, 0, "00:01"},
          {"11:00:00", 1, 1, ""},
          {"11:15:00", 1, 0, "00:45"}}},
        {"a tick that passes over second 0 starts the receive once in that minute",
         1,
         15,
         "10:14:58",
         {{"10:14:59", 1, 0, "00:01"},
          {"10:15:01", 1, 1, ""},
          {"10:15:02", 58, 0, "00:15"},
          {"10:16:00", 1, 0, "00:14"}}},
        {"switched on inside an aligned minute: the next aligned minute",
         1,
         15,
         "10:15:20",
         {{"10:15:21", 1, 0, "00:15"}, {"10:30:00", 1, 1, ""}}},
        {"free-running 5: the 300th tick",
         0,
         5,
         "10:00:00",
         {{"10:00:01", 1, 0, "00:05"}, {nullptr, 298, 0, "00:01"}, {nullptr, 1, 1, ""}, {nullptr, 1, 0, "00:05"}}},
        {"free-running 5 in ten-second units: the 50th tick",
         0,
         5,
         "10:00:00",
         {{"10:00:01", 49, 0, "00:01"}, {nullptr, 1, 1, ""}},
         1},
        {"free-running 0 is a whole hour, not every tick",
         0,
         0,
         "10:00:00",
         {{"10:00:01", 1, 0, "01:00"}, {nullptr, 3598, 0, "00:01"}, {nullptr, 1, 1, ""}}},
        {"the night interval from 23:00 to 07:59",
         1,
         15,
         "22:14:00",
         {{"22:15:00", 1, 1, ""},
          {"23:15:00", 1, 0, "00:45"},
          {"00:00:00", 1, 1, ""},
          {"07:15:00", 1, 0, "00:45"},
          {"08:15:00", 1, 1, ""}},
         0,
         60},
        {"no periodic receive from 22 to 6: the pane is blank, the command refuses",
         1,
         60,
         "21:30:00",
         {{"21:59:00", 1, 0, "00:01"},
          {"22:00:00", 1, 1, ""},
          {"23:30:00", 1, 0, ""},
          {"05:00:00", 1, 1, ""},
          {"05:59:00", 1, 0, ""},
          {"06:00:00", 1, 1, ""},
          {"06:10:00", 1, 0, "00:50"}},
         0,
         -1,
         22,
         6},
        {"the same first and last hour takes no hour away",
         1,
         60,
         "08:59:30",
         {{"09:10:00", 1, 0, "00:50"}, {"10:00:00", 1, 1, ""}},
         0,
         -1,
         9,
         9},
        {"other work restarts the count: a full interval after it",
         0,
         1,
         "10:00:00",
         {{"10:00:01", 30, 0, "00:01"},
          {nullptr, 1, 0, "", Work::Communicating},
          {nullptr, 59, 0, "00:01"},
          {nullptr, 1, 1, ""}}},
        {"other work over an aligned minute: the next one",
         1,
         15,
         "10:14:00",
         {{"10:15:00", 1, 0, "", Work::Communicating}, {"10:15:01", 1, 0, "00:15"}, {"10:30:00", 1, 1, ""}}},
        {"the count waits while a periodic receive runs",
         0,
         1,
         "10:00:00",
         {{"10:00:01", 30, 0, "00:01"},
          {nullptr, 100, 0, "00:01", Work::PeriodicTour},
          {nullptr, 29, 0, "00:01"},
          {nullptr, 1, 1, ""}}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimerReceiving = 0;
        ByBaseTime = c.byBaseTime;
        IntervalMinutes = c.interval;
        ShorterTMBaseSecFlag = c.shortUnit;
        TRShorterForTelepho = c.nightInterval >= 0 ? 1 : 0;
        TRIntmForTelepho = std::max(c.nightInterval, 0);
        DisableTRForTheTime = c.noReceiveFrom >= 0 ? 1 : 0;
        DisableTRStartH = c.noReceiveFrom;
        DisableTREndH = c.noReceiveTo;
        QDateTime now = At(c.switchedOnAt);
        // Set before switching on, because the starting time matters: switched on at 10:15:20, the
        // mode must leave the rest of minute 10:15 alone and wait for 10:30.
        clock.SetNow(now);
        frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
        ASSERT_EQ(TimerReceiving, 1);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at ? step.at : "and on");
            if (step.at) {
                const QTime time = QTime::fromString(step.at);
                // A time earlier than the last tick's means midnight was passed: 00:00:00 after
                // 23:15:00 falls on the next day. An equal time would stay on the same day.
                now = QDateTime(now.date().addDays(time < now.time() ? 1 : 0), time);
            } else {
                now = now.addSecs(1);
            }
            // Both flags are set anew for each step, so a step without work also ends the work of
            // the step before.
            CommunicatingFlag = step.work == Work::Communicating ? 1 : 0;
            TourReceiveFlag = step.work == Work::PeriodicTour ? 1 : 0;
            posted.kept.clear();
            // Advances past the last tick as well: 58 ticks from 10:15:02 end at 10:15:59 but
            // leave now at 10:16:00. The line after the loop takes that second back, so that the
            // next step reckons from the last tick really made.
            for (int i = 0; i < step.ticks; ++i, now = now.addSecs(1))
                Tick(now);
            now = now.addSecs(-1);
            // This is what the tick posted, not what was received. In the case without receives
            // from 22 to 6 the tick at 22:00:00 still posts its command; the refusal belongs to
            // the command and is tested further down.
            EXPECT_EQ(posted.Receives(), step.receives);
            EXPECT_EQ(frame->CountdownPaneText(), QString::fromUtf8(step.pane));
        }
        // Cleared before the mode is switched off, so the next case starts with no work running
        // and its own toggle switches the mode on.
        CommunicatingFlag = 0;
        TourReceiveFlag = 0;
        frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
    }
}

// Receive and send compete for the same tick, and the receive goes first. The send is not lost:
// its account is still due on the next tick, which posts it.
TEST_F(PeriodicTest, ATickStartsOnlyTheReceiveWhenASendIsDueAsWellAndTheSendOnALaterTick)
{
    IntervalMinutes = 1;
    frame->OnTogglePeriodicReceive();
    // Interval 1 is 60 ticks. The loop makes 59 of them, 10:00:01 to 10:00:59, and leaves now at
    // 10:01:00 for the one that falls due.
    QDateTime now = At("10:00:01");
    for (int i = 0; i < 59; ++i, now = now.addSecs(1))
        Tick(now);
    ASSERT_TRUE(posted.kept.isEmpty());
    const unsigned ticksBefore = TimerTickCount;
    DueChecks = 0;
    // Set after the loop, because an account due earlier would have had its send posted by one of
    // the first 59 ticks.
    DueAccount = 3;

    Tick(now);
    EXPECT_EQ(posted.kept, (QList<std::pair<unsigned, quintptr>>{{WM_COMMAND, CMainFrame::ID_PERIODIC_RECEIVE_TICK}}));
    Tick(now.addSecs(1));
    // value() gives a default pair if nothing was posted, so a missing send fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(posted.kept.value(1), (std::pair<unsigned, quintptr>{WM_START_SCHEDULED_SEND, 3}));
    // The due check runs on every tick, the receive's included.
    EXPECT_EQ(DueChecks.load(), 2);
    EXPECT_EQ(TimerTickCount - ticksBefore, 2u);

    // While a periodic receive runs no tick starts a send, with the mode on or off.
    TourReceiveFlag = 1;
    posted.kept.clear();
    Tick(now.addSecs(2));
    frame->OnTogglePeriodicReceive();
    Tick(now.addSecs(3));
    EXPECT_TRUE(posted.kept.isEmpty());
    // The mode is off by now, so the send that follows also shows that scheduled sends do not
    // depend on periodic receive.
    TourReceiveFlag = 0;
    Tick(now.addSecs(4));
    EXPECT_EQ(posted.kept, (QList<std::pair<unsigned, quintptr>>{{WM_START_SCHEDULED_SEND, 3}}));
    // Other timers' ids are not the tick.
    frame->OnTimerTick(7);
    // Two ticks above and three since make 5; the call with id 7 must not have counted.
    EXPECT_EQ(TimerTickCount - ticksBefore, 5u);
}

// Switching off and on must not carry the 30 counted seconds into the new interval, or the first
// receive after a change would come too early.
TEST_F(PeriodicTest, SwitchingTheModeOffClearsThePaneAtOnceAndTwiceRestartsTheCount)
{
    IntervalMinutes = 5;
    frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
    for (int i = 1; i <= 30; ++i)
        Tick(At("10:00:00").addSecs(i));
    ASSERT_EQ(frame->PeriodicCounter(), 30);
    // What the account settings do when the interval changed: off and on again.
    frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
    frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
    EXPECT_EQ(TimerReceiving, 1);
    EXPECT_EQ(frame->PeriodicCounter(), 0);

    frame->DispatchPeriodicCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE);
    EXPECT_EQ(TimerReceiving, 0);
    EXPECT_EQ(frame->CountdownPaneText(), QString());
    // A tick with the mode off must neither count nor write the pane again.
    Tick(At("10:00:31"));
    EXPECT_EQ(frame->CountdownPaneText(), QString());
    EXPECT_EQ(frame->PeriodicCounter(), 0);
}

// Any started minute counts as a whole one, so 90 seconds show 00:02, and 3900 seconds are 65
// minutes, 01:05. The pane stays at 00:01 through the last minute; zero blanks it.
TEST_F(PeriodicTest, TheCountdownIsHoursAndMinutesRoundedUp)
{
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "00:01"}, {60, "00:01"}, {90, "00:02"}, {3900, "01:05"}};
    for (const auto& [seconds, text] : cases) {
        frame->ShowPeriodicCountdown(seconds);
        // The text reaches the pane by a posted message, so it is not there until the event loop
        // has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->CountdownPaneText(), QString::fromUtf8(text)) << seconds;
    }
}

// ---- Command 33193 ----

TEST_F(PeriodicTest, TheReceiveCommandRefusesSilentlyWhileAnyOfItsConditionsHolds)
{
    // Inline, the whole receive is over when the command returns, and its notes can be compared
    // without waiting.
    WorkerThreadSwitch = 0;
    tree.periodicAccounts = {4};
    struct Case {
        const char* name;
        std::function<void()> set;
        bool receives;
    };
    // Each row puts one obstacle in place. The first row has none and shows that the command does
    // receive in this setup, without which the refusals would prove nothing.
    const Case cases[] = {
        {"nothing stands in the way", [] {}, true},
        {"an hour without periodic receive",
         [] {
             DisableTRForTheTime = 1;
             DisableTRStartH = 22;
             DisableTREndH = 6;
         },
         false},
        {"no dial-up connection while the receive waits for one", [] { DisableTRForOffLine = 1; }, false},
        {"its macro or plug-in step runs", [] { TimerActionFlag = 1; }, false},
        {"a message-list operation runs", [] { ListOperationFlag = 1; }, false},
        {"a long frame operation runs", [] { FrameOperationFlag = 1; }, false},
        {"the list is inside an operation of its own", [this] { periodic.listBusy = true; }, false},
        {"the auto-forward start runs", [] { AutoForwardRunningFlag = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 23:00 lies within the hours 22 to 6 of the second row. It does no harm to the others,
        // where DisableTRForTheTime is 0.
        clock.SetNow(At("23:00:00"));
        c.set();
        periodic.calls.clear();
        frame->DispatchPeriodicCommand(CMainFrame::ID_PERIODIC_RECEIVE_TICK);
        // A refusal must come before a job is made, so the absence of the "new job" note is
        // checked as well as that of the receive.
        EXPECT_EQ(periodic.Calls().contains(u"new job 2"_s), c.receives);
        EXPECT_EQ(Receives(), c.receives ? QStringList{"receive 4"} : QStringList{});
        EXPECT_EQ(periodic.beeps, 0);
        // Every obstacle is removed, whichever row set it; one left behind would make the next row
        // refuse for the wrong reason.
        DisableTRForTheTime = 0;
        DisableTRForOffLine = 0;
        TimerActionFlag = 0;
        ListOperationFlag = 0;
        FrameOperationFlag = 0;
        periodic.listBusy = false;
        AutoForwardRunningFlag = 0;
    }
}

// The macro needs a name, no macro already playing, a tour that ran to its end, and new mail or
// the "always" setting. The plug-ins need new mail alone.
TEST_F(PeriodicTest, TheMacroAndPlugInStepsFollowTheReceiveAsTheSettingsSay)
{
    WorkerThreadSwitch = 0;
    EnableTRMacro = 1;
    struct Case {
        const char* name;
        int always;
        bool newMail;
        bool macroPlaying;
        bool secondFailsAndStops;
        const char* macroName;
        QStringList steps;
    };
    // The order of the rows matters: the second expects nothing to follow although the first
    // stored new mail, and no line here clears NewMailArrivedFlag between them. So it also shows
    // that new mail of one receive does not count for the next.
    const Case cases[] = {
        {"new mail: the macro, then the plug-ins", 0, true, false, false, "巡回後", {"macro 巡回後 1", "plug-ins 1"}},
        {"no new mail: nothing follows", 0, false, false, false, "巡回後", {}},
        {"no new mail but always: the macro", 1, false, false, false, "巡回後", {"macro 巡回後 1"}},
        {"a macro being played: only the plug-ins", 0, true, true, false, "巡回後", {"plug-ins 1"}},
        {"no macro name: only the plug-ins", 1, true, false, false, "", {"plug-ins 1"}},
        {"a receive that stopped early: only the plug-ins", 1, true, false, true, "巡回後", {"plug-ins 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunTRMacroAlways = c.always;
        TRMacroName = QString::fromUtf8(c.macroName);
        periodic.storeNewMail = c.newMail;
        periodic.playing = c.macroPlaying;
        tree.periodicAccounts = {4, 5, 6};
        periodic.failing.clear();
        // Account 5 fails and the question whether to go on is answered with No, so account 6 is
        // not tried. Accounts 4 and 5 have raised the new-mail flag by then, which is why the
        // plug-ins are still told.
        if (c.secondFailsAndStops) {
            periodic.failing = {5};
            boxes.queueAnswer(platform::IDNO);
        }
        periodic.calls.clear();
        frame->OnPeriodicReceiveTick();
        const QStringList steps = periodic.Calls().filter(QRegularExpression(u"^(macro|plug-ins) "_s));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(Receives(), c.secondFailsAndStops ? QStringList({"receive 4", "receive 5"})
                                                    : QStringList({"receive 4", "receive 5", "receive 6"}));
        EXPECT_EQ(TimerActionFlag.load(), 0);
    }
}

// The periodic list is left empty, so the auto-forward body is the one body expected to run and no
// receive notes mix in.
TEST_F(PeriodicTest, TheAutoForwardSendStartsAfterAThreadedReceiveForAMailAccountOnly)
{
    EnAutoFwd = 1;
    AutoFwdFromAindex = 6;
    frame->OnPeriodicReceiveTick();
    // The forward runs on a thread of its own, so it is waited for. The event loop then delivers
    // what is still posted before the running flags are checked.
    WaitForJobThreads();
    QCoreApplication::processEvents();
    EXPECT_EQ(threadBodies.Ran(), QStringList{"auto forward 6"});
    EXPECT_EQ(AutoForwardRunningFlag.load(), 0);
    EXPECT_EQ(SendJobFlag.load(), 0);

    threadBodies.ran.clear();
    // The fake now reports the forwarding account as a news account, and the start must be skipped
    // although EnAutoFwd is still 1.
    periodic.flags = kFlagNews;
    frame->OnPeriodicReceiveTick();
    WaitForJobThreads();
    EXPECT_TRUE(threadBodies.Ran().isEmpty());

    // Inline there is no auto-forward start.
    periodic.flags = 0;
    WorkerThreadSwitch = 0;
    frame->OnPeriodicReceiveTick();
    EXPECT_TRUE(threadBodies.Ran().isEmpty());
}

// With one job at a time the receiving window setting stays 1 in the body; with two it is 0 there.
// It must be 1 again when the command returns, since the setting is the user's.
TEST_F(PeriodicTest, ThreadedToursOfSeveralJobsRunWithoutTheReceivingWindowAndGiveItBack)
{
    struct Case {
        const char* name;
        bool patrol;
        int threads;
        int boxInBody;
    };
    const Case cases[] = {
        {"periodic, one job at a time", false, 1, 1},
        {"periodic, two at a time", false, 2, 0},
        {"patrol, two at a time", true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimThreadCount = c.threads;
        DisplayReceivingBox = 1;
        tree.tourAccounts = {4};
        tree.periodicAccounts = {4};
        threadBodies.ran.clear();
        if (c.patrol)
            frame->DispatchPeriodicCommand(CMainFrame::ID_PATROL_RECEIVE);
        else
            frame->DispatchPeriodicCommand(CMainFrame::ID_PERIODIC_RECEIVE_TICK);
        // No wait is needed before this: the command returns after the tour's threads have ended.
        EXPECT_EQ(threadBodies.Ran(), QStringList{"receive 4 1"});
        EXPECT_EQ(threadBodies.receivingBoxInBody.load(), c.boxInBody);
        EXPECT_EQ(DisplayReceivingBox, 1);
    }
}

// The thread count is set to 3 to show that it has no say here. Inline, the accounts are taken one
// by one, so a No after account 4 leaves 5 and 6 untouched.
TEST_F(PeriodicTest, InlineToursAskAfterEachFailedAccountWhateverTheNumberOfThreads)
{
    WorkerThreadSwitch = 0;
    SimThreadCount = 3;
    periodic.failing = {4};
    struct Case {
        const char* name;
        bool patrol;
        int noErrorBox;
        bool asks;
    };
    const Case cases[] = {
        {"periodic", false, 0, true},
        {"periodic told not to ask goes on", false, 1, false},
        {"patrol asks whatever the setting", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoNotOpenErrorBoxForTR = c.noErrorBox;
        tree.tourAccounts = {4, 5, 6};
        tree.periodicAccounts = {4, 5, 6};
        periodic.calls.clear();
        // The list of box texts grows over the rows, so each row compares against the count it
        // started with.
        const int questionsBefore = int(boxes.texts().count(kContinueQuestion));
        // Queued just where a question is expected; an unused answer would be left over for a
        // question in a later row.
        if (c.asks)
            boxes.queueAnswer(platform::IDNO);
        if (c.patrol)
            frame->OnPatrolReceive();
        else
            frame->OnPeriodicReceiveTick();
        EXPECT_EQ(int(boxes.texts().count(kContinueQuestion)) - questionsBefore, c.asks ? 1 : 0);
        EXPECT_EQ(Receives(), c.asks ? QStringList{"receive 4"} : QStringList({"receive 4", "receive 5", "receive 6"}));
    }
}

// ---- The patrol receive command and the update rules ----

TEST_F(PeriodicTest, ThePatrolCommandWithoutTourAccountsReceivesTheCurrentAccountAlone)
{
    WorkerThreadSwitch = 0;
    const int patrolsBefore = PatrolCount;
    frame->DispatchPeriodicCommand(CMainFrame::ID_PATROL_RECEIVE_TRAY);
    EXPECT_EQ(periodic.Calls().first(), u"record 512 33183"_s);
    EXPECT_EQ(Receives(), QStringList{"receive 2"});
    EXPECT_TRUE(periodic.Calls().contains(u"pop3 taro all ui"_s));
    EXPECT_EQ(PatrolCount - patrolsBefore, 1);
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);

    // Refused while another receive runs: recorded, a beep, no job.
    periodic.calls.clear();
    // Stands for a running receive. The refusal comes after the command was recorded, and unlike
    // the periodic command's it is audible, because here a user asked for the receive.
    TourReceiveFlag = 1;
    frame->OnPatrolReceive();
    TourReceiveFlag = 0;
    EXPECT_EQ(periodic.Calls(), QStringList{"record 512 33183"});
    EXPECT_EQ(periodic.beeps, 1);
}

TEST_F(PeriodicTest, TheUpdateRulesOfThePatrolAndPeriodicCommands)
{
    CAccountManeger& accounts = TheAccountManager();
    struct Case {
        const char* name;
        quint32 flagsOfAccount5;
        int busyTour;
        int timerReceiving;
        bool patrolEnabled;
        bool periodicEnabled;
    };
    const Case cases[] = {
        {"no marked account", 0, 0, 0, false, false},
        {"a tour account", kFlagReceiveTour, 0, 1, true, false},
        {"a tour account while a receive runs", kFlagReceiveTour, 1, 0, false, false},
        {"a periodic account", kFlagPeriodicReceive, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marks live in the shared account manager, so they are taken off every account first;
        // one left over would enable a command in the row without marks.
        for (int i = 0; i < kMaxAccounts; ++i)
            accounts.SetAccountFlag(i, false, kFlagReceiveTour | kFlagPeriodicReceive);
        accounts.Slot(5)->inUse = 1;
        accounts.SetAccountFlag(5, true, c.flagsOfAccount5);
        TourReceiveFlag = c.busyTour;
        TimerReceiving = c.timerReceiving;
        // Starts as the opposite of the expected state, so the check below passes just when the
        // update rule has really written it.
        bool checked = !c.timerReceiving;
        EXPECT_EQ(frame->OnUpdatePatrolReceive(), c.patrolEnabled);
        EXPECT_EQ(frame->OnUpdateTogglePeriodicReceive(&checked), c.periodicEnabled);
        EXPECT_EQ(checked, c.timerReceiving != 0);
    }
    TourReceiveFlag = 0;
    // Account 5 is given back unmarked and unused, as the account manager outlives this test.
    accounts.SetAccountFlag(5, false, kFlagReceiveTour | kFlagPeriodicReceive);
    accounts.Slot(5)->inUse = 0;
}

}  // namespace
