/*
 * Lets the user view and edit one account's basic settings: kind, names, servers, sign-in data,
 * ports, proxy and plug-in. Values pass through the page's own members: Fill reads them from the
 * account table and the global options, OnInitDialog puts them into the controls, OnKillActive
 * checks what was typed and takes it back, and Apply writes the members to the account and saves
 * the data file. Apply reads no control, so it depends on OnKillActive having accepted the page
 * first. The selected kind decides between a mail and a board layout, which share one port field.
 * Plug-in kinds follow the built-in ones in the list, and their plug-ins are told of the steps
 * through a replaceable interface.
 */
#include "settings/account/account_page.h"

#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "foundation/message_box.h"
#include "foundation/string_lists.h"
#include "foundation/text_search.h"
#include "foundation/up_down_widgets.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "settings/account/account_page_widgets.h"
#include "transport/account_table.h"
#include "views/tree/folder_tree.h"
#include "platform/seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The plug-in calls of this page go through the seam at the moment they are made, so a replacement
// takes effect with the next call. This object answers until another is set.
AccountPagePlugins defaultPlugins;
platform::Seam<AccountPagePlugins> accountPagePluginsSeam{"AccountPagePlugins", &defaultPlugins};

// Hands the same pointer back with its own type, so a control can be created, named and stored in
// one expression.
template <typename Control>
Control* Named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

// The label's & shortcut moves the focus to the buddy. The label has no parent yet; it gets one
// when its layout becomes part of the page.
QLabel* BuddyLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// Leading and trailing white space off, the ideographic space among it in any mix.
QString Trimmed(const QString& text)
{
    auto blank = [](QChar c) { return IsTrimmableSpace(c) || c == QChar(0x3000); };
    qsizetype begin = 0;
    // The end index is one past the last character kept. For two blanks, "ab" and one blank, begin
    // stops at 2 and end at 4, and mid(2, 2) gives "ab". When all is blank, begin meets end, the
    // second loop does not run and the result is empty.
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Writes *value only when the whole text is an int; empty, mixed or overflowing text returns false
// and leaves it alone. OnKindChanged relies on this to keep the remembered port when the field
// holds no number.
bool ParseNumber(const QLineEdit* edit, int* value)
{
    bool number = false;
    const int parsed = edit->text().trimmed().toInt(&number);
    if (number)
        *value = parsed;
    return number;
}

// With an administration profile the administrator sets the servers; a single user's installation
// has no profile, and nobody but the user can set them.
bool HasAdministrationProfile()
{
    return AdminProfile.userRowCount > 0;
}

}  // namespace

// Replaces the object that lists the plug-ins and delivers their events. A page that is already
// open keeps the list it read in OnInitDialog, but sends its next event through the new object.
AccountPagePlugins* SetAccountPagePlugins(AccountPagePlugins* plugins)
{
    return accountPagePluginsSeam.Set(plugins);
}

