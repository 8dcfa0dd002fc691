// The main window's menu bar over a started application: every item of the table is on the bar
// with its text and shortcut and reaches a handler; a chosen item reaches the main frame, the mail
// window or the application; a shortcut of an item its handler disables does nothing; the
// version dialog closes by keyboard.

#include "app/app_command_neighbours.h"
#include "app/child_frame_window.h"
#include "app/menu_bar.h"
#include "mail/mark_menu_widgets.h"
#include "app/version_dialog.h"
#include "foundation/busy_state.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "resources/menu_table.h"
#include "shell/main_frame.h"
#include "started_app.h"
#include "foundation/mailer_settings.h"
#include "platform/help.h"
#include "support/recording_desktop_starter.h"
#include "support/scoped_setting.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"

#include <QAction>
#include <QFile>
#include <QUrl>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace {

class MenuBarTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(false);
        bar = TheMenuBar(*app);
        ASSERT_NE(bar, nullptr);
        bar->runApplicationCommand = [this](int id) {
            appCommands << id;
            return true;
        };
        bar->applicationCommandEnabled = [](int) { return true; };
    }

    // The pop-up that holds the item.
    QMenu* MenuOf(int id) const
    {
        QAction* action = bar->Action(id);
        return action ? qobject_cast<QMenu*>(action->parent()) : nullptr;
    }

    MenuBar* bar = nullptr;
    QList<int> appCommands;
};

