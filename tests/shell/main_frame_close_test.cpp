// The frame's timers, its autosave countdown and its close.

#include "frame_fakes.h"

#include "foundation/frame_settings.h"
#include "platform/messages.h"
#include "resources/string_table.h"
#include "shell/frame_shutdown_services.h"
#include "shell/program_steps.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What the compositions were asked.
class CountingCompositions : public FrameCompositionServices, public CallLog {
public:
    int autoSaves = 0;
    // The answer CloseAllCompositions gives; false plays a composition that refuses to close.
    bool closeAll = true;
    void AutoSaveAllCompositions() override { ++autoSaves; }
    bool CloseAllCompositions(int mode) override
    {
        Note(u"close compositions %1"_s.arg(mode));
        return closeAll;
    }
    bool SaveAllModified() override
    {
        // Answers true, so a close is never held up by this step and the note only shows that it
        // was reached.
        Note("save modified");
        return true;
    }
};

// What the close asked of the other subsystems, in order.
class RecordingShutdown : public FrameShutdownServices, public CallLog {
public:
    bool ctrl = false;
    // The answer AddTrayIcon gives; false makes a resident close fall back to a normal one.
    bool trayIconAdded = true;
    bool CloseAddressBookWindows() override
    {
        // The close asks this before it looks for running jobs, so the note appears even when the
        // close is then refused.
        Note("address books");
        return true;
    }
    bool CtrlKeyHeld() override { return ctrl; }
    bool AddTrayIcon() override
    {
        Note("tray icon");
        return trayIconAdded;
    }
    void StopImapMonitor() override { Note("imap monitor"); }
    void DispatchPluginEvent(int event, int accountIndex) override
    {
        Note(u"plug-in event %1 %2"_s.arg(event).arg(accountIndex));
    }

private:
    // The close's steps of the program's list, recorded into the same log while this lives.
    RegisteredStep readingPosition_{ProgramStep::SaveReadingPosition, [this] { Note("reading position"); }};
    RegisteredStep workspace_{ProgramStep::SaveCabinet, [this] { Note("workspace"); }};
    RegisteredStep trash_{ProgramStep::EmptyTrashAtExit, [this] { Note("trash"); }};
    RegisteredStep macro_{ProgramStep::SaveRecordedOperations, [this] { Note("save macro"); }};
};

// Takes the messages posted to the frame.
class PostedMessages : public QObject {
public:
    struct Posted {
        unsigned message;
        quintptr wParam;
        qintptr lParam;
        // Lets the timer test compare whole lists of messages with one EXPECT_EQ, so number, order
        // and both parameters must match.
        bool operator==(const Posted&) const = default;
    };
    std::vector<Posted> posted;
    bool event(QEvent* event) override
    {
        // The type has to be checked before the cast below, because other events also arrive here
        // and go to QObject.
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        const auto* message = static_cast<platform::FrameMessageEvent*>(event);
        posted.push_back({message->message(), message->wParam(), message->lParam()});
        // Marks the message as handled.
        return true;
    }
};

// Fixture for the timer and close tests. It installs both recording services around each test and
// offers a way to load settings through a real profile, so that the range corrections made while
// reading are tested too.
class FrameCloseTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        previousCompositions_ = SetFrameCompositionServices(&compositions);
        previousShutdown_ = SetFrameShutdownServices(&shutdown);
    }
    void TearDown() override
    {
        SetFrameShutdownServices(previousShutdown_);
        SetFrameCompositionServices(previousCompositions_);
        // The countdown lives in globals, not in the frame, so a test that ends while counting
        // would otherwise pass its count on to the next one.
        AutoSaveCountdownRunning = 0;
        AutoSaveCountdownSeconds = 0;
        FrameFixture::TearDown();
    }
    // Reads the [Settings] keys from a profile holding these lines.
    void LoadSettingsText(const QString& lines)
    {
        // The same path is rewritten for each call and truncated, so no line of an earlier row
        // survives. A failed ASSERT here leaves only this helper, and the calling test goes on.
        const QString path = folder.filePath(u"korvi.ini"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(u"[Settings]\r\n%1\r\n"_s.arg(lines).toUtf8());
        file.close();
        LoadFrameSettings(path);
    }

    ScopedSetting<int> autoSave_{AutoSave};
    ScopedSetting<int> interval_{AutoSaveIntervalSec};
    ScopedSetting<int> wait_{AutoSaveWaitSec};
    ScopedSetting<int> resident_{ResidentMode};
    ScopedSetting<QString> profile_{SettingsProfilePath};
    ScopedSetting<int> mailBarAlign_{MailBarAlign};
    ScopedSetting<int> editBarAlign_{EditBarAlign};
    QTemporaryDir folder;
    CountingCompositions compositions;
    RecordingShutdown shutdown;
    FrameCompositionServices* previousCompositions_ = nullptr;
    FrameShutdownServices* previousShutdown_ = nullptr;
};

