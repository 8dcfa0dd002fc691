/*
 * Keeps the accounts in parallel arrays that share one account index: slots, flag words, news
 * records, session log-ons and new-mail values. Names, From addresses, folder paths, menus and
 * transfer jobs are derived from them on demand. The slots, flags and news records travel to and
 * from the program data file as six sections, three for each of two parts of the table. Two
 * accounts are singled out by global indices, the current and the selected one, each with its
 * folder paths; switching the current account saves the old settings before the new ones are
 * loaded.
 */
#include "transport/account_table.h"

#include "foundation/account_paths.h"
#include "foundation/data_folder.h"
#include "foundation/folder_operations.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/password_scrambler.h"
#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/com_info.h"
#include "platform/seam.h"

#include <array>
#include <mutex>

using namespace Qt::StringLiterals;

// CurrentAccountIndex belongs with CurrentFolderSet and is moved by SetDefaultAccountPaths;
// SelectedAccountIndex belongs with SelectedFolderSet and is moved by SelectCurrentAccount.
int CurrentAccountIndex = 0;
int SelectedAccountIndex = 0;
AccountFolderSet CurrentFolderSet;
AccountFolderSet SelectedFolderSet;
const QString AccountFileName = u"korvi.acd"_s;

namespace {

constexpr int kRemoveFromTabBarCommand = 35204;

AccountTableServices defaultTableServices;
platform::Seam<AccountTableServices> accountTableServicesSeam{"AccountTableServices", &defaultTableServices};

// Checks the range only. Whether the slot holds an account is a separate question, answered by
// Used.
bool ValidAccountIndex(int index)
{
    return index >= 0 && index < kMaxAccounts;
}

// The folder file paths of an account folder, in the order inbox, sent, waiting, drafts, trash.
void FormStandardFolders(AccountFolderSet& set)
{
    // The names are appended directly, so set.account must already end with a separator. Waiting
    // and drafts lie below the folder of the sent mail.
    set.inbox = set.account + u"受信.ctx"_s;
    set.sent = set.account + u"送信.ctx"_s;
    set.waiting = set.account + u"送信/待ち.ctx"_s;
    set.drafts = set.account + u"送信/草稿.ctx"_s;
    set.trash = set.account + u"ごみ箱.ctx"_s;
}

// True when the folder exists or could be created; an empty path fails without an attempt to
// create anything.
bool EnsureFolder(const QString& folder)
{
    return !folder.isEmpty() && (FolderExists(folder) || CreateFolderPath(folder));
}

// "(&7)" for accounts 1 to 9, "(1&2)" from account 10 on.
QString AccountMnemonic(int index)
{
    const QString number = QString::number(index + 1);
    if (number.size() == 1)
        return u"(&"_s + number + u')';
    return u'(' + number.left(1) + u'&' + number.mid(1) + u')';
}

// Limits data to length bytes for the measuring functions: a length beyond the data gives all of
// it, a negative one an empty view.
QByteArrayView Within(QByteArrayView data, qsizetype length)
{
    return length < data.size() ? data.first(qMax<qsizetype>(length, 0)) : data;
}

// Guards logOnPrompt, which is copied under the lock and called after its release.
std::mutex logOnPromptLock;
LogOnPrompt logOnPrompt;

}  // namespace

AccountTableServices* SetAccountTableServices(AccountTableServices* replacement)
{
    return accountTableServicesSeam.Set(replacement);
}

AccountTableServices& AccountServices()
{
    return *accountTableServicesSeam.Get();
}

QString DataFolderPath()
{
    return DataFolders.accountFolder;
}

QString AccountFolderName(int index)
{
    return u"Account"_s + QString::number(index + 1);
}

QString StripDataFolderPrefix(const QString& path)
{
    // Cuts by length without comparing the text, so the path must begin with the data folder. A
    // path no longer than the prefix gives an empty string.
    const qsizetype prefix = DataFolderPath().size();
    return path.size() > prefix ? path.mid(prefix) : QString();
}

QString MakeDataFolderPath(const QString& relative)
{
    return DataFolderPath() + relative;
}

CAccountManeger& TheAccountManager()
{
    static CAccountManeger manager;
    return manager;
}

CAccountManeger::CAccountManeger()
{
    // The flag words get their starting value for the whole table, then slot 0 becomes a used
    // account, so a fresh table has an account to work with.
    flagWords_.fill(kNewAccountFlags);
    ResetAccountSlot(0);
}

CAccountManeger::~CAccountManeger() = default;

// ---- Table and flags

int CAccountManeger::GetValidAccountIndex(int index, int* out) const
{
    // The result is 1 only when index itself is in use. Otherwise it is 0 and out receives the
    // first used account: with accounts 2 and 3 in use, index 5 gives 0 and out 2. With no account
    // in use, out keeps the index passed in.
    if (out != nullptr)
        *out = index;
    int firstUsed = -1;
    for (int i = 0; i < kMaxAccounts && firstUsed < 0; ++i) {
        if (Used(i))
            firstUsed = i;
    }
    if (firstUsed < 0)
        return 0;
    if (Used(index))
        return 1;
    if (out != nullptr)
        *out = firstUsed;
    return 0;
}

int CAccountManeger::CountUsedAccounts() const
{
    int count = 0;
    for (int i = 0; i < kMaxAccounts; ++i)
        count += Used(i) ? 1 : 0;
    return count;
}

