/*
 * Carries one account's sending settings through an edit in four steps. Fill copies them from the
 * shared account data into fields, OnInitDialog shows fields on the controls, OnKillActive checks
 * the controls and reads them back, and Apply writes fields to the shared data. The controls must
 * therefore be loaded before they are read, which the initialised flag guards. Two buttons open
 * dialogs through a replaceable services object and change fields directly, without a control of
 * their own. ApplyAdminLocks works out which controls are open and runs again whenever a choice
 * that matters to it changes.
 */
#include "settings/account/bext_page.h"

#include "foundation/admin_profile.h"
#include "foundation/dialog_buttons_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/program_data_file.h"
#include "mail/account_flags.h"
#include "platform/beep.h"
#include "settings/account/account_page_widgets.h"
#include "resources/string_ids.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "platform/seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Stands in while nothing is installed. Its dialogs return false, so the two buttons then leave
// fields as they are.
BextPageServices defaultServices;
platform::Seam<BextPageServices> bextPageServicesSeam{"BextPageServices"};

BextPageServices& Services()
{
    // Looked up at each call, so services installed after the page was built are used at the next
    // button press.
    BextPageServices* services = bextPageServicesSeam.Installed();
    return services ? *services : defaultServices;
}

// The flag-word switches of the page, in the order of their check boxes.
struct FlagCheck {
    // The dialog's control number; the constructor also makes it the check box's object name.
    int id;
    const char16_t* text;
    // The bit is tested by OnInitDialog, collected by OnKillActive and written by Apply.
    quint32 bit;
};
// A row's position is also its position in flagChecks_, which holds eight boxes too. Rows,
// FlagCheckIndex and that array must change together.
constexpr FlagCheck kFlagChecks[8] = {
    {588, u"送信メッセージを自動振り分けする(&J)", kFlagSortSent},
    {585, u"「Message-Id:」 を生成して送信(&S)", kFlagMakeMessageId},
    {586, u"送信前、機種依存文字をチェック(&K)", kFlagCheckMachineChars},
    {587, u"「巡回して送信」時の対象アカウント(&U)", kFlagSendTour},
    {994, u"HTML形式での送信も許可(&N)", kFlagAllowHtml},
    {697, u"常に確認(&F)", kFlagConfirmAlways},
    {698, u"複数ある時確認(&M)", kFlagConfirmSeveral},
    {699, u"特定アドレスを含む時確認(&X)", kFlagConfirmAddresses},
};
// Positions in kFlagChecks and flagChecks_. For example, kSendTour is 3 and names the row with id
// 587; moving a row without moving its name here would lay out and lock the wrong box.
enum FlagCheckIndex {
    kSortSent,
    kMessageId,
    kMachineChars,
    kSendTour,
    kHtml,
    kConfirmAlways,
    kConfirmSeveral,
    kConfirmAddresses
};

// Must hold the same bits as kFlagChecks. A bit in the table but missing here would be masked off
// by Fill, shown unchecked, and then cleared in the account by Apply.
constexpr quint32 kSendPageFlags = kFlagSortSent | kFlagMakeMessageId | kFlagCheckMachineChars | kFlagSendTour
                                   | kFlagAllowHtml | kFlagConfirmAlways | kFlagConfirmSeveral | kFlagConfirmAddresses;

constexpr int kCheckAfterSendId = 548;
constexpr int kAutoCcId = 990, kCcId = 991, kAutoBccId = 992, kBccId = 993;
constexpr int kUseDeliveryId = 995, kDeliveryButtonId = 1501, kSpecificButtonId = 700;
constexpr int kCharsetId = 872, kEncodingId = 873, kSendLogId = 576;
constexpr int kSplitId = 827, kSplitSizeId = 828, kSplitSpinId = 829;

