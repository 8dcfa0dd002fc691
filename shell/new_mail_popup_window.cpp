/*
 * Shows the new-mail pop-up: a list of accounts with their counts, an optional list of messages
 * and three buttons. InstallNewMailWindows registers the host, through which the pop-up is
 * created, queried and destroyed. Selecting a row in the message list leads through PickMessage to
 * the main window's tree and list, while the paging keys move the main window's reading view and
 * go on to the next row when a message is read through. Position and column widths live in global
 * settings: the constructor and the host's caller start from them, and RememberPlace writes them
 * back once, on closing or destruction.
 */
#include "shell/new_mail_popup_window.h"

#include "foundation/mailer_settings.h"
#include "foundation/startup_password.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/frame_shutdown_services.h"
#include "shell/mail_command_targets.h"
#include "shell/main_frame.h"
#include "shell/navigation_targets.h"
#include "shell/result_dialog.h"
#include "transport/account_table.h"
#include "transport/recent_messages.h"
#include "transport/worker_threads.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

int PopupSizeDialogOpen = 0;

namespace {

// A row with this number stands between messages: it is shown blank, and picking it only beeps.
constexpr int kSeparatorNumber = -1;
// The full-width space that an input method commits: it reads on as Space does.
constexpr char16_t kIdeographicSpace = u'\u3000';

QString CountText(int count)
{
    return count == 0 ? QString() : QString::number(count);
}

// Wayland tells a window nothing of its place: what is stored stays as it was.
bool WindowPlaceKnown()
{
    // The prefix test also covers platform names that extend "wayland", such as "wayland-egl".
    return !QGuiApplication::platformName().startsWith(u"wayland"_s);
}

// The buttons are one-button tool bars: as small as their text, at least 58 x 30.
QToolButton* CommandButton(const QString& text, int command, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    // The command number serves as the object name, so a button can be found by its id.
    button->setObjectName(QString::number(command));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumSize(58, 30);
    return button;
}

// The window deletes itself after closing, so the host keeps a QPointer that turns null by itself.
// Deletion comes only some time after close(), which is why PopupOpen() asks Closed() as well.
class PopupWindowHost : public NewMailWindows {
public:
    bool PopupOpen() override { return popup_ && !popup_->Closed(); }
    NewMailPopupContent PopupContent() override { return PopupOpen() ? popup_->Content() : NewMailPopupContent{}; }
    // Deletes at once, without a close event; the destructor then stores the place and widths.
    // With no window left this does nothing.
    void DestroyPopup() override { delete popup_.data(); }
    // An earlier pop-up is not closed here: the host merely drops its pointer to it, so
    // DestroyPopup() has to come first if the old window is to go.
    bool CreatePopup(const NewMailPopupContent& content, int left, int top, int width, int height,
                     bool focusToItem) override
    {
        (void)height;  // the window reads the stored height itself, with the list's share
        auto* popup = new CNMPopupWnd(content);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize screenSize = screen ? screen->geometry().size() : QSize(640, 480);
        // The height is known only after the constructor has filled the lists, and the position
        // check below needs the full size.
        const QSize size(width, popup->WindowHeight());
        popup->move(FitNewMailPopupPosition(QPoint(left, top), size, screenSize));
        popup->resize(size);
        // The focus stays where the user works, unless the message list is to take it.
        popup->setAttribute(Qt::WA_ShowWithoutActivating, !focusToItem);
        // The attribute set above is read when the window is shown, so it has to be set before
        // this call.
        popup->show();
        popup_ = popup;
        if (focusToItem) {
            popup->activateWindow();
            popup->FocusFirstMessage();
        }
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

// With rows 18 high, 5 rows ask for (18 + 2) * 5 + 10 = 110. The result is then raised to the
// minimum and cut to the maximum; the maximum comes last and wins if the two settings contradict
// each other. A fixed height skips all of this.
int NewMailListHeight(int rowHeight, int rows)
{
    if (NMPFixItemHeight != 0)
        return NMPItemHeightPix;
    int height = (rowHeight + 2) * rows + 10;
    if (height < NMPItemHeightPix)
        height = NMPItemHeightPix;
    if (height > NMPItemMaxHeightPix)
        height = NMPItemMaxHeightPix;
    return height;
}

// A place that fails on either axis is dropped as a whole for the top left corner. For a window
// 400 wide on a screen 1920 wide, x is kept from -200 (centre at 0) to 1870 (50 left of the edge).
QPoint FitNewMailPopupPosition(QPoint stored, QSize window, QSize screen)
{
    const bool centreVisible = stored.x() + window.width() / 2 >= 0 && stored.y() + window.height() / 2 >= 0;
    const bool cornerInside = stored.x() <= screen.width() - 50 && stored.y() <= screen.height() - 50;
    return centreVisible && cornerInside ? stored : QPoint(0, 0);
}

void DeselectAllListItems(QAbstractItemView& list)
{
    // A view that has no model yet has no selection model either.
    if (QItemSelectionModel* selection = list.selectionModel())
        selection->clearSelection();
}

// ---- CNmpListCtrl

CNmpListCtrl::CNmpListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(CNMPopupWnd::MessageListId));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt sends input method events only to widgets with this attribute; inputMethodEvent() below
    // depends on it.
    setAttribute(Qt::WA_InputMethodEnabled);
    setHeaderLabels({u"件名"_s, u"差出人"_s});
}

// Gives -1 when no row is selected, even if one is current, as after FocusFirstMessage(). Callers
// count on row + 1 then being 0, so the first Down selects the first row.
int CNmpListCtrl::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void CNmpListCtrl::SelectRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    // Clearing first makes even an already selected row count as newly selected, so the pop-up
    // hears of it and shows the message again.
    DeselectAllListItems(*this);
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

// False only when there is no reading view, so that the key can fall through to the tree's own
// handling. At the first or last row nothing moves, yet the key still counts as used.
bool CNmpListCtrl::ReadOn(bool forward, bool control, bool toStart)
{
    NavigationTargets& targets = InstalledNavigationTargets();
    if (!targets.HasReadingView())
        return false;
    const int row = SelectedRow();
    if (control) {
        // With Ctrl the view jumps to an end of the same message and the row never changes,
        // whether or not the view could move.
        targets.PageReadingViewFromPopup(toStart || !forward ? ViewPaging::ToStart : ViewPaging::ToEnd);
        return true;
    }
    if (targets.PageReadingViewFromPopup(forward ? ViewPaging::PageOn : ViewPaging::PageBack))
        return true;
    // The message is read through: on to the neighbouring row, if any.
    if (forward && row + 1 < topLevelItemCount())
        SelectRow(row < 0 ? 0 : row + 1);
    else if (!forward && row > 0)
        SelectRow(row - 1);
    return true;
}

void CNmpListCtrl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const int row = SelectedRow();
    const int rows = topLevelItemCount();
    bool space = event->key() == Qt::Key_Space;
    // The full-width space may arrive as a key's text without being Key_Space, so the text is
    // compared as well.
    if (!space && event->text() == QString(QChar(kIdeographicSpace)))
        space = true;
    switch (event->key()) {
    case Qt::Key_Down:
        // Down stops at the last row and Up at the first, and the key is swallowed there. With
        // nothing selected, Up starts from the last row.
        if (rows > 0 && row + 1 < rows)
            SelectRow(row < 0 ? 0 : row + 1);
        return;
    case Qt::Key_Up:
        if (rows > 0 && row != 0)
            SelectRow(row < 0 ? rows - 1 : row - 1);
        return;
    case Qt::Key_Right:
        if (ReadOn(true, control, false))
            return;
        break;
    case Qt::Key_Left:
        if (ReadOn(false, control, true))
            return;
        break;
    default:
        if (space) {
            // Ctrl+Space goes to the message's end, Ctrl+Shift+Space to its start.
            const bool handled = shift ? ReadOn(false, control, true) : ReadOn(true, control, false);
            if (handled)
                return;
        }
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

void CNmpListCtrl::inputMethodEvent(QInputMethodEvent* event)
{
    // Only a commit of exactly one full-width space reads on, always as a plain page forward;
    // other text goes to the tree.
    if (event->commitString() == QString(QChar(kIdeographicSpace))) {
        event->accept();
        ReadOn(true, false, false);
        return;
    }
    QTreeWidget::inputMethodEvent(event);
}

// ---- CNMPopupWnd

CNMPopupWnd::CNMPopupWnd(const NewMailPopupContent& content)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), content_(content)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The rows are cut before the list is filled and its height computed, so both work with the
    // same count.
    if (content_.rows.size() > kNewMailPopupRows)
        content_.rows.resize(kNewMailPopupRows);
    QString title = StringTableText(NewMailNoticeStringId) + u" - "_s + QTime::currentTime().toString(u"HH:mm:ss");
    // The count shown includes this pop-up: one replacement gives "(2)", none gives no suffix.
    if (content_.replacementCount > 0)
        title += u" - (%1)"_s.arg(content_.replacementCount + 1);
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 0);
    layout->setSpacing(10);
    accountList_ = new QTreeWidget(this);
    accountList_->setObjectName(QString::number(AccountListId));
    accountList_->setRootIsDecorated(false);
    accountList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    accountList_->setHeaderLabels({u"アカウント"_s, u"新着"_s, u"累計"_s});
    accountList_->setColumnWidth(0, AccountNameWidthPix);
    accountList_->setColumnWidth(1, NMPCountWidthPix);
    accountList_->setColumnWidth(2, NMPTotalWidthPix);
    accountList_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    accountList_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The account list alone has a stretch factor, so it takes the height that the fixed message
    // list and the buttons leave.
    layout->addWidget(accountList_, 1);
    FillAccountList();
    // Without rows messageList_ stays null, and every later use outside its own signal handler has
    // to test for that.
    if (!content_.rows.empty()) {
        messageList_ = new CNmpListCtrl(this);
        messageList_->setColumnWidth(0, NMPSubjectWidthPix);
        messageList_->setColumnWidth(1, NMPFromWidthPix);
        FillMessageList();
        // The row height can be measured only once the list is filled; the font's height stands in
        // when no usable hint comes back.
        const int rowHeight = messageList_->sizeHintForRow(0) > 0 ? messageList_->sizeHintForRow(0)
                                                                  : messageList_->fontMetrics().height();
        listHeight_ = NewMailListHeight(rowHeight, int(content_.rows.size()));
        messageList_->setFixedHeight(listHeight_);
        layout->addWidget(messageList_);
        // Connected after the filling, so that building the list cannot pick a message.
        connect(messageList_, &QTreeWidget::itemSelectionChanged, this, &CNMPopupWnd::OnMessageSelectionChanged);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* confirm = CommandButton(u"確認"_s, ConfirmCommand, this);
    auto* acknowledge = CommandButton(u"了解"_s, AcknowledgeCommand, this);
    auto* close = CommandButton(u"閉じる"_s, CloseCommand, this);
    connect(confirm, &QToolButton::clicked, this, &CNMPopupWnd::OnConfirm);
    connect(acknowledge, &QToolButton::clicked, this, &CNMPopupWnd::OnAcknowledge);
    connect(close, &QToolButton::clicked, this, &CNMPopupWnd::OnClose);
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(acknowledge);
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Type 0 creates no timer, hence the null tests before each stop(). Negative seconds count as
    // 0, and the timer then fires as soon as the event loop runs.
    if (content_.closingType != 0) {
        closingTimer_ = new QTimer(this);
        closingTimer_->setSingleShot(true);
        connect(closingTimer_, &QTimer::timeout, this, &CNMPopupWnd::OnClosingTimer);
        closingTimer_->start(std::max(content_.closingSeconds, 0) * 1000);
    }
}

