// The editing window's keyboard: caret keys with and without the free cursor, Shift, the
// editing keys and shortcuts, typed characters and input-method results, the key-hold scroll and
// the scroll requests.

#include "editor_input_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

inline bool operator==(const TextCell& a, const TextCell& b)
{
    return a.column == b.column && a.row == b.row;
}
inline void PrintTo(const TextCell& cell, std::ostream* out)
{
    *out << "(" << cell.column << ", " << cell.row << ")";
}

namespace {

class EditorKeysTest : public EditorInputTest {};

TEST_F(EditorKeysTest, CaretKeysMoveToTheirTargets)
{
    // Rows: 0 "abcd" + CR LF (CR at column 4), 1 "xy" + CR LF (CR at 2), 2 "漢字かな" (columns 0-8).
    const QString three = u"abcd\r\nxy\r\n漢字かな"_s;
    // The widest column: wrap column 80 and two for hanging characters.
    constexpr int mc = 82;
    struct Case {
        const char* name;
        QString text;
        bool freeCursor;
        bool stopAtLineTop;
        TextCell from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TextCell expected;
    };
    const Case cases[] = {
        {"Right over CR LF goes to the next row", three, false, false, {4, 0}, Qt::Key_Right, {}, {0, 1}},
        {"Left at a row start goes to the previous CR", three, false, false, {0, 1}, Qt::Key_Left, {}, {4, 0}},
        {"Left at the text start stays", three, false, false, {0, 0}, Qt::Key_Left, {}, {0, 0}},
        {"Left at a row start stays with StopAtLineTop", three, false, true, {0, 1}, Qt::Key_Left, {}, {0, 1}},
        {"Down keeps the goal column or stops at the CR", three, false, false, {3, 0}, Qt::Key_Down, {}, {2, 1}},
        {"Down lands behind a double-width character", three, false, false, {3, 1}, Qt::Key_Down, {}, {4, 2}},
        {"Down on the last row goes to the text end", three, false, false, {2, 2}, Qt::Key_Down, {}, {8, 2}},
        {"Down reaches the empty row behind a final CR LF",
         u"ab\r\n"_s,
         false,
         false,
         {1, 0},
         Qt::Key_Down,
         {},
         {0, 1}},
        {"Up on the first row keeps it", three, false, false, {2, 0}, Qt::Key_Up, {}, {2, 0}},
        {"Home", three, false, false, {3, 0}, Qt::Key_Home, {}, {0, 0}},
        {"End stops at the CR", three, false, false, {1, 0}, Qt::Key_End, {}, {4, 0}},
        {"End on the last row", three, false, false, {0, 2}, Qt::Key_End, {}, {8, 2}},
        {"Ctrl+End", three, false, false, {1, 0}, Qt::Key_End, Qt::ControlModifier, {8, 2}},
        {"Ctrl+Home", three, false, false, {3, 2}, Qt::Key_Home, Qt::ControlModifier, {0, 0}},
        {"free: Right over a CR enters the free area", three, true, false, {2, 1}, Qt::Key_Right, {}, {4, 1}},
        {"free: Right in the free area moves one column", three, true, false, {4, 1}, Qt::Key_Right, {}, {5, 1}},
        {"free: Right at the widest column goes to the next row",
         three,
         true,
         false,
         {mc, 1},
         Qt::Key_Right,
         {},
         {0, 2}},
        {"free: Right at the widest column of the last row stays",
         three,
         true,
         false,
         {mc, 2},
         Qt::Key_Right,
         {},
         {mc, 2}},
        {"free: Left in the free area moves one column", three, true, false, {5, 1}, Qt::Key_Left, {}, {4, 1}},
        {"free: Left right behind the row lands on its CR", three, true, false, {4, 1}, Qt::Key_Left, {}, {2, 1}},
        {"free: Left at column 0 goes to the widest column above",
         three,
         true,
         false,
         {0, 1},
         Qt::Key_Left,
         {},
         {mc, 0}},
        {"free: Down keeps the goal column in the free area", three, true, false, {6, 0}, Qt::Key_Down, {}, {6, 1}},
        {"free: Shift turns the free cursor off", three, true, false, {3, 0}, Qt::Key_Down, Qt::ShiftModifier, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours_.settings.options[OptionFreeCursor] = c.freeCursor ? 1 : 0;
        const ScopedSetting<int> stop(StopAtLineTop, c.stopAtLineTop ? 1 : 0);
        Open(c.text);
        window_->SetCaret(c.from.column, c.from.row, false, true);
        window_->SetGoal(c.from);
        Key(c.key, c.modifiers);
        EXPECT_EQ(window_->Caret(), c.expected);
    }
}

TEST_F(EditorKeysTest, ShiftExtendsAndAPlainMoveLeavesTheSelectionAtItsSide)
{
    Open(u"abcd\r\nxyzw\r\nend"_s);
    CaretTo(1);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedText(), u"bcd\r\nx"_s);
    EXPECT_EQ(input_.operations.back(), std::make_pair(int(OperationDown), int(OperationFlagExtended)));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(SelectedText(), u"bcd\r\nxy"_s);

    // Without Shift the caret leaves the selection: Left at its start, Down below its end.
    Key(Qt::Key_Left);
    EXPECT_FALSE(window_->SelectionActive());
    EXPECT_EQ(CaretOffset(), 1u);
    CaretTo(1);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Down);
    EXPECT_FALSE(window_->SelectionActive());
    EXPECT_EQ(window_->Caret().row, 1);

