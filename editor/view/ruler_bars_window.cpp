// The line-number bar and the column ruler of a message view's editing window.

#include "editor/view/ruler_bars_window.h"

#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "views/message/tesmo_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Lengths are kept in tenths of a millimetre: 254 of them to the inch.
constexpr int kTenthsPerInch = 254;

QColor BarColour(int colorref)
{
    return ColorFromColorRef(quint32(colorref));
}

// The numbers' font of both bars, and how far a wide face moves them away from the ticks.
QFont BarFigureFont(const QWidget& bar)
{
    return CreateFontFromSetting(bar.logicalDpiY(), kBarFigureFontFace, kBarFigurePoints, nullptr, false);
}

// The two digits "50" are measured against twice the average character width: with an average of
// 6, an advance of 14 counts as wide and 12 does not. A nonzero RulerFontFlag switches the test
// off, so the numbers then stay unshifted.
bool FigureFontIsWide(const QFontMetrics& metrics)
{
    return RulerFontFlag == 0 && metrics.horizontalAdvance(QStringLiteral("50")) > 2 * metrics.averageCharWidth();
}

// Null when the view is gone, has no editor yet, or its editor's widget is not a CTesmoEV. Both
// bars ask again on each use instead of keeping the pointer, so callers must test the result.
CTesmoEV* EditorOfView(const CTesmoView* view)
{
    if (!view || !view->Editor())
        return nullptr;
    return qobject_cast<CTesmoEV*>(view->Editor()->Widget());
}

}  // namespace

// Multiplying before dividing keeps the precision; the result is cut, not rounded. 50 tenths at 96
// pixels per inch give 4800 / 254 = 18 pixels.
int TenthsToPixels(int tenths, int pixelsPerInch)
{
    return tenths * pixelsPerInch / kTenthsPerInch;
}

// Rows count from 0. The number look labels each row with its own number, row 5 as "6". The tick
// look labels every fifth row and returns an empty string for the rest; row 5 gives "5", because
// DrawTicks puts that text above the tick at the row's top edge, which is beside the fifth row.
QString LineBarLabel(bool numberLook, int row)
{
    if (numberLook)
        return QString::number(row + 1);
    if (row % 5 != 0)
        return {};
    // Row 0 is the first row: "0" would read as no row at all.
    return QString::number(row == 0 ? 1 : row);
}

// The same counting as the tick look of the line bar, in steps of ten: column 10 gives "10", which
// the ruler writes to the left of that column's tick, over the tenth column.
QString RulerLabel(int column)
{
    if (column % 10 != 0)
        return {};
    return QString::number(column == 0 ? 1 : column);
}

// ---- CLineBar

CLineBar::CLineBar(CTesmoView& view, QWidget* parent)
    : QWidget(parent), m_view(&view), m_timers([this](int id) { OnTimer(id); })
{
    // paintEvent fills the whole bar itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Measure();
}

CLineBar::~CLineBar() = default;

CTesmoEV* CLineBar::Editor() const
{
    return EditorOfView(m_view.data());
}

// Runs at construction, on a settings reload and at the start of each paint, so the cached sizes
// and colours follow the view. Hit testing and marker rectangles between paints use the values of
// the last run.
void CLineBar::Measure()
{
    // A device that reports no resolution is taken as 96 pixels per inch, so the tick lengths do
    // not collapse to zero.
    const int dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    m_width = m_view ? m_view->Rulers().lineRulerPixels : 0;
    m_topOffset = 0;
    m_longTick = TenthsToPixels(kLineBarLongTickTenths, dpiX);
    m_mediumTick = TenthsToPixels(kLineBarMediumTickTenths, dpiX);
    m_shortTick = TenthsToPixels(kLineBarShortTickTenths, dpiX);
    // With an editor, row height and top margin come from it, which keeps the bar's rows level
    // with the text. Without one they are estimated from the view's font and the margin setting.
    // The row height is at least 1 because RowAt and paintEvent divide by it.
    if (const CTesmoEV* editor = Editor()) {
        m_rowHeight = std::max(1, editor->RowHeight());
        m_topMargin = editor->TextOrigin().y();
    } else {
        m_rowHeight = std::max(1, QFontMetrics(m_view ? m_view->ViewFont() : font()).height());
        m_topMargin = TenthsToPixels(TopMarginLM, dpiY);
    }
    m_background = BarColour(LineBackColorref);
    m_marker = BarColour(LineCursorColorref);
    m_figure = BarColour(LineFigureColor);
}

