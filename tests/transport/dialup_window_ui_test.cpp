/*
 * Drives the dial window, the countdown before a hang-up, the account chooser and the disconnect
 * options against a scripted dial-up service. A dial test queues outcomes, creates a modeless
 * window and pumps the event loop until DialDoneFlag is set; DialSuccessFlag then tells a
 * connection from a failure. Status lines reach the tests through a sink that fills a locked list.
 * The fixture installs service and sink, and its TearDown lets late notices finish before it takes
 * them away.
 */
#include "transport/dialup_window.h"

#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/dialup.h"
#include "transport/transfer_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Taken both when a line is added and when the list is copied, so a line reported from another
// thread cannot change the list during the copy.
std::mutex StatusMutex;
QStringList StatusTexts;

void RecordStatus(const QString& text, int, int)
{
    std::lock_guard lock(StatusMutex);
    StatusTexts << text;
}

// Timers and queued notices of the windows run only while this thread handles events, so waiting
// means pumping. The condition is asked once more after the loop, so one that is met by the last
// round of events still counts when the time is up.
template <typename Done>
bool PumpUntil(Done done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// For waits without a condition: to let leftover events run, or to give something unwanted the
// time to happen before a test checks that it did not.
void PumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

class DialupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted service goes in before the library is loaded, and TearDown takes the two
        // away in the opposite order.
        previousService_ = platform::SetDialupServiceOverride(&service);
        ASSERT_TRUE(LoadRasLibrary());
        previousSink_ = SetStatusMessageSink(&RecordStatus);
        StatusTexts.clear();
        // A hidden window without a remembered position is the starting point; the tests that need
        // a visible one or a stored position switch that on themselves.
        DisplayDialingBox = 0;
        SaveDialingBoxPos = 0;
        // Only these two codes get a text. The tests that use 679 and 623 depend on having none,
        // since they check the wording used for an unknown error.
        service.SetErrorText(676, u"回線が話し中です。"_s);
        service.SetErrorText(691, u"認証に失敗しました。"_s);
    }
    void TearDown() override
    {
        // The order matters: events already queued run first, then the notices still under way are
        // waited for, and only then do the library and the service go.
        PumpFor(20);
        service.WaitForNotices();
        FreeRasLibrary();
        platform::SetDialupServiceOverride(previousService_);
        SetStatusMessageSink(previousSink_);
        SetHangUpFunction(nullptr);
    }

    // A dial window for the entry; DialDoneFlag and DialSuccessFlag report the outcome.
    CDialDialog* Dial(int redials, int waitSeconds)
    {
        auto* window = new CDialDialog;
        // The block has to be filled before CreateModeless, which acts on it: a block without
        // useDialup is cancelled at once.
        window->Block().useDialup = 1;
        window->Block().entryName = u"会社"_s;
        window->Block().redialCount = redials;
        window->Block().redialIntervalSeconds = waitSeconds;
        window->CreateModeless();
        // No test deletes this window. It goes by itself after the dial has ended, so the pointer
        // must not be used from then on.
        return window;
    }

    QStringList Status()
    {
        // Returns a copy, so callers can loop over the lines without holding the lock.
        std::lock_guard lock(StatusMutex);
        return StatusTexts;
    }

    platform::ScriptedDialupService service;
    ModalRecorder boxes;
    platform::DialupService* previousService_ = nullptr;
    StatusMessageSink previousSink_ = nullptr;
    const ScopedSetting<int> dialingBox_{DisplayDialingBox}, saveBoxPos_{SaveDialingBoxPos},
        boxLeft_{DialingBoxLeftPos}, boxTop_{DialingBoxTopPos};
    // The windows tick fast so that a redial's wait passes in a test's time.
    const ScopedSetting<int> dialPeriod_{CDialDialog::TimerPeriodMs, 5}, waitPeriod_{CWaitDiscDialog::TimerPeriodMs, 5};
};

