#pragma once
// The account table: up to fifty accounts, each with its identity and servers (a table slot), a
// 32-bit flag word, a news record and the log-on pair typed during this session. Accounts are
// indexed 0..49 in memory and in files; the number shown to the user and used in folder names is
// the index + 1. Every operation that takes an index treats 50 or more, or an unused slot, as no
// account unless its comment says otherwise.
//
// The table, the flag words and the records change only on the interface thread; worker threads
// read their job's account while it runs. The session log-on pairs and the new-mail tables are
// also written by worker threads and are guarded.

#include "foundation/account_records.h"
#include "mail/account_flags.h"
#include "transport/account_file.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CComInfo;
class DataFileWriter;

// The flag word of a new account: Message-Id generation, the machine-dependent-character check,
// sorting of sent messages, saving in received form and skipping of received news articles.
inline constexpr quint32 kNewAccountFlags = 0x9b000;

// The plug-in account kind of an account that no plug-in serves.
inline constexpr int kNoPluginAccountKind = 100;

// The account folder and its five standard folders (".ctx" paths).
struct AccountFolderSet {
    QString account;
    QString inbox;
    QString sent;
    QString waiting;
    QString drafts;
    QString trash;
};

// The account pop-up's commands that make account n (id - kSelectAccountCommand) the current one.
inline constexpr int kSelectAccountCommand = 34516;
inline constexpr int kLastSelectAccountCommand = kSelectAccountCommand + kMaxAccounts - 1;

// One item of the tab bar's account pop-up; a command id of 0 is a separator.
struct AccountMenuItem {
    QString text;
    int commandId = 0;
};

// What the account table needs of the subsystems above it. The shell, the views and the
// extensions install it at start-up; tests install fakes. Every call has a harmless default.
class AccountTableServices {
public:
    virtual ~AccountTableServices() = default;
    // Copies the administration profile's fixed values of the account into the current account's
    // options (mode 0), the selected account's (mode 1) or the job's (mode 2).
    virtual void ApplyAdminTemplate(int accountIndex, int mode, CComInfo* job)
    {
        (void)accountIndex, (void)mode, (void)job;
    }
    // The message list saves its reading position for the account history, without history entry.
    virtual void SaveListReadingPosition() {}
    // Empties the message list's two remembered strings.
    virtual void ClearListRememberedStrings() {}
    // Sends (post false) or posts (post true) WM_USER+87 to the main frame.
    virtual void NotifyAccountChange(int wParam, int accountIndex, bool post)
    {
        (void)wParam, (void)accountIndex, (void)post;
    }
    // The label under which the folder tree shows a folder, empty when it shows none.
    virtual QString FolderTreeLabel(const QString& folderPath, int flag)
    {
        (void)folderPath, (void)flag;
        return {};
    }
    // Plug-ins are switched on; the plug-in registered for an account and its account kind.
    virtual bool PluginsEnabled() { return false; }
    virtual int FindAccountPlugin(int accountIndex, int* accountKind)
    {
        (void)accountIndex, (void)accountKind;
        return -1;
    }
    // The global certificate-name setting; empty when not set.
    virtual QString CertificateNameSetting() { return {}; }
    // Whether all accounts are shown at once, the folder tree's account roots in tree order
    // (empty when the tree does not exist), and the modifier keys held now.
    virtual std::vector<int> TreeAccountOrder() { return {}; }
    virtual bool ControlHeld() { return false; }
    virtual bool ShiftHeld() { return false; }
    // Shows the account pop-up at (x, y) for the window with the right mouse button.
    virtual void TrackAccountMenu(const std::vector<AccountMenuItem>& items, int x, int y, void* window)
    {
        (void)items, (void)x, (void)y, (void)window;
    }
    // The standard beep.
    virtual void Beep() {}
    // The content of a signature template, empty when it does not exist.
    virtual QString ReadSignatureContent(const QString& title)
    {
        (void)title;
        return {};
    }
    // Clears the shell's new-mail-sound flag when the ring of received messages is reset.
    virtual void ClearNewMailSoundFlag() {}
};
// Installs the services; null restores the defaults. Returns the previous one.
AccountTableServices* SetAccountTableServices(AccountTableServices* services);
AccountTableServices& AccountServices();

// The account the user works with, and the account of the selected folder or composition.
extern int CurrentAccountIndex;
extern int SelectedAccountIndex;
// The folder sets of those two accounts.
extern AccountFolderSet CurrentFolderSet;
extern AccountFolderSet SelectedFolderSet;
// The number of messages in the current account's waiting folder.
extern std::atomic<int> WaitingMessageCount;  // defined with the mail store, which recounts it too
// The name of the account settings file in every account folder.
extern const QString AccountFileName;

// The folder under which the account folders lie, ending in '/'.
QString DataFolderPath();
// "Account" + (index + 1).
QString AccountFolderName(int index);
// The part of path after DataFolderPath; empty when path is not longer than it.
QString StripDataFolderPrefix(const QString& path);
// DataFolderPath + relative.
QString MakeDataFolderPath(const QString& relative);

