/*
 * Edits the dial-up block and the three disconnect options on working copies. Fill copies the
 * globals into the page's members, OnInitDialog puts the block into the controls, OnKillActive
 * checks the controls and copies them back into dialup, and Apply writes the members to the
 * globals. They have to run in that order; a page never shown skips the middle two and writes back
 * what Fill read. The disconnect options take another path: their own dialog's OK changes the
 * members directly. entriesListed_, set by whether the dial-up service exists, steers both the
 * enabling of controls and the checks.
 */
#include "settings/account/connect_setting_page.h"

#include "foundation/admin_profile.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/up_down_widgets.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"
#include "platform/dialup.h"
#include "resources/string_ids.h"
#include "settings/account/account_page_widgets.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/dialup.h"
#include "transport/dialup_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// The indent of the controls that a check box above them switches.
constexpr int kIndent = 20;

QLineEdit* NumberField(int id)
{
    auto* edit = WithId(new QLineEdit, id);
    // Three digits and the frame.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(u"0000"_s) + 12);
    DisableImeForWindow(edit);
    return edit;
}

// Selecting the text lets the next keystroke replace the refused value; a field that is no line
// edit, such as the entry list, just gets the focus. The caller still has to return false itself.
void Refuse(QWidget* field)
{
    platform::RefusalBeep();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

// An edit holds at most max characters as typed; a longer stored text is shown whole, so that
// showing the page cuts nothing, and is refused when the page is left.
void SetLimitedText(QLineEdit* edit, const QString& text, qsizetype max)
{
    // The limit is set before the text because QLineEdit cuts a text to the limit in force at that
    // moment. A stored text 5 characters over max raises the limit by 5, which is why TakeText
    // checks the length again.
    edit->setMaxLength(int(std::max(max, text.size())));
    edit->setText(text);
}

bool AccountDialupLocked()
{
    // The range test comes first so that an index of -1, or one past the table, never reads
    // AdminLocks; such an index counts as not locked.
    return CurrentAccountIndex >= 0 && CurrentAccountIndex < kMaxAccounts
           && AdminLocks.dialup[CurrentAccountIndex] != 0;
}

}  // namespace

