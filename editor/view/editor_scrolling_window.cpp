// The editing window's scrolling: the scroll bars, scroll requests from the bars and from the
// keys, making a cell visible, and the window's timers (drag selection, the key-hold scroll, the
// drag-scroll arming).

#include "editor/view/tesmo_ev_window.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/shared_controls_widgets.h"
#include "platform/beep.h"

#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

int SettingInRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

int AutoScrollSteps()
{
    return SettingInRange(AutoScrollCount, 1, 60, 5);
}
int LinesPerRepeatScroll()
{
    return SettingInRange(ScrollLineCount, 1, 10, 2);
}

// A wheel notch in the wheel's units; the pointer's distance from the middle-button origin that
// still scrolls nothing.
constexpr int kWheelNotch = 120;
constexpr int kAutoScrollDeadPixels = 4;

// The one marker of the middle-button scroll in the process.
QPointer<CWheelOrgWnd>& AutoScrollOrigin()
{
    static QPointer<CWheelOrgWnd> origin;
    return origin;
}

}  // namespace

platform::WindowTimers& CTesmoEV::Timers()
{
    if (!m_timers)
        m_timers = std::make_unique<platform::WindowTimers>([this](int id) { OnTimer(id); });
    return *m_timers;
}

// ---- Scroll bars

void CTesmoEV::UpdateScrollBars(int /*width*/, int /*height*/)
{
    const QSignalBlocker blockVertical(verticalScrollBar());
    const QSignalBlocker blockHorizontal(horizontalScrollBar());
    const int rows = int(Document().RowCount());
    const int rest = SettingInRange(InputRestLineCount, 0, 10, 0);
    const int inputRows = m_visibleRows >= rest ? m_visibleRows - rest : m_visibleRows;
    QScrollBar* vertical = verticalScrollBar();
    if (rows + 1 > inputRows) {
        m_vBarShown = true;
        if (OldTypeScroll != 0) {
            m_vScrollMax = rows - inputRows + 1;
            vertical->setPageStep(std::max(1, inputRows));
        } else {
            m_vScrollMax = std::max(0, rows - SettingInRange(LastPageLcount, 0, 20, 2) + 1);
            vertical->setPageStep(std::max(1, std::min(inputRows, m_vScrollMax)));
        }
        vertical->setRange(0, m_vScrollMax);
        vertical->setValue(m_topRow);
        vertical->setEnabled(true);
    } else {
        // Every row fits: the bar stays on the screen, so the text keeps its width; its requests
        // move the caret. A position above 0 (the text shrank after scrolling) stays until an
        // upward request.
        m_vBarShown = false;
        m_vScrollMax = rows;
        vertical->setRange(0, OldTypeScroll != 0 ? 1 : 0);
        vertical->setValue(0);
        vertical->setPageStep(1);
        vertical->setEnabled(OldTypeScroll != 0);
    }
    const int columns = MaxColumn() + 1;
    QScrollBar* horizontal = horizontalScrollBar();
    if (columns <= m_visibleColumns) {
        m_hScrollMax = 0;
        m_hScroll = 0;
        horizontal->setRange(0, 0);
    } else {
        m_hScrollMax = OldTypeScroll != 0 ? columns - m_visibleColumns : columns;
        horizontal->setPageStep(std::max(1, std::min(columns, m_visibleColumns)));
        horizontal->setRange(0, OldTypeScroll != 0 ? m_hScrollMax : columns - m_visibleColumns);
        horizontal->setValue(m_hScroll);
    }
    // The horizontal bar coming or going changes the text area's height: the area is laid out
    // now, and the resize that follows counts the visible rows again and sets the bars for them.
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded && horizontal->isVisibleTo(this) != (m_hScrollMax > 0))
        setViewportMargins(viewportMargins());
}

