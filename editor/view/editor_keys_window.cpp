// The editing window's keyboard: caret keys and how they move the caret and the selection, the
// editing keys and shortcuts, typed characters, input-method results, the focus, Undo and Redo.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/text/undo_replay.h"
#include "extensions/macro_flags.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/ime_context.h"
#include "shell/frame_shutdown_services.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <string>

namespace {

// A value outside low..high is replaced by the fallback, not moved to the nearer bound: 700
// checked against 1..600 with fallback 30 gives 30, not 600. Both bounds belong to the range.
int Checked(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

// Gives 1 to 10 rows. ComputeCaretMove takes one off for the row a key moves anyway, so a setting
// of 3 means two extra rows.
int CheckedScrollLineCount()
{
    return Checked(ScrollLineCount, 1, 10, 2);
}

// Switches the recording flag off for the life of a local object. The destructor puts the earlier
// value back, not simply true, so nested pauses and early returns leave the flag as it was. A copy
// would restore it a second time, hence the deleted copying.
class MacroRecordingPaused {
public:
    MacroRecordingPaused() : m_was(TheMacroRecordingFlags().recording) { TheMacroRecordingFlags().recording = false; }
    ~MacroRecordingPaused() { TheMacroRecordingFlags().recording = m_was; }
    MacroRecordingPaused(const MacroRecordingPaused&) = delete;
    MacroRecordingPaused& operator=(const MacroRecordingPaused&) = delete;

private:
    bool m_was;
};

// The key code of a Qt key: the keyboard's virtual-key number the handler works with; letters
// and digits keep their own; 0 for keys the handler does not know.
int KeyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
        return KeyBackspace;
    // Qt reports Shift+TAB as a key of its own. Both become KeyTab here, and the handlers tell
    // them apart by the Shift modifier.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyReturn;
    case Qt::Key_Shift:
        return KeyShift;
    case Qt::Key_Control:
        return KeyControl;
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Space:
        return KeySpace;
    case Qt::Key_PageUp:
        return KeyPageUp;
    case Qt::Key_PageDown:
        return KeyPageDown;
    case Qt::Key_End:
        return KeyEnd;
    case Qt::Key_Home:
        return KeyHome;
    case Qt::Key_Left:
        return KeyLeft;
    case Qt::Key_Up:
        return KeyUp;
    case Qt::Key_Right:
        return KeyRight;
    case Qt::Key_Down:
        return KeyDown;
    case Qt::Key_Insert:
        return KeyInsert;
    case Qt::Key_Delete:
        return KeyDelete;
    case Qt::Key_Menu:
        return KeyMenu;
    default:
        break;
    }
    // Qt's codes for these keys are the ASCII codes of the capital letters and digits, which is
    // why OnKeyDown can switch on Qt::Key_C beside the Key constants.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // A 0 matches no case in OnKeyDown and is no command key, so the text of such a key still gets
    // typed.
    return 0;
}

// Keys that type nothing even when the event carries text.
bool IsCommandKey(int key)
{
    // The range test counts on the eight caret keys having adjoining codes from KeyPageUp to
    // KeyDown. A code placed between them would stop typing too.
    return (key >= KeyPageUp && key <= KeyDown) || key == KeyInsert || key == KeyDelete || key == KeyEscape
           || key == KeyMenu;
}

// Translates a caret key into the operation number that MoveCaretByKey hands to RecordOperation;
// other keys give 0.
int OperationOfKey(int key)
{
    switch (key) {
    case KeyHome:
        return OperationHome;
    case KeyEnd:
        return OperationEnd;
    case KeyPageUp:
        return OperationPageUp;
    case KeyPageDown:
        return OperationPageDown;
    case KeyRight:
        return OperationRight;
    case KeyLeft:
        return OperationLeft;
    case KeyDown:
        return OperationDown;
    case KeyUp:
        return OperationUp;
    default:
        return 0;
    }
}

}  // namespace

// ---- Neighbours

std::uint32_t EditorInputNeighbours::NextWordStart(const CTesmoEV& window, std::uint32_t offset) const
{
    // The neutral answer is a single step forward, made on the by-value copy of the offset, so the
    // caller's own offset stays as it was.
    window.StepForward(offset);
    return offset;
}

std::uint32_t EditorInputNeighbours::PreviousWordStart(const CTesmoEV& window, std::uint32_t offset) const
{
    window.StepBack(offset);
    return offset;
}

