// The editing window's measurements for a font of variable pitch: the columns and rows stay the
// model, and every conversion between a column and a pixel position measures the characters that
// lie before it on its row. Glyph widths are measured once per character and font. Beside them
// the caret's shapes, the input method's association and a few small services of the window.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "foundation/char_classes.h"
#include "foundation/device_units.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/beep.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t kFullWidthBlank = 0x3000;
// Negative, because 0 is a possible glyph width and must count as measured.
constexpr int kUnmeasured = -1;
constexpr int kWrapSpareForAutoWrapping = 4;

}  // namespace

bool CTesmoEV::IsVariablePitch() const
{
    // The Windows flag is named the wrong way round: the bit is set for a font of variable pitch.
    return (m_textMetrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
}

// Measures a character at its first use and answers from the tables afterwards. The widths belong
// to m_font, so both tables have to be emptied when the font changes.
qreal CTesmoEV::GetGlyphWidth(char32_t c) const
{
    const auto measure = [this](char32_t code) {
        const QFontMetricsF metrics(m_font);
        const QString glyph = QString::fromUcs4(&code, 1);
        if (m_textMetrics.tmPitchAndFamily & TMPF_TRUETYPE) {
            const ABCFLOAT abc = GetCharABCWidthsW(metrics, glyph);
            // The three parts, the space before the glyph, its body and the space after it, add up
            // to the full advance; the outer two can be negative.
            return abc.abcfA + abc.abcfB + abc.abcfC;
        }
        return GetCharWidthW(metrics, glyph);
    };
    // Characters above 0xFFFF lie outside the flat table and are kept in a map.
    if (c > 0xFFFF) {
        const auto found = m_supplementaryWidths.find(c);
        if (found != m_supplementaryWidths.end())
            return found->second;
        return m_supplementaryWidths[c] = measure(c);
    }
    // The table of 65536 floats is created at the first measurement, so a window that measures
    // nothing does not pay for it.
    if (m_glyphWidths.empty())
        m_glyphWidths.assign(0x10000, float(kUnmeasured));
    // A reference, so the measured width is written into the table itself.
    float& width = m_glyphWidths[c];
    if (width < 0)
        width = float(measure(c));
    return width;
}

qreal CTesmoEV::GetFullWidthAdvance() const
{
    // With fixed pitch no glyph is measured: a full-width character takes two average widths.
    return IsVariablePitch() ? GetGlyphWidth(kFullWidthBlank) : 2.0 * m_textMetrics.tmAveCharWidth;
}

// The advance of the unit at offset standing at column; the low half of a surrogate pair adds
// nothing, its high half measures the pair.
namespace {

// The layout's character spacing in pixels of the screen; 96 dots per inch stand in if the window
// reports no resolution.
qreal SpacingPixels(const CTesmoEV& window)
{
    const int dpi = window.logicalDpiX() > 0 ? window.logicalDpiX() : 96;
    return ScaleTenthMmToDevice(dpi, int(window.Document().Layout().characterSpacing));
}

// The advance of the unit at offset standing at column, with a character width and the glyph
// widths of one device (the screen or the printer).
template <typename GlyphWidth>
qreal UnitAdvance(const CTesmoEV& window, std::uint32_t offset, int column, int charWidth, qreal spacing,
                  GlyphWidth&& glyphWidth)
{
    const CPsbManeger& text = window.Document().Text();
    const std::uint32_t length = window.Document().TextLength();
    // The place behind the text counts as one character wide, which leaves room for the caret
    // there.
    if (offset >= length)
        return charWidth;
    const char16_t unit = text.CharAt(offset);
    if (unit == UnitTab) {
        const int tab = std::max(1, int(window.TabWidth()));
        // A TAB is measured in columns, not glyphs: with a tab width of 8 at column 5 and
        // characters 7 pixels wide it takes 3 * 7 = 21 pixels.
        return qreal(tab - column % tab) * charWidth;
    }
    // A CR takes two character widths, or one as the very last unit of the text. The LF after it
    // adds nothing, so the pair is counted once.
    if (unit == UnitCr)
        return offset + 1 == length ? charWidth : 2 * charWidth;
    if (unit == UnitLf && offset > 0 && text.CharAt(offset - 1) == UnitCr)
        return 0;
    if (QChar::isLowSurrogate(unit) && offset > 0 && QChar::isHighSurrogate(text.CharAt(offset - 1)))
        return 0;
    char32_t code = unit;
    // The high half stands for the whole pair. A half without its partner is measured as a
    // character of its own.
    if (QChar::isHighSurrogate(unit) && offset + 1 < length && QChar::isLowSurrogate(text.CharAt(offset + 1)))
        code = QChar::surrogateToUcs4(unit, text.CharAt(offset + 1));
    return glyphWidth(code) + spacing;
}

qreal AdvanceAtColumn(const CTesmoEV& window, std::uint32_t offset, int column, qreal spacing)
{
    return UnitAdvance(window, offset, column, window.CharWidth(), spacing,
                       [&window](char32_t c) { return window.GetGlyphWidth(c); });
}

// The columns the unit at offset takes at column (a TAB to the next stop, nothing for the halves
// that belong to the unit before).
int ColumnsAt(const CTesmoEV& window, std::uint32_t offset, int column)
{
    // Reads the unit without a length check, so offset has to lie inside the text.
    const CPsbManeger& text = window.Document().Text();
    const char16_t unit = text.CharAt(offset);
    if (unit == UnitTab) {
        const int tab = std::max(1, int(window.TabWidth()));
        return tab - column % tab;
    }
    if (offset > 0
        && ((unit == UnitLf && text.CharAt(offset - 1) == UnitCr)
            || (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(text.CharAt(offset - 1)))))
        return 0;
    return GetCharColumnWidth(unit);
}

}  // namespace

qreal CTesmoEV::GetCharAdvance(std::uint32_t offset) const
{
    // At or behind the text's end there is no unit to measure, so the plain character width is
    // returned.
    if (offset >= Document().TextLength())
        return m_charWidth;
    TextCell cell;
    ColumnRowOfOffset(offset, cell);
    return AdvanceAtColumn(*this, offset, cell.column, SpacingPixels(*this));
}

// Adds up the advances from the row's start to offset, then extraColumns more for a place behind
// it. rowStart is both hint and result: a caller measuring twice on one row passes the start along
// and saves the second lookup. A hint behind the target is ignored, but one from an earlier row
// would add that row's pixels as well.
int CTesmoEV::XOfOffsetVariable(std::uint32_t offset, int extraColumns, std::uint32_t* rowStart) const
{
    const std::uint32_t length = Document().TextLength();
    const std::uint32_t target = std::min(offset, length);
    std::uint32_t start = rowStart && *rowStart <= target ? *rowStart : RowStartOf(target);
    if (rowStart)
        *rowStart = start;
    const qreal spacing = SpacingPixels(*this);
    qreal x = 0;
    int column = 0;
    for (std::uint32_t p = start; p < target; ++p) {
        x += AdvanceAtColumn(*this, p, column, spacing);
        // The column is carried along because a TAB's width depends on where it stands.
        column += ColumnsAt(*this, p, column);
    }
    if (extraColumns > 0) {
        qreal perColumn = m_charWidth;
        // Here an extra column is a share of the character at the target: half the advance of a
        // full-width character, the whole advance of a narrower one. TAB, CR and the text's end
        // count in plain character widths, as other empty space does.
        if (target + 1 >= length || !FreeCursor()) {
            const char16_t unit = target < length ? Document().Text().CharAt(target) : UnitBlank;
            const qreal advance = AdvanceAtColumn(*this, target, column, spacing);
            if (unit == UnitTab || unit == UnitCr || target >= length)
                perColumn = m_charWidth;
            else if (IsFullWidthChar(unit))
                perColumn = advance / 2;
            else
                perColumn = advance;
        }
        x += perColumn * extraColumns;
    }
    // Rounded once at the end; rounding each advance would let the error grow along the row.
    return int(std::lround(x));
}

int CTesmoEV::XOfColumnVariable(int column, int row) const
{
    const CTesmoDoc& doc = Document();
    // Where there is no row to measure, columns count as plain character widths.
    if (doc.TextLength() == 0 || row < 0 || std::uint32_t(row) >= doc.RowCount())
        return column * m_charWidth;
    int beyond = 0;
    const std::uint32_t offset = OffsetFromColumnRow(column, row, &beyond, true);
    TextCell found;
    ColumnRowOfOffset(offset, found);
    // The columns by which the wanted place lies right of the cell that the offset really has.
    const int extra = std::max(0, column - found.column);
    std::uint32_t start = RowStartOffset(std::uint32_t(row));
    int x = XOfOffsetVariable(offset, extra, &start);
    // When the CR found begins right of the wanted column, x is moved back by half the CR's
    // advance.
    if (extra == 0 && offset < doc.TextLength() && doc.Text().CharAt(offset) == UnitCr && found.column > column)
        x -= int(std::lround(GetCharAdvance(offset) / 2));
    return x;
}

QPoint CTesmoEV::CellToPointVariable(const TextCell& cell) const
{
    // The horizontal scroll counts in columns of m_charWidth, even though the text itself is
    // measured.
    return {XOfColumnVariable(cell.column, cell.row) + m_originX - m_charWidth * m_hScroll,
            (cell.row - m_topRow) * m_rowHeight + m_originY};
}

int CTesmoEV::ColumnFromXVariable(int x, int row) const
{
    if (x <= 0)
        return 0;
    const CTesmoDoc& doc = Document();
    const int maxColumn = MaxColumn();
    if (doc.TextLength() == 0 || row < 0 || std::uint32_t(row) >= doc.RowCount())
        return std::min(x / m_charWidth, maxColumn);
    // X grows with the column: the last column whose left edge lies at or left of x.
    int low = 0;
    int high = maxColumn;
    while (low < high) {
        // Rounded up, or the loop would not end: with low 4 and high 5 a middle of 4 would set low
        // to 4 again.
        const int middle = low + (high - low + 1) / 2;
        if (XOfColumnVariable(middle, row) <= x)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

std::uint32_t CTesmoEV::OffsetFromXVariable(int x, int row, int* beyond, bool freeCursor) const
{
    return OffsetFromColumnRow(ColumnFromXVariable(x, row), row, beyond, freeCursor);
}

TextCell CTesmoEV::PointToCellVariable(QPoint point) const
{
    TextCell cell;
    const int y = point.y() - m_originY;
    // Division rounds towards zero, so points above the text are handled apart: with rows 20
    // pixels high, y from -1 to -20 gives row -1 and -21 gives -2.
    const int row = (y < 0 ? -1 - (-y - 1) / m_rowHeight : y / m_rowHeight) + m_topRow;
    // The row count itself is allowed, one past the last row; ColumnFromXVariable then uses plain
    // character widths.
    cell.row = std::clamp(row, 0, int(Document().RowCount()));
    cell.column = ColumnFromXVariable(point.x() - m_originX + m_charWidth * m_hScroll, cell.row);
    return cell;
}

// Both offsets must lie on one row, as they are measured from the same row start. The character at
// to belongs to the range, hence its advance at the end.
int CTesmoEV::PixelWidthOfRangeVariable(std::uint32_t from, std::uint32_t to) const
{
    std::uint32_t start = RowStartOf(std::min(from, Document().TextLength()));
    const int left = XOfOffsetVariable(from, 0, &start);
    const int right = XOfOffsetVariable(to, 0, &start);
    return right - left + int(std::lround(GetCharAdvance(to)));
}

int CTesmoEV::PixelWidthOfCharsVariable(std::uint32_t offset, std::uint32_t count) const
{
    const std::uint32_t length = Document().TextLength();
    if (offset >= length)
        return m_charWidth;
    std::uint32_t start = RowStartOf(offset);
    // Added in 64 bits, since offset plus a large count would wrap around in 32. The end is
    // exclusive here, unlike in PixelWidthOfRangeVariable.
    const std::uint32_t end = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(offset) + count, length));
    return XOfOffsetVariable(end, 0, &start) - XOfOffsetVariable(offset, 0, &start);
}

// Returns how many columns to scroll so that the cell comes into view: negative to the left,
// positive to the right, 0 if it is visible or the window is narrower than one character.
int CTesmoEV::HScrollDeltaVariable(int column, int row) const
{
    const int visible = std::max(0, viewport()->width() - m_originX);
    if (visible < m_charWidth)
        return 0;
    int x = XOfColumnVariable(column, row);
    const int left = m_hScroll * m_charWidth;
    if (x >= left && x <= left + visible)
        return 0;
    const int margin = kHScrollMarginColumns * m_charWidth;
    if (x < left) {
        const int back = std::clamp((m_hScroll + kHScrollMarginColumns) * m_charWidth - x, margin, left);
        return -(back / m_charWidth);
    }
    // Two more character widths are asked for, so the column does not end up right at the window's
    // edge.
    x += 2 * m_charWidth;
    return std::max(x - left - visible, margin) / m_charWidth;
}

void CTesmoEV::OnHScrollVariable(int code, int position)
{
    const int step = kHScrollMarginColumns;
    const int page = std::max(1, m_visibleColumns);
    const int hpos = m_hScroll;
    int target = hpos;
    switch (code) {
    case ScrollLineUp:
        // Goes back by no more than the present position, so the result stops at 0.
        target = hpos - std::min(step, hpos);
        break;
    case ScrollLineDown:
    case ScrollBottom:
        target = hpos + step;
        break;
    case ScrollPageUp:
        target = hpos - std::min(page, hpos);
        break;
    case ScrollPageDown:
        target = hpos + page;
        break;
    case ScrollThumbPosition:
    case ScrollThumbTrack:
        target = std::max(position, 0);
        break;
    case ScrollTop:
        target = 0;
        break;
    default:
        return;
    }
    // Kept in the scroll range as the fixed-pitch scroll is: past it the text would scroll away.
    target = std::clamp(target, 0, std::max(0, m_hScrollMax));
    // No change means no repaint and no call to the host.
    if (target == hpos)
        return;
    m_hScroll = target;
    {
        // Without the blocker setValue would send its signal and the scroll could come back in
        // here.
        const QSignalBlocker block(horizontalScrollBar());
        horizontalScrollBar()->setValue(m_hScroll);
    }
    viewport()->update();
    if (m_host)
        m_host->HorizontallyScrolled();
}

int CTesmoEV::MeasureRunVariable(std::uint32_t start, std::uint32_t units, std::span<int> advances) const
{
    // A run holds no TAB or line break, so no advance depends on its column. Each unit's pixels
    // are the rounded ends of the sum so far: the run ends where the row's measurement puts it.
    const qreal spacing = SpacingPixels(*this);
    qreal sum = 0;
    int drawn = 0;
    // Stops at the shorter of the run and the caller's array.
    for (std::uint32_t k = 0; k < units && k < advances.size(); ++k) {
        sum += AdvanceAtColumn(*this, start + k, 0, spacing);
        const int end = int(std::lround(sum));
        // With advances of 7.4 the sums 7.4, 14.8 and 22.2 round to 7, 15 and 22, so the units get
        // 7, 8 and 7 pixels; rounded one by one they would end at 21.
        advances[k] = end - drawn;
        drawn = end;
    }
    return drawn;
}

int CTesmoEV::ColumnsOfRange(std::uint32_t from, std::uint32_t to) const
{
    const CPsbManeger& text = Document().Text();
    // A range past the text is cut at its end, and one that starts there gives 0.
    const std::uint32_t end = std::min(to, Document().TextLength());
    int columns = 0;
    for (std::uint32_t p = from; p < end; ++p)
        columns += GetCharColumnWidth(text.CharAt(p));
    return columns;
}

// ---- The caret

QRect CTesmoEV::CreateEditorCaret() const
{
    // Only shape and size are meant: the rectangle is relative to the caret's cell. At least one
    // pixel each way keeps it visible.
    const int height = std::max(1, m_textMetrics.tmHeight);
    const int average = std::max(1, m_textMetrics.tmAveCharWidth);
    if (BoxCaret == 0) {
        constexpr int kBarWidth = 2;
        constexpr int kOverwriteBarWidth = 8;
        return {0, 0, EditorOverwriteMode ? kOverwriteBarWidth : kBarWidth, m_fontHeight};
    }
    // While something is dragged over the text, the box gives way to a thin bar that shows the
    // place between two characters.
    if (m_dropCaret && EnableDragDropEdit != 0)
        return {0, 0, 2, height};
    if (EditorOverwriteMode) {
        // A full-width character under the caret is covered whole.
        int beyond = 0;
        const std::uint32_t offset = CaretOffset(&beyond, false);
        // A nonzero beyond means the caret stands behind the character at offset, so its width
        // does not matter.
        const bool wide
            = beyond == 0 && offset < Document().TextLength() && IsFullWidthChar(Document().Text().CharAt(offset));
        return {0, 0, wide ? 2 * average : average, height};
    }
    // In insert mode the box fills the lower half of the row: with height 17 it starts at 8 and is
    // 9 high, so the odd pixel is not lost.
    return {0, height / 2, average, height - height / 2};
}

void CTesmoEV::SetDropCaret(bool on)
{
    if (m_dropCaret == on)
        return;
    // Repainted before and after the change, because the caret's rectangle may differ between the
    // two shapes and the old one has to be wiped.
    viewport()->update(CaretRect());
    m_dropCaret = on;
    viewport()->update(CaretRect());
}

// ---- The input method

void CTesmoEV::DisableIme()
{
    if (!testAttribute(Qt::WA_InputMethodEnabled))
        return;
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The input method serves the widget with the focus, so without it there is nothing to tell.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void CTesmoEV::RestoreIme()
{
    setAttribute(Qt::WA_InputMethodEnabled, true);
    InputNeighbours().SetImeCompositionFont(*this, m_font);
    // Font and caret rectangle are asked for again as well, as they may have changed while the
    // input method was off.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImFont | Qt::ImCursorRectangle);
}

// ---- Small services

void CTesmoEV::GetArrowTarget(int key, bool box, std::uint32_t from, std::uint32_t to, TextCell& target)
{
    TextCell start;
    TextCell end;
    ColumnRowOfOffset(from, start);
    // to is the last selected offset, so the end lies one step behind it, except at the end of the
    // text.
    std::uint32_t behind = std::min(to, Document().TextLength());
    if (behind < Document().TextLength())
        StepForward(behind);
    ColumnRowOfOffset(behind, end);
    if (box) {
        // The box's corners: its left column on the first row, its right one on the last.
        TextCell last;
        ColumnRowOfOffset(to, last);
        // The corner where the box was begun may be its right one: with ends at columns 10 and 4,
        // the left side is column 4.
        start.column = std::min(start.column, last.column);
        end.column = std::max(end.column, last.column + 1);
        end.row = last.row;
    }
    switch (key) {
    case KeyLeft:
        target = start;
        return;
    case KeyRight:
        target = end;
        return;
    case KeyUp:
    case KeyDown: {
        // Up and Down keep to the goal column: the selection's end they leave from is the goal.
        const TextCell from = key == KeyUp ? start : end;
        // Has to be set before the call, since ComputeCaretMove takes the target column from
        // m_goal.
        m_goal = from;
        ComputeCaretMove(key, FreeCursor(), from.column, from.row, target, false);
        return;
    }
    default:
        target = m_caret;
        return;
    }
}

CTesmoEV::ViewState CTesmoEV::SaveViewState() const
{
    // RestoreViewState reads these by position, so the order here must not change on its own.
    return {
        m_topRow,   m_hScroll, m_caret.column, m_caret.row, m_selActive != 0 ? 1 : 0, m_selKind == SelectionBox ? 1 : 0,
        m_selStart, m_selEnd};
}

void CTesmoEV::RestoreViewState(const ViewState& state)
{
    // A slide to the old place would only show rows the reader has seen.
    const int smooth = SmoothScroll;
    SmoothScroll = 0;
    const std::int64_t top = state[0];
    // The text may have become shorter since the state was saved. If the old top row is gone,
    // scroll position and caret stay as they are.
    if (top >= 0 && top < std::int64_t(Document().RowCount()) + 1) {
        ScrollVertically(ScrollThumbPosition, int(top));
        OnHScroll(ScrollThumbPosition, int(state[1]));
        SetCaret(int(state[2]), int(state[3]), true, true);
        m_goal = m_caret;
    }
    const std::uint32_t length = Document().TextLength();
    // A box selection is not restored, nor one that no longer fits the text. The saved end is the
    // last selected offset and SelectRange wants the one behind it, so 10 to 14 becomes 10 and 15.
    if (state[4] != 0 && state[5] == 0 && state[6] >= 0 && state[7] >= state[6] && state[7] < std::int64_t(length))
        SelectRange(std::uint32_t(state[6]), std::uint32_t(state[7]) + 1);
    SmoothScroll = smooth;
}

// Automatic wrapping keeps 4 columns free before the wrap column: with 80, a count of 72 gives 72
// and a count of 78 gives 76.
int CTesmoEV::GetWrapColumn() const
{
    const int wrap = int(WrapColumn());
    if (DoAutoWrapping != 0)
        return std::min(wrap - kWrapSpareForAutoWrapping, AutoWrappingColCount);
    return wrap;
}

// The three outputs are filled even when the result is 0, so callers have to test the result
// before using them. end is the last selected offset, not the one behind it.
int CTesmoEV::GetSelectionRange(bool& box, std::uint32_t& start, std::uint32_t& end) const
{
    box = m_selKind == SelectionBox;
    start = m_selStart;
    end = m_selEnd;
    return m_selActive != 0 ? 1 : 0;
}

// Lets callers look one place past the text without a length check of their own.
char16_t CTesmoEV::CharAtOrBlank(std::uint32_t offset) const
{
    return offset < Document().TextLength() ? Document().Text().CharAt(offset) : UnitBlank;
}

void CTesmoEV::CaretToTextStart()
{
    MoveCaretToTextStartOrEnd(true);
}

void CTesmoEV::CaretToTextEnd()
{
    MoveCaretToTextStartOrEnd(false);
}

namespace {

constexpr char16_t kLatin1Last = 0xFF;

}  // namespace

bool ContainsNonLatin1(const char16_t* buffer, std::uint32_t count)
{
    // An empty buffer gives false.
    return std::any_of(buffer, buffer + count, [](char16_t unit) { return unit > kLatin1Last; });
}

int CTesmoEV::GoToNextMarkedString(bool noWrap)
{
    return VisitMarkedString(true, noWrap);
}

int CTesmoEV::GoToPreviousMarkedString(bool noWrap)
{
    return VisitMarkedString(false, noWrap);
}

// Takes the first entry that lies beyond the caret in the wanted direction, which is the nearest
// one as long as the table is in ascending order of position. Returns 1 when a string was visited,
// otherwise 0.
int CTesmoEV::VisitMarkedString(bool next, bool noWrap)
{
    CTesmoDoc& doc = Document();
    // The document's count is capped at the table's capacity, so the loop stays inside the table.
    const std::uint32_t count = std::min<std::uint32_t>(doc.markedStringCount, MarkedStringCapacity);
    if (count == 0) {
        platform::RefusalBeep();
        return 0;
    }
    CancelSelection(true);
    // A caret behind its row's end counts one unit further.
    int beyond = 0;
    std::uint32_t caret = CaretOffset(&beyond);
    if (beyond != 0)
        ++caret;
    const MarkedString* found = nullptr;
    for (std::uint32_t k = 0; k < count && !found; ++k) {
        const MarkedString& marked = doc.markedStrings[next ? k : count - 1 - k];
        // Strict comparisons: SelectMarkedString leaves the caret on the string's start, and an
        // equal position would find the same string again.
        if (next ? marked.position > caret : marked.position < caret)
            found = &marked;
    }
    // The selection is already cancelled at this point, though no string is visited.
    if (!found && noWrap)
        return 0;
    // Without a hit the search wraps round, forwards to the first string and backwards to the
    // last.
    SelectMarkedString(found ? *found : doc.markedStrings[next ? 0 : count - 1]);
    return 1;
}

void CTesmoEV::SelectMarkedString(const MarkedString& marked)
{
    const std::uint32_t length = Document().TextLength();
    const std::uint32_t start = std::min(marked.position, length);
    // A mark may point past a text that has since become shorter; then nothing is selected and the
    // caret stays.
    if (start >= length)
        return;
    // At most to its first row's last unit (a CR with its LF).
    std::uint32_t last = start + std::max<std::uint32_t>(marked.length, 1) - 1;
    last = std::min({last, RowLastCharOf(start), length - 1});
    SelectRange(start, last + 1);
    TextCell cell;
    ColumnRowOfOffset(start, cell);
    // Set after the selection, so the caret stands on the string's first character, where the next
    // visit starts from.
    SetCaret(cell.column, cell.row, true, false);
    m_goal = cell;
}

void CTesmoEV::SetScrollBarInfo(Qt::Orientation bar, int minimum, int maximum, int page, int position)
{
    QScrollBar* scrollBar = bar == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    // Keeps the range and value set here from coming back as scrolls made by the user.
    const QSignalBlocker block(scrollBar);
    // The range has to come first, because Qt forces a new value into the range that holds at that
    // moment.
    scrollBar->setRange(minimum, maximum);
    scrollBar->setPageStep(std::max(1, page));
    scrollBar->setValue(position);
}
