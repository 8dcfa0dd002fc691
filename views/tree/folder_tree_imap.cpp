// The folders of an IMAP4 account's server mailboxes in the tree: made from the server's mailbox
// list, and marked as remote in their IMAP4 state, which is what carries the list's flag changes
// and deletions to the server.

#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/system_helpers.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_response.h"

#include <QFileInfo>

#include <algorithm>

namespace {

int UsedSlotCount(const CFolderTree& tree)
{
    int used = 0;
    for (int slot = 0; slot < CFolderTree::kSlotCount; ++slot)
        used += tree.IsSlotUsed(slot) ? 1 : 0;
    return used;
}

// A folder the tree could not make is named to the user only when the setting asks for it.
void ReportInvalidImapFolder(int stringId, const QString& path)
{
    if (DispRemoteFolderInvalid == 0)
        return;
    const QString shown = path.size() > CFolderTree::kMaxShownPathChars
                              ? path.left(CFolderTree::kMaxShownPathChars) + QStringLiteral("...")
                              : path;
    MessageBoxByStringId(stringId, MB_OK | MB_ICONWARNING, shown);
}

// The paths come from what a server listed: each must name a folder inside the account's folder,
// every level of it a file name of its own, so that no level climbs out ("..") and nothing is
// made or opened elsewhere in the data folder or beyond it.
bool IsFolderOfAccount(const QString& path, int account)
{
    const QString accountFolder = GetAccountFolderPath(account);
    const QString extension = QStringLiteral(".ctx");
    if (accountFolder.isEmpty() || !path.startsWith(accountFolder) || !path.endsWith(extension))
        return false;
    const QStringList levels = path.mid(accountFolder.size()).chopped(extension.size()).split(u'/');
    return std::all_of(levels.begin(), levels.end(), [](const QString& level) { return IsValidFileName(level); });
}

}  // namespace

void CFolderTree::RefreshItemDisplay(const QString& path)
{
    SetItemClass(path, -1);
}

int CFolderTree::CreateImapFoldersFromList(const QStringList& paths, int account, const QList<int>& flags)
{
    if (paths.isEmpty())
        return 1;
    if (account != CurrentAccountIndex || !m_model)
        return 0;
    // Each listed path's flags are taken once, by the first chain entry equal to it.
    std::vector<bool> flagsTaken(size_t(paths.size()), false);
    for (const QString& path : paths) {
        QStringList chain;
        SplitFolderPath(path, &chain, kMaxImapChainEntries);
        if (UsedSlotCount(*this) + chain.size() > kMaxAutoFolders) {
            MessageBoxByStringId(TooManyAutoFoldersStringId, MB_OK | MB_ICONWARNING);
            return 0;
        }
        HTREEITEM parent = GetAccountRootItem(account);
        if (parent == nullptr)
            return 0;
        if (IsFolderPathTooLong(path)) {
            ReportInvalidImapFolder(FolderPathTooLongStringId, path);
            continue;
        }
        if (!IsFolderOfAccount(path, account)) {
            ReportInvalidImapFolder(InvalidFolderFileNameStringId, path);
            continue;
        }
        for (const QString& entry : chain) {
            if (QFileInfo::exists(entry)) {
                SelectFolderByPath(entry, false);
                parent = GetItemOfPath(entry);
            } else {
                if (UsedSlotCount(*this) >= kSlotCount) {
                    MessageBeep();
                    return 0;
                }
                const QString title = QFileInfo(entry).completeBaseName();
                if (title.isEmpty() || !IsValidFileName(title)) {
                    ReportInvalidImapFolder(InvalidFolderFileNameStringId, entry);
                    continue;
                }
                if (!EnsureFolderFiles(entry)) {
                    MessageBoxByStringId(FolderCreationFailedStringId, MB_OK | MB_ICONWARNING, entry);
                    continue;
                }
                const int slot = AllocateSlot(entry);
                if (slot < 0)
                    return 0;
                HTREEITEM item = nullptr;
                InsertFolderItem(parent, GetFolderLabel(entry, title), slot, &item, kClosedFolderImage,
                                 kOpenFolderImage, true, -1, entry, true);
                parent = item;
                TheMailManager().SetFolderUnreadCount(entry, 0, false);
            }
            if (parent == nullptr)
                return 0;
            // The first listed path equal to the entry gives its flags, once: a later equal entry
            // of the list gives none, so a folder listed twice keeps what the first line said.
            qsizetype listed = 0;
            while (listed < paths.size() && !SameFolderPath(paths[listed], entry))
                ++listed;
            if (listed == paths.size() || flagsTaken[size_t(listed)])
                continue;
            flagsTaken[size_t(listed)] = true;
            const int bits = listed < flags.size() ? flags[listed] : 0;
            WriteImapFolderNoInferiorsFlag(entry, (bits & ImapListNoInferiors) != 0);
            WriteImapFolderNoSelectFlag(entry, (bits & ImapListNoSelect) != 0);
            WriteImapFolderRemoteFlag(entry, true);
            RefreshItemDisplay(entry);
        }
    }
    return 1;
}
