// The message list by keyboard: what each key does beside the control's own handling (Space and
// the input method's full-width blank through the key table, typed letters swallowed, the pane
// switch of Ctrl and the arrows, the refusal while the list works), the margin the arrows keep,
// the selection helpers, and the jumps that open closed threads on their way.
#include "reg_list_reload_fixture.h"

#include "foundation/window_helpers_widgets.h"
#include "mail/id_search.h"
#include "platform/messages.h"
#include "shell/key_table.h"
#include "transport/account_table.h"
#include "support/beep_counter.h"
#include "transport/worker_threads.h"
#include "views/list/message_list_model.h"
#include "views/reg_list_test_access.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

namespace {

// What the list asks of the panes around it while keys are pressed.
class KeyNeighbours : public FixedFolderProperties {
public:
    // Both flags are plain inputs: a test sets them and the list gets them back unchanged through
    // the overrides below, as nothing in this class alters them.
    bool hasView = false;
    bool showsTop = true;
    // How many pages the view can still move forward.
    int pagesLeft = 0;
    // Requests in the order they came, true for forward or right and false for back or left.
    // Comparing the whole vector checks both the number and the order of the calls.
    std::vector<bool> pages;
    std::vector<bool> sideways;
    int viewActivations = 0;
    int treeActivations = 0;

    bool ReadingViewExists() const override { return hasView; }
    bool ReadingViewShowsTop() const override { return showsTop; }
    bool PageReadingView(bool forward) override
    {
        // Logged before the checks, so a refused request leaves an entry too: with a view and
        // pagesLeft at 1, two forward calls return true and then false, while pages holds {true,
        // true}.
        pages.push_back(forward);
        if (!hasView || (forward && pagesLeft == 0) || (!forward && showsTop))
            return false;
        // A page back neither restores pagesLeft nor changes showsTop, so a test that wants the
        // view elsewhere has to set those fields itself.
        pagesLeft -= forward ? 1 : 0;
        return true;
    }
    void ScrollReadingViewSideways(bool right) override { sideways.push_back(right); }
    void ActivateReadingViewPane() override { ++viewActivations; }
    void ActivateTreePane() override { ++treeActivations; }
    // The frame's commands a double-click reaches, in the order asked.
    QStringList frameActions;
    void EditMessageAgain() override { frameActions << u"edit again"_s; }
    void OpenMessageWindows() override { frameActions << u"message window"_s; }
    void OpenSelectionInViewer() override { frameActions << u"viewer"_s; }
};

// Takes the commands posted to the main frame.
class CommandRecorder : public QObject {
public:
    std::vector<int> commands;
    bool event(QEvent* event) override
    {
        // The type is checked first because the cast below is valid only for a FrameMessageEvent.
        // Other events keep QObject's own handling, while a frame message other than WM_COMMAND
        // counts as handled but leaves no entry.
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        const auto* message = static_cast<platform::FrameMessageEvent*>(event);
        if (message->message() == WM_COMMAND)
            commands.push_back(int(message->wParam()));
        return true;
    }
};

// Shows forty rows in a page of ten, with the panes and the main frame replaced by recorders. Keys
// go in through Press; their effect is read from the current row, from the calls noted in keys and
// from the commands held by recorder.
class ListKeysTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // The old receiver is kept so that TearDown can put it back; from here on, commands the
        // list posts to the frame end up in recorder.
        previousReceiver_ = platform::SetMainFrameReceiver(&recorder);
        inbox = Folder(u"受信"_s);
        std::vector<TestMessage> messages;
        // Row i is read when i is a multiple of 3 and carries mark 2 when it is a multiple of 5.
        // So row 0 is both, row 1 is the first unread one, and row 5 is marked but unread; the
        // tests below rely on these places.
        for (int i = 0; i < kRows; ++i)
            messages.push_back(
                {u"<m%1@example.jp>"_s.arg(i), u"件名%1"_s.arg(i), i % 3 == 0, i % 5 == 0 ? 2 : 0, quint32(i * 100)});
        WriteFolder(inbox, messages);
        ASSERT_EQ(RegListTestAccess::Show(*list, inbox), kRows);
        list->SetNeighbours(&keys);
        // Ten whole rows a page.
        list->header()->hide();
        list->show();
        // Measured on a row already laid out, since the height depends on font and style. A height
        // of zero would make the page arithmetic below meaningless.
        const int rowHeight = list->visualRect(list->ListModel()->index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        // A horizontal scroll bar would take its height from the viewport and cost the page a row.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The wanted widget height is ten rows plus whatever the widget needs around its viewport,
        // taken as the difference of the two heights: rows of 20 and a difference of 2 give 202. A
        // resize may change that difference, so it is measured again, up to three times.
        for (int tries = 0; tries < 3 && list->viewport()->height() != rowHeight * kRowsPerPage; ++tries) {
            list->resize(400, rowHeight * kRowsPerPage + list->height() - list->viewport()->height());
            QCoreApplication::processEvents();
        }
        // Integer division lets a viewport pass that is a few pixels too high, as long as ten
        // whole rows fit and an eleventh does not.
        ASSERT_EQ(list->viewport()->height() / rowHeight, kRowsPerPage);
    }
    void TearDown() override
    {
        // Done while the recorder still exists: it is a member, destroyed only after TearDown, and
        // must not stay the frame's receiver beyond that.
        platform::SetMainFrameReceiver(previousReceiver_);
        ListFixture::TearDown();
    }

