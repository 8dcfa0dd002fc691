// The folders the tree makes on its own for news and web-board accounts: one per subscribed news
// group below the news folder, one per board below the board folder (or the account itself), and
// their order among their siblings by the account's subscription or board list.

#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "mail/account_flags.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "transport/news_lists.h"
#include "transport/nntp_client.h"
#include "views/tree/board_lists.h"
#include "views/tree/folder_jump_search.h"
#include "views/tree/folder_tree_model.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The sorts by a list refuse runs longer than this.
constexpr qsizetype kMaxListSortedPaths = 50000;

// ReadNewsgroupList gets a bare pointer with no size, so the buffer must hold the full
// kMaxNewsgroupRecords. The returned count decides how many records are read back; zero or less
// gives an empty list.
QStringList SubscribedGroupNames(int account)
{
    std::vector<NewsgroupRecord> records(kMaxNewsgroupRecords);
    const int count = TheNewsManager().ReadNewsgroupList(account, records.data());
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << records[size_t(i)].name;
    return names;
}

// The cut to kMaxTreeBoards bounds the list for the sorts. A shorter list comes back whole.
QStringList BoardNames(int account)
{
    return BoardLists().LoadBoardList(account).mid(0, kMaxTreeBoards);
}

// The sort is stable, so paths that the list ranks equal keep the order they came in. An empty
// name list leaves the paths untouched rather than comparing against nothing.
void SortPathsByList(QStringList* paths, const QStringList& names)
{
    if (names.isEmpty())
        return;
    std::stable_sort(paths->begin(), paths->end(),
                     [&](const QString& a, const QString& b) { return CompareByNameList(a, b, names) < 0; });
}

}  // namespace

QString CFolderTree::MakeNewsGroupFolderPath(int account, const QString& group)
{
    // The leading :: is needed: without it the member would call itself without end.
    return ::MakeNewsGroupFolderPath(account, group);
}

// An empty board asks for the parent, returned without kFolderExtension, which callers add
// themselves. The account folder path is joined with no separator, so it has to end in one
// already. With a board folder name, board "x" gives the account path, that name, "/x" and the
// extension; without one, "x" and the extension follow the account path directly.
QString CFolderTree::MakeBoardFolderPath(int account, const QString& board)
{
    const QString accountFolder = TheAccountManager().GetAccountFolderPath(account);
    if (accountFolder.isEmpty())
        return {};
    // Without a board folder name the boards sit directly in the account folder, which is then
    // their parent.
    const QString parent = BbsFolderName.isEmpty() ? accountFolder : accountFolder + BbsFolderName;
    if (board.isEmpty())
        return parent;
    // The empty result tells AddAutoFolders to skip this name.
    if (!IsValidFileName(board))
        return {};
    return (BbsFolderName.isEmpty() ? parent : parent + u'/') + board + kFolderExtension;
}