class CAccountManeger {
public:
    CAccountManeger();
    virtual ~CAccountManeger();
    CAccountManeger(const CAccountManeger&) = delete;
    CAccountManeger& operator=(const CAccountManeger&) = delete;

    // ---- Table and flags
    // With out given it first receives index. 1 when index's slot is used; else 0, and out
    // (when given) receives the first used index (it keeps index when no slot is used).
    int GetValidAccountIndex(int index, int* out) const;
    int CountUsedAccounts() const;
    bool IsAccountUsed(int index) const;
    // The flag word's bits, used slot or not.
    bool HasAccountFlag(int index, quint32 mask) const;
    void SetAccountFlag(int index, bool on, quint32 mask);
    int CountAccountsWithFlag(quint32 mask) const;
    int FindFirstAccountWithFlag(quint32 mask) const;
    bool IsReceiveTourAccount(int index) const;
    void SetReceiveTourAccount(int index, bool on);
    int CountReceiveTourAccounts() const;
    int CountSendTourAccounts() const;
    void SetAccountIconKind(int index, int kind);
    int GetAccountIconKind(int index) const;
    void GetAccountFlagArray(int n, const int* indices, quint32 mask, int* out) const;
    void SetAccountFlagArray(int n, const int* indices, quint32 mask, const int* onOff);
    // The second option word; nothing and 0 for an unused slot.
    int HasAccountOption(int index, quint32 mask) const;
    AccountNewsRecord* SetAccountOption(int index, bool on, quint32 mask);
    bool IsPluginAccount(int index) const;
    int PluginAccountKind(int index) const;
    quint32 AccountFlags(int index) const;

    // ---- Names and addresses
    QString GetAccountName(int index) const;
    QString GetDefaultAccountName() const;
    int FindAccountIndexByName(const QString& name) const;
    bool IsAccountNameTaken(int index, const QString& name) const;
    int RenameAccount(int index, const QString& name);
    QString MakeFromAddress(int index) const;
    QString MakeDefaultFromAddress() const;
    QString MakeFromAddressOfInfo(const CComInfo* job) const;
    int ListFromAddresses(QStringList* out) const;
    QString GetClientCertificateName(int index) const;
    int FindNewsAccountByServer(const QString& server, int port) const;

    // ---- Folders and paths
    QString GetAccountFolderPath(int index) const;
    QString GetAccountFolderPathChecked(int index, bool check) const;
    bool GetStandardFolderPaths(int index, AccountFolderSet* out) const;
    QString GetInboxFolderPath(int index) const;
    QString GetTrashFolderPath(int index) const;
    // kind 1 sent, 2 waiting, 3 drafts, 4 trash, anything else inbox.
    QString GetStandardFolderPath(int index, int kind) const;
    QString MakeAccountMailboxPath(int index, const QString& name) const;
    int GetAccountIndexOfFolder(const QString& path) const;
    int GetAccountIndexOfFolderChecked(const QString& path, bool report) const;
    QString GetAccountNameOfFolder(const QString& path) const;
    QString GetOwningAccountFolderPath(const QString& path) const;
    QString MakeFolderDisplayPath(const QString& relativePath, bool cutExtension) const;
    QString MakeFolderDisplayPathFromFull(const QString& fullPath) const;
    QString MakeFolderPathFromDisplayPath(const QString& displayPath) const;
    QString MakeTabEntryText(const QString& relativePath, bool cutExtension, int flag) const;

    // ---- Accounts as a whole
    QString ResetAccountSlot(int index);
    QString MakeNewAccountName() const;
    // A job for the account (CurrentAccountIndex for an unused slot), owned by the caller. Null
    // when the account folder neither exists nor can be created (message 59652 names the folder):
    // such a job could only run with another account's folders, so it is refused. Null too when
    // the account's settings file exists but is refused (message 59974 names the account): the
    // defaults in its place would delete from the server the mail the user keeps there.
    CComInfo* NewAccountInfo(int index);
    void SetDefaultAccountPaths(int index);
    void ChangeDefaultAccount(int index);
    void SelectCurrentAccount(int index);
    int CountWaitingMessages(int index) const;
    bool AnySendTourAccountWithWaitingMail() const;
    // The items of the tab bar's account pop-up, then shown through the services.
    std::vector<AccountMenuItem> MakeAccountMenuItems() const;
    void BuildAccountMenu(int x, int y, void* window);

