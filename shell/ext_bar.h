#pragma once
// The extension bar: one tab, or one flat button, per extended menu; a click pops that menu up
// below it (the frame's WM_USER+22 with the menu's index and the point).

#include <QRect>
#include <QTabBar>
#include <QToolBar>

#include <functional>

inline constexpr int kExtBarCtrlId = 32968;
// Flat button i carries the command kFirstFlatExtButton + i.
inline constexpr int kFirstFlatExtButton = 34409;
// The tab form shows the menus only while there are at most this many.
inline constexpr int kMaxExtBarTabs = 20;

// Button i's rectangle in a client area clientWidth wide: 5-pixel margins, buttons from y 1 to 21,
// separated by SepWidthPix when AddSepToFlatExt is on, 3 pixels wide when the bar is too narrow.
// Empty for i outside 0 to ExtMenuCount - 1.
QRect ExtBarButtonRect(int i, int clientWidth);
// The image of flat button i: the two digits at 2i of FlatExtImageNum when they make 0 to 4, else 0.
int FlatExtImage(int i);

// The tab form: tabs of one width that share the control's width between them.
class CExtBarCtrl : public QTabBar {
public:
    explicit CExtBarCtrl(QWidget* parent);
    // Each tab's width anew from the control's width and the tab count.
    void UpdateItemSize();

protected:
    QSize tabSizeHint(int index) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int itemWidth_ = 0;
};

class CExtBar : public QToolBar {
public:
    CExtBar(const QString& title, QWidget* parent);

    // Posted after a tab click: the selection is cleared (WM_USER+21), then menu i opens at the
    // screen point (WM_USER+22).
    std::function<void()> onSelectionCleared;
    std::function<void(int menu, QPoint globalPos)> onOpenMenu;
    // A flat button's click: its command, kFirstFlatExtButton + the menu's index.
    std::function<void(int command)> onFlatButton;

    // The form chosen at start (FlatExtMenuBar), the tab control or the bar's button style.
    void Initialise();
    // Tabs or buttons anew from the extended menus' titles.
    void Refresh();
    // Button and image sizes of the form.
    void SetBarSize();
    void SelectTab(int index);
    QRect GetButtonRect(int i) const { return ExtBarButtonRect(i, width()); }
    // Where menu i opens at flat button i, in screen coordinates: the button's left edge and its
    // bottom edge with the bar at the top, else its top edge; (0, 0) without such a button.
    QPoint FlatButtonMenuPoint(int i) const;
    bool IsFlat() const { return flat_; }
    CExtBarCtrl* Control() const { return control_; }
    QSize ButtonSize() const { return buttonSize_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildButtons();
    void OnTabClicked(int index);

    bool flat_ = false;
    bool images_ = false;
    CExtBarCtrl* control_ = nullptr;
    QSize buttonSize_;
};
