/*
 * Answers questions about a folder's IMAP4 state by reading single keys from the folder's own
 * state file, and stores changes the same way. Nothing is cached here, so each question goes back
 * to the file. Single values pass through one reader and one writer, while the two functions that
 * apply a server's list load the file once, change it in memory and save it once. The folder tests
 * combine this state with the account table, which tells whose folder it is and whether that
 * account is IMAP4.
 */
#include "transport/imap_folder_state.h"

#include "foundation/account_paths.h"
#include "foundation/account_records.h"
#include "foundation/paths.h"
#include "mail/account_flags.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "platform/profile.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

using namespace Qt::StringLiterals;

namespace {

int ReadStateValue(const QString& folder, QStringView key)
{
    // An empty path reads as 0, just like a missing key, so callers need no test of their own.
    if (folder.isEmpty())
        return 0;
    return platform::GetPrivateProfileInt(kImapStateSection, key, 0, GetImapInfoPath(folder));
}

void WriteStateValue(const QString& folder, QStringView key, const QString& value)
{
    if (!folder.isEmpty())
        platform::WritePrivateProfileString(kImapStateSection, key, value, GetImapInfoPath(folder));
}

void WriteStateFlag(const QString& folder, QStringView key, bool on)
{
    WriteStateValue(folder, key, on ? u"1"_s : u"0"_s);
}

// What a server's list says of a mailbox, and that the folder mirrors one.
void SetListFlags(platform::ProfileFile* state, const ImapListedFlags& flags)
{
    state->SetValue(kImapStateSection, kNoInferiorsKey, flags.noInferiors ? u"1" : u"0");
    state->SetValue(kImapStateSection, kNoSelectKey, flags.noSelect ? u"1" : u"0");
    state->SetValue(kImapStateSection, kRemoteKey, u"1");
}

// The index of the IMAP4 account whose folder holds the folder, or -1.
int ImapAccountOfFolder(const QString& folder)
{
    const CAccountManeger& accounts = TheAccountManager();
    const int index = accounts.GetAccountIndexOfFolder(folder);
    // A folder in an account without kFlagImap4 gives the same -1 as a folder in no account, so
    // callers need only one test.
    return index >= 0 && accounts.HasAccountFlag(index, kFlagImap4) ? index : -1;
}

// The account's IMAP trash-mailbox name: from the loaded options of the current or the selected
// account, else from the account's settings file.
QString ImapTrashName(int index)
{
    // The options already in memory come first and spare a read of the settings file. When both
    // indexes are the same account, the current account's copy wins.
    if (index == CurrentAccountIndex)
        return DefaultAccountOptions.imapTrashFolder;
    if (index == SelectedAccountIndex)
        return SelectedAccountOptions.imapTrashFolder;
    CComInfo job;
    job.accountIndex = index;
    job.accountFolder = TheAccountManager().GetAccountFolderPath(index);
    // With settings that cannot be loaded, the name is the one default-constructed options carry.
    if (TheAccountManager().LoadAccountSettingsInto(&job) < 0)
        return AccountOptions().imapTrashFolder;
    return job.options.imapTrashFolder;
}

}  // namespace

quint32 ReadImapFolderUidCurrent(const QString& folder)
{
    // The profile reads digits wrapping around in 32 bits, so an unsigned value comes back whole.
    return quint32(ReadStateValue(folder, kUidCurrentKey));
}

void WriteImapFolderUidCurrent(const QString& folder, quint32 value)
{
    // Written as unsigned decimal: 4294967295 is stored with all ten digits, comes back from the
    // int reader as -1, and the cast to quint32 restores it.
    WriteStateValue(folder, kUidCurrentKey, QString::number(value));
}

quint32 ReadImapFolderUidValidity(const QString& folder)
{
    return quint32(ReadStateValue(folder, kUidValidityKey));
}

void WriteImapFolderUidValidity(const QString& folder, quint32 value)
{
    WriteStateValue(folder, kUidValidityKey, QString::number(value));
}

void WriteImapFolderListFlags(const QString& folder, bool noInferiors, bool noSelect)
{
    if (folder.isEmpty())
        return;
    // One read and one write of the file, however many keys: a listing writes a thousand folders.
    // A reread of the list mostly finds them as they were, and then writes nothing.
    const QString path = GetImapInfoPath(folder);
    bool readable = true;
    platform::ProfileFile profile = platform::ProfileFile::Load(path, &readable);
    // A file that could not be read is left as it is. Saving now would replace its other keys,
    // such as the UIDs, with just these three.
    if (!readable)
        return;
    const QByteArray before = profile.ToBytes();
    SetListFlags(&profile, {noInferiors, noSelect});
    if (profile.ToBytes() != before)
        profile.Save(path);
}

