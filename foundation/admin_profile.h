#pragma once
// The multi-user administration profile. An administrator decides, per logged-on user, which
// accounts exist with which servers and options and which settings the user may change. He
// keeps a user table "users.csv" and profile texts (a global options text and account template
// texts, tagged values in UTF-8) in the administration folder, and a list of permitted mailbox
// paths "mbxpaths.inf" in the program's folder. The start-up checks the data folder against the
// list, finds the user's rows, reads the texts into AdminProfile and applies them: settings get
// the administrator's values and their fixed flags (AdminLocks), which the settings pages read
// to disable their controls. After the program data file is read the account table is made to
// match the administrator's accounts.
//
// users.csv holds passwords (field 5 in the administrator tool's reversible form, field 7 in
// clear) and a template may switch certificate checks off: both are the administrator's format
// and choice. They are kept in memory only: nothing here logs them or writes them anywhere.

#include "foundation/account_records.h"
#include "foundation/program_data_file.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <array>

// ---- File names and limits

// The administration folder (set by the shell at start-up from the data folder), ending in '/'.
extern QString AdminFolder;
extern QString UsersCsvFileName;          // "users.csv"
extern QString DefaultAdminOptionsName;   // "c1"
extern QString DefaultAdminTemplateName;  // "a1"
extern QString AdminTextExtension;        // ".xml"
extern QString MailboxPathsFileName;      // "mbxpaths.inf"

inline constexpr int kMaxUsersCsvLines = 51200;
inline constexpr int kUsersCsvParsedFields = 20;
inline constexpr int kUsersCsvRowFields = 9;
inline constexpr int kMaxAdminUserRows = 5;
inline constexpr int kAdminUserRowStrings = 8;

// The indices of a user row's strings (users.csv fields 2 to 9, field 5 decoded).
enum AdminUserField {
    kRowLogonUser = 0,     // field 2
    kRowFurtherString1,    // field 3
    kRowFurtherString2,    // field 4
    kRowPassword,          // field 5, decoded
    kRowSmtpAuthUser,      // field 6
    kRowSmtpAuthPassword,  // field 7
    kRowKept,              // field 8, not used
    kRowTemplateName,      // field 9
};

// The value of a global integer option that the options text does not set (or sets out of range).
inline constexpr int kAdminOptionNotSet = -1;
// The list cache size is given in units of this many records.
inline constexpr int kListCacheRecordsPerUnit = 5000;

// ---- What the texts give

// The global option values read from the options text.
struct AdminGlobalOptions {
    int warningRatioForFolder = kAdminOptionNotSet;  // 1..100
    int listCacheMb = kAdminOptionNotSet;            // 0..200
    int readCountForWarning = kAdminOptionNotSet;    // 10..10000
    int simThreadCount = kAdminOptionNotSet;         // 1..10
    int bbsThreadCount = kAdminOptionNotSet;         // 1..10
    // Switches: true frees the group for the user, false (or absent) fixes it.
    bool maileretSecurityOption = false;
    bool displayHtmlMailOption = false;
    bool startupMacroOption = false;
    bool simpleAdrOption = false;
    bool mailersetReceivebaseOption = false;
    bool howtoProcUuencodeOption = false;
    bool howtoProcDivMailOption = false;
    bool pluginsOption = false;
    bool mailEditOption = false;
    bool threadEditOption = false;
    bool spamRejectOption = false;
    bool spamTrashOption = false;
    bool macroOption = false;
};

// The values that the global options set, at their defaults until a profile is applied.
struct AdminOptionBlock {
    int folderWarningRatio = 20;
    int listCacheCount = 0;
    int readCountForWarning = 300;
    int simThreadCount = 1;
    int bbsThreadCount = 1;
    int count = 0;
    QString text;
};