// Returns 1 when the list was worked through, even if some names were skipped, and 0 when a limit
// or a failed step stopped it. Folders made before such a stop stay in place. Both parentPath and
// pathOf must belong to the current account, since the account item is taken from
// CurrentAccountIndex.
int CFolderTree::AddAutoFolders(const QString& parentPath, const QStringList& names,
                                const std::function<QString(const QString&)>& pathOf)
{
    if (names.isEmpty())
        return 1;
    // Every name counts here, including blank ones and those whose folders exist already, so this
    // is an upper estimate made before anything is created.
    if (CountUsedSlots() + names.size() > kMaxAutoFolders) {
        MessageBoxByStringId(TooManyAutoFoldersStringId, MB_OK | MB_ICONWARNING);
        return 0;
    }
    HTREEITEM accountItem = GetAccountRootItem(CurrentAccountIndex);
    if (accountItem == nullptr)
        return 0;
    // An empty parent path: the folders go directly below the account.
    HTREEITEM parent = accountItem;
    if (!parentPath.isEmpty()) {
        // The parent needs its files, a slot and an item under the account before children can
        // hang below it. The lookup by path that follows serves both a new parent and one that
        // existed before.
        if (!QFileInfo::exists(parentPath)) {
            if (AreAllSlotsUsed()) {
                MessageBeep();
                return 0;
            }
            if (!EnsureFolderFiles(parentPath))
                return 0;
            const int slot = AllocateSlot(parentPath);
            if (slot < 0)
                return 0;
            InsertFolderItem(accountItem, GetPathFileTitle(parentPath), slot, nullptr, kClosedFolderImage,
                             kOpenFolderImage, true, -1, parentPath, true);
        }
        parent = GetItemOfPath(parentPath);
        if (parent == nullptr)
            return 0;
    }
    // A parent never opened lists its folders when it first opens; one already open gets an item for
    // each folder made here.
    const bool listed = parent->Parent() == nullptr || parent->expandedOnce;
    for (const QString& name : names) {
        // The trimmed name is used for both the validity test and the path, so spaces around a
        // list entry do not reach the file name.
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || !IsValidFileName(trimmed))
            continue;
        const QString path = pathOf(trimmed);
        // Existing folders are passed over, so running the same list again adds just what is
        // missing.
        if (path.isEmpty() || QFileInfo::exists(path))
            continue;
        // Testing for a free slot before the files are made keeps a full table from leaving a new
        // folder on disk that has no slot.
        if (AreAllSlotsUsed()) {
            MessageBeep();
            return 0;
        }
        if (!EnsureFolderFiles(path))
            return 0;
        // Under an unopened parent the files are enough for now; taking a slot and an item here
        // would list the folder twice once the parent is filled.
        if (!listed)
            continue;
        const int slot = AllocateSlot(path);
        if (slot < 0)
            return 0;
        InsertFolderItem(parent, GetPathFileTitle(path), slot, nullptr, kClosedFolderImage, kOpenFolderImage, true, -1,
                         path, false);
    }
    // The loop inserted no items in this case, so the refill brings the new folders into view.
    // Sorting has to come after it, when the children are there.
    if (!listed)
        RefillAndExpand(parent, false, false);
    SortChildItems(parent);
    return 1;
}

// The account index is read once and captured by value, so the parent and all group paths refer to
// the same account. With no parent path, the call succeeds only if there was nothing to add.
int CFolderTree::AddNewsGroupFolders(const QStringList& names)
{
    const int account = CurrentAccountIndex;
    const QString parent = MakeNewsGroupFolderPath(account, QString());
    if (parent.isEmpty())
        return names.isEmpty() ? 1 : 0;
    return AddAutoFolders(parent + kFolderExtension, names,
                          [account](const QString& group) { return MakeNewsGroupFolderPath(account, group); });
}

int CFolderTree::AddBoardFolders(const QStringList& names)
{
    const int account = CurrentAccountIndex;
    // This test must come first. Past it, an empty parent can only mean that boards go directly
    // below the account, not that the account has no folder.
    if (TheAccountManager().GetAccountFolderPath(account).isEmpty())
        return names.isEmpty() ? 1 : 0;
    const QString parent
        = BbsFolderName.isEmpty() ? QString() : MakeBoardFolderPath(account, QString()) + kFolderExtension;
    return AddAutoFolders(parent, names,
                          [account](const QString& board) { return MakeBoardFolderPath(account, board); });
}

// Works on the tree item alone: an account without the news flag, a missing parent folder or a
// parent not in the tree leaves everything as it is.
void CFolderTree::ResortNewsGroupFolders(int account)
{
    if (!TheAccountManager().HasAccountFlag(account, kFlagNews))
        return;
    const QString parent = MakeNewsGroupFolderPath(account, QString());
    if (parent.isEmpty() || !QFileInfo::exists(parent + kFolderExtension))
        return;
    if (HTREEITEM item = GetItemOfPath(parent + kFolderExtension))
        SortChildItems(item);
}