// The strip at the right edge of the bar, one short tick wide, inside the given row. With a top
// margin of 10, rows of 16 and top row 20, row 22 starts at 10 + 2 * 16 + 1 = 43 and is 15 high.
// The remainder of a smooth scroll is not included; DrawMarker adds it.
QRect CLineBar::MarkerRect(int row) const
{
    const CTesmoEV* editor = Editor();
    const int top = editor ? editor->TopRow() : 0;
    const int y = m_topOffset + m_topMargin + (row - top) * m_rowHeight + 1;
    return {m_width - m_shortTick, y, std::max(0, m_shortTick - 1), std::max(0, m_rowHeight - 1)};
}

// The entry for both looks: a nonzero FigureRuler hands the row on to SetCurrentRowNumbers.
void CLineBar::SetCurrentRowTicks(int row)
{
    if (FigureRuler != 0) {
        SetCurrentRowNumbers(row);
        return;
    }
    if (row == m_currentRow)
        return;
    // The old marker goes (the tick look's white edge comes back with the repaint), the new one
    // is drawn.
    update(MarkerRect(m_currentRow));
    // The row changes between the two updates: the first needs the old row's rectangle, the second
    // the new one's. The drawing itself follows in paintEvent.
    m_currentRow = row;
    update(MarkerRect(m_currentRow));
}

void CLineBar::SetCurrentRowNumbers(int row)
{
    if (row == m_currentRow)
        return;
    update(MarkerRect(m_currentRow));
    m_currentRow = row;
    update(MarkerRect(m_currentRow));
}

void CLineBar::ScrollRows(int rows)
{
    if (rows == 0)
        return;
    // Every row is painted from the editor's top row: the area under the top margin follows it.
    update(QRect(0, m_topOffset + m_topMargin, width(), height()));
}

// Neither argument is used, since painting asks the editor for its remainder. The editor must
// therefore have stored the new remainder before this call; repaint draws before it returns, where
// update would wait for the event loop.
void CLineBar::ScrollPixels(int pixels, int smoothOffset)
{
    (void)pixels, (void)smoothOffset;
    // One step of the editor's slide: the bar is painted at once with the editor's remainder, so
    // both move together.
    repaint(QRect(0, m_topOffset + m_topMargin, width(), height()));
}

// Sizes are measured first because everything after depends on them. The background and edge lines
// are drawn even without an editor; the marker comes last so that it lies over ticks and numbers.
void CLineBar::paintEvent(QPaintEvent* /*event*/)
{
    Measure();
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(Qt::white);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(Qt::black);
    painter.drawLine(m_width - 1, 0, m_width - 1, height() - 1);
    const CTesmoEV* editor = Editor();
    if (!editor)
        return;
    // Set after the edge lines, which run the full height. From here on nothing is drawn into the
    // top margin, so a row sliding upwards disappears under it.
    painter.setClipRect(QRect(0, m_topOffset + m_topMargin, width(), height()));
    // One more than the whole rows that fit, for the partly visible one: a height of 100 with rows
    // of 16 gives 6 + 1 = 7.
    const int rows = height() / m_rowHeight + 1;
    const int topRow = editor->TopRow();
    if (FigureRuler != 0)
        DrawNumbers(painter, topRow, rows);
    else
        DrawTicks(painter, topRow, rows);
    DrawMarker(painter, topRow);
}

