/*
 * Fills the row of tabs and reports the user's choices to the frame through callbacks. Rebuild and
 * SelectTab change the tab control with quiet_ set, so the signals they raise stop in
 * OnCurrentChanged. A user's press, key or wheel turn passes eventFilter first. If the list is not
 * busy, the control changes its selection, and OnCurrentChanged passes the new index to
 * onTabChosen. Rebuild also sets fixedTabCount_, the border by which the other methods tell the
 * mail and list tabs from the compositions.
 */
#include "shell/tab_bar.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "resources/bar_images_widgets.h"
#include "shell/atab_manager.h"

#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The tab images by index (resources kTabBarImageFirst on).
constexpr int kMarkedDocumentImage = 3;
constexpr int kMarkedModifiedImage = 4;
constexpr int kEntryImage = 5;
constexpr int kMailImage = 6;
constexpr int kEntryImageAlternate = 7;
constexpr int kMailImageAlternate = 8;
constexpr int kTabButtonWidth = 23;
constexpr int kTabImageWidth = 16;

QIcon TabImage(int index)
{
    // The -1 that stands for no image ends here as a null icon, so callers pass it on unchecked.
    if (index < 0 || index >= kTabBarImageCount)
        return {};
    return QIcon(QPixmap::fromImage(BarImageResource(kTabBarImageFirst + index)));
}

// Account and registered tabs carry an image only with EnAtabImage.
int FixedTabImage(bool mailTab)
{
    if (!EnAtabImage)
        return -1;
    if (mailTab)
        return AtabImageNum ? kMailImageAlternate : kMailImage;
    return AtabImageNum ? kEntryImageAlternate : kEntryImage;
}

}  // namespace

int DocumentTabImage(bool modified, bool marked)
{
    const bool changed = modified && EnableTabBarImage;
    if (marked)
        return changed ? kMarkedModifiedImage : kMarkedDocumentImage;
    return changed ? TabBarImageNo : -1;
}

CTabBarCtrl::CTabBarCtrl(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QString::number(kTabBarCtrlId));
    setDrawBase(false);
    setExpanding(false);
    // Labels are not shortened or stretched, so a row too long for the bar is reached by the
    // scroll buttons.
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
}

CTabBar::CTabBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    control_ = new CTabBarCtrl(this);
    if (ButtonStyleTabBar)
        control_->setDocumentMode(true);
    // The filter sees the control's events before the control does, which lets it swallow them.
    control_->installEventFilter(this);
    // The tab menu comes from the right press in eventFilter, so the control takes no part in
    // context menu events.
    control_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(control_, &QTabBar::currentChanged, this, [this](int index) { OnCurrentChanged(index); });
    control_->show();
}

// Gives a height only when all four settings agree. Small buttons give 32 - 2 = 30, large ones
// with text alone 30 - 2 = 28. Large ones with both text and image give 42 - 2 = 40, or 36 when
// flat.
int CTabBar::SharedRowHeight()
{
    if (!AdjustBarHeight || !TabBarPosition || !TabBarMoveAble || TabBarAlign != 1)
        return 0;
    int value = 32;
    if (LargeButton) {
        if (AddTextOnLarge && !AddImageOnLarge)
            value = 30;
        else if (AddImageOnLarge && !AddTextOnLarge)
            value = FlatToolbar ? 31 : 32;
        else
            value = FlatToolbar ? 38 : 42;
    }
    return value - 2;
}

void CTabBar::UpdateSizes()
{
    const int h = QFontMetrics(control_->font()).height();
    buttonSize_ = QSize(kTabButtonWidth, h + 8);
    control_->setIconSize(QSize(kTabImageWidth, h));
    setIconSize(QSize(kTabImageWidth, h));
    // Only buttons already in the bar are reached, so a bar filled later needs another call. A
    // font height of 12 makes them 20 high.
    for (QAction* action : actions()) {
        if (QWidget* button = widgetForAction(action); button && !action->isSeparator())
            button->setFixedHeight(buttonSize_.height());
    }
    if (const int height = SharedRowHeight(); height > 0)
        setFixedHeight(height);
}

