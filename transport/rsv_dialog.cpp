/*
 * Lets the user choose when a message is sent, as a plain reservation or a periodic one, and edit
 * the settings of the reservation feature. The caller sets kind and reservedTime, calls DoModal,
 * and reads the results back from the public members. DoModal fills the controls from those
 * members, and accept checks the input and writes them back, with CompletePeriodic adding the
 * values of a periodic sending. The two global settings take another path: only OnApply stores
 * them.
 */
#include "transport/rsv_dialog.h"

#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/clock.h"
#include "platform/modal.h"
#include "resources/string_ids.h"
#include "transport/rsv_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CRsvDialog::CRsvDialog(const QString& messageText, int accountIndex, const QString& captionText, QWidget* parent)
    : QDialog(parent), messageText_(messageText), accountIndex_(accountIndex)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(u"送信予約"_s);
    if (!captionText.isEmpty())
        setWindowTitle(windowTitle() + u" : "_s + captionText);

    kind_ = new QComboBox(this);
    kind_->setObjectName(QString::number(kKindId));
    // The order of the items must match KindPlain and KindPeriodic, because the index is compared
    // with them and stored in kind.
    kind_->addItems({u"通常予約"_s, u"定期送信"_s});
    auto* kindLabel = new QLabel(u"種別(&M):"_s, this);
    kindLabel->setBuddy(kind_);
    dateLabel_ = new QLabel(u"予約日付(&D):"_s, this);
    dateLabel_->setObjectName(QString::number(kDateLabelId));
    date_ = new QDateEdit(this);
    date_->setObjectName(QString::number(kDateId));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(u"yyyy/MM/dd"_s);
    dateLabel_->setBuddy(date_);
    time_ = new QTimeEdit(this);
    time_->setObjectName(QString::number(kTimeId));
    time_->setDisplayFormat(u"HH:mm"_s);
    periodicNote_ = new QLabel(u"[本文先頭に所定の送信情報が必要です]"_s, this);
    periodicNote_->setObjectName(QString::number(kPeriodicNoteId));
    enable_ = new QCheckBox(u"送信予約機能を有効にする(&E)"_s, this);
    enable_->setObjectName(QString::number(kEnableId));
    // Set before the signals are connected below, so showing the stored value does not enable the
    // Apply button.
    enable_->setChecked(EnSendReserve != 0);
    boxTitle_ = new QLineEdit(RsvBoxTitle, this);
    boxTitle_->setObjectName(QString::number(kBoxTitleId));
    boxTitle_->setMaxLength(kMaxBoxTitle);
    auto* boxLabel = new QLabel(u"送信予約フォルダの名前(&N)"_s, this);
    boxLabel->setBuddy(boxTitle_);
    auto* boxNote = new QLabel(u"[↑次回起動時から有効]"_s, this);
    accounts_ = new QPlainTextEdit(this);
    accounts_->setObjectName(QString::number(kAccountsId));
    accounts_->setReadOnly(true);
    accounts_->setTabChangesFocus(true);
    accounts_->setFixedHeight(fontMetrics().lineSpacing() * 4 + 12);
    auto* accountsLabel = new QLabel(u"予約メッセージがあるアカウント(&R)"_s, this);
    accountsLabel->setBuddy(accounts_);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    apply_ = buttons->addButton(u"適用(&A)"_s, QDialogButtonBox::ApplyRole);
    apply_->setObjectName(QString::number(kApplyId));
    apply_->setEnabled(false);
    buttons->addButton(MakeHelpButton(kHelpId, kHelpContext, this), QDialogButtonBox::HelpRole);

    auto* form = new QFormLayout;
    form->addRow(kindLabel, kind_);
    auto* when = new QHBoxLayout;
    when->addWidget(date_);
    when->addWidget(time_);
    when->addStretch();
    form->addRow(dateLabel_, when);
    form->addRow(QString(), periodicNote_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addWidget(enable_);
    layout->addWidget(boxLabel);
    layout->addWidget(boxTitle_);
    layout->addWidget(boxNote);
    layout->addWidget(accountsLabel);
    layout->addWidget(accounts_);
    layout->addWidget(buttons);

    // The signal activated comes only from a choice by the user, so setting the index in
    // OnInitDialog does not bring up the message of OnKindChanged. In the same way textEdited
    // ignores a title set by code.
    connect(kind_, &QComboBox::activated, this, [this] { OnKindChanged(); });
    connect(enable_, &QCheckBox::toggled, this, [this] { apply_->setEnabled(true); });
    connect(boxTitle_, &QLineEdit::textEdited, this, [this] { apply_->setEnabled(true); });
    connect(apply_, &QPushButton::clicked, this, &CRsvDialog::OnApply);
}

