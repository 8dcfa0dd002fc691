// The editing window's mouse: the caret and the selection by the left button, drag selection
// (timer 1 scrolls while the pointer is outside), the drag of a selection, the pointer's shape
// over links and the link click.

#include "editor/view/tesmo_ev_window.h"

#include "editor/document/tesmo_doc.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "shell/frame_shutdown_services.h"

#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Each string starts with a blank because OnMouseMove appends it directly to the link's text for
// the status line.
constexpr char16_t kMessageIdJump[] = u" のメールへジャンプ";
constexpr char16_t kOpenUrl[] = u" を開く";
constexpr char16_t kWriteMail[] = u" へメール作成";

}  // namespace

// The row is held at the row of the text's end: if the text ends in row 4, a pointer over row 9
// gives row 4. With the free cursor the column stays as pointed at; otherwise CellAtColumn settles
// it for that row.
TextCell CTesmoEV::CellUnderPoint(QPoint point) const
{
    TextCell cell = PointToColumnRow(point);
    const std::uint32_t len = Document().TextLength();
    cell.row = std::min(cell.row, int(RowOfOffset(len)));
    if (FreeCursor())
        return cell;
    return CellAtColumn(cell.column, cell.row, false);
}

// A nonzero beyond moves the offset one step on, the same rule OnLButtonDown uses for the anchor,
// so both ends of a drag are found alike.
void CTesmoEV::DragSelectTo(const TextCell& cell)
{
    int beyond = 0;
    std::uint32_t offset = OffsetFromColumnRow(cell.column, cell.row, &beyond, false);
    if (beyond != 0)
        StepForward(offset);
    ExtendSelection(offset, true, true);
}

void CTesmoEV::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        OnRButtonDown(event->modifiers(), event->position().toPoint());
        event->accept();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        OnMButtonDown(event->position().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    ResetAutoSaveCountdown();
    // The stored modifiers count as readable only while OnLButtonDown runs; the flag drops as soon
    // as it returns.
    m_eventModifiers = event->modifiers();
    m_modifiersReadable = true;
    OnLButtonDown(event->modifiers(), event->position().toPoint());
    m_modifiersReadable = false;
    event->accept();
}

void CTesmoEV::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no single button of its own, so the set of held buttons is passed on.
    OnMouseMove(event->buttons(), event->position().toPoint());
    event->accept();
}

void CTesmoEV::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    OnLButtonUp(event->modifiers(), event->position().toPoint());
    event->accept();
}

void CTesmoEV::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point)
{
    StopAutoScroll();
    setFocus(Qt::MouseFocusReason);
    m_lastPointer = point;
    // Read before SetCaret moves the caret, since a Shift click selects from here to the new cell.
    const TextCell old = m_caret;
    const TextCell cell = CellUnderPoint(point);
    int beyond = 0;
    std::uint32_t offset = OffsetFromColumnRow(cell.column, cell.row, &beyond, false);
    if (beyond != 0)
        StepForward(offset);
    // Both ends belong to the selection: with m_selStart 10 and m_selEnd 14, offsets 10 to 14 are
    // inside.
    const bool insideSelection
        = SelectionActive() && m_selKind == SelectionCharacters && offset >= m_selStart && offset <= m_selEnd;
    SetCaret(cell.column, cell.row, true, false);
    m_goal = cell;
    // Shift with an active selection of another kind falls to the last branch, which cancels that
    // selection and sets a new anchor.
    if ((modifiers & Qt::ShiftModifier) && (!SelectionActive() || m_selKind == SelectionCharacters)) {
        SelectFromTo(old, cell);
    } else if (EnableDragDropEdit != 0 && insideSelection) {
        // The selection is dragged out; nothing else follows the press.
        QMimeData source;
        PutSelectionInDataSource(source);
        const QString text = source.text();
        if (text.isEmpty())
            return;
        // The flag is up only during StartTextDrag, whose result is needed before the press can
        // finish. Moved goes on to DeleteKey, Cancelled drops the selection as a plain click
        // would, and any other result leaves it alone.
        m_dragging = true;
        const EditorInputNeighbours::DragResult result = InputNeighbours().StartTextDrag(*this, text);
        m_dragging = false;
        setFocus(Qt::OtherFocusReason);
        if (result == EditorInputNeighbours::DragResult::Moved)
            DeleteKey(1, false);
        else if (result == EditorInputNeighbours::DragResult::Cancelled)
            CancelSelection(true);
        return;
    } else {
        CancelSelection(true);
        // A box selection comes with box selections; until then Ctrl selects characters.
        m_selAnchor = offset;
        // Painted and moving ends start at the anchor, so nothing is selected until the pointer
        // moves.
        m_selPainted = offset;
        m_selMoving = offset;
        m_lineAnchorRow = -1;
    }
    // Only the Shift and plain presses get here. The flag and the timer last until OnLButtonUp
    // ends both.
    m_dragSelecting = true;
    Timers().SetTimer(EditorTimerDragSelect, EditorDragSelectMs);
}

void CTesmoEV::OnMouseMove(Qt::MouseButtons buttons, QPoint point)
{
    // Stored before the early return, so the position stays current during a middle-button scroll
    // too.
    m_lastPointer = point;
    if (m_middleScroll)
        return;
    const bool inside = viewport()->rect().contains(point);
    if (!inside) {
        viewport()->setCursor(Qt::ArrowCursor);
    } else {
        int beyond = 0;
        std::uint32_t offset = 0;
        // The unclamped cell is used here, not CellUnderPoint, which would turn a point below the
        // text into one on its last row.
        const TextCell cell = PointToColumnRow(point);
        offset = OffsetFromColumnRow(cell.column, cell.row, &beyond, false);
        const bool overSelection = SelectionActive() && offset >= m_selStart && offset <= m_selEnd && beyond == 0;
        EditorLink link;
        if (!SelectionActive() && beyond == 0 && Document().TextLength() != 0)
            link = InputNeighbours().LinkAt(*this, offset);
        if (EnableDragDropEdit != 0 && overSelection) {
            viewport()->setCursor(Qt::ArrowCursor);
        } else if (link.kind == EditorLinkKind::MessageId && EnableClickableMessageId != 0) {
            viewport()->setCursor(Qt::PointingHandCursor);
            InputNeighbours().SetStatusText(link.text + QString::fromUtf16(kMessageIdJump));
        } else if ((link.kind == EditorLinkKind::Url || link.kind == EditorLinkKind::MailAddress)
                   && ClickableUrlEmail != 0) {
            viewport()->setCursor(Qt::PointingHandCursor);
            InputNeighbours().SetStatusText(
                link.text + QString::fromUtf16(link.kind == EditorLinkKind::Url ? kOpenUrl : kWriteMail));
        } else {
            viewport()->setCursor(Qt::IBeamCursor);
            InputNeighbours().SetStatusText(QString());
        }
    }
    // The held button is checked as well as the flag, so a move without it never extends the
    // selection.
    if (m_dragSelecting && Document().TextLength() != 0 && (buttons & Qt::LeftButton)) {
        const TextCell cell = CellUnderPoint(point);
        SetCaret(cell.column, cell.row, false, false);
        DragSelectTo(cell);
    }
}

void CTesmoEV::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point)
{
    m_dragSelecting = false;
    Timers().KillTimer(EditorTimerDragSelect);
    // A plain press has cancelled the old selection, so one that is active now came from dragging,
    // and the release must not follow a link.
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && !SelectionActive())
        InputNeighbours().LinkClick(*this, CellUnderPoint(point));
}