bool CAccountManeger::IsAccountUsed(int index) const
{
    return Used(index);
}

bool CAccountManeger::HasAccountFlag(int index, quint32 mask) const
{
    // One matching bit of the mask is enough, and the slot need not be in use, unlike in
    // CountAccountsWithFlag and FindFirstAccountWithFlag.
    return ValidAccountIndex(index) && (flagWords_[index] & mask) != 0;
}

void CAccountManeger::SetAccountFlag(int index, bool on, quint32 mask)
{
    if (!ValidAccountIndex(index))
        return;
    if (on)
        flagWords_[index] |= mask;
    else
        flagWords_[index] &= ~mask;
}

quint32 CAccountManeger::AccountFlags(int index) const
{
    return ValidAccountIndex(index) ? flagWords_[index] : 0;
}

int CAccountManeger::CountAccountsWithFlag(quint32 mask) const
{
    int count = 0;
    for (int i = 0; i < kMaxAccounts; ++i)
        count += (Used(i) && (flagWords_[i] & mask)) ? 1 : 0;
    return count;
}

int CAccountManeger::FindFirstAccountWithFlag(quint32 mask) const
{
    for (int i = 0; i < kMaxAccounts; ++i) {
        if (Used(i) && (flagWords_[i] & mask))
            return i;
    }
    return -1;
}

bool CAccountManeger::IsReceiveTourAccount(int index) const
{
    return HasAccountFlag(index, kFlagReceiveTour);
}

void CAccountManeger::SetReceiveTourAccount(int index, bool on)
{
    SetAccountFlag(index, on, kFlagReceiveTour);
}

int CAccountManeger::CountReceiveTourAccounts() const
{
    return CountAccountsWithFlag(kFlagReceiveTour);
}

int CAccountManeger::CountSendTourAccounts() const
{
    return CountAccountsWithFlag(kFlagSendTour);
}

void CAccountManeger::SetAccountIconKind(int index, int kind)
{
    if (!ValidAccountIndex(index))
        return;
    // The kind occupies the bits from bit 8 up, so kind 5 is stored as 0x500. Values outside 0 to
    // 15 are stored as 0 so that they cannot spill into neighbouring flags, and the old kind is
    // masked out before the new one is put in.
    const quint32 stored = (kind >= 0 && kind < 16) ? quint32(kind) : 0;
    flagWords_[index] = (flagWords_[index] & ~quint32(kFlagIconKindMask)) | (stored << 8);
}

int CAccountManeger::GetAccountIconKind(int index) const
{
    if (!ValidAccountIndex(index))
        return 0;
    const int kind = int((flagWords_[index] & kFlagIconKindMask) >> 8);
    // Kinds 11 to 15 fit the field but are read back as 0, so a caller sees 0 to 10.
    return kind >= 11 ? 0 : kind;
}

void CAccountManeger::GetAccountFlagArray(int n, const int* indices, quint32 mask, int* out) const
{
    // A count outside 1 to kMaxAccounts leaves out untouched, so the caller must not count on its
    // being filled. A single index outside the table just gives 0.
    if (n < 1 || n > kMaxAccounts || indices == nullptr || out == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        out[i] = HasAccountFlag(indices[i], mask) ? 1 : 0;
}

void CAccountManeger::SetAccountFlagArray(int n, const int* indices, quint32 mask, const int* onOff)
{
    if (n < 1 || n > kMaxAccounts || indices == nullptr || onOff == nullptr)
        return;
    // onOff runs parallel to indices, not to the account table: onOff[0] is for account
    // indices[0]. Indices outside the table are ignored.
    for (int i = 0; i < n; ++i)
        SetAccountFlag(indices[i], onOff[i] != 0, mask);
}

// Options live in the news record's option word, apart from the flag words, and unlike
// HasAccountFlag this asks for an account in use.
int CAccountManeger::HasAccountOption(int index, quint32 mask) const
{
    return Used(index) && (newsRecords_[index].optionWord & mask) ? 1 : 0;
}

// Returns the changed record, or null without any change when the account is not in use.
AccountNewsRecord* CAccountManeger::SetAccountOption(int index, bool on, quint32 mask)
{
    if (!Used(index))
        return nullptr;
    AccountNewsRecord& record = newsRecords_[index];
    if (on)
        record.optionWord |= mask;
    else
        record.optionWord &= ~mask;
    return &record;
}

bool CAccountManeger::IsPluginAccount(int index) const
{
    return AccountServices().PluginsEnabled() && PluginAccountKind(index) != kNoPluginAccountKind;
}

int CAccountManeger::PluginAccountKind(int index) const
{
    // The account passes three tests in turn: its plugin flag, a plugin found for it (a negative
    // result means none), and a kind from 0 to 3. A failure at one of them gives
    // kNoPluginAccountKind, so callers need no separate error value.
    if (!Used(index) || !(flagWords_[index] & kFlagPlugin))
        return kNoPluginAccountKind;
    int kind = kNoPluginAccountKind;
    if (AccountServices().FindAccountPlugin(index, &kind) < 0)
        return kNoPluginAccountKind;
    return (kind >= 0 && kind <= 3) ? kind : kNoPluginAccountKind;
}

// ---- Names and addresses

QString CAccountManeger::GetAccountName(int index) const
{
    return Used(index) ? slots_[index].accountName : QString();
}

QString CAccountManeger::GetDefaultAccountName() const
{
    return GetAccountName(CurrentAccountIndex);
}

int CAccountManeger::FindAccountIndexByName(const QString& name) const
{
    for (int i = 0; i < kMaxAccounts; ++i) {
        // The comparison is exact, including case. Names in unused slots are passed over, so the
        // name of a removed account can be given again.
        if (Used(i) && slots_[i].accountName == name)
            return i;
    }
    return -1;
}

bool CAccountManeger::IsAccountNameTaken(int index, const QString& name) const
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < kMaxAccounts; ++i) {
        // The account's own slot is left out, so keeping its present name is no conflict.
        if (i != index && Used(i) && slots_[i].accountName == name)
            return true;
    }
    return false;
}

