#include "views/list/reg_list.h"
// The thread drag: with thread editing on, a message dragged inside the list is dropped on the
// message it answers. The drag keeps to the list: its image follows the cursor, the row under it
// shows the drop highlight, and near an edge the list scrolls a line every tick of timer 16. A
// right click or Escape cancels it; released outside the rows nothing moves (a message moved to a
// folder this way would leave its thread edit undone).

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/system_helpers.h"
#include "platform/beep.h"
#include "platform/window_timers.h"
#include "resources/string_ids.h"
#include "shell/main_frame.h"
#include "views/list/message_list_model.h"
#include "views/tree/folder_tree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// How much of the dragged row's picture covers what lies under it.
constexpr double kDragImageOpacity = 0.45;

}  // namespace

// Watches the viewport's mouse and the list's keys for the thread drag; the list's own handling
// goes on unless a drag takes the event.
class ThreadDragWatcher : public QObject {
public:
    explicit ThreadDragWatcher(CRegList& list) : QObject(&list), list_(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &list_)
            return event->type() == QEvent::KeyPress && OnKey(*static_cast<QKeyEvent*>(event));
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return OnPress(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return OnMove(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return OnRelease(*static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool OnKey(const QKeyEvent& key)
    {
        if (key.key() == Qt::Key_Escape && list_.IsThreadDragging())
            list_.EndThreadDrag();
        return false;
    }
    bool OnPress(const QMouseEvent& mouse)
    {
        if (mouse.button() == Qt::RightButton && list_.IsThreadDragging()) {
            list_.EndThreadDrag();
            return true;
        }
        if (mouse.button() == Qt::LeftButton) {
            pressedAt_ = mouse.position().toPoint();
            pressedRow_ = list_.indexAt(pressedAt_).row();
        }
        return false;
    }
    bool OnMove(const QMouseEvent& mouse)
    {
        const QPoint at = mouse.position().toPoint();
        if (list_.IsThreadDragging()) {
            list_.MoveThreadDrag(at);
            return true;
        }
        // A drag starts once the held button has gone far enough from the row it pressed.
        if (!mouse.buttons().testFlag(Qt::LeftButton) || pressedRow_ < 0 || EnableThreadChange == 0
            || ThreadViewFlag == 0 || (at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return false;
        const int row = pressedRow_;
        pressedRow_ = -1;
        if (!list_.BeginThreadDrag(row, pressedAt_))
            return true;
        list_.MoveThreadDrag(at);
        return true;
    }
    bool OnRelease(const QMouseEvent& mouse)
    {
        pressedRow_ = -1;
        if (mouse.button() != Qt::LeftButton || !list_.IsThreadDragging())
            return false;
        list_.ReleaseThreadDrag(mouse.position().toPoint());
        return true;
    }

    CRegList& list_;
    QPoint pressedAt_;
    int pressedRow_ = -1;
};

void CRegList::WatchThreadDrag()
{
    auto* watcher = new ThreadDragWatcher(*this);
    viewport()->installEventFilter(watcher);
    installEventFilter(watcher);
}

bool CRegList::BeginThreadDrag(int row, const QPoint& grabbedAt)
{
    leftButton_ = 0;
    if (EnableThreadChange == 0 || ThreadViewFlag == 0 || row < 0 || row >= rowCount_)
        return false;
    if (GetSelectedCount() != 1 || IsBusy(0) != 0) {
        platform::RefusalBeep();
        return false;
    }
    draggingFlag_ = 1;
    draggedRow_ = row;
    // The image is the dragged row as it shows, half see-through so that the row under it (the
    // drop target with its highlight) stays readable.
    const QModelIndex first = model_->index(row, 0);
    const QRect rowRect(0, visualRect(first).top(), viewport()->width(), visualRect(first).height());
    const QPixmap rowPicture = viewport()->grab(rowRect);
    QPixmap faded(rowPicture.size());
    faded.setDevicePixelRatio(rowPicture.devicePixelRatio());
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setOpacity(kDragImageOpacity);
        painter.drawPixmap(0, 0, rowPicture);
    }
    auto* image = new QLabel(viewport());
    image->setPixmap(faded);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->resize(rowRect.size());
    dragImage_ = image;
    dragHotSpot_ = grabbedAt - rowRect.topLeft();
    dragCursor_ = grabbedAt;
    dragImage_->move(grabbedAt - dragHotSpot_);
    dragImage_->show();
    return true;
}

void CRegList::MoveThreadDrag(const QPoint& at)
{
    if (draggingFlag_ == 0)
        return;
    dragCursor_ = at;
    Timers().KillTimer(kDragScrollTimerId);
    const QPoint inList = viewport()->mapTo(this, at);
    const QRect client = rect();
    if (client.width() >= 2 && client.height() >= 2
        && (inList.y() >= client.height() - kDragScrollBottomZone || inList.y() < kDragScrollTopZone
            || inList.x() >= client.width() - kDragScrollSideZone || inList.x() < kDragScrollSideZone))
        Timers().SetTimer(kDragScrollTimerId, kDragScrollIntervalMs);
    if (dragImage_ != nullptr)
        dragImage_->move(at - dragHotSpot_);
    const QModelIndex under = indexAt(at);
    const int row = under.isValid() && under.row() < rowCount_ ? under.row() : -1;
    viewport()->setCursor(row >= 0 ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    if (row == dropTargetRow_)
        return;
    const int previous = dropTargetRow_;
    dropTargetRow_ = row;
    if (previous >= 0)
        model_->RowChanged(previous);
    if (row >= 0)
        model_->RowChanged(row);
}

void CRegList::ReleaseThreadDrag(const QPoint& at)
{
    if (draggingFlag_ == 0)
        return;
    const QModelIndex under = indexAt(at);
    const int row = under.isValid() && under.row() < rowCount_ ? under.row() : -1;
    const QPoint global = viewport()->mapToGlobal(at);
    EndThreadDrag();
    if (row >= 0) {
        DropOnRow(row);
        return;
    }
    for (QWidget* widget = QApplication::widgetAt(global); widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<CFolderTree*>(widget) != nullptr) {
            MessageBoxByStringId(ThreadDragToFolderStringId, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    platform::RefusalBeep();
}

bool CRegList::DragAutoScroll()
{
    const QPoint inList = viewport()->mapTo(this, dragCursor_);
    const QRect client = rect();
    QScrollBar* bar = nullptr;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    if (inList.y() >= client.height() - kDragScrollBottomZone) {
        bar = verticalScrollBar();
        action = QAbstractSlider::SliderSingleStepAdd;
    } else if (inList.y() < kDragScrollTopZone) {
        bar = verticalScrollBar();
        action = QAbstractSlider::SliderSingleStepSub;
    } else if (inList.x() >= client.width() - kDragScrollSideZone) {
        bar = horizontalScrollBar();
        action = QAbstractSlider::SliderSingleStepAdd;
    } else if (inList.x() < kDragScrollSideZone) {
        bar = horizontalScrollBar();
        action = QAbstractSlider::SliderSingleStepSub;
    } else {
        return false;
    }
    if (dragImage_ != nullptr)
        dragImage_->hide();
    bar->triggerAction(action);
    if (dragImage_ != nullptr) {
        dragImage_->move(dragCursor_ - dragHotSpot_);
        dragImage_->show();
    }
    return true;
}

void CRegList::EndThreadDrag()
{
    if (draggingFlag_ == 0)
        return;
    Timers().KillTimer(kDragScrollTimerId);
    draggingFlag_ = 0;
    viewport()->unsetCursor();
    if (dragImage_ != nullptr) {
        dragImage_->hide();
        dragImage_->deleteLater();
        dragImage_ = nullptr;
    }
    const int previous = dropTargetRow_;
    dropTargetRow_ = -1;
    if (previous >= 0 && previous < rowCount_)
        model_->RowChanged(previous);
}
