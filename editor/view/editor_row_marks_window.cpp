// The caret row's underline and colours kept in step with the caret and the text, and the small
// queries of the window that the status bar, the view and automation ask.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "foundation/frame_settings.h"
#include "foundation/text_search.h"

#include <QScrollBar>

namespace {

bool CaretRowColoured()
{
    return ColorCursorLineBack != 0 || ColorCursorLineText != 0;
}

}  // namespace

void CTesmoEV::DrawCursorRowMarks()
{
    if (CaretRowColoured())
        RedrawRow(nullptr, m_caret.row, true);
    if (DrawUnderLine != 0)
        DrawUnderline(m_caret.row, nullptr, true);
}

void CTesmoEV::EraseCursorRowMarks()
{
    if (CaretRowColoured())
        RedrawRow(nullptr, m_caret.row, false);
    if (DrawUnderLine != 0)
        DrawUnderline(m_caret.row, nullptr, false);
}

void CTesmoEV::EraseCursorRowMarksAtEnd()
{
    const std::uint32_t rows = Document().RowCount();
    if (rows > 0 && m_caret.row >= int(rows) - 1)
        EraseCursorRowMarks();
}

void CTesmoEV::RepaintRemovedRows(std::uint32_t oldCount)
{
    const std::uint32_t rows = Document().RowCount();
    // Only vanished rows on screen need painting; the old last row may lie below the window while
    // rows above it that now hold nothing are shown.
    if (rows >= oldCount || int(rows) > LastPaintedRow())
        return;
    const int firstGone = std::max(int(rows), FirstPaintedRow());
    // The row behind the vanished ones held the end-of-text mark.
    const int lastGone = std::min(int(oldCount) - 1 + (DispEofMark != 0 ? 1 : 0), LastPaintedRow());
    for (int row = firstGone; row <= lastGone; ++row)
        ClearRowBackground(row);
    DrawEofMark(nullptr, false, false, true);
    DrawCursorRowMarks();
}

void CTesmoEV::GetCaretPixel(QPoint& out) const
{
    out = ColumnRowToPoint(m_caret);
}

void CTesmoEV::MoveCaretToTextStartOrEnd(bool toStart)
{
    CancelSelection(true);
    MoveCaretToOffset(toStart ? 0 : Document().TextLength());
    ScrollRowIntoView(std::uint32_t(m_caret.row), 0, false);
}

const QChar* CTesmoEV::FindKeywordInText(QStringView text, QStringView keyword, bool caseFlag)
{
    if (keyword.isEmpty())
        return nullptr;
    return FindInWideBuffer(text.data(), text.size(), keyword, true, caseFlag);
}

bool CTesmoEV::IsRowRangeVisible(int row, int column, int lastRow) const
{
    const int rows = int(Document().RowCount());
    if (row > rows)
        return false;
    return lastRow <= rows && column <= MaxColumn();
}