int CAccountManeger::RenameAccount(int index, const QString& name)
{
    // The search covers the account itself too, so renaming it to the name it already has returns
    // 0.
    if (name.isEmpty() || !Used(index) || FindAccountIndexByName(name) >= 0)
        return 0;
    slots_[index].accountName = name;
    return 1;
}

QString CAccountManeger::MakeFromAddress(int index) const
{
    if (!Used(index))
        return {};
    // A news account takes both the name and the address from its news record, never one from each
    // source.
    const bool news = (flagWords_[index] & kFlagNews) != 0;
    const QString& name = news ? newsRecords_[index].newsDisplayName : slots_[index].displayName;
    const QString& address = news ? newsRecords_[index].newsMailAddress : slots_[index].mailAddress;
    QString text = name;
    // Exactly one space is added unless the name already ends with one, so "Taro" and "Taro " give
    // the same text.
    if (!text.endsWith(u' '))
        text += u' ';
    return text + u'<' + address + u'>';
}

QString CAccountManeger::MakeDefaultFromAddress() const
{
    return MakeFromAddress(CurrentAccountIndex);
}

QString CAccountManeger::MakeFromAddressOfInfo(const CComInfo* job) const
{
    return job ? MakeFromAddress(job->accountIndex) : QString();
}

// With out null this just counts. Unused slots are skipped, so a position in the list is not an
// account index.
int CAccountManeger::ListFromAddresses(QStringList* out) const
{
    if (out != nullptr)
        out->clear();
    int count = 0;
    for (int i = 0; i < kMaxAccounts; ++i) {
        if (!Used(i))
            continue;
        if (out != nullptr)
            out->append(MakeFromAddress(i));
        ++count;
    }
    return count;
}

QString CAccountManeger::GetClientCertificateName(int index) const
{
    // A name in the setting applies to whichever account is asked for; without one the account's
    // display name serves.
    const QString setting = AccountServices().CertificateNameSetting();
    if (!setting.isEmpty())
        return setting;
    return ValidAccountIndex(index) ? slots_[index].displayName : QString();
}

int CAccountManeger::FindNewsAccountByServer(const QString& server, int port) const
{
    // Port -1 stands for the standard NNTP port 119, so it matches a record that has 119 stored.
    const int wanted = port == -1 ? 119 : port;
    for (int i = 0; i < kMaxAccounts; ++i) {
        if (Used(i) && (flagWords_[i] & kFlagNews) && newsRecords_[i].newsServer == server
            && newsRecords_[i].nntpPort == wanted)
            return i;
    }
    return -1;
}

// ---- Folders and paths

QString CAccountManeger::GetAccountFolderPath(int index) const
{
    return ::GetAccountFolderPath(index);
}

QString CAccountManeger::GetAccountFolderPathChecked(int index, bool check) const
{
    const QString folder = GetAccountFolderPath(index);
    // Without check the path is returned even when the account is unused or its folder does not
    // exist.
    if (check && (!Used(index) || !FolderExists(folder)))
        return {};
    return folder;
}

bool CAccountManeger::GetStandardFolderPaths(int index, AccountFolderSet* out) const
{
    // With out null the call merely asks whether the account is in use.
    if (out == nullptr)
        return Used(index);
    *out = AccountFolderSet();
    if (!Used(index))
        return false;
    out->account = GetAccountFolderPath(index);
    if (out->account.isEmpty())
        return false;
    // The paths are formed as text; unlike FormFolderSet, nothing is created on disk, so a query
    // does not bring folders into being.
    FormStandardFolders(*out);
    return true;
}

QString CAccountManeger::GetInboxFolderPath(int index) const
{
    return GetStandardFolderPath(index, 0);
}

QString CAccountManeger::GetTrashFolderPath(int index) const
{
    return GetStandardFolderPath(index, 4);
}

QString CAccountManeger::GetStandardFolderPath(int index, int kind) const
{
    AccountFolderSet set;
    if (!GetStandardFolderPaths(index, &set))
        return {};
    // The kinds follow the order of FormStandardFolders, from 0 for the inbox to 4 for the trash;
    // another value gives the inbox too.
    switch (kind) {
    case 1:
        return set.sent;
    case 2:
        return set.waiting;
    case 3:
        return set.drafts;
    case 4:
        return set.trash;
    default:
        return set.inbox;
    }
}

QString CAccountManeger::MakeAccountMailboxPath(int index, const QString& name) const
{
    // The account need not be in use here; the path is empty only when there is no account folder
    // path.
    const QString folder = GetAccountFolderPath(index);
    return folder.isEmpty() ? QString() : folder + name + u".ctx"_s;
}