// Uses the view's font, so that the numbers match the text rows beside them. The loop is bounded
// by the bar's height, not by the length of the text, and runs past the last visible row to cover
// the space a smooth scroll uncovers.
void CLineBar::DrawNumbers(QPainter& painter, int topRow, int rows)
{
    const QFont font = m_view ? m_view->ViewFont() : this->font();
    painter.setFont(font);
    painter.setPen(m_figure);
    const QFontMetrics metrics(font);
    const int digitWidth
        = QFontInfo(font).fixedPitch() ? metrics.averageCharWidth() : metrics.horizontalAdvance(QLatin1Char('0'));
    const int smooth = Editor() ? Editor()->SmoothScrollRemainder() : 0;
    for (int k = topRow; k <= topRow + rows + 1; ++k) {
        const QString text = LineBarLabel(true, k);
        const int y = m_topOffset + m_topMargin + (k - topRow) * m_rowHeight + smooth;
        // Right-aligned by digit count, leaving the marker's strip free: in a bar 40 wide with a
        // short tick of 6, three digits of 8 pixels start at 40 - 6 - 24 = 10.
        const int x = m_width - m_shortTick - int(text.size()) * digitWidth;
        painter.drawText(x, y + metrics.ascent(), text);
    }
}

// Works in two passes, ticks and then numbers, so that a number is never crossed by a tick drawn
// later.
void CLineBar::DrawTicks(QPainter& painter, int topRow, int rows)
{
    const int smooth = Editor() ? Editor()->SmoothScrollRemainder() : 0;
    for (int k = topRow; k <= topRow + rows; ++k) {
        // Row 20 gets the long tick, row 25 the medium one and row 23 the short one. The test for
        // ten must come first, since multiples of ten are multiples of five too.
        const int length = k % 10 == 0 ? m_longTick : k % 5 == 0 ? m_mediumTick : m_shortTick;
        const int y = m_topOffset + m_topMargin + (k - topRow) * m_rowHeight + smooth;
        painter.setPen(Qt::black);
        painter.drawLine(m_width - length, y, m_width - 1, y);
        // A white line directly under the black one gives the tick an engraved edge.
        painter.setPen(Qt::white);
        painter.drawLine(m_width - length, y + 1, m_width - 1, y + 1);
    }
    const QFont font = BarFigureFont(*this);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(m_figure);
    const int shift = FigureFontIsWide(metrics) ? m_shortTick : 0;
    for (int k = topRow; k <= topRow + rows; ++k) {
        const QString text = LineBarLabel(false, k);
        if (text.isEmpty())
            continue;
        const int tickY = m_topOffset + m_topMargin + (k - topRow) * m_rowHeight + smooth;
        // The number stands on its tick; the first one hangs below it, where there is room.
        const int top = k == 0 ? tickY + 1 : tickY - metrics.ascent();
        const int x = m_width - int(text.size()) * metrics.averageCharWidth() - m_shortTick - shift;
        painter.drawText(x, top + metrics.ascent(), text);
    }
}

void CLineBar::DrawMarker(QPainter& painter, int topRow)
{
    QRect marker = MarkerRect(m_currentRow);
    (void)topRow;
    if (const CTesmoEV* editor = Editor())
        marker.translate(0, editor->SmoothScrollRemainder());
    painter.fillRect(marker, m_marker);
}

// Divides rounding down, so that a point above the first visible row gives a row before it. With
// rows of 16, d = -1 and d = -16 both give -1, and d = -17 gives -2; plain division would turn -1
// into 0, and dragging above the text would never leave the top row. The result is held at 0 or
// more, but has no upper limit here.
int CLineBar::RowAt(int y) const
{
    const CTesmoEV* editor = Editor();
    if (!editor)
        return 0;
    const int d = y - m_topOffset - m_topMargin;
    const int rows = d < 0 ? -1 - (-d - 1) / m_rowHeight : d / m_rowHeight;
    return std::max(0, editor->TopRow() + rows);
}

void CLineBar::SelectRowAt(int y)
{
    if (CTesmoEV* editor = Editor())
        editor->SelectRowByBar(RowAt(y));
}