// The pointer is kept as given, so the object has to outlive its use by the window. Null brings
// back the neutral neighbours.
void CTesmoEV::SetInputNeighbours(EditorInputNeighbours* neighbours)
{
    m_inputNeighbours = neighbours;
}

EditorInputNeighbours& CTesmoEV::InputNeighbours() const
{
    // One neutral object serves the windows that were given none, so callers can use the returned
    // reference without a null test.
    static EditorInputNeighbours neutral;
    return m_inputNeighbours ? *m_inputNeighbours : neutral;
}

// ---- Modifiers and the extend test

bool CTesmoEV::IsModifierDown(int key) const
{
    // During playback the modifiers come from the recording: bit 1 is Shift, bit 2 Control. This
    // test stands first because a played key has no key event behind it. A key other than KeyShift
    // is taken as Control.
    if (TheMacroRecordingFlags().playing)
        return (m_recordedModifiers & (key == KeyShift ? 1 : 2)) != 0;
    // The event's modifiers count only while keyPressEvent runs; afterwards they would be stale,
    // so the answer is false.
    if (!m_modifiersReadable)
        return false;
    return (m_eventModifiers & (key == KeyShift ? Qt::ShiftModifier : Qt::ControlModifier)) != 0;
}

// True means the selection stays, because Shift is held or the selection mode is on; false means
// it has just been cancelled.
bool CTesmoEV::CancelSelectionUnlessShift()
{
    if (IsModifierDown(KeyShift) || SelectionMode())
        return true;
    CancelSelection(true);
    return false;
}

// ---- Caret movement

TextCell CTesmoEV::CellAtColumn(int column, int row, bool freeCursor) const
{
    // Goes from the cell to a text offset and back, so the result is the cell the model gives for
    // that offset. The columns past the row's end travel in beyond; without them a free caret
    // would fall back to the end of the text.
    int beyond = 0;
    const std::uint32_t offset = OffsetFromColumnRow(column, row, &beyond, freeCursor);
    TextCell cell;
    ColumnRowOfOffset(offset, cell, beyond);
    return cell;
}

int CTesmoEV::CaretRowMargin(int key) const
{
    // Up has a margin setting of its own; the other keys share the second one.
    const int margin = Checked(key == KeyUp ? ScrollUpRestLineCount : ScrollRestLineCount, 0, 10, 0);
    // A margin needs at least one row left between its two zones: a margin of 3 takes effect from
    // 8 visible rows on, and with 7 it is dropped to 0.
    return m_visibleRows > 2 * margin + 1 ? margin : 0;
}

