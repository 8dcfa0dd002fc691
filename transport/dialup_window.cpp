/*
 * Dials a dial-up entry with redials, counts down to an automatic hang-up, and asks for accounts
 * and options, in Qt dialogs reached through one DialupWindows host. A dial runs as a chain of
 * posted messages: notifications arrive in event(), a busy line or lost carrier leads to Redial, a
 * timer counts the pause, and StartDial runs again. The outcome leaves through the shared flags
 * DialSuccessFlag and DialDoneFlag, not as a return value. The dial and countdown windows live on
 * the heap and end themselves with deleteLater. InstallDialupWindows has to run once the
 * QApplication exists.
 */
#include "transport/dialup_window.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/dialup.h"
#include "transport/logon_dialog.h"
#include "transport/transfer_progress.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QtEndian>

using namespace Qt::StringLiterals;

int CDialDialog::TimerPeriodMs = 1000;
int CWaitDiscDialog::TimerPeriodMs = 1000;

namespace {

// WM_DIAL_NOTIFY carries the dial state in wParam and the error in lParam. The other two are
// posted by the dial window to itself and carry nothing.
constexpr unsigned WM_DIAL_NOTIFY = platform::WM_USER + 54;
constexpr unsigned WM_DIAL_REDIAL = platform::WM_USER + 55;
constexpr unsigned WM_DIAL_AGAIN = platform::WM_USER + 62;

// An empty function here means that the names come from the account table; both Fill and accept
// test for that.
CDialupConnectDialog::AccountNames& AccountNameSource()
{
    static CDialupConnectDialog::AccountNames names;
    return names;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

// A remembered position is used only when it lies well inside the screen: at least 0 and at
// least 50 pixels short of the screen's width and height. Anything else counts as (0, 0).
QPoint CheckedDialPosition(QPoint remembered, QSize screen)
{
    // On a 1920x1080 screen the last accepted position is (1870, 1030). With the 0x0 size passed
    // when there is no screen the limits become -50, so any position is refused.
    if (remembered.x() < 0 || remembered.y() < 0 || remembered.x() > screen.width() - 50
        || remembered.y() > screen.height() - 50)
        return {0, 0};
    return remembered;
}

// Uses the available area, so the window is centred in the space that task bars leave free.
// Without a primary screen the window stays where it is.
void CentreOnScreen(QWidget* window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

// Esc key-downs seen by the application, for the dial wait that polls the key.
class EscapeWatcher : public QObject {
public:
    std::atomic<bool> down{false};
    // Latches a press until DiscardPendingEscape takes it, so a tap that begins and ends between
    // two polls is still noticed although down is false again by then.
    std::atomic<bool> pending{false};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat events are ignored, so holding the key down counts as one press and
            // cannot set pending again after it was discarded.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
                down = event->type() == QEvent::KeyPress;
                if (down)
                    pending = true;
            }
        }
        // The base filter returns false, so the key still reaches the widget it was meant for.
        return QObject::eventFilter(watched, event);
    }
};

class DialupWindowHost : public DialupWindows {
public:
    // The window has no parent and is not kept here: it deletes itself when the dial ends. The
    // return value says that the window was started, not that the dial succeeded.
    bool OpenDialWindow(const DialupBlock& block) override
    {
        auto* window = new CDialDialog;
        window->Block() = block;
        return window->CreateModeless();
    }

    void CancelDialWindow() override
    {
        if (CDialDialog* window = DialWindow())
            window->OnCancel();
    }

    void OpenDisconnectWaitWindow(int seconds) override
    {
        // At most one countdown is current. The old window is deleted later, after the new pointer
        // is stored, which is why its destructor clears the pointer only if it still names itself.
        CloseDisconnectWaitWindow();
        DisconnectWaitWindow = new CWaitDiscDialog(seconds);
    }

    void CloseDisconnectWaitWindow() override
    {
        // Taking the pointer out with exchange lets one caller alone get the window. It is closed
        // without accept, so the line is not hung up.
        if (CWaitDiscDialog* window = DisconnectWaitWindow.exchange(nullptr)) {
            window->deleteLater();
            window->hide();
        }
    }