// Builds the controls, arranges them and connects them, without putting any account data in. The
// layouts give the controls their parents, so the tab order and the connections come after them.
CAccountPage::CAccountPage(QWidget* parent) : AccountSheetPage(kTemplateId, u"基本"_s, kHelpId, parent)
{
    accountIndex = CurrentAccountIndex;

    // The list position is the kind number: the two built-in kinds stand first and OnInitDialog
    // appends the plug-ins behind them. Reordering these entries would change what a stored
    // selection means.
    kindList_ = WithId(new QComboBox, kKindListId);
    kindList_->addItems({u"メール"_s, u"掲示板"_s});
    kindLabel_ = BuddyLabel(u"種別(&T):"_s, kindList_);
    accountNameEdit_ = WithId(new QLineEdit, kAccountNameId);
    accountNameLabel_ = WithId(BuddyLabel(u"アカウント名(&N):"_s, accountNameEdit_), kAccountNameLabelId);
    smtpServerEdit_ = WithId(new QLineEdit, kSmtpServerId);
    smtpServerLabel_ = WithId(BuddyLabel(u"SMTPサーバー名(&S):"_s, smtpServerEdit_), kSmtpServerLabelId);
    receiveServerEdit_ = WithId(new QLineEdit, kReceiveServerId);
    receiveServerLabel_ = Named(BuddyLabel(u"POP3サーバー名(&P):"_s, receiveServerEdit_), u"receiveServerLabel"_s);
    userIdEdit_ = WithId(new QLineEdit, kUserIdId);
    userIdLabel_ = Named(BuddyLabel(u"POP3ユーザーID(&E):"_s, userIdEdit_), u"userIdLabel"_s);
    passwordEdit_ = WithId(new QLineEdit, kPasswordId);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordLabel_ = Named(BuddyLabel(u"POP3パスワード(&W):"_s, passwordEdit_), u"passwordLabel"_s);
    nameEdit_ = WithId(new QLineEdit, kNameId);
    nameLabel_ = Named(BuddyLabel(u"名前(&Y):"_s, nameEdit_), u"nameLabel"_s);
    mailAddressEdit_ = WithId(new QLineEdit, kMailAddressId);
    mailAddressLabel_ = Named(BuddyLabel(u"メールアドレス(&M):"_s, mailAddressEdit_), u"mailAddressLabel"_s);
    DisableImeForWindow(passwordEdit_);

    smtpTypeList_ = WithId(new QComboBox, kSmtpTypeId);
    // The position in this list is the security mode stored in the options and also the index into
    // the table of standard ports, so the order must match both.
    smtpTypeList_->addItems({u"SMTP"_s, u"SMTPS"_s, u"SMTP+STARTTLS"_s});
    smtpTypeLabel_ = Named(BuddyLabel(u"SMTPサーバー種別(&I):"_s, smtpTypeList_), u"smtpTypeLabel"_s);
    receiveTypeList_ = WithId(new QComboBox, kReceiveTypeId);
    // Three POP3 entries and then three IMAP4 entries, each group in the same order of security
    // modes. Fill and Apply compute with this: the position is the start of the group plus the
    // mode.
    receiveTypeList_->addItems(
        {u"POP3"_s, u"POP3S"_s, u"POP3+STARTTLS"_s, u"IMAP4"_s, u"IMAP4S"_s, u"IMAP4+STARTTLS"_s});
    receiveTypeLabel_ = Named(BuddyLabel(u"受信サーバー種別(&J):"_s, receiveTypeList_), u"receiveTypeLabel"_s);

    smtpAuthCheck_ = WithId(new QCheckBox(u"SMTPサーバーは認証が必要(&Z)"_s), kSmtpAuthId);
    cramMd5Check_ = WithId(new QCheckBox(u"CRAM-MD5で認証(&V)"_s), kCramMd5Id);
    smtpUserEdit_ = WithId(new QLineEdit, kSmtpUserId);
    smtpUserLabel_ = Named(BuddyLabel(u"ユーザーID(&U):"_s, smtpUserEdit_), u"smtpUserLabel"_s);
    smtpPasswordEdit_ = WithId(new QLineEdit, kSmtpPasswordId);
    smtpPasswordEdit_->setEchoMode(QLineEdit::Password);
    DisableImeForWindow(smtpPasswordEdit_);
    smtpPasswordLabel_ = Named(BuddyLabel(u"パスワード(&B):"_s, smtpPasswordEdit_), u"smtpPasswordLabel"_s);

    popBeforeSmtpCheck_ = WithId(new QCheckBox(u"「POP before SMTP」で認証(&Q)"_s), kPopBeforeSmtpId);
    waitEdit_ = WithId(new QLineEdit, kWaitId);
    waitEdit_->setFixedWidth(48);
    // The limits given here serve the arrows; a number typed into the field is checked again in
    // OnKillActive.
    waitSpin_ = MakeUpDownBuddy(waitEdit_, kWaitSpinId, 0, kMaxWaitSeconds);
    waitLabel_ = WithId(BuddyLabel(u"送信までの待ち時間(&L):"_s, waitEdit_), kWaitLabelId);
    waitUnit_ = WithId(new QLabel(u"秒"_s), kWaitUnitId);
    apopCheck_ = WithId(new QCheckBox(u"APOP(&A)"_s), kApopId);
    receiveCramMd5Check_ = WithId(new QCheckBox(u"CRAM-MD5(&K)"_s), kReceiveCramMd5Id);

    // This one field serves the SMTP port in the mail layout and the HTTP port in the board
    // layout; boardLayout_ tells which of the two it holds at the moment.
    smtpPortEdit_ = WithId(new QLineEdit, kSmtpPortId);
    smtpPortEdit_->setFixedWidth(64);
    portLabel_ = WithId(BuddyLabel(u"SMTPポート(&R):"_s, smtpPortEdit_), kPortLabelId);
    smtpPortDefault_ = WithId(new QPushButton(u"標準"_s), kSmtpPortDefaultId);
    receivePortEdit_ = WithId(new QLineEdit, kReceivePortId);
    receivePortEdit_->setFixedWidth(64);
    receivePortLabel_ = WithId(BuddyLabel(u"POP3ポート(&O):"_s, receivePortEdit_), kReceivePortLabelId);
    receivePortDefault_ = WithId(new QPushButton(u"標準"_s), kReceivePortDefaultId);
    skipCertificateCheck_ = WithId(new QCheckBox(u"サーバー証明書を確認しない(&D)"_s), kSkipCertificateId);

    useProxyCheck_ = WithId(new QCheckBox(u"Proxy(&U)"_s), kUseProxyId);
    proxyHostEdit_ = WithId(new QLineEdit, kProxyHostId);
    proxyPortEdit_ = WithId(new QLineEdit, kProxyPortId);
    proxyPortEdit_->setFixedWidth(64);
    proxyPortLabel_ = WithId(BuddyLabel(u"ポート(&I):"_s, proxyPortEdit_), kProxyPortLabelId);

    pluginDescription_ = WithId(new QLineEdit, kPluginDescriptionId);
    pluginDescription_->setReadOnly(true);
    pluginSettings_ = WithId(new QPushButton(u"設定(L)..."_s), kPluginSettingsId);

    // The identity fields in one grid, the types beside the servers.
    auto* grid = new QGridLayout;
    grid->addWidget(kindLabel_, 0, 0);
    grid->addWidget(kindList_, 0, 1);
    grid->addWidget(accountNameLabel_, 1, 0);
    grid->addWidget(accountNameEdit_, 1, 1);
    grid->addWidget(smtpServerLabel_, 2, 0);
    grid->addWidget(smtpServerEdit_, 2, 1);
    grid->addWidget(smtpTypeLabel_, 2, 2);
    grid->addWidget(smtpTypeList_, 2, 3);
    grid->addWidget(receiveServerLabel_, 3, 0);
    grid->addWidget(receiveServerEdit_, 3, 1);
    grid->addWidget(receiveTypeLabel_, 3, 2);
    grid->addWidget(receiveTypeList_, 3, 3);
    grid->addWidget(userIdLabel_, 4, 0);
    grid->addWidget(userIdEdit_, 4, 1);
    grid->addWidget(passwordLabel_, 5, 0);
    grid->addWidget(passwordEdit_, 5, 1);
    grid->addWidget(nameLabel_, 6, 0);
    grid->addWidget(nameEdit_, 6, 1);
    grid->addWidget(mailAddressLabel_, 7, 0);
    grid->addWidget(mailAddressEdit_, 7, 1);
    // Column 1 takes the spare width, so the edits grow with the page while the labels and type
    // lists keep their size.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 220);

    auto* auth = new QGroupBox(u"SMTP認証"_s);
    // Kept as a member because hiding the group hides everything inside it; LayOutForKind
    // therefore does not name the authentication controls one by one.
    authGroup_ = auth;
    auto* authRows = new QGridLayout(auth);
    authRows->addWidget(smtpAuthCheck_, 0, 0, 1, 2);
    authRows->addWidget(cramMd5Check_, 0, 2, 1, 2);
    authRows->addWidget(smtpUserLabel_, 1, 0);
    authRows->addWidget(smtpUserEdit_, 1, 1);
    authRows->addWidget(smtpPasswordLabel_, 1, 2);
    authRows->addWidget(smtpPasswordEdit_, 1, 3);
    authRows->setColumnStretch(1, 1);
    authRows->setColumnStretch(3, 1);

    auto* waitRow = new QHBoxLayout;
    waitRow->addWidget(popBeforeSmtpCheck_);
    waitRow->addSpacing(16);
    waitRow->addWidget(waitLabel_);
    waitRow->addWidget(waitEdit_);
    waitRow->addWidget(waitSpin_);
    waitRow->addWidget(waitUnit_);
    waitRow->addStretch();

    auto* receiveAuthRow = new QHBoxLayout;
    receiveAuthRow->addWidget(apopCheck_);
    receiveAuthRow->addSpacing(16);
    receiveAuthRow->addWidget(receiveCramMd5Check_);
    receiveAuthRow->addStretch();

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(portLabel_);
    portRow->addWidget(smtpPortEdit_);
    portRow->addWidget(smtpPortDefault_);
    portRow->addSpacing(16);
    portRow->addWidget(receivePortLabel_);
    portRow->addWidget(receivePortEdit_);
    portRow->addWidget(receivePortDefault_);
    portRow->addStretch();

    auto* proxyRow = new QHBoxLayout;
    proxyRow->addWidget(useProxyCheck_);
    proxyRow->addWidget(proxyHostEdit_, 1);
    proxyRow->addWidget(proxyPortLabel_);
    proxyRow->addWidget(proxyPortEdit_);

    auto* pluginRow = new QHBoxLayout;
    pluginRow->addWidget(pluginDescription_, 1);
    pluginRow->addWidget(pluginSettings_);

    // Installing this layout on the page makes the page the parent, and so the owner, of the
    // controls in the rows added below.
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addWidget(auth);
    page->addLayout(waitRow);
    page->addLayout(receiveAuthRow);
    page->addLayout(portRow);
    page->addWidget(skipCertificateCheck_);
    page->addLayout(proxyRow);
    page->addLayout(pluginRow);
    page->addStretch();

    // Tab follows the control table, which is also how the page reads.
    const QWidget* order[]
        = {kindList_,        accountNameEdit_,    smtpServerEdit_,       smtpTypeList_,     receiveServerEdit_,
           receiveTypeList_, userIdEdit_,         passwordEdit_,         nameEdit_,         mailAddressEdit_,
           smtpAuthCheck_,   cramMd5Check_,       smtpUserEdit_,         smtpPasswordEdit_, popBeforeSmtpCheck_,
           waitEdit_,        apopCheck_,          receiveCramMd5Check_,  smtpPortEdit_,     smtpPortDefault_,
           receivePortEdit_, receivePortDefault_, skipCertificateCheck_, useProxyCheck_,    proxyHostEdit_,
           proxyPortEdit_,   pluginSettings_};
    // Each control is chained to the one before it. Qt wants both widgets of a pair in the same
    // window, so this has to follow the layouts.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));

    // Connected last: filling an empty combo box already changes its current index, and the
    // handlers would otherwise run while the page is half built.
    connect(kindList_, &QComboBox::currentIndexChanged, this, &CAccountPage::OnKindChanged);
    connect(receiveTypeList_, &QComboBox::currentIndexChanged, this, &CAccountPage::OnReceiveTypeChanged);
    connect(smtpAuthCheck_, &QCheckBox::toggled, this, &CAccountPage::OnSmtpAuthToggled);
    connect(smtpPortDefault_, &QPushButton::clicked, this, &CAccountPage::OnStandardSmtpPort);
    connect(receivePortDefault_, &QPushButton::clicked, this, &CAccountPage::OnStandardReceivePort);
    connect(pluginSettings_, &QPushButton::clicked, this, &CAccountPage::OnPluginSettings);
}