int CRsvDialog::DoModal()
{
    // Runs at each call, not in the constructor, so kind and reservedTime can still be set between
    // construction and this call.
    OnInitDialog();
    return platform::RunModalDialog(u"CRsvDialog"_s, [this] {
        return exec() == QDialog::Accepted ? int(platform::IDOK) : int(platform::IDCANCEL);
    });
}

void CRsvDialog::OnInitDialog()
{
    // Any value other than KindPeriodic is shown as a plain reservation.
    kind_->setCurrentIndex(kind == KindPeriodic ? KindPeriodic : KindPlain);
    const QDateTime shown = reservedTime.isValid() ? reservedTime : platform::CurrentLocalDateTime();
    date_->setDate(shown.date());
    // Seconds are dropped because the control shows only hours and minutes: 14:05:37 becomes
    // 14:05:00, and that is what accept reads back.
    time_->setTime(QTime(shown.time().hour(), shown.time().minute()));
    accounts_->setPlainText(TheRsvManager().ListAccountsWithReservations(true).replace(u"\r\n"_s, u"\n"_s));
    EnableKindControls();
    date_->setFocus();
}

void CRsvDialog::EnableKindControls()
{
    // A periodic sending takes its times from the message text, so the date and time are disabled
    // and the note about that text appears instead.
    const bool plain = kind_->currentIndex() == KindPlain;
    dateLabel_->setEnabled(plain);
    date_->setEnabled(plain);
    time_->setEnabled(plain);
    periodicNote_->setVisible(!plain);
}

void CRsvDialog::OnKindChanged()
{
    EnableKindControls();
    // The message only informs: the choice stays, and accept still handles it as periodic.
    if (kind_->currentIndex() == KindPeriodic)
        MessageBoxByStringId(PeriodicSendingUnsupportedStringId, MB_ICONINFORMATION);
}

void CRsvDialog::Beep()
{
    QApplication::beep();
}

// Shared by OnApply and accept. A rejected title leaves the focus in its box, and the caller
// returns without storing anything.
bool CRsvDialog::CheckBoxTitle()
{
    const QString title = boxTitle_->text();
    if (IsValidFileName(title) && title.size() <= kMaxBoxTitle)
        return true;
    Beep();
    boxTitle_->setFocus();
    return false;
}

void CRsvDialog::OnApply()
{
    // Checked before either setting is written, so a bad title leaves both unchanged and Apply
    // enabled.
    if (!CheckBoxTitle())
        return;
    EnSendReserve = enable_->isChecked() ? 1 : 0;
    RsvBoxTitle = boxTitle_->text();
    apply_->setEnabled(false);
}

// Checks the sending information in the message text, then sets initialStamp and nextDueTime. On
// false the user has been told why, neither member has changed, and accept keeps the dialog open.
bool CRsvDialog::CompletePeriodic()
{
    RsvEntryRecord record;
    if (ParseSendingInfo(messageText_, &record) != 1) {
        MessageBoxByStringId(SendingInfoInvalidStringId, MB_ICONINFORMATION);
        return false;
    }
    if (!DoAllInfoFilesExist(record)) {
        MessageBoxByStringId(SendingInfoFilesMissingStringId, MB_ICONINFORMATION);
        return false;
    }
    // Read once, so that the stamp and the next due time are based on the same moment, in seconds
    // since 1970-01-01 UTC.
    const qint64 now = platform::CurrentLocalDateTime().toSecsSinceEpoch();
    // With the condition set, the stamp is the time of this reservation; otherwise it is 0.
    initialStamp = (record.conditions & kRsvOnlyFilesUpdatedAfterReservation) ? now : 0;
    TheRsvManager().NextDueTime(messageText_, accountIndex_, now, &nextDueTime, nullptr);
    return true;
}

// Each early return skips QDialog::accept, so the dialog stays open for a correction. The box
// title must be valid here too, although OK does not store it.
void CRsvDialog::accept()
{
    if (!CheckBoxTitle())
        return;
    if (kind_->currentIndex() < 0) {
        Beep();
        return;
    }
    // Stored before CompletePeriodic can fail, so kind may have changed even when the user then
    // cancels. A caller should use the members only after IDOK.
    kind = kind_->currentIndex();
    if (kind == KindPeriodic && !CompletePeriodic())
        return;
    // Set for a periodic sending too, from the disabled controls; its real due time is in
    // nextDueTime.
    reservedTime = QDateTime(date_->date(), time_->time());
    QDialog::accept();
}