    int ChooseAccount(int accountIndex, int mode) override
    {
        // Stays -1 when the user cancels, which keeps a cancelled choice apart from account 0.
        int chosen = -1;
        platform::RunModalDialog(u"CDialupConnectDialog"_s, [&] {
            CDialupConnectDialog dialog;
            dialog.accountIndex = accountIndex;
            dialog.mode = mode;
            if (dialog.DoModal() != platform::IDOK)
                return int(platform::IDCANCEL);
            chosen = dialog.accountIndex;
            return int(platform::IDOK);
        });
        return chosen;
    }

    QByteArray WriteAccountParameter(int accountIndex) override
    {
        // The dialog is never shown; it is built just to reach the parameter format that it shares
        // with the chooser.
        CDialupConnectDialog dialog;
        dialog.accountIndex = accountIndex;
        return dialog.WriteMacroParameter();
    }

    int ReadAccountParameter(const QByteArray& data) override
    {
        CDialupConnectDialog dialog;
        return dialog.ReadMacroParameter(data) ? dialog.accountIndex : -1;
    }

    int AskDialLogOn(QString* userName, QString* password) override
    {
        // The log-on prompt for the dial-up entry, preset with the pair.
        platform::ModalRequest request;
        request.kind = platform::ModalRequest::Kind::Dialog;
        request.text = u"CLogOnDialog"_s;
        // The dialog works on local copies, so the caller's strings keep their values unless the
        // answer is IDOK.
        QString user = *userName;
        QString secret = *password;
        request.run = [&user, &secret] {
            CLogOnDialog dialog;
            dialog.userName = user;
            dialog.password = secret;
            const int answer = dialog.DoModal();
            if (answer == platform::IDOK) {
                user = dialog.userName;
                secret = dialog.password;
            }
            return answer;
        };
        const int answer = platform::RunModal(request);
        if (answer == platform::IDOK) {
            *userName = user;
            *password = secret;
        }
        return answer;
    }

    bool EscapeDown() override { return watcher().down; }

    bool DiscardPendingEscape() override { return watcher().pending.exchange(false); }

    static EscapeWatcher& watcher()
    {
        // Runs once and the watcher is never deleted. The filter is installed in this first call
        // or not at all, so the call needs an existing application object.
        static EscapeWatcher* instance = [] {
            auto* w = new EscapeWatcher;
            if (qApp)
                qApp->installEventFilter(w);
            return w;
        }();
        return *instance;
    }
};

}  // namespace

void InstallDialupWindows()
{
    static DialupWindowHost host;
    // Called for its side effect: key presses are followed from now on, not just from the first
    // poll.
    DialupWindowHost::watcher();
    SetDialupWindows(&host);
}

// ---- CDialDialog ----

CDialDialog::CDialDialog()
{
    // Both flags are cleared before the dial begins, so a caller waiting on them does not see the
    // result of an earlier dial.
    DialDoneFlag = 0;
    DialSuccessFlag = 0;
    setObjectName(u"143"_s);
    setWindowTitle(u"接続中"_s);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName(u"1036"_s);
    layout->addWidget(status_);
    QPushButton* cancel = MakeButton(this, 1065, u"キャンセル"_s);
    connect(cancel, &QPushButton::clicked, this, &CDialDialog::OnCancel);
    layout->addWidget(cancel);
}

CDialDialog::~CDialDialog()
{
    if (redialTimer_)
        killTimer(redialTimer_);
    SetDialWindow(nullptr, nullptr);
    // The position is read while the widget still exists, and CreateModeless checks it against the
    // screen before it is used again.
    if (SaveDialingBoxPos != 0) {
        DialingBoxLeftPos = x();
        DialingBoxTopPos = y();
    }
    StatusTextHoldFlag = 0;
    // A window that goes for any other reason still ends the wait of its caller.
    DialDoneFlag = 1;
}