// Works out where a key leads from the given cell and leaves m_caret and m_goal to the caller. It
// is not free of side effects, though: Up and Down inside the margin scroll the view. A target
// that no branch changes stays the starting cell.
void CTesmoEV::ComputeCaretMove(int key, bool freeCursor, int column, int row, TextCell& target, bool repeat)
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const int rowCount = int(doc.RowCount());
    const int lastRow = int(RowOfOffset(len));
    const int maxColumn = MaxColumn();
    int beyond = 0;
    const std::uint32_t o = OffsetFromColumnRow(column, row, &beyond, freeCursor);
    const auto cellOf = [this](std::uint32_t offset, int extra = 0) {
        TextCell cell;
        ColumnRowOfOffset(offset, cell, extra);
        return cell;
    };
    // Vertical moves aim at the goal column, not the current one, so a caret at column 40 that
    // passes a row of 10 characters comes back to column 40 on the next long row.
    const auto atGoal = [&](int r) { return CellAtColumn(m_goal.column, r, freeCursor); };
    target = {column, row};
    switch (key) {
    case KeyPageUp:
        target = atGoal(std::max(row - m_visibleRows, 0));
        return;
    case KeyPageDown:
        // The outer max keeps the row at 0 when the document has no rows and rowCount - 1 is -1.
        target = atGoal(std::max(std::min(row + m_visibleRows, rowCount - 1), 0));
        return;
    case KeyEnd: {
        // On a row that begins at the text's end there is no last character to look up, so the
        // caret goes to the text's end.
        if (len == 0 || RowStartOffset(std::uint32_t(row)) >= len) {
            target = cellOf(len);
            return;
        }
        const std::uint32_t last = RowLastCharOfRow(std::uint32_t(std::clamp(row, 0, lastRow)));
        // A row ending in a CR puts the caret on that CR. Otherwise the caret goes behind the last
        // character by its width: a two-column character at column 78 gives column 80.
        target = doc.Text().CharAt(last) == UnitCr ? cellOf(last) : cellOf(last, CharWidthAt(last));
        return;
    }
    case KeyHome:
        // std::clamp is undefined when its upper bound lies under the lower one, hence the inner
        // max.
        target = {0, std::clamp(row, 0, std::max(lastRow, 0))};
        return;
    case KeyLeft: {
        if (!freeCursor) {
            // From the space behind a character the first Left returns to that character's own
            // cell; the next one steps through the text.
            if (beyond != 0) {
                target = cellOf(o);
            } else if (o > 0) {
                std::uint32_t p = o;
                StepBack(p);
                target = cellOf(p);
            }
            return;
        }
        if (beyond != 0 || column == 0) {
            // With the free cursor, Left at column 0 goes to the rightmost column of the row
            // above, whether text stands there or not. On row 0 the caret stays.
            if (column == 0) {
                if (row > 0)
                    target = {maxColumn, row - 1};
                return;
            }
            // When the caret stands exactly one character width behind the character at o, it
            // jumps back over the whole character: width 2, caret at column 12, target column 10.
            // Elsewhere in the empty space it goes back one column. At the text's end the width is
            // 0, which a nonzero beyond cannot equal.
            const std::uint32_t last = o < len ? o : len;
            const int width = last < len ? CharWidthAt(last) : 0;
            target = {beyond == width ? column - beyond : column - 1, row};
            return;
        }
        std::uint32_t p = o;
        if (p > 0)
            StepBack(p);
        target = cellOf(p);
        return;
    }
    case KeyRight: {
        if (!freeCursor) {
            // Without the free cursor, Right follows the text itself and so crosses from one row
            // to the next; at the text's end it stays.
            std::uint32_t p = o;
            if (p < len)
                StepForward(p);
            target = cellOf(p);
            return;
        }
        // On a character the caret advances by its width, in empty space by one column.
        const int next = beyond != 0 || o >= len ? column + 1 : column + CharWidthAt(o);
        // Past the last column the caret moves to the start of the next row; on the last row it
        // stays where it is.
        if (next > maxColumn) {
            if (row < lastRow)
                target = {0, row + 1};
            return;
        }
        target = {next, row};
        return;
    }
    case KeyUp:
    case KeyDown: {
        const bool down = key == KeyDown;
        int r = down ? row + 1 : std::max(row - 1, 0);
        // Down from the last row goes to the end of the text instead of staying in its column.
        if (down && r > lastRow) {
            target = cellOf(len);
            return;
        }
        // A held key moves further than one row: with a scroll line count of 3, extra is 2.
        const int extra = repeat ? CheckedScrollLineCount() - 1 : 0;
        const int margin = CaretRowMargin(key);
        const int bottom = m_topRow + m_visibleRows - 1;
        if (margin > 0) {
            // With top row 0, 20 visible rows and a margin of 3, bottom is 19, so Down counts as
            // near the edge from row 17 on.
            const bool nearEdge = down ? r > bottom - margin : r < m_topRow + margin;
            if (nearEdge) {
                const int further = repeat ? extra : 0;
                r = down ? std::min(r + further, lastRow) : std::max(r - further, 0);
                // The scroll is given the same count of rows the caret moves, one plus the extra
                // ones, so that the caret keeps its distance from the edge.
                if (m_vBarShown)
                    ScrollLines(down ? 1 : 0, repeat, 1 + further);
            }
        } else if (down ? r > bottom : r < m_topRow) {
            // Without a margin the extra rows are added only once the caret leaves the window, and
            // this branch does not scroll by itself.
            r = down ? std::min(r + extra, lastRow) : std::max(r - extra, 0);
        }
        target = atGoal(r);
        return;
    }
    default:
        return;
    }
}