// Indexes 1 and 2 are used only when the text holds characters other than Japanese and English.
const char16_t* const kCharsetTexts[kSendCharsetCount] = {
    u"標準",
    u"UTF-8(日本語/英語以外を含む時)",
    u"UTF-7(日本語/英語以外を含む時)",
    u"UTF-8(Unicode)",
    u"UTF-7(Unicode)",
    u"GB2312(簡体字中国語)",
    u"HZ-GB-2312(簡体字中国語)",
    u"GB18030(簡体字中国語)",
    u"BIG5(繁体字中国語)",
    u"EUC-KR(韓国語)",
    u"ISO-2022-KR(韓国語)",
    u"KS_C_5601-1987(韓国語)",
    u"ISO-8859-1(西ヨーロッパ言語)",
    u"ISO-8859-2(中央ヨーロッパ言語)",
    u"ISO-8859-3(南ヨーロッパ言語)",
    u"ISO-8859-4(北ヨーロッパ言語)",
    u"ISO-8859-5(キリル言語)",
    u"ISO-8859-6(アラビア語)",
    u"ISO-8859-7(ギリシャ語)",
    u"ISO-8859-8(ヘブライ語)",
    u"ISO-8859-9(トルコ語)",
    u"Windows-874(タイ語)",
    u"Windows-1250(中央ヨーロッパ言語)",
    u"Windows-1251(キリル言語)",
    u"Windows-1252(西ヨーロッパ言語)",
    u"Windows-1253(ギリシャ語)",
    u"Windows-1255(ヘブライ語)",
    u"Windows-1256(アラビア語)",
    u"Windows-1257(北ヨーロッパ言語)",
    u"Windows-1258(ベトナム語)",
    u"KOI8-R(キリル言語)",
    u"KOI8-U(キリル言語)",
    u"ASMO-708(アラビア語)",
};
// The position is the stored encoding number, so the order must stay that of kEncoding7bit (0) to
// kEncoding8bit (3).
const char16_t* const kEncodingTexts[kSendEncodingCount] = {u"7bit", u"Base64", u"Quoted-Printable", u"8bit"};

constexpr bool IsUtf8Charset(int charset)
{
    // Index 1 uses UTF-8 only for texts that need it and index 3 uses it throughout; the same
    // encoding rule holds for both.
    return charset == 1 || charset == 3;
}

constexpr bool IsUtf7Charset(int charset)
{
    // The same pairing as for UTF-8: 2 is the conditional entry, 4 the unconditional one.
    return charset == 2 || charset == 4;
}

int InRangeOrNoChoice(int value, int count)
{
    // With a count of 33, 32 stays 32, while 33 and -5 both become -1, which a combo box shows as
    // an empty choice.
    return value >= 0 && value < count ? value : kNoChoice;
}

}  // namespace

BextPageServices* SetBextPageServices(BextPageServices* services)
{
    return bextPageServicesSeam.Set(services);
}

bool IsSendEncodingAllowed(int charset, int encoding)
{
    // UTF-8 puts characters outside ASCII into bytes above 127, which 7bit cannot carry. So
    // character set 3 with encoding 0 is refused, and 3 with Base64 (1) passes.
    if (IsUtf8Charset(charset))
        return encoding != kEncoding7bit;
    // UTF-7 output is already plain ASCII, so this page leaves it 7bit or Base64 as the encoding.
    if (IsUtf7Charset(charset))
        return encoding != kEncodingQuotedPrintable && encoding != kEncoding8bit;
    // The other character sets, the standard one and an empty choice (-1) put no limit on the
    // encoding.
    return true;
}