int CAccountManeger::GetAccountIndexOfFolder(const QString& path) const
{
    if (DataFolderPath().isEmpty())
        return -1;
    const QString prefix = DataFolderPath() + u"Account"_s;
    // Two characters must follow the prefix, so a one-digit account needs its separator:
    // "Account7/" is recognised, "Account7" is not.
    if (!path.startsWith(prefix) || path.size() < prefix.size() + 2)
        return -1;
    // Exactly two characters, read as a decimal number up to the first non-digit: "7/" is 7.
    int number = 0;
    for (qsizetype i = prefix.size(); i < prefix.size() + 2; ++i) {
        const QChar c = path[i];
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c.unicode() - u'0');
    }
    // Folder numbers start at 1 and indices at 0: "Account12/" gives index 11. A first character
    // that is no digit leaves number at 0 and is refused here.
    if (number < 1 || number > kMaxAccounts || !Used(number - 1))
        return -1;
    return number - 1;
}

int CAccountManeger::GetAccountIndexOfFolderChecked(const QString& path, bool report) const
{
    if (path.isEmpty())
        return -1;
    // There are two kinds of failure: an existing file outside the accounts' folders beeps
    // whatever report says, while a missing file shows the message only with report on. Both give
    // -1.
    if (FileExists(path)) {
        const int index = GetAccountIndexOfFolder(path);
        if (index < 0)
            AccountServices().Beep();
        return index;
    }
    if (report)
        MessageBoxByStringId(NotFoundStringId, MB_OK | MB_ICONWARNING, GetPathWithoutExtension(path));
    return -1;
}

QString CAccountManeger::GetAccountNameOfFolder(const QString& path) const
{
    // For a path outside the accounts the index is -1, which GetAccountName turns into an empty
    // name.
    return GetAccountName(GetAccountIndexOfFolder(path));
}

QString CAccountManeger::GetOwningAccountFolderPath(const QString& path) const
{
    const int index = GetAccountIndexOfFolder(path);
    return index < 0 ? QString() : GetAccountFolderPath(index);
}

// Replaces the first path component by the account's name: for an account named "Work" at index 2,
// "Account3/受信.ctx" becomes "Work/受信" with cutExtension. A path of no used account, or one without
// a slash, comes back unchanged.
QString CAccountManeger::MakeFolderDisplayPath(const QString& relativePath, bool cutExtension) const
{
    const int index = GetAccountIndexOfFolder(MakeDataFolderPath(relativePath));
    const qsizetype slash = relativePath.indexOf(u'/');
    if (index < 0 || slash < 0)
        return relativePath;
    QString text = slots_[index].accountName + relativePath.mid(slash);
    if (cutExtension) {
        // Only the last component's extension: a '.' in the account name is no extension.
        const qsizetype dot = text.lastIndexOf(u'.');
        if (dot > text.lastIndexOf(u'/'))
            text.truncate(dot);
    }
    return text;
}

QString CAccountManeger::MakeFolderDisplayPathFromFull(const QString& fullPath) const
{
    // Very short texts, such as the "*" that stands for no folder, are no paths and pass through
    // as they are.
    if (fullPath.size() < 2)
        return fullPath;
    return MakeFolderDisplayPath(StripDataFolderPrefix(fullPath), true);
}

// Finds the account by the text before the first slash and puts its folder in place of it. No
// extension is added, so a display path whose extension was cut gives a full path without one.
// Text that names no known account, or nothing after the slash, comes back unchanged.
QString CAccountManeger::MakeFolderPathFromDisplayPath(const QString& displayPath) const
{
    const qsizetype slash = displayPath.indexOf(u'/');
    if (slash < 0 || slash == displayPath.size() - 1)
        return displayPath;
    const int index = FindAccountIndexByName(displayPath.left(slash));
    if (index < 0)
        return displayPath;
    return GetAccountFolderPath(index) + displayPath.mid(slash + 1);
}

QString CAccountManeger::MakeTabEntryText(const QString& relativePath, bool cutExtension, int flag) const
{
    QString text = MakeFolderDisplayPath(relativePath, cutExtension);
    const QString label = AccountServices().FolderTreeLabel(MakeDataFolderPath(relativePath), flag);
    const QString title = GetPathFileTitle(relativePath);
    if (label.isEmpty() || title.isEmpty() || label == title)
        return text;
    // The last occurrence is replaced because the account name or a parent folder may hold the
    // same text: in "受信/受信" only the second part is the folder's title.
    const qsizetype at = text.lastIndexOf(title);
    if (at >= 0)
        text.replace(at, title.size(), label);
    return text;
}

// ---- Accounts as a whole

QString CAccountManeger::MakeNewAccountName() const
{
    // The number is padded to two digits: "NewAcc01", "NewAcc02" and so on. The lowest free one is
    // taken, so gaps left by removed accounts are filled first.
    for (int n = 1; n <= kMaxAccounts; ++n) {
        const QString name = u"NewAcc"_s + QString::number(n).rightJustified(2, u'0');
        if (FindAccountIndexByName(name) < 0)
            return name;
    }
    return u"NewAcc51"_s;
}

QString CAccountManeger::ResetAccountSlot(int index)
{
    if (!ValidAccountIndex(index))
        return {};
    // The slot is released before a name is sought, so its own old name no longer counts as taken.
    // It also means that at most kMaxAccounts - 1 accounts are in use during the search, which
    // leaves one of the numbered names free.
    slots_[index].inUse = 0;
    AccountTableSlot slot;
    slot.accountName = MakeNewAccountName();
    slot.inUse = 1;
    // The new slot must be in place before SetSessionLogon, which forms its key from the slot's
    // server, port and user.
    slots_[index] = slot;
    SetSessionLogon(index, QString(), QString());
    flagWords_[index] = kNewAccountFlags;
    newsRecords_[index] = AccountNewsRecord();
    return slot.accountName;
}

