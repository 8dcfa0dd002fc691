#pragma once
// The first page of the account settings sheet, 基本: the account's kind and name, its servers,
// log-on pair, name and address, connection types, authentication, ports, certificate check and,
// for board-like kinds, the HTTP port and proxy.
//
// With an administration profile the administrator sets the servers: the kind, server, type,
// authentication, port, certificate, wait and proxy controls stay disabled, and a personal field
// the profile fixes is disabled with its label. On a single user's installation nobody else can
// set them: there they are enabled and checked like the other fields (server names not empty,
// ports 1 to 65535).
//
// Passwords are plain in the page's fields and shown only as masked input; where the account
// table stores them is not the page's business.

#include "settings/account/account_sheet_page.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// A plug-in that offers an account kind, as the kind list shows it.
struct AccountKindPlugin {
    QString fileName;      // what an account it serves keeps as its plug-in name
    QString kindName;      // the kind list's item
    QString description;   // the account-kind description shown under the list
    int accountClass = 0;  // 0 mail-like; 1 or 2 board-like
};

// What the page needs of the plug-in host. The extensions install it; without one no plug-in kind
// is offered and events reach nobody.
class AccountPagePlugins {
public:
    virtual ~AccountPagePlugins() = default;
    // The enabled account plug-ins in table order; none while plug-ins are switched off.
    virtual std::vector<AccountKindPlugin> ListAccountKindPlugins() { return {}; }
    // The event handler of the plug-in with that file name; 0 when no such plug-in is loaded.
    virtual qintptr SendPluginEvent(const QString& fileName, int account, int code, qintptr wParam, qintptr lParam)
    {
        (void)fileName, (void)account, (void)code, (void)wParam, (void)lParam;
        return 0;
    }
};
// Installs the plug-in host (null: none); returns the previous one.
AccountPagePlugins* SetAccountPagePlugins(AccountPagePlugins* plugins);

// Plug-in events of the page: before and after an account served by a plug-in changes, the
// kind's settings button, and leaving the page (an answer of kPluginKeepsPage keeps it).
inline constexpr int kPluginEventAccountChanged = 100;
inline constexpr int kPluginEventAccountChanging = 101;
inline constexpr int kPluginEventAccountSettings = 104;
inline constexpr int kPluginEventLeavingPage = 105;
inline constexpr qintptr kPluginKeepsPage = 2;

class CAccountPage : public AccountSheetPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 192;
    static constexpr int kHelpId = 33109;

    // Controls.
    static constexpr int kKindListId = 885;
    static constexpr int kAccountNameLabelId = 1528;
    static constexpr int kAccountNameId = 518;
    static constexpr int kSmtpServerLabelId = 886;
    static constexpr int kSmtpServerId = 519;
    static constexpr int kReceiveServerId = 520;
    static constexpr int kUserIdId = 521;
    static constexpr int kPasswordId = 524;
    static constexpr int kNameId = 522;
    static constexpr int kMailAddressId = 523;
    static constexpr int kSmtpTypeId = 1373;
    static constexpr int kReceiveTypeId = 1370;
    static constexpr int kSmtpAuthId = 1181;
    static constexpr int kCramMd5Id = 1182;
    static constexpr int kSmtpUserId = 1183;
    static constexpr int kSmtpPasswordId = 1184;
    static constexpr int kPopBeforeSmtpId = 589;
    static constexpr int kWaitId = 830;
    static constexpr int kWaitSpinId = 831;
    static constexpr int kWaitLabelId = 1504;
    static constexpr int kWaitUnitId = 1505;
    static constexpr int kApopId = 581;
    static constexpr int kReceiveCramMd5Id = 1187;
    static constexpr int kPortLabelId = 890;
    static constexpr int kSmtpPortId = 541;
    static constexpr int kSmtpPortDefaultId = 543;
    static constexpr int kReceivePortLabelId = 891;
    static constexpr int kReceivePortId = 542;
    static constexpr int kReceivePortDefaultId = 544;
    static constexpr int kSkipCertificateId = 1188;
    static constexpr int kUseProxyId = 970;
    static constexpr int kProxyHostId = 972;
    static constexpr int kProxyPortLabelId = 973;
    static constexpr int kProxyPortId = 974;
    static constexpr int kPluginDescriptionId = 1297;
    static constexpr int kPluginSettingsId = 1298;

    // Kinds: the built-in ones, then one per listed plug-in.
    static constexpr int kMailKind = 0;
    static constexpr int kBoardKind = 1;
    static constexpr int kBuiltInKinds = 2;
    // Receive types 0-2 are POP3 (plain, SSL, STARTTLS), 3-5 the same for IMAP4.
    static constexpr int kFirstImap4Type = 3;
    static constexpr int kSecurityModes = 3;

    // Limits.
    static constexpr int kMaxAccountNameLength = 100;
    static constexpr int kMaxSmtpAuthLength = 60;
    static constexpr int kMaxProxyHostLength = 200;
    static constexpr int kMaxWaitSeconds = 300;
    static constexpr int kMinPort = 1;
    static constexpr int kMaxPort = 65535;

    // The ports the 標準 buttons put in: SMTP by SMTP type, the receive port by receive type, and
    // HTTP for board-like kinds.
    static constexpr int kStandardSmtpPorts[kSecurityModes] = {25, 465, 587};
    static constexpr int kStandardReceivePorts[2 * kSecurityModes] = {110, 995, 110, 143, 993, 143};
    static constexpr int kStandardHttpPort = 80;

    explicit CAccountPage(QWidget* parent = nullptr);

    void Fill() override;
    void OnInitDialog() override;
    bool OnKillActive() override;
    void Apply() override;

    // The page's fields: the current account's settings between Fill and Apply.
    int accountIndex = 0;
    int kind = kMailKind;
    QString pluginFileName;
    QString accountName;
    QString smtpServer;
    QString receiveServer;
    QString userId;
    QString password;
    QString name;
    QString mailAddress;
    int smtpPort = 25;
    int receivePort = 110;
    int httpPort = kStandardHttpPort;
    bool useProxy = false;
    int proxyPort = kStandardHttpPort;
    QString proxyHost;
    bool smtpAuth = false;
    bool cramMd5 = false;
    QString smtpUser;
    QString smtpPassword;
    int receiveType = 0;
    bool receiveCramMd5 = false;
    int smtpType = 0;
    bool skipCertificateCheck = false;
    bool apop = false;
    bool popBeforeSmtp = false;
    int waitSeconds = 0;
    // A name the frame proposes for a new account: written into the name field, and the focus
    // then goes to the user's name.
    QString proposedAccountName;

    // The plug-ins the kind list offers after its built-in kinds (built when the page opens).
    const std::vector<AccountKindPlugin>& ListedPlugins() const { return plugins_; }
    // True when the selected kind lays the page out as a board.
    bool IsBoardLike(int kindIndex) const;

