/*
 * Implements four small widgets that other windows embed or show. The list view owns its model and
 * carries out no command itself: a choice in its pop-up menu leaves as a signal with the command
 * number. The icon button and the scroll marker paint themselves from the current style and
 * palette, while the last widget stays off the screen.
 */
#include "foundation/shared_controls_widgets.h"

#include "foundation/device_units.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

CArListCtrl::CArListCtrl(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    // The view does not take ownership of a model, so model_ remains a plain member destroyed with
    // this object.
    setModel(&model_);
}

std::unique_ptr<QMenu> CArListCtrl::MakePopupMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QString::number(kPopupMenuId));
    const std::pair<int, QString> items[] = {{kCopyCommandId, u"コピー(&C)"_s},
                                             {kCopyAddressCommandId, u"アドレスをコピー(&A)"_s},
                                             {kCopyNameAndAddressCommandId, u"名前 <アドレス>でコピー(&N)"_s}};
    for (const auto& [id, text] : items) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        // The number is copied into the lambda because the loop's binding is gone when the action
        // fires.
        connect(action, &QAction::triggered, this, [this, id = id] { emit commandChosen(id); });
    }
    return menu;
}

void CArListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // exec blocks until the menu closes, and the temporary owner lives to the end of this
    // statement, so the menu outlasts its triggered signal and is then deleted.
    MakePopupMenu()->exec(event->globalPos());
}

CMemoIcon::CMemoIcon(QWidget* parent) : QPushButton(parent) {}

void CMemoIcon::DrawItem(QPainter& painter)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView);
    painter.drawPixmap(QRect(2, 2, kIconSide, kIconSide), icon.pixmap(kIconSide, kIconSide));
}

void CMemoIcon::paintEvent(QPaintEvent* event)
{
    // The button goes first; painted later, it would cover the icon.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    DrawItem(painter);
}

CWheelOrgWnd::CWheelOrgWnd(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);
}

void CWheelOrgWnd::ShowAt(const QPoint& centre)
{
    // With a side of 28, a centre of (100, 100) puts the top left corner at (86, 86).
    move(centre - QPoint(kSide / 2, kSide / 2));
    show();
}

void CWheelOrgWnd::paintEvent(QPaintEvent* /*event*/)
{
    // A round marker with a dot in the middle and a head above and below: the directions the
    // text scrolls when the mouse moves away.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // The inset keeps the whole pen width inside the widget, where it is not clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    painter.setBrush(palette().color(QPalette::WindowText));
    const int mid = kSide / 2;
    painter.drawEllipse(QPointF(mid, mid), 1.5, 1.5);
    const QPoint up[] = {{mid, 5}, {mid - 4, 10}, {mid + 4, 10}};
    const QPoint down[] = {{mid, kSide - 5}, {mid - 4, kSide - 10}, {mid + 4, kSide - 10}};
    painter.drawPolygon(up, 3);
    painter.drawPolygon(down, 3);
}

CWorkWnd::CWorkWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DontShowOnScreen);
}
