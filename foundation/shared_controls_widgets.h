#pragma once
// Controls that many windows place in their own: the address-like list, the memo icon button,
// the mouse-wheel scroll origin marker and the hidden window that receives the frame's timers.

#include "foundation/address_list_model.h"

#include <QPushButton>
#include <QTreeView>
#include <QWidget>

class QMenu;

// The list of address-like rows (CArListModel). A right click opens pop-up menu 395, whose
// commands are emitted for the parent window to carry out.
class CArListCtrl : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kPopupMenuId = 395;
    static constexpr int kCopyCommandId = 32900;
    static constexpr int kCopyAddressCommandId = 32901;
    static constexpr int kCopyNameAndAddressCommandId = 32902;

    explicit CArListCtrl(QWidget* parent = nullptr);

    CArListModel& Model() { return model_; }
    int GetItemPtr(int i) const { return model_.GetItemPtr(i); }
    // The pop-up menu as the right click shows it (built anew each time).
    std::unique_ptr<QMenu> MakePopupMenu();

signals:
    void commandChosen(int commandId);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CArListModel model_;
};

// A button with the program's memo icon drawn small in its corner.
class CMemoIcon : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kIconSide = 10;
    explicit CMemoIcon(QWidget* parent = nullptr);
    void DrawItem(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The marker shown, without taking the focus, where a mouse-wheel (middle button) scroll started.
class CWheelOrgWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 28;
    explicit CWheelOrgWnd(QWidget* parent = nullptr);
    // Shows the marker centred on the point (global coordinates).
    void ShowAt(const QPoint& centre);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The hidden window the main frame creates for its timers.
class CWorkWnd : public QWidget {
    Q_OBJECT
public:
    explicit CWorkWnd(QWidget* parent = nullptr);
};
