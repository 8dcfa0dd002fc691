#include "editor/compose/ed_tb_ctrl_window.h"

#include <QAction>
#include <QMouseEvent>
#include <QToolButton>

CEdTBCtrl::CEdTBCtrl(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void CEdTBCtrl::SetButton(QAction* button)
{
    if (m_button)
        removeAction(m_button);
    m_button = button;
    if (!button)
        return;
    addAction(button);
    // The button's own presses reach the bar too: a right press on it is the bar's.
    if (QWidget* widget = widgetForAction(button))
        widget->installEventFilter(this);
}

void CEdTBCtrl::OnRButtonDown(QPoint point)
{
    if (m_rightButton)
        m_rightButton(*this, mapToGlobal(point));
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