// ---- The timers ----

struct TimerCase {
    const char* name;
    QString settings;  // [Settings] lines
    // Before the steps: timers started as their owners start them.
    std::function<void(CMainFrame&)> arrange;
    // Timer ids in order; "k" is a key typed into a composition.
    QString steps;
    int autoSaves;
    // Messages expected at the frame's receiver, in the order they were posted.
    std::vector<PostedMessages::Posted> posted;
    // Timer ids that must still run after the steps. An id in neither this list nor stopped is not
    // checked by the lists.
    std::vector<int> running;
    std::vector<int> stopped;
    // What else must hold afterwards.
    std::function<void(CMainFrame&)> check = [](CMainFrame&) {};
};

// Starts the period timer from the setting as loaded, so it has to run after LoadSettingsText: a
// profile value of 5 is read as 30 and gives 30000 ms here.
void StartAutoSaveTimer(CMainFrame& frame)
{
    frame.SetTimer(5, AutoSaveIntervalSec * 1000);
}

// Calls OnTimer with the ids of each row instead of waiting for real time, so a count of seconds
// is just a count of steps "6". Timer 5 is the autosave period and timer 6 the one-second
// countdown.
TEST_F(FrameCloseTest, EachTimerDoesWhatItsIdStandsFor)
{
    constexpr unsigned kKeySequenceExpired = platform::WM_USER + 22;
    constexpr unsigned kImapKeepAlive = platform::WM_USER + 92;
    const QString autoSaveOn = u"AutoSave=1\r\nAutoSaveIntervalSec=60\r\nAutoSaveWaitSec=3"_s;
    // With a wait of 3, "5 6 6 5 6" counts 1, 2, then 3 and saves; had the second 5 restarted the
    // count, it would end at 1 with no save. In "5 6 k 6 k 6 6 6 6" the third tick after the last
    // key saves, and the fourth must not save again. In the first row the wait of 16 exceeds 15,
    // half of the corrected interval of 30, so it becomes 1 and one tick is enough.
    const TimerCase cases[] = {
        {"interval 5 reads as 30 and a wait over half of it as 1: the first second saves",
         u"AutoSave=1\r\nAutoSaveIntervalSec=5\r\nAutoSaveWaitSec=16"_s,
         StartAutoSaveTimer,
         u"5 6"_s,
         1,
         {},
         {5},
         {6}},
        {"the period starts the countdown, one tick a second",
         autoSaveOn,
         StartAutoSaveTimer,
         u"5"_s,
         0,
         {},
         {5, 6},
         {}},
        {"typing on every second keeps the count at 0",
         autoSaveOn,
         StartAutoSaveTimer,
         u"5 6 k 6 k 6 k 6 k 6 k 6 k"_s,
         0,
         {},
         {5, 6},
         {}},
        {"two quiet seconds after the last key are not enough",
         autoSaveOn,
         StartAutoSaveTimer,
         u"5 6 k 6 k 6 6"_s,
         0,
         {},
         {5, 6},
         {}},
        {"three quiet seconds save once and end the countdown",
         autoSaveOn,
         StartAutoSaveTimer,
         u"5 6 k 6 k 6 6 6 6"_s,
         1,
         {},
         {5},
         {6}},
        {"a period while the countdown runs does not restart it",
         autoSaveOn,
         StartAutoSaveTimer,
         u"5 6 6 5 6"_s,
         1,
         {},
         {5},
         {6}},
        {"autosave turned off stops both timers",
         u"AutoSave=0"_s,
         [](CMainFrame& frame) {
             // Both timers and the flag are set by hand, as if a countdown were under way when the
             // setting was turned off.
             frame.SetTimer(5, 30000);
             frame.SetTimer(6, 1000);
             AutoSaveCountdownRunning = 1;
         },
         u"6 5"_s,
         0,
         {},
         {},
         {5, 6}},
        {"a key sequence left unfinished posts its first key and point, once",
         u""_s,
         [](CMainFrame& frame) {
             // The 4 has to come back as wParam and the point packed into lParam, 300 in the high
             // half and 120 in the low: 300 * 65536 + 120 = 19660920.
             frame.KeySequence() = {1, 4, 300, 120};
             frame.SetTimer(7, 1500);
         },
         u"7"_s,
         0,
         {{kKeySequenceExpired, 4, (300 << 16) | 120}},
         {},
         {7}},
        {"the IMAP4 keep-alive posts its round and keeps running",
         u""_s,
         [](CMainFrame& frame) { frame.SetTimer(29, 60000); },
         u"29 29"_s,
         0,
         {{kImapKeepAlive, 0, 0}, {kImapKeepAlive, 0, 0}},
         {29},
         {}},
        {"the socket wait's wake-up fires once",
         u""_s,
         [](CMainFrame& frame) { frame.SetTimer(18, 50); },
         u"18"_s,
         0,
         {},
         {},
         {18}},
        {"the tick and the pump wake-ups do nothing here",
         u""_s,
         [](CMainFrame& frame) {
             // OnTimer must leave these running, since it is not the place where they are served
             // or stopped.
             frame.SetTimer(10, 1000);
             frame.SetTimer(23, 100);
             frame.SetTimer(24, 100);
         },
         u"10 23 24"_s,
         0,
         {},
         {10, 23, 24},
         {}},
        {"a web-fetch slot's timer clears and deletes its reporter and stops; the others go on",
         u""_s,
         [](CMainFrame& frame) {
             // A slot's timer id is 100 plus the slot, so these three use 100, 103 and 149.
             for (int slot : {0, 3, 49})
                 frame.KeepWebFetchReporter(slot, std::make_unique<CWebProgress>(slot, 0, u"bbs.example.jp"_s));
             // Nothing here calls SetTimer for the slot: keeping a reporter starts its 500 ms
             // timer by itself.
             EXPECT_EQ(frame.TimerInterval(103), 500);
             ASSERT_NE(WebProgressOfSlot(3), nullptr);
             // Set to a nonzero value so that the check below can see the timer clear it.
             TransferStatusWord = 1;
         },
         u"103"_s,
         0,
         {},
         {100, 149},
         {103},
         [](CMainFrame& frame) {
             // The lookup by slot and the frame's own reporter are checked separately, because
             // clearing one without the other would leave a dangling pointer or a reporter nobody
             // can find.
             EXPECT_EQ(WebProgressOfSlot(3), nullptr);
             EXPECT_EQ(TransferStatusWord, 0);
             EXPECT_FALSE(frame.HasWebFetchReporter(3));
             EXPECT_NE(WebProgressOfSlot(0), nullptr);
             EXPECT_TRUE(frame.HasWebFetchReporter(49));
         }},
        {"the first and the last slot",
         u""_s,
         [](CMainFrame& frame) {
             // Both ends of the id range, 100 and 149, where a wrong bound in the slot test would
             // leave a timer running.
             for (int slot : {0, 49})
                 frame.KeepWebFetchReporter(slot, std::make_unique<CWebProgress>(slot, 0, u"bbs.example.jp"_s));
         },
         u"100 149"_s,
         0,
         {},
         {},
         {100, 149},
         [](CMainFrame& frame) {
             EXPECT_EQ(WebProgressOfSlot(0), nullptr);
             EXPECT_FALSE(frame.HasWebFetchReporter(0));
             EXPECT_FALSE(frame.HasWebFetchReporter(49));
         }},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for each row, so that no timer, reporter or key sequence carries over from
        // the row before.
        frame = std::make_unique<CMainFrame>();
        PostedMessages messages;
        // messages lives only for this row, so the frame is made the receiver again before the row
        // ends.
        platform::SetMainFrameReceiver(&messages);
        AutoSaveCountdownRunning = 0;
        AutoSaveCountdownSeconds = 0;
        compositions.autoSaves = 0;
        // Must come before arrange, which may read the loaded interval or set the globals to
        // values of its own.
        LoadSettingsText(c.settings);
        c.arrange(*frame);
        for (const QString& step : c.steps.split(u' ', Qt::SkipEmptyParts)) {
            if (step == u"k"_s)
                ResetAutoSaveCountdown();
            else
                frame->OnTimer(step.toInt());
        }
        // Posted messages arrive only when events are processed, so this has to run while messages
        // is still the receiver and before its list is compared.
        QCoreApplication::processEvents();
        platform::SetMainFrameReceiver(frame.get());
        EXPECT_EQ(compositions.autoSaves, c.autoSaves);
        EXPECT_EQ(messages.posted, c.posted);
        for (int id : c.running)
            EXPECT_TRUE(frame->IsTimerRunning(id)) << id;
        for (int id : c.stopped)
            EXPECT_FALSE(frame->IsTimerRunning(id)) << id;
        // In the rows that leave timer 5 running the interval is either 60 or the 30 that a
        // profile value of 5 is raised to.
        if (frame->IsTimerRunning(5)) {
            EXPECT_EQ(frame->TimerInterval(5), AutoSaveIntervalSec == 60 ? 60000 : 30000);
        }
        // The flag and timer 6 have to agree in every row, including the one that set the flag by
        // hand.
        EXPECT_EQ(AutoSaveCountdownRunning, frame->IsTimerRunning(6) ? 1 : 0);
        EXPECT_EQ(frame->KeySequence().pending, 0);
        c.check(*frame);
    }
}

