// The editing window's text drop target, the window's side of a drop (caret at the drop point,
// scrolling near the edges, moving or copying the text in) and the record of the drag's source.

#include "editor/view/tesmo_ole_drop_target_window.h"

#include "editor/document/tesmo_doc.h"
#include "platform/beep.h"
#include "shell/frame_shutdown_services.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The dragged text's format: plain text, which the clipboard's Unicode text becomes.
const QString kPlainText = u"text/plain"_s;

// Null data counts as no text, so the handlers that get a drag's data can pass it on unchecked and
// answer IgnoreAction.
bool OffersText(const QMimeData* data)
{
    return data && data->hasFormat(kPlainText);
}

// These two records are shared by the whole program: ScopedTextDrag sets them while a drag runs,
// and the drop target reads the source and reports its outcome through them. The QPointer turns
// null by itself if the source window is destroyed meanwhile.
QPointer<CTesmoEV> currentSource;
ScopedTextDrag::Outcome currentOutcome = ScopedTextDrag::Outcome::None;

}  // namespace

// ---- The window's side of a drop

CTesmoEV::DropTargetRegistration::DropTargetRegistration(CTesmoEV& window)
{
    // The target becomes a child of the window, so Qt deletes it with the window and no pointer to
    // it is kept here.
    new CTesmoOleDropTarget(window);
}

void CTesmoEV::MoveCaretToPoint(QPoint point, bool createCaret)
{
    const TextCell cell = CellUnderPoint(point);
    SetCaret(cell.column, cell.row, createCaret, true);
}

void CTesmoEV::StopDragScrollTimer()
{
    // The state is 0 when idle, 1 once DragScrollCheck has armed the timer and 2 when
    // DragScrollCheck may scroll at once. The timer is killed in state 1 alone.
    if (m_dragScrollState == 1)
        Timers().KillTimer(EditorTimerDragScroll);
    m_dragScrollState = 0;
}

void CTesmoEV::DragScrollCheck(QPoint point)
{
    // A point close to an edge stands for one beyond it, so that the view scrolls before the
    // pointer leaves the window.
    const int bottom = viewport()->height();
    if (point.x() < m_originX + m_charWidth)
        point.setX(-m_charWidth);
    // With a row height of 16 and a viewport 400 high, a pointer at y 395 is past 392 and is moved
    // to 432, two rows below the edge. A pointer already at 432 or lower keeps its own position.
    if (point.y() < m_originY + m_rowHeight / 2)
        point.setY(-2 * m_rowHeight);
    else if (point.y() > bottom - m_rowHeight / 2 && point.y() < bottom + 2 * m_rowHeight)
        point.setY(bottom + 2 * m_rowHeight);
    const TextCell cell = PointToColumnRow(point);
    // On 0 the pending timer is dropped, so a pointer that has come back from the edge leaves no
    // scroll waiting.
    if (ScrollToMakeVisible(cell.column, cell.row, -1) == 0) {
        StopDragScrollTimer();
        return;
    }
    if (m_dragScrollState == 2) {
        ScrollToMakeVisible(cell.column, cell.row, 0);
    } else if (m_dragScrollState == 0) {
        // The first check near an edge arms the timer instead of scrolling. Further checks in
        // state 1 do nothing, so a moving pointer does not restart the wait.
        Timers().SetTimer(EditorTimerDragScroll, EditorDragScrollArmMs);
        m_dragScrollState = 1;
    }
}

bool CTesmoEV::IsPointInSelection(QPoint point, bool rowsOnly) const
{
    if (!SelectionActive())
        return false;
    const TextCell cell = PointToColumnRow(point);
    if (m_selKind == SelectionBox) {
        TextCell first;
        TextCell last;
        ColumnRowOfOffset(m_selStart, first);
        ColumnRowOfOffset(m_selEnd, last);
        // The corners go through minimum and maximum because a box may run from right to left:
        // corners at column 12, row 3 and column 4, row 7 cover columns 4 to 12. With rowsOnly any
        // column of those rows will do.
        if (cell.row < std::min(first.row, last.row) || cell.row > std::max(first.row, last.row))
            return false;
        return rowsOnly
               || (cell.column >= std::min(first.column, last.column)
                   && cell.column <= std::max(first.column, last.column));
    }
    int beyond = 0;
    std::uint32_t offset = OffsetFromColumnRow(cell.column, cell.row, &beyond, false);
    if (beyond != 0)
        StepForward(offset);
    return offset >= m_selStart && offset <= m_selEnd;
}

