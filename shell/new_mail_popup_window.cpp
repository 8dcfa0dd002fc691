#include "shell/new_mail_popup_window.h"

#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/result_dialog.h"
#include "transport/account_table.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSeparatorNumber = -1;

QString CountText(int count)
{
    return count == 0 ? QString() : QString::number(count);
}

// A stored position stays only when the window's centre lies at non-negative coordinates and
// its top-left corner at least 50 pixels inside the screen; otherwise the window goes to (0, 0).
void FitWindowPosToScreen(int* x, int* y, int halfWidth, int halfHeight)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    const bool centreVisible = *x + halfWidth >= 0 && *y + halfHeight >= 0;
    const bool cornerInside = *x <= area.width() - 50 && *y <= area.height() - 50;
    if (!centreVisible || !cornerInside) {
        *x = 0;
        *y = 0;
    }
}

QPushButton* CommandButton(const QString& text, int command, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(command));
    return button;
}

class PopupWindowHost : public NewMailWindows {
public:
    bool PopupOpen() override { return popup_ && !popup_->Closed(); }
    NewMailPopupContent PopupContent() override { return PopupOpen() ? popup_->Content() : NewMailPopupContent{}; }
    void DestroyPopup() override { delete popup_.data(); }
    bool CreatePopup(const NewMailPopupContent& content, int left, int top, int width, int height,
                     bool focusToItem) override
    {
        auto* popup = new CNMPopupWnd(content);
        FitWindowPosToScreen(&left, &top, width / 2, height / 2);
        popup->move(left, top);
        popup->resize(width, popup->sizeHint().height() > height ? popup->sizeHint().height() : height);
        popup->show();
        popup_ = popup;
        if (focusToItem)
            popup->FocusFirstMessage();
        return true;
    }
    void ShowResultDialog(const int* counts, const int* accounts, int n) override
    {
        ShowResultDialogModal(counts, accounts, n);
    }

private:
    QPointer<CNMPopupWnd> popup_;
};

}  // namespace

CNMPopupWnd::CNMPopupWnd(const NewMailPopupContent& content)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), content_(content)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (content_.rows.size() > kNewMailPopupRows)
        content_.rows.resize(kNewMailPopupRows);
    QString title = StringTableText(NewMailNoticeStringId) + u" - "_s + QTime::currentTime().toString(u"HH:mm:ss");
    if (content_.replacementCount > 0)
        title += u" - (%1)"_s.arg(content_.replacementCount + 1);
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    accountList_ = new QTreeWidget(this);
    accountList_->setObjectName(QString::number(AccountListId));
    accountList_->setRootIsDecorated(false);
    accountList_->setHeaderLabels({u"アカウント"_s, u"新着"_s, u"累計"_s});
    accountList_->setColumnWidth(0, AccountNameWidthPix);
    accountList_->setColumnWidth(1, NMPCountWidthPix);
    accountList_->setColumnWidth(2, NMPTotalWidthPix);
    accountList_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    accountList_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(accountList_);
    FillAccountList();
    if (!content_.rows.empty()) {
        messageList_ = new QTreeWidget(this);
        messageList_->setObjectName(QString::number(MessageListId));
        messageList_->setRootIsDecorated(false);
        messageList_->setHeaderLabels({u"件名"_s, u"差出人"_s});
        messageList_->setColumnWidth(0, NMPSubjectWidthPix);
        messageList_->setColumnWidth(1, NMPFromWidthPix);
        layout->addWidget(messageList_);
        FillMessageList();
    }
    auto* buttons = new QHBoxLayout;
    auto* confirm = CommandButton(u"確認"_s, ConfirmCommand, this);
    auto* acknowledge = CommandButton(u"了解"_s, AcknowledgeCommand, this);
    auto* close = CommandButton(u"閉じる"_s, CloseCommand, this);
    connect(confirm, &QPushButton::clicked, this, &CNMPopupWnd::OnConfirm);
    connect(acknowledge, &QPushButton::clicked, this, &CNMPopupWnd::OnAcknowledge);
    connect(close, &QPushButton::clicked, this, &CNMPopupWnd::OnClose);
    buttons->addWidget(confirm);
    buttons->addWidget(acknowledge);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    if (content_.closingType != 0) {
        closingTimer_ = new QTimer(this);
        closingTimer_->setSingleShot(true);
        connect(closingTimer_, &QTimer::timeout, this, &CNMPopupWnd::OnClosingTimer);
        closingTimer_->start(std::max(content_.closingSeconds, 0) * 1000);
    }
}

void CNMPopupWnd::FillAccountList()
{
    std::vector<int> order = AccountServices().TreeAccountOrder();
    if (order.empty()) {
        for (int i = 0; i < kMaxAccounts; ++i)
            order.push_back(i);
    }
    for (int account : order) {
        if (account < 0 || account >= kMaxAccounts)
            continue;
        const int news = content_.news[account];
        const int total = content_.totals[account];
        if (news == 0 && total == 0)
            continue;
        auto* row = new QTreeWidgetItem(accountList_);
        row->setText(0, TheAccountManager().GetAccountName(account));
        row->setText(1, CountText(news));
        row->setText(2, CountText(total));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(0, Qt::UserRole, account);
    }
}

void CNMPopupWnd::FillMessageList()
{
    for (int i = 0; i < static_cast<int>(content_.rows.size()); ++i) {
        const NewMailPopupRow& message = content_.rows[i];
        auto* row = new QTreeWidgetItem(messageList_);
        if (message.number != kSeparatorNumber) {
            row->setText(0, message.subject);
            row->setText(1, message.sender);
        }
        row->setData(0, Qt::UserRole, i);
    }
}

void CNMPopupWnd::FocusFirstMessage()
{
    if (!messageList_ || messageList_->topLevelItemCount() == 0)
        return;
    messageList_->setFocus(Qt::OtherFocusReason);
    messageList_->setCurrentItem(messageList_->topLevelItem(0));
}

bool CNMPopupWnd::FocusInLists() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == accountList_ || (messageList_ && focus == messageList_));
}

void CNMPopupWnd::OnConfirm()
{
    if (QWidget* main = QApplication::activeWindow(); main && main != this)
        main->activateWindow();
    OnClose();
}

void CNMPopupWnd::OnAcknowledge()
{
    if (closingTimer_)
        closingTimer_->stop();
    // Put away but kept: a later receive still finds it and carries its rows on.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    lower();
    showMinimized();
}

void CNMPopupWnd::OnClose()
{
    if (closingTimer_)
        closingTimer_->stop();
    closed_ = true;
    close();
}

void CNMPopupWnd::OnClosingTimer()
{
    switch (content_.closingType) {
    case 1:
        OnAcknowledge();
        break;
    case 2:
        OnClose();
        break;
    case 3:
        if (!FocusInLists())
            OnAcknowledge();
        break;
    case 4:
        if (!FocusInLists())
            OnClose();
        break;
    default:
        break;
    }
}

void CNMPopupWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InstallNewMailWindows()
{
    static PopupWindowHost host;
    SetNewMailWindows(&host);
}