// Other buttons, and presses in the top margin, go to the base class and start no drag.
void CLineBar::mousePressEvent(QMouseEvent* event)
{
    CTesmoEV* editor = Editor();
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !editor || point.y() < m_topOffset + m_topMargin) {
        QWidget::mousePressEvent(event);
        return;
    }
    editor->setFocus(Qt::MouseFocusReason);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A click without Shift drops the old selection. With Shift it is kept when it is a selection
    // of characters, so that it can be extended; an active selection of another kind is dropped
    // even then. This must happen before SelectRowAt starts or extends the selection.
    if (!(shift && (!editor->SelectionActive() || editor->SelectionKind() == SelectionCharacters)))
        editor->CancelSelection(true);
    SelectRowAt(point.y());
    m_dragging = 1;
    // Stored before the timer starts, because OnTimer selects from this point.
    m_lastPointer = point;
    m_timers.SetTimer(kLineBarDragTimer, kLineBarDragMs);
    event->accept();
}

void CLineBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Kept up to date for OnTimer, which goes on selecting while the pointer rests and no move
    // events arrive.
    m_lastPointer = point;
    if (point.y() >= m_topOffset + m_topMargin)
        setCursor(Qt::ArrowCursor);
    if (m_dragging != 0 && (event->buttons() & Qt::LeftButton))
        SelectRowAt(point.y());
    event->accept();
}

void CLineBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Ends the drag for the timer as well: OnTimer does nothing once this is 0.
    m_dragging = 0;
    m_timers.KillTimer(kLineBarDragTimer);
    event->accept();
}

void CLineBar::OnTimer(int id)
{
    // The pointer may be outside the bar: the row beyond the editor's edge makes it scroll.
    if (id == kLineBarDragTimer && m_dragging != 0)
        SelectRowAt(m_lastPointer.y());
}

// ---- CRulerBar

CRulerBar::CRulerBar(CTesmoView& view, QWidget* parent) : QWidget(parent), m_view(&view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive without a button held, so that the cursor can change over a wrap mark.
    setMouseTracking(true);
    Measure();
    // Later changes of the caret column come through SetCaretColumn.
    if (const CTesmoEV* editor = Editor())
        m_caretColumn = editor->Caret().column;
}

CRulerBar::~CRulerBar() = default;

CTesmoEV* CRulerBar::Editor() const
{
    return EditorOfView(m_view.data());
}

// The counterpart of the line bar's Measure, also run before each paint. Tick lengths are vertical
// here and use the vertical resolution, while the left margin uses the horizontal one. The column
// width is at least 1 because it is a divisor.
void CRulerBar::Measure()
{
    const int dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    m_leftOffset = 0;
    m_height = m_view ? m_view->Rulers().columnRulerHeight : TenthsToPixels(kRulerHeightTenths, dpiY);
    m_longTick = TenthsToPixels(kRulerLongTickTenths, dpiY);
    m_mediumTick = TenthsToPixels(kRulerMediumTickTenths, dpiY);
    m_shortTick = TenthsToPixels(kRulerShortTickTenths, dpiY);
    if (const CTesmoEV* editor = Editor()) {
        m_columnWidth = std::max(1, editor->CharWidth());
        m_leftMargin = editor->TextOrigin().x();
    } else {
        m_columnWidth = std::max(1, QFontMetrics(font()).averageCharWidth());
        m_leftMargin = TenthsToPixels(LeftMarginLM, dpiX);
    }
    m_background = BarColour(RulerBackColorref);
    m_caretBox = BarColour(RulerCursorColorref);
    m_wrapMark = BarColour(RulerClmBorderColor);
    m_autoWrapMark = BarColour(RulerAutoWrapBorderColor);
    m_figure = BarColour(RulerFigureColor);
}

// The x of the first visible column. The ruler also spans the line bar, so the line bar's width is
// added while that bar is displayed.
int CRulerBar::TextOriginX() const
{
    const int lineBar = m_view && DisplayLineBar != 0 ? m_view->Rulers().lineRulerPixels : m_leftOffset;
    return m_leftMargin + lineBar;
}

