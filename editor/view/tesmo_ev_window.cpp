// The editing window: creation, binding to the document, sizing, the caret, the selection and the
// conversions between cells and pixels.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "views/message/update_hints.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "extensions/macro_flags.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

// Keeps the caret as a cell on the display-row grid and the selection as text offsets, and
// converts between these and viewport pixels. TakeViewFont comes first: it sets the cell size and
// margins from which the fixed-pitch conversions, the visible row and column counts and the
// window's wrap column are worked out. Selection changes go through ExtendSelection, which inverts
// the part that differs from what is painted; SetCaret scrolls, repaints and tells the host.
// Rebinding and resizing can move text to other rows, so both hold the caret as an offset across
// the layout change and turn it back into a cell afterwards.
bool EditorOverwriteMode = false;

namespace {

// Window wrap columns outside this span are not used.
constexpr int kWindowWrapLowest = 15;
constexpr int kWindowWrapHighest = 255;
constexpr int kWindowWrapSpare = 5;

// An inch has 254 tenths of a millimetre. The integer division drops the fraction: 35 tenths at 96
// pixels per inch give 3360 / 254 = 13 pixels.
int TenthsOfMillimetreToPixels(int tenths, int pixelsPerInch)
{
    return tenths * pixelsPerInch / 254;
}

}  // namespace

QFont EditorViewHost::ViewFont() const
{
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setPixelSize(16);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

const CPsbManeger& EditorWindowEdits::Text() const
{
    return m_window.Document().Text();
}
std::uint32_t EditorWindowEdits::TextLength() const
{
    return m_window.Document().TextLength();
}
bool EditorWindowEdits::InsertText(std::uint32_t position, const char16_t* text, std::uint32_t count, bool moveCaret)
{
    // Asked before the insertion, so a refused capacity returns false without InsertText being
    // called.
    if (m_window.EnsureTextCapacity(count) == 0)
        return false;
    m_window.InsertText(position, text, count, true, moveCaret);
    return true;
}
void EditorWindowEdits::DeleteText(std::uint32_t position, std::uint32_t count, bool moveCaret)
{
    m_window.DeleteText(position, count, true, false, moveCaret);
}
CTesmoRD& EditorWindowEdits::UndoStore()
{
    return m_window.Document().UndoStore();
}
CTesmoRD& EditorWindowEdits::RedoStore()
{
    return m_window.Document().RedoStore();
}

CTesmoEV::CTesmoEV(CTesmoDoc& doc, EditorViewHost* host, QWidget* parent)
    : QAbstractScrollArea(parent), EditorTextLayout(doc), m_host(host)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so painting has to cover the whole
    // updated area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    setFrameShape(QFrame::NoFrame);
    // Every key event arrives on its own: no typed character is merged into another.
    setAttribute(Qt::WA_KeyCompression, false);
    SetUpInput();
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // Only a composition takes typed text through the input method; a document shown for
    // reading keeps it detached.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Has to come after the attribute is switched off above, which would otherwise detach the
    // input method again.
    if (doc.IsTesmoDocument())
        OpenImeIfClosed();
    TakeViewFont();
    if (doc.TextLength() == 0)
        doc.SetRowCount(0);
}

CTesmoEV::~CTesmoEV() = default;

// ---- Metrics and geometry

void CTesmoEV::TakeViewFont()
{
    static const EditorViewHost fallback;
    m_font = (m_host ? m_host : &fallback)->ViewFont();
    // A variable-pitch face the user chose is measured character by character; a missing face
    // that the system replaced by a variable-pitch one is drawn in the fixed-pitch Japanese face
    // at the same size, as the user asked for a grid.
    const QFontInfo chosen(m_font);
    // Only a variable-pitch family that differs from the one asked for counts as a replacement; a
    // fixed-pitch substitute is kept as it is.
    if (!chosen.fixedPitch() && chosen.family().compare(m_font.family(), Qt::CaseInsensitive) != 0) {
        const QFont face = fallback.ViewFont();
        m_font.setFamily(face.family());
        m_font.setStyleHint(QFont::TypeWriter);
        if (m_font.pixelSize() <= 0 && m_font.pointSizeF() <= 0)
            m_font.setPixelSize(face.pixelSize());
    }
    // Widths are remembered per character, which holds only while a glyph's advance does not
    // depend on its neighbour.
    m_font.setKerning(false);
    m_textMetrics = GetTextMetricsW(m_font);
    // Both caches hold widths of the previous font and would misplace text if they outlived it.
    m_glyphWidths.clear();
    m_supplementaryWidths.clear();
    const QFontMetrics metrics(m_font);
    const int pixelsPerInch = logicalDpiY() > 0 ? logicalDpiY() : 96;
    const EditorLayoutSettings& layout = Document().Layout();
    m_fontHeight = std::max(1, metrics.height());
    // A half-width cell: the font's advance of a digit, which a fixed-pitch font gives every
    // half-width character.
    const int average = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    // Width and row height are kept at 1 or more because the conversions between pixels and cells
    // divide by them.
    m_charWidth = std::max(1, average + TenthsOfMillimetreToPixels(int(layout.characterSpacing), pixelsPerInch));
    m_rowHeight = std::max(1, m_fontHeight + TenthsOfMillimetreToPixels(int(layout.lineSpacing), pixelsPerInch));
    m_tabPixels = m_charWidth * int(TabWidth());
    m_originX = TenthsOfMillimetreToPixels(CheckedEditorMargin(LeftMarginLM), pixelsPerInch);
    m_originY = TenthsOfMillimetreToPixels(CheckedEditorMargin(TopMarginLM), pixelsPerInch);
}

