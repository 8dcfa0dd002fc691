// The reader's mouse and keys: wheel notches and the small deltas of touchpads, the middle-button
// scroll's pacing by the pointer's distance, the focus moves of the mail window's message view and
// the pane commands it hands on.

#include "editor_input_fixture.h"

#include "support/screenshot_support.h"
#include "views/message/view_document.h"

#include <QLabel>
#include <QPainter>
#include <QWheelEvent>

namespace {

using ViewPane = MessageViewNeighbours::MailWindowPane;

// The mail window's panes as the frame would move the focus and toggle them.
class RecordingPanes : public MessageViewNeighbours {
public:
    // A refused pane returns false before anything is recorded, so focused lists just the moves
    // that succeeded. With attachments off, Tab can ask for the attachments, be refused and still
    // end with FolderTree as the single entry.
    bool FocusMailWindowPane(ViewPane pane) override
    {
        if ((pane == ViewPane::Attachments && !attachments) || (pane == ViewPane::QueryResults && !queryResults))
            return false;
        focused.push_back(pane);
        return true;
    }
    bool ToggleMailWindowPane(int command) override
    {
        toggled.push_back(command);
        return true;
    }
    // Writes both flags whatever they held before. The horizontal command is enabled in the
    // classic layout alone, and the view pane command is the one shown as checked, so a test can
    // tell the two answers apart.
    bool MailWindowPaneState(int command, bool& enabled, bool& checked) const override
    {
        enabled = command != MaximizeHorizontalCommand || classicLayout;
        checked = command == MaximizeViewPaneCommand;
        return true;
    }
    bool attachments = false;
    bool queryResults = false;
    bool classicLayout = true;
    std::vector<ViewPane> focused;
    std::vector<int> toggled;
};

// A host that calls itself the main message view. Tests flip editMode while the window is open,
// and the next key or query already follows the new value without a rebind.
class MailViewHost : public EditorViewHost {
public:
    bool IsMainMessageView() const override { return true; }
    bool IsMessageEditMode() const override { return editMode; }
    bool editMode = false;
};

// Puts recording panes behind the message view for the length of a test. The window and document
// come from the base fixture and so would outlive panes_ and host_, which is why TearDown drops
// the window itself.
class EditorWheelFocusTest : public EditorInputTest {
protected:
    // Sends the delta as the vertical angle with an empty pixel delta: 120 is one notch, negative
    // turns towards the user and scrolls down. sendEvent delivers synchronously, so TopRow can be
    // checked right after the call.
    void Wheel(int delta)
    {
        QWidget* viewport = window_->viewport();
        const QPointF at(20, 20);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // The mail window's message view on a received message.
    CTesmoEV& OpenMailView(const QString& text)
    {
        // The window is built on a reference to the document, so the old window has to go before
        // doc_ is replaced.
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::MailWindow);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_, &host_);
        // The window is created by hand here, so it has to be given the input neighbours before it
        // is shown and bound.
        window_->SetInputNeighbours(&input_);
        window_->resize(640, 400);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->BindDocumentState(true);
        return *window_;
    }

    void SetUp() override
    {
        EditorInputTest::SetUp();
        // The neighbours are shared by the whole process; the pointer replaced here is kept so
        // that TearDown can put it back.
        previous_ = SetMessageViewNeighbours(&panes_);
    }
    void TearDown() override
    {
        // Destroyed first, while panes_ is still registered and host_ still exists, since the
        // window holds a pointer to host_.
        window_.reset();
        SetMessageViewNeighbours(previous_);
        EditorInputTest::TearDown();
    }

    // The row counts in the tests rest on this value: a notch is three rows.
    const ScopedSetting<int> wheelLines_{WheelLineCount, 3};
    const ScopedSetting<int> wheelMs_{WheelScrollMS, 30};
    // The focus settings are pinned so that results don't depend on the defaults. Tests override
    // them with a ScopedSetting of their own, which gives this value back at the end of its scope.
    const ScopedSetting<int> toAttachment_{FocusToAttachment, 0};
    const ScopedSetting<int> byShift_{MoveByRShift, 0};
    const ScopedSetting<int> roundOrder_{RShiftRoundOrder, 1};
    RecordingPanes panes_;
    MailViewHost host_;
    MessageViewNeighbours* previous_ = nullptr;
};