void CTesmoEV::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The bars' own actions arrive as scroll requests (OnScrollBarAction); a value set from
    // outside (a test, an accessibility client) moves the text the same way.
    if (verticalScrollBar()->value() != m_topRow && m_vBarShown)
        ScrollVertically(ScrollThumbPosition, verticalScrollBar()->value());
    if (horizontalScrollBar()->value() != m_hScroll)
        OnHScroll(ScrollThumbPosition, horizontalScrollBar()->value());
}

void CTesmoEV::SetUpInput()
{
    // The pointer's shape follows links without a button held.
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollBarAction(Qt::Vertical, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollBarAction(Qt::Horizontal, action); });
}

void CTesmoEV::OnScrollBarAction(Qt::Orientation orientation, int action)
{
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = ScrollLineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = ScrollLineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = ScrollPageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = ScrollPageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = ScrollTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = ScrollBottom;
        break;
    case QAbstractSlider::SliderMove:
        code = ScrollThumbTrack;
        break;
    default:
        return;
    }
    const int position = bar->sliderPosition();
    if (orientation == Qt::Vertical) {
        OnVScroll(code, position);
        bar->setSliderPosition(m_vBarShown ? m_topRow : 0);
    } else {
        OnHScroll(code, position);
        bar->setSliderPosition(m_hScroll);
    }
}

// ---- Vertical scrolling

void CTesmoEV::OnVScroll(int code, int position)
{
    ScrollVertically(code, position);
}

void CTesmoEV::ScrollVertically(int code, int position)
{
    const int pos = m_topRow;
    const int max = m_vScrollMax;
    const int page = std::max(0, (viewport()->height() - m_originY) / m_rowHeight);
    if (max < 1 && pos == 0)
        return;
    int d = 0;
    if (m_vBarShown) {
        switch (code) {
        case ScrollLineUp:
            d = -std::min(1, pos);
            break;
        case ScrollLineDown:
            d = std::min(1, max - pos);
            break;
        case ScrollPageUp:
            d = -std::min(page, pos);
            break;
        case ScrollPageDown:
            d = std::min(page, max - pos);
            break;
        case ScrollThumbPosition:
        case ScrollThumbTrack:
            d = std::clamp(position, 0, max) - pos;
            break;
        case ScrollTop:
            d = -pos;
            break;
        case ScrollBottom:
            d = max - pos;
            break;
        default:
            break;
        }
    } else if (pos == 0) {
        // Every row fits: the request moves the caret instead. A thumb request carries a
        // position, not a key, and does nothing.
        int key = 0;
        switch (code) {
        case ScrollLineUp:
            key = KeyUp;
            break;
        case ScrollLineDown:
            key = KeyDown;
            break;
        case ScrollPageUp:
            key = KeyPageUp;
            break;
        case ScrollPageDown:
            key = KeyPageDown;
            break;
        case ScrollTop:
            key = KeyHome;
            break;
        case ScrollBottom:
            key = KeyEnd;
            break;
        default:
            return;
        }
        OnKeyDown(key, 1, false);
        return;
    } else {
        // The text shrank after scrolling: only upward requests move it back.
        switch (code) {
        case ScrollLineUp:
            d = -1;
            break;
        case ScrollPageUp:
            d = -std::min(page, pos);
            break;
        case ScrollThumbPosition:
            d = position >= 0 && position < pos ? position - pos : 0;
            break;
        case ScrollTop:
            d = -pos;
            break;
        default:
            break;
        }
    }
    if (d != 0)
        ApplyVerticalScroll(d);
}