    // The key event is delivered directly, so the list needs no keyboard focus. Commands are
    // posted and not sent, which is why the queue is run before returning; without that, recorder
    // would still be empty when a test looks at it.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(list.get(), &press);
        QCoreApplication::processEvents();
    }
    int Focused() const { return list->currentIndex().row(); }
    // One pixel in from the corner falls in the first visible row, as the header is hidden. Where
    // no row lies there, the invalid index gives -1.
    int Top() const { return list->indexAt(QPoint(1, 1)).row(); }
    void Focus(int row) { list->SelectRow(row, true); }
    void ScrollTopTo(int row)
    {
        // The bar's value serves as a row number, which holds while the view scrolls by whole
        // items. The margin test asserts Top() after scrolling and would show it if this stopped
        // being so.
        list->verticalScrollBar()->setValue(row);
        QCoreApplication::processEvents();
    }

    static constexpr int kRows = 40;
    static constexpr int kRowsPerPage = 10;
    KeyNeighbours keys;
    CommandRecorder recorder;
    QObject* previousReceiver_ = nullptr;
    QString inbox;
    // As members, these settings are in force before SetUp runs and until after TearDown. A test
    // that needs another value lays its own ScopedSetting over them for a narrower scope.
    const ScopedSetting<int> moveByShift_{MoveByRShift, 0};
    const ScopedSetting<int> roundOrder_{RShiftRoundOrder, 1};
    const ScopedSetting<int> restLines_{MLRestLineCount, 1};
    const ScopedSetting<int> upRestLines_{MLUpRestLineCount, 1};
    const ScopedSetting<std::atomic<int>> listOperation_{ListOperationFlag, 0};
};

// Each of the three blanks must arrive as one command, in the order typed, and leave row 4
// current. Row 4 has neighbours on both sides, so a stray move in either direction would show.
TEST_F(ListKeysTest, SpaceAndTheFullWidthBlankGoToTheKeyTableAndLettersNeverJump)
{
    Focus(4);
    Press(Qt::Key_Space, Qt::NoModifier, u" "_s);
    Press(Qt::Key_Space, Qt::ShiftModifier, u" "_s);
    // An input method delivers its text as a commit and not as a key press, so the full-width
    // blank needs an event of its own. It must lead to the same command as plain Space.
    QInputMethodEvent blank;
    blank.setCommitString(u"\u3000"_s);
    QCoreApplication::sendEvent(list.get(), &blank);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.commands, (std::vector<int>{CMainFrame::ID_READ_NEXT_UNREAD, CMainFrame::ID_READ_PREVIOUS_UNREAD,
                                                   CMainFrame::ID_READ_NEXT_UNREAD}));
    EXPECT_EQ(Focused(), 4) << "Space never toggles or moves the selection by itself";

    // Ctrl+Space has no entry in the key table: the list reads sideways by itself.
    keys.hasView = true;
    // Emptied so that the check below sees only what Ctrl+Space posts, not the three commands from
    // before.
    recorder.commands.clear();
    Press(Qt::Key_Space, Qt::ControlModifier, u" "_s);
    EXPECT_TRUE(recorder.commands.empty());
    EXPECT_EQ(keys.sideways, (std::vector<bool>{true}));

    // The control's incremental search would jump to "件名1…" on "1".
    for (const QString& typed : {u"1"_s, u"a"_s, u"件"_s, u"!"_s})
        Press(0, Qt::NoModifier, typed);
    // The presses carry key code 0, so only their text could act. Every subject begins with "件",
    // which makes that letter a likely match for a search that was still running.
    EXPECT_EQ(Focused(), 4);
    EXPECT_EQ(list->GetSelectedCount(), 1);
}

