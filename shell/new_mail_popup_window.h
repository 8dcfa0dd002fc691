#pragma once
// CNMPopupWnd: the small top-most window that announces new mail: one row per account with the
// new messages of the latest receive and the total since the window first opened, and, when
// details are on, one row per new message. It closes, or puts itself away, by its closing rule.

#include "shell/receive_services.h"

#include <QWidget>

class QTimer;
class QTreeWidget;

class CNMPopupWnd : public QWidget {
public:
    static constexpr int AccountListId = 957;
    static constexpr int MessageListId = 959;
    static constexpr int ConfirmCommand = 34391;
    static constexpr int CloseCommand = 34392;
    static constexpr int AcknowledgeCommand = 34393;

    explicit CNMPopupWnd(const NewMailPopupContent& content);

    const NewMailPopupContent& Content() const { return content_; }
    // Closed (or closing): the window no longer counts as the frame's pop-up.
    bool Closed() const { return closed_; }

    // The three buttons: bring the main window forward and close; put the window away; close.
    void OnConfirm();
    void OnAcknowledge();
    void OnClose();
    // What the closing timer does when it fires.
    void OnClosingTimer();
    void FocusFirstMessage();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillAccountList();
    void FillMessageList();
    bool FocusInLists() const;

    NewMailPopupContent content_;
    QTreeWidget* accountList_ = nullptr;
    QTreeWidget* messageList_ = nullptr;
    QTimer* closingTimer_ = nullptr;
    bool closed_ = false;
};

// Installs the pop-up and the result dialog behind the frame's NewMailWindows.
void InstallNewMailWindows();