bool CTesmoEV::ScrollForReading(int direction, int count, bool page)
{
    const int rows = int(Document().RowCount());
    bool possible = true;
    switch (direction) {
    case ScrollLineDown:
        possible = m_topRow + m_visibleRows - 1 < rows;
        break;
    case ScrollLineUp:
        possible = m_topRow != 0;
        break;
    case ScrollTop:
    case ScrollBottom: {
        const int before = m_topRow;
        ScrollVertically(direction, 0);
        return m_topRow != before || OldTypeScroll != 0;
    }
    default:
        return true;
    }
    // At the edge nothing moves, so that the reader goes on to the next message.
    if (!possible)
        return false;
    int steps = 0;
    if (page)
        steps = count < m_visibleRows - 1 ? m_visibleRows - count : 1;
    else
        steps = m_visibleRows >= 3 && count >= m_visibleRows ? m_visibleRows - 1 : count;
    steps = std::max(steps, 1);
    const int before = m_topRow;
    if (FastViewScroll != 0) {
        const int target = direction == ScrollLineDown ? m_topRow + steps : m_topRow - steps;
        ScrollVertically(ScrollThumbPosition, target);
    } else {
        for (int step = 0; step < steps; ++step)
            ScrollVertically(direction, 0);
    }
    return m_topRow != before;
}

void CTesmoEV::ApplyVerticalScroll(int d)
{
    m_topRow += d;
    const bool slide = std::abs(d) < m_visibleRows && Document().UseSmoothScroll() && viewport()->isVisible();
    if (slide)
        SmoothScrollRows(d);
    {
        const QSignalBlocker block(verticalScrollBar());
        verticalScrollBar()->setValue(m_vBarShown ? m_topRow : 0);
    }
    // Rows are painted from the top row, so the whole text area is drawn again; the caret and
    // the selection follow in the same paint. After a slide every pixel is already in place.
    if (!slide)
        viewport()->update();
    if (m_host)
        m_host->VerticallyScrolled(d);
}

// ---- Smooth scrolling

void CTesmoEV::SmoothScrollRows(int d)
{
    const int unit = SettingInRange(SmoothPixUnit, 1, 100, 2);
    const QRect area(0, m_originY, viewport()->width(), viewport()->height() - m_originY);
    // The rows start where they were before the top row moved and slide towards their place.
    // What was waiting to be painted is painted first: the steps move the pixels on the screen.
    m_smoothRemainder = d * m_rowHeight;
    viewport()->repaint();
    while (m_smoothRemainder != 0) {
        const int step = std::min(unit, std::abs(m_smoothRemainder));
        const int dy = m_smoothRemainder > 0 ? -step : step;
        m_smoothRemainder += dy;
        // The pixels that stay are moved; the strip that comes into view is painted at once,
        // with the rows offset by the remainder.
        viewport()->scroll(0, dy, area);
        const QRect exposed
            = dy < 0 ? QRect(0, area.bottom() + 1 + dy, area.width(), -dy) : QRect(0, area.top(), area.width(), dy);
        viewport()->repaint(exposed);
        if (m_host)
            m_host->SmoothScrollStep(dy, m_smoothRemainder);
    }
}

void CTesmoEV::ScrollLines(int direction, bool repeat, int count)
{
    const int n = count > 0 ? count : repeat ? LinesPerRepeatScroll() : 1;
    const int target = std::clamp(m_topRow + (direction == 1 ? n : -n), 0, std::max(0, m_vScrollMax));
    ScrollVertically(ScrollThumbPosition, target);
}

// ---- Horizontal scrolling

void CTesmoEV::OnHScroll(int code, int position)
{
    if (IsVariablePitch()) {
        OnHScrollVariable(code, position);
        return;
    }
    const int hmax = m_hScrollMax;
    if (hmax <= 0)
        return;
    const int hpos = m_hScroll;
    int target = hpos;
    switch (code) {
    case ScrollLineUp:
        target = hpos - std::min(10, hpos);
        break;
    case ScrollLineDown: {
        int limit = hmax;
        if (OldTypeScroll == 0 && MaxColumn() + 1 > m_visibleColumns)
            limit = hmax - m_visibleColumns + 1;
        target = std::max(hpos, std::min(hpos + 10, limit));
        break;
    }
    case ScrollPageUp:
        target = hpos - m_visibleColumns;
        break;
    case ScrollPageDown:
        target = hpos + m_visibleColumns;
        break;
    case ScrollThumbPosition:
    case ScrollThumbTrack:
        target = position;
        break;
    case ScrollTop:
        target = 0;
        break;
    case ScrollBottom:
        target = hmax;
        break;
    default:
        return;
    }
    target = std::clamp(target, 0, hmax);
    if (target == hpos)
        return;
    m_hScroll = target;
    {
        const QSignalBlocker block(horizontalScrollBar());
        horizontalScrollBar()->setValue(m_hScroll);
    }
    viewport()->update();
    if (m_host)
        m_host->HorizontallyScrolled();
}