// Places the window, registers it and starts the dial. True is also returned when the block asks
// for no dial-up; the caller learns the outcome from the flags.
bool CDialDialog::CreateModeless()
{
    // The size has to be settled first, since centring is calculated from the frame.
    adjustSize();
    QPoint position;
    if (SaveDialingBoxPos != 0) {
        const QSize screen
            = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().size() : QSize(0, 0);
        position = CheckedDialPosition(QPoint(DialingBoxLeftPos, DialingBoxTopPos), screen);
        DialingBoxLeftPos = position.x();
        DialingBoxTopPos = position.y();
    }
    // A zero in either coordinate leads to centring, so a remembered (300, 0) is centred just like
    // the (0, 0) of a refused position.
    if (position.x() != 0 && position.y() != 0)
        move(position);
    else
        CentreOnScreen(this);

    // Without dial-up there is nothing to wait for: OnCancel sets DialDoneFlag at once and leaves
    // DialSuccessFlag at 0.
    if (block_.useDialup == 0) {
        OnCancel();
        return true;
    }
    SetDialWindow(this, this);
    hidden_ = DisplayDialingBox == 0;
    if (!hidden_) {
        show();
    } else {
        // A hidden window reports through the status line instead. The hold flag set here is
        // released in the destructor, so it lasts as long as the window.
        setEnabled(false);
        StatusTextHoldFlag = 1;
    }
    StartDial();
    return true;
}

void CDialDialog::ShowStatus(const QString& text)
{
    status_->setText(text);
    if (DisplayDialingBox == 0)
        ShowStatusMessage(text, 1, -1);
}

// The message is handled in a later turn of the event loop, so the handler that posts it returns
// before the next step of the dial begins.
void CDialDialog::PostToSelf(unsigned message)
{
    QCoreApplication::postEvent(this, new platform::FrameMessageEvent(message, 0, 0));
}

// Queued for the same reason. If both an OK and a cancel are waiting, the first one sets ended_
// and the second does nothing.
void CDialDialog::PostCommand(bool ok)
{
    QMetaObject::invokeMethod(this, ok ? &CDialDialog::OnOK : &CDialDialog::OnCancel, Qt::QueuedConnection);
}

// Starts one attempt and returns without waiting for the line; progress comes later as
// WM_DIAL_NOTIFY. Both the first dial and each redial pass through here.
void CDialDialog::StartDial()
{
    platform::DialupService* service = RasLibrary();
    if (!service) {
        // Nothing can dial. A hidden window could never be cancelled by the user, so it ends
        // as a failed dial at once.
        if (hidden_)
            PostCommand(false);
        return;
    }
    ShowStatusMessage(QString(), 1, -1);
    SetDialWindow(this, this);
    status_->setText(StringTableText(DialingStringId));
    const QString connecting = FormatStringById(ConnectingStringId, block_.entryName);
    setWindowTitle(connecting);
    ShowStatus(connecting);

    platform::DialParams params;
    params.entryName = block_.entryName;
    // Without this setting the parameters keep their default user name and password.
    if (block_.specifyCredentials != 0) {
        params.userName = block_.userName;
        params.password = block_.password;
    }
    // Drops the handle of the previous attempt, so that OnCancel does not hang up an old
    // connection if this dial fails before it gets one.
    connection_ = 0;
    const unsigned error = service->Dial(params, &DialNotifyCallback, &connection_);
    if (error != 0) {
        platform::ShowMessageBox(RasErrorText(error, true), ApplicationTitle(), platform::MB_ICONERROR);
        // A shown window waits for its cancel button; a hidden one has none the user could
        // press, so its caller would wait for ever: it ends as a failed dial.
        if (hidden_)
            PostCommand(false);
        return;
    }
    // Recorded once the dial was accepted, not once it is connected, so the handle is known as the
    // program's own while the dial is still running.
    OwnConnectionHandle = connection_;
}

bool CDialDialog::event(QEvent* event)
{
    if (event->type() == platform::FrameMessageEvent::eventType()) {
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        switch (message->message()) {
        case WM_DIAL_NOTIFY:
            OnDialNotify(static_cast<unsigned>(message->wParam()), static_cast<unsigned>(message->lParam()));
            return true;
        case WM_DIAL_REDIAL:
            Redial();
            return true;
        case WM_DIAL_AGAIN:
            // The window may have been cancelled while this message was queued; dialling then
            // would open a line that no window looks after.
            if (!ended_)
                StartDial();
            return true;
        default:
            return true;
        }
    }
    return QDialog::event(event);
}