void CFolderTree::ResortBoardFolders(int account)
{
    if (!TheAccountManager().HasAccountFlag(account, kFlagWebBoard))
        return;
    // With no board folder name the boards are children of the account item, so the account's
    // whole child level is sorted.
    if (BbsFolderName.isEmpty()) {
        SortChildItems(GetAccountRootItem(account));
        return;
    }
    const QString parent = MakeBoardFolderPath(account, QString()) + kFolderExtension;
    if (HTREEITEM item = QFileInfo::exists(parent) ? GetItemOfPath(parent) : nullptr)
        SortChildItems(item);
}

// Sorts the entire list, so the paths should all be siblings. Fewer than two need no order, and a
// list above the limit, say 50001 paths, keeps the order it came in.
void CFolderTree::SortNewsGroupFoldersByList(int account, QStringList* paths)
{
    if (paths->size() < 2 || paths->size() > kMaxListSortedPaths || SortWithNewsg == 0
        || !TheAccountManager().HasAccountFlag(account, kFlagNews))
        return;
    SortPathsByList(paths, SubscribedGroupNames(account));
}

void CFolderTree::SortBoardFoldersByList(int account, QStringList* paths)
{
    if (paths->size() < 2 || paths->size() > kMaxListSortedPaths || SortWithBbs == 0
        || !TheAccountManager().HasAccountFlag(account, kFlagWebBoard))
        return;
    SortPathsByList(paths, BoardNames(account));
}

// Unlike SortNewsGroupFoldersByList, this takes a mixed list and orders just the run under the
// news folder. Three paths are the least that can matter: the parent and two children. The first
// path decides the account for the whole list.
void CFolderTree::SortNewsGroupPaths(QStringList* paths) const
{
    if (SortWithNewsg == 0 || paths->size() < 3)
        return;
    const int account = TheAccountManager().GetAccountIndexOfFolder(paths->first());
    if (account < 0 || !TheAccountManager().HasAccountFlag(account, kFlagNews))
        return;
    const QString parent = MakeNewsGroupFolderPath(account, QString());
    if (!parent.isEmpty())
        OrderFolderRunByList(paths, parent + kFolderExtension, SubscribedGroupNames(account));
}

void CFolderTree::SortBoardPaths(QStringList* paths) const
{
    // Boards directly below the account (no board folder name) have no run of their own to order.
    if (SortWithBbs == 0 || paths->size() < 3 || BbsFolderName.isEmpty())
        return;
    const int account = TheAccountManager().GetAccountIndexOfFolder(paths->first());
    if (account < 0 || !TheAccountManager().HasAccountFlag(account, kFlagWebBoard))
        return;
    OrderFolderRunByList(paths, MakeBoardFolderPath(account, QString()) + kFolderExtension, BoardNames(account));
}

// Gives the names by which a parent's children are ordered; an empty list means no list order
// applies. An account item has no folder path to look up, so its account comes from
// AccountOfTopItem instead.
QStringList CFolderTree::ChildOrderNames(HTREEITEM parent) const
{
    if (parent == nullptr)
        return {};
    const bool accountItem = parent->Parent() == nullptr;
    const int account
        = accountItem ? AccountOfTopItem(parent) : TheAccountManager().GetAccountIndexOfFolder(FolderItemPath(parent));
    if (account < 0)
        return {};
    const QString path = accountItem ? QString() : FolderItemPath(parent);
    if (SortWithNewsg && !accountItem && TheAccountManager().HasAccountFlag(account, kFlagNews)
        && path == MakeNewsGroupFolderPath(account, QString()) + kFolderExtension) {
        return SubscribedGroupNames(account);
    }
    if (SortWithBbs && TheAccountManager().HasAccountFlag(account, kFlagWebBoard)) {
        // Exactly one kind of item can be the board parent under a given setting: the account item
        // when there is no board folder name, otherwise the folder whose path matches exactly.
        const bool boardParent
            = BbsFolderName.isEmpty()
                  ? accountItem
                  : !accountItem && path == MakeBoardFolderPath(account, QString()) + kFolderExtension;
        if (boardParent)
            return BoardNames(account);
    }
    return {};
}