// Creates the account folder when it is missing. On failure set.account still holds the path that
// could not be made, which NewAccountInfo shows in its message; the other paths are not formed.
bool CAccountManeger::FormFolderSet(int index, AccountFolderSet& set) const
{
    set.account = GetAccountFolderPath(index);
    if (!EnsureFolder(set.account))
        return false;
    FormStandardFolders(set);
    return true;
}

// Builds a transfer job with the account's folders and settings; the caller owns the result. An
// index not in use falls back to the current account. Null means that no job may start.
CComInfo* CAccountManeger::NewAccountInfo(int index)
{
    if (!Used(index))
        index = CurrentAccountIndex;
    AccountFolderSet set;
    if (!ValidAccountIndex(index))
        return nullptr;
    if (!FormFolderSet(index, set)) {
        // Said once here, so that every starter can end quietly on a refused job.
        MessageBoxByStringId(NotFoundStringId, MB_OK | MB_ICONWARNING, RemoveTrailingBackslash(set.account));
        return nullptr;
    }
    auto* job = new CComInfo();
    job->accountIndex = index;
    job->accountFolder = set.account;
    job->inboxFolder = set.inbox;
    job->sentFolder = set.sent;
    job->outboxFolder = set.waiting;
    job->draftsFolder = set.drafts;
    job->trashFolder = set.trash;
    // A negative result means the settings were refused. The job is dropped rather than run on
    // defaults, since those include deleteAfterReceive = 1 and are not the user's choice.
    if (LoadAccountSettingsInto(job) < 0) {
        MessageBoxByStringId(RefusedAccountSettingsStringId, MB_OK | MB_ICONWARNING, GetAccountName(index));
        delete job;
        return nullptr;
    }
    // The sound events come from the options, so they can be copied only after the settings have
    // been loaded.
    job->sendingSoundEvent = job->options.sendingSound;
    job->receivingSoundEvent = job->options.receivingSound;
    return job;
}

void CAccountManeger::SetDefaultAccountPaths(int index)
{
    if (!Used(index))
        return;
    AccountFolderSet set;
    if (!FormFolderSet(index, set)) {
        // On failure CurrentAccountIndex stays and just the account path changes.
        // ChangeDefaultAccount recognises the failure by the unchanged index and puts the old path
        // back.
        CurrentFolderSet.account = set.account;
        return;
    }
    CurrentAccountIndex = index;
    // The saved setting names the active account too; the panes read either.
    ActiveAccountIndex = index;
    CurrentFolderSet = set;
}

void CAccountManeger::SelectCurrentAccount(int index)
{
    if (!Used(index))
        return;
    AccountFolderSet set;
    if (!FormFolderSet(index, set)) {
        // The options in SelectedAccountOptions still belong to SelectedAccountIndex.
        return;
    }
    // The index and folder set change together, and only after the folder is known to exist; the
    // settings are loaded last, when both name the new account.
    SelectedAccountIndex = index;
    SelectedFolderSet = set;
    LoadSelectedAccountSettings(nullptr);
}

// Switches the current account in a fixed order: everything that belongs to the old account is
// saved and announced first, then the index and paths move, then the new settings are loaded and
// announced. Choosing the current account again does nothing.
void CAccountManeger::ChangeDefaultAccount(int index)
{
    if (index == CurrentAccountIndex || !Used(index))
        return;
    const int old = CurrentAccountIndex;
    const QString oldFolder = CurrentFolderSet.account;
    AccountServices().SaveListReadingPosition();
    AccountServices().NotifyAccountChange(101, old, false);
    // Must come before the index moves: the options in memory still belong to the old account and
    // would otherwise be saved under the new one.
    SaveAccountSettingsFile(nullptr);
    SetDefaultAccountPaths(index);
    // SetDefaultAccountPaths returns nothing, so an unchanged index is the sign that it failed.
    if (CurrentAccountIndex != index) {
        // The new account's folder cannot be made: stay with the old account and its options.
        CurrentFolderSet.account = oldFolder;
        return;
    }
    LoadAccountSettingsFile(nullptr, true);
    // Counted after the switch and before the closing notification, so that whoever is notified
    // finds the new account's number.
    WaitingMessageCount = CountWaitingMessages(index);
    AccountServices().ClearListRememberedStrings();
    AccountServices().NotifyAccountChange(100, index, true);
}

int CAccountManeger::CountWaitingMessages(int index) const
{
    // Kind 2 is the waiting folder. An unused account has no path and counts as 0.
    const QString path = GetStandardFolderPath(index, 2);
    if (path.isEmpty())
        return 0;
    // Waiting are the records not deleted (status character 0 is "1").
    int waiting = 0;
    TheMailManager().CountFolderMessages(path, &waiting);
    return waiting;
}

bool CAccountManeger::AnySendTourAccountWithWaitingMail() const
{
    for (int i = 0; i < kMaxAccounts; ++i) {
        // The flag is tested first, so the folders of accounts outside the send tour are not
        // counted, and the search stops at the first hit.
        if (Used(i) && (flagWords_[i] & kFlagSendTour) && CountWaitingMessages(i) > 0)
            return true;
    }
    return false;
}