int CTesmoEV::ColumnFromX(int x) const
{
    if (x < 0)
        return 0;
    return std::min(x / m_charWidth, MaxColumn());
}

TextCell CTesmoEV::PointToColumnRow(QPoint point) const
{
    if (IsVariablePitch())
        return PointToCellVariable(point);
    TextCell cell;
    cell.column = ColumnFromX(m_charWidth * m_hScroll + point.x() - m_originX);
    const int y = point.y() - m_originY;
    // Rows above the text area round away from zero: at a row height of 16, y = -1 and y = -16
    // give -1 and y = -17 gives -2, while plain division would put y = -1 into the top row.
    const int row = (y < 0 ? -1 - (-y - 1) / m_rowHeight : y / m_rowHeight) + m_topRow;
    cell.row = std::clamp(row, 0, int(Document().RowCount()));
    return cell;
}

QPoint CTesmoEV::ColumnRowToPoint(const TextCell& cell) const
{
    if (IsVariablePitch())
        return CellToPointVariable(cell);
    // The top left corner of the cell. Cells scrolled out to the left or above get coordinates
    // before the margin, and the remainder of a running smooth scroll is not included.
    return {(cell.column - m_hScroll) * m_charWidth + m_originX, (cell.row - m_topRow) * m_rowHeight + m_originY};
}

std::uint32_t CTesmoEV::GetWindowWrapColumn() const
{
    // The range is that of the columns that fit, before the spare ones come off.
    const int fit = viewport()->width() > m_originX ? (viewport()->width() - m_originX) / m_charWidth : 0;
    // With 8-pixel cells, no margin and a width of 800, 100 columns fit and the result is 95.
    // Exactly 15 fitting columns give 10; 14 or 256 give 0, which resizeEvent takes as no wrap
    // column.
    return fit >= kWindowWrapLowest && fit <= kWindowWrapHighest ? std::uint32_t(fit - kWindowWrapSpare) : 0;
}

// ---- Caret

std::uint32_t CTesmoEV::CaretOffset(int* beyond, bool freeCursor) const
{
    int gap = 0;
    const std::uint32_t offset = OffsetFromColumnRow(m_caret.column, m_caret.row, &gap, freeCursor);
    if (beyond)
        *beyond = gap;
    return offset;
}

QRect CTesmoEV::CaretRect() const
{
    // Depends on m_caret and the scroll position at the time of the call, so a caret move has to
    // ask for it both before and after the change.
    return CreateEditorCaret().translated(ColumnRowToPoint(m_caret));
}

void CTesmoEV::ShowCaret()
{
    if (m_caretShown)
        return;
    m_caretShown = true;
    viewport()->update(CaretRect());
}

void CTesmoEV::HideCaret()
{
    if (!m_caretShown)
        return;
    m_caretShown = false;
    viewport()->update(CaretRect());
}

void CTesmoEV::SetCaret(int column, int row, bool createCaret, bool noScroll)
{
    // The caret-row colours and underline move with the caret: both rows are painted again.
    const bool rowChanges = !SelectionActive() && m_caret.row != row;
    viewport()->update(CaretRect());
    if (!noScroll)
        ScrollToMakeVisible(column, row, 0);
    // Works on the row m_caret still names, so it must run before the assignment; the new row's
    // marks are drawn after it.
    if (rowChanges)
        EraseCursorRowMarks();
    m_caret = {column, row};
    m_pendingCaretRowRepaint = 0;
    if (createCaret && hasFocus())
        m_caretCreated = true;
    if (rowChanges)
        DrawCursorRowMarks();
    viewport()->update(CaretRect());
    // CaretRect is in viewport pixels; adding the viewport's position gives the point within this
    // widget.
    if (hasFocus())
        InputNeighbours().SetImeConversionWindowPos(*this, CaretRect().translated(viewport()->pos()).topLeft());
    if (m_host)
        m_host->CaretMoved(m_caret);
    // Brings back a caret that a selection had hidden, also after CancelSelection without repaint,
    // which leaves it hidden.
    if (!SelectionActive())
        ShowCaret();
}