// Takes the dragged selection out before DropText inserts the text at its new place, and sets the
// caret to the same spot in the shortened text. On false DropText inserts nothing.
bool CTesmoEV::RemoveDraggedSelection()
{
    int gap = 0;
    std::uint32_t drop = CaretOffset(&gap, false);
    if (gap != 0 && Document().Text().CharAt(drop) != UnitCr)
        StepForward(drop);
    if (m_selKind == SelectionBox) {
        // Moving a box comes with box selections; a drop into its range is refused as before.
        if (drop >= m_selStart && drop <= m_selEnd)
            platform::RefusalBeep();
        return false;
    }
    // Both ends count as inside, since text moved to its own start or end would stay where it is.
    if (drop >= m_selStart && drop <= m_selEnd)
        return false;
    const std::uint32_t start = m_selStart;
    // The length is measured around DeleteKey instead of being taken from the selection's ends, so
    // the shift below matches what was really removed.
    const std::uint32_t before = Document().TextLength();
    DeleteKey(1, true);
    const std::uint32_t removed = before - Document().TextLength();
    if (removed == 0)
        return false;
    // A drop behind the selection moves up by the removed length: with a selection from 10 to 15
    // and a drop at 20, the caret belongs at 15. A drop at 4 stays at 4.
    if (drop > start) {
        if (drop < removed)
            return false;
        drop -= removed;
    }
    TextCell cell;
    ColumnRowOfOffset(drop, cell);
    SetCaret(cell.column, cell.row, true, false);
    return true;
}

// Inserts at the caret, which the caller must have placed at the drop point. A null moveSource
// means a copy: a selection here is then cancelled without its text being deleted. The answer
// tells whether the document's length changed.
bool CTesmoEV::DropText(const QString& text, CTesmoEV* moveSource)
{
    if (IsEditRefused() || text.isEmpty())
        return false;
    if (moveSource && moveSource != this && !SelectionActive() && moveSource->SelectionActive()) {
        // A split view of the same document: its selection is this window's to remove.
        m_selActive = 1;
        m_selKind = moveSource->m_selKind;
        m_selStart = moveSource->m_selStart;
        m_selEnd = moveSource->m_selEnd;
        m_selAnchor = m_selStart;
        m_selPainted = m_selStart;
    }
    // The range was copied above first; the source window must not keep offsets that the removal
    // below makes stale.
    if (moveSource && moveSource != this)
        moveSource->CancelSelection(true);
    if (SelectionActive()) {
        if (moveSource && !RemoveDraggedSelection()) {
            CancelSelection(true);
            return false;
        }
        CancelSelection(true);
    }
    const std::uint32_t before = Document().TextLength();
    InsertTextAtCaret(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
    return Document().TextLength() != before;
}

// ---- The drop target

CTesmoOleDropTarget::CTesmoOleDropTarget(CTesmoEV& window)
    : QObject(&window), m_window(window), m_viewport(window.viewport())
{
    window.setAcceptDrops(true);
    m_viewport->setAcceptDrops(true);
    m_viewport->installEventFilter(this);
}

Qt::DropAction CTesmoOleDropTarget::EffectFor(Qt::KeyboardModifiers modifiers) const
{
    if (modifiers & Qt::ControlModifier)
        return Qt::CopyAction;
    // Text from another program is copied whatever the keys say, and the pointer tells so.
    return ScopedTextDrag::CurrentSource() ? Qt::MoveAction : Qt::CopyAction;
}

Qt::DropAction CTesmoOleDropTarget::OnDragEnter(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!OffersText(data))
        return Qt::IgnoreAction;
    m_window.MoveCaretToPoint(point, true);
    m_window.ShowCaret();
    m_window.setFocus(Qt::OtherFocusReason);
    m_window.StopDragScrollTimer();
    return EffectFor(modifiers);
}

Qt::DropAction CTesmoOleDropTarget::OnDragOver(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!OffersText(data))
        return Qt::IgnoreAction;
    // A drag over the text counts as typing: the composition is not auto-saved under it.
    ResetAutoSaveCountdown();
    m_window.SetDropCaret(true);
    m_window.MoveCaretToPoint(point, false);
    m_window.ShowCaret();
    return EffectFor(modifiers);
}