    // The extended move and Ctrl are reported with their flags.
    CaretTo(0);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(input_.operations.back(), std::make_pair(int(OperationEnd), int(OperationFlagControl)));
}

TEST_F(EditorKeysTest, BackspaceDeletesTheCharacterBeforeTheCaretOrOnlyTheSelection)
{
    struct Case {
        const char* name;
        QString text;
        std::uint32_t caret;
        std::uint32_t selectFrom;  // == caret: no selection
        Qt::KeyboardModifiers modifiers;
        QString expected;
        std::uint32_t caretAfter;
    };
    const Case cases[] = {
        {"at the text start nothing", u"abc"_s, 0, 0, {}, u"abc"_s, 0},
        {"in a row", u"abc"_s, 2, 2, {}, u"ac"_s, 1},
        {"a line break goes whole", u"ab\r\ncd"_s, 4, 4, {}, u"abcd"_s, 2},
        {"a surrogate pair goes whole", u"a😀b"_s, 3, 3, {}, u"ab"_s, 1},
        {"a selection only", u"abcdef"_s, 4, 1, {}, u"aef"_s, 1},
        {"Shift does not make it a cut", u"abcdef"_s, 4, 1, Qt::ShiftModifier, u"aef"_s, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(u"clip"_s);
        Open(c.text);
        CaretTo(c.selectFrom);
        for (std::uint32_t i = c.selectFrom; i < c.caret; ++i)
            Key(Qt::Key_Right, Qt::ShiftModifier);
        Key(Qt::Key_Backspace, c.modifiers, u"\b"_s);
        EXPECT_EQ(Text(), c.expected);
        EXPECT_EQ(CaretOffset(), c.caretAfter);
        EXPECT_FALSE(window_->SelectionActive());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"clip"_s);
    }
}

TEST_F(EditorKeysTest, TypedCharactersInsertWithOneUndoRecordEach)
{
    Open(u""_s);
    Type(u"a"_s);
    Key(Qt::Key_Return, {}, u"\r"_s);
    // A held key's repeat count gives at most two copies per message.
    Key(Qt::Key_B, {}, u"b"_s, true, 5);
    // A character outside the basic plane arrives as its pair.
    Type(u"😀"_s);
    // Control characters other than TAB and CR type nothing; neither does Delete's text.
    Type(u"\x01"_s);
    Key(Qt::Key_Delete, {}, u"\x7f"_s);
    Key(Qt::Key_Tab, {}, u"\t"_s);
    EXPECT_EQ(Text(), u"a\r\nbb😀\t"_s);
    EXPECT_EQ(UndoCount(), 5);
    window_->OnEditUndo();
    window_->OnEditUndo();
    EXPECT_EQ(Text(), u"a\r\nbb"_s);
    EXPECT_TRUE(window_->OnUpdateRedo());
}

