// Small operations of the editing window that other parts share: select all, ranges and rows, the
// selected text, the printed form of a unit and the print rule, and the replay of recorded
// operations.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "extensions/macro_flags.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>

namespace {

constexpr char16_t kBackspaceUnit = 8;

// The keys the recorded operations 16-25 stand for, in the order of the operation numbers.
constexpr std::array<int, 10> kOperationKeys
    = {KeyHome, KeyEnd, KeyPageUp, KeyPageDown, KeyRight, KeyLeft, KeyDown, KeyUp, KeyInsert, KeyEscape};

// The played record's modifiers are the ones the key handler tests, for as long as it runs.
class PlayingScope {
public:
    // Saves the flag's earlier value instead of assuming false, so a scope opened while another
    // replay runs leaves the flag set when it ends. The destructor restores the flag but not the
    // modifiers.
    explicit PlayingScope(CTesmoEV& window, int modifiers) : m_saved(TheMacroRecordingFlags().playing)
    {
        TheMacroRecordingFlags().playing = true;
        window.SetRecordedModifiers(modifiers);
    }
    ~PlayingScope() { TheMacroRecordingFlags().playing = m_saved; }
    // A copy would write the saved flag back a second time, at the end of its own life, so copying
    // is ruled out.
    PlayingScope(const PlayingScope&) = delete;
    PlayingScope& operator=(const PlayingScope&) = delete;

private:
    bool m_saved;
};

}  // namespace

// Zero means that there is no separate body, and PrintedFormOfUnit relies on that meaning. The
// header count is in paragraphs, so it is converted to a display row, which differs as soon as a
// header line wraps.
std::uint32_t CTesmoEV::GetBodyStartRow() const
{
    const CTesmoDoc& doc = Document();
    if (m_headerLineCount <= 0 || doc.TextLength() == 0)
        return 0;
    if (doc.IsTesmoDocument() && !doc.IsPlainFileDocument())
        return 0;
    return doc.ParagraphToRow(std::uint32_t(m_headerLineCount));
}

void CTesmoEV::OnSelectAll()
{
    // Recorded before the test for empty text, so a recorded sequence holds the command even when
    // there was nothing to select.
    InputNeighbours().RecordOperation(OperationCommand, SelectAllCommand);
    const std::uint32_t length = Document().TextLength();
    if (length == 0)
        return;
    SelectRange(0, length);
    Redraw();
}

// Selects from 'from' up to but not including 'to'; offsets past the text are clamped to its
// length. The two may come in either order: the anchor stays at 'from', while the caret goes to
// the larger offset.
void CTesmoEV::SelectRange(std::uint32_t from, std::uint32_t to)
{
    const std::uint32_t length = Document().TextLength();
    from = std::min(from, length);
    to = std::min(to, length);
    CancelSelection(true);
    m_selAnchor = from;
    m_selPainted = from;
    ExtendSelection(to, true, true);
    TextCell cell;
    ColumnRowOfOffset(std::max(from, to), cell);
    SetCaret(cell.column, cell.row, false, false);
    m_goal = cell;
}

// Selects whole rows, with 'last' included. With 10 rows, (8, 20) takes rows 8 and 9, and a 'last'
// below 'first' selects just row 'first'. A selection that is already active keeps its anchor, so
// the call then extends it.
void CTesmoEV::SelectRows(std::uint32_t first, std::uint32_t last, bool redraw)
{
    const std::uint32_t rows = Document().RowCount();
    // Also covers a document without rows, where rows - 1 below would wrap around.
    if (first >= rows)
        return;
    last = std::clamp(last, first, rows - 1);
    const std::uint32_t from = RowStartOffset(first);
    std::uint32_t to = RowLastCharOfRow(last);
    // Turns the row's last character into the offset behind it, the exclusive end that
    // ExtendSelection is given here and in SelectRange.
    StepForward(to);
    to = std::min(to, Document().TextLength());
    if (!m_selActive) {
        m_selAnchor = from;
        m_selPainted = from;
    }
    ExtendSelection(to, redraw, true);
    TextCell cell;
    ColumnRowOfOffset(to, cell);
    SetCaret(cell.column, cell.row, false, false);
    m_goal = cell;
}

void CTesmoEV::MoveCaretToOffset(std::uint32_t offset)
{
    TextCell cell;
    ColumnRowOfOffset(std::min(offset, Document().TextLength()), cell);
    SetCaret(cell.column, cell.row, true, false);
    m_goal = cell;
}

// Keeps the selected range and exchanges its fixed and moving ends. m_selEnd is the last selected
// character, so it is stepped forward first: for single units 5 to 9, atStart gives anchor 10 and
// moving end 5, otherwise anchor 5 and moving end 10.
void CTesmoEV::CaretToSelectionEnd(bool atStart)
{
    if (!m_selActive)
        return;
    std::uint32_t behind = m_selEnd;
    StepForward(behind);
    const std::uint32_t first = m_selStart;
    m_selAnchor = atStart ? behind : first;
    m_selMoving = atStart ? first : behind;
    m_selPainted = m_selMoving;
    TextCell cell;
    ColumnRowOfOffset(m_selMoving, cell);
    SetCaret(cell.column, cell.row, false, true);
    m_goal = cell;
}