// Works in one of two ways: a plain arrow leaves an active selection at one of its sides, or the
// key moves the caret from its present cell. Both end in the shared steps at the bottom, which set
// the caret, renew the goal column where the move was not vertical, extend the selection and
// record the operation. The Control branches that return early skip these steps.
void CTesmoEV::MoveCaretByKey(int key, int /*repeat*/, bool autoRepeat, bool extend, bool control)
{
    const TextCell old = m_caret;
    // While a selection is extended the free cursor is off, so the new end comes from a text
    // offset and not from empty space.
    const bool freeCursor = FreeCursor() && !extend;
    // With OneScrollNotRepeat at 0 a single press counts as a repeat too and gets the extra rows
    // of ComputeCaretMove.
    const bool repeatFlag = autoRepeat || OneScrollNotRepeat == 0;
    const int flags = (extend ? OperationFlagExtended : 0) | (control ? OperationFlagControl : 0);
    const bool vertical = key == KeyUp || key == KeyDown;
    const bool horizontal = key == KeyLeft || key == KeyRight;
    TextCell target = old;
    bool toGoal = false;

    if (NewPosResetSelection != 0 && SelectionActive() && !extend && (vertical || horizontal)) {
        // The caret leaves the selection at its near side.
        const std::uint32_t start = m_selStart;
        const std::uint32_t behind = std::min(m_selEnd + 1, Document().TextLength());
        CancelSelection(true);
        const int lastRow = int(RowOfOffset(Document().TextLength()));
        // behind - 1 is the last selected unit itself, so a selection that closes a row counts as
        // ending on that row and Down goes one row below it, not two.
        if (key == KeyDown)
            target = CellAtColumn(m_goal.column, std::min(int(RowOfOffset(behind - 1)) + 1, lastRow), false);
        else if (key == KeyUp)
            target = CellAtColumn(m_goal.column, std::max(int(RowOfOffset(start)) - 1, 0), false);
        else
            ColumnRowOfOffset(key == KeyLeft ? start : behind, target);
        // Left and Right set a new goal column; Up and Down have just used the old one and keep
        // it.
        toGoal = horizontal;
    } else {
        if (!extend)
            CancelSelection(true);
        if (vertical && control && extend) {
            // The key-hold scroll: the caret goes to the edge and the timer moves it on.
            const bool down = key == KeyDown;
            const int edge = down ? m_topRow + std::max(m_visibleRows, 1) - 1 : m_topRow;
            // The move starts one row inside the edge so that its single step arrives at the edge:
            // with top row 0 and 20 visible rows, Down starts from row 18 and reaches 19.
            ComputeCaretMove(key, freeCursor, old.column, down ? edge - 1 : edge + 1, target, false);
            SetCaret(target.column, target.row, true, false);
            HideCaret();
            // The direction is kept as the key code. While it is not 0, OnKeyDown and OnSetFocus
            // leave the caret hidden.
            m_autoScrollDirection = key;
            // The setting counts in hundreds of the timer's unit: the fallback 30 gives 3000.
            Timers().SetTimer(EditorTimerAutoScroll, Checked(AutoScrollInt, 1, 600, 30) * 100);
            // Records and returns here, because the common end would set the caret a second time
            // and select from the old cell to the edge.
            InputNeighbours().RecordOperation(OperationOfKey(key), flags | OperationFlagControl);
            return;
        }
        if (vertical && control) {
            // Without a vertical scroll bar Control+Up and Control+Down do nothing further and are
            // not recorded, though the selection is already cancelled.
            if (!m_vBarShown)
                return;
            const bool down = key == KeyDown;
            ScrollLines(down ? 1 : 0, repeatFlag, 0);
            // m_topRow has to be read after the scroll. The caret stays in its cell unless its row
            // has left the window; then it enters at the edge it went out by, the top for Down and
            // the bottom for Up.
            const int bottom = m_topRow + std::max(m_visibleRows, 1) - 1;
            if (old.row < m_topRow || old.row > bottom)
                target = CellAtColumn(old.column, down ? m_topRow : bottom, freeCursor);
            else
                target = old;
        } else if (horizontal && control) {
            int beyond = 0;
            std::uint32_t offset = OffsetFromColumnRow(old.column, old.row, &beyond, false);
            // A caret behind a character starts the word search from the next character, not from
            // the one it has passed.
            if (beyond != 0)
                StepForward(offset);
            offset = key == KeyRight ? InputNeighbours().NextWordStart(*this, offset)
                                     : InputNeighbours().PreviousWordStart(*this, offset);
            // The cap holds even if a neighbour answers with an offset past the text.
            ColumnRowOfOffset(std::min(offset, Document().TextLength()), target);
            toGoal = true;
        } else if (key == KeyLeft && old.column == 0 && StopAtLineTop != 0) {
            // With StopAtLineTop on, Left at column 0 stays there: target still equals the old
            // cell, which becomes the goal.
            toGoal = true;
        } else if ((key == KeyHome || key == KeyEnd) && control) {
            if (key == KeyHome)
                target = {0, 0};
            else
                ColumnRowOfOffset(Document().TextLength(), target);
            toGoal = true;
        } else {
            // The page scroll runs first, but the caret's move depends on its old row and the
            // count of visible rows, not on the new top row.
            if ((key == KeyPageUp || key == KeyPageDown) && m_vBarShown)
                OnVScroll(key == KeyPageUp ? ScrollPageUp : ScrollPageDown, 0);
            ComputeCaretMove(key, freeCursor, old.column, old.row, target, repeatFlag);
            toGoal = horizontal || key == KeyHome || key == KeyEnd;
        }
    }
    SetCaret(target.column, target.row, true, false);
    if (toGoal)
        m_goal = target;
    // m_caret already holds the new place here, so the selection grows from the copy taken on
    // entry.
    if (extend)
        SelectFromTo(old, target);
    InputNeighbours().RecordOperation(OperationOfKey(key), flags);
}