// Sets up the old state by hand, applies the new settings through the editor pages, and checks the
// period timer, the countdown timer and the flag together.
TEST_F(FrameCloseTest, EditorSettingsRestartStartAndStopTheAutosaveTimer)
{
    struct Case {
        const char* name;
        int oldAutoSave, oldInterval;
        bool counting;
        int newAutoSave, newInterval;
        int period;  // timer 5's period afterwards, -1 stopped
        bool countingAfter;
    };
    // Only a real change touches the timers: going from 30 to 120 gives a period of 120000 ms and
    // ends the countdown, while 30 to 30 keeps both the period and the running count.
    const Case cases[] = {
        {"interval changed while on", 1, 30, true, 1, 120, 120000, false},
        {"nothing changed leaves the countdown", 1, 30, true, 1, 30, 30000, true},
        {"turned on", 0, 30, false, 1, 45, 45000, false},
        {"turned off while counting", 1, 30, true, 0, 30, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoSave = c.oldAutoSave;
        AutoSaveIntervalSec = c.oldInterval;
        // The rows share one frame, so timers left by the row before are stopped first.
        frame->KillTimer(5);
        frame->KillTimer(6);
        if (c.oldAutoSave)
            frame->SetTimer(5, c.oldInterval * 1000);
        AutoSaveCountdownRunning = c.counting ? 1 : 0;
        if (c.counting)
            frame->SetTimer(6, 1000);
        CMainFrame::EditorSettingsPages pages;
        pages.autoSave = c.newAutoSave;
        pages.autoSaveIntervalSec = c.newInterval;
        frame->ApplyEditorSettings(pages);
        // A stopped timer reports -1, so this one comparison covers both the new period and the
        // case where autosave was turned off.
        EXPECT_EQ(frame->TimerInterval(5), c.period);
        EXPECT_EQ(AutoSaveCountdownRunning, c.countingAfter ? 1 : 0);
        EXPECT_EQ(frame->IsTimerRunning(6), c.countingAfter);
    }
}

// ---- The close ----

TEST_F(FrameCloseTest, ACloseWhileAJobRunsIsRefusedAndSavesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> busy;
    };
    // Each row raises a different sign of work in progress, and any one of them alone has to be
    // enough to refuse the close.
    const Case cases[] = {
        {"a session communicates", [] { BeginBusy(); }},
        // The receive's body waits until released: a job runs, but no session communicates.
        {"a job body runs before its session",
         [this] {
             bodies.hold = true;
             frame->OnReceiveMail();
             // Waits until the body has really been entered; otherwise the close could be tried
             // before the job is running.
             EXPECT_TRUE(PumpUntil([this] { return bodies.inBody.load(); }));
         }},
        {"a selective receive prepares", [] { SelectiveReceiveFlag = 1; }},
        {"a dial-up runs", [] { DialingFlag = 1; }},
        {"a tour pass runs", [] { TourReceiveFlag = 1; }},
    };
    const QString refusal = StringTableText(59929);
    // Without this an absent string would make the comparison of the message box text meaningless.
    ASSERT_FALSE(refusal.isEmpty());
    // Serves as a witness: it must survive each refused close and be stopped by the one that goes
    // through.
    frame->SetTimer(10, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int boxesBefore = boxes.count();
        c.busy();
        // Values that a completed close would overwrite with the bar's real side and the window's
        // placement, so finding them unchanged proves that nothing was stored.
        MailBarAlign = 3;
        SavedWindowPlacement.flags = kPlacementNotSaved;
        EXPECT_FALSE(frame->OnClose());
        ASSERT_EQ(boxes.count(), boxesBefore + 1);
        EXPECT_EQ(boxes.texts().last(), refusal);
        // Nothing of the close after the refusal ran.
        EXPECT_EQ(shutdown.Calls(), QStringList{u"address books"_s});
        EXPECT_TRUE(compositions.Calls().isEmpty());
        EXPECT_EQ(SavedWindowPlacement.flags, kPlacementNotSaved);
        EXPECT_EQ(MailBarAlign, 3);
        EXPECT_TRUE(frame->IsTimerRunning(10));
        shutdown.calls.clear();
        // Releases the held receive and waits for its body to end before the words are reset, so
        // that the job cannot still be running in the next row.
        bodies.hold = false;
        PumpUntil([] { return RunningJobBodies == 0; });
        QCoreApplication::processEvents();
        ResetWords();
    }
    // Once nothing runs the close goes through.
    EXPECT_TRUE(frame->OnClose());
    EXPECT_FALSE(frame->IsTimerRunning(10));
}

