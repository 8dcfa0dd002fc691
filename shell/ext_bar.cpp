/*
 * Shows the extension menus as a bar in one of two forms, chosen by Initialise: flat tool buttons,
 * or a tab control that fills the bar. Refresh rebuilds whichever form is in use from the menu
 * manager's titles. A click opens no menu here; it is passed on through the bar's callbacks.
 * Initialise must come before Refresh, as it creates the tab control and sets the form.
 */
#include "shell/ext_bar.h"

#include "extensions/ext_menu_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "resources/bar_images_widgets.h"

#include <QAction>
#include <QFontMetrics>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kMargin = 5;
constexpr int kButtonTop = 1;
constexpr int kButtonHeight = 20;
constexpr int kMinButtonWidth = 3;

int SeparatorWidth()
{
    return AddSepToFlatExt ? SepWidthPix : 0;
}

}  // namespace

// Shares the width left after margins and separators equally. With 4 buttons, separators of 2 and
// a client width of 226, each gets (226 - 10 - 6) / 4 = 52 pixels, and button 1 starts at 5 + 54 =
// 59. A bar too narrow for the minimum widths gets buttons 3 wide, which may run past its edge.
QRect ExtBarButtonRect(int i, int clientWidth)
{
    const int n = ExtMenuCount;
    if (i < 0 || i >= n)
        return {};
    const int s = SeparatorWidth();
    int width = kMinButtonWidth;
    if (clientWidth > kMinButtonWidth * n + (n - 1) * s + 2 * kMargin)
        width = (clientWidth - 2 * kMargin - (n - 1) * s) / n;
    const int left = kMargin + i * (s + width);
    // QRect's second corner is inclusive, hence the - 1 on both axes.
    return QRect(QPoint(left, kButtonTop), QPoint(left + width - 1, kButtonTop + kButtonHeight - 1));
}

// The setting holds two digits per button: in "0312" button 1 reads offset 2 and gets image 12. A
// missing pair, a non-digit or a number past the last image gives image 0.
int FlatExtImage(int i)
{
    const QString& numbers = FlatExtImageNum;
    const qsizetype at = 2 * qsizetype(i);
    if (i < 0 || at + 2 > numbers.size() || !numbers[at].isDigit() || !numbers[at + 1].isDigit())
        return 0;
    const int image = numbers.mid(at, 2).toInt();
    return image <= kExtBarImageCount - 1 ? image : 0;
}

CExtBarCtrl::CExtBarCtrl(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QString::number(kExtBarCtrlId));
    setDrawBase(false);
    setExpanding(false);
}

// Gives each tab an equal share, 75 pixels for 4 tabs in 300. itemWidth_ is set before the
// relayout, which asks tabSizeHint for it; without tabs it is 0 and the natural sizes apply.
void CExtBarCtrl::UpdateItemSize()
{
    const int width = count() > 0 ? this->width() / count() : 0;
    if (width == itemWidth_)
        return;
    itemWidth_ = width;
    // A QTabBar lays its tabs out again on a font change; nothing else makes it ask the sizes anew.
    QEvent relayout(QEvent::FontChange);
    QTabBar::changeEvent(&relayout);
}

QSize CExtBarCtrl::tabSizeHint(int index) const
{
    const QSize natural = QTabBar::tabSizeHint(index);
    return itemWidth_ > 0 ? QSize(itemWidth_, natural.height()) : natural;
}

void CExtBarCtrl::resizeEvent(QResizeEvent* event)
{
    // Comes first so that the base class already sees the new tab width.
    UpdateItemSize();
    QTabBar::resizeEvent(event);
}

CExtBar::CExtBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