// The left edge of a column after horizontal scrolling: with the origin at 50, columns of 8 and a
// scroll of 10, column 12 is at 50 + 2 * 8 = 66. Columns scrolled out give an x left of the
// origin.
int CRulerBar::ColumnX(int column) const
{
    const CTesmoEV* editor = Editor();
    const int h = editor ? editor->HorizontalScroll() : 0;
    return TextOriginX() + (column - h) * m_columnWidth;
}

// The inverse of ColumnX, rounding down in the same way as CLineBar::RowAt: one pixel left of the
// origin is the column before the first visible one. The result can be negative, so the drag code
// checks or clamps it.
int CRulerBar::ColumnAt(int x) const
{
    const CTesmoEV* editor = Editor();
    const int h = editor ? editor->HorizontalScroll() : 0;
    const int d = x - TextOriginX();
    return h + (d < 0 ? -1 - (-d - 1) / m_columnWidth : d / m_columnWidth);
}

int CRulerBar::WrapColumn() const
{
    const CTesmoEV* editor = Editor();
    return editor ? int(editor->Document().Layout().wrapColumn) : 0;
}

// Decides both the drawing and the dragging of the auto-wrap mark, so a mark that is not shown
// cannot be picked up.
bool CRulerBar::ShowsAutoWrapMark() const
{
    if (DoAutoWrapping == 0 || !m_view)
        return false;
    return m_view->Document().IsTesmoDocument() || m_view->IsMailEditMode();
}

void CRulerBar::SetCaretColumn(int column)
{
    if (column == m_caretColumn)
        return;
    update(CaretBoxRect(m_caretColumn));
    // As in the line bar, the old box must be invalidated before the column changes and the new
    // one after.
    m_caretColumn = column;
    update(CaretBoxRect(m_caretColumn));
}

void CRulerBar::RepaintWithBackground()
{
    update();
}

// The box sits between two column ticks, just above the bottom line. With a height of 24, a short
// tick of 5 and no adjustment it covers y 19 to 22, and the line is at 23. The adjustment is the
// one worked out by the last paint.
QRect CRulerBar::CaretBoxRect(int column) const
{
    const int top = height() - m_shortTick + m_caretBoxTopAdjust;
    return {ColumnX(column) + 1, top, std::max(0, m_columnWidth - 1), std::max(0, height() - 1 - top)};
}

void CRulerBar::paintEvent(QPaintEvent* /*event*/)
{
    Measure();
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    const CTesmoEV* editor = Editor();
    if (!editor)
        return;
    const int bottom = height() - 1;
    painter.setPen(Qt::black);
    painter.drawLine(m_leftOffset, bottom, width() - 1, bottom);

    const int h = editor->HorizontalScroll();
    // An 800 pixel ruler with its origin at 50 and columns of 8 shows 750 / 8 = 93 columns beyond
    // the first. A ruler narrower than its origin counts as having no room, not a negative one.
    const int lastColumn = h + std::max(0, width() - TextOriginX()) / m_columnWidth;
    const int wrap = WrapColumn();
    const bool autoWrapShown = ShowsAutoWrapMark();
    const auto tickLength = [this](int c) {
        return c % 10 == 0 ? m_longTick : c % 5 == 0 ? m_mediumTick : m_shortTick;
    };
    for (int c = h; c <= lastColumn; ++c) {
        const int x = ColumnX(c);
        const int length = tickLength(c);
        const bool wrapMark = c == wrap;
        const bool autoWrapMark = autoWrapShown && c == AutoWrappingColCount;
        // When both marks fall on the same column, the wrap mark's colour wins, just as
        // mousePressEvent picks up the wrap mark first.
        painter.setPen(wrapMark ? m_wrapMark : autoWrapMark ? m_autoWrapMark : QColor(Qt::black));
        painter.drawLine(x, bottom - length, x, bottom);
        if (wrapMark || autoWrapMark)
            painter.drawLine(x + 1, bottom - length, x + 1, bottom);
    }

    const QFont font = BarFigureFont(*this);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(m_figure);
    const int shift = FigureFontIsWide(metrics) ? 2 : 0;
    const int textTop = bottom - m_longTick - 1;
    // Starts at the multiple of ten at or before the first visible column: a scroll of 13 starts
    // at 10, which is skipped, and the first number drawn is 20.
    for (int c = h - h % 10; c <= lastColumn; c += 10) {
        if (c < h)
            continue;
        const QString text = RulerLabel(c);
        const int x = c == 0 ? TextOriginX() + 1 : ColumnX(c) - metrics.horizontalAdvance(text) - shift;
        painter.drawText(x, textTop + metrics.ascent(), text);
    }
    // The caret box stays clear of the numbers when they reach below the short ticks.
    const int numbersBottom = textTop + metrics.height();
    const int shortTop = height() - m_shortTick;
    // Must be set before CaretBoxRect is used below. If the numbers end at 21 and the short ticks
    // start at 19, the box starts 2 pixels lower. The limit keeps its top from passing the bottom
    // line.
    m_caretBoxTopAdjust = numbersBottom > shortTop ? std::min(numbersBottom - shortTop, m_shortTick - 1) : 0;
    painter.fillRect(CaretBoxRect(m_caretColumn), m_caretBox);

    // Drawn last, over ticks, numbers and caret box. A column of -1 means the pointer is outside
    // the permitted range and no line is shown.
    if (m_dragging != 0 && m_dragLineColumn >= 0)
        painter.fillRect(QRect(ColumnX(m_dragLineColumn), 0, 2, height()), BarColour(kRulerDragLineColorref));
}

