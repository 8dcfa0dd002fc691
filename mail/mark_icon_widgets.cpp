#include "mail/mark_icon_widgets.h"

#include <QPainter>
#include <QPolygon>

CMarkIcon::CMarkIcon(QWidget* parent) : QPushButton(parent) {}

void CMarkIcon::DrawItem(QPainter& painter)
{
    // The mark icon: a red pennant on a dark staff, drawn at the icon's size.
    painter.save();
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(1, 0, 1, kIconSide - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    painter.drawPolygon(QPolygon({QPoint(2, 0), QPoint(kIconSide - 1, 3), QPoint(2, 6)}));
    painter.restore();
}

QSize CMarkIcon::sizeHint() const
{
    return text().isEmpty() ? QSize(kIconSide + 4, kIconSide + 4) : QPushButton::sizeHint();
}

void CMarkIcon::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    DrawItem(painter);
}