TEST_F(EditorKeysTest, InputMethodResultIsOneInsertionAndOneUndoRecord)
{
    Open(u"前後"_s);
    CaretTo(1);
    Commit(u"日本語𠮷"_s);
    EXPECT_EQ(Text(), u"前日本語𠮷後"_s);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(CaretOffset(), 6u);
    // Over a selection: the selection goes, the result takes its place; Undo restores both.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Commit(u"X"_s);
    EXPECT_EQ(Text(), u"前日本X後"_s);
    window_->OnEditUndo();
    window_->OnEditUndo();
    EXPECT_EQ(Text(), u"前日本語𠮷後"_s);
    window_->OnEditUndo();
    EXPECT_EQ(Text(), u"前後"_s);

    // A result arriving while the key-hold scroll runs only stops it.
    Open(Lines(200));
    Key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    const QString before = Text();
    Commit(u"無視"_s);
    EXPECT_EQ(window_->AutoScrollDirection(), 0);
    EXPECT_EQ(Text(), before);
}

TEST_F(EditorKeysTest, InsertAndTheClipboardShortcuts)
{
    Open(u"abcdef"_s);
    CaretTo(0);
    Key(Qt::Key_Insert);
    EXPECT_TRUE(EditorOverwriteMode);
    EXPECT_EQ(input_.operations.back().first, OperationInsert);
    Type(u"X"_s);
    EXPECT_EQ(Text(), u"Xbcdef"_s);
    Key(Qt::Key_Insert);
    EXPECT_FALSE(EditorOverwriteMode);

    // Ctrl+C copies, Ctrl+X cuts, Ctrl+V pastes; none of them types its letter.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier, u"\x03"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"bc"_s);
    EXPECT_EQ(Text(), u"Xbcdef"_s);
    Key(Qt::Key_X, Qt::ControlModifier, u"\x18"_s);
    EXPECT_EQ(Text(), u"Xdef"_s);
    Key(Qt::Key_End);
    Key(Qt::Key_V, Qt::ControlModifier, u"\x16"_s);
    EXPECT_EQ(Text(), u"Xdefbc"_s);
    // Copy and cut without a selection do nothing.
    QGuiApplication::clipboard()->setText(u"keep"_s);
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"keep"_s);
    EXPECT_EQ(Text(), u"Xdefbc"_s);
    Key(Qt::Key_Z, Qt::ControlModifier, u"\x1a"_s);
    EXPECT_EQ(Text(), u"Xdef"_s);
    // Shift+Insert pastes, Shift+Delete cuts.
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"Xdefkeep"_s);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"Xdefkee"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"p"_s);
}

// The main window's message view with its document in edit mode: the header rows are protected.
class EditingMessageViewHost : public EditorViewHost {
public:
    bool IsMainMessageView() const override { return true; }
    bool IsMessageEditMode() const override { return true; }
};