// Builds, arranges and connects the controls but gives them no settings; the values and the locks
// come with OnInitDialog.
CBextPage::CBextPage(QWidget* parent) : AccountSheetPage(kTemplateId, u"送信"_s, kHelpId, parent)
{
    // Names a control by its dialog number and returns it with its own type, so that the result
    // can go straight into the typed member.
    auto named = [](auto* control, int id) {
        control->setObjectName(QString::number(id));
        return control;
    };
    for (size_t i = 0; i < flagChecks_.size(); ++i)
        flagChecks_[i] = named(new QCheckBox(QString::fromUtf16(kFlagChecks[i].text), this), kFlagChecks[i].id);
    checkAfterSend_ = named(new QCheckBox(u"送信後、新着メールを確認(&G)"_s, this), kCheckAfterSendId);
    autoCc_ = named(new QCheckBox(u"常時&Cc"_s, this), kAutoCcId);
    cc_ = named(new QLineEdit(this), kCcId);
    autoBcc_ = named(new QCheckBox(u"常時&Bcc"_s, this), kAutoBccId);
    bcc_ = named(new QLineEdit(this), kBccId);
    useDelivery_ = named(new QCheckBox(u"コルヴィファイル便サービスを利用する(&Q)"_s, this), kUseDeliveryId);
    deliveryButton_ = named(new QPushButton(u"設定(&Z)..."_s, this), kDeliveryButtonId);
    specificButton_ = named(new QPushButton(u"設定(&E)..."_s, this), kSpecificButtonId);
    charsetLabel_ = new QLabel(u"文字コードセット(&T):"_s, this);
    charset_ = named(new QComboBox(this), kCharsetId);
    // Items are added in table order because the list index itself is stored as the character set.
    for (const char16_t* text : kCharsetTexts)
        charset_->addItem(QString::fromUtf16(text));
    charsetLabel_->setBuddy(charset_);
    encodingLabel_ = new QLabel(u"エンコード方式(&D):"_s, this);
    encoding_ = named(new QComboBox(this), kEncodingId);
    for (const char16_t* text : kEncodingTexts)
        encoding_->addItem(QString::fromUtf16(text));
    encodingLabel_->setBuddy(encoding_);
    sendLog_ = named(new QCheckBox(u"送信メッセージのログをとる(&O)"_s, this), kSendLogId);
    split_ = named(new QCheckBox(u"次のサイズを越えるメッセージは分割送信(&V)"_s, this), kSplitId);
    splitSize_ = MakeNumberField(kSplitSizeId, kSplitSpinId, kMinSplitSizeKb, kMaxSplitSizeKb, this);

    // Controls in the order of the page's table, which is also the Tab order.
    auto* layout = new QVBoxLayout(this);
    // The eight flag boxes are not laid out in one run: other controls stand between them, so they
    // are placed by their FlagCheckIndex names.
    for (int i : {kSortSent, kMessageId, kMachineChars})
        layout->addWidget(flagChecks_[size_t(i)]);
    layout->addWidget(checkAfterSend_);
    layout->addWidget(flagChecks_[kSendTour]);
    auto* addresses = new QGridLayout;
    addresses->addWidget(autoCc_, 0, 0);
    addresses->addWidget(cc_, 0, 1);
    addresses->addWidget(autoBcc_, 1, 0);
    addresses->addWidget(bcc_, 1, 1);
    addresses->setColumnStretch(1, 1);
    layout->addLayout(addresses);
    layout->addWidget(flagChecks_[kHtml]);
    auto* delivery = new QHBoxLayout;
    delivery->addWidget(useDelivery_);
    delivery->addWidget(deliveryButton_);
    delivery->addStretch();
    layout->addLayout(delivery);
    auto* confirmGroup = new QGroupBox(u"送信前の宛先確認"_s, this);
    auto* confirm = new QGridLayout(confirmGroup);
    confirm->addWidget(flagChecks_[kConfirmAlways], 0, 0);
    confirm->addWidget(flagChecks_[kConfirmSeveral], 0, 1);
    confirm->addWidget(flagChecks_[kConfirmAddresses], 1, 0);
    confirm->addWidget(specificButton_, 1, 1, Qt::AlignLeft);
    confirm->setColumnStretch(2, 1);
    layout->addWidget(confirmGroup);
    auto* codes = new QHBoxLayout;
    codes->addWidget(charsetLabel_);
    codes->addWidget(charset_);
    codes->addSpacing(12);
    codes->addWidget(encodingLabel_);
    codes->addWidget(encoding_);
    codes->addStretch();
    layout->addLayout(codes);
    layout->addWidget(sendLog_);
    auto* splitRow = new QHBoxLayout;
    splitRow->addWidget(split_);
    splitRow->addWidget(splitSize_);
    splitRow->addWidget(new QLabel(u"KB"_s, this));
    splitRow->addStretch();
    layout->addLayout(splitRow);
    layout->addStretch();

    // Tab order follows the page's table, not the order the controls were made in.
    const QList<QWidget*> order{flagChecks_[kSortSent],
                                flagChecks_[kMessageId],
                                flagChecks_[kMachineChars],
                                checkAfterSend_,
                                flagChecks_[kSendTour],
                                autoCc_,
                                cc_,
                                autoBcc_,
                                bcc_,
                                flagChecks_[kHtml],
                                useDelivery_,
                                deliveryButton_,
                                flagChecks_[kConfirmAlways],
                                flagChecks_[kConfirmSeveral],
                                flagChecks_[kConfirmAddresses],
                                specificButton_,
                                charset_,
                                encoding_,
                                sendLog_,
                                split_,
                                splitSize_};
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs,
    // starting with the second widget.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Connected only after the lists were filled: adding the first item moves the index from -1 to
    // 0 and would already call the handler.
    connect(charset_, &QComboBox::currentIndexChanged, this, [this] { OnCharsetChanged(); });
    connect(deliveryButton_, &QPushButton::clicked, this, [this] { OnDeliveryButton(); });
    connect(specificButton_, &QPushButton::clicked, this, [this] { OnSpecificAddressButton(); });
    // This box and the specific-address box each decide whether their button stays open under an
    // administrator's lock, so a toggle has to work out the locks again.
    connect(useDelivery_, &QCheckBox::toggled, this, [this] { ApplyAdminLocks(); });
    connect(flagChecks_[kConfirmAddresses], &QCheckBox::toggled, this, [this] { ApplyAdminLocks(); });
}