// ---- Making a cell visible

int CTesmoEV::ScrollToMakeVisible(int column, int row, int mode)
{
    int dh = 0;
    if (m_hScrollMax == 0) {
        m_hScroll = 0;
    } else if (IsVariablePitch()) {
        dh = std::clamp(HScrollDeltaVariable(column, row), -m_hScroll, m_hScrollMax - m_hScroll);
    } else if (m_visibleColumns >= 1 && (column < m_hScroll || column > m_hScroll + m_visibleColumns)) {
        if (column > m_hScroll)
            dh = std::min(std::max(column + 2 - m_hScroll - m_visibleColumns, 10), m_hScrollMax - m_hScroll);
        else
            dh = std::max(-(m_hScroll - column + 10), -m_hScroll);
    }
    int dv = 0;
    const int rest = SettingInRange(InputRestLineCount, 0, 10, 0);
    const int inputRows = m_visibleRows >= rest ? m_visibleRows - rest : m_visibleRows;
    if (m_vScrollMax == 0) {
        if (m_topRow != 0) {
            const int rows = -m_topRow;
            m_topRow = 0;
            viewport()->update();
            if (m_host)
                m_host->VerticallyScrolled(rows);
        }
    } else if (inputRows != 0 && (row < m_topRow || row >= m_topRow + inputRows)) {
        if (row < m_topRow)
            dv = -std::min(m_topRow - row, m_topRow);
        else
            dv = std::max(0, std::min(row - m_topRow - inputRows + 1, m_vScrollMax - m_topRow));
    }
    if (dh == 0 && dv == 0)
        return 0;
    if (mode == -1)
        return 1;
    if (mode == KeyPageUp || mode == KeyPageDown) {
        OnVScroll(mode == KeyPageUp ? ScrollPageUp : ScrollPageDown, 0);
        return 1;
    }
    if (dv != 0)
        OnVScroll(ScrollThumbPosition, m_topRow + dv);
    if (dh != 0)
        OnHScroll(ScrollThumbPosition, m_hScroll + dh);
    return 1;
}

// ---- Automatic scrolling and the timers

int CTesmoEV::StopAutoScroll()
{
    if (m_autoScrollDirection == 0 && !m_middleScroll)
        return 0;
    Timers().KillTimer(EditorTimerAutoScroll);
    const bool middle = m_middleScroll;
    m_autoScrollDirection = 0;
    m_middleScroll = false;
    ShowCaret();
    if (middle) {
        delete AutoScrollOrigin().data();
        viewport()->releaseMouse();
        viewport()->setCursor(Qt::IBeamCursor);
    }
    return 1;
}

// ---- The wheel and the middle button

QWidget* CTesmoEV::AutoScrollOriginWindow()
{
    return AutoScrollOrigin().data();
}

void CTesmoEV::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(event->modifiers(), event->angleDelta().y(), event->position().toPoint());
    event->accept();
}

void CTesmoEV::OnMouseWheel(Qt::KeyboardModifiers /*modifiers*/, int delta, QPoint /*point*/)
{
    // A turn the other way starts counting afresh.
    if ((delta > 0 && m_wheelRemainder < 0) || (delta < 0 && m_wheelRemainder > 0))
        m_wheelRemainder = 0;
    m_wheelRemainder += delta;
    const int notches = m_wheelRemainder / kWheelNotch;
    if (notches == 0)
        return;
    m_wheelRemainder -= notches * kWheelNotch;
    if (StopAutoScroll() != 0) {
        m_wheelRemainder = 0;
        return;
    }
    const int rows = std::abs(notches) * WheelLineCount;
    if (rows > 0)
        ScrollLines(notches < 0 ? 1 : 0, false, rows);
}

