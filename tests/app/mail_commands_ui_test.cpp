// The mail window's everyday commands in the running program: read marks through a posted
// WM_COMMAND as a tool bar's button sends it, the order switches through the menu with their check
// marks, the moves through the list, Ctrl+R on the menu's reply item and a forward's composition.

#include "started_app.h"
#include "shell/key_table.h"

#include "app/composition_template.h"
#include "app/menu_bar.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "shell/main_frame.h"
#include "support/demo_data_folder.h"
#include "transport/account_table.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMdiArea>

namespace {

// Stores three numbered messages in the first account's inbox of a started program, shows them in
// the list and drives commands against them. A command arrives either as a posted WM_COMMAND,
// which takes effect only once events are processed, or by triggering the menu's action directly.
// The outcome is read back from the list, the order settings and the menu's command states.
// PlainMessage puts n into the subject, date, Message-ID and body; it is appended to "09:1", so n
// = 2 gives 09:12 and n must stay a single digit.
QByteArray PlainMessage(int n)
{
    return "From: Taro Yamada <taro.yamada@example.jp>\r\nTo: demo@example.jp\r\nSubject: message "
           + QByteArray::number(n) + "\r\nDate: Mon, 14 Dec 2026 09:1" + QByteArray::number(n)
           + ":00 +0900\r\nMessage-ID: <m" + QByteArray::number(n) + "@example.jp>\r\n\r\nbody " + QByteArray::number(n)
           + "\r\n";
}

class MailCommandsUiTest : public StartedApp {
protected:
    void SetUp() override
    {
        StartApp(true);
        inbox = TheAccountManager().GetInboxFolderPath(0);
        // The messages go in before the folder is shown, with rising minutes (09:11 to 09:13), so
        // the order of storing and the order of dates agree.
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, TransferForm(PlainMessage(n)), inbox, 0, nullptr,
                                                              nullptr, false, false));
        list = app->mailWindow->List();
        ASSERT_NE(list, nullptr);
        app->mailWindow->Tree()->SelectFolderByPath(inbox, true);
        list->LoadFolderList(inbox, true);
        ASSERT_EQ(list->GetRowCount(), 3);
        // The menu's command states depend on the window in front, so the mail window must be the
        // active one before a test asks for them.
        app->mainFrame->MdiArea()->setActiveSubWindow(app->mailWindow);
        QCoreApplication::processEvents();
        menus = TheMenuBar(*app);
        ASSERT_NE(menus, nullptr);
    }
    void SelectRow(int row)
    {
        // Sets the current index and makes this row the whole selection in one step; the moves are
        // checked by the former, the read marks need the latter.
        list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
    }
    // Gives -1 when the list has no current index.
    int CurrentRow() const { return list->currentIndex().row(); }

    QString inbox;
    CRegList* list = nullptr;
    MenuBar* menus = nullptr;
    // The order commands write to settings shared by the whole process, so guards hold them for
    // the length of one test.
    const ScopedSetting<int> threads_{ThreadViewFlag};
    const ScopedSetting<int> newest_{NewItemOnTopFlag};
    const ScopedSetting<int> threadSetting_{ThreadViewing};
    const ScopedSetting<int> threadSave_{ThreadViewingToSave};
    const ScopedSetting<int> newestSetting_{NewItemOnTop};
    const ScopedSetting<int> newestSave_{NewItemOnTopToSave};
};

TEST_F(MailCommandsUiTest, ReadMarksArriveThroughAPostedCommand)
{
    SelectRow(1);
    // Posting only queues the command; the row's state may be checked only after processEvents has
    // delivered it.
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_MARK_READ, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->IsRowRead(1));
    ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_MARK_UNREAD, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->IsRowRead(1));
    // Nothing selected: the menu offers neither.
    list->selectionModel()->clearSelection();
    // clearSelection leaves Qt's current index where it was, so the commands have to go by the
    // selected rows to be disabled here.
    EXPECT_FALSE(menus->CommandState(CMainFrame::ID_MARK_READ).enabled);
    EXPECT_FALSE(menus->CommandState(CMainFrame::ID_MARK_UNREAD).enabled);
}