void CDialDialog::OnDialNotify(unsigned state, unsigned error)
{
    if (!RasLibrary() || ended_)
        return;
    if (state == platform::RASCS_AuthNotify)
        ShowStatus(StringTableText(CheckingUserStringId));
    else if (state == platform::RASCS_LogonNetwork)
        ShowStatus(StringTableText(LoggingOnStringId));
    if (error != 0) {
        const QString text = RasErrorText(error, false);
        // These two errors are worth another attempt and need no answer from the user. Any other
        // error is shown in a box and ends the dial as failed.
        if (error == platform::ERROR_LINE_BUSY || error == platform::ERROR_NO_CARRIER) {
            if (hidden_)
                ShowStatusMessage(text, 1, -1);
            PostToSelf(WM_DIAL_REDIAL);
        } else {
            platform::ShowMessageBox(text, ApplicationTitle(), platform::MB_ICONERROR);
            PostCommand(false);
        }
        return;
    }
    if (state & platform::RASCS_DONE)
        PostCommand(true);
}

// Releases the failed line first and then either gives up or starts the pause before the next
// attempt.
void CDialDialog::Redial()
{
    platform::DialupService* service = RasLibrary();
    if (!service || ended_)
        return;
    // While this is set, OnOK and OnCancel return at once, so the window cannot be destroyed while
    // the hang-up is being waited for.
    hangingUp_ = 1;
    service->HangUp(connection_);
    WaitForRasHangUp(connection_, true);
    hangingUp_ = 0;
    ++redialNumber_;
    // The first dial is not counted. With redialCount 3 there are up to four attempts: the fourth
    // failure makes redialNumber_ 4 and ends the dial, while a count of 0 ends it at the first
    // busy line.
    if (redialNumber_ > block_.redialCount) {
        PostCommand(false);
        return;
    }
    secondsWaited_ = 0;
    redialTimer_ = startTimer(TimerPeriodMs);
    ShowCountdown();
}

// With three redials and a 10 second interval the first text carries "1/3" and 10, and the seconds
// then fall to 1.
void CDialDialog::ShowCountdown()
{
    const QString count = QString::number(redialNumber_) + u'/' + QString::number(block_.redialCount);
    const QString text
        = u"リダイヤル待機中 ...  "_s + FormatStringById(RedialCountStringId, count) + u"   "_s
          + FormatStringById(RedialSecondsLeftStringId, QString::number(block_.redialIntervalSeconds - secondsWaited_));
    ShowStatus(text);
}

void CDialDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != redialTimer_)
        return QDialog::timerEvent(event);
    ++secondsWaited_;
    // An interval of 10 dials again on the tenth tick. An interval of 0 still waits for one tick,
    // because the test comes after the increment.
    if (secondsWaited_ < block_.redialIntervalSeconds) {
        ShowCountdown();
        return;
    }
    killTimer(redialTimer_);
    // Zero means that no timer runs; Destroy and the destructor rely on it to avoid killing an id
    // twice.
    redialTimer_ = 0;
    PostToSelf(WM_DIAL_AGAIN);
}

// Leaves the connection open, since success means that the line is now in use.
void CDialDialog::OnOK()
{
    if (hangingUp_ || ended_)
        return;
    SetDialWindow(nullptr, nullptr);
    ShowStatusMessage(QString(), 1, -1);
    // Set before DialDoneFlag, so that a caller who sees the dial done already finds the right
    // result.
    DialSuccessFlag = 1;
    DialDoneFlag = 1;
    Destroy();
}

// Serves the button, Esc, closing the window, CancelDialWindow and failed dials alike.
// DialSuccessFlag keeps the 0 from the constructor, which marks the dial as failed.
void CDialDialog::OnCancel()
{
    if (hangingUp_ || ended_)
        return;
    if (platform::DialupService* service = RasLibrary()) {
        SetDialWindow(nullptr, nullptr);
        if (connection_ != 0) {
            service->HangUp(connection_);
            WaitForRasHangUp(connection_, false);
        }
        ShowStatusMessage(QString(), 1, -1);
    }
    DialDoneFlag = 1;
    Destroy();
}

// ended_ goes first, so messages still in the queue find the window finished. Deletion is deferred
// because this may run inside one of the window's own event handlers.
void CDialDialog::Destroy()
{
    ended_ = true;
    if (redialTimer_) {
        killTimer(redialTimer_);
        redialTimer_ = 0;
    }
    SetDialWindow(nullptr, nullptr);
    hide();
    deleteLater();
}

// QDialog sends Esc and the close box here. Its own version would just hide the window and leave
// the caller waiting on DialDoneFlag.
void CDialDialog::reject()
{
    OnCancel();
}

void CDialDialog::accept()
{
    OnOK();
}

// ---- CWaitDiscDialog ----