bool WriteNewImapFolderState(const QString& folder, const ImapListedFlags* listed)
{
    if (folder.isEmpty())
        return false;
    const QString path = GetImapInfoPath(folder);
    bool readable = true;
    platform::ProfileFile profile = platform::ProfileFile::Load(path, &readable);
    if (!readable)
        return false;
    // The count goes into the loaded profile, so the save below writes it together with the flags.
    TheMailManager().PutFolderUnreadCount(folder, 0, &profile);
    // With listed null the three list keys are not touched. In a fresh file they are then missing,
    // and the folder reads as local.
    if (listed)
        SetListFlags(&profile, *listed);
    return profile.SaveUnflushed(path);
}

bool ReadImapFolderNoSelectFlag(const QString& folder)
{
    return ReadStateValue(folder, kNoSelectKey) != 0;
}

void WriteImapFolderNoSelectFlag(const QString& folder, bool on)
{
    WriteStateFlag(folder, kNoSelectKey, on);
}

void WriteImapFolderNoInferiorsFlag(const QString& folder, bool on)
{
    WriteStateFlag(folder, kNoInferiorsKey, on);
}

bool ReadImapFolderRemoteFlag(const QString& folder)
{
    return ReadStateValue(folder, kRemoteKey) != 0;
}

void WriteImapFolderRemoteFlag(const QString& folder, bool on)
{
    WriteStateFlag(folder, kRemoteKey, on);
}

bool IsSelectableRemoteImapFolder(const QString& folder)
{
    return ReadImapFolderRemoteFlag(folder) && !ReadImapFolderNoSelectFlag(folder);
}

bool IsRemoteFolderOfImapAccount(const QString& folder)
{
    return ImapAccountOfFolder(folder) >= 0 && ReadImapFolderRemoteFlag(folder);
}

bool IsLocalFolder(const QString& folder)
{
    // The exact opposite of IsRemoteFolderOfImapAccount: a folder outside IMAP4 accounts is local
    // even if its file still holds Remote=1.
    return ImapAccountOfFolder(folder) < 0 || !ReadImapFolderRemoteFlag(folder);
}

bool IsImapAccountTrashFolder(const QString& folder)
{
    const int index = ImapAccountOfFolder(folder);
    if (index < 0)
        return false;
    const QString trash = ImapAccountTrashFolderPath(index);
    // An empty trash path matches no folder.
    return !trash.isEmpty() && folder.compare(trash, Qt::CaseInsensitive) == 0;
}

QString ImapAccountTrashFolderPath(int accountIndex)
{
    return TheAccountManager().MakeAccountMailboxPath(accountIndex, ImapTrashName(accountIndex));
}

bool IsInboxFolder(const QString& folder)
{
    const CAccountManeger& accounts = TheAccountManager();
    const QString inAccount = GetFolderPathInAccount(folder);
    const QString inbox = accounts.GetInboxFolderPath(accounts.GetAccountIndexOfFolder(folder));
    // The non-empty test keeps two folders without a path inside an account from passing as equal.
    return !inAccount.isEmpty() && inAccount == GetFolderPathInAccount(inbox);
}

bool IsLocalSendingFolder(const QString& folder)
{
    const CAccountManeger& accounts = TheAccountManager();
    const QString inAccount = GetFolderPathInAccount(folder);
    const int index = accounts.GetAccountIndexOfFolder(folder);
    AccountFolderSet set;
    if (inAccount.isEmpty() || !accounts.GetStandardFolderPaths(index, &set))
        return false;
    // Each standard folder is paired with the option that puts it on the server, and counts as
    // local only while that option is off. The paths are references into set, which outlives the
    // array.
    const struct {
        const QString& path;
        quint32 serverOption;
    } sending[] = {{set.sent, kImapSentOption}, {set.waiting, kImapWaitingOption}, {set.drafts, kImapDraftsOption}};
    for (const auto& entry : sending) {
        if (!accounts.HasAccountOption(index, entry.serverOption) && inAccount == GetFolderPathInAccount(entry.path))
            return true;
    }
    // The reserve box has no server option, so it is compared whatever the account's options are.
    return inAccount == GetReserveBoxPath();
}

bool IsFolderPathTooLong(const QString& folder)
{
    // The cheap length test comes first: at 139 characters the mailbox path is not even built, and
    // from 140 on the folder is too long once that path reaches 251.
    return folder.size() >= kLongFolderPathChars && GetMailboxPath(folder).size() > kMaxMailboxPathChars;
}