// Copies the current account into the members and touches no control. When the account has no
// table slot or news record, the members other than accountIndex stay as they were.
void CAccountPage::Fill()
{
    CAccountManeger& accounts = TheAccountManager();
    accountIndex = CurrentAccountIndex;
    const AccountTableSlot* slot = accounts.Slot(accountIndex);
    const AccountNewsRecord* news = accounts.NewsRecord(accountIndex);
    if (slot == nullptr || news == nullptr)
        return;
    // The plug-in flag is tested before the board flag because Apply sets both for a plug-in
    // account. kBuiltInKinds is only a placeholder here, the first plug-in position, until
    // OnInitDialog finds the real one.
    const quint32 flags = accounts.AccountFlags(accountIndex);
    // A plug-in account's kind is found by its plug-in's name when the page opens.
    kind = (flags & kFlagPlugin) ? kBuiltInKinds : (flags & kFlagWebBoard) ? kBoardKind : kMailKind;
    pluginFileName = news->pluginModuleName;
    accountName = slot->accountName;
    smtpServer = slot->smtpServer;
    receiveServer = slot->receiveServer;
    userId = slot->userId;
    password = slot->password;
    name = slot->displayName;
    mailAddress = slot->mailAddress;
    smtpPort = slot->smtpPort;
    receivePort = slot->receivePort;

    // The options come from one global record and not from a table indexed by accountIndex, unlike
    // the slot and the flags above.
    const AccountOptions& options = DefaultAccountOptions;
    httpPort = options.httpPort;
    useProxy = options.useProxy != 0;
    proxyPort = options.proxyPort;
    proxyHost = options.proxyServer;
    // Two exclusive flags become two check boxes: either flag means that authentication is on, and
    // the CRAM-MD5 flag alone decides the second box.
    smtpAuth = (flags & (kFlagSmtpAuthLogin | kFlagSmtpAuthCramMd5)) != 0;
    cramMd5 = (flags & kFlagSmtpAuthCramMd5) != 0;
    smtpUser = options.smtpAuthUserId;
    smtpPassword = options.smtpAuthPassword;
    // A stored mode outside the list counts as 0, the plain connection, so that the sum below
    // always names an existing entry.
    const int receiveSecurity
        = options.receiveSecurity >= 0 && options.receiveSecurity < kSecurityModes ? options.receiveSecurity : 0;
    // IMAP4 starts at position 3 of the list, so an IMAP4 account with mode 1 gets 3 + 1 = 4, the
    // IMAP4S entry, while a POP3 account with mode 1 gets position 1, POP3S.
    receiveType = ((flags & kFlagImap4) ? kFirstImap4Type : 0) + receiveSecurity;
    receiveCramMd5 = (flags & kFlagReceiveCramMd5) != 0;
    smtpType = options.smtpSecurity >= 0 && options.smtpSecurity < kSecurityModes ? options.smtpSecurity : 0;
    // The check box says the opposite of the option: it is ticked when the certificate is not
    // verified. Apply turns it round again.
    skipCertificateCheck = options.verifyCertificate == 0;
    apop = (flags & kFlagApop) != 0;
    popBeforeSmtp = (flags & kFlagPopBeforeSmtp) != 0;
    waitSeconds = options.popBeforeSmtpWait;
}