// Deltas are summed until they reach 120, and then a whole notch of three rows is scrolled. A
// change of direction drops the sum gathered so far.
TEST_F(EditorWheelFocusTest, WheelNotchesAndSmallDeltasScrollWholeNotchesOfRows)
{
    Open(Lines(300));
    struct Case {
        const char* name;
        std::vector<int> deltas;
        int startTop;
        int expectedTop;
    };
    // With three rows a notch, 360 is three notches, so row 20 becomes 20 - 9 = 11. Eight deltas
    // of 15 make exactly 120 and scroll, while seven make 105 and leave the view where it was.
    const Case cases[] = {
        {"a notch down scrolls three rows", {-120}, 0, 3},
        {"three notches up scroll nine rows", {360}, 20, 11},
        {"eight touchpad deltas of 15 make one notch", {-15, -15, -15, -15, -15, -15, -15, -15}, 0, 3},
        {"seven deltas of 15 do not yet scroll", {-15, -15, -15, -15, -15, -15, -15}, 0, 0},
        {"half a notch one way and back scrolls nothing", {-60, 60}, 10, 10},
        {"a notch up at the top stays", {120}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_->ScrollVertically(ScrollThumbPosition, c.startTop);
        // A turn the other way first clears what an earlier case left over.
        Wheel(c.deltas.front() < 0 ? 1 : -1);
        // The single opposite delta is dropped in its turn by the first delta of the case. Were it
        // kept, eight deltas of 15 would only come to 119 and nothing would scroll.
        for (const int delta : c.deltas)
            Wheel(delta);
        EXPECT_EQ(window_->TopRow(), c.expectedTop);
    }
}

TEST_F(EditorWheelFocusTest, WheelDuringTheMiddleButtonScrollOnlyStopsIt)
{
    Open(Lines(300));
    window_->OnMButtonDown(QPoint(100, 100));
    ASSERT_TRUE(window_->MiddleButtonScrolling());
    ASSERT_NE(CTesmoEV::AutoScrollOriginWindow(), nullptr);
    // This notch is used up by ending the scroll: the marker goes and the top row stays 0. The
    // next one scrolls its three rows as usual.
    Wheel(-120);
    EXPECT_FALSE(window_->MiddleButtonScrolling());
    EXPECT_EQ(CTesmoEV::AutoScrollOriginWindow(), nullptr);
    EXPECT_EQ(window_->TopRow(), 0);
    Wheel(-120);
    EXPECT_EQ(window_->TopRow(), 3);
}

// The rows scrolled at a tick grow with the pointer's distance from the click, measured in row
// heights, up to six rows a tick in the farthest case.
TEST_F(EditorWheelFocusTest, TheMiddleButtonScrollIsPacedByThePointersDistance)
{
    Open(Lines(600));
    const int row = window_->RowHeight();
    const QPoint origin(100, 60);
    struct Case {
        const char* name;
        int dy;
        std::vector<int> tops;  // the top row after each tick
    };
    // The second case scrolls at ticks 1, 6 and 11, so eleven ticks are needed to see the pause
    // twice. The others move evenly: at six rows' distance the top goes 2, 4, 6, at thirteen 5,
    // 10.
    const Case cases[] = {
        {"within four pixels nothing scrolls", 3, {0, 0, 0}},
        {"one row away: a row now, then every fifth tick", row + 2, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}},
        {"three rows away: a row each tick", 3 * row, {1, 2, 3}},
        {"six rows away: two rows each tick", 6 * row + 1, {2, 4, 6}},
        {"thirteen rows away: five rows each tick", 13 * row, {5, 10}},
        {"far away: six rows each tick", 40 * row, {6, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected tops are absolute rows, so each case starts again from row 0.
        window_->ScrollVertically(ScrollTop, 0);
        window_->OnMButtonDown(origin);
        // No button is held during the move: after the click the scroll runs on by itself and just
        // follows the pointer.
        Mouse(QEvent::MouseMove, origin + QPoint(0, c.dy), Qt::NoButton);
        for (const int top : c.tops) {
            Elapse(WheelScrollMS);
            EXPECT_EQ(window_->TopRow(), top);
        }
        // The 1 tells that a scroll was running. It has to be stopped here, since a middle click
        // during a scroll merely ends it and the next case would not start one.
        EXPECT_EQ(window_->StopAutoScroll(), 1);
    }
    // Above the origin the text scrolls up.
    window_->ScrollVertically(ScrollThumbPosition, 50);
    window_->OnMButtonDown(origin);
    // Eight rows above the origin gives three rows a tick, so one tick takes the top row from 50
    // to 47.
    Mouse(QEvent::MouseMove, origin - QPoint(0, 8 * row), Qt::NoButton);
    Elapse(WheelScrollMS);
    EXPECT_EQ(window_->TopRow(), 47);
    // A second middle click only stops the scroll.
    window_->OnMButtonDown(origin);
    EXPECT_FALSE(window_->MiddleButtonScrolling());
    // Five more intervals would have moved the text by fifteen rows if the scroll still ran.
    Elapse(5 * WheelScrollMS);
    EXPECT_EQ(window_->TopRow(), 47);
}

TEST_F(EditorWheelFocusTest, TheMarkerIsCentredOnTheClickAndIsShot)
{
    Open(u"件名: 来週の会議について\r\n\r\nお疲れさまです。The agenda is attached.\r\n"_s + Lines(50));
    const QPoint click(200, 120);
    window_->OnMButtonDown(click);
    QWidget* marker = CTesmoEV::AutoScrollOriginWindow();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->size(), QSize(28, 28));
    // The marker is placed in screen coordinates, hence mapToGlobal. It is 28 pixels wide and
    // high, so its corner lies 14 pixels up and left of the click: (186, 106) in the viewport for
    // a click at (200, 120).
    EXPECT_EQ(marker->pos(), window_->viewport()->mapToGlobal(click) - QPoint(14, 14));
    EXPECT_TRUE(marker->isVisible());
    // The marker over the text it stands on, as the reader sees it.
    QPixmap picture = window_->grab();
    {
        // The block ends the painter before the label takes the pixmap.
        QPainter painter(&picture);
        // The picture shows the whole window, not just the viewport, so the click is first mapped
        // from one to the other.
        painter.drawPixmap(window_->viewport()->mapTo(window_.get(), click) - QPoint(14, 14), marker->grab());
    }
    QLabel shot;
    shot.setPixmap(picture);
    shot.adjustSize();
    shot.show();
    Shoot(&shot, u"auto_scroll_marker"_s);
    window_->StopAutoScroll();
}

// HandleFocusKey returns 1 when the key moved the focus to a pane and 0 when it is left to the
// editor, in which case no pane may have been asked successfully.
TEST_F(EditorWheelFocusTest, FocusKeysOfTheReadOnlyMessageView)
{
    OpenMailView(u"From: a@example.jp\r\n\r\n本文です。\r\n"_s);
    struct Case {
        const char* name;
        int key;
        bool shift;
        bool control;
        int moveByShift;
        int roundOrder;
        bool attachments;
        int handled;
        std::vector<ViewPane> focused;
    };
    // Round and fixed order differ in where a Ctrl+arrow leads: with attachments present,
    // Ctrl+Right goes to them in round order but to the folder tree in fixed order. Without
    // MoveByRShift the arrows stay with the editor.
    const Case cases[] = {
        {"Esc goes to the list", KeyEscape, false, false, 0, 1, false, 1, {ViewPane::MessageList}},
        {"Tab goes to the tree", KeyTab, false, false, 0, 1, false, 1, {ViewPane::FolderTree}},
        {"Tab goes to the attachments with items", KeyTab, false, false, 0, 1, true, 1, {ViewPane::Attachments}},
        {"Shift+Tab goes to the list", KeyTab, true, false, 0, 1, false, 1, {ViewPane::MessageList}},
        {"Ctrl+Left without the setting stays", KeyLeft, false, true, 0, 1, false, 0, {}},
        {"Ctrl+Left in round order goes to the list", KeyLeft, false, true, 1, 1, false, 1, {ViewPane::MessageList}},
        {"Ctrl+Down in round order goes to the tree", KeyDown, false, true, 1, 1, false, 1, {ViewPane::FolderTree}},
        {"Ctrl+Right in round order goes to the attachments",
         KeyRight,
         false,
         true,
         1,
         1,
         true,
         1,
         {ViewPane::Attachments}},
        {"Ctrl+Right in fixed order goes to the tree", KeyRight, false, true, 1, 0, true, 1, {ViewPane::FolderTree}},
        {"Ctrl+Up in fixed order goes to the list", KeyUp, false, true, 1, 0, false, 1, {ViewPane::MessageList}},
        {"Home stays with the editor", KeyHome, false, false, 1, 1, false, 0, {}},
    };
    // Overrides the fixture's 0. Tab then prefers the attachments, and falls back to the tree when
    // the pane refuses because there are none.
    const ScopedSetting<int> toAttachment(FocusToAttachment, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> byShift(MoveByRShift, c.moveByShift);
        const ScopedSetting<int> order(RShiftRoundOrder, c.roundOrder);
        panes_.attachments = c.attachments;
        // The whole list is compared below, so moves of the case before must not remain in it.
        panes_.focused.clear();
        EXPECT_EQ(window_->HandleFocusKey(c.key, c.shift, c.control), c.handled);
        EXPECT_EQ(panes_.focused, c.focused);
    }
    // With a selection Esc is the editor's: it cancels the selection.
    window_->SelectRange(0, 3);
    panes_.focused.clear();
    EXPECT_EQ(window_->HandleFocusKey(KeyEscape, false, false), 0);
    EXPECT_TRUE(panes_.focused.empty());
}

// In edit mode plain Tab and the Ctrl+arrows belong to the text, while Shift+Tab still leaves the
// view.
TEST_F(EditorWheelFocusTest, FocusKeysInEditModeAndInAComposer)
{
    OpenMailView(u"From: a@example.jp\r\n\r\n本文です。\r\n"_s);
    host_.editMode = true;
    // Tab types a TAB in an edited message unless it only moves the focus; Shift+Tab always moves,
    // to the query results when that dialog is open.
    EXPECT_EQ(window_->HandleFocusKey(KeyTab, false, false), 0);
    EXPECT_EQ(window_->HandleFocusKey(KeyTab, true, false), 1);
    // The earlier Shift+Tab went to the message list because the recorder refused the query
    // results; from here on it accepts them.
    panes_.queryResults = true;
    EXPECT_EQ(window_->HandleFocusKey(KeyTab, true, false), 1);
    EXPECT_EQ(panes_.focused, (std::vector<ViewPane>{ViewPane::MessageList, ViewPane::QueryResults}));
    {
        // Limited to this block, so that plain Tab moves the focus for this one check.
        const ScopedSetting<int> tabFocus(TabOnlyForFocusMoving, 1);
        EXPECT_EQ(window_->HandleFocusKey(KeyTab, false, false), 1);
        EXPECT_EQ(panes_.focused.back(), ViewPane::FolderTree);
    }
    const ScopedSetting<int> byShift(MoveByRShift, 1);
    EXPECT_EQ(window_->HandleFocusKey(KeyLeft, false, true), 0) << "Ctrl+arrows move the caret in edit mode";

    Open(u"本文\r\n"_s, &host_);
    panes_.focused.clear();
    for (const int key : {KeyEscape, KeyTab, KeyLeft})
        EXPECT_EQ(window_->HandleFocusKey(key, false, key == KeyLeft), 0);
    EXPECT_TRUE(panes_.focused.empty());
}

TEST_F(EditorWheelFocusTest, TabInTheReadingViewMovesTheFocusWithoutTyping)
{
    const QString text = u"From: a@example.jp\r\n\r\n本文です。\r\n"_s;
    OpenMailView(text);
    // The event carries the TAB character as a real key press does, so the text comparison at the
    // end would show it if the editor had typed it.
    Key(Qt::Key_Tab, {}, u"\t"_s);
    EXPECT_EQ(panes_.focused, (std::vector<ViewPane>{ViewPane::FolderTree}));
    Key(Qt::Key_Escape);
    EXPECT_EQ(panes_.focused.back(), ViewPane::MessageList);
    EXPECT_EQ(Text(), text);
}

TEST_F(EditorWheelFocusTest, PaneCommandsGoToTheMailWindowOnlyFromItsView)
{
    OpenMailView(u"本文\r\n"_s);
    // Both start false, so the true values below must have been written by the pane state query.
    bool enabled = false;
    bool checked = false;
    ASSERT_TRUE(window_->UpdateReadingCommand(MaximizeViewPaneCommand, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    panes_.classicLayout = false;
    ASSERT_TRUE(window_->UpdateReadingCommand(MaximizeHorizontalCommand, enabled, checked));
    EXPECT_FALSE(enabled) << "no tree column of its own outside the classic layout";
    for (const int id : {MaximizeViewPaneCommand, MaximizeListPaneCommand, MaximizeHorizontalCommand})
        EXPECT_TRUE(window_->RunReadingCommand(id));
    EXPECT_EQ(panes_.toggled,
              (std::vector<int>{MaximizeViewPaneCommand, MaximizeListPaneCommand, MaximizeHorizontalCommand}));

    // A composer's window leaves them to the frame and shows them disabled.
    Open(u"本文\r\n"_s, &host_);
    // The host is the same as before and still says it is the main message view, so that answer
    // alone does not send the command to the panes. The count of three at the end confirms that
    // nothing more reached them.
    EXPECT_FALSE(window_->RunReadingCommand(MaximizeViewPaneCommand));
    ASSERT_TRUE(window_->UpdateReadingCommand(MaximizeListPaneCommand, enabled, checked));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(panes_.toggled.size(), 3u);
}

TEST_F(EditorWheelFocusTest, SmallViewOperations)
{
    OpenMailView(Lines(200));
    EXPECT_TRUE(window_->IsAtTop());
    window_->ScrollVertically(ScrollThumbPosition, 40);
    EXPECT_FALSE(window_->IsAtTop());
    // The caret left on row 0 comes to the top left visible cell.
    window_->ShowCaretInView();
    // Scrolling left the caret on row 0, out of view above; it moves to row 40, the new top row.
    EXPECT_EQ(window_->Caret().row, 40);
    EXPECT_EQ(window_->Caret().column, 0);

    // A second pane takes over the first one's place.
    CTesmoEV second(*doc_, &host_);
    second.resize(640, 400);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    second.BindDocumentState(true);
    // Row 45 is already visible below top row 40, so placing the caret does not scroll. The second
    // pane must therefore take over two separate values, the top row and the caret.
    CaretTo(window_->OffsetFromColumnRow(2, 45, nullptr, false));
    second.SyncWithSplitterPane(*window_);
    EXPECT_EQ(second.TopRow(), 40);
    EXPECT_EQ(second.Caret().row, 45);
    EXPECT_EQ(second.Caret().column, 2);
}

TEST_F(EditorWheelFocusTest, TheHiddenHeaderOfAnEditedMessage)
{
    OpenMailView(u"From: a@example.jp\r\nSubject: 件名\r\n\r\n本文\r\n"_s);
    // Two lines, From and Subject, count as the header.
    window_->SetHeaderLineCount(2);
    CaretTo(0);
    EXPECT_FALSE(window_->IsInHiddenHeader()) << "read-only display has no edit lock to ask";
    host_.editMode = true;
    EXPECT_TRUE(window_->IsInHiddenHeader());
    // The offset just behind the empty line, 20 + 13 + 2 = 35 units, is the first character of the
    // body.
    CaretTo(u"From: a@example.jp\r\nSubject: 件名\r\n\r\n"_s.size());
    EXPECT_FALSE(window_->IsInHiddenHeader());
    // Once header editing is allowed, the same caret position in edit mode no longer counts as
    // hidden.
    const ScopedSetting<int> headerEdit(EnableHeaderEdit, 1);
    CaretTo(0);
    EXPECT_FALSE(window_->IsInHiddenHeader());
}

}  // namespace
