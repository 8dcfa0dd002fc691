// The editing window's mouse: the caret by a click, selection by Shift and by dragging, drag
// scrolling on its timer, the drag of a selection, link clicks and the pointer over links.

#include "editor_input_fixture.h"

namespace {

// Drives the editing window with synthetic mouse events aimed at text cells, then reads back its
// caret, selection, scroll position and timers. A press sets the caret and starts a selection
// drag, held moves stretch the selection from that anchor, and a release ends the drag and its
// timer. Effects that leave the window, such as link clicks, status text and dragged-out text, are
// read from the fixture's input_ object, which also supplies the link under the pointer and the
// result of a drag. Tests that loop over cases open the text anew when a case could leave the
// caret or text changed.
constexpr int OptionFreeCursor = 6;

class EditorMouseTest : public EditorInputTest {};

TEST_F(EditorMouseTest, ClickPlacesTheCaretOnTheTextUnlessTheCursorIsFree)
{
    struct Case {
        const char* name;
        bool freeCursor;
        TextCell clicked;
        int column;
        int row;
    };
    // The text has rows "ab" and "cde", so without the free cursor a click at column 10 of row 0
    // is pulled back to column 2, and row 5 becomes row 1 at column 3. With it the column is kept,
    // but the row is still limited to the last one.
    const Case cases[] = {
        {"inside a row", false, {1, 1}, 1, 1},
        {"behind a row: at its CR", false, {10, 0}, 2, 0},
        {"behind the last row: at the text end", false, {10, 5}, 3, 1},
        {"free cursor: behind a row stays there", true, {10, 0}, 10, 0},
        {"free cursor: below the text on the last row", true, {4, 5}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours_.settings.options[OptionFreeCursor] = c.freeCursor ? 1 : 0;
        Open(u"ab\r\ncde"_s);
        Press(PointOf(c.clicked));
        Release(PointOf(c.clicked));
        EXPECT_EQ(window_->Caret().column, c.column);
        EXPECT_EQ(window_->Caret().row, c.row);
        // The goal column must match the column the caret ended on, not the one clicked: 2, not
        // 10, in the second case.
        EXPECT_EQ(window_->Goal().column, c.column);
        EXPECT_FALSE(window_->SelectionActive());
        // Focus can only be demanded when the platform has given some window the focus; otherwise
        // the check passes.
        EXPECT_TRUE(window_->hasFocus() || !QGuiApplication::focusWindow());
    }
}

TEST_F(EditorMouseTest, DraggingSelectsAndShiftClickExtendsFromTheCaret)
{
    Open(u"abcdef\r\nghijkl"_s);
    Press(PointOf({1, 0}));
    // The press alone starts the drag state and its timer, before any move.
    EXPECT_TRUE(window_->DragSelecting());
    EXPECT_TRUE(window_->Timers().IsTimerRunning(EditorTimerDragSelect));
    MoveHeld(PointOf({2, 1}));
    // The cell under the pointer is excluded: from offset 1 up to column 2 of row 1, offset 10,
    // which takes in the CR and LF.
    EXPECT_EQ(SelectedText(), u"bcdef\r\ngh"_s);
    // Back over the anchor: nothing is selected; then the other way.
    MoveHeld(PointOf({1, 0}));
    EXPECT_FALSE(window_->SelectionActive());
    MoveHeld(PointOf({0, 0}));
    EXPECT_EQ(SelectedText(), u"a"_s);
    Release(PointOf({0, 0}));
    EXPECT_FALSE(window_->DragSelecting());
    EXPECT_FALSE(window_->Timers().IsTimerRunning(EditorTimerDragSelect));
    // A move without the button after the release changes nothing.
    Mouse(QEvent::MouseMove, PointOf({4, 1}), Qt::NoButton);
    EXPECT_EQ(SelectedText(), u"a"_s);

    // A plain click cancels it; Shift+click selects from the caret to the click.
    Press(PointOf({3, 0}));
    Release(PointOf({3, 0}));
    EXPECT_FALSE(window_->SelectionActive());
    Press(PointOf({1, 1}), Qt::ShiftModifier);
    Release(PointOf({1, 1}), Qt::ShiftModifier);
    // The earlier plain click left the caret at offset 3, which now serves as the anchor; the
    // click at offset 9 is the exclusive end.
    EXPECT_EQ(SelectedText(), u"def\r\ng"_s);
}

TEST_F(EditorMouseTest, DragBelowTheWindowScrollsOnTheTimer)
{
    Open(Lines(200));
    const int visible = window_->VisibleRows();
    Press(PointOf({0, 0}));
    const QPoint below(10, window_->viewport()->height() + 3 * window_->RowHeight());
    MoveHeld(below);
    const int topAfterMove = window_->TopRow();
    const int caretAfterMove = window_->Caret().row;
    // The move itself already takes the caret past the first screenful, before any timer tick.
    EXPECT_GE(caretAfterMove, visible);
    // Each tick while the pointer stays outside brings another row in and extends the selection.
    Elapse(EditorDragSelectMs);
    Elapse(EditorDragSelectMs);
    EXPECT_GT(window_->TopRow(), topAfterMove);
    EXPECT_GT(window_->Caret().row, caretAfterMove);
    EXPECT_EQ(window_->SelectionStart(), 0u);
    int beyond = 0;
    // SelectionEnd is the last selected unit, inclusive, while the caret stands just behind it,
    // hence the + 1.
    EXPECT_EQ(window_->SelectionEnd() + 1, window_->CaretOffset(&beyond));
    // Back inside the window: the timer leaves the selection alone.
    MoveHeld(PointOf({1, window_->TopRow() + 1}));
    // Read after the move, because the move itself resets the selection's end; only the tick is
    // under test.
    const std::uint32_t end = window_->SelectionEnd();
    Elapse(EditorDragSelectMs);
    EXPECT_EQ(window_->SelectionEnd(), end);
    Release(PointOf({1, window_->TopRow() + 1}));
    Elapse(EditorDragSelectMs);
    EXPECT_EQ(window_->SelectionEnd(), end);
}

TEST_F(EditorMouseTest, LinkClickOnlyForAPlainClickWithoutSelection)
{
    Open(u"see http://example.jp/ here"_s);
    Press(PointOf({6, 0}));
    Release(PointOf({6, 0}));
    ASSERT_EQ(input_.linkClicks.size(), 1u);
    // The link starts at column 4, so column 6 lies inside it.
    EXPECT_EQ(input_.linkClicks[0].column, 6);
    // A drag that selected, or a click with Ctrl, opens nothing.
    Press(PointOf({4, 0}));
    MoveHeld(PointOf({8, 0}));
    Release(PointOf({8, 0}));
    Press(PointOf({6, 0}), Qt::ControlModifier);
    Release(PointOf({6, 0}), Qt::ControlModifier);
    EXPECT_EQ(input_.linkClicks.size(), 1u);
}

TEST_F(EditorMouseTest, PointerOverALinkShowsWhatAClickDoes)
{
    struct Case {
        const char* name;
        EditorLinkKind kind;
        Qt::CursorShape cursor;
        QString status;
    };
    const Case cases[] = {
        {"a URL", EditorLinkKind::Url, Qt::PointingHandCursor, u"http://example.jp/ を開く"_s},
        {"a mail address", EditorLinkKind::MailAddress, Qt::PointingHandCursor, u"http://example.jp/ へメール作成"_s},
        {"a message id", EditorLinkKind::MessageId, Qt::PointingHandCursor, u"http://example.jp/ のメールへジャンプ"_s},
        {"no link", EditorLinkKind::None, Qt::IBeamCursor, QString()},
    };
    Open(u"see http://example.jp/ here"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input_.link = {c.kind, u"http://example.jp/"_s};
        // A stale status shows that the "no link" case really clears the text instead of leaving
        // it untouched.
        input_.status = u"old"_s;
        Mouse(QEvent::MouseMove, PointOf({6, 0}), Qt::NoButton);
        EXPECT_EQ(window_->viewport()->cursor().shape(), c.cursor);
        EXPECT_EQ(input_.status, c.status);
    }
    Mouse(QEvent::MouseMove, QPoint(-5, -5), Qt::NoButton);
    EXPECT_EQ(window_->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(EditorMouseTest, PressInsideTheSelectionDragsItOut)
{
    const ScopedSetting<int> dragEdit(EnableDragDropEdit, 1);
    struct Case {
        const char* name;
        EditorInputNeighbours::DragResult result;
        QString text;
        bool selected;
    };
    const Case cases[] = {
        {"moved: the selection goes", EditorInputNeighbours::DragResult::Moved, u"aef"_s, false},
        {"copied: text and selection stay", EditorInputNeighbours::DragResult::Copied, u"abcdef"_s, true},
        {"cancelled: the selection is cancelled", EditorInputNeighbours::DragResult::Cancelled, u"abcdef"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list would otherwise keep the previous case's entry and fail the exact comparison.
        input_.dragged.clear();
        input_.dragResult = c.result;
        Open(u"abcdef"_s);
        CaretTo(1);
        for (int i = 0; i < 3; ++i)
            Key(Qt::Key_Right, Qt::ShiftModifier);
        Press(PointOf({2, 0}));
        // No release is sent: the whole drag, including removal of moved text, is finished when
        // the press returns.
        EXPECT_EQ(input_.dragged, std::vector<QString>{u"bcd"_s});
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(window_->SelectionActive(), c.selected);
        EXPECT_FALSE(window_->DragSelecting());
    }
}

TEST_F(EditorMouseTest, ClickStopsTheKeyHoldScroll)
{
    Open(Lines(200));
    Key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_NE(window_->AutoScrollDirection(), 0);
    // The row is taken relative to the current top row, since the key-hold scroll may already have
    // moved the view.
    Press(PointOf({0, window_->TopRow() + 2}));
    Release(PointOf({0, window_->TopRow() + 2}));
    EXPECT_EQ(window_->AutoScrollDirection(), 0);
    EXPECT_FALSE(window_->Timers().IsTimerRunning(EditorTimerAutoScroll));
    EXPECT_EQ(window_->Caret().row, window_->TopRow() + 2);
}

}  // namespace