// A mark is two pixels wide, at x and x + 1, and can be grabbed one pixel to either side, but only
// at the height of a long tick.
bool CRulerBar::HitsMark(QPoint point, int column) const
{
    const int x = ColumnX(column);
    if (point.x() < x - 1 || point.x() > x + 2)
        return false;
    if (point.y() < height() - 1 - m_longTick || point.y() >= height())
        return false;
    // Matters for very narrow columns: at a width of 1, x + 2 already belongs to the second column
    // after the mark and is refused.
    const int under = ColumnAt(point.x());
    return under == column || under == column - 1;
}

// The limits depend on m_draggedMark, 1 for the wrap mark and 0 for the auto-wrap mark, so it must
// be set before this or HighestColumn is called.
int CRulerBar::LowestColumn() const
{
    return m_draggedMark == 1 ? kWrapMarkLowest : kAutoWrapMarkLowest;
}

int CRulerBar::HighestColumn() const
{
    return m_draggedMark == 1 ? kWrapMarkHighest : kAutoWrapMarkHighest;
}

void CRulerBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !Editor()) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (HitsMark(point, WrapColumn()))
        m_draggedMark = 1;
    else if (ShowsAutoWrapMark() && HitsMark(point, AutoWrappingColCount))
        m_draggedMark = 0;
    else
        return;
    m_lastDragPoint = point;
    m_dragging = 1;
    const int column = ColumnAt(point.x());
    m_dragLineColumn = column >= LowestColumn() && column <= HighestColumn() ? column : -1;
    update();
    event->accept();
}

void CRulerBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool overMark
        = Editor() && (HitsMark(point, WrapColumn()) || (ShowsAutoWrapMark() && HitsMark(point, AutoWrappingColCount)));
    setCursor(overMark || m_dragging != 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (m_dragging == 0)
        return;
    m_lastDragPoint = point;
    const int column = ColumnAt(point.x());
    // Leaving the range hides the line but does not end the drag; it shows again when the pointer
    // comes back.
    const int place = column >= LowestColumn() && column <= HighestColumn() ? column : -1;
    // Repaints only when the column changes, and then only the old and new strips. The old strip
    // is invalidated while m_dragLineColumn still holds its place.
    if (place != m_dragLineColumn) {
        if (m_dragLineColumn >= 0)
            update(QRect(ColumnX(m_dragLineColumn), 0, 2, height()));
        m_dragLineColumn = place;
        if (place >= 0)
            update(QRect(ColumnX(place), 0, 2, height()));
    }
    event->accept();
}

void CRulerBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_dragging == 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Clamped, unlike during the move: releasing outside the range sets the nearest permitted
    // column. It is computed before m_draggedMark is reset below, because the limits read that
    // field.
    const int column = std::clamp(ColumnAt(event->position().toPoint().x()), LowestColumn(), HighestColumn());
    const int mark = m_draggedMark;
    m_dragging = 0;
    m_dragLineColumn = -1;
    m_draggedMark = 1;
    if (mark == 1) {
        // Every view of the document wraps again at the new column.
        if (column != WrapColumn() && m_view)
            m_view->Document().ReloadEditorSettings(std::uint32_t(column), true);
    } else {
        AutoWrappingColCount = column;
    }
    update();
    event->accept();
}

// ---- The view's side

namespace {

// Connects the view's ruler interface to a CRulerBar. The bar is also a Qt child of the view, so
// either side may delete it first; the QPointer then becomes null, which makes the destructor's
// delete harmless and is why each call tests it.
class ColumnRulerForView final : public ViewRuler {
public:
    explicit ColumnRulerForView(CRulerBar* bar) : m_bar(bar) {}
    ~ColumnRulerForView() override { delete m_bar.data(); }
    QWidget* Widget() override { return m_bar.data(); }
    void RepaintNow() override
    {
        if (m_bar)
            m_bar->RepaintWithBackground();
    }
    // Only refreshes the cached sizes and colours; it asks for no repaint.
    void ReloadSettings() override
    {
        if (m_bar)
            m_bar->Measure();
    }
    void MarkCaret(int column) override
    {
        if (m_bar)
            m_bar->SetCaretColumn(column);
    }
    // The column ruler shows nothing that depends on the vertical position, so both vertical
    // scroll notices are ignored.
    void ScrollRows(int /*rows*/) override {}
    void ScrollPixels(int /*pixels*/, int /*row*/) override {}

private:
    QPointer<CRulerBar> m_bar;
};

// The same arrangement for the line bar, with the same shared lifetime. Here the caret position is
// a row, and vertical scrolling is passed on.
class LineRulerForView final : public ViewRuler {
public:
    explicit LineRulerForView(CLineBar* bar) : m_bar(bar) {}
    ~LineRulerForView() override { delete m_bar.data(); }
    QWidget* Widget() override { return m_bar.data(); }
    void RepaintNow() override
    {
        if (m_bar)
            m_bar->update();
    }
    void ReloadSettings() override
    {
        if (m_bar)
            m_bar->Measure();
    }
    void MarkCaret(int row) override
    {
        if (m_bar)
            m_bar->SetCurrentRowTicks(row);
    }
    void ScrollRows(int rows) override
    {
        if (m_bar)
            m_bar->ScrollRows(rows);
    }
    void ScrollPixels(int pixels, int offset) override
    {
        if (m_bar)
            m_bar->ScrollPixels(pixels, offset);
    }

private:
    QPointer<CLineBar> m_bar;
};

}  // namespace

// The parent must be the CTesmoView itself, since the bar takes its sizes, document and editor
// from it; for any other parent the result is null. The view becomes the bar's Qt parent, and the
// returned object deletes the bar when it goes.
std::unique_ptr<ViewRuler> CreateColumnRulerFor(ViewDocument& /*document*/, QWidget* parent)
{
    auto* view = qobject_cast<CTesmoView*>(parent);
    if (!view)
        return nullptr;
    return std::make_unique<ColumnRulerForView>(new CRulerBar(*view, view));
}

// Follows the same rule as CreateColumnRulerFor: null unless the parent is a CTesmoView.
std::unique_ptr<ViewRuler> CreateLineRulerFor(ViewDocument& /*document*/, QWidget* parent)
{
    auto* view = qobject_cast<CTesmoView*>(parent);
    if (!view)
        return nullptr;
    return std::make_unique<LineRulerForView>(new CLineBar(*view, view));
}