// Reads the shared data only and touches no control, so it can run before the page is shown.
void CBextPage::Fill()
{
    const AccountOptions& o = DefaultAccountOptions;
    // Only this page's bits are kept; the rest of the account's flag word is neither held nor
    // written back here.
    fields.flags = TheAccountManager().AccountFlags(CurrentAccountIndex) & kSendPageFlags;
    fields.checkAfterSend = o.checkAfterSend;
    fields.autoCc = o.autoCc;
    fields.ccAddresses = o.ccAddresses;
    fields.autoBcc = o.autoBcc;
    fields.bccAddresses = o.bccAddresses;
    fields.useDelivery = o.useDelivery;
    // The values follow the member order of DeliveryServiceSettings. The three texts share one
    // type, so swapping two would still compile. The last value comes from a program-wide
    // variable, not from the account's options.
    fields.delivery
        = {o.deliveryAddress, o.deliveryPassword, o.deliveryName, o.deliveryAsk, o.deliveryMinKb, MaxAttachmentFileMB};
    // This list is kept in the program's data file object, apart from the account options.
    fields.specificAddresses = DataFile.sendConfirmations;
    // A stored index that the list does not hold shows no choice, and is stored as unchosen.
    fields.sendCharset = InRangeOrNoChoice(o.sendCharset, kSendCharsetCount);
    fields.sendEncoding = InRangeOrNoChoice(o.sendEncoding, kSendEncodingCount);
    fields.keepSendLog = o.keepSendLog;
    fields.splitLargeMessages = o.splitLargeMessages;
    fields.splitSizeKb = o.splitSizeKb;
}

// Shows fields on the controls. Fill must have run first, or the page would show the defaults of
// Fields.
void CBextPage::OnInitDialog()
{
    for (size_t i = 0; i < flagChecks_.size(); ++i)
        flagChecks_[i]->setChecked((fields.flags & kFlagChecks[i].bit) != 0);
    checkAfterSend_->setChecked(fields.checkAfterSend != 0);
    autoCc_->setChecked(fields.autoCc != 0);
    cc_->setText(fields.ccAddresses);
    autoBcc_->setChecked(fields.autoBcc != 0);
    bcc_->setText(fields.bccAddresses);
    useDelivery_->setChecked(fields.useDelivery != 0);
    // An index of -1 leaves the list empty. A changed index already runs OnCharsetChanged here,
    // while later controls are not yet loaded; the call at the end settles the locks.
    charset_->setCurrentIndex(fields.sendCharset);
    encoding_->setCurrentIndex(fields.sendEncoding);
    sendLog_->setChecked(fields.keepSendLog != 0);
    split_->setChecked(fields.splitLargeMessages != 0);
    splitSize_->setValue(fields.splitSizeKb);
    // From here on the controls hold real values, and OnKillActive may read them.
    initialised = true;
    ApplyAdminLocks();
}