// The form is read from the settings once, here. Flat buttons are built at once, while the tab
// control stays empty until Refresh.
void CExtBar::Initialise()
{
    flat_ = FlatExtMenuBar != 0;
    images_ = AddImageToFlatExt != 0;
    if (flat_) {
        setToolButtonStyle(images_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        BuildButtons();
        return;
    }
    control_ = new CExtBarCtrl(this);
    if (ButtonStyleExtBar > 0)
        control_->setDocumentMode(true);
    control_->setGeometry(contentsRect());
    connect(control_, &QTabBar::tabBarClicked, this, [this](int index) { OnTabClicked(index); });
    control_->show();
}

void CExtBar::Refresh()
{
    if (flat_) {
        BuildButtons();
        return;
    }
    if (!control_ || ExtMenuCount > kMaxExtBarTabs)
        return;  // more menus than tabs: the tabs stay as they were
    while (control_->count() > 0)
        control_->removeTab(control_->count() - 1);
    const CExtMenuManeger& menus = TheExtMenuManager();
    for (int i = 0; i < std::max(ExtMenuCount, 0); ++i)
        control_->addTab(menus.GetMenuTitle(i));
    // The share of each tab depends on their number, so it is worked out after the last one is
    // added.
    control_->UpdateItemSize();
    SelectTab(-1);
}

void CExtBar::BuildButtons()
{
    // clear() takes the actions off the bar without deleting them. The list is saved first so that
    // they can be deleted, or each rebuild would leave another set behind as children of the bar.
    const QList<QAction*> old = actions();
    clear();
    qDeleteAll(old);
    if (ExtMenuCount < 1)
        return;
    const CExtMenuManeger& menus = TheExtMenuManager();
    const QRect first = GetButtonRect(0);
    for (int i = 0; i < ExtMenuCount; ++i) {
        auto* action = new QAction(menus.GetMenuTitle(i), this);
        action->setData(kFirstFlatExtButton + i);
        action->setObjectName(QString::number(kFirstFlatExtButton + i));
        if (images_)
            action->setIcon(QIcon(QPixmap::fromImage(BarImageResource(kExtBarImageFirst + FlatExtImage(i)))));
        connect(action, &QAction::triggered, this, [this, i] {
            if (onFlatButton)
                onFlatButton(kFirstFlatExtButton + i);
        });
        addAction(action);
        if (QWidget* button = widgetForAction(action))
            button->setFixedWidth(std::max(first.width(), kMinButtonWidth));
        // A separator follows every button, the last included; FlatButtonMenuPoint counts on this
        // order.
        if (AddSepToFlatExt)
            addSeparator();
    }
}

void CExtBar::SetBarSize()
{
    if (!flat_) {
        const int t = QFontMetrics(control_ ? control_->font() : font()).height();
        buttonSize_ = QSize(23, t + 8);
        setIconSize(QSize(16, t));
        return;
    }
    // With a height setting of 20 and ExtBarPosition on, h is 21 and the button 27 high.
    const int h = FlatExtBtnHeightPix + (ExtBarPosition ? 1 : 0);
    buttonSize_ = images_ ? QSize(15, h + 6) : QSize(8, h + 6);
    setIconSize(images_ ? QSize(8, h) : QSize(1, h));
}

void CExtBar::SelectTab(int index)
{
    if (!control_)
        return;
    // A QTabBar keeps one of its tabs current and ignores -1; the menus open on every click
    // (tabBarClicked), so the current tab needs no clearing to open again.
    if (index >= 0)
        control_->setCurrentIndex(index);
}

void CExtBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    if (control_)
        control_->setGeometry(contentsRect());
    else if (flat_)
        for (QAction* action : actions())
            if (QWidget* button = widgetForAction(action); button && !action->isSeparator())
                button->setFixedWidth(std::max(GetButtonRect(0).width(), kMinButtonWidth));
}

void CExtBar::OnTabClicked(int index)
{
    // QTabBar reports -1 for a click beside the tabs.
    if (index < 0)
        return;
    const QRect tab = control_->tabRect(index);
    // The menu point lies on the tab's bottom edge, three quarters along: x 160 for a tab at 100
    // that is 80 wide. It is fixed before posting, so later layout changes do not move it.
    const QPoint global = control_->mapToGlobal(QPoint(tab.left() + tab.width() * 3 / 4, tab.bottom()));
    // Both posted: the selection is cleared, so a click on the same tab opens its menu again.
    QTimer::singleShot(0, this, [this, index, global] {
        if (onSelectionCleared)
            onSelectionCleared();
        if (onOpenMenu)
            onOpenMenu(index, global);
    });
}

QPoint CExtBar::FlatButtonMenuPoint(int i) const
{
    // With separators the buttons sit at even places, so button 2 is action 4. An index outside
    // the list yields null and so an empty point.
    QAction* action = actions().value(AddSepToFlatExt ? i * 2 : i);
    const QWidget* button = action ? widgetForAction(action) : nullptr;
    if (!button)
        return {};
    const QPoint corner = ExtBarPosition ? button->rect().bottomLeft() : button->rect().topLeft();
    return button->mapToGlobal(corner);
}