TEST_F(ListKeysTest, KeysWhileTheListWorksBeepAndChangeNothing)
{
    Focus(4);
    const BeepCounter counter;
    // Overrides the fixture's 0 for this test; any value but 0 here stands for a list at work, the
    // state in which keys are refused.
    const ScopedSetting<std::atomic<int>> busy(ListOperationFlag, 1);
    // Each key would leave its own trace if it got through: Down would go to row 5, End to row 39,
    // and Space would post a command. One beep per key is expected in their place.
    for (const int key : {int(Qt::Key_Down), int(Qt::Key_Space), int(Qt::Key_End)})
        Press(key, Qt::NoModifier, key == Qt::Key_Space ? u" "_s : QString());
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(Focused(), 4);
    EXPECT_TRUE(recorder.commands.empty());
}

TEST_F(ListKeysTest, CtrlAndTheArrowsSwitchThePaneAsTheSettingsSay)
{
    // The settings and the key of one case, with the number of times each pane must be activated.
    // Two zeros mean that the key stays with the list.
    struct Case {
        const char* name;
        int moveByShift;
        int roundOrder;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int toView;
        int toTree;
    };
    // The switch has to be on and Ctrl held before a pane changes. In the round order Right and
    // Down lead to the view, Left and Up to the tree; in the plain order the two keys tried lead
    // the other way, Right to the tree and Up to the view.
    const Case cases[] = {
        {"switch off: Ctrl+Down moves in the list", 0, 1, Qt::Key_Down, Qt::ControlModifier, 0, 0},
        {"round order: Ctrl+Right to the view", 1, 1, Qt::Key_Right, Qt::ControlModifier, 1, 0},
        {"round order: Ctrl+Down to the view", 1, 1, Qt::Key_Down, Qt::ControlModifier, 1, 0},
        {"round order: Ctrl+Up to the tree", 1, 1, Qt::Key_Up, Qt::ControlModifier, 0, 1},
        {"round order: Ctrl+Left to the tree", 1, 1, Qt::Key_Left, Qt::ControlModifier, 0, 1},
        {"plain order: Ctrl+Right to the tree", 1, 0, Qt::Key_Right, Qt::ControlModifier, 0, 1},
        {"plain order: Ctrl+Up to the view", 1, 0, Qt::Key_Up, Qt::ControlModifier, 1, 0},
        {"no Ctrl: Right is the list's", 1, 1, Qt::Key_Right, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> shift(MoveByRShift, c.moveByShift);
        const ScopedSetting<int> order(RShiftRoundOrder, c.roundOrder);
        // The counters add up over calls, so they start from zero for each case.
        keys.viewActivations = keys.treeActivations = 0;
        Focus(4);
        Press(c.key, c.modifiers);
        EXPECT_EQ(keys.viewActivations, c.toView) << c.name;
        EXPECT_EQ(keys.treeActivations, c.toTree) << c.name;
        // Checked only when a pane was activated: in the other cases the list handles the key
        // itself and may well move the focus.
        if (c.toView + c.toTree > 0) {
            EXPECT_EQ(Focused(), 4) << c.name << ": the selection stays";
        }
    }
}

TEST_F(ListKeysTest, RightAndLeftPageTheViewThenMoveOn)
{
    keys.hasView = true;
    // One page is left, so the first Right uses it up and the second is refused, which moves the
    // focus to row 5. Left is refused as well because showsTop stays true, and that leads back to
    // row 4.
    keys.pagesLeft = 1;
    keys.showsTop = true;
    Focus(4);
    Press(Qt::Key_Right);  // pages
    EXPECT_EQ(Focused(), 4);
    Press(Qt::Key_Right);  // at the end: down a row
    EXPECT_EQ(Focused(), 5);
    Press(Qt::Key_Left);  // the top of the message: up a row
    EXPECT_EQ(Focused(), 4);
    // Three keys made three requests: the list asks the view first every time and changes the row
    // only after a refusal.
    EXPECT_EQ(keys.pages, (std::vector<bool>{true, true, false}));
    // Tab and Shift+Tab make the view and the tree the active pane.
    Press(Qt::Key_Tab);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier still set, so the test sends it
    // in that form.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(keys.viewActivations, 1);
    EXPECT_EQ(keys.treeActivations, 1);
}

// The row scrolled into view by the margin, for a page of ten rows over forty.
TEST_F(ListKeysTest, TheArrowsKeepTheMarginRowsOfTheSettingsInView)
{
    // The state before KeepMargin is called, then its expected return value and the top row it
    // must leave.
    struct Case {
        const char* name;
        int rest;
        int upRest;
        int top;
        int focused;
        Qt::Key key;
        bool scrolled;
        int topAfter;
    };
    // Going down, the new top is focused + rest - 9, so focus 8 with three rows gives 2 and row 11
    // ends the page. Going up it is focused - upRest - 1, so focus 11 with three rows gives 7.
    // Nothing scrolls when the margin is already there, when it is off, or when the list has no
    // further rows that way.
    const Case cases[] = {
        {"one row below, none left", 1, 1, 0, 9, Qt::Key_Down, true, 1},
        {"one row below, one left", 1, 1, 0, 8, Qt::Key_Down, false, 0},
        {"three rows below, one left", 3, 1, 0, 8, Qt::Key_Down, true, 2},
        {"three rows below, three left", 3, 1, 0, 6, Qt::Key_Down, false, 0},
        {"near the end nothing is kept", 3, 1, 30, 38, Qt::Key_Down, false, 30},
        {"margin off", 0, 1, 0, 9, Qt::Key_Down, false, 0},
        {"one row above, none left", 1, 1, 10, 10, Qt::Key_Up, true, 8},
        {"three rows above, one left", 1, 3, 10, 11, Qt::Key_Up, true, 7},
        {"up near the top", 1, 3, 0, 1, Qt::Key_Up, false, 0},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> rest(MLRestLineCount, c.rest);
        const ScopedSetting<int> upRest(MLUpRestLineCount, c.upRest);
        ScrollTopTo(c.top);
        list->selectionModel()->setCurrentIndex(list->ListModel()->index(c.focused, CRegList::kSubjectColumn),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Making a row current can itself scroll the view, so the wanted top is set again before
        // KeepMargin is tried.
        ScrollTopTo(c.top);
        ASSERT_EQ(Top(), c.top) << c.name;
        EXPECT_EQ(list->KeepMargin(c.key), c.scrolled) << c.name;
        EXPECT_EQ(Top(), c.topAfter) << c.name;
    }

    // Held down to the end with three rows: each step keeps its rows ahead of the focus.
    const ScopedSetting<int> rest(MLRestLineCount, 3);
    ScrollTopTo(0);
    Focus(0);
    for (int step = 0; step < 20; ++step) {
        Press(Qt::Key_Down);
        // The margin is kept for the row the focus leaves, so one row fewer remains after the
        // step: from row 7 the page is moved to end at row 10, then the focus goes to 8 and two
        // rows stay below it. Nearer the start the unscrolled page leaves more, hence the
        // condition on the focus.
        const int lastWhole = Top() + kRowsPerPage - 1;
        if (Focused() >= 8) {
            EXPECT_EQ(lastWhole - Focused(), 2) << "after step " << step;
        }
    }
}

TEST_F(ListKeysTest, SelectionHelpersCountAndSelectByState)
{
    // Rows 0, 3, 6, ... are read; rows 0, 5, 10, ... carry mark 2.
    list->SelectUnreadItems();
    // Of forty rows, (40 + 2) / 3 = 14 are read, the division rounding up to count row 0, which
    // leaves 26 unread.
    EXPECT_EQ(list->GetSelectedCount(), kRows - (kRows + 2) / 3);
    EXPECT_FALSE(list->selectionModel()->isRowSelected(3));
    list->SelectReadItems();
    EXPECT_EQ(list->GetSelectedCount(), (kRows + 2) / 3);
    // The argument is one less than the stored mark: 1 finds the eight rows with mark 2, and 0
    // looks for mark 1, which no row has. With -1 any mark counts.
    EXPECT_EQ(list->CountRowsWithMark(1), kRows / 5);
    EXPECT_EQ(list->CountRowsWithMark(-1), kRows / 5);
    EXPECT_EQ(list->CountRowsWithMark(0), 0);
    EXPECT_TRUE(list->RowHasMark(5, 1));
    EXPECT_FALSE(list->RowHasMark(6, -1));

    // The argument lets the focused row stand in only when nothing is selected; with several rows
    // selected the answer is -1 either way.
    EXPECT_EQ(list->GetSingleRow(true), -1) << "several selected";
    list->SelectFirstUnread();
    EXPECT_EQ(list->GetSingleRow(false), 1);
    list->selectionModel()->clearSelection();
    EXPECT_EQ(list->GetSingleRow(false), -1);
    EXPECT_EQ(list->GetSingleRow(true), 1) << "the focused row stands in";
    list->SelectFocusedIfNone();
    EXPECT_EQ(list->GetSelectedCount(), 1);

    // Newest first without threads: the newest row is the first.
    const ScopedSetting<int> top(NewItemOnTopFlag, 1);
    EXPECT_EQ(list->GetNewestRow(), 0);
    // The rows are not loaded again in between, so GetNewestRow must look at the setting on each
    // call and answer with the other end of the list.
    const ScopedSetting<int> bottom(NewItemOnTopFlag, 0);
    EXPECT_EQ(list->GetNewestRow(), kRows - 1);
    EXPECT_TRUE(list->OnSelectionCommand(CRegList::ID_SELECT_NEWEST));
    EXPECT_EQ(Focused(), kRows - 1);
    // The return value tells whether the id was a selection command; a sort command is left for
    // someone else to handle.
    EXPECT_FALSE(list->OnSelectionCommand(CRegList::ID_SORT_BY_MARK));
}

// Space as the list reads by itself when the key table leaves it to the list: the edges of the
// list, Ctrl's sideways paging and a list without a reading view.
TEST_F(ListKeysTest, SpacePagingReadsPagesAndMovesOnAsTheViewAllows)
{
    const ScopedSetting<int> wait(ReadWaitingSec, 5);
    const ScopedSetting<int> readNow(ReadNowForReading, 1);
    // What the view can do, the keys held and the starting row, then the read state of that same
    // row, the row focused afterwards and the sideways requests made.
    struct Case {
        const char* name;
        bool view;
        bool shift;
        bool control;
        bool showsTop;
        int pagesLeft;
        int row;
        bool readAfter;
        int rowAfter;
        std::vector<bool> sideways;
    };
    // Forward past the last page reads the message, but row 39 has no row after it and stays
    // focused. Back from the top leaves the message unread and goes from row 2 to 1, while row 0
    // has nowhere to go. With Ctrl the row stays, and Shift turns the direction to the left.
    const Case cases[] = {
        {"the last row's last page only reads it", true, false, false, false, 0, kRows - 1, true, kRows - 1, {}},
        {"back from the top leaves the message unread and moves up", true, true, false, true, 0, 2, false, 1, {}},
        {"back from the first row's top moves nowhere", true, true, false, true, 0, 0, true, 0, {}},
        {"Ctrl: sideways to the right", true, false, true, true, 1, 1, true, 1, {true}},
        {"Ctrl+Shift at the top: sideways left, unread", true, true, true, true, 1, 1, false, 1, {false}},
        {"no reading view: only read", false, false, false, true, 0, 1, true, 1, {}},
    };
    for (const Case& c : cases) {
        keys.hasView = c.view;
        keys.showsTop = c.showsTop;
        keys.pagesLeft = c.pagesLeft;
        keys.sideways.clear();
        Focus(c.row);
        // Starting unread makes a read state afterwards the work of SpacePaging. Row 39 needs
        // this, being a multiple of 3 and so read from the start.
        list->MarkSelectedUnread();
        // Row 0 is read in the fixture's folder; the first row's case reads from its own state.
        if (c.row == 0)
            list->MarkSelectedRead(false);
        list->SpacePaging(c.shift, c.control);
        EXPECT_EQ(list->IsRowRead(c.row), c.readAfter) << c.name;
        EXPECT_EQ(Focused(), c.rowAfter) << c.name;
        EXPECT_EQ(keys.sideways, c.sideways) << c.name;
    }
}

TEST_F(ListKeysTest, ScatteredSelectionsAreCountedAndWalkedAsTheRowsMove)
{
    // Selects rows 1, 2, 4, 5, 7 and so on. GetNextSelectedRow looks only beyond the row it is
    // given, so -1 starts a walk from the top.
    list->SelectUnreadItems();
    const int unread = list->GetSelectedCount();
    ASSERT_EQ(list->GetNextSelectedRow(-1), 1);
    EXPECT_EQ(list->GetNextSelectedRow(2), 4) << "row 3 is read";
    // Row 1 goes: the rows below move up under the selection without a selection change.
    list->DeleteRow(1);
    // The selected rows 2, 4 and 5 are now rows 1, 3 and 4. A count or walk that still used the
    // old row numbers would give a wrong answer here.
    EXPECT_EQ(list->GetSelectedCount(), unread - 1);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 1) << "the row that was row 2";
    EXPECT_EQ(list->GetNextSelectedRow(1), 3);
}

// The double-click's choice by the folder shown and the settings.
TEST_F(ListKeysTest, TheDoubleClickEditsOpensOrTogglesAsTheFolderAndTheSettingsSay)
{
    CAccountManeger& accounts = TheAccountManager();
    const ScopedSetting<qint32> inUse(accounts.Slot(0)->inUse, 1);
    AccountFolderSet set;
    ASSERT_TRUE(accounts.GetStandardFolderPaths(0, &set));
    enum Folder { Inbox, Drafts, Sent };
    struct Case {
        const char* name;
        Folder folder;
        int toggleThread;
        int openEditView;
        int viewerByDoubleClick;
        int readUnread;
        int editViewForSent;
        QStringList actions;
        bool readAfter;  // the row was unread before
    };
    // A draft is edited whatever the thread, opening and read settings tried here, and sent mail
    // too unless its own setting opens it. For received mail the thread toggle comes before
    // opening: with no threads shown nothing happens, even though opening is on.
    const Case cases[] = {
        {"received mail opens in a message window", Inbox, 0, 1, 0, 0, 0, {u"message window"_s}, false},
        {"a draft is edited again", Drafts, 0, 1, 0, 0, 0, {u"edit again"_s}, false},
        {"sent mail is edited again", Sent, 0, 1, 0, 0, 0, {u"edit again"_s}, false},
        {"sent mail opens when asked", Sent, 0, 1, 0, 0, 1, {u"message window"_s}, false},
        {"the viewer takes the double-click", Inbox, 0, 1, 1, 0, 0, {u"viewer"_s}, false},
        {"no opening: the read state toggles", Inbox, 0, 0, 0, 1, 0, {}, true},
        {"no opening and no toggle: nothing", Inbox, 0, 0, 0, 0, 0, {}, false},
        {"no opening: a draft is still edited", Drafts, 0, 0, 0, 1, 0, {u"edit again"_s}, false},
        {"thread toggle: a draft is edited", Drafts, 1, 1, 0, 0, 0, {u"edit again"_s}, false},
        {"thread toggle without threads: nothing", Inbox, 1, 1, 0, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> toggle(ToggleThreadByDblclk, c.toggleThread);
        const ScopedSetting<int> openEdit(OpenEditViewByDblclk, c.openEditView);
        // Held at 1 throughout, so that ViewerByDbclk alone decides whether the viewer takes the
        // double-click.
        const ScopedSetting<int> useViewer(UseViewer, 1);
        const ScopedSetting<int> viewer(ViewerByDbclk, c.viewerByDoubleClick);
        const ScopedSetting<int> readUnread(ReadUnreadByDblClk, c.readUnread);
        const ScopedSetting<int> sentOpen(OpenEditViewForSentbox, c.editViewForSent);
        RegListTestAccess::SetFolder(*list, c.folder == Inbox ? inbox : c.folder == Drafts ? set.drafts : set.sent);
        keys.frameActions.clear();
        Focus(1);  // unread
        ASSERT_FALSE(list->IsRowRead(1)) << c.name;
        list->OnActivateItem(true);
        EXPECT_EQ(keys.frameActions, c.actions) << c.name;
        EXPECT_EQ(list->IsRowRead(1), c.readAfter) << c.name;
        // The toggling case leaves row 1 read, while the next case asserts that it is unread.
        list->MarkSelectedUnread();
    }
    // Nothing selected: nothing at all.
    list->selectionModel()->clearSelection();
    // The row is still current after the selection is cleared, so an empty list here shows that
    // the focused row does not stand in for a double-click.
    keys.frameActions.clear();
    list->OnActivateItem(true);
    EXPECT_TRUE(keys.frameActions.isEmpty());
}

// Threads, in thread order (item k at order position k):
//   0 A   1 A1 (unread)   2 A1a   3 A2 (mark 4)
//   4 B (unread, no replies)
//   5 C   6 C1 (unread, parent <m5>)
constexpr int kThreadDepths[] = {0, 1, 2, 1, 0, 0, 1};

// Gives the list a ready-made thread structure with two closed threads, so that the jumps start
// with their targets hidden.
class ThreadJumpTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        const QString inbox = Folder(u"受信"_s);
        std::vector<TestMessage> messages;
        for (int k = 0; k < int(std::size(kThreadDepths)); ++k)
            messages.push_back({u"<m%1@example.jp>"_s.arg(k), u"件名%1"_s.arg(k), true, 0, quint32(k * 100)});
        messages[1].read = messages[4].read = messages[6].read = false;
        messages[3].mark = 4;
        WriteFolder(inbox, messages);
        ASSERT_EQ(RegListTestAccess::Show(*list, inbox), int(messages.size()));
        std::vector<int> order;
        for (int k = 0; k < int(messages.size()); ++k) {
            // Depth, row and parent are written straight into the records, so the tests depend on
            // the given order and not on how threads are worked out. Each reply names the item
            // before it as its parent, which gives item 6 the parent <m5> that the id test looks
            // for.
            MessageListRecord* record = list->MutableItem(k);
            record->threadDepth = quint8(kThreadDepths[k]);
            record->row = quint32(k);
            record->parentId = kThreadDepths[k] > 0 ? u"<m%1@example.jp>"_s.arg(k - 1) : QString();
            order.push_back(k);
        }
        RegListTestAccess::SetThreadOrder(*list, order);
        // C's row first: closing A moves it.
        list->CloseThread(5);
        // Rows 0, 1 and 2 now show items 0, 4 and 5; the four replies are hidden.
        list->CloseThread(0);
    }
    // Rows shift whenever a thread opens or closes, so the tests compare item numbers, which stay
    // the same.
    int SelectedItem() const { return list->RowToItem(list->GetSingleRow(false)); }
    bool Closed(int item) const { return (list->Items()[item].replyState & CRegList::kThreadClosedBit) != 0; }

    const ScopedSetting<int> threads_{ThreadViewFlag, 1};
    const ScopedSetting<int> mild_{MildPassTh, 1};
};