// ---- Selection

void CTesmoEV::CancelSelection(bool repaint)
{
    // The inversion needs the old state and so comes before the clearing. Without repaint the
    // highlight stays on the window until the caller repaints, as BindDocumentState does.
    if (m_selActive && repaint) {
        m_wholeLineSelection = 0;
        InvertRange(m_selStart, m_selEnd, nullptr);
        ShowCaret();
    }
    m_lineAnchorRow = -1;
    m_selDragging = 0;
    m_selKind = SelectionCharacters;
    m_selectionMode = 0;
    m_selActive = 0;
}

void CTesmoEV::ExtendSelection(std::uint32_t movingEnd, bool repaint, bool forgetLineAnchor)
{
    if (forgetLineAnchor)
        m_lineAnchorRow = -1;
    m_selMoving = movingEnd;
    if (movingEnd != m_selPainted) {
        if (!m_selActive)
            RedrawRow(nullptr, m_caret.row, false);
        if (repaint) {
            // Only the stretch between the painted end and the new one is inverted: going from 15
            // back to 12 inverts 12 to 14.
            const auto [low, high] = std::minmax(m_selPainted, movingEnd);
            if (high > low)
                InvertRange(low, high - 1, nullptr);
        }
        m_selPainted = movingEnd;
    }
    // The moving end is exclusive, the stored end inclusive: with the anchor at 10, a moving end
    // of 15 selects 10 to 14 and one of 7 selects 7 to 9.
    if (movingEnd != m_selAnchor) {
        m_selStart = std::min(m_selAnchor, movingEnd);
        m_selEnd = std::max(m_selAnchor, movingEnd) - 1;
        m_selActive = 1;
        HideCaret();
        m_pendingCaretRowRepaint = 1;
    } else {
        // The moving end is back on the anchor, so nothing is selected; the caret row gets back
        // the look it lost when the selection began.
        m_selActive = 0;
        ShowCaret();
        RedrawRow(nullptr, m_caret.row, true);
    }
}

void CTesmoEV::SelectFromTo(const TextCell& anchor, const TextCell& end)
{
    // A cell behind the end of its row reports columns beyond it; the step forward then puts the
    // offset behind the row's last character.
    const auto offsetOf = [this](const TextCell& cell) {
        int beyond = 0;
        std::uint32_t offset = OffsetFromColumnRow(cell.column, cell.row, &beyond, false);
        if (beyond != 0)
            StepForward(offset);
        return offset;
    };
    // With a selection already active the anchor cell is ignored and the old anchor stays, so
    // further calls move only the end.
    if (!m_selActive) {
        m_selAnchor = offsetOf(anchor);
        m_selPainted = m_selAnchor;
    } else if (m_wholeLineSelection) {
        m_wholeLineSelection = 0;
        InvertRange(m_selStart, m_selEnd, nullptr);
    }
    ExtendSelection(offsetOf(end), true, true);
}

void CTesmoEV::SelectRowByBar(int row)
{
    const std::uint32_t length = Document().TextLength();
    row = std::clamp(row, 0, int(RowOfOffset(length)));
    // A row runs from its start to behind its last unit: its line break belongs to it.
    const auto rowStart = [this](int r) { return RowStartOffset(std::uint32_t(r)); };
    const auto rowEnd = [this, length](int r) {
        const std::int32_t next = NextRowStart(RowStartOffset(std::uint32_t(r)));
        // The last row has no next row and ends at the text's length.
        return next < 0 ? length : std::uint32_t(next);
    };
    std::uint32_t moving = 0;
    if (!m_selActive) {
        if (m_wholeLineSelection) {
            m_wholeLineSelection = 0;
            viewport()->update();
        }
        m_selAnchor = rowStart(row);
        // Nothing counts as painted yet, so ExtendSelection inverts the whole row.
        m_selPainted = m_selAnchor;
        m_lineAnchorRow = row;
        moving = rowEnd(row);
    } else {
        moving = rowStart(row) >= m_selAnchor ? rowEnd(row) : rowStart(row);
        if (m_lineAnchorRow >= 0) {
            // Across the row first pressed, the anchor goes to that row's other end so that the
            // row stays selected.
            const std::uint32_t anchor = row < m_lineAnchorRow ? rowEnd(m_lineAnchorRow) : rowStart(m_lineAnchorRow);
            // Let rows start at 0, 10, 20 and 30, with row 1 pressed first: anchor 10, end 20.
            // Going to row 0 moves the anchor to 20 and the end to 0, selecting 0 to 19; going to
            // row 2 gives anchor 10 and end 30.
            moving = row < m_lineAnchorRow ? rowStart(row) : rowEnd(row);
            if (anchor != m_selAnchor) {
                m_selAnchor = anchor;
                // Marked as painted already, so ExtendSelection inverts nothing and the repaint of
                // the whole viewport shows the new range.
                m_selPainted = moving;
                viewport()->update();
            }
        }
    }
    ExtendSelection(moving, true, false);
    TextCell cell;
    // The moving end may be the start of the following row, so the caret can land one row below
    // the selected one.
    ColumnRowOfOffset(std::min(moving, length), cell);
    SetCaret(cell.column, cell.row, false, false);
    m_goal = cell;
}

