// The folders of an IMAP4 account's server mailboxes in the tree: made from the server's mailbox
// list, and marked as remote in their IMAP4 state, which is what carries the list's flag changes
// and deletions to the server.

#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/system_helpers.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_response.h"

#include <QDebug>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// What one listing could not make into folders. A server may list thousands of names the tree
// cannot take: the user sees one box, for the first, with how many more there were; the rest go to
// the log.
class InvalidFolderReports {
public:
    InvalidFolderReports() = default;
    InvalidFolderReports(const InvalidFolderReports&) = delete;
    InvalidFolderReports& operator=(const InvalidFolderReports&) = delete;
    ~InvalidFolderReports()
    {
        if (first_ < 0)
            return;
        QString text = FormatStringById(first_, firstPath_);
        if (more_ > 0)
            text += QString::fromUtf16(kMoreFailuresNote).arg(more_);
        MessageBoxText(text, MB_OK | MB_ICONWARNING);
    }
    // Failures named only when DispRemoteFolderInvalid asks for them (always: shown regardless).
    void Add(int stringId, const QString& path, bool always = false)
    {
        if (!always && DispRemoteFolderInvalid == 0)
            return;
        const QString shown = path.size() > CFolderTree::kMaxShownPathChars
                                  ? path.left(CFolderTree::kMaxShownPathChars) + QStringLiteral("...")
                                  : path;
        if (first_ < 0) {
            first_ = stringId;
            firstPath_ = shown;
            return;
        }
        ++more_;
        qWarning().noquote() << "IMAP4 folder list:" << FormatStringById(stringId, shown);
    }

private:
    static constexpr char16_t kMoreFailuresNote[] = u"\r\n\r\n(ほかに %1 件のフォルダも作成できませんでした)";
    int first_ = -1;
    QString firstPath_;
    int more_ = 0;
};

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
    InvalidFolderReports reports;
    // The levels that took new items, sorted when the run ends however it ends.
    QSet<HTREEITEM> unsortedParents;
    const auto sortLevels = qScopeGuard([&] {
        for (HTREEITEM level : std::as_const(unsortedParents))
            SortChildItems(level);
    });
    // Each listed path's flags are taken once, by the first chain entry equal to it.
    std::vector<bool> flagsTaken(size_t(paths.size()), false);
    QHash<QString, qsizetype> firstListed;
    for (qsizetype i = paths.size() - 1; i >= 0; --i)
        firstListed.insert(paths[i], i);
    // The first listed path equal to the entry gives its flags, once: a later equal entry of the
    // list gives none, so a folder listed twice keeps what the first line said.
    const auto takeListedFlags = [&](const QString& entry) -> std::optional<ImapListedFlags> {
        const qsizetype listed = firstListed.value(entry, -1);
        if (listed < 0 || flagsTaken[size_t(listed)])
            return std::nullopt;
        flagsTaken[size_t(listed)] = true;
        const int bits = listed < flags.size() ? flags[listed] : 0;
        return ImapListedFlags{(bits & ImapListNoInferiors) != 0, (bits & ImapListNoSelect) != 0};
    };
    for (const QString& path : paths) {
        QStringList chain;
        SplitFolderPath(path, &chain, kMaxImapChainEntries);
        if (CountUsedSlots() + chain.size() > kMaxAutoFolders) {
            MessageBoxByStringId(TooManyAutoFoldersStringId, MB_OK | MB_ICONWARNING);
            return 0;
        }
        HTREEITEM parent = GetAccountRootItem(account);
        if (parent == nullptr)
            return 0;
        if (IsFolderPathTooLong(path)) {
            reports.Add(FolderPathTooLongStringId, path);
            continue;
        }
        if (!IsFolderOfAccount(path, account)) {
            reports.Add(InvalidFolderFileNameStringId, path);
            continue;
        }
        for (const QString& entry : chain) {
            if (QFileInfo::exists(entry)) {
                // Opening the tree down to a folder lists its level again when it was never open:
                // done for every mailbox of a long list, that alone would take minutes.
                parent = GetItemOfPath(entry);
                if (parent == nullptr) {
                    SelectFolderByPath(entry, false);
                    parent = GetItemOfPath(entry);
                }
            } else {
                if (CountUsedSlots() >= kSlotCount) {
                    MessageBeep();
                    return 0;
                }
                const QString title = QFileInfo(entry).completeBaseName();
                if (title.isEmpty() || !IsValidFileName(title)) {
                    reports.Add(InvalidFolderFileNameStringId, entry);
                    continue;
                }
                if (!EnsureFolderFiles(entry)) {
                    reports.Add(FolderCreationFailedStringId, entry, true);
                    continue;
                }
                const int slot = AllocateSlot(entry);
                if (slot < 0)
                    return 0;
                // A new folder's state, its unread count and what the list says of it, is one
                // write of its file, made before its item so that the item is drawn from it at once.
                const std::optional<ImapListedFlags> listed = takeListedFlags(entry);
                WriteNewImapFolderState(entry, listed ? &*listed : nullptr);
                HTREEITEM item = nullptr;
                // Sorted once at the end: a level that takes thousands of mailboxes would otherwise
                // be sorted again for each.
                InsertFolderItem(parent, GetFolderLabel(entry, title), slot, &item, listed ? -1 : kClosedFolderImage,
                                 kOpenFolderImage, true, listed ? 0 : -1, entry, false);
                unsortedParents.insert(parent);
                parent = item;
                if (parent == nullptr)
                    return 0;
                if (listed)
                    UpdateRemoteOverlay(entry, item);
                continue;
            }
            if (parent == nullptr)
                return 0;
            if (const std::optional<ImapListedFlags> listed = takeListedFlags(entry)) {
                WriteImapFolderListFlags(entry, listed->noInferiors, listed->noSelect);
                RefreshItemDisplay(entry);
            }
        }
    }
    return 1;
}