TEST_F(ThreadJumpTest, NextUnreadOpensAClosedThreadAndSelectsItsHiddenReply)
{
    ASSERT_EQ(list->GetRowCount(), 3);  // A, B, C
    // With true the search starts from the end of the list it walks away from; with false it goes
    // on from the selected row.
    EXPECT_TRUE(list->SelectNextUnread(true));
    EXPECT_EQ(SelectedItem(), 1);
    EXPECT_FALSE(Closed(0));
    // On past B into C's hidden reply.
    EXPECT_TRUE(list->SelectNextUnread(false));
    EXPECT_EQ(SelectedItem(), 4);
    EXPECT_TRUE(list->SelectNextUnread(false));
    EXPECT_EQ(SelectedItem(), 6);
    EXPECT_FALSE(list->SelectNextUnread(false));
    // Backward from the end: C1, then B, then A1.
    list->CloseThread(list->GetThreadHeadRow(list->GetSingleRow(false)));
    // Both threads are closed again, so the backward walk has to open C to reach its unread reply.
    list->CloseThread(0);
    EXPECT_TRUE(list->SelectPreviousUnread(true));
    EXPECT_EQ(SelectedItem(), 6);
    // The search includes its starting row: with C open and A closed there are four rows, and C1,
    // in the last one, is itself the answer.
    EXPECT_EQ(list->FindPreviousUnreadRow(list->GetRowCount() - 1), list->GetSingleRow(false));
}