// With bSeamlessAccount the accounts come in the folder tree's order and the command depends on
// the keys held; without it they come in index order and the command selects.
std::vector<AccountMenuItem> CAccountManeger::MakeAccountMenuItems() const
{
    std::vector<AccountMenuItem> items;
    if (bSeamlessAccount) {
        const std::vector<int> order = AccountServices().TreeAccountOrder();
        // An empty tree order returns a list without even the closing entries, which is why
        // BuildAccountMenu then shows no menu.
        if (order.empty())
            return items;
        const bool ctrl = AccountServices().ControlHeld();
        const bool shift = AccountServices().ShiftHeld();
        QString prefix;
        int base = kSelectAccountCommand;
        // Exactly one of the two keys changes the command: Ctrl collapses, Shift expands. Both
        // together act like none and select the account.
        if (ctrl != shift) {
            prefix = ctrl ? u"閉じる : "_s : u"開く : "_s;
            base = ctrl ? kCollapseAccountCommand : kExpandAccountCommand;
        }
        for (size_t i = 0; i < order.size() && i < size_t(kMaxAccounts); ++i) {
            const int index = order[i];
            // The command number carries the account index, not the menu position: an account with
            // index 7 shown third still gets base + 7, so the order shown does not matter to the
            // handler.
            if (Used(index))
                items.push_back({prefix + slots_[index].accountName + AccountMnemonic(index), base + index});
        }
    } else {
        for (int i = 0; i < kMaxAccounts; ++i) {
            if (Used(i))
                items.push_back({slots_[i].accountName + AccountMnemonic(i), kSelectAccountCommand + i});
        }
    }
    items.push_back({QString(), 0});
    items.push_back({StringTableText(RemoveFromTabBarStringId), kRemoveFromTabBarCommand});
    return items;
}

void CAccountManeger::BuildAccountMenu(int x, int y, void* window)
{
    const std::vector<AccountMenuItem> items = MakeAccountMenuItems();
    if (!items.empty())
        AccountServices().TrackAccountMenu(items, x, y, window);
}

// ---- Sections of the program data file

qsizetype CAccountManeger::WriteAccountSlotsSection(DataFileWriter& out, bool firstPart) const
{
    // The writer passes through VisitAccountSlot just as the reader does, so one function fixes
    // the field order for both directions. i is the account's index in the whole table, whichever
    // part is written.
    return WriteAccountTableSection(out, firstPart, [this](DataFieldWriter& writer, int i) {
        VisitAccountSlot(writer, std::as_const(slots_[i]), ::GetAccountFolderPath(i));
    });
}

qsizetype CAccountManeger::ReadAccountSlotsSection(QByteArrayView data, bool firstPart)
{
    // The section is measured whole before a field is taken over; a length of 0 means it is
    // invalid, and the table stays as it was.
    const qsizetype length = MeasureAccountSlotsSection(data, data.size(), firstPart);
    if (length == 0)
        return 0;
    ReadAccountTableSection(data.first(length), firstPart, [this](DataFieldReader& reader, int target) {
        AccountTableSlot entry;
        // The fields go into a local entry first, because inUse must be known before it is decided
        // how much of the slot to replace.
        VisitAccountSlot(reader, entry, ::GetAccountFolderPath(target));
        // Entries past the fiftieth account are read over and dropped.
        if (target >= kMaxAccounts)
            return;
        // An unused entry just clears the mark; the slot's other fields keep what they held.
        if (entry.inUse == 0)
            slots_[target].inUse = 0;
        else
            slots_[target] = entry;
    });
    return length;
}

qsizetype CAccountManeger::MeasureAccountSlotsSection(QByteArrayView data, qsizetype length, bool firstPart)
{
    return MeasureAccountSlots(Within(data, length), firstPart);
}

qsizetype CAccountManeger::WriteFlagWordsSection(DataFileWriter& out, bool firstPart) const
{
    return WriteAccountTableSection(out, firstPart,
                                    [this](DataFieldWriter& writer, int i) { writer.Int(flagWords_[i]); });
}

qsizetype CAccountManeger::ReadFlagWordsSection(QByteArrayView data, bool firstPart)
{
    const qsizetype length = MeasureFlagWordsSection(data, data.size(), firstPart);
    if (length == 0)
        return 0;
    ReadAccountTableSection(data.first(length), firstPart, [this](DataFieldReader& reader, int target) {
        quint32 word = 0;
        reader.Int(word);
        // A word is taken over whether or not its account is in use; words beyond the table are
        // still read so that the reader moves on.
        if (target < kMaxAccounts)
            flagWords_[target] = word;
    });
    return length;
}

qsizetype CAccountManeger::MeasureFlagWordsSection(QByteArrayView data, qsizetype length, bool firstPart)
{
    return MeasureAccountFlagWords(Within(data, length), firstPart);
}

qsizetype CAccountManeger::WriteAccountRecordsSection(DataFileWriter& out, bool firstPart) const
{
    // The in-use mark is written beside each news record although it belongs to the slot, which
    // lets the reader judge a record without looking at the slots section.
    return WriteAccountTableSection(out, firstPart, [this](DataFieldWriter& writer, int i) {
        VisitAccountNewsRecord(writer, std::as_const(slots_[i].inUse), std::as_const(newsRecords_[i]),
                               ::GetAccountFolderPath(i));
    });
}