CNMPopupWnd::~CNMPopupWnd()
{
    // Covers deletion without a close event; after a normal close remembered_ is already set and
    // nothing is stored twice. The lists are children and still exist at this point.
    RememberPlace();
}

int CNMPopupWnd::WindowHeight() const
{
    // The 10 equals the layout's spacing: with NMPHeightPix 200 and a list of 110 the window is
    // 320 high. Valid only after the constructor has set listHeight_.
    return NMPHeightPix + (messageList_ ? listHeight_ + 10 : 0);
}

void CNMPopupWnd::FillAccountList()
{
    std::vector<int> order = AccountServices().TreeAccountOrder();
    // Without a tree order the accounts are listed by index.
    if (order.empty()) {
        for (int i = 0; i < kMaxAccounts; ++i)
            order.push_back(i);
    }
    for (int account : order) {
        // The order comes from outside, and its numbers index the count arrays below.
        if (account < 0 || account >= kMaxAccounts)
            continue;
        const int news = content_.news[account];
        const int total = content_.totals[account];
        // An account with a total but nothing new keeps its row, with the new-mail cell blank.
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
        // Separators take an index too, so the stored number always matches the position in
        // content_.rows.
        row->setData(0, Qt::UserRole, i);
    }
}

void CNMPopupWnd::FocusFirstMessage()
{
    if (!messageList_ || messageList_->topLevelItemCount() == 0)
        return;
    messageList_->setFocus(Qt::OtherFocusReason);
    // Focused, not selected: selecting would show the message before the user asks.
    messageList_->setCurrentItem(messageList_->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

bool CNMPopupWnd::FocusInLists() const
{
    const QWidget* focus = QApplication::focusWidget();
    // When another application is active there is no focus widget, so the timer treats the lists
    // as not in use.
    return focus && (focus == accountList_ || (messageList_ && focus == messageList_));
}

void CNMPopupWnd::OnMessageSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = messageList_->selectedItems();
    // SelectRow() clears the selection before setting it, and the signal for the empty state must
    // not pick anything.
    if (selected.size() != 1 || messageList_->currentItem() != selected.first())
        return;
    PickMessage(selected.first()->data(0, Qt::UserRole).toInt());
}

void CNMPopupWnd::PickMessage(int row)
{
    // Refused before anything is stored or selected while a list operation runs.
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    // The edited message is stored before the selection below can move away from it.
    InstalledMailCommandTargets().StoreMessageBeingEdited();
    if (row < 0 || row >= int(content_.rows.size()))
        return;
    const NewMailPopupRow& message = content_.rows[size_t(row)];
    if (message.number == kSeparatorNumber) {
        platform::RefusalBeep();
        return;
    }
    NavigationTargets& targets = InstalledNavigationTargets();
    if (!targets.HasListAndTree() || !targets.HasReadingView())
        return;
    // The order matters: the account, then its folder, then the item in the folder's list. The
    // first failure stops the chain with a beep, and the steps already done are not undone. The id
    // text goes along with the number, so a number that now belongs to another message is refused.
    if (!targets.SelectAccountOfFolderPath(message.folder) || !targets.SelectFolderByPath(message.folder)
        || !targets.SelectItemWithId(message.number, message.idText))
        platform::RefusalBeep();
}

void CNMPopupWnd::OnConfirm()
{
    // Stopped first so that the timer cannot act while the password is asked. If the check fails,
    // the pop-up stays open with its timer off.
    if (closingTimer_)
        closingTimer_->stop();
    CMainFrame* frame = TheMainFrame();
    if (frame) {
        const bool inTray = frame->HiddenToTrayFlag() != 0;
        // Brought back from the tray as from a minimised window: the start-up password guards both.
        if ((frame->isMinimized() || inTray) && !CheckPasswordOnRestore(frame))
            return;
        if (inTray)
            InstalledFrameShutdownServices().RestoreFromTray(0);
        // Asked again after the return from the tray, since the frame may still be minimised.
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        frame->activateWindow();
    }
    OnClose();
}

void CNMPopupWnd::OnAcknowledge()
{
    if (closingTimer_)
        closingTimer_->stop();
    // Put away but kept: a later receive still finds it and carries its rows on.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    lower();
    // Changing a window flag hides the window, so it has to be shown again, here in its minimised
    // form. closed_ stays false, which keeps PopupOpen() true.
    showMinimized();
}

void CNMPopupWnd::OnClose()
{
    if (closingTimer_)
        closingTimer_->stop();
    // Set before close(), so the host already sees the pop-up as gone while it waits for deletion.
    closed_ = true;
    close();
}

void CNMPopupWnd::OnClosingTimer()
{
    // A pop-up previewed from the size dialog stays while the dialog runs.
    if (PopupSizeDialogOpen != 0)
        return;
    // Types 1 and 2 put the window away or close it in any case, 3 and 4 only while neither list
    // has the focus. The timer fires once, so a pop-up spared here stays until the user acts.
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

void CNMPopupWnd::RememberPlace()
{
    if (remembered_)
        return;
    remembered_ = true;
    // A minimised window's position is not the place the user chose, so the last stored one is
    // kept; the column widths hold either way.
    if (!isMinimized() && WindowPlaceKnown()) {
        NMPLeftPos = pos().x();
        NMPTopPos = pos().y();
    }
    AccountNameWidthPix = accountList_->columnWidth(0);
    NMPCountWidthPix = accountList_->columnWidth(1);
    NMPTotalWidthPix = accountList_->columnWidth(2);
    if (messageList_) {
        NMPSubjectWidthPix = messageList_->columnWidth(0);
        NMPFromWidthPix = messageList_->columnWidth(1);
    }
}

void CNMPopupWnd::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The move() before the first show() is skipped, so placing the window does not by itself
    // overwrite the stored position.
    if (isVisible() && !isMinimized() && WindowPlaceKnown()) {
        NMPLeftPos = pos().x();
        NMPTopPos = pos().y();
    }
}

void CNMPopupWnd::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar arrives here without OnClose(), so the flag is set here as well.
    closed_ = true;
    RememberPlace();
    QWidget::closeEvent(event);
}