TEST_F(ThreadJumpTest, AThreadWhoseUnreadIsIgnoredIsPassedOverUnlessMildPassingReadsTheFocusedOne)
{
    list->ToggleIgnoreUnread(0);
    ASSERT_TRUE(list->IsClosedThreadUnreadIgnored(0));
    // From the start the ignored thread is passed over: B is next.
    EXPECT_EQ(list->FindNextUnreadRow(0), 1);
    // Finding a row only answers with a number; it is the Select calls that open threads.
    EXPECT_TRUE(Closed(0));

    struct Case {
        const char* name;
        int mild;
        int expectedItem;
        bool stillClosed;
    };
    const Case cases[] = {
        {"mild passing reads the focused ignored thread", 1, 1, false},
        {"without it the walk goes past it", 0, 4, true},
    };
    for (const Case& c : cases) {
        const ScopedSetting<int> mild(MildPassTh, c.mild);
        // The first case opens the thread, so each case closes it again. The ignored state
        // outlasts that, as the second case still walks past A to item 4.
        list->CloseThread(0);
        list->SelectRow(0, true);
        EXPECT_TRUE(list->SelectNextUnread(false)) << c.name;
        EXPECT_EQ(SelectedItem(), c.expectedItem) << c.name;
        EXPECT_EQ(Closed(0), c.stillClosed) << c.name;
    }
}