// Takes the rows in either order, both included. With 30 visible rows, 5 to 34 repaints a strip of
// 30 rows, while 5 to 35 repaints the whole viewport. The floor of 1 lets a single row stay a
// strip when no row count is known yet.
void CTesmoEV::RepaintRows(int first, int last)
{
    if (last < first)
        std::swap(first, last);
    if (last - first >= std::max(m_visibleRows, 1)) {
        viewport()->update();
        return;
    }
    const int top = RowTop(first);
    viewport()->update(QRect(0, top, viewport()->width(), (last - first + 1) * m_rowHeight));
}

// Copies the selection with a closing zero, all or nothing: 10 units need room for 11. On a return
// of 0 the buffer is left untouched, without even a terminator.
std::uint32_t CTesmoEV::GetSelectedText(std::span<char16_t> out) const
{
    if (!m_selActive || m_selKind != SelectionCharacters || out.empty())
        return 0;
    std::uint32_t end = m_selEnd;
    StepForward(end);
    const std::uint32_t units = end - m_selStart;
    // The empty buffer was turned away above, so size() - 1 cannot wrap.
    if (units > out.size() - 1)
        return 0;
    Document().Text().ReadChars(out.data(), m_selStart, units);
    out[units] = 0;
    return units;
}

// Searches backwards for a CR, starting at the offset itself. Adding 2 to the result gives the
// offset behind a CR LF pair, or 0, the text's start, when no CR was found.
std::int64_t CTesmoEV::CrAtOrBefore(std::uint32_t offset) const
{
    const CTesmoDoc& doc = Document();
    if (doc.TextLength() == 0)
        return -2;
    const TextUnits text(doc.Text());
    // The index is signed so that the loop can step below 0 and end.
    for (std::int64_t p = std::min<std::int64_t>(offset, doc.TextLength() - 1); p >= 0; --p) {
        if (text[std::uint32_t(p)] == UnitCr)
            return p;
    }
    return -2;
}

void CTesmoEV::GetCaretState(int& topRow, TextCell& caret) const
{
    topRow = m_topRow;
    caret = m_caret;
}

CTesmoEV::PrintedUnit CTesmoEV::PrintedFormOfUnit(std::uint32_t offset) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t length = doc.TextLength();
    if (offset >= length)
        return PrintedUnit::Nothing;
    const TextUnits text(doc.Text());
    const char16_t unit = text[offset];
    if (unit == UnitCr) {
        // A CR that opens the body row is the empty line between headers and body, and prints as a
        // rule. Without the test for 0, an empty first row in a text with no headers would count
        // as one too.
        const std::uint32_t bodyRow = GetBodyStartRow();
        if (bodyRow != 0 && RowStartOffset(bodyRow) == offset)
            return PrintedUnit::Rule;
        return PrintedUnit::Nothing;
    }
    // A backspace alone on its line is a page's dividing rule.
    if (unit == kBackspaceUnit && offset >= 2 && text[offset - 2] == UnitCr && text[offset - 1] == UnitLf
        && length - offset > 2 && text[offset + 1] == UnitCr)
        return PrintedUnit::Rule;
    if (unit < UnitBlank)
        return PrintedUnit::Blank;
    return PrintedUnit::Glyph;
}

// Draws in the painter's current colour and leaves its pen as it was. The line sits just above the
// row's middle: a height of 20 gives y + 9, and the floor of 0 keeps very low rows from drawing
// above y.
void CTesmoEV::PrintRule(int x, int y, QPainter& painter, int advance, int rowAdvance) const
{
    painter.save();
    QPen pen(painter.pen().color());
    pen.setWidth(2);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    const int middle = y + std::max(rowAdvance / 2 - 1, 0);
    painter.drawLine(x, middle, x + advance * MaxColumn(), middle);
    painter.restore();
}

// Returns 1 when the kind was handled, even if the edit was refused, and 0 for a kind not played
// here or a command that did not run. For the key kinds, 'code' holds the modifiers.
int CTesmoEV::PlayOperation(int kind, int code, const QByteArray& data)
{
    if (kind >= OperationHome && kind <= OperationEscape) {
        const PlayingScope playing(*this, code);
        OnKeyDown(kOperationKeys[std::size_t(kind - OperationHome)], 1, false);
        return 1;
    }
    if (kind > 0 && kind < OperationCommand) {
        const PlayingScope playing(*this, code);
        OnKeyDown(kind, 1, false);
        return 1;
    }
    switch (kind) {
    case OperationCommand:
        return RunCompositionCommand(code) ? 1 : 0;
    case OperationTypedText: {
        // Two bytes make one unit, so an odd last byte is dropped: 7 bytes give 3 units.
        const auto units = std::uint32_t(data.size() / 2);
        if (units == 0 || IsEditRefused())
            return 1;
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), qsizetype(units));
        TypeText(reinterpret_cast<const char16_t*>(text.utf16()), units, true);
        return 1;
    }
    case OperationDeletion:
        DeleteKey(std::max(code, 1), false);
        return 1;
    default:
        // Find and replace records are played by the find dialog's owner.
        return 0;
    }
}