// ---- Key down

void CTesmoEV::keyPressEvent(QKeyEvent* event)
{
    // An autosave waits for a pause in the typing.
    ResetAutoSaveCountdown();
    // One Qt event does the work of two messages: first the key itself in OnKeyDown, then its
    // character. The order matters, since OnKeyDown decides through m_swallowChar whether the
    // character may follow.
    const int key = KeyCodeOf(event->key());
    m_eventModifiers = event->modifiers();
    m_modifiersReadable = true;
    OnKeyDown(key, std::max(1, event->count()), event->isAutoRepeat());
    const QString text = event->text();
    const bool control = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    if (!IsCommandKey(key) && !control) {
        // These three go to OnChar by key code instead of the event's text; the codes are also the
        // control characters OnChar compares with.
        if (key == KeyBackspace || key == KeyTab || key == KeyReturn)
            OnChar(char16_t(key), 1, (event->modifiers() & Qt::ShiftModifier) != 0);
        else if (!text.isEmpty())
            OnTypedText(text, std::max(1, event->count()));
    } else if (m_swallowChar) {
        m_swallowChar = false;  // A key that types nothing has no character to swallow.
    }
    // From here on IsModifierDown answers false outside playback, so an input-method result is not
    // read with the modifiers of an old key.
    m_modifiersReadable = false;
    // Accepted even when nothing was done with the key, so that Qt does not pass it on to the
    // parent widget.
    event->accept();
}

// Qt asks this before keyPressEvent when TAB is pressed; a false lets the key through to
// keyPressEvent.
bool CTesmoEV::focusNextPrevChild(bool /*next*/)
{
    // TAB is the editor's own key; the window decides where it moves the focus.
    return false;
}

// The stages run in a fixed order: a running scroll is stopped, a reading key is offered to the
// neighbours, then the focus keys are tried, and what is left reaches the switch. An earlier stage
// that takes the key hides it from the later ones.
void CTesmoEV::OnKeyDown(int key, int repeat, bool autoRepeat)
{
    // Cleared first, so that a flag left by an earlier key cannot swallow this one's character.
    m_swallowChar = false;
    if (StopAutoScroll() != 0) {
        // The key only stops the scroll; its character goes with it.
        m_swallowChar = true;
        return;
    }
    CTesmoDoc& doc = Document();
    const bool shift = IsModifierDown(KeyShift);
    const bool control = IsModifierDown(KeyControl);
    if (!doc.IsTesmoDocument() && InputNeighbours().ReadingKey(*this, key, shift, control))
        return;
    // Control with an arrow may move the focus as well as the caret: it is offered to
    // HandleFocusKey first, and an answer of 0 lets it go on to the caret keys below.
    const bool focusKey = key == KeyTab || key == KeyEscape
                          || (control && (key == KeyLeft || key == KeyRight || key == KeyUp || key == KeyDown));
    if (focusKey && HandleFocusKey(key, shift, control) != 0) {
        // The key moved the focus to another pane; a TAB is not typed.
        m_swallowChar = true;
        return;
    }
    switch (key) {
    case KeyPageUp:
    case KeyPageDown:
    case KeyEnd:
    case KeyHome:
    case KeyLeft:
    case KeyUp:
    case KeyRight:
    case KeyDown:
        // The selection mode acts as if Shift were held down.
        MoveCaretByKey(key, repeat, autoRepeat, shift || SelectionMode(), control);
        break;
    case KeyInsert:
        if (shift) {
            Paste();
        } else {
            EditorOverwriteMode = !EditorOverwriteMode;
            // The caret takes the shape of the new mode.
            SetCaret(m_caret.column, m_caret.row, true, true);
            InputNeighbours().RecordOperation(OperationInsert, control ? OperationFlagControl : 0);
        }
        break;
    case KeyDelete:
        DeleteKeyDown(repeat, shift, control);
        break;
    // Letters act here with Control only; a plain letter falls through and is typed afterwards
    // from the event's text.
    case Qt::Key_C:
        if (control)
            Copy();
        break;
    case Qt::Key_V:
        if (control)
            Paste();
        break;
    case Qt::Key_X:
        if (control)
            Cut();
        break;
    case Qt::Key_Z:
        if (control)
            OnEditUndo();
        break;
    case KeyMenu:
        InputNeighbours().ContextMenuAtCaret(*this);
        break;
    case KeyEscape:
        // Tested before the cancel below, so Escape with a selection just drops the selection, and
        // it takes a second press to leave for the tree pane.
        if (doc.IsTesmoDocument() && !SelectionActive() && !InputNeighbours().CommandRunning())
            FocusTreePane();
        CancelSelection(true);
        InputNeighbours().RecordOperation(OperationEscape, 0);
        break;
    case KeySpace:
        if (!doc.IsTesmoDocument()) {
            // A blank turns the page where it cannot be meant as typing: a missing host counts as
            // not editing.
            if (!m_host || !m_host->IsMessageEditMode())
                InputNeighbours().ReadingPageScroll(*this, shift, control);
        } else if (doc.IsPlainFileDocument() && doc.IsEditLocked(false)) {
            InputNeighbours().ReadingPageScroll(*this, shift, control);
        }
        break;
    default:
        break;
    }
    // Brings the caret back after the key, unless a selection stands in its place or the key-hold
    // scroll has hidden it.
    if (!SelectionActive() && m_autoScrollDirection == 0)
        ShowCaret();
}