TEST_F(ThreadJumpTest, MarkAndIdJumpsOpenThreadsAndEscapeStopsTheIdWalk)
{
    // Mark 4 is asked for as 3, one less than stored, and -1 accepts any mark. Item 3 is hidden in
    // A at first, so both jumps have to open the thread.
    EXPECT_TRUE(list->SelectNextMarked(3, true));
    EXPECT_EQ(SelectedItem(), 3);
    list->CloseThread(0);
    EXPECT_TRUE(list->SelectNextMarked(-1, true));
    EXPECT_EQ(SelectedItem(), 3);
    EXPECT_FALSE(list->SelectNextMarked(0, true));

    list->CloseThread(0);
    EXPECT_TRUE(list->SelectNextWithOwnId(u"<m2@example.jp>"_s, true));
    EXPECT_EQ(SelectedItem(), 2);
    EXPECT_TRUE(list->SelectNextWithParentId(u"<m5@example.jp>"_s, true));
    EXPECT_EQ(SelectedItem(), 6);
    EXPECT_FALSE(list->SelectNextWithOwnId(QString(), true));

    // Esc held: the walk stops with the abort flag set and nothing selected anew.
    list->CloseThread(list->GetThreadHeadRow(list->GetSingleRow(false)));
    // A known starting selection, so that the last check can tell an untouched one from a jump to
    // item 6.
    list->SelectRow(0, true);
    // The probe replaces the real key state and reports Esc as held. The previous one goes back
    // right after the search, before any check.
    const IdSearchEscapeProbe previous = SetIdSearchEscapeProbe([] { return true; });
    EXPECT_FALSE(list->SelectNextWithOwnId(u"<m6@example.jp>"_s, true));
    SetIdSearchEscapeProbe(previous);
    EXPECT_NE(IdSearchCancelFlag.load(), 0);
    // The flag is global and stays set after the walk, so it is cleared here for whatever runs
    // next.
    IdSearchCancelFlag = 0;
    EXPECT_EQ(SelectedItem(), 0);
}

}  // namespace
