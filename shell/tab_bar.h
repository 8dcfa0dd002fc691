#pragma once
// The main frame's tab bar: a tool bar that holds one tab control. Tab 0 stands for the mail
// window and shows the current account's name, tabs 1 to n are the tab-bar list's entries, then
// one tab per open composition. The bar's blank buttons only give it its length; the tab control
// lies over them.

#include "shell/composition_tab.h"

#include <QPoint>
#include <QTabBar>
#include <QToolBar>

#include <functional>
#include <span>

inline constexpr int kTabBarCtrlId = 32952;
// The longest tab label GetTabText gives.
inline constexpr qsizetype kMaxTabTextLength = 200;
// The most composition tabs the bar shows.
inline constexpr int kMaxCompositionTabs = 100;
// The label of tab 0 when the current account has no name.
inline constexpr char16_t kMailerTabLabel[] = u"メーラー";

// The image of a composition tab (-1 none): a marked document 4 when changed (with images on),
// else 3; an unmarked one TabBarImageNo when changed (with images on), else none.
int DocumentTabImage(bool modified, bool marked);

// The tab control: a QTabBar cannot refuse a change, so the bar's event filter stops presses and
// keys while the message list is busy.
class CTabBarCtrl : public QTabBar {
public:
    explicit CTabBarCtrl(QWidget* parent);
    // The tab last right-clicked, -1 before any.
    int rightClickedTab = -1;
};

class CTabBar : public QToolBar {
public:
    CTabBar(const QString& title, QWidget* parent);

    // What the bar asks of its frame: the user chose a tab (the selection changed); a tab's menu
    // at a screen point; the refused-command beep; whether the message list is busy.
    std::function<void(int tab)> onTabChosen;
    std::function<void(int tab, QPoint globalPos)> onTabMenu;
    std::function<void()> beep;
    std::function<bool()> listBusy;
    // The bar moved (dragged to another row or place).
    std::function<void()> onMoved;

    CTabBarCtrl* Control() const { return control_; }
    // The label font's height h sets the button size 23 x (h + 8) and the images 16 x h; the bar
    // sharing the mail bar's row takes its height.
    void UpdateSizes();
    QSize ButtonSize() const { return buttonSize_; }
    // The bar's height on the mail bar's row (AdjustBarHeight), 0 when it keeps its own.
    static int SharedRowHeight();
    // Tabs anew: the mail window's, the tab-bar list's (entries gone are dropped first) and the
    // compositions' (at most kMaxCompositionTabs). The selection is not acted on.
    void Rebuild(const QString& accountName, int accountIndex, std::span<const CompositionTab> compositions);
    // Selects the tab without acting; an index below the fixed tab count becomes the selected
    // fixed tab.
    void SelectTab(int index);
    void SetDocumentTabImage(bool modified, int tab, bool marked);
    int GetCurrentTab() const;
    // Acts as if the selected tab had just been chosen.
    void ActivateCurrentTab();
    QString GetTabText(int index) const;
    int FixedTabCount() const { return fixedTabCount_; }
    int SelectedFixedTab() const { return selectedFixedTab_; }
    // The account tab 0 stands for (kept with the tab: two accounts may share a name), -1 none.
    int MailTabAccount() const;
    // Set while a registered tab's folder is being shown: tab 0 keeps its label.
    bool switching = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCurrentChanged(int index);
    bool Busy() const { return listBusy && listBusy(); }
    void Beep() const;

    CTabBarCtrl* control_ = nullptr;
    QSize buttonSize_;
    int fixedTabCount_ = 1;
    int selectedFixedTab_ = 0;
    // Set while the bar itself changes the selection, so that no choice is reported.
    bool quiet_ = false;
};