// Decides the layout, the meaning of the shared port field and which fields OnKillActive reads. A
// plug-in kind counts as a board when its accountClass is 1 or 2; any other class, and a position
// without a plug-in, gets the mail layout.
bool CAccountPage::IsBoardLike(int kindIndex) const
{
    if (kindIndex == kBoardKind)
        return true;
    const AccountKindPlugin* plugin = PluginOfKind(kindIndex);
    return plugin && (plugin->accountClass == 1 || plugin->accountClass == 2);
}

// Null for the built-in kinds, for no selection (-1) and for positions past the end. With two
// built-in kinds, position 3 is plugins_[1]. The pointer leads into plugins_ and is good only
// until OnInitDialog fills that list anew.
const AccountKindPlugin* CAccountPage::PluginOfKind(int kindIndex) const
{
    const int position = kindIndex - kBuiltInKinds;
    return position >= 0 && position < int(plugins_.size()) ? &plugins_[size_t(position)] : nullptr;
}

// Looked up on each call. It governs both what can be edited and how strictly OnKillActive checks:
// values the user cannot change must not hold him on the page.
bool CAccountPage::ServersAreFree() const
{
    return !HasAdministrationProfile();
}

// Moves the members into the controls. The plug-in list has to be read before the kind is settled,
// and the kind before the port field and the layout, since both depend on whether it is
// board-like.
void CAccountPage::OnInitDialog()
{
    // From here on Apply writes the members back; before this it returns at once.
    initialised = true;
    accountNameEdit_->setText(accountName);
    smtpServerEdit_->setText(smtpServer);
    receiveServerEdit_->setText(receiveServer);
    userIdEdit_->setText(userId);
    passwordEdit_->setText(password);
    nameEdit_->setText(name);
    mailAddressEdit_->setText(mailAddress);
    smtpTypeList_->setCurrentIndex(smtpType);
    receiveTypeList_->setCurrentIndex(receiveType);
    smtpAuthCheck_->setChecked(smtpAuth);
    cramMd5Check_->setChecked(cramMd5);
    smtpUserEdit_->setText(smtpUser);
    smtpPasswordEdit_->setText(smtpPassword);
    popBeforeSmtpCheck_->setChecked(popBeforeSmtp);
    waitEdit_->setText(QString::number(waitSeconds));
    apopCheck_->setChecked(apop);
    receiveCramMd5Check_->setChecked(receiveCramMd5);
    receivePortEdit_->setText(QString::number(receivePort));
    skipCertificateCheck_->setChecked(skipCertificateCheck);
    useProxyCheck_->setChecked(useProxy);
    proxyHostEdit_->setText(proxyHost);
    proxyPortEdit_->setText(QString::number(proxyPort));

    plugins_ = accountPagePluginsSeam.Get()->ListAccountKindPlugins();
    // Entries left from an earlier run are removed first, so that list positions and plugins_ stay
    // in step; PluginOfKind depends on that.
    while (kindList_->count() > kBuiltInKinds)
        kindList_->removeItem(kindList_->count() - 1);
    for (const AccountKindPlugin& plugin : plugins_)
        kindList_->addItem(plugin.kindName);

    // Turns the placeholder from Fill into a list position by comparing file names without regard
    // to case; the first match wins. A plug-in found at index 1 becomes kind kBuiltInKinds + 1.
    if (kind >= kBuiltInKinds) {
        int found = -1;
        for (size_t i = 0; i < plugins_.size() && found < 0; ++i) {
            if (plugins_[i].fileName.compare(pluginFileName, Qt::CaseInsensitive) == 0)
                found = int(i);
        }
        // Also when plug-ins are switched off: the user learns that OK keeps it as a mail account.
        if (found < 0)
            MessageBoxByStringId(PluginAccountMissingStringId, MB_OK, pluginFileName);
        kind = found < 0 ? kMailKind : kBuiltInKinds + found;
    }
    {
        // Without the blocker the selection would run OnKindChanged, which reads the port field as
        // typed input although this account's port is not in it yet. The lines below set the port
        // and the layout instead.
        const QSignalBlocker quiet(kindList_);
        kindList_->setCurrentIndex(kind);
    }
    smtpPortEdit_->setText(QString::number(IsBoardLike(kind) ? httpPort : smtpPort));
    LayOutForKind(kind);
    EnableControls();

    // A proposed name is only shown; accountName changes when OnKillActive accepts it. The focus
    // is set from the event loop, after this call has returned, and the timer is dropped if the
    // edit is destroyed before then.
    if (!proposedAccountName.isEmpty()) {
        accountNameEdit_->setText(proposedAccountName);
        QTimer::singleShot(0, nameEdit_, [edit = nameEdit_] { edit->setFocus(); });
    } else {
        kindList_->setFocus();
    }
}