void CTabBar::Rebuild(const QString& accountName, int accountIndex, std::span<const CompositionTab> compositions)
{
    // Read before the tabs go, since a switch under way needs it again below.
    const QString oldMailLabel = control_->count() > 0 ? control_->tabText(0) : QString();
    // Removing tabs and adding the first one to an empty control both change the current index.
    // Without this flag each change would be reported as a choice.
    quiet_ = true;
    while (control_->count() > 0)
        control_->removeTab(control_->count() - 1);
    QString mailLabel = accountName.isEmpty() ? QString::fromUtf16(kMailerTabLabel) : accountName;
    if (switching && !oldMailLabel.isEmpty())
        mailLabel = oldMailLabel;
    control_->addTab(TabImage(FixedTabImage(true)), mailLabel);
    control_->setTabData(0, accountIndex);
    CAtabManeger& list = TheAtabManager();
    list.RemoveInvalidEntries();
    // Counted after the invalid entries are dropped. With three entries left the count is 4: tabs
    // 0 to 3 are fixed and the first composition is tab 4.
    fixedTabCount_ = list.count + 1;
    FirstDocumentTabIndex = fixedTabCount_;
    for (int i = 0; i < list.count; ++i) {
        const int tab = control_->addTab(TabImage(FixedTabImage(false)), MakeFolderDisplayName(list.path[size_t(i)]));
        control_->setTabData(tab, i);
    }
    // With 120 compositions the first 100 get tabs.
    const qsizetype shown = std::min<qsizetype>(qsizetype(compositions.size()), kMaxCompositionTabs);
    for (qsizetype i = 0; i < shown; ++i) {
        const CompositionTab& document = compositions[size_t(i)];
        const QString label = AddDocNumber ? QString::number(i + 1) + u". "_s + document.title : document.title;
        control_->addTab(TabImage(DocumentTabImage(document.modified, document.marked)), label);
    }
    quiet_ = false;
    update();
}

// A composition's index leaves selectedFixedTab_ alone, so the bar still knows which fixed tab was
// last selected.
void CTabBar::SelectTab(int index)
{
    if (index < 0 || index >= control_->count())
        return;
    quiet_ = true;
    control_->setCurrentIndex(index);
    quiet_ = false;
    if (index < fixedTabCount_)
        selectedFixedTab_ = index;
}

void CTabBar::SetDocumentTabImage(bool modified, int tab, bool marked)
{
    // Fixed tabs are refused, as their images follow EnAtabImage instead.
    if (tab < fixedTabCount_ || tab >= control_->count())
        return;
    control_->setTabIcon(tab, TabImage(DocumentTabImage(modified, marked)));
}

int CTabBar::GetCurrentTab() const
{
    return control_->currentIndex();
}

void CTabBar::ActivateCurrentTab()
{
    // The callback is called directly, because setting the index that is already current raises no
    // signal.
    if (onTabChosen && control_->currentIndex() >= 0)
        onTabChosen(control_->currentIndex());
}

QString CTabBar::GetTabText(int index) const
{
    return control_->tabText(index).left(kMaxTabTextLength);
}

int CTabBar::MailTabAccount() const
{
    // Without the count check a missing tab's data would convert to 0 and pass for an account
    // index.
    return control_->count() > 0 ? control_->tabData(0).toInt() : -1;
}

void CTabBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    // The control is a plain child outside the tool bar's layout, so it is placed by hand. Raising
    // it keeps it above the blank buttons.
    control_->setGeometry(contentsRect());
    control_->raise();
}

void CTabBar::moveEvent(QMoveEvent* event)
{
    QToolBar::moveEvent(event);
    if (onMoved)
        onMoved();
}

void CTabBar::Beep() const
{
    if (beep)
        beep();
}

// Returning true swallows the event, false lets the control handle it. The busy check comes before
// the button check, so it stops left and right presses alike.
bool CTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != control_)
        return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (Busy()) {
            // The list's long operation owns the mail window: the selection may not change.
            Beep();
            return true;
        }
        if (mouse->button() != Qt::RightButton)
            return false;
        const int tab = control_->tabAt(mouse->position().toPoint());
        if (tab < 0)
            return true;
        // quiet_ is not set here, so OnCurrentChanged runs within this call and the frame learns
        // of the choice before the menu opens.
        if (tab != control_->currentIndex())
            control_->setCurrentIndex(tab);  // acts as a choice
        control_->rightClickedTab = tab;
        const QPoint global = control_->mapToGlobal(mouse->position().toPoint());
        // The menu opens after the press is done with, as a posted message would.
        QTimer::singleShot(0, this, [this, tab, global] {
            if (onTabMenu)
                onTabMenu(tab, global);
        });
        return true;
    }
    case QEvent::KeyPress:
    // A QTabBar changes its tab on keys and the wheel too, so they are held back like presses.
    case QEvent::Wheel:
        if (Busy()) {
            Beep();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CTabBar::OnCurrentChanged(int index)
{
    // The index is -1 when the last tab has been removed.
    if (quiet_ || index < 0)
        return;
    if (Busy()) {
        Beep();
        return;
    }
    // Set before the callback, so that the frame already finds the new value in SelectedFixedTab.
    if (index < fixedTabCount_)
        selectedFixedTab_ = index;
    if (onTabChosen)
        onTabChosen(index);
}