Qt::DropAction CTesmoOleDropTarget::OnDragScroll(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!OffersText(data))
        return Qt::IgnoreAction;
    m_window.DragScrollCheck(point);
    return EffectFor(modifiers);
}

void CTesmoOleDropTarget::OnDragLeave()
{
    m_window.SetDropCaret(false);
    m_window.HideCaret();
    m_window.StopDragScrollTimer();
}

Qt::DropAction CTesmoOleDropTarget::OnDrop(const QMimeData* data, Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!OffersText(data))
        return Qt::IgnoreAction;
    m_window.SetDropCaret(false);
    m_window.StopDragScrollTimer();
    CTesmoEV* source = ScopedTextDrag::CurrentSource();
    // A drop onto the dragged selection changes nothing, with or without Ctrl. The action returned
    // is a copy, but the reported outcome makes Result answer Cancelled.
    if (source == &m_window && m_window.IsPointInSelection(point, false)) {
        ScopedTextDrag::Report(ScopedTextDrag::Outcome::OntoSelection);
        return Qt::CopyAction;
    }
    const QString text = data->text();
    // Windows are compared by document, so a drag between two views of one document is a move,
    // while a drag to another document copies.
    const bool move = !(modifiers & Qt::ControlModifier) && source && &source->Document() == &m_window.Document();
    m_window.MoveCaretToPoint(point, true);
    m_window.DropText(text, move ? source : nullptr);
    if (move) {
        // The source must not delete its selection afterwards: DropText has either moved the text
        // already or left it in place.
        ScopedTextDrag::Report(ScopedTextDrag::Outcome::MovedByTarget);
        return Qt::MoveAction;
    }
    return Qt::CopyAction;
}

// Handled drag events answer true, which keeps them from the viewport's own handling.
bool CTesmoOleDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const Qt::DropAction action = OnDragEnter(enter->mimeData(), enter->modifiers(), enter->position().toPoint());
        if (action == Qt::IgnoreAction) {
            enter->ignore();
        } else {
            enter->setDropAction(action);
            enter->accept();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const QPoint point = move->position().toPoint();
        // Scrolling comes before the caret is placed, so that OnDragOver finds the cell in the
        // text as it then stands.
        OnDragScroll(move->mimeData(), move->modifiers(), point);
        const Qt::DropAction action = OnDragOver(move->mimeData(), move->modifiers(), point);
        if (action == Qt::IgnoreAction) {
            move->ignore();
        } else {
            move->setDropAction(action);
            move->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const Qt::DropAction action = OnDrop(drop->mimeData(), drop->modifiers(), drop->position().toPoint());
        if (action == Qt::IgnoreAction) {
            drop->ignore();
        } else {
            drop->setDropAction(action);
            drop->accept();
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- The drag's source

ScopedTextDrag::ScopedTextDrag(CTesmoEV& source) : m_previous(currentSource), m_previousOutcome(currentOutcome)
{
    currentSource = &source;
    currentOutcome = Outcome::None;
}

// Putting the earlier values back, not clearing them, keeps the record of an outer drag whole when
// drags nest.
ScopedTextDrag::~ScopedTextDrag()
{
    currentSource = m_previous;
    currentOutcome = m_previousOutcome;
}

CTesmoEV* ScopedTextDrag::CurrentSource()
{
    return currentSource.data();
}

void ScopedTextDrag::Report(Outcome outcome)
{
    currentOutcome = outcome;
}

// The target's report goes before the action Qt returns. A move completed by the target arrives as
// MoveAction too, and taken as Moved it would make the source delete its selection a second time.
EditorInputNeighbours::DragResult ScopedTextDrag::Result(Qt::DropAction performed) const
{
    using DragResult = EditorInputNeighbours::DragResult;
    switch (currentOutcome) {
    case Outcome::MovedByTarget:
        return DragResult::Copied;
    case Outcome::OntoSelection:
        return DragResult::Cancelled;
    case Outcome::None:
        break;
    }
    if (performed == Qt::MoveAction)
        return DragResult::Moved;
    return performed == Qt::CopyAction ? DragResult::Copied : DragResult::Cancelled;
}

EditorInputNeighbours::DragResult RunEditorTextDrag(CTesmoEV& source, const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    QDrag drag(&source);
    drag.setMimeData(data);
    // The record must exist before exec, which returns after the drop has been handled, and must
    // still live when Result reads the outcome.
    const ScopedTextDrag record(source);
    const Qt::DropAction performed = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    return record.Result(performed);
}