// スレッド表示 always gives threads newest first; the flat orders leave it; one item is checked.
TEST_F(MailCommandsUiTest, TheOrderItemsSwitchTheListAndCheckWhatIsInForce)
{
    struct Step {
        int command;
        int threads;
        int newestFirst;
    };
    // Each step starts from what the one before left. Going from oldest first (0, 0) to threads
    // (1, 1) shows that the thread command turns newest first on by itself; going on to newest
    // first (0, 1) shows that only the threads are switched off.
    for (const Step step : {Step{CMainFrame::ID_OLDEST_FIRST, 0, 0}, Step{CMainFrame::ID_THREAD_DISPLAY, 1, 1},
                            Step{CMainFrame::ID_NEWEST_FIRST, 0, 1}, Step{CMainFrame::ID_OLDEST_FIRST, 0, 0},
                            Step{CMainFrame::ID_THREAD_DISPLAY, 1, 1}}) {
        SCOPED_TRACE(step.command);
        ASSERT_TRUE(menus->Action(step.command));
        menus->Action(step.command)->trigger();
        EXPECT_EQ(ThreadViewFlag, step.threads);
        EXPECT_EQ(NewItemOnTopFlag, step.newestFirst);
        EXPECT_EQ(ThreadViewing, step.threads) << "kept as the default";
        // In the thread display both flags are 1, yet the newest-first item must stay unchecked:
        // its mark cannot follow NewItemOnTopFlag alone.
        for (const int id : {CMainFrame::ID_THREAD_DISPLAY, CMainFrame::ID_NEWEST_FIRST, CMainFrame::ID_OLDEST_FIRST})
            EXPECT_EQ(menus->CommandState(id).checked, id == step.command) << id;
    }
}

TEST_F(MailCommandsUiTest, TheMovesWalkTheListAndStopAtItsEnds)
{
    SelectRow(1);
    struct Step {
        int command;
        int row;
    };
    // From row 1 the moves go to 2, stay at 2, go to 0, stay at 0, then reach 1. The last step
    // shows that a move stopped at an end leaves the next one working.
    for (const Step step : {Step{CMainFrame::ID_LAST_MESSAGE, 2}, Step{CMainFrame::ID_NEXT_MESSAGE, 2},
                            Step{CMainFrame::ID_FIRST_MESSAGE, 0}, Step{CMainFrame::ID_PREVIOUS_MESSAGE, 0},
                            Step{CMainFrame::ID_NEXT_MESSAGE, 1}}) {
        ASSERT_TRUE(platform::PostFrameMessage(WM_COMMAND, step.command, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(CurrentRow(), step.row) << step.command;
        // A move replaces the selection; it must neither extend it nor leave it empty at an end.
        EXPECT_EQ(list->GetSelectedCount(), 1) << step.command;
    }
}

TEST_F(MailCommandsUiTest, CtrlRIsTheReplyItemsKeyAndAForwardOpensItsComposition)
{
    QAction* reply = menus->Action(CMainFrame::ID_REPLY);
    ASSERT_NE(reply, nullptr);
    // The key is held in the accelerator table and not on the QAction, where Qt would act on it as
    // well.
    EXPECT_TRUE(reply->shortcut().isEmpty());
    const CAccTblManeger& keys = TheAccTblManeger();
    EXPECT_EQ(MakeAccelKeyText(keys.Entries()[keys.FindPreferredKeyEntry(CMainFrame::ID_REPLY, 0)]), u"Ctrl+R"_s);
    // Compositions are counted relative to this, so the check does not depend on none being open.
    const size_t before = TheCompositionTemplate()->Documents().size();
    SelectRow(0);
    ASSERT_TRUE(menus->CommandState(CMainFrame::ID_FORWARD).enabled);
    menus->Action(CMainFrame::ID_FORWARD)->trigger();
    const std::vector<CTesmoDoc*> docs = TheCompositionTemplate()->Documents();
    ASSERT_EQ(docs.size(), before + 1);
    // Which message is in row 0 depends on the order in force, so the number after the prefix is
    // not compared.
    EXPECT_TRUE(docs.back()->HeaderSet().subject.startsWith(u"Fwd: message "_s))
        << docs.back()->HeaderSet().subject.toStdString();
    // With the composition in front the forward is not the mail window's any more.
    EXPECT_FALSE(menus->CommandState(CMainFrame::ID_FORWARD).enabled);
}

}  // namespace