TEST_F(MenuBarTest, EveryItemOfTheTableIsOnTheBarAndReachesAHandler)
{
    QStringList titles;
    int depth = 0;
    for (const MenuEntry& entry : MainMenuTable()) {
        if (entry.kind == MenuEntryKind::Popup && depth++ == 0)
            titles << QString::fromUtf16(entry.text);
        if (entry.kind == MenuEntryKind::End)
            --depth;
        if (entry.kind != MenuEntryKind::Command && entry.kind != MenuEntryKind::RecentFiles)
            continue;
        SCOPED_TRACE(entry.id);
        EXPECT_NE(MenuBar::TargetOf(entry.id), MenuBar::Target::None);
        QAction* action = bar->Action(entry.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->data().toInt(), entry.id);
        if (entry.kind == MenuEntryKind::Command) {
            // The key table's key, if any, follows the label after a tab.
            EXPECT_EQ(action->text().section(u'\t', 0, 0), QString::fromUtf16(entry.text));
        }
        // Keys come from the key table alone: no item binds one itself.
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(depth, 0);
    for (int id = kFirstRecentFile; id <= kLastRecentFile; ++id)
        EXPECT_EQ(MenuBar::TargetOf(id), MenuBar::Target::Application) << id;

    QStringList onBar;
    for (QAction* menu : bar->Bar()->actions())
        onBar << menu->text();
    EXPECT_EQ(onBar, titles);
    EXPECT_EQ(titles, (QStringList{u"ファイル(&F)"_s, u"編集(&E)"_s, u"表示(&V)"_s, u"メール(&L)"_s, u"送受信(&M)"_s,
                                   u"ツール(&T)"_s, u"設定(&S)"_s, u"ウィンドウ(&W)"_s, u"ヘルプ(&H)"_s}));
    // Nothing on the bar that the table does not name.
    for (QAction* action : bar->Bar()->findChildren<QAction*>()) {
        // The mark menus number their items by mark (their commands are checked below).
        if (qobject_cast<CMarkMenu*>(action->parent()))
            continue;
        if (const int id = action->data().toInt(); id != 0) {
            EXPECT_NE(MenuBar::TargetOf(id), MenuBar::Target::None) << id;
        }
    }
}

TEST_F(MenuBarTest, TheMarkItemsLeadToTheMarkMenusWhoseItemsReachTheFrame)
{
    const struct {
        int item;
        int firstMark;
        int anyMark;
    } cases[] = {{CMainFrame::ID_NEXT_MARK, CMainFrame::ID_NEXT_MARK_FIRST, CMainFrame::ID_NEXT_ANY_MARK},
                 {CMainFrame::ID_PREVIOUS_MARK, CMainFrame::ID_PREVIOUS_MARK_FIRST, CMainFrame::ID_PREVIOUS_ANY_MARK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = bar->Action(c.item);
        ASSERT_NE(item, nullptr);
        auto* marks = qobject_cast<CMarkMenu*>(item->menu());
        ASSERT_NE(marks, nullptr);
        emit marks->aboutToShow();
        QList<int> commands;
        for (QAction* action : marks->actions())
            commands << action->objectName().toInt();
        QList<int> expected;
        for (int i = 0; i < 8; ++i)
            expected << c.firstMark + i;
        expected << c.anyMark;
        EXPECT_EQ(commands, expected);
        for (const int command : commands)
            EXPECT_EQ(MenuBar::TargetOf(command), MenuBar::Target::Frame) << command;
    }
}

// The switches show their state as a check mark: each item must be checkable for it to show.
TEST_F(MenuBarTest, TheSwitchItemsAreCheckable)
{
    for (const int id : {33160, 33191, 33782, 33783, 33715, 34493, 34498, 34499, 34676, 34677}) {
        QAction* action = bar->Action(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_TRUE(action->isCheckable()) << id;
    }
}

TEST_F(MenuBarTest, ChosenItemsReachTheApplicationTheMailWindowAndTheFrame)
{
    // The application's own commands, the recent files among them.
    bar->recentFileTexts = [] { return QStringList{u"&1 /home/taro/議事録.txt"_s, u"&2 /home/taro/todo.txt"_s}; };
    bar->Action(kFileNewCommand)->trigger();
    QMenu* file = MenuOf(kFileNewCommand);
    ASSERT_NE(file, nullptr);
    bar->UpdateMenu(file);
    EXPECT_TRUE(bar->Action(kFirstRecentFile)->isVisible());
    EXPECT_EQ(bar->Action(kFirstRecentFile + 1)->text(), u"&2 /home/taro/todo.txt"_s);
    EXPECT_FALSE(bar->Action(kFirstRecentFile + 2)->isVisible());
    bar->Action(kFirstRecentFile + 1)->trigger();
    bar->Action(kHelpIndexCommand)->trigger();
    EXPECT_EQ(appCommands, (QList<int>{kFileNewCommand, kFirstRecentFile + 1, kHelpIndexCommand}));

    // The mail window's panes: the list maximised, its item checked, then the sizes restored.
    CChildFrame* mail = app->mailWindow;
    bar->Action(CChildFrame::ID_MAXIMIZE_LIST)->trigger();
    EXPECT_TRUE(mail->IsListPaneMaximized());
    bar->UpdateMenu(MenuOf(CChildFrame::ID_MAXIMIZE_LIST));
    EXPECT_TRUE(bar->Action(CChildFrame::ID_MAXIMIZE_LIST)->isChecked());
    EXPECT_FALSE(bar->Action(CChildFrame::ID_MAXIMIZE_VIEW)->isChecked());
    bar->Action(CChildFrame::ID_RESTORE_PANES)->trigger();
    EXPECT_FALSE(mail->IsListPaneMaximized());
    bar->Action(CChildFrame::ID_MAXIMIZE_ACROSS)->trigger();
    EXPECT_TRUE(mail->IsTreeColumnCollapsed());
    bar->Action(CChildFrame::ID_RESTORE_PANES)->trigger();

    // A tool bar's button posts its command to the frame, which hands it to the same dispatch.
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CChildFrame::ID_MAXIMIZE_VIEW, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(mail->IsViewPaneMaximized());
    bar->Action(CChildFrame::ID_RESTORE_PANES)->trigger();

    // The frame's stop: refused while nothing runs, taken while a session runs.
    const int communicating = CommunicatingFlag, stop = StopRequestFlag;
    CommunicatingFlag = 0;
    StopRequestFlag = 0;
    QAction* abort = bar->Action(CMainFrame::ID_ABORT_TRANSFER);
    bar->UpdateMenu(MenuOf(CMainFrame::ID_ABORT_TRANSFER));
    EXPECT_FALSE(abort->isEnabled());
    abort->setEnabled(true);  // as a shortcut finds it once its menu has closed
    abort->trigger();
    EXPECT_EQ(StopRequestFlag, 0);
    CommunicatingFlag = 1;
    abort->trigger();
    EXPECT_EQ(StopRequestFlag, 1);
    CommunicatingFlag = communicating;
    StopRequestFlag = stop;
}

TEST_F(MenuBarTest, TheVersionDialogOpensFromTheHelpMenuAndClosesByKeyboard)
{
    QString shown;
    {
        ModalDialogDriver driver([&](QDialog* dialog) { shown = dialog->objectName(); },
                                 ModalDialogDriver::Then::Accept);
        bar->Action(MenuBar::ID_APP_ABOUT)->trigger();
    }
    EXPECT_EQ(shown, u"100"_s);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        CVersionDialog dialog;
        ShowActive(&dialog);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.findChild<QWidget*>(u"1"_s), nullptr);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, key);
        EXPECT_FALSE(dialog.isVisible()) << key;
    }
}

TEST_F(MenuBarTest, ADialogsHelpButtonOpensTheApplicationsHelpFile)
{
    QTemporaryDir folder;
    const QString help = folder.filePath(u"korvi.hlp"_s);
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    app->helpFilePath = help;
    const ScopedSetting html(EnHtmlHelp, 0);
    RecordingDesktopStarter desktop;
    ShowApplicationHelp(99386);
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].arguments, QStringList{QUrl::fromLocalFile(help).toString()});
}

}  // namespace