// Only the locks follow the character set. The chosen encoding stays, even if the two no longer
// fit; OnKillActive catches that.
void CBextPage::OnCharsetChanged()
{
    ApplyAdminLocks();
}

// Works out each state afresh from the lock flags and the present choices and keeps nothing
// between calls, so it can run at any time and in any number.
void CBextPage::ApplyAdminLocks()
{
    // The first four locks are taken as they stand, whichever account is current; the later ones
    // go through LockedForCurrentAccount.
    const AdminLockFlags& l = AdminLocks;
    flagChecks_[kSortSent]->setEnabled(!l.autoDistForSend);
    flagChecks_[kMessageId]->setEnabled(!l.createMessageId);
    flagChecks_[kMachineChars]->setEnabled(!l.checkMachineDependedChar);
    flagChecks_[kSendTour]->setEnabled(!l.sendTour);
    for (QWidget* w : {static_cast<QWidget*>(autoCc_), static_cast<QWidget*>(cc_)})
        w->setEnabled(!LockedForCurrentAccount(l.useAlwaysCc));
    for (QWidget* w : {static_cast<QWidget*>(autoBcc_), static_cast<QWidget*>(bcc_)})
        w->setEnabled(!LockedForCurrentAccount(l.useAlwaysBcc));
    flagChecks_[kHtml]->setEnabled(!LockedForCurrentAccount(l.htmlSending));
    const bool deliveryLocked = LockedForCurrentAccount(l.useVarno);
    useDelivery_->setEnabled(!deliveryLocked);
    // While the service is switched on, its settings stay reachable under a lock: locked and
    // checked leaves the button open, locked and unchecked closes it.
    deliveryButton_->setEnabled(!deliveryLocked || useDelivery_->isChecked());
    const bool confirmLocked = LockedForCurrentAccount(l.checkReceiver);
    for (int i : {kConfirmAlways, kConfirmSeveral, kConfirmAddresses})
        flagChecks_[size_t(i)]->setEnabled(!confirmLocked);
    // The same rule as for the delivery button, with the specific-address box deciding.
    specificButton_->setEnabled(!confirmLocked || flagChecks_[kConfirmAddresses]->isChecked());
    const bool charsetLocked = LockedForCurrentAccount(l.acSendCharset);
    charsetLabel_->setEnabled(!charsetLocked);
    charset_->setEnabled(!charsetLocked);
    // The standard character set chooses its own encoding.
    const bool encodingOpen
        = !LockedForCurrentAccount(l.acSendEncoding) && charset_->currentIndex() != kStandardSendCharset;
    // A list without a choice has index -1, not 0, so it leaves the encoding open unless that is
    // locked.
    encodingLabel_->setEnabled(encodingOpen);
    encoding_->setEnabled(encodingOpen);
}

void CBextPage::OnDeliveryButton()
{
    // The dialog edits a copy, so a cancelled dialog cannot leave half-edited values in fields.
    DeliveryServiceSettings values = fields.delivery;
    if (Services().EditDeliveryService(values, this))
        fields.delivery = values;
}

void CBextPage::OnSpecificAddressButton()
{
    // Edited as a copy too. After OK the entries wait in fields, and the shared list changes only
    // in Apply.
    QStringList entries = fields.specificAddresses;
    if (Services().EditSpecificAddresses(entries, this))
        fields.specificAddresses = entries;
}