// One account template text.
struct AdminTemplateRecord {
    int accountType = 0;  // "mail" 0, "bbs" 1
    QString accountName;
    QString smtpServerName;
    QString receiveServerName;
    QString referenceStr;
    int smtpServerType = 0;     // "SMTP", "SMTPS", "SMTP_STARTTLS"
    int receiveServerType = 0;  // "POP3", "POP3S", "POP3_STARTTLS", "IMAP4", "IMAP4S", "IMAP4_STARTTLS"
    bool smtpAuthentication = false, smtpCramMd5 = false, popBeforeSmtp = false, receiveServeApop = false,
         receiveServeCramMd5 = false, notConfirmSeverCert = false, autoDistForSend = false, createMessageId = false,
         checkMachineDependedChar = false, checkNewmailAfterSend = false, sendTour = false, useAlwaysCcOption = false,
         useAlwaysBccOption = false, htmlSending = false, useVarno = false, checkReceiver = false,
         deleteMailAfterRetr = false, stayWithRead = false, deleteOverDatedMail = false, autoDistribution = false,
         collectReceiveLog = false, receiveTourAccount = false, timerReceivingAccount = false, memoAccount = false;
    int popBeforeSmtpWaitingSecond = 0;
    int smtpPortNumber = 25;
    int receivePortNumber = 110;
    int dateCountForOverDated = 1;
    int remoteMailLineCount = 10;
    int sendCharset = 0;
    int receiveCharset = 0;
    int sendEncoding = 0;  // "_7bit", "_Base64", "_Quoted_Printable", "_8bit"
    bool replyMarkFormOption = false, replySelectionOption = false, forwardSelectionOption = false,
         signSelectionOption = false, exheaderSelectionOption = false, soundSelectionOption = false,
         dialupOption = false, distOption = false, filterOption = false, defaultFolderNameOption = false,
         accountCustomFontOption = false, imap4Option = false, howtoReceiveOption = false, acSendCharsetOption = false,
         acSendEncodingOption = false, acReceiveCharsetOption = false;
};

// The IMAP4 receive types count from this value in a template text; the account template stores
// them from 0.
inline constexpr int kFirstImap4ReceiveType = 3;

// A slot's account settings as the administrator fixes them.
struct AdminAccountTemplate {
    int accountType = 0;
    QString text;
    int word1 = 0;
    int word2 = 0;
    int smtpServerType = 0;
    int receiveServerType = 0;  // IMAP4 types stored as 0..2
    int confirmServerCertificate = 1;
    int popBeforeSmtpWaitingSecond = 0;
    QString smtpAuthUser;
    QString smtpAuthPassword;
    int checkNewmailAfterSend = 0;
    int useAlwaysCc = 0;
    QString alwaysCc;
    int useAlwaysBcc = 0;
    QString alwaysBcc;
    int useVarno = 0;
    int sendCharset = 0;
    int sendEncoding = 0;
    int deleteMailAfterRetr = 0;
    int deleteOverDatedMail = 0;
    int dateCountForOverDated = 1;
    int autoDistribution = 0;
    int collectReceiveLog = 0;
    int remoteMailLineCount = 10;
    int receiveCharset = 0;
    QString referenceStr;
    QString quoteMark = QStringLiteral("\"> \"");
    std::array<LogFontRecord, 3> fonts{};
    QString folderText;
    std::array<QString, 4> specialFolderNames{QStringLiteral("Trash"), QStringLiteral("Draft"), QStringLiteral("Wait"),
                                              QStringLiteral("Sent")};
};

// The administration profile.
struct AdministrationProfile {
    AdminOptionBlock options;
    std::array<AccountTableSlot, kMaxAccounts> accounts{};
    std::array<AccountNewsRecord, kMaxAccounts> newsRecords{};
    std::array<quint32, kMaxAccounts> flagWords{};
    std::array<AdminAccountTemplate, kMaxAccounts> templates{};
    std::array<std::array<QString, kAdminUserRowStrings>, kMaxAdminUserRows> userRows{};
    int userRowCount = 0;
    AdminGlobalOptions globalOptions;
    std::array<AdminTemplateRecord, kMaxAdminUserRows> templateRecords{};
};

extern AdministrationProfile AdminProfile;

// ---- Fixed flags: nonzero means the administrator fixes the setting

struct AdminLockFlags {
    // Single flags of the global options.
    int warningRatioForFolder = 1, listCache = 1, readCountForWarning = 1, simThreadCount = 1, bbsThreadCount = 1;
    int maileretSecurity = 1, displayHtmlMail = 1, startupMacro = 1, startupMacro2 = 1, simpleAdr = 1,
        mailersetReceivebase = 1, howtoProcUuencode = 1, howtoProcDivMail = 1, plugins = 1, mailEdit = 1, mailEdit2 = 1,
        threadEdit = 1, spamReject = 1, spamTrash = 1, macro = 1;
    // Single flags of the account flag word's switches.
    int autoDistForSend = 0, createMessageId = 0, checkMachineDependedChar = 0, sendTour = 0, receiveTourAccount = 0,
        timerReceivingAccount = 0, memoAccount = 0;
    // Per account slot.
    std::array<int, kMaxAccounts> accountName{}, logonUser{}, password{}, furtherString1{}, furtherString2{},
        smtpAuthUser{}, smtpAuthPassword{}, checkReceiver{}, replyMarkForm{}, replySelection{}, forwardSelection{},
        signSelection{}, exheaderSelection{}, soundSelection{}, dialup{}, dist{}, filter{}, defaultFolderName{},
        accountCustomFont{}, imap4{}, howtoReceive{}, acSendCharset{}, acSendEncoding{}, acReceiveCharset{},
        useAlwaysCc{}, useAlwaysBcc{}, htmlSending{}, useVarno{};
};