// Shows the controls of one layout and hides the other's. Hidden fields keep their contents, so
// switching the kind back and forth loses nothing typed in them.
void CAccountPage::LayOutForKind(int kindIndex)
{
    const bool board = IsBoardLike(kindIndex);
    // Must change together with the number in the shared port field: OnKindChanged uses it to know
    // which port the field was holding.
    boardLayout_ = board;
    for (QWidget* control : std::initializer_list<QWidget*>{smtpServerLabel_,
                                                            smtpServerEdit_,
                                                            receiveServerLabel_,
                                                            receiveServerEdit_,
                                                            userIdLabel_,
                                                            userIdEdit_,
                                                            passwordLabel_,
                                                            passwordEdit_,
                                                            authGroup_,
                                                            smtpTypeLabel_,
                                                            smtpTypeList_,
                                                            receiveTypeLabel_,
                                                            receiveTypeList_,
                                                            popBeforeSmtpCheck_,
                                                            waitLabel_,
                                                            waitEdit_,
                                                            waitSpin_,
                                                            waitUnit_,
                                                            apopCheck_,
                                                            receiveCramMd5Check_,
                                                            skipCertificateCheck_,
                                                            receivePortLabel_,
                                                            receivePortEdit_,
                                                            receivePortDefault_})
        control->setVisible(!board);
    for (QWidget* control :
         std::initializer_list<QWidget*>{useProxyCheck_, proxyHostEdit_, proxyPortLabel_, proxyPortEdit_})
        control->setVisible(board);
    portLabel_->setText(board ? u"HTTPポート(&R):"_s : u"SMTPポート(&R):"_s);
    // The receive fields are relabelled only when they are visible. The POP3 or IMAP4 wording is
    // taken from the type list each time, as the selection may differ from the stored type.
    if (!board) {
        smtpServerLabel_->setText(u"SMTPサーバー名(&S):"_s);
        LabelReceiveFields(receiveTypeList_->currentIndex());
    }
    // Null for a built-in kind, which empties and hides the description and hides the settings
    // button.
    const AccountKindPlugin* plugin = PluginOfKind(kindIndex);
    pluginDescription_->setText(plugin ? plugin->description : QString());
    pluginDescription_->setVisible(plugin != nullptr);
    pluginSettings_->setVisible(plugin != nullptr);
}

void CAccountPage::LabelReceiveFields(int type)
{
    const bool imap4 = type >= kFirstImap4Type;
    receiveServerLabel_->setText(imap4 ? u"IMAP4サーバー名(&P):"_s : u"POP3サーバー名(&P):"_s);
    userIdLabel_->setText(imap4 ? u"IMAP4ユーザーID(&E):"_s : u"POP3ユーザーID(&E):"_s);
    passwordLabel_->setText(imap4 ? u"IMAP4パスワード(&W):"_s : u"POP3パスワード(&W):"_s);
    receivePortLabel_->setText(imap4 ? u"IMAP4ポート(&O):"_s : u"POP3ポート(&O):"_s);
}