private:
    void LayOutForKind(int kindIndex);
    void LabelReceiveFields(int type);
    void EnableControls();
    void OnKindChanged(int index);
    void OnReceiveTypeChanged(int index);
    void OnSmtpAuthToggled();
    void OnStandardSmtpPort();
    void OnStandardReceivePort();
    void OnPluginSettings();
    const AccountKindPlugin* PluginOfKind(int kindIndex) const;
    bool ServersAreFree() const;
    bool TakePort(QLineEdit* edit, int* port);

    std::vector<AccountKindPlugin> plugins_;
    bool boardLayout_ = false;  // field 541 holds the HTTP port

    QLabel* kindLabel_ = nullptr;
    QComboBox* kindList_ = nullptr;
    QLabel* accountNameLabel_ = nullptr;
    QLineEdit* accountNameEdit_ = nullptr;
    QLabel* smtpServerLabel_ = nullptr;
    QLineEdit* smtpServerEdit_ = nullptr;
    QLabel* receiveServerLabel_ = nullptr;
    QLineEdit* receiveServerEdit_ = nullptr;
    QLabel* userIdLabel_ = nullptr;
    QLineEdit* userIdEdit_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* mailAddressLabel_ = nullptr;
    QLineEdit* mailAddressEdit_ = nullptr;
    QLabel* smtpTypeLabel_ = nullptr;
    QComboBox* smtpTypeList_ = nullptr;
    QLabel* receiveTypeLabel_ = nullptr;
    QComboBox* receiveTypeList_ = nullptr;
    QWidget* authGroup_ = nullptr;
    QCheckBox* smtpAuthCheck_ = nullptr;
    QCheckBox* cramMd5Check_ = nullptr;
    QLabel* smtpUserLabel_ = nullptr;
    QLineEdit* smtpUserEdit_ = nullptr;
    QLabel* smtpPasswordLabel_ = nullptr;
    QLineEdit* smtpPasswordEdit_ = nullptr;
    QCheckBox* popBeforeSmtpCheck_ = nullptr;
    QLabel* waitLabel_ = nullptr;
    QLineEdit* waitEdit_ = nullptr;
    QScrollBar* waitSpin_ = nullptr;
    QLabel* waitUnit_ = nullptr;
    QCheckBox* apopCheck_ = nullptr;
    QCheckBox* receiveCramMd5Check_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QLineEdit* smtpPortEdit_ = nullptr;
    QPushButton* smtpPortDefault_ = nullptr;
    QLabel* receivePortLabel_ = nullptr;
    QLineEdit* receivePortEdit_ = nullptr;
    QPushButton* receivePortDefault_ = nullptr;
    QCheckBox* skipCertificateCheck_ = nullptr;
    QCheckBox* useProxyCheck_ = nullptr;
    QLineEdit* proxyHostEdit_ = nullptr;
    QLabel* proxyPortLabel_ = nullptr;
    QLineEdit* proxyPortEdit_ = nullptr;
    QLineEdit* pluginDescription_ = nullptr;
    QPushButton* pluginSettings_ = nullptr;
};