extern AdminLockFlags AdminLocks;

// ---- Paths

QString GetUsersCsvPath();
// An empty name takes the default "c1" or "a1".
QString GetAdminOptionsPath(const QString& name);
QString GetAdminTemplatePath(const QString& name);
// The folder "mbxpaths.inf" is looked for in: the running program's folder unless a test set
// another. Returns the previous setting (empty for the program's folder).
QString SetProgramFolder(const QString& folder);
QString GetMailboxPathsPath();

// ---- Loading (the start-up's calls)

// True when the data folder is a folder that a non-empty line of "mbxpaths.inf" names, or lies
// below it: both are compared as absolute paths with "." and ".." resolved, by whole path
// components and with regard to case. A missing or empty file, or no such line, gives false.
bool LoadMailboxPaths(const QString& dataFolder);
// Fills the user rows from "users.csv" (none when the file is missing, empty or longer than
// kMaxUsersCsvLines records). A row is a record of at least 9 fields whose first equals the user
// name exactly; at most kMaxAdminUserRows are kept, in file order.
void LoadUsersCsv(const QString& userName);
// LoadUsersCsv; false and message 208 when no row matched.
bool LookUpLogonUser(const QString& userName);
// True when the text was read and is not empty; its values go to AdminProfile.
bool LoadAdminGlobalOptions(const QString& optionsName);
bool LoadAdminAccountTemplates(const QString& templateName, int row);
// The options text (message 209 when it fails), then one template text per user row (message
// 210 when one fails).
bool LoadAdminProfile(const QString& optionsName = {});

// The messages that stop the start-up when the calls above fail.
inline constexpr int NoUserInformationStringId = 208;
inline constexpr int NoOptionsInformationStringId = 209;
inline constexpr int NoTemplateInformationStringId = 210;
inline constexpr int MailboxNotPermittedStringId = 212;

// What the start-up does with a check that failed: the message to show and its argument; 0 when
// the check passed.
struct AdminStartupStop {
    int messageId = 0;
    QString argument;
};
// LoadMailboxPaths on the data folder (212 with the path), LookUpLogonUser (208, shown by it),
// LoadAdminProfile (209/210, shown by it), then ApplyAdminProfile. The message of a stop is
// shown here; the caller ends the start-up.
AdminStartupStop RunAdminStartup(const QString& dataFolder, const QString& userName);

// ---- Applying

void SetAdminLockDefaults();
void ResetAdminOptions();
void SetAdminTemplateDefaults();
// The defaults, then the values and fixed flags of the loaded texts.
void ApplyAdminProfile();

// The account table as the profile reaches it; the account table's owner installs it.
class AdminAccountTable {
public:
    virtual ~AdminAccountTable() = default;
    virtual AccountTableSlot* Slot(int index) = 0;
    virtual AccountNewsRecord* NewsRecord(int index) = 0;
    virtual quint32 FlagWord(int index) const = 0;
    virtual void SetFlagWord(int index, quint32 word) = 0;
    // Makes an unused slot a new account with its defaults.
    virtual void CreateAccount(int index) = 0;
    virtual void SwitchOffAccount(int index) = 0;
};
// Returns the previous one; null leaves ApplyAdminSlotTemplates nothing to do.
AdminAccountTable* SetAdminAccountTable(AdminAccountTable* table);

// Makes the account table match the administrator's accounts (after the data file is read).
void ApplyAdminSlotTemplates();

// The data file's services with the administrator's accounts applied after every load; the
// shell derives its own services from it.
class AdminDataFileServices : public DataFileServices {
public:
    void ApplyAdminSlotTemplates() override;
};

// What an account settings block receives from a slot's template: the template words and the
// slot's fixed flags; it copies each group whose flag is set.
class AdminTemplateReceiver {
public:
    virtual ~AdminTemplateReceiver() = default;
    virtual void TakeAdminTemplate(int kind, const AdminAccountTemplate& words, const AdminLockFlags& locks, int slot)
        = 0;
};
// Hands a slot's template to an account settings block (kinds 0 and 1: the two global blocks;
// any other kind: an account object); false when the slot is not an administrator account.
bool ApplyAdminTemplate(int slot, int kind, AdminTemplateReceiver* account);
