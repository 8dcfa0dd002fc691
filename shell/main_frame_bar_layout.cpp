// The frame's own arrangement of its bars: large buttons, the movable tab bar's length, its
// alignment word kept in step with where the user put it, and its floating place across runs.

#include "shell/main_frame.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "platform/system_metrics.h"
#include "shell/bar_layout.h"
#include "shell/tab_bar.h"

#include <QAction>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kOwnRow = 0;
constexpr int kMailBarRow = 1;
constexpr int kFloating = 2;

bool TabBarRulesApply()
{
    return TabBarPosition && DisplayTabBar && TabBarMoveAble;
}

}  // namespace

void CMainFrame::SizeLargeButtons(QToolBar* bar)
{
    if (!bar)
        return;
    const LargeButtonLayout sizes = LargeButtonSizes();
    bar->setIconSize(sizes.image);
    const bool image = AddImageOnLarge || !AddTextOnLarge;
    const bool text = AddTextOnLarge || !AddImageOnLarge;
    bar->setToolButtonStyle(image && text ? Qt::ToolButtonTextUnderIcon
                                          : (text ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly));
    for (QAction* action : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (!button || action->isSeparator())
            continue;
        button->setMinimumWidth(sizes.button.width());
        button->setMaximumWidth(sizes.button.width());
        button->setFixedHeight(sizes.button.height());
    }
    bar->setFixedHeight(sizes.barHeight);
}

void CMainFrame::SetTabBarBlankButtons(int count)
{
    const QList<QAction*> old = tabBar_->actions();
    tabBar_->clear();
    for (QAction* action : old) {
        if (action->parent() == tabBar_)
            delete action;
    }
    const bool flat = TabBarMoveAble && !EnOldTabBar;
    if (flat && count >= 2) {
        // One blank button and a separator as long as the other n - 1, so that the bar keeps the
        // length of n buttons.
        QAction* first = tabBar_->addAction(QString());
        auto* filler = new QWidget(tabBar_);
        filler->setObjectName(QString::number(ID_TAB_BAR_FILLER));
        const QWidget* firstButton = tabBar_->widgetForAction(first);
        const int buttonWidth = firstButton ? firstButton->sizeHint().width() : kTabBarButtonPixels;
        filler->setFixedWidth(buttonWidth * (count - 1));
        tabBar_->addWidget(filler);
    } else {
        for (int i = 0; i < count; ++i)
            tabBar_->addAction(QString());
    }
    tabBar_->UpdateSizes();
}

void CMainFrame::FitTabBarButtons()
{
    if (!FrameCreatedFlag || !TabBarPosition || !TabBarMoveAble || !tabBar_)
        return;
    const bool shortBar = tabBar_->isFloating() || TabBarAlign != kOwnRow;
    const int count = TabBarButtonCount(width(), shortBar);
    if (count == tabBarButtonCount_)
        return;
    SetTabBarBlankButtons(count);
    tabBarButtonCount_ = count;
}

int CMainFrame::UpdateTabBarAlign()
{
    if (!TabBarRulesApply() || !tabBar_) {
        TabBarAlign = kOwnRow;
        return 1;
    }
    if (tabBar_->isFloating()) {
        TabBarAlign = kFloating;
        return 1;
    }
    // While a composition is active the mail bar is hidden: its place says nothing.
    if (!MailWindowActiveFlag || !mailBar_)
        return 1;
    const bool sameSide = toolBarArea(tabBar_) == toolBarArea(mailBar_);
    const int tabTop = tabBar_->y();
    const int mailTop = mailBar_->y();
    // A frame started minimised lays its bars out before it has its size: a mail bar found below
    // the tab bar then still belongs on its row, and the bars are docked there again.
    if (startShowCommand_ == int(kShowMinNoActive) && sameSide && mailTop > tabTop) {
        TabBarAlign = kMailBarRow;
        return 0;
    }
    TabBarAlign = sameSide && tabTop == mailTop ? kMailBarRow : kOwnRow;
    return 1;
}

void CMainFrame::RecalcLayout()
{
    if (!FrameCreatedFlag || !TabBarRulesApply() || dockingBeside_)
        return;
    const int old = TabBarAlign;
    const int result = UpdateTabBarAlign();
    if (TabBarAlign != old || result == 0)
        RefitTabBar();
}

void CMainFrame::RefitTabBar()
{
    if (!TabBarPosition || !TabBarMoveAble || !tabBar_)
        return;
    FitTabBarButtons();
    if (tabBar_->isFloating())
        return;
    tabBar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    if (TabBarAlign == kMailBarRow) {
        DockBarBeside(mailBar_, tabBar_, false, true, false);
        DockBarBeside(editBar_, tabBar_, false, true, false);
    }
}

void CMainFrame::DockBarBeside(QToolBar* bar, QToolBar* beside, bool vertical, bool after, bool before)
{
    if (!bar || !beside || bar == beside || beside->isFloating() || toolBarArea(beside) == Qt::NoToolBarArea)
        return;
    // A bar is beside another on its line when it shares the other's top (a row) or left edge
    // (a column). It follows beside when asked to come after it, and in a column when not asked to
    // come before it; otherwise it takes beside's place and beside moves on.
    const bool follows = after || (vertical && !before);
    const auto onLine = [&] {
        if (toolBarArea(bar) != toolBarArea(beside))
            return false;
        const int along = vertical ? bar->y() - beside->y() : bar->x() - beside->x();
        const bool sameLine = vertical ? bar->x() == beside->x() : bar->y() == beside->y();
        return sameLine && (follows ? along > 0 : along < 0);
    };
    if (!bar->isHidden() && onLine())
        return;
    dockingBeside_ = true;
    const bool barShown = !bar->isHidden();
    const bool besideShown = !beside->isHidden();
    // Qt inserts a bar only before another on its line: bar goes before beside, then beside is
    // put back before bar when bar follows it.
    removeToolBar(bar);
    insertToolBar(beside, bar);
    if (follows) {
        removeToolBar(beside);
        insertToolBar(bar, beside);
    }
    bar->setVisible(barShown);
    beside->setVisible(besideShown);
    dockingBeside_ = false;
}

void CMainFrame::RestoreFloatingTabBar()
{
    if (!tabBar_ || !TabBarRulesApply() || TabBarAlign != kFloating || TabBarPositionStr.isEmpty())
        return;
    const std::optional<QPoint> corner = TabBarFloatingCorner(TabBarPositionStr);
    if (!corner)
        return;
    // A corner on no screen (a monitor since removed) would float the bar out of reach: it stays
    // docked. Wayland lets no program place a window, so the bar stays docked there too.
    if (!QGuiApplication::screenAt(*corner) || QGuiApplication::platformName() == u"wayland")
        return;
    // The stored corner is the floating frame's; the bar itself lies inside its edge and caption.
    using namespace platform;
    const QPoint inside(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYSMCAPTION) + GetSystemMetrics(SM_CYEDGE));
    tabBar_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    tabBar_->move(*corner + inside);
    tabBar_->show();
    tabBarButtonCount_ = -1;
    FitTabBarButtons();
}

void CMainFrame::SaveTabBarPosition()
{
    if (!TabBarRulesApply() || !tabBar_) {
        TabBarAlign = kOwnRow;
        TabBarPositionStr.clear();
        return;
    }
    if (tabBar_->isFloating()) {
        TabBarPositionStr = TabBarPositionText(tabBar_->geometry());
        TabBarAlign = kFloating;
        return;
    }
    TabBarPositionStr.clear();
    if (TabBarAlign == kFloating)
        TabBarAlign = kOwnRow;
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitTabBarButtons();
}