CWaitDiscDialog::CWaitDiscDialog(int seconds) : seconds_(seconds)
{
    setObjectName(u"323"_s);
    setWindowTitle(u"自動切断まで"_s);
    auto* layout = new QVBoxLayout(this);
    left_ = new QLabel(QString::number(seconds_), this);
    left_->setObjectName(u"1140"_s);
    layout->addWidget(left_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(u"1141"_s);
    progress_->setTextVisible(false);
    // The bar counts in milliseconds: 10 seconds give a range of 0 to 10000, and each tick takes
    // off 1000.
    progress_->setRange(0, seconds_ * 1000);
    progress_->setValue(seconds_ * 1000);
    layout->addWidget(progress_);
    QPushButton* hangUp = MakeButton(this, 1, u"切断"_s);
    QPushButton* cancel = MakeButton(this, 2, u"キャンセル"_s);
    connect(hangUp, &QPushButton::clicked, this, &CWaitDiscDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CWaitDiscDialog::reject);
    layout->addWidget(hangUp);
    layout->addWidget(cancel);
    adjustSize();
    CentreOnScreen(this);
    // The constructor starts the count and shows the window itself, so creating the object is all
    // the caller has to do.
    timer_ = startTimer(TimerPeriodMs);
    show();
}

CWaitDiscDialog::~CWaitDiscDialog()
{
    // A failed compare_exchange writes the current value into its first argument, so a local copy
    // of this is needed. If a newer window is registered, its pointer stays.
    CWaitDiscDialog* self = this;
    DisconnectWaitWindow.compare_exchange_strong(self, nullptr);
}

void CWaitDiscDialog::ShowLeft()
{
    const int left = std::max(0, seconds_ - elapsed_);
    left_->setText(QString::number(left));
    progress_->setValue(left * 1000);
}

void CWaitDiscDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_)
        return QDialog::timerEvent(event);
    ++elapsed_;
    // The hang-up is queued, so ShowLeft below can still bring the display to 0. With 0 seconds it
    // happens on the first tick, not at once.
    if (elapsed_ * 1000 >= seconds_ * 1000)
        QMetaObject::invokeMethod(this, &CWaitDiscDialog::accept, Qt::QueuedConnection);
    ShowLeft();
}

void CWaitDiscDialog::accept()
{
    // A click and the end of the count can both ask for this. The guard makes the hang-up run once
    // and stops it after a cancel.
    if (ended_)
        return;
    ended_ = true;
    killTimer(timer_);
    CallHangUpFunction();
    CWaitDiscDialog* self = this;
    DisconnectWaitWindow.compare_exchange_strong(self, nullptr);
    hide();
    deleteLater();
}

void CWaitDiscDialog::reject()
{
    if (ended_)
        return;
    ended_ = true;
    killTimer(timer_);
    CWaitDiscDialog* self = this;
    DisconnectWaitWindow.compare_exchange_strong(self, nullptr);
    hide();
    deleteLater();
}

// ---- CDiscOptDialog ----

CDiscOptDialog::CDiscOptDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"322"_s);
    setWindowTitle(u"自動切断オプション"_s);
    auto* layout = new QVBoxLayout(this);
    onlyByMe_ = new QCheckBox(u"このプログラムで接続した回線のみ切断する"_s, this);
    onlyByMe_->setObjectName(u"1134"_s);
    waitBefore_ = new QCheckBox(u"切断前に待機する"_s, this);
    waitBefore_->setObjectName(u"1135"_s);
    seconds_ = new QSpinBox(this);
    seconds_->setObjectName(u"1136"_s);
    seconds_->setRange(0, 1000);
    layout->addWidget(onlyByMe_);
    layout->addWidget(seconds_);
    layout->addWidget(waitBefore_);
    layout->addWidget(new QLabel(u"この設定は全アカウント共通です。"_s, this));
    layout->addWidget(MakeOkCancelButtons(this));
}

// The members are loaded into the controls on each run and written back on IDOK alone, so a
// cancelled dialog leaves them as they were.
int CDiscOptDialog::DoModal()
{
    onlyByMe_->setChecked(onlyByMe != 0);
    waitBefore_->setChecked(waitBefore != 0);
    // A stored 2500 is shown as 1000, but the member keeps 2500 until the user confirms.
    seconds_->setValue(std::clamp(waitSeconds, 0, 1000));
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CDiscOptDialog"_s;
    request.run = [this] { return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL); };
    const int answer = platform::RunModal(request);
    if (answer == platform::IDOK) {
        onlyByMe = onlyByMe_->isChecked() ? 1 : 0;
        waitBefore = waitBefore_->isChecked() ? 1 : 0;
        waitSeconds = seconds_->value();
    }
    return answer;
}