    // ---- Account settings files (bodies in account_file.cpp)
    // With a null path, the current account's file; that save is left out (0, nothing shown)
    // while DefaultAccountOptions stand in for a refused file, see DefaultSettingsRefused.
    int SaveAccountSettingsFile(const QString* path);
    int LoadAccountSettingsFile(const QString* path, bool applyAdmin);
    // True while DefaultAccountOptions hold the defaults in place of the current account's refused
    // settings file (set by each LoadAccountSettingsFile). The saves at an account change and at
    // exit then leave the file as it is: written over with the defaults, it would load whole with
    // delete-after-receive on, and the next receive would empty the server. A save the user asks
    // for with the options in view clears the mark first.
    bool DefaultSettingsRefused() const { return defaultSettingsRefused_; }
    void SetDefaultSettingsRefused(bool refused) { defaultSettingsRefused_ = refused; }
    // Reads the job's settings file without a message: 1 read, 0 no file (a new account's
    // defaults), -1 refused (cannot be read, or invalid; the job holds defaults that are not the
    // account's settings).
    int LoadAccountSettingsInto(CComInfo* job);
    int LoadSelectedAccountSettings(const QString* path);
    int ReadNewsListInfo(int index, QString* date) const;
    void WriteNewsListInfo(int index, int listUp, const QString& date);
    QString GetAccountIniPath(int index) const;

    // ---- Sections of the program data file: part 1 (firstPart) holds accounts 1-20, part 2
    // accounts 21-50. Writers and readers return the bytes written or consumed; the measures the
    // section's length, or 0 when it is invalid.
    qsizetype WriteAccountSlotsSection(DataFileWriter& out, bool firstPart) const;
    qsizetype ReadAccountSlotsSection(QByteArrayView data, bool firstPart);
    qsizetype WriteFlagWordsSection(DataFileWriter& out, bool firstPart) const;
    qsizetype ReadFlagWordsSection(QByteArrayView data, bool firstPart);
    qsizetype WriteAccountRecordsSection(DataFileWriter& out, bool firstPart) const;
    qsizetype ReadAccountRecordsSection(QByteArrayView data, bool firstPart);
    static qsizetype MeasureAccountSlotsSection(QByteArrayView data, qsizetype length, bool firstPart);
    static qsizetype MeasureFlagWordsSection(QByteArrayView data, qsizetype length, bool firstPart);
    static qsizetype MeasureAccountRecordsSection(QByteArrayView data, qsizetype length, bool firstPart);

    // ---- Session log-on pairs (typed at the log-on prompt; never stored). Guarded: the prompt
    // writes them from worker threads.
    void GetSessionLogon(int index, QString* userId, QString* password) const;
    void SetSessionLogon(int index, const QString& userId, const QString& password);

    // ---- Per-account new-mail tables (written by the store on worker threads)
    void SetAccountHasNewMail(int index);
    void ClearAccountHasNewMail(int index);
    int AccountHasNewMail(int index) const;
    void SetAccountMailStoreValue(int index, int value);
    int GetAccountMailStoreValue(int index) const;
    void ClearAccountMailStoreValues();

    // Direct access for the settings pages; null for an index of 50 or more.
    AccountTableSlot* Slot(int index);
    const AccountTableSlot* Slot(int index) const;
    AccountNewsRecord* NewsRecord(int index);
    const AccountNewsRecord* NewsRecord(int index) const;

private:
    bool Used(int index) const { return index >= 0 && index < kMaxAccounts && slots_[index].inUse != 0; }
    // Fills the folder set of an account; false when its folder neither exists nor can be made.
    bool FormFolderSet(int index, AccountFolderSet& set) const;

    std::array<AccountTableSlot, kMaxAccounts> slots_;
    std::array<QString, kMaxAccounts> sessionPasswords_;
    std::array<QString, kMaxAccounts> sessionUserIds_;
    std::array<quint32, kMaxAccounts> flagWords_{};
    std::array<AccountNewsRecord, kMaxAccounts> newsRecords_;
    mutable std::mutex sessionLock_;
    std::array<std::atomic<int>, kMaxAccounts> newMailFlags_{};
    std::array<std::atomic<int>, kMaxAccounts> mailStoreValues_{};
    bool defaultSettingsRefused_ = false;
};

// The one account table.
CAccountManeger& TheAccountManager();

// Installs the six account sections into the program data file; the shell calls it before the
// data file is read. Idempotent.
void InstallAccountDataFileSections();

// What a log-on prompt is for: its caption and label follow it.
enum class LogOnKind { None, Pop3, Smtp, Imap4 };
// Asks for a log-on pair, preset with userId and password; true on OK with the typed pair.
// The window layer installs the log-on dialog; without one nothing is asked (false).
using LogOnPrompt = std::function<bool(LogOnKind kind, QString& userId, QString& password)>;
LogOnPrompt SetLogOnPrompt(LogOnPrompt prompt);
bool AskLogOn(LogOnKind kind, QString& userId, QString& password);

// The log-on pair for a receive-side job (POP3, IMAP4, selective receive, POP before SMTP):
// the stored pair when complete; else, with EnterPassEvery off, the session pair when complete;
// else the prompt (IMAP4 flag for an IMAP4 account, else POP3), preset with the stored pair.
// The pair taken from the session or the prompt is written back into the session cache.
// False when the prompt was cancelled: the job then ends without a message.
bool GetCachedLogonOrAsk(int accountIndex, QString* userId, QString* password);
