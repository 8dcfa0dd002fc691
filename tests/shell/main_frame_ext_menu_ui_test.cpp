// Extended menus opened by key: the access-key wait on timer 7 (driven by a fake clock), the
// single-item shortcut, and the pop-up whose mnemonic runs an item.

#include "frame_fakes.h"

#include "extensions/ext_menu_manager.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "support/fake_clock.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Takes the frame's posted and sent messages instead of the frame.
class MessageLog : public QObject {
public:
    struct Message {
        unsigned message;
        quintptr wParam;
        qintptr lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        const auto* message = static_cast<platform::FrameMessageEvent*>(event);
        messages.push_back({message->message(), message->wParam(), message->lParam()});
        return true;
    }
};

class FrameExtMenuTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        saved_ = TheExtMenuManager();
        CExtMenuManeger& menus = TheExtMenuManager();
        for (int m = 0; m < kMaxExtMenus; ++m)
            menus.ResetMenu(m);
        // Menu 1: two commands with access keys, half a second to choose.
        menus.menus[0].delay = 500;
        menus.menus[0].count = 2;
        menus.menus[0].commands = {33111, 33091};
        menus.menus[0].accessKeys = {'R', 'A'};
        // Menu 2: one item, run at once.
        menus.menus[1].delay = 500;
        menus.menus[1].count = 1;
        menus.menus[1].commands = {33090};
        // Menu 3: two items without a delay.
        menus.menus[2].count = 2;
        menus.menus[2].commands = {33111, 33091};
        menus.menus[2].accessKeys = {'R', 'A'};
        previousReceiver_ = platform::SetMainFrameReceiver(&log);
    }
    void TearDown() override
    {
        platform::SetMainFrameReceiver(previousReceiver_);
        TheExtMenuManager() = saved_;
        FrameFixture::TearDown();
    }
    std::vector<MessageLog::Message> Delivered()
    {
        QCoreApplication::sendPostedEvents(&log);
        return log.messages;
    }

    FakeClock clock;
    MessageLog log;

private:
    CExtMenuManeger saved_;
    QObject* previousReceiver_ = nullptr;
};

TEST_F(FrameExtMenuTest, AnAccessKeyInTheWaitRunsItsItemAndThePopupNeverComes)
{
    frame->OnExtMenuKey(CMainFrame::ID_EXT_MENU_KEY_FIRST);
    ASSERT_EQ(frame->KeySequence().pending, 1);
    EXPECT_EQ(frame->TimerInterval(CMainFrame::kKeySequenceTimer), 500);
    // A key of no item, its release and a key without a byte code are swallowed; the wait goes on.
    EXPECT_TRUE(frame->TakeKeySequenceKey(true, 'X'));
    EXPECT_TRUE(frame->TakeKeySequenceKey(false, 'X'));
    EXPECT_TRUE(frame->TakeKeySequenceKey(true, 300));
    EXPECT_EQ(frame->KeySequence().pending, 1);
    clock.Advance(499);
    frame->FireDueTimers();
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(frame->TakeKeySequenceKey(true, 'A'));
    EXPECT_EQ(frame->KeySequence().pending, 0);
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kKeySequenceTimer));
    clock.Advance(10);
    frame->FireDueTimers();
    EXPECT_EQ(Delivered(), (std::vector<MessageLog::Message>{{WM_COMMAND, 33091, 0}}));
    // The wait is over: keys go on to the key table.
    EXPECT_FALSE(frame->TakeKeySequenceKey(true, 'R'));
}

TEST_F(FrameExtMenuTest, WithoutAKeyThePopupIsAskedForAtTheEndOfTheDelay)
{
    frame->OnExtMenuKey(CMainFrame::ID_EXT_MENU_KEY_FIRST);
    const int x = frame->KeySequence().x;
    const int y = frame->KeySequence().y;
    clock.Advance(500);
    frame->FireDueTimers();
    EXPECT_EQ(frame->KeySequence().pending, 0);
    EXPECT_EQ(Delivered(), (std::vector<MessageLog::Message>{{WM_RUN_EXT_MENU_COMMAND, 0, PackFramePoint(x, y)}}));
    // A one-shot.
    clock.Advance(500);
    frame->FireDueTimers();
    EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(FrameExtMenuTest, AMenuOfOneItemSendsItsCommandAtOnce)
{
    frame->OnExtMenuKey(CMainFrame::ID_EXT_MENU_KEY_FIRST + 1);
    EXPECT_EQ(frame->KeySequence().pending, 0);
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kKeySequenceTimer));
    EXPECT_EQ(Delivered(), (std::vector<MessageLog::Message>{{WM_COMMAND, 33090, 0}}));
    // An empty menu and one past the last run nothing.
    EXPECT_EQ(frame->RunExtMenuCommand(5, 0, 0), 0);
    EXPECT_EQ(frame->RunExtMenuCommand(20, 0, 0), 0);
    EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(FrameExtMenuTest, WithoutADelayThePopupOpensAndItsMnemonicRunsTheItem)
{
    frame->show();
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* action : menu->actions())
            shown << action->text();
        QTest::keyClick(menu, Qt::Key_A);
    });
    frame->OnExtMenuKey(CMainFrame::ID_EXT_MENU_KEY_FIRST + 2);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].endsWith(u"(&R)"_s)) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith(u"(&A)"_s)) << shown[1].toStdString();
    EXPECT_EQ(Delivered(), (std::vector<MessageLog::Message>{{WM_COMMAND, 33091, 0}}));
}

TEST_F(FrameExtMenuTest, PostedOpeningsAndFlatButtonsReachTheMenus)
{
    // WM_USER+22 for the one-item menu: its command, whatever the point.
    frame->OnRunKeyCommand(1, PackFramePoint(-20, -5));
    EXPECT_EQ(Delivered(), (std::vector<MessageLog::Message>{{WM_COMMAND, 33090, 0}}));
    EXPECT_TRUE(CMainFrame::IsExtMenuKeyCommand(32969));
    EXPECT_TRUE(CMainFrame::IsExtMenuKeyCommand(32988));
    EXPECT_TRUE(CMainFrame::IsExtMenuKeyCommand(34428));
    EXPECT_FALSE(CMainFrame::IsExtMenuKeyCommand(32989));
    EXPECT_FALSE(CMainFrame::IsExtMenuKeyCommand(34429));
}

}  // namespace