// Sets the enabled state of the fields from three sources: the administration profile for the
// servers, the locks of this account for the personal fields, and the authentication box for its
// dependents. An account index outside the table uses the locks of entry 0.
void CAccountPage::EnableControls()
{
    const bool free = ServersAreFree();
    const bool imap4 = receiveTypeList_->currentIndex() >= kFirstImap4Type;
    const bool auth = smtpAuthCheck_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             kindList_,          kindLabel_,          smtpServerEdit_,   smtpServerLabel_,
             receiveServerEdit_, receiveServerLabel_, smtpTypeList_,     smtpTypeLabel_,
             receiveTypeList_,   receiveTypeLabel_,   smtpAuthCheck_,    popBeforeSmtpCheck_,
             waitEdit_,          waitSpin_,           waitLabel_,        waitUnit_,
             apopCheck_,         smtpPortEdit_,       smtpPortDefault_,  portLabel_,
             receivePortEdit_,   receivePortDefault_, receivePortLabel_, skipCertificateCheck_,
             useProxyCheck_,     proxyHostEdit_,      proxyPortEdit_,    proxyPortLabel_})
        control->setEnabled(free);
    // CRAM-MD5 is a way to authenticate, so for sending it needs the authentication box; for
    // receiving it is offered with the IMAP4 types only.
    cramMd5Check_->setEnabled(free && auth);
    receiveCramMd5Check_->setEnabled(free && imap4);

    // The personal fields follow the administrator's locks of this account.
    const size_t slot = size_t(accountIndex >= 0 && accountIndex < kMaxAccounts ? accountIndex : 0);
    auto lock = [](QLabel* label, QWidget* field, bool locked) {
        label->setEnabled(!locked);
        field->setEnabled(!locked);
    };
    lock(accountNameLabel_, accountNameEdit_, AdminLocks.accountName[slot] != 0);
    lock(userIdLabel_, userIdEdit_, AdminLocks.logonUser[slot] != 0);
    lock(passwordLabel_, passwordEdit_, AdminLocks.password[slot] != 0);
    lock(nameLabel_, nameEdit_, AdminLocks.furtherString1[slot] != 0);
    lock(mailAddressLabel_, mailAddressEdit_, AdminLocks.furtherString2[slot] != 0);
    // These two need the authentication box ticked and no lock. OnKillActive takes the enabled
    // state as the sign whether to read and check them.
    lock(smtpUserLabel_, smtpUserEdit_, !auth || AdminLocks.smtpAuthUser[slot] != 0);
    lock(smtpPasswordLabel_, smtpPasswordEdit_, !auth || AdminLocks.smtpAuthPassword[slot] != 0);
}

void CAccountPage::OnKindChanged(int index)
{
    if (index < 0)
        return;
    // Field 541 carries the SMTP port of a mail-like kind and the HTTP port of a board-like one.
    const bool board = IsBoardLike(index);
    // Only a change of layout swaps the port; between two kinds of the same layout the typed
    // number stays. With 25 in the field and httpPort 80, going from mail to board stores 25 in
    // smtpPort and shows 80; going back stores 80 in httpPort and shows 25.
    if (boardLayout_ != board) {
        ParseNumber(smtpPortEdit_, boardLayout_ ? &httpPort : &smtpPort);
        smtpPortEdit_->setText(QString::number(board ? httpPort : smtpPort));
    }
    // Comes after the swap, because it overwrites boardLayout_, which the swap needs in its old
    // state.
    LayOutForKind(index);
}

// Adapts the labels and the CRAM-MD5 box but leaves the port number alone; the user gets the usual
// port for the new type with the button beside the field.
void CAccountPage::OnReceiveTypeChanged(int index)
{
    LabelReceiveFields(index);
    receiveCramMd5Check_->setEnabled(ServersAreFree() && index >= kFirstImap4Type);
}

void CAccountPage::OnSmtpAuthToggled()
{
    // The box affects CRAM-MD5 as well as the user and password fields with their locks, so the
    // whole state is worked out again.
    EnableControls();
}

// Fills in the usual port for what the shared field means at the moment: the HTTP port for a
// board-like kind, otherwise the one for the selected SMTP type. No selection counts as entry 0.
void CAccountPage::OnStandardSmtpPort()
{
    const int type = smtpTypeList_->currentIndex();
    const int port = IsBoardLike(kindList_->currentIndex())
                         ? kStandardHttpPort
                         : kStandardSmtpPorts[type >= 0 && type < kSecurityModes ? type : 0];
    smtpPortEdit_->setText(QString::number(port));
}

// The table holds the POP3 ports and then the IMAP4 ports, 2 * kSecurityModes in all, in the order
// of the list, so the position serves as the index without conversion.
void CAccountPage::OnStandardReceivePort()
{
    const int type = receiveTypeList_->currentIndex();
    receivePortEdit_->setText(
        QString::number(kStandardReceivePorts[type >= 0 && type < 2 * kSecurityModes ? type : 0]));
}

// Opens nothing itself: the plug-in of the selected kind gets the event together with this page's
// widget. The selection counts here, even if it has not been applied yet.
void CAccountPage::OnPluginSettings()
{
    const AccountKindPlugin* plugin = PluginOfKind(kindList_->currentIndex());
    if (plugin == nullptr) {
        platform::RefusalBeep();
        return;
    }
    accountPagePluginsSeam.Get()->SendPluginEvent(plugin->fileName, accountIndex, kPluginEventAccountSettings,
                                                  qintptr(static_cast<QWidget*>(this)), 0);
}