// ---- CDialupConnectDialog ----

void CDialupConnectDialog::SetAccountNames(AccountNames names)
{
    AccountNameSource() = std::move(names);
}

CDialupConnectDialog::CDialupConnectDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"241"_s);
    setWindowTitle(u"ダイヤルアップ接続"_s);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(u"接続先(&A):"_s, this);
    label_->setObjectName(u"1147"_s);
    accounts_ = new QComboBox(this);
    accounts_->setObjectName(u"858"_s);
    label_->setBuddy(accounts_);
    layout->addWidget(label_);
    layout->addWidget(accounts_);
    layout->addWidget(MakeOkCancelButtons(this));
}

// names_ keeps one entry per account slot, empty for unused ones, so that a position in it equals
// the account index. The list on screen leaves the empty ones out, so its rows do not match the
// indexes.
void CDialupConnectDialog::Fill()
{
    names_.clear();
    if (AccountNameSource()) {
        names_ = AccountNameSource()();
    } else {
        const CAccountManeger& accounts = TheAccountManager();
        for (int index = 0; index < kMaxAccounts; ++index)
            names_ << (accounts.IsAccountUsed(index) ? accounts.GetAccountName(index) : QString());
    }
    accounts_->clear();
    QString given = accountIndex >= 0 && accountIndex < names_.size() ? names_[accountIndex] : QString();
    for (const QString& name : std::as_const(names_)) {
        if (!name.isEmpty())
            accounts_->addItem(name);
    }
    // Preselects the given account by name. An unused or out-of-range index falls back to the
    // first row, or to no selection when the list is empty.
    const int found = given.isEmpty() ? -1 : accounts_->findText(given, Qt::MatchExactly);
    accounts_->setCurrentIndex(found >= 0 ? found : (accounts_->count() > 0 ? 0 : -1));
    // In Dial mode the title and label from the constructor stay.
    if (mode == ReceiveFrom || mode == SendFrom) {
        setWindowTitle(StringTableText(mode == ReceiveFrom ? ReceiveFromAccountStringId : SendFromAccountStringId));
        label_->setText(StringTableText(AccountLabelStringId));
    }
    accounts_->setFocus();
}

int CDialupConnectDialog::DoModal()
{
    Fill();
    platform::ModalRequest request;
    request.kind = platform::ModalRequest::Kind::Dialog;
    request.text = u"CDialupConnectDialog"_s;
    request.run = [this] { return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL); };
    return platform::RunModal(request);
}

void CDialupConnectDialog::accept()
{
    if (accounts_->currentIndex() < 0)
        return;
    const QString name = accounts_->currentText();
    // Goes back from name to index: with the names "Home", "" and "Work", choosing the second row
    // gives index 2. With an installed source, equal names lead to the first of them.
    const int index = AccountNameSource() ? static_cast<int>(names_.indexOf(name))
                                          : TheAccountManager().FindAccountIndexByName(name);
    if (index < 0)
        return;
    accountIndex = index;
    QDialog::accept();
}

QByteArray CDialupConnectDialog::WriteMacroParameter() const
{
    QByteArray data(4, '\0');
    // The byte order is fixed, so the data reads the same on any processor: index 2 becomes 02 00
    // 00 00.
    qToLittleEndian<qint32>(accountIndex, data.data());
    return data;
}

bool CDialupConnectDialog::ReadMacroParameter(const QByteArray& data)
{
    // Shorter data leaves accountIndex unchanged; bytes after the fourth are ignored.
    if (data.size() < 4)
        return false;
    accountIndex = qFromLittleEndian<qint32>(data.constData());
    return true;
}

void CDialupConnectDialog::ParseMacroParameter(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    // Text counts from 1 and the index from 0: " 3 " gives 2. "0", "51" and text that is not a
    // number all select the first account.
    accountIndex = ok && number >= 1 && number <= 50 ? number - 1 : 0;
}

QString CDialupConnectDialog::FormatMacroParameter() const
{
    return QString::number(accountIndex + 1);
}