qsizetype CAccountManeger::ReadAccountRecordsSection(QByteArrayView data, bool firstPart)
{
    const qsizetype length = MeasureAccountRecordsSection(data, data.size(), firstPart);
    if (length == 0)
        return 0;
    ReadAccountTableSection(data.first(length), firstPart, [this](DataFieldReader& reader, int target) {
        qint32 inUse = 0;
        AccountNewsRecord entry;
        VisitAccountNewsRecord(reader, inUse, entry, ::GetAccountFolderPath(target));
        // The mark read here merely decides whether the record is taken over. It does not change
        // the slot, and a record marked unused leaves the present one in place.
        if (target < kMaxAccounts && inUse != 0)
            newsRecords_[target] = entry;
    });
    return length;
}

qsizetype CAccountManeger::MeasureAccountRecordsSection(QByteArrayView data, qsizetype length, bool firstPart)
{
    return MeasureAccountNewsRecords(Within(data, length), firstPart);
}

// ---- Session log-on pairs

void CAccountManeger::GetSessionLogon(int index, QString* userId, QString* password) const
{
    // Both strings are copied under one lock, so the user and password come from the same
    // SetSessionLogon call. An index outside the table gives empty strings, and either pointer may
    // be null.
    std::lock_guard lock(sessionLock_);
    if (userId != nullptr)
        *userId = ValidAccountIndex(index) ? sessionUserIds_[index] : QString();
    if (password != nullptr)
        *password = ValidAccountIndex(index) ? sessionPasswords_[index] : QString();
}

namespace {

// The server and configured user each cached log-on was given for. The cache is per account
// index: once the account names another server or user, a pair typed for the old one must not
// be sent to the new one.
std::mutex sessionLogonKeyLock;
std::array<QString, kMaxAccounts> sessionLogonKeys;

QString SessionLogonKey(const AccountTableSlot& slot)
{
    // The line feeds keep the fields apart: without them server "mail1" with port 10 and server
    // "mail" with port 110 would both begin with "mail110".
    return slot.receiveServer + u'\n' + QString::number(slot.receivePort) + u'\n' + slot.userId;
}

}  // namespace

// Stores the pair together with the key of the server and user the slot names at this moment, so
// changed slot fields must be in place before the call. Empty strings clear the cached pair, as
// ResetAccountSlot does.
void CAccountManeger::SetSessionLogon(int index, const QString& userId, const QString& password)
{
    if (!ValidAccountIndex(index))
        return;
    {
        // The inner block releases this lock before the next is taken; the two are not held
        // together, so they cannot block each other by a different order elsewhere.
        std::lock_guard lock(sessionLogonKeyLock);
        sessionLogonKeys[size_t(index)] = SessionLogonKey(slots_[index]);
    }
    std::lock_guard lock(sessionLock_);
    sessionUserIds_[index] = userId;
    sessionPasswords_[index] = password;
}

// ---- New-mail tables

void CAccountManeger::SetAccountHasNewMail(int index)
{
    if (ValidAccountIndex(index))
        newMailFlags_[index] = 1;
}

void CAccountManeger::ClearAccountHasNewMail(int index)
{
    if (ValidAccountIndex(index))
        newMailFlags_[index] = 0;
}

int CAccountManeger::AccountHasNewMail(int index) const
{
    // The element is read through load and needs no lock; an index outside the table gives 0, the
    // same as no new mail.
    return ValidAccountIndex(index) ? newMailFlags_[index].load() : 0;
}

void CAccountManeger::SetAccountMailStoreValue(int index, int value)
{
    if (ValidAccountIndex(index))
        mailStoreValues_[index] = value;
}

int CAccountManeger::GetAccountMailStoreValue(int index) const
{
    return ValidAccountIndex(index) ? mailStoreValues_[index].load() : 0;
}

void CAccountManeger::ClearAccountMailStoreValues()
{
    for (auto& value : mailStoreValues_)
        value = 0;
}

// Gives a slot whether or not it is in use, so the caller checks inUse where that matters. Null
// means an index outside the table. The pointer leads into the table itself, so changes through it
// take effect at once.
AccountTableSlot* CAccountManeger::Slot(int index)
{
    return ValidAccountIndex(index) ? &slots_[index] : nullptr;
}

const AccountTableSlot* CAccountManeger::Slot(int index) const
{
    return ValidAccountIndex(index) ? &slots_[index] : nullptr;
}

AccountNewsRecord* CAccountManeger::NewsRecord(int index)
{
    return ValidAccountIndex(index) ? &newsRecords_[index] : nullptr;
}

const AccountNewsRecord* CAccountManeger::NewsRecord(int index) const
{
    return ValidAccountIndex(index) ? &newsRecords_[index] : nullptr;
}

// ---- The six sections in the program data file

namespace {

enum class AccountSectionKind { Slots, Flags, Records };

// Adapts one kind of account data and one part of the table to the data file's section interface.
// It holds no data of its own: each call goes to the account table, or to its static measuring
// functions, which need no table.
class AccountDataFileSection final : public DataFileSection {
public:
    AccountDataFileSection(AccountSectionKind kind, bool firstPart) : kind_(kind), firstPart_(firstPart) {}

    qsizetype Write(DataFileWriter& out) override
    {
        const CAccountManeger& table = TheAccountManager();
        switch (kind_) {
        case AccountSectionKind::Slots:
            return table.WriteAccountSlotsSection(out, firstPart_);
        case AccountSectionKind::Flags:
            return table.WriteFlagWordsSection(out, firstPart_);
        case AccountSectionKind::Records:
            return table.WriteAccountRecordsSection(out, firstPart_);
        }
        return 0;
    }