TEST_F(DialupWindowTest, ConnectedDialEndsWithBothWords)
{
    Dial(2, 3);
    ASSERT_TRUE(PumpUntil([] { return DialDoneFlag != 0; }));
    EXPECT_EQ(DialSuccessFlag.load(), 1);
    EXPECT_EQ(service.DialCount(), 1);
    // The remembered handle must be the one the service has open. With no connection, value(0)
    // gives a default instead of reading past the end.
    EXPECT_EQ(OwnConnectionHandle.load(), service.ActiveConnections().value(0));
    EXPECT_EQ(service.LastDialParams().entryName, u"会社"_s);
    // The stored pair is not used unless the block says so.
    EXPECT_TRUE(service.LastDialParams().userName.isEmpty());
    const QStringList status = Status();
    EXPECT_TRUE(status.contains(u"会社 へ接続中"_s));
    EXPECT_TRUE(status.contains(u"ユーザー名とパスワードを確認中 . . ."_s));
    EXPECT_TRUE(status.contains(u"ネットワークにログオン中 . . ."_s));
    // The window and the hold on the status text may go later than DialDoneFlag is set, so they
    // are waited for and not read at once.
    EXPECT_TRUE(PumpUntil([] { return DialWindow() == nullptr && StatusTextHoldFlag == 0; }));
}

// A busy line with two redials of three seconds: two countdowns, then the third busy line
// ends the dial as failed.
TEST_F(DialupWindowTest, BusyLineRedialsUpToTheMaximumThenFails)
{
    // Three busy outcomes cover the first dial and its two redials, which is why DialCount must be
    // 3.
    for (int i = 0; i < 3; ++i)
        service.QueueOutcome(platform::ScriptedDialupService::FailsWith(676));
    Dial(2, 3);
    ASSERT_TRUE(PumpUntil([] { return DialDoneFlag != 0; }));
    EXPECT_EQ(DialSuccessFlag.load(), 0);
    EXPECT_EQ(service.DialCount(), 3);
    // A busy line is reported in the status text only, without a message box.
    EXPECT_TRUE(boxes.texts().isEmpty());
    QStringList countdown;
    for (const QString& text : Status()) {
        if (text.startsWith(u"リダイヤル"_s))
            countdown << text;
    }
    // Two waits of three steps. The count starts at the full 3 and ends at 1, with no line for 0
    // because the next dial takes its place, and no 3/2 because the third failure ends the dial.
    const QStringList expected = {
        "リダイヤル待機中 ...  1/2 回目   残り 3 秒", "リダイヤル待機中 ...  1/2 回目   残り 2 秒",
        "リダイヤル待機中 ...  1/2 回目   残り 1 秒", "リダイヤル待機中 ...  2/2 回目   残り 3 秒",
        "リダイヤル待機中 ...  2/2 回目   残り 2 秒", "リダイヤル待機中 ...  2/2 回目   残り 1 秒",
    };
    EXPECT_EQ(countdown, expected);
    EXPECT_TRUE(Status().contains(u"回線が話し中です。"_s));
    EXPECT_TRUE(service.ActiveConnections().isEmpty());
}

TEST_F(DialupWindowTest, NoRedialsMeansTheFirstBusyLineFails)
{
    // 679 has no text in the fixture, so the general wording is expected. In the status line it
    // stands without the code, while the box for a refused dial adds it, as in (623).
    service.QueueOutcome(platform::ScriptedDialupService::FailsWith(679));
    Dial(0, 10);
    ASSERT_TRUE(PumpUntil([] { return DialDoneFlag != 0; }));
    EXPECT_EQ(DialSuccessFlag.load(), 0);
    EXPECT_EQ(service.DialCount(), 1);
    for (const QString& text : Status())
        EXPECT_FALSE(text.startsWith(u"リダイヤル"_s)) << qPrintable(text);
    EXPECT_TRUE(Status().contains(u"Undefined RAS Dial Error."_s));
}

TEST_F(DialupWindowTest, OtherErrorShowsItsTextAndEndsCancelled)
{
    service.QueueOutcome(platform::ScriptedDialupService::FailsWith(691));
    // Five redials are allowed, yet one dial is all that happens: 691 is not an error that is
    // tried again.
    Dial(5, 1);
    ASSERT_TRUE(PumpUntil([] { return DialDoneFlag != 0; }));
    EXPECT_EQ(DialSuccessFlag.load(), 0);
    EXPECT_EQ(service.DialCount(), 1);
    EXPECT_EQ(boxes.texts(), QStringList{"認証に失敗しました。"});
    // Other bits may be set in the flags, so the icon is compared through its mask. If no box was
    // shown, value(0) is 0 and the check fails.
    EXPECT_EQ(boxes.flags().value(0) & platform::MB_ICONERROR, platform::MB_ICONERROR);
}