void CNMPopupWnd::keyPressEvent(QKeyEvent* event)
{
    // A key that the focused child ignores travels up to its parent, which lets these keys work
    // from within the lists.
    switch (event->key()) {
    case Qt::Key_Escape:
        OnClose();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // ToHomeByEnter: Enter brings the main window forward and Ctrl+Enter puts the pop-up
        // away; off, the other way round.
        const bool control = event->modifiers().testFlag(Qt::ControlModifier);
        // With the setting on, Enter compares true with false and confirms; Ctrl+Enter compares
        // true with true and acknowledges.
        if ((ToHomeByEnter != 0) != control)
            OnConfirm();
        else
            OnAcknowledge();
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ShowTestNewMailPopup(const QString& subject, const QString& sender, const QString& time)
{
    CMainFrame* frame = TheMainFrame();
    if (!frame)
        return;
    // The records are reset so that the test message is added afresh, then the frame shows it for
    // the current account by its usual path. Without a frame nothing is touched.
    ResetReceivedMessageRecords(true);
    AddReceivedMessageRecord(sender, subject, QString(), 0, time);
    const int account = CurrentAccountIndex;
    frame->ShowNewMailPopup(&account, 1);
}

void InstallNewMailWindows()
{
    // The static object outlives this call, as the registered pointer requires; a second call
    // installs the same host again.
    static PopupWindowHost host;
    SetNewMailWindows(&host);
}