// Makes all its checks before it writes the first field, so a refused page leaves fields
// untouched. False means the user has something to correct.
bool CBextPage::OnKillActive()
{
    // The controls of a page that was not shown hold no settings; reading them would overwrite
    // what Fill loaded.
    if (!initialised)
        return true;
    const int charset = charset_->currentIndex();
    const int encoding = encoding_->currentIndex();
    // Checked even when a lock has disabled the encoding list, since both values are stored either
    // way.
    if (!IsSendEncodingAllowed(charset, encoding)) {
        platform::RefusalBeep();
        encoding_->setFocus();
        return false;
    }
    // The limit itself is accepted: 2048 UTF-16 units pass, 2049 are refused.
    if (cc_->text().size() > kMaxFixedAddressChars)
        return RefuseAtEdit(cc_);
    if (bcc_->text().size() > kMaxFixedAddressChars)
        return RefuseAtEdit(bcc_);
    // Rebuilt from zero so that unchecked boxes lose their bits. Disabled boxes are read too and
    // so keep the value they show.
    fields.flags = 0;
    for (size_t i = 0; i < flagChecks_.size(); ++i) {
        if (flagChecks_[i]->isChecked())
            fields.flags |= kFlagChecks[i].bit;
    }
    fields.checkAfterSend = checkAfterSend_->isChecked() ? 1 : 0;
    fields.autoCc = autoCc_->isChecked() ? 1 : 0;
    fields.ccAddresses = cc_->text();
    fields.autoBcc = autoBcc_->isChecked() ? 1 : 0;
    fields.bccAddresses = bcc_->text();
    fields.useDelivery = useDelivery_->isChecked() ? 1 : 0;
    // May be -1 for an empty list; Apply replaces it before storing.
    fields.sendCharset = charset;
    fields.sendEncoding = encoding;
    fields.keepSendLog = sendLog_->isChecked() ? 1 : 0;
    fields.splitLargeMessages = split_->isChecked() ? 1 : 0;
    fields.splitSizeKb = splitSize_->value();
    return true;
}

// Writes fields into the shared data without checking them again, so it relies on OnKillActive
// having accepted the controls.
void CBextPage::Apply()
{
    CAccountManeger& accounts = TheAccountManager();
    const int index = CurrentAccountIndex;
    // Must be read before the loop below overwrites the flag; the end of the method compares the
    // two states.
    const bool htmlWasOn = (accounts.AccountFlags(index) & kFlagAllowHtml) != 0;
    // Sets or clears one bit at a time, which leaves the account's bits of other pages alone.
    for (const FlagCheck& check : kFlagChecks)
        accounts.SetAccountFlag(index, (fields.flags & check.bit) != 0, check.bit);

    AccountOptions& o = DefaultAccountOptions;
    o.checkAfterSend = fields.checkAfterSend;
    o.autoCc = fields.autoCc;
    o.ccAddresses = fields.ccAddresses;
    o.autoBcc = fields.autoBcc;
    o.bccAddresses = fields.bccAddresses;
    o.useDelivery = fields.useDelivery;
    o.deliveryAddress = fields.delivery.address;
    o.deliveryPassword = fields.delivery.password;
    o.deliveryName = fields.delivery.name;
    o.deliveryAsk = fields.delivery.confirmBeforeUse;
    o.deliveryMinKb = fields.delivery.thresholdKb;
    // Goes back to the program-wide variable that Fill read, so the new limit is not tied to this
    // account.
    MaxAttachmentFileMB = fields.delivery.maxAttachmentMb;
    DataFile.sendConfirmations = fields.specificAddresses;
    // An empty choice does not reach the options: -1 becomes 0 (standard) here and 2
    // (Quoted-Printable) below, and those are what the page shows next time.
    o.sendCharset = fields.sendCharset == kNoChoice ? kUnchosenCharsetStored : fields.sendCharset;
    o.sendEncoding = fields.sendEncoding == kNoChoice ? kUnchosenEncodingStored : fields.sendEncoding;
    o.keepSendLog = fields.keepSendLog;
    o.splitLargeMessages = fields.splitLargeMessages;
    o.splitSizeKb = fields.splitSizeKb;

    // Read back from the account so that the warning follows what was stored. It appears only on
    // the change from off to on, not each time a page with HTML sending is applied.
    const bool htmlIsOn = (accounts.AccountFlags(index) & kFlagAllowHtml) != 0;
    if (!htmlWasOn && htmlIsOn)
        MessageBoxByStringId(HtmlSendingWarningStringId, MB_OK | MB_ICONINFORMATION);
}
