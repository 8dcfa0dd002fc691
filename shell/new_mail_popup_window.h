#pragma once
// CNMPopupWnd: the small top-most window that announces new mail: one row per account with the
// new messages of the latest receive and the total since the window first opened, and, when
// details are on, one row per new message (CNmpListCtrl). Picking a message row shows it in the
// mail window; the list's keys page through it there and move on. The window closes, or puts
// itself away, by its closing rule, and remembers its place and column widths.

#include "shell/receive_services.h"

#include <QTreeWidget>
#include <QWidget>

class QTimer;

// Set while the pop-up size dialog runs: a pop-up previewed from it does not close by itself.
extern int PopupSizeDialogOpen;

// The message list's height: fixed at the least with NMPFixItemHeight, else (row height + 2) per
// row and 10 more, kept between NMPItemHeightPix and NMPItemMaxHeightPix.
int NewMailListHeight(int rowHeight, int rows);

// A stored position stays only when the window's centre lies at non-negative coordinates and its
// top-left corner at least 50 pixels inside the screen; otherwise the window goes to (0, 0).
QPoint FitNewMailPopupPosition(QPoint stored, QSize window, QSize screen);

// Clears the selected state of every selected row of the list.
void DeselectAllListItems(QAbstractItemView& list);

// The message rows of the pop-up. Its reading keys act on the mail window's reading view.
class CNmpListCtrl : public QTreeWidget {
public:
    explicit CNmpListCtrl(QWidget* parent);
    // Selects the row alone, focuses it and scrolls it into view.
    void SelectRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Right and Space (forward) or Left and Shift+Space; false when the view is missing and the
    // key goes to default handling.
    bool ReadOn(bool forward, bool control, bool toStart);
    int SelectedRow() const;
};

class CNMPopupWnd : public QWidget {
public:
    static constexpr int AccountListId = 957;
    static constexpr int MessageListId = 959;
    static constexpr int ConfirmCommand = 34391;
    static constexpr int CloseCommand = 34392;
    static constexpr int AcknowledgeCommand = 34393;
    // The closing timer's id, and the message it posts.
    static constexpr int ClosingTimerId = 25;

    explicit CNMPopupWnd(const NewMailPopupContent& content);
    ~CNMPopupWnd() override;

    const NewMailPopupContent& Content() const { return content_; }
    // Closed (or closing): the window no longer counts as the frame's pop-up.
    bool Closed() const { return closed_; }
    CNmpListCtrl* MessageList() const { return messageList_; }
    // The height the window takes: the stored height, grown by the message list.
    int WindowHeight() const;

    // The three buttons: bring the main window forward and close; put the window away; close.
    void OnConfirm();
    void OnAcknowledge();
    void OnClose();
    // What the closing timer does when it fires.
    void OnClosingTimer();
    void FocusFirstMessage();
    // Shows the message of the row in the mail window; a beep when it cannot.
    void PickMessage(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillAccountList();
    void FillMessageList();
    bool FocusInLists() const;
    void OnMessageSelectionChanged();
    void RememberPlace();

    NewMailPopupContent content_;
    QTreeWidget* accountList_ = nullptr;
    CNmpListCtrl* messageList_ = nullptr;
    QTimer* closingTimer_ = nullptr;
    int listHeight_ = 0;
    bool closed_ = false;
    bool remembered_ = false;
};

// The list of received messages emptied and the pop-up opened with one test entry of the current
// account (the sender text first, as the ring keeps it; the time as its third text).
void ShowTestNewMailPopup(const QString& subject, const QString& sender, const QString& time);

// Installs the pop-up and the result dialog behind the frame's NewMailWindows.
void InstallNewMailWindows();