// Stores a checked port and returns true, or leaves *port as it was and puts the user at the
// field. Under an administration profile the text must still be a number, but its range is not
// checked.
bool CAccountPage::TakePort(QLineEdit* edit, int* port)
{
    int value = 0;
    if (!ParseNumber(edit, &value)) {
        return RefuseAtEdit(edit);
    }
    // The administrator's ports are his; a single user's must name a port.
    if (ServersAreFree() && (value < kMinPort || value > kMaxPort)) {
        MessageBoxByStringId(IntegerRangeStringId, MB_OK | MB_ICONWARNING, QString::number(kMinPort),
                             QString::number(kMaxPort));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *port = value;
    return true;
}

// Returning false keeps the user on the page. Only the members are changed here, not the account;
// the plug-in is asked last, once the page's own checks have passed.
bool CAccountPage::OnKillActive()
{
    const QString typedName = Trimmed(accountNameEdit_->text());
    if (typedName.isEmpty() || typedName.size() > kMaxAccountNameLength
        || TheAccountManager().IsAccountNameTaken(accountIndex, typedName)) {
        return RefuseAtEdit(accountNameEdit_);
    }
    const int selected = kindList_->currentIndex();
    if (selected < 0)
        return false;

    const bool free = ServersAreFree();
    // An empty server name is refused only when the user is able to enter one. Under an
    // administration profile the empty name is taken as it stands.
    auto takeServer = [free](QLineEdit* edit, QString* server) {
        const QString typed = Trimmed(edit->text());
        if (free && typed.isEmpty()) {
            return RefuseAtEdit(edit);
        }
        *server = typed;
        return true;
    };
    // The board layout reads only its visible fields, so the mail servers, the user ID and the
    // passwords keep the values they were filled with, and Apply writes those back.
    if (IsBoardLike(selected)) {
        const bool proxy = useProxyCheck_->isChecked();
        const QString host = Trimmed(proxyHostEdit_->text());
        if (!TakePort(smtpPortEdit_, &httpPort))
            return false;
        // The length is checked even with the proxy switched off, since the host is stored either
        // way; an empty host is refused only when the proxy is used.
        if (host.size() > kMaxProxyHostLength || (proxy && host.isEmpty())) {
            return RefuseAtEdit(proxyHostEdit_);
        }
        // With the proxy off the port field is not read, so a half-typed number there does not
        // hold the user and the earlier port remains.
        if (proxy && !TakePort(proxyPortEdit_, &proxyPort))
            return false;
        name = Trimmed(nameEdit_->text());
        mailAddress = Trimmed(mailAddressEdit_->text());
        useProxy = proxy;
        proxyHost = host;
    } else {
        // The mail values that can be refused are collected in locals first. If the receive port
        // fails after the SMTP port has passed, neither member has changed.
        QString typedSmtpServer, typedReceiveServer;
        if (!takeServer(smtpServerEdit_, &typedSmtpServer) || !takeServer(receiveServerEdit_, &typedReceiveServer))
            return false;
        int typedSmtpPort = 0, typedReceivePort = 0;
        if (!TakePort(smtpPortEdit_, &typedSmtpPort) || !TakePort(receivePortEdit_, &typedReceivePort))
            return false;
        // A field the user cannot change is not refused: he could never leave the page. It keeps
        // the value it was filled with.
        const QString typedSmtpUser = smtpUserEdit_->isEnabled() ? Trimmed(smtpUserEdit_->text()) : smtpUser;
        const QString typedSmtpPassword = smtpPasswordEdit_->isEnabled() ? smtpPasswordEdit_->text() : smtpPassword;
        if (smtpUserEdit_->isEnabled() && typedSmtpUser.size() > kMaxSmtpAuthLength) {
            return RefuseAtEdit(smtpUserEdit_);
        }
        if (smtpPasswordEdit_->isEnabled() && typedSmtpPassword.size() > kMaxSmtpAuthLength) {
            return RefuseAtEdit(smtpPasswordEdit_);
        }
        // Starts with the stored value, which is what remains when the field is disabled and the
        // checks below are skipped.
        int typedWait = waitSeconds;
        if (waitEdit_->isEnabled()
            && (!ParseNumber(waitEdit_, &typedWait) || typedWait < 0 || typedWait > kMaxWaitSeconds)) {
            MessageBoxByStringId(IntegerRangeStringId, MB_OK | MB_ICONWARNING, u"0"_s,
                                 QString::number(kMaxWaitSeconds));
            waitEdit_->setFocus();
            waitEdit_->selectAll();
            return false;
        }
        // All checks of the mail fields are behind us, so the members are taken over together.
        smtpServer = typedSmtpServer;
        receiveServer = typedReceiveServer;
        userId = Trimmed(userIdEdit_->text());
        // A secret is kept as typed: blanks at its ends may belong to it.
        password = passwordEdit_->text();
        name = Trimmed(nameEdit_->text());
        mailAddress = Trimmed(mailAddressEdit_->text());
        smtpPort = typedSmtpPort;
        receivePort = typedReceivePort;
        smtpUser = typedSmtpUser;
        smtpPassword = typedSmtpPassword;
        smtpAuth = smtpAuthCheck_->isChecked();
        cramMd5 = cramMd5Check_->isChecked();
        smtpType = smtpTypeList_->currentIndex();
        receiveType = receiveTypeList_->currentIndex();
        popBeforeSmtp = popBeforeSmtpCheck_->isChecked();
        waitSeconds = typedWait;
        apop = apopCheck_->isChecked();
        receiveCramMd5 = receiveCramMd5Check_->isChecked();
        skipCertificateCheck = skipCertificateCheck_->isChecked();
    }

    // The plug-in of the newly selected kind is asked, not that of the kind the account had. If it
    // answers kPluginKeepsPage, accountName, kind and pluginFileName keep their old values.
    const AccountKindPlugin* plugin = PluginOfKind(selected);
    if (plugin
        && accountPagePluginsSeam.Get()->SendPluginEvent(plugin->fileName, accountIndex, kPluginEventLeavingPage,
                                                         qintptr(static_cast<QWidget*>(this)), 0)
               == kPluginKeepsPage)
        return false;
    accountName = typedName;
    kind = selected;
    // Empty for a built-in kind; Apply uses this to clear the module name of an account that was a
    // plug-in account.
    pluginFileName = plugin ? plugin->fileName : QString();
    return true;
}

// Writes the members in the form they were last accepted. The order matters around the plug-in
// events: the old plug-in hears of the change before anything is altered, the new one after
// everything is stored.
void CAccountPage::Apply()
{
    // A page never shown holds what it was filled with: nothing to write back.
    if (!initialised)
        return;
    CAccountManeger& accounts = TheAccountManager();
    AccountTableSlot* slot = accounts.Slot(accountIndex);
    AccountNewsRecord* news = accounts.NewsRecord(accountIndex);
    if (slot == nullptr || news == nullptr)
        return;

    // Has to be read before the flags are set below. The news record still holds the old module
    // name here, so the event reaches the plug-in the account is leaving.
    const bool wasPlugin = accounts.HasAccountFlag(accountIndex, kFlagPlugin);
    if (wasPlugin)
        accountPagePluginsSeam.Get()->SendPluginEvent(news->pluginModuleName, accountIndex, kPluginEventAccountChanging,
                                                      accountIndex, 0);
    // The page offers no news kind: a news account stays one. A plug-in kind keeps its plug-in.
    const bool plugin = PluginOfKind(kind) != nullptr;
    // A mail account ends with neither flag, a board with the board flag only and a plug-in kind
    // with both, which is why Fill tests the plug-in flag first.
    accounts.SetAccountFlag(accountIndex, plugin, kFlagPlugin);
    accounts.SetAccountFlag(accountIndex, kind != kMailKind, kFlagWebBoard);

    slot->smtpServer = smtpServer;
    slot->receiveServer = receiveServer;
    slot->userId = userId;
    slot->password = password;
    slot->mailAddress = mailAddress;
    // Trimmed when taken from the page; a name that reads as an address list is quoted.
    slot->displayName = QuoteIfAddressLike(name);
    slot->smtpPort = smtpPort;
    slot->receivePort = receivePort;
    AccountOptions& options = DefaultAccountOptions;
    options.httpPort = httpPort;
    options.useProxy = useProxy ? 1 : 0;
    options.proxyPort = proxyPort;
    options.proxyServer = proxyHost;

    if (accountName != slot->accountName) {
        // The tree finds an account's item by the name it shows.
        CFolderTree* tree = TheFolderTree();
        // Fetched before the slot takes the new name. Without a tree or an item only the record is
        // renamed.
        FolderTreeItem* item = tree ? tree->GetAccountRootItem(accountIndex) : nullptr;
        slot->accountName = accountName;
        if (item)
            tree->TreeModel()->SetLabel(item, accountName);
    }

    // At most one of the two flags is set. With authentication off both are cleared, so a ticked
    // CRAM-MD5 box is not remembered on its own.
    accounts.SetAccountFlag(accountIndex, smtpAuth && !cramMd5, kFlagSmtpAuthLogin);
    accounts.SetAccountFlag(accountIndex, smtpAuth && cramMd5, kFlagSmtpAuthCramMd5);
    options.smtpAuthUserId = smtpUser;
    options.smtpAuthPassword = smtpPassword;
    // Also written when the account has just stopped being a plug-in account: pluginFileName is
    // empty then and removes the old name. An account that neither was nor becomes one keeps its
    // record untouched.
    if (plugin || wasPlugin)
        news->pluginModuleName = pluginFileName;

    // Only the built-in mail kind gets the IMAP4 flag; for other kinds it is cleared, whatever the
    // type list held.
    const bool imap4 = receiveType >= kFirstImap4Type && kind == kMailKind;
    accounts.SetAccountFlag(accountIndex, imap4, kFlagImap4);
    // Undoes the sum made in Fill: position 4, IMAP4S, gives 4 - 3 = 1, the same mode that POP3S
    // has at position 1. A result outside the modes is stored as 0.
    const int receiveSecurity = receiveType >= kFirstImap4Type ? receiveType - kFirstImap4Type : receiveType;
    options.receiveSecurity = receiveSecurity >= 0 && receiveSecurity < kSecurityModes ? receiveSecurity : 0;
    options.smtpSecurity = smtpType >= 0 && smtpType < kSecurityModes ? smtpType : 0;
    options.verifyCertificate = skipCertificateCheck ? 0 : 1;
    accounts.SetAccountFlag(accountIndex, apop, kFlagApop);
    accounts.SetAccountFlag(accountIndex, popBeforeSmtp, kFlagPopBeforeSmtp);
    accounts.SetAccountFlag(accountIndex, receiveCramMd5, kFlagReceiveCramMd5);
    options.popBeforeSmtpWait = waitSeconds;

    // While no data file is named, the changes stay in memory only.
    if (!DataFolders.dataFile.isEmpty())
        DataFile.SaveDataFile(DataFolders.dataFile, false);
    // Sent last, when the module name, flags and options are all in place. An account that keeps
    // its plug-in gets both events; one that turned into a mail account or a board got only the
    // earlier one.
    if (plugin)
        accountPagePluginsSeam.Get()->SendPluginEvent(news->pluginModuleName, accountIndex, kPluginEventAccountChanged,
                                                      accountIndex, 0);
}
