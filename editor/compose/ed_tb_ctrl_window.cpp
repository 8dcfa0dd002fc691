#include "editor/compose/ed_tb_ctrl_window.h"

#include <QAction>
#include <QLayout>
#include <QMouseEvent>

CEdTBCtrl::CEdTBCtrl(int id, int command, const QString& caption, const QIcon& normal, const QIcon& marked,
                     QWidget* parent)
    : QToolBar(parent), command_(command), normal_(normal), markedIcon_(marked.isNull() ? normal : marked)
{
    setObjectName(QString::number(id));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(12, 12));
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setContentsMargins(0, 0, 0, 0);
    // One button that fills the place of the classic one: no margins of a bar around it.
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    // The classic buttons it replaces are in the tab order; the flat one is reached by its key.
    setFocusPolicy(Qt::NoFocus);
    button_ = addAction(normal_, caption);
    button_->setObjectName(QString::number(command));
    connect(button_, &QAction::triggered, this, [this] { emit CommandChosen(command_); });
    // The button's own presses reach the bar too: a right press on it is the bar's.
    if (QWidget* widget = widgetForAction(button_))
        widget->installEventFilter(this);
}

void CEdTBCtrl::SetMarked(bool marked)
{
    if (marked == marked_)
        return;
    marked_ = marked;
    button_->setIcon(marked ? markedIcon_ : normal_);
}

void CEdTBCtrl::SetCaption(const QString& caption)
{
    button_->setText(caption);
}

void CEdTBCtrl::OnRButtonDown(QPoint point)
{
    if (rightButton_)
        rightButton_(*this, mapToGlobal(point));
}

void CEdTBCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        OnRButtonDown(event->position().toPoint());
        event->accept();
        return;
    }
    QToolBar::mousePressEvent(event);
}

bool CEdTBCtrl::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget != this && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            OnRButtonDown(widget->mapTo(this, press->position().toPoint()));
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