// Puts the bars in known places, closes once and compares the full list of steps, so a missing,
// extra or reordered step fails the test.
TEST_F(FrameCloseTest, ACloseTakesItsStepsInOrderAndStoresTheBarSides)
{
    // The account index reappears as the second number of "plug-in event 101 4" below.
    const ScopedSetting account(ActiveAccountIndex, 4);
    const ScopedSetting trash(EmptyTrashAtEnd, 1);
    services.recording = true;
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->addToolBar(Qt::LeftToolBarArea, frame->MailBar());
    QToolBar* editBar = frame->EditBar();
    frame->addToolBar(Qt::BottomToolBarArea, editBar);
    // A tool bar with window flags is a window of its own, which Qt reports as floating. It was
    // added to the bottom area first, so the expected 0 shows that floating counts and not the
    // area.
    editBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);  // floating
    AutoSave = 1;
    frame->SetTimer(5, 30000);
    frame->SetTimer(10, 1000);

    EXPECT_TRUE(frame->OnClose());
    EXPECT_EQ(shutdown.Calls(), (QStringList{u"address books"_s, u"imap monitor"_s, u"reading position"_s,
                                             u"plug-in event 101 4"_s, u"workspace"_s, u"trash"_s, u"save macro"_s}));
    EXPECT_TRUE(services.Calls().contains(u"record 512 57665"_s));
    // An exact list, so it also shows that a normal close saves the modified compositions without
    // calling CloseAllCompositions.
    EXPECT_EQ(compositions.Calls(), QStringList{u"save modified"_s});
    EXPECT_EQ(MailBarAlign, 1);
    EXPECT_TRUE(editBar->isFloating());
    EXPECT_EQ(EditBarAlign, 0);
    // Zero in place of the not-saved mark means that the placement was stored.
    EXPECT_EQ(SavedWindowPlacement.flags, 0u);
    EXPECT_FALSE(frame->IsTimerRunning(5));
    EXPECT_FALSE(frame->IsTimerRunning(10));
}