// A dial refused at once while the window is hidden: nobody could press its cancel button, so
// it ends as failed rather than leave the job waiting for ever.
TEST_F(DialupWindowTest, RefusedDialOfAHiddenWindowEnds)
{
    service.QueueOutcome(platform::ScriptedDialupService::RefusedWith(623));
    Dial(2, 1);
    ASSERT_TRUE(PumpUntil([] { return DialDoneFlag != 0; }, 2000));
    EXPECT_EQ(DialSuccessFlag.load(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{"Undefined RAS Dial Error (623)."});
}

TEST_F(DialupWindowTest, RefusedDialOfAShownWindowWaitsForCancel)
{
    DisplayDialingBox = 1;
    service.QueueOutcome(platform::ScriptedDialupService::RefusedWith(623));
    CDialDialog* window = Dial(2, 1);
    // Ten tick periods of 5 ms: a window that ended by itself would have had time to do so.
    PumpFor(50);
    EXPECT_EQ(DialDoneFlag.load(), 0);
    EXPECT_TRUE(window->isVisible());
    // No events are pumped after this call, so the cancel has to set the flag before it returns.
    window->OnCancel();
    EXPECT_EQ(DialDoneFlag.load(), 1);
    EXPECT_EQ(DialSuccessFlag.load(), 0);
}

// Notifications arrive on a thread of the service while the window may already be going: they
// reach a live window or none.
TEST_F(DialupWindowTest, NotificationsFromAnotherThreadNeverReachAWindowBeingDestroyed)
{
    service.NotifyOnOwnThread(true);
    for (int round = 0; round < 30; ++round) {
        CDialDialog* window = Dial(1, 1);
        // Even rounds cancel right after the dial and odd rounds let it run, so the notices meet
        // the window at different moments of its life.
        if (round % 2 == 0)
            window->OnCancel();
        ASSERT_TRUE(PumpUntil([] { return DialDoneFlag != 0; })) << round;
        // The service's thread finishes its notices first, then the pump handles what they queued
        // here, so little is left over for the next round's window.
        service.WaitForNotices();
        PumpFor(2);
    }
    service.NotifyOnOwnThread(false);
}

TEST_F(DialupWindowTest, UnusedDialBlockCancelsAtOnce)
{
    auto* window = new CDialDialog;
    // The flags are read without pumping: the cancel happens inside this call, and the service is
    // never dialled.
    window->CreateModeless();
    EXPECT_EQ(DialDoneFlag.load(), 1);
    EXPECT_EQ(DialSuccessFlag.load(), 0);
    EXPECT_EQ(service.DialCount(), 0);
}

TEST_F(DialupWindowTest, RememberedPositionIsCheckedAgainstTheScreen)
{
    SaveDialingBoxPos = 1;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    struct Case {
        const char* name;
        QPoint remembered;
        QPoint kept;
    };
    // One bad coordinate resets both: -5 and 100 become 0 and 0. Zero itself is valid, so 0 and
    // 100 stay. At the right and bottom a margin is needed, which is why a point 20 or 49 pixels
    // inside the edge is still refused.
    const Case cases[] = {
        {"negative left", {-5, 100}, {0, 0}},
        {"near the right edge", {screen.width() - 20, 100}, {0, 0}},
        {"near the bottom edge", {100, screen.height() - 49}, {0, 0}},
        {"zero left is kept", {0, 100}, {0, 100}},
        {"inside", {100, 120}, {100, 120}},
    };
    for (const Case& c : cases) {
        DialingBoxLeftPos = c.remembered.x();
        DialingBoxTopPos = c.remembered.y();
        auto* window = new CDialDialog;
        window->Block().useDialup = 1;
        window->CreateModeless();
        // CreateModeless writes the checked position back into the settings, so they show the
        // result straight away.
        EXPECT_EQ(QPoint(DialingBoxLeftPos, DialingBoxTopPos), c.kept) << c.name;
        if (c.kept == QPoint(100, 120)) {
            EXPECT_EQ(window->pos(), QPoint(100, 120)) << c.name;
        }
        // These windows share DialDoneFlag, so a row's dial is brought to its end before the next
        // one begins.
        ASSERT_TRUE(PumpUntil([] { return DialDoneFlag != 0; })) << c.name;
        PumpFor(5);
    }
}

TEST_F(DialupWindowTest, CountdownWindowHangsUpAtTheEndOrOnOk)
{
    static int hangUps = 0;
    // A static is initialised once per process, so it needs this reset if the test is run again in
    // the same one.
    hangUps = 0;
    SetHangUpFunction([] { ++hangUps; });
    auto* window = new CWaitDiscDialog(5);
    // The creator publishes the pointer here and the window sets it back to null when it ends,
    // which is what the pump below waits for.
    DisconnectWaitWindow = window;
    EXPECT_EQ(window->findChild<QLabel*>("1140")->text(), "5");
    // The bar counts in thousandths of a second: five seconds give a range of 5000, and it starts
    // full.
    EXPECT_EQ(window->findChild<QProgressBar*>("1141")->maximum(), 5000);
    EXPECT_EQ(window->findChild<QProgressBar*>("1141")->value(), 5000);
    ASSERT_TRUE(PumpUntil([] { return DisconnectWaitWindow.load() == nullptr; }));
    EXPECT_EQ(hangUps, 1);

    auto* cancelled = new CWaitDiscDialog(5);
    DisconnectWaitWindow = cancelled;
    cancelled->reject();
    EXPECT_EQ(DisconnectWaitWindow.load(), nullptr);
    // Twelve tick periods, so that a timer still running after the reject would get its chance to
    // hang up. The count must stay at the 1 from the first window.
    PumpFor(60);
    EXPECT_EQ(hangUps, 1);
}

TEST_F(DialupWindowTest, AccountChooserSelectsTheGivenAccountOrTheFirst)
{
    // The first name is empty and is not offered: three names give two items, so the combo index
    // is one less than the account index.
    CDialupConnectDialog::SetAccountNames([] { return QStringList{"", "仕事", "自宅"}; });
    struct Case {
        int given;
        int mode;
        const char* selected;
        const char* title;
    };
    const Case cases[] = {
        {0, CDialupConnectDialog::SendFrom, "仕事", "このアカウントの待ちメッセージを送信"},
        {2, CDialupConnectDialog::ReceiveFrom, "自宅", "このアカウントから受信"},
        {2, CDialupConnectDialog::Dial, "自宅", "ダイヤルアップ接続"},
    };
    for (const Case& c : cases) {
        CDialupConnectDialog dialog;
        dialog.accountIndex = c.given;
        dialog.mode = c.mode;
        // The answer is queued beforehand so that DoModal returns without a user.
        boxes.queueAnswer(platform::IDOK);
        EXPECT_EQ(dialog.DoModal(), platform::IDOK);
        auto* combo = dialog.findChild<QComboBox*>("858");
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        // Accepting copies the choice back. With the second item selected, currentIndex is 1 and
        // accountIndex becomes 2.
        dialog.accept();
        EXPECT_EQ(dialog.accountIndex, combo->currentIndex() + 1);
    }
    CDialupConnectDialog::SetAccountNames({});
}

TEST_F(DialupWindowTest, AccountChooserMacroParameters)
{
    CDialupConnectDialog dialog;
    // The text counts from 1 and the index from 0, so 3 gives 2 and 50 gives 49, the highest. The
    // same dialog is used for all rows, so 51 giving 0 right after 49 shows that a bad text resets
    // the index and does not keep the old one.
    const std::pair<const char*, int> texts[] = {{"3", 2}, {"50", 49}, {"51", 0}, {"0", 0}, {"x", 0}, {"", 0}};
    for (const auto& [text, index] : texts) {
        dialog.ParseMacroParameter(QString::fromUtf8(text));
        EXPECT_EQ(dialog.accountIndex, index) << text;
    }
    dialog.accountIndex = 6;
    EXPECT_EQ(dialog.FormatMacroParameter(), "7");
    const QByteArray stored = dialog.WriteMacroParameter();
    // Four bytes, lowest first. The length is given because a literal would otherwise end at its
    // first zero byte.
    EXPECT_EQ(stored, QByteArray("\x06\x00\x00\x00", 4));
    // Changed on purpose, so that the 6 checked below can only come from the stored bytes.
    dialog.accountIndex = 0;
    EXPECT_TRUE(dialog.ReadMacroParameter(stored));
    EXPECT_EQ(dialog.accountIndex, 6);
}

TEST_F(DialupWindowTest, DisconnectOptionsKeepTheirValuesWithinRange)
{
    CDiscOptDialog dialog;
    dialog.onlyByMe = 1;
    dialog.waitBefore = 0;
    // Above the upper limit: it comes back as 1000, while the two switches keep their values.
    dialog.waitSeconds = 2000;
    boxes.queueAnswer(platform::IDOK);
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.onlyByMe, 1);
    EXPECT_EQ(dialog.waitBefore, 0);
    EXPECT_EQ(dialog.waitSeconds, 1000);
}

}  // namespace