CConnectSettingPage::CConnectSettingPage(QWidget* parent) : AccountSheetPage(kTemplateId, u"接続"_s, kHelpId, parent)
{
    dialup.redialCount = 0;
    dialup.redialIntervalSeconds = 0;

    useDialup_ = WithId(new QCheckBox(u"ダイヤルアップ接続する(&C)"_s), kUseDialupId);
    entryLabel_ = new QLabel(u"エントリー(&E):"_s);
    entry_ = WithId(new QComboBox, kEntryId);
    entry_->setMinimumWidth(entry_->fontMetrics().averageCharWidth() * 32);
    entryLabel_->setBuddy(entry_);

    redialCountLabel_ = new QLabel(u"リダイヤル回数(&R):"_s);
    redialCount_ = NumberField(kRedialCountId);
    // OnKillActive checks the typed number against these same two constants, so the arrows and the
    // check agree on the range.
    redialCountSpin_ = MakeUpDownBuddy(redialCount_, kRedialCountSpinId, kMinRedialCount, kMaxRedialCount);
    redialCountLabel_->setBuddy(redialCount_);
    redialIntervalLabel_ = new QLabel(u"リダイヤル間隔(&I):"_s);
    redialInterval_ = NumberField(kRedialIntervalId);
    redialIntervalSpin_
        = MakeUpDownBuddy(redialInterval_, kRedialIntervalSpinId, kMinRedialInterval, kMaxRedialInterval);
    redialIntervalLabel_->setBuddy(redialInterval_);
    secondsLabel_ = new QLabel(u"秒"_s);

    specifyCredentials_ = WithId(new QCheckBox(u"認証情報を指定する(&U)"_s), kSpecifyCredentialsId);
    userNameLabel_ = new QLabel(u"ユーザー名(&N):"_s);
    userName_ = WithId(new QLineEdit, kUserNameId);
    userNameLabel_->setBuddy(userName_);
    passwordLabel_ = new QLabel(u"パスワード(&P):"_s);
    password_ = WithId(new QLineEdit, kPasswordId);
    password_->setEchoMode(QLineEdit::Password);
    DisableImeForWindow(password_);
    passwordLabel_->setBuddy(password_);
    // Room for a log-on name in the form of a mail address.
    for (QLineEdit* edit : {userName_, password_})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u'x') * 34);

    autoDisconnect_ = WithId(new QCheckBox(u"自動切断する(&D)"_s), kAutoDisconnectId);
    discOptions_ = WithId(new QPushButton(u"オプション(&O)..."_s), kDiscOptionsId);

    // The settings under the dial-up switch line up in a grid of labels and fields.
    auto* dialupGrid = new QGridLayout;
    dialupGrid->setColumnMinimumWidth(0, kIndent);
    dialupGrid->addWidget(entryLabel_, 0, 1);
    dialupGrid->addLayout(LeftAlignedRow({entry_}), 0, 2, 1, 2);
    dialupGrid->addWidget(redialCountLabel_, 1, 1);
    dialupGrid->addLayout(LeftAlignedRow({redialCount_, redialCountSpin_}), 1, 2);
    dialupGrid->addLayout(LeftAlignedRow({redialIntervalLabel_, redialInterval_, redialIntervalSpin_, secondsLabel_}),
                          1, 3);
    dialupGrid->addWidget(specifyCredentials_, 2, 1, 1, 3);
    auto* credentialGrid = new QGridLayout;
    credentialGrid->setColumnMinimumWidth(0, kIndent);
    credentialGrid->addWidget(userNameLabel_, 0, 1);
    credentialGrid->addWidget(userName_, 0, 2);
    credentialGrid->addWidget(passwordLabel_, 1, 1);
    credentialGrid->addWidget(password_, 1, 2);
    credentialGrid->setColumnStretch(3, 1);
    dialupGrid->addLayout(credentialGrid, 3, 1, 1, 3);
    dialupGrid->setColumnStretch(3, 1);

    auto* page = new QVBoxLayout(this);
    page->addWidget(useDialup_);
    page->addLayout(dialupGrid);
    page->addSpacing(8);
    page->addLayout(LeftAlignedRow({autoDisconnect_, discOptions_}));
    page->addStretch(1);

    QWidget* previous = useDialup_;
    for (QWidget* next : std::initializer_list<QWidget*>{entry_, redialCount_, redialInterval_, specifyCredentials_,
                                                         userName_, password_, autoDisconnect_, discOptions_}) {
        // setTabOrder links just two widgets at a time, so each one becomes the start of the next
        // link; a control added to the page needs its place in this list.
        setTabOrder(previous, next);
        previous = next;
    }

    connect(useDialup_, &QCheckBox::toggled, this, [this] { UpdateDialupControls(); });
    connect(specifyCredentials_, &QCheckBox::toggled, this, [this] { UpdateDialupControls(); });
    // The options button follows the automatic disconnect box alone, so it can be used while
    // dial-up itself is switched off.
    connect(autoDisconnect_, &QCheckBox::toggled, discOptions_, &QPushButton::setEnabled);
    connect(discOptions_, &QPushButton::clicked, this, &CConnectSettingPage::OnDiscOptions);
}

void CConnectSettingPage::Fill()
{
    dialup = DefaultAccountDataFile.dialup;
    discOnlyByMe = DiscOnlyByMe;
    enDiscWaiting = EnDiscWaiting;
    discWaitingSec = DiscWaitingSec;
}

void CConnectSettingPage::OnInitDialog()
{
    useDialup_->setChecked(dialup.useDialup != 0);
    redialCount_->setText(QString::number(dialup.redialCount));
    redialInterval_->setText(QString::number(dialup.redialIntervalSeconds));
    specifyCredentials_->setChecked(dialup.specifyCredentials != 0);
    SetLimitedText(userName_, dialup.userName, kMaxDialupTextLength);
    SetLimitedText(password_, dialup.password, kMaxDialupTextLength);
    autoDisconnect_->setChecked(dialup.autoDisconnect != 0);

    entry_->clear();
    platform::DialupService* service = RasLibrary();
    // A null service means that the entry list stays empty for lack of a source, not because the
    // phone book has no entries. The other methods need that difference: they then leave the
    // controls' state alone and keep the stored entry name.
    entriesListed_ = service != nullptr;
    if (service) {
        QStringList entries = service->EnumEntries();
        if (entries.size() > kMaxPhoneBookEntries)
            entries.resize(kMaxPhoneBookEntries);
        entry_->addItems(entries);
        // Only the very name: an entry that is gone leaves the list without a selection.
        entry_->setCurrentIndex(int(entries.indexOf(dialup.entryName)));
    }
    // This call is needed besides the toggled connection, because setChecked emits nothing when
    // the state stays the same. With useDialup stored as 0 the new box is already unchecked, so no
    // signal comes and the fields below would stay enabled.
    UpdateDialupControls();
    discOptions_->setEnabled(autoDisconnect_->isChecked());

    // The lock comes after UpdateDialupControls and covers the two switches that method does not
    // touch, so later toggles cannot undo it.
    const bool locked = AccountDialupLocked();
    useDialup_->setEnabled(!locked);
    autoDisconnect_->setEnabled(!locked);
    initialised = true;
}