// Shared by the Delete key, Backspace and DeleteUnrecorded. The checks run from the strictest on:
// a refused edit may become a deletion in the message list, the mode that discards typing lets few
// deletions pass, and Shift without Control cuts. If the list declines the deletion, the code goes
// on.
void CTesmoEV::DeleteKeyDown(int repeat, bool shift, bool control)
{
    if (IsEditRefused() && !InputNeighbours().IsComposerActive()
        && InputNeighbours().MessageListDelete(shift && !control))
        return;
    if (InputNeighbours().DiscardsTyping()) {
        // Only line breaks are deleted in this mode.
        if (SelectionActive())
            return;
        int beyond = 0;
        std::uint32_t offset = CaretOffset(&beyond, false);
        if (beyond != 0)
            StepForward(offset);
        // With a wrap column of 72, Delete on a letter at column 30 ends here, while on a CR, or
        // from column 72 on, it continues.
        if (std::uint32_t(m_caret.column) < WrapColumn() && Document().Text().CharAt(offset) != UnitCr)
            return;
    }
    if (shift && !control) {
        Cut();
        return;
    }
    // At most two characters go per event, whatever repeat count the keyboard reports.
    DeleteKey(std::min(repeat, 2), false);
}

// ---- Characters

void CTesmoEV::ClearSelectionForInput()
{
    if (!SelectionActive())
        return;
    // With the setting on, typed text replaces the selection; with it off, the selection is just
    // dropped and its text stays.
    if (DeleteSelectionAtInput != 0) {
        // The deletion runs in insert mode whatever the user has chosen, and the mode is put back
        // right after it.
        const bool overwrite = EditorOverwriteMode;
        EditorOverwriteMode = false;
        DeleteKey(1, false);
        EditorOverwriteMode = overwrite;
    } else {
        CancelSelection(true);
    }
}