void CTesmoEV::OnMButtonDown(QPoint point)
{
    if (StopAutoScroll() != 0)
        return;
    m_autoScrollSpeed = 0;
    m_autoScrollOrigin = point;
    m_lastPointer = point;
    m_middleScroll = true;
    HideCaret();
    Timers().SetTimer(EditorTimerAutoScroll, SettingInRange(WheelScrollMS, 10, 300, 30));
    delete AutoScrollOrigin().data();
    auto* origin = new CWheelOrgWnd(this);
    AutoScrollOrigin() = origin;
    origin->ShowAt(viewport()->mapToGlobal(point));
    viewport()->setCursor(Qt::SizeVerCursor);
    viewport()->grabMouse(Qt::SizeVerCursor);
}

void CTesmoEV::AutoScrollTick()
{
    const int d = m_lastPointer.y() - m_autoScrollOrigin.y();
    if (std::abs(d) <= kAutoScrollDeadPixels)
        return;
    const int r = std::abs(d) / std::max(1, m_rowHeight);
    int step = 1;
    if (r < 6) {
        // Near the origin the text creeps: one row every fifth tick.
        if (m_autoScrollSpeed != 0 && r < 2 && m_autoScrollSpeed < 5) {
            ++m_autoScrollSpeed;
            return;
        }
        m_autoScrollSpeed = 0;
    } else {
        step = r >= 14 ? 6 : (r - 6) / 2 + 2;
    }
    ++m_autoScrollSpeed;
    ScrollLines(d > 0 ? 1 : 0, false, step);
}

void CTesmoEV::StartDragScrollTimer()
{
    m_dragScrollState = 0;
    Timers().SetTimer(EditorTimerDragScroll, EditorDragScrollArmMs);
}

void CTesmoEV::OnTimer(int id)
{
    if (id == EditorTimerDragSelect) {
        if (!m_dragSelecting || Document().TextLength() == 0 || viewport()->rect().contains(m_lastPointer))
            return;
        // The pointer left the text: the cell beyond the edge is scrolled into view and selected.
        const TextCell cell = CellUnderPoint(m_lastPointer);
        ScrollToMakeVisible(cell.column, cell.row, 0);
        SetCaret(cell.column, cell.row, false, true);
        DragSelectTo(cell);
        return;
    }
    if (id == EditorTimerAutoScroll) {
        if (m_autoScrollDirection != 0 && !m_middleScroll) {
            const int key = m_autoScrollDirection;
            for (int step = 0; step < AutoScrollSteps(); ++step) {
                const int oldRow = m_caret.row;
                TextCell target;
                ComputeCaretMove(key, FreeCursor(), m_caret.column, m_caret.row, target, true);
                SetCaret(target.column, target.row, false, false);
                HideCaret();
                if (AutoScrollBreak != 0) {
                    const int low = std::min(oldRow, target.row);
                    const int high = std::max(oldRow, target.row);
                    bool marked = false;
                    for (int r = low + 1; r <= high && !marked; ++r)
                        marked = IsRowLineMarked(std::uint32_t(r));
                    if (marked) {
                        StopAutoScroll();
                        platform::RefusalBeep();
                        return;
                    }
                }
                if (target.row == oldRow)
                    break;
            }
        } else if (!m_middleScroll) {
            Timers().KillTimer(EditorTimerAutoScroll);
        }
        if (m_middleScroll)
            AutoScrollTick();
        return;
    }
    if (id == EditorTimerDragScroll) {
        m_dragScrollState = 2;
        Timers().KillTimer(EditorTimerDragScroll);
    }
}