    qsizetype Read(QByteArrayView data) override
    {
        CAccountManeger& table = TheAccountManager();
        switch (kind_) {
        case AccountSectionKind::Slots:
            return table.ReadAccountSlotsSection(data, firstPart_);
        case AccountSectionKind::Flags:
            return table.ReadFlagWordsSection(data, firstPart_);
        case AccountSectionKind::Records:
            return table.ReadAccountRecordsSection(data, firstPart_);
        }
        return 0;
    }

    qsizetype Measure(QByteArrayView data) const override
    {
        switch (kind_) {
        case AccountSectionKind::Slots:
            return CAccountManeger::MeasureAccountSlotsSection(data, data.size(), firstPart_);
        case AccountSectionKind::Flags:
            return CAccountManeger::MeasureFlagWordsSection(data, data.size(), firstPart_);
        case AccountSectionKind::Records:
            return CAccountManeger::MeasureAccountRecordsSection(data, data.size(), firstPart_);
        }
        return 0;
    }

private:
    AccountSectionKind kind_;
    bool firstPart_;
};

}  // namespace

void InstallAccountDataFileSections()
{
    // Static objects, because the data file code is handed their addresses and uses them after
    // this function has returned. Each pairs a kind with a part, and that pair must match the
    // section name it is installed under below.
    static AccountDataFileSection slotsFirst(AccountSectionKind::Slots, true);
    static AccountDataFileSection flagsFirst(AccountSectionKind::Flags, true);
    static AccountDataFileSection recordsFirst(AccountSectionKind::Records, true);
    static AccountDataFileSection slotsSecond(AccountSectionKind::Slots, false);
    static AccountDataFileSection flagsSecond(AccountSectionKind::Flags, false);
    static AccountDataFileSection recordsSecond(AccountSectionKind::Records, false);
    InstallDataFileSection(ForeignSection::AccountSlotsFirst, &slotsFirst);
    InstallDataFileSection(ForeignSection::AccountFlagsFirst, &flagsFirst);
    InstallDataFileSection(ForeignSection::AccountRecordsFirst, &recordsFirst);
    InstallDataFileSection(ForeignSection::AccountSlotsSecond, &slotsSecond);
    InstallDataFileSection(ForeignSection::AccountFlagsSecond, &flagsSecond);
    InstallDataFileSection(ForeignSection::AccountRecordsSecond, &recordsSecond);
}

// ---- The log-on rule

LogOnPrompt SetLogOnPrompt(LogOnPrompt prompt)
{
    std::lock_guard lock(logOnPromptLock);
    // After the swap the parameter holds the previous prompt, which the caller can keep and
    // install again later.
    std::swap(logOnPrompt, prompt);
    return prompt;
}

bool AskLogOn(LogOnKind kind, QString& userId, QString& password)
{
    LogOnPrompt prompt;
    {
        std::lock_guard lock(logOnPromptLock);
        // The prompt is called through a copy after the lock is released, so a dialog that stays
        // open does not hold up SetLogOnPrompt, and the prompt may itself call it. With none
        // installed the answer is false, as on a refusal.
        prompt = logOnPrompt;
    }
    return prompt ? prompt(kind, userId, password) : false;
}

// Looks for a log-on in three places: the account's stored pair, the pair cached for this session,
// and the user. False means that there is none, and the output strings are then left untouched.
bool GetCachedLogonOrAsk(int accountIndex, QString* userId, QString* password)
{
    CAccountManeger& table = TheAccountManager();
    const AccountTableSlot* slot = table.Slot(accountIndex);
    if (slot == nullptr || userId == nullptr || password == nullptr)
        return false;
    // Both stored parts must be present. A complete stored pair is used before EnterPassEvery is
    // looked at, so that setting affects just accounts that lack a part.
    if (!slot->userId.isEmpty() && !slot->password.isEmpty()) {
        *userId = slot->userId;
        *password = slot->password;
        return true;
    }
    const QString key = SessionLogonKey(*slot);
    QString user;
    QString pass;
    table.GetSessionLogon(accountIndex, &user, &pass);
    bool sameServer = false;
    {
        std::lock_guard lock(sessionLogonKeyLock);
        sameServer = sessionLogonKeys[size_t(accountIndex)] == key;
    }
    // The cached pair was given for another server, port or user, so it is dropped, and the empty
    // strings lead to the question below.
    if (!sameServer) {
        user.clear();
        pass.clear();
    }
    if (EnterPassEvery || user.isEmpty() || pass.isEmpty()) {
        // The question starts from the account's configured values, not the cached ones, so an
        // account with a stored user but no password shows that user again.
        user = slot->userId;
        pass = slot->password;
        const LogOnKind kind = table.HasAccountFlag(accountIndex, kFlagImap4) ? LogOnKind::Imap4 : LogOnKind::Pop3;
        if (!AskLogOn(kind, user, pass))
            return false;
    }
    // Reached only with a pair from the cache or a confirmed answer; a cancelled question returns
    // earlier and leaves the cache as it was. Storing also renews the key, so the next call for
    // the same server finds the pair.
    table.SetSessionLogon(accountIndex, user, pass);
    *userId = user;
    *password = pass;
    return true;
}