void CTesmoEV::OnChar(char16_t unit, int repeat, bool shift)
{
    // The flag covers one character and is used up here; left set, it would eat the next one too.
    if (m_swallowChar) {
        m_swallowChar = false;
        return;
    }
    CTesmoDoc& doc = Document();
    if (unit == KeyBackspace) {
        if (IsEditRefused() && !InputNeighbours().IsComposerActive())
            return;
        // Backspace is put together from a caret move and a deletion. The pause covers both and
        // ends at whichever return is taken.
        const MacroRecordingPaused paused;
        // With a selection the caret does not move first. At the very start of the text the return
        // is needed: the deletion below would otherwise take the character after the caret.
        if (!SelectionActive()) {
            if (m_caret.column == 0 && m_caret.row == 0)
                return;
            TextCell target;
            ComputeCaretMove(KeyLeft, FreeCursor(), m_caret.column, m_caret.row, target, true);
            SetCaret(target.column, target.row, true, false);
            m_goal = target;
        }
        // Backspace deletes as Delete does, whatever modifiers are held (Shift would cut).
        DeleteKeyDown(1, false, false);
        return;
    }
    // Control characters other than TAB and CR type nothing; 127 is dropped below for the same
    // reason.
    if (unit < 32 && unit != UnitTab && unit != UnitCr)
        return;
    if (unit == 127)
        return;
    const bool composition = doc.IsTesmoDocument() && !doc.IsPlainFileDocument();
    if (unit == UnitTab) {
        if (TabOnlyForFocusMoving != 0) {
            if (!composition)
                return;
            // FocusAttachmentPane does its work inside the condition: when the setting is off or
            // the pane does not take the focus, the tree pane gets it.
            if (shift)
                InputNeighbours().FocusSubjectField(*this);
            else if (FocusToAttachment == 0 || !FocusAttachmentPane())
                FocusTreePane();
            return;
        }
        // TAB over a selection indents its lines, or unindents them with Shift; it does not
        // replace the selected text.
        if (SelectionActive()) {
            InputNeighbours().SendCommand(*this, shift ? CommandUnindentLines : CommandIndentLines);
            return;
        }
        if (shift && composition) {
            InputNeighbours().FocusSubjectField(*this);
            return;
        }
    }
    std::u16string text;
    if (unit == UnitCr) {
        // A line break is the pair CR and LF and goes in once, whatever the repeat count.
        text = {UnitCr, UnitLf};
    } else if (unit == UnitTab) {
        text = {UnitTab};
    } else {
        // Keeps the count at one or two copies: 0 gives 1, 5 gives 2, and a negative count gives
        // 2.
        const int copies = repeat < 0 || repeat > 2 ? 2 : std::max(repeat, 1);
        text.assign(std::size_t(copies), unit);
    }
    // Placed after the focus uses of TAB, which still work in this mode, and before the selection
    // is cleared, so that discarded typing deletes nothing.
    if (InputNeighbours().DiscardsTyping())
        return;
    ClearSelectionForInput();
    if (unit == UnitTab && Option(OptionSoftTabs) != 0) {
        const int wrap = int(WrapColumn());
        // Read after the selection is gone, since deleting it may move the caret. A caret at or
        // past the wrap column counts from column 0.
        const int column = m_caret.column >= wrap ? 0 : m_caret.column;
        int count = 0;
        if (EnableTabPosition != 0) {
            // Takes the first stop to the right of the caret. With none left the count stays 0 and
            // no blank goes in.
            for (const int stop : TabPosition) {
                if (stop > column) {
                    count = stop - column;
                    break;
                }
            }
        } else {
            const int tab = std::max(1, int(TabWidth()));
            // With a tab width of 8 and the caret at column 13 this gives 3 blanks, up to column
            // 16. The lower bound of 1 on tab prevents a division by zero.
            count = tab - column % tab;
        }
        // The blanks stop at the wrap column: at column 74 with a wrap column of 76, a tab width
        // of 8 asks for 6 and gets 2.
        count = std::max(0, std::min(count, wrap - column));
        text.assign(std::size_t(count), UnitBlank);
    }
    TypeText(text.data(), std::uint32_t(text.size()));
}

void CTesmoEV::OnTypedText(const QString& text, int repeat)
{
    // A single unit goes through OnChar, so that TAB, CR and the repeat limit are handled in one
    // place.
    if (text.size() == 1) {
        OnChar(char16_t(text.at(0).unicode()), repeat, IsModifierDown(KeyShift));
        return;
    }
    if (m_swallowChar) {
        m_swallowChar = false;
        return;
    }
    // A character outside the basic plane (its surrogate pair) or a composed sequence: typed whole.
    std::u16string units;
    for (const QChar unit : text) {
        // Control characters inside a longer text are dropped, line breaks among them.
        if (unit.unicode() >= 32 && unit.unicode() != 127)
            units.push_back(char16_t(unit.unicode()));
    }
    if (units.empty() || InputNeighbours().DiscardsTyping())
        return;
    ClearSelectionForInput();
    TypeText(units.data(), std::uint32_t(units.size()));
}

// ---- Input method

void CTesmoEV::inputMethodEvent(QInputMethodEvent* event)
{
    WindowProc(event);
}