TEST_F(EditorKeysTest, RefusedDeleteInTheMessageViewBecomesTheListsDelete)
{
    EditingMessageViewHost host;
    struct Case {
        const char* name;
        bool listExists;
        bool composerActive;
        Qt::KeyboardModifiers modifiers;
        std::vector<bool> listDeletes;
    };
    const Case cases[] = {
        {"Delete runs the list's delete command", true, false, {}, {false}},
        {"Shift+Delete deletes at once", true, false, Qt::ShiftModifier, {true}},
        {"Ctrl+Shift+Delete runs the command", true, false, Qt::ShiftModifier | Qt::ControlModifier, {false}},
        {"an active composer keeps it", true, true, {}, {}},
        {"without a list nothing", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input_.listExists = c.listExists;
        input_.composerActive = c.composerActive;
        input_.listDeletes.clear();
        Open(u"From: a\r\nbody"_s, &host);
        window_->SetHeaderLineCount(1);
        CaretTo(0);
        Key(Qt::Key_Delete, c.modifiers);
        EXPECT_EQ(input_.listDeletes, c.listDeletes);
        EXPECT_EQ(Text(), u"From: a\r\nbody"_s);
    }
}

TEST_F(EditorKeysTest, TabTypesIndentsOrMovesTheFocus)
{
    Open(u"ab\r\ncd"_s);
    CaretTo(1);
    Key(Qt::Key_Tab, {}, u"\t"_s);
    EXPECT_EQ(Text(), u"a\tb\r\ncd"_s);
    // Over a selection TAB and Shift+TAB indent or unindent the lines; Shift+TAB alone goes to
    // the subject.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Tab, {}, u"\t"_s);
    Key(Qt::Key_Backtab, Qt::ShiftModifier, u"\t"_s);
    EXPECT_EQ(input_.commands, (std::vector<int>{CommandIndentLines, CommandUnindentLines}));
    Key(Qt::Key_Right);
    Key(Qt::Key_Backtab, Qt::ShiftModifier, u"\t"_s);
    EXPECT_EQ(input_.subjectFocus, 1);
    EXPECT_EQ(Text(), u"a\tb\r\ncd"_s);

    // TAB only moving the focus: to the attachments when they have items and it is asked for.
    const ScopedSetting<int> focusOnly(TabOnlyForFocusMoving, 1);
    const ScopedSetting<int> toAttachment(FocusToAttachment, 1);
    Key(Qt::Key_Tab, {}, u"\t"_s);
    input_.attachmentItems = true;
    Key(Qt::Key_Tab, {}, u"\t"_s);
    EXPECT_EQ(input_.treeFocus, 1);
    EXPECT_EQ(input_.attachmentFocus, 1);
    EXPECT_EQ(Text(), u"a\tb\r\ncd"_s);

    // Escape without a selection also goes to the tree pane, and is reported.
    Key(Qt::Key_Escape, {}, u"\x1b"_s);
    EXPECT_EQ(input_.treeFocus, 2);
    EXPECT_EQ(input_.operations.back().first, OperationEscape);
}

TEST_F(EditorKeysTest, KeyHoldScrollRunsOnItsTimerAndAnyKeyStopsIt)
{
    // One row per caret step: the step count alone sets the pace.
    const ScopedSetting<int> oneRow(ScrollLineCount, 1);
    Open(Lines(200));
    const int visible = window_->VisibleRows();
    ASSERT_GT(visible, 5);
    CaretTo(0);
    Key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(window_->AutoScrollDirection(), KeyDown);
    EXPECT_EQ(window_->Caret().row, visible - 1);
    EXPECT_FALSE(window_->CaretShown());
    EXPECT_EQ(window_->Timers().TimerInterval(EditorTimerAutoScroll), 3000);
    EXPECT_EQ(input_.operations.back(),
              std::make_pair(int(OperationDown), int(OperationFlagExtended | OperationFlagControl)));

    Elapse(3000);
    EXPECT_EQ(window_->Caret().row, visible - 1 + 5);
    EXPECT_EQ(window_->TopRow(), 5);

    // The key that stops it does nothing else: its character is not typed.
    const QString before = Text();
    Key(Qt::Key_A, {}, u"a"_s);
    EXPECT_EQ(window_->AutoScrollDirection(), 0);
    EXPECT_FALSE(window_->Timers().IsTimerRunning(EditorTimerAutoScroll));
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(window_->CaretShown());
    Key(Qt::Key_A, {}, u"a"_s);
    EXPECT_EQ(Text().size(), before.size() + 1);
}

TEST_F(EditorKeysTest, KeyHoldScrollStopsWithABeepAtALineMark)
{
    const ScopedSetting<int> oneRow(ScrollLineCount, 1);
    const ScopedSetting<int> breakAtMarks(AutoScrollBreak, 1);
    Open(Lines(200));
    const int visible = window_->VisibleRows();
    // The mark of a paragraph is the offset of the CR before it.
    doc_->markedLines[0] = window_->RowStartOffset(std::uint32_t(visible + 1)) - 2;
    doc_->markedLineCount = 1;
    CaretTo(0);
    Key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(window_->Caret().row, visible - 1);
    Elapse(3000);
    EXPECT_EQ(window_->Caret().row, visible + 1);
    EXPECT_EQ(window_->AutoScrollDirection(), 0);
    EXPECT_FALSE(window_->Timers().IsTimerRunning(EditorTimerAutoScroll));
    EXPECT_EQ(beepCount, 1);
}

TEST_F(EditorKeysTest, CtrlDownScrollsOneRowOrScrollLineCountOnRepeat)
{
    Open(Lines(200));
    CaretTo(0);
    window_->SetCaret(0, 3, false, true);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(window_->TopRow(), 1);
    EXPECT_EQ(window_->Caret().row, 3);
    Key(Qt::Key_Down, Qt::ControlModifier, {}, true);
    EXPECT_EQ(window_->TopRow(), 3);
    EXPECT_EQ(window_->Caret().row, 3);
    // The caret leaving the visible rows moves to the new top row.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(window_->TopRow(), 4);
    EXPECT_EQ(window_->Caret().row, 4);
    EXPECT_FALSE(window_->SelectionActive());
}

TEST_F(EditorKeysTest, ScrollRequestsScrollWithTheBarAndMoveTheCaretWithoutIt)
{
    Open(Lines(200));
    ASSERT_TRUE(window_->VerticalBarShown());
    const int page = window_->VisibleRows();
    const int max = window_->VerticalScrollMax();
    EXPECT_EQ(max, 200 - 2 + 1);
    struct Step {
        int code;
        int position;
        int top;
    };
    const Step steps[] = {
        {ScrollLineDown, 0, 1},
        {ScrollPageDown, 0, 1 + page},
        {ScrollLineUp, 0, page},
        {ScrollThumbTrack, 150, 150},
        {ScrollThumbPosition, 900, max},
        {ScrollPageDown, 0, max},
        {ScrollTop, 0, 0},
        {ScrollLineUp, 0, 0},
        {ScrollBottom, 0, max},
    };
    for (const Step& s : steps) {
        window_->OnVScroll(s.code, s.position);
        EXPECT_EQ(window_->TopRow(), s.top) << "code " << s.code;
    }

    // All rows fit: the requests become caret keys; a thumb request does nothing.
    Open(u"a\r\nb\r\nc"_s);
    ASSERT_FALSE(window_->VerticalBarShown());
    CaretTo(0);
    window_->OnVScroll(ScrollLineDown, 0);
    EXPECT_EQ(window_->Caret().row, 1);
    window_->OnVScroll(ScrollPageDown, 0);
    EXPECT_EQ(window_->Caret().row, 2);
    window_->OnVScroll(ScrollLineUp, 0);
    EXPECT_EQ(window_->Caret().row, 1);
    window_->OnVScroll(ScrollBottom, 0);
    EXPECT_EQ(window_->Caret().column, 1);
    for (const int code : {ScrollThumbTrack, ScrollThumbPosition, ScrollEnd}) {
        window_->OnVScroll(code, KeyDelete);
        EXPECT_EQ(window_->Caret().row, 1);
        EXPECT_EQ(window_->Caret().column, 1);
        EXPECT_EQ(window_->TopRow(), 0);
        EXPECT_EQ(Text(), u"a\r\nb\r\nc"_s);
    }
}

TEST_F(EditorKeysTest, AfterTheTextShrankOnlyUpwardRequestsScroll)
{
    Open(Lines(200));
    window_->OnVScroll(ScrollThumbPosition, 100);
    CaretTo(window_->RowStartOffset(100));
    // The text shrinks under the scrolled window: every row fits, the window stays at row 2.
    SetText(*doc_, u"a\r\nb\r\nc"_s);
    window_->BindDocumentState(true);
    ASSERT_FALSE(window_->VerticalBarShown());
    ASSERT_EQ(window_->TopRow(), 2);
    struct Step {
        int code;
        int position;
        int top;
    };
    const Step steps[] = {
        {ScrollLineDown, 0, 2}, {ScrollPageDown, 0, 2},      {ScrollBottom, 0, 2},        {ScrollThumbTrack, 0, 2},
        {ScrollLineUp, 0, 1},   {ScrollThumbPosition, 3, 1}, {ScrollThumbPosition, 0, 0},
    };
    for (const Step& s : steps) {
        window_->OnVScroll(s.code, s.position);
        EXPECT_EQ(window_->TopRow(), s.top) << "code " << s.code;
    }
    EXPECT_EQ(Text(), u"a\r\nb\r\nc"_s);
}

TEST_F(EditorKeysTest, PageDownScrollsAPageAndMovesTheCaretAsFar)
{
    Open(Lines(200));
    const int page = window_->VisibleRows();
    CaretTo(0);
    window_->SetCaret(2, 1, false, true);
    window_->SetGoal({2, 1});
    Key(Qt::Key_PageDown);
    EXPECT_EQ(window_->TopRow(), page);
    EXPECT_EQ(window_->Caret().row, 1 + page);
    EXPECT_EQ(window_->Caret().column, 2);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(window_->TopRow(), 0);
    EXPECT_EQ(window_->Caret().row, 1);
}

}  // namespace