void CConnectSettingPage::UpdateDialupControls()
{
    // Without the system's entries the switches have nothing to enable or disable.
    if (!entriesListed_)
        return;
    const bool on = useDialup_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{entryLabel_, entry_, redialCountLabel_, redialCount_,
                                                            redialCountSpin_, redialIntervalLabel_, redialInterval_,
                                                            redialIntervalSpin_, secondsLabel_, specifyCredentials_})
        control->setEnabled(on);
    // Both boxes have to be checked. Switching dial-up off disables the name and password but
    // leaves the credentials box checked, so switching it on again brings them back as they were.
    const bool credentials = on && specifyCredentials_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{userNameLabel_, userName_, passwordLabel_, password_})
        control->setEnabled(credentials);
}

void CConnectSettingPage::OnDiscOptions()
{
    CDiscOptDialog options(this);
    options.onlyByMe = discOnlyByMe;
    options.waitBefore = enDiscWaiting;
    options.waitSeconds = discWaitingSec;
    // The dialog edits its own copies, so leaving it without OK changes nothing here. After OK the
    // values are held in this page's members and reach the globals only in Apply.
    if (options.DoModal() != IDOK)
        return;
    discOnlyByMe = options.onlyByMe;
    enDiscWaiting = options.waitBefore;
    discWaitingSec = options.waitSeconds;
}

bool CConnectSettingPage::TakeNumber(QLineEdit* field, int min, int max, qint32& value)
{
    bool number = false;
    // Spaces around the number are accepted, so " 5 " gives 5. An empty field, letters or a number
    // too large for int clear the flag and are refused like a value out of range; value is written
    // only on success.
    const int typed = field->text().trimmed().toInt(&number);
    if (!number || typed < min || typed > max) {
        Refuse(field);
        return false;
    }
    value = typed;
    return true;
}

// Accepts an empty text and takes it untrimmed, unlike TakeNumber, so spaces at either end of a
// name or password are kept. On refusal value stays as it was.
bool CConnectSettingPage::TakeText(QLineEdit* field, QString& value)
{
    if (field->text().size() > kMaxDialupTextLength) {
        Refuse(field);
        return false;
    }
    value = field->text();
    return true;
}

bool CConnectSettingPage::OnKillActive()
{
    // Before OnInitDialog the number fields are still empty, so TakeNumber would refuse a page the
    // user has never seen.
    if (!initialised)
        return true;
    const bool useDialup = useDialup_->isChecked();
    // A switch the administrator fixed is not the user's to change: refusing it would leave the
    // sheet no way out but Cancel.
    if (useDialup && !entriesListed_ && useDialup_->isEnabled()) {
        MessageBoxByStringId(DialupNotInstalledStringId, MB_OK | MB_ICONWARNING);
        useDialup_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Index -1 means that the stored entry was not found or that none was chosen. That is refused
    // only while dial-up is on; with it off, an empty name is stored.
    if (useDialup && entriesListed_ && entry_->currentIndex() < 0) {
        Refuse(entry_);
        return false;
    }

    // The fields change only when every control passed.
    DialupBlock taken = dialup;
    // Without the system's list the stored entry was never shown, so it stays as it is.
    if (entriesListed_)
        taken.entryName = entry_->currentIndex() >= 0 ? entry_->currentText() : QString();
    // The checks stop at the first failure, so one field alone beeps and takes the focus. Numbers
    // already read have gone into taken, which is dropped on return, leaving dialup untouched.
    if (!TakeNumber(redialCount_, kMinRedialCount, kMaxRedialCount, taken.redialCount)
        || !TakeNumber(redialInterval_, kMinRedialInterval, kMaxRedialInterval, taken.redialIntervalSeconds)
        || !TakeText(userName_, taken.userName) || !TakeText(password_, taken.password))
        return false;
    // The switches are stored as exactly 1 or 0, while OnInitDialog reads any nonzero value as on.
    taken.useDialup = useDialup ? 1 : 0;
    taken.specifyCredentials = specifyCredentials_->isChecked() ? 1 : 0;
    taken.autoDisconnect = autoDisconnect_->isChecked() ? 1 : 0;
    dialup = std::move(taken);
    return true;
}

// Nothing is checked here: a shown page has to have passed OnKillActive first. Fill must have run
// too, or the values the members were constructed with would replace the account's settings.
void CConnectSettingPage::Apply()
{
    DefaultAccountDataFile.dialup = dialup;
    DiscOnlyByMe = discOnlyByMe;
    EnDiscWaiting = enDiscWaiting;
    DiscWaitingSec = discWaitingSec;
}