// ---- Binding and hints

void CTesmoEV::BindDocumentState(bool relayout)
{
    CTesmoDoc& doc = Document();
    // Before the first layout there are no rows to remember a place in.
    const bool laidOut = doc.RowCount() != 0;
    // Both offsets are read before the settings and the layout change, while the row numbers still
    // match the text.
    const std::uint32_t topOffset = laidOut ? RowStartOffset(std::uint32_t(m_topRow)) : 0;
    const std::uint32_t caretOffset = laidOut ? CaretOffset() : 0;
    TakeLayoutSettings();
    TakeViewFont();
    m_caret = {};
    m_topRow = 0;
    m_goal = {};
    CancelSelection(false);
    if (relayout) {
        if (doc.TextLength() == 0)
            doc.SetRowCount(0);
        else
            RelayoutAll();
        m_hScroll = 0;
    }
    const std::uint32_t length = doc.TextLength();
    m_topRow = int(RowOfOffset(std::min(topOffset, length)));
    TextCell cell;
    ColumnRowOfOffset(std::min(caretOffset, length), cell);
    m_visibleRows = std::max(0, (viewport()->height() - m_originY) / m_rowHeight);
    m_visibleColumns = std::max(0, (viewport()->width() - m_originX) / m_charWidth);
    UpdateScrollBars();
    // After a relayout the caret is scrolled into view; a plain rebind keeps the restored top row
    // even when the caret lies outside it.
    SetCaret(cell.column, cell.row, true, !relayout);
    m_goal = cell;
    viewport()->update();
}

void CTesmoEV::OnUpdate(int hint, quintptr /*arg*/)
{
    if (hint == UpdateHintBind || hint == UpdateHintSettings || hint == UpdateHintReset)
        BindDocumentState(true);
    else if (hint == UpdateHintRebind)
        BindDocumentState(false);
    else
        Redraw();
}

// ---- Sizing and focus

void CTesmoEV::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    m_visibleColumns = std::max(0, (size.width() - m_originX) / m_charWidth);
    m_visibleRows = size.height() < m_originY ? 0 : (size.height() - m_originY) / m_rowHeight;
    UpdateScrollBars();
    // With ScrollOnSize at 0 the scroll position stays, even if the new size no longer shows the
    // caret.
    SetCaret(m_caret.column, m_caret.row, false, ScrollOnSize == 0);
    if (size.width() <= 0 || size.height() <= 0 || !m_host || !m_host->WrapsAtWindowWidth())
        return;
    CTesmoDoc& doc = Document();
    const bool follows = doc.IsTesmoDocument() ? doc.IsPlainFileDocument() && EnableEditViewReturning != 0
                                               : EnableMailViewReturning != 0;
    const std::uint32_t wrap = GetWindowWrapColumn();
    // An unchanged column count skips the costly reload: with 8-pixel cells and no margin, widths
    // from 800 to 807 all give 95.
    if (!follows || wrap == 0 || wrap == doc.WindowWrapColumn())
        return;
    const std::uint32_t caretOffset = CaretOffset();
    doc.SetWindowWrapColumn(wrap);
    doc.ReloadEditorSettings(wrap, true);
    TextCell cell;
    ColumnRowOfOffset(std::min(caretOffset, doc.TextLength()), cell);
    SetCaret(cell.column, cell.row, false, false);
}

void CTesmoEV::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    OnSetFocus();
}

void CTesmoEV::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    OnKillFocus();
}

void CTesmoEV::ShowCharacterCount()
{
    if (m_host)
        m_host->ShowCharacterCount();
}

void CTesmoEV::OnTextChanged()
{
    if (DispCurCharCount != 0 && !TheMacroRecordingFlags().recording)
        ShowCharacterCount();
    // Goes out while a macro is being recorded too; recording holds back only the character count.
    if (m_host && Document().IsTesmoDocument())
        m_host->PostPluginEvent(Document().GetEditAccountIndex(), EditorPluginEventTextChanged);
}

void CTesmoEV::OnRowCountChanged()
{
    UpdateScrollBars();
}