namespace {

TEST_F(EditorKeysTest, HorizontalScrollFollowsTheCaretAndTheRequests)
{
    Open(QString(80, u'x') + u"\r\nshort"_s);
    window_->resize(window_->CharWidth() * 40 + 20, 300);
    window_->BindDocumentState(false);
    const int visible = window_->VisibleColumns();
    ASSERT_LT(visible, 60);
    // The widest column 82: the new-style maximum is one more.
    EXPECT_EQ(window_->HorizontalScrollMax(), 83);
    CaretTo(0);
    Key(Qt::Key_End);
    // The caret's column comes into view with at least ten columns of change.
    EXPECT_GE(window_->HorizontalScroll(), 80 + 2 - visible);
    EXPECT_LE(window_->HorizontalScroll(), 80);
    Key(Qt::Key_Home);
    EXPECT_EQ(window_->HorizontalScroll(), 0);

    struct Step {
        int code;
        int position;
        int hpos;
    };
    const int lineRightLimit = 83 - visible + 1;
    const Step steps[] = {
        {ScrollLineDown, 0, 10},
        {ScrollLineUp, 0, 0},
        {ScrollLineUp, 0, 0},
        {ScrollPageDown, 0, visible},
        {ScrollThumbTrack, 999, 83},
        {ScrollTop, 0, 0},
        {ScrollBottom, 0, 83},
        {ScrollThumbPosition, lineRightLimit - 5, lineRightLimit - 5},
        // A line right stops where the last column is at the right edge.
        {ScrollLineDown, 0, lineRightLimit},
        {ScrollLineDown, 0, lineRightLimit},
    };
    for (const Step& s : steps) {
        window_->OnHScroll(s.code, s.position);
        EXPECT_EQ(window_->HorizontalScroll(), s.hpos) << "code " << s.code;
    }
}

TEST_F(EditorKeysTest, UpAndDownKeepTheirMarginFromTheEdge)
{
    const ScopedSetting<int> down(ScrollRestLineCount, 2);
    const ScopedSetting<int> up(ScrollUpRestLineCount, 2);
    Open(Lines(200));
    const int visible = window_->VisibleRows();
    ASSERT_GT(visible, 5);
    CaretTo(0);
    window_->SetCaret(0, visible - 4, false, true);
    Key(Qt::Key_Down);
    EXPECT_EQ(window_->TopRow(), 0);
    Key(Qt::Key_Down);
    // Two rows from the bottom edge: the window scrolls a row ahead of the caret.
    EXPECT_EQ(window_->Caret().row, visible - 2);
    EXPECT_EQ(window_->TopRow(), 1);
    // On auto-repeat the caret and the window go ScrollLineCount rows at a time.
    Key(Qt::Key_Down, {}, {}, true);
    EXPECT_EQ(window_->Caret().row, visible);
    EXPECT_EQ(window_->TopRow(), 3);
    // Up near the top edge scrolls back the same way.
    window_->SetCaret(0, window_->TopRow() + 3, false, true);
    Key(Qt::Key_Up);
    EXPECT_EQ(window_->TopRow(), 3);
    Key(Qt::Key_Up);
    EXPECT_EQ(window_->Caret().row, 4);
    EXPECT_EQ(window_->TopRow(), 2);
}

TEST_F(EditorKeysTest, FocusTellsTheNeighboursAndTheInputMethodFindsTheCaret)
{
    Open(u"abc\r\ndef"_s);
    CaretTo(5);
    const QRectF caret = window_->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    const QPoint cell = window_->ColumnRowToPoint({0, 1});
    EXPECT_EQ(caret.topLeft().toPoint(), cell + window_->viewport()->pos());
    EXPECT_TRUE(window_->inputMethodQuery(Qt::ImEnabled).toBool());

    // Losing the focus stops the key-hold scroll.
    Open(Lines(200));
    Key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_NE(window_->AutoScrollDirection(), 0);
    window_->OnKillFocus();
    EXPECT_EQ(window_->AutoScrollDirection(), 0);
    EXPECT_FALSE(window_->Timers().IsTimerRunning(EditorTimerAutoScroll));
}

}  // namespace