TEST_F(FrameCloseTest, AResidentCloseHidesToTheTrayUnlessCtrlIsHeldOrTheIconFails)
{
    struct Case {
        const char* name;
        bool ctrl, iconAdded, compositionsClose;
        bool closed, hiddenToTray;
    };
    // OnClose returns false both when the frame hides to the tray and when a composition refuses,
    // so the two are told apart by hiddenToTray.
    const Case cases[] = {
        {"resident: hidden to the tray", false, true, true, false, true},
        {"Ctrl held: a normal close", true, true, true, true, false},
        {"no icon: a normal close", false, false, true, true, false},
        {"a composition refuses: nothing happens", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have closed or hidden its frame, so each row starts with a new one.
        frame = std::make_unique<CMainFrame>();
        ResidentMode = 1;
        shutdown.ctrl = c.ctrl;
        shutdown.trayIconAdded = c.iconAdded;
        compositions.closeAll = c.compositionsClose;
        shutdown.calls.clear();
        EXPECT_EQ(frame->OnClose(), c.closed);
        EXPECT_EQ(frame->HiddenToTrayFlag(), c.hiddenToTray ? 1 : 0);
        // The workspace step belongs to the real close only; neither hiding to the tray nor a
        // refusal may reach it.
        EXPECT_EQ(shutdown.Calls().contains(u"workspace"_s), c.closed);
    }
}

}  // namespace