bool CTesmoEV::WindowProc(QEvent* event)
{
    // Everything but input-method events goes to the base class unchanged.
    if (event->type() != QEvent::InputMethod)
        return QAbstractScrollArea::event(event);
    // Only a committed result types anything; the text being composed is the input method's own.
    const QString result = GetImeResultString(*static_cast<QInputMethodEvent*>(event));
    if (!result.isEmpty()) {
        ResetAutoSaveCountdown();
        // With CharBaseFromIme on the result arrives as typed characters.
        if (CharBaseFromIme != 0)
            OnTypedText(result, 1);
        else
            OnInputMethodResult(result);
    }
    event->accept();
    return true;
}

QVariant CTesmoEV::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle: {
        // Qt expects the rectangle in the widget's coordinates, while CaretRect counts from the
        // viewport. A stored conversion spot replaces the position but keeps the caret's size.
        const QRectF caret(CaretRect().translated(viewport()->pos()));
        const QVariant spot = property(platform::kImeConversionSpotProperty);
        return spot.isValid() ? QRectF(QPointF(spot.toPoint()), caret.size()) : caret;
    }
    case Qt::ImFont: {
        const QVariant composing = property(platform::kImeCompositionFontProperty);
        return composing.isValid() ? composing : QVariant(m_font);
    }
    case Qt::ImEnabled:
        // Reports the attribute that DisableIme and RestoreIme switch, so both have to tell the
        // input method to ask again.
        return testAttribute(Qt::WA_InputMethodEnabled);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void CTesmoEV::OnInputMethodResult(const QString& text)
{
    // As with a key, a result that arrives during the key-hold scroll just stops it and is not
    // typed.
    if (StopAutoScroll() != 0)
        return;
    CTesmoDoc& doc = Document();
    if (!InputNeighbours().DiscardsTyping()) {
        ClearSelectionForInput();
        // QString holds UTF-16 and its size counts units, not characters, so pointer and count fit
        // together.
        TypeText(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
    }
    // An input method may deliver a blank as a result instead of a key press, so the page scroll
    // of the space key is repeated here, for the full-width blank too.
    const bool blank = text.size() == 1 && (text.at(0) == QChar(UnitBlank) || text.at(0) == QChar(UnitFullWidthBlank));
    const bool reading = (!doc.IsTesmoDocument() && !(m_host && m_host->IsMessageEditMode()))
                         || (doc.IsPlainFileDocument() && doc.IsEditLocked(false));
    if (blank && reading)
        InputNeighbours().ReadingPageScroll(*this, false, false);
}

// ---- Focus

void CTesmoEV::OnSetFocus()
{
    // Set before SetCaret, so the caret already counts as present when it is placed.
    m_caretCreated = true;
    SetCaret(m_caret.column, m_caret.row, true, true);
    if (m_autoScrollDirection == 0 && !SelectionActive())
        ShowCaret();
    viewport()->update(CaretRect());
    InputNeighbours().SetImeCompositionFont(*this, m_font);
}

void CTesmoEV::OnKillFocus()
{
    // The scroll must not go on moving the caret in a window that has lost the focus.
    StopAutoScroll();
    m_caretCreated = false;
    viewport()->update(CaretRect());
    // A drag may take the focus away for a while; the neighbours are not told of that.
    if (Document().IsTesmoDocument() && !m_dragging)
        InputNeighbours().FocusLeft(*this);
}

void CTesmoEV::DeleteUnrecorded()
{
    const MacroRecordingPaused paused;
    DeleteKeyDown(1, false, false);
}

void CTesmoEV::FocusTreePane()
{
    InputNeighbours().FocusTreePane(*this);
}

// False tells OnChar that the pane did not take the focus, and the tree pane is tried instead.
bool CTesmoEV::FocusAttachmentPane()
{
    return InputNeighbours().FocusAttachmentPane(*this);
}

// ---- Commands the window handles itself

void CTesmoEV::OnEditUndo()
{
    // The caret row's marks at the text end may lose their row to the undo.
    EraseCursorRowMarksAtEnd();
    UndoEdit(m_edits);
}

void CTesmoEV::OnEditRedo()
{
    // Redo can change the rows at the text's end just as Undo can, so the marks go first here too.
    EraseCursorRowMarksAtEnd();
    RedoEdit(m_edits);
}

bool CTesmoEV::OnUpdateUndo()
{
    return CanUndo(m_edits);
}
bool CTesmoEV::OnUpdateRedo()
{
    return CanRedo(m_edits);
}

bool CTesmoEV::OnUpdatePaste() const
{
    // The clipboard keeps ownership of the data, and the pointer can be null.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void CTesmoEV::OnFilePrint(int id)
{
    InputNeighbours().SendCommand(*this, id);
}
