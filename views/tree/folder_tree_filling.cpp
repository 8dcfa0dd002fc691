/*
 * Fills the folder tree from folder files on disk or from the list cache, one level and a look
 * below it at a time. A listed path takes a slot, and the slot number becomes the item's data,
 * which leads back to the path for expanding, sorting and lookup. Rebuild empties the tree and
 * fills it through FillChildItems; OnItemExpanded later swaps an item's children for a fresh
 * listing. bSeamlessAccount decides whether every used account is filled or just the active one.
 * Code that expands an item it has just filled raises m_bExpandingByProgram, so that the expansion
 * does not list it again.
 */
#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/file_lists.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/tree/folder_color_table.h"
#include "views/tree/folder_jump_search.h"
#include "views/tree/folder_list_cache.h"
#include "views/tree/tree_neighbours.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A folder's path as its account sees it: inside the account in the all-accounts mode, where the
// standard paths of another account must match the active account's; whole otherwise.
QString ComparablePath(const QString& path)
{
    return bSeamlessAccount ? GetFolderPathInAccount(path) : path;
}

// The folder files of one directory (not below), as paths, in name order.
QStringList ListFolderFilesOnDisk(const QString& directory)
{
    QStringList paths;
    // Names are joined to the directory as they are, so the directory must end with a slash.
    const QStringList names
        = QDir(directory).entryList({u"*.ctx"_s}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        paths.append(directory + name);
    return paths;
}

// Compares only the parts inside the accounts, so another account's sent folder matches when it
// has the same inner path as the active account's. A path with no inner part never matches.
bool IsSentFolderOfItsAccount(const QString& path)
{
    const QString inner = GetFolderPathInAccount(path);
    return !inner.isEmpty() && CFolderTree::SameFolderPath(inner, GetFolderPathInAccount(CurrentFolderSet.sent));
}

}  // namespace

// Reads the disk, not the list cache, and replaces whatever the caller's list held. The result is
// cut to kSlotCount entries.
int CFolderTree::ListSiblingFolderFiles(const QString& path, QStringList* out)
{
    *out = ListFolderFilesOnDisk(GetFolderOfPath(path));
    if (out->size() > kSlotCount)
        out->resize(kSlotCount);
    return int(out->size());
}

QStringList CFolderTree::ListFolderFiles(const QString& directory) const
{
    QStringList paths;
    // The cache answers only when all its switches are on and it holds something. A result of 0 is
    // a valid answer, an empty directory; a negative one falls through to the disk, and anything
    // already put into paths is dropped.
    if (EnFolderStateSaving && ListUpFromFst && m_bFillFromListCache && !m_strListCache.isEmpty()
        && ListFolderFilesFromCache(directory, &paths, kFolderListingCapacity) >= 0)
        return paths;
    return ListFolderFilesOnDisk(directory);
}

// The number passed as slotOrData is a slot only within 0 to kSlotCount - 1 and only under a
// parent; account items pass null as parent, so their data never touches the slot table. A
// negative image means that the pictures are chosen here, by folderClass if it is 0 or more,
// otherwise by noUnread.
void CFolderTree::InsertFolderItem(HTREEITEM parent, const QString& label, qintptr slotOrData, HTREEITEM* out,
                                   int image, int selectedImage, bool noUnread, int folderClass, const QString& path,
                                   bool sort)
{
    const bool isSlot = slotOrData >= 0 && slotOrData < kSlotCount;
    if (parent && isSlot)
        SetSlotItem(int(slotOrData), nullptr);
    // Returns without writing to out, so callers set their handle to null first and test it
    // afterwards. The slot's old item was already cleared above, so it does not keep a stale
    // handle.
    if (label.isEmpty())
        return;
    if (image < 0) {
        if (folderClass >= 0) {
            GetClassImages(folderClass, &image, &selectedImage, path);
        } else if (noUnread) {
            image = kClosedFolderImage;
            selectedImage = kOpenFolderImage;
        } else {
            image = 3;
            selectedImage = 4;
        }
    }
    HTREEITEM item = m_model->InsertItem(parent, label, image, selectedImage, slotOrData);
    if (out)
        *out = item;
    if (parent && isSlot)
        SetSlotItem(int(slotOrData), item);
    if (sort)
        SortChildItems(parent);
}

void CFolderTree::RememberStandardItem(HTREEITEM item, const QString& path)
{
    // The first match wins, so one path sets at most one of these handles.
    if (SameFolderPath(path, CurrentFolderSet.inbox))
        m_hInboxItem = item;
    else if (SameFolderPath(path, CurrentFolderSet.sent))
        m_hSentItem = item;
    else if (SameFolderPath(path, MakeRemoteFolderPath()))
        m_hRemoteItem = item;
    else if (SameFolderPath(path, CurrentFolderSet.waiting))
        m_hOutboxItem = item;
    else if (SameFolderPath(path, CurrentFolderSet.drafts))
        m_hDraftsItem = item;
    else if (SameFolderPath(path, CurrentFolderSet.trash))
        m_hTrashItem = item;
}

// Adds to the children already there; a caller that refills an item must delete them first, or
// they would appear twice. An empty directory path adds nothing.
void CFolderTree::FillChildItems(HTREEITEM item, const QString& directory)
{
    if (bSeamlessAccount && item) {
        // Labels and classes of standard folders follow the account being filled.
        int account = -1;
        if (item->Parent() == nullptr)
            account = AccountOfTopItem(item);
        else if (IsSentFolderOfItsAccount(GetSlotPath(int(item->data))))
            account = TheAccountManager().GetAccountIndexOfFolder(GetSlotPath(int(item->data)));
        // GetFolderLabel reads the selected account's folders and names in the all-accounts mode,
        // so the selection must be made before the first child is inserted.
        if (account >= 0)
            TheAccountManager().SelectCurrentAccount(account);
    }
    if (directory.isEmpty())
        return;
    for (const QString& path : ListFolderFiles(directory)) {
        HTREEITEM child = nullptr;
        // False means that no slot is left, so the remaining paths would fail too. A null child
        // with true means that only this folder was skipped.
        if (!InsertListedFolder(item, path, &child))
            break;
        if (child == nullptr)
            continue;
        InsertSubfolderItems(child, path);
        RememberStandardItem(child, path);
    }
    // Children go in unsorted and are sorted once here, rather than after each insertion.
    SortChildItems(item);
}

// Gives 1 to 5 for inbox, sent, waiting, drafts and trash, in that order, and kOtherFolderRank for
// the rest. Drafts, for example, matches at i = 3 and returns 4.
int CFolderTree::StandardFolderRank(const QString& path)
{
    const QString comparable = ComparablePath(path);
    const QString* standard[5] = {&CurrentFolderSet.inbox, &CurrentFolderSet.sent, &CurrentFolderSet.waiting,
                                  &CurrentFolderSet.drafts, &CurrentFolderSet.trash};
    for (int i = 0; i < 5; ++i) {
        if (!comparable.isEmpty() && SameFolderPath(comparable, ComparablePath(*standard[i])))
            return i + 1;
    }
    return kOtherFolderRank;
}

// Returns false only when no slot could be allocated. A folder whose item was not made still
// returns true, with child null and its slot given back.
bool CFolderTree::InsertListedFolder(HTREEITEM parent, const QString& path, HTREEITEM* child)
{
    *child = nullptr;
    // Just one of the two is worked out: a class of -1 makes InsertFolderItem choose the picture
    // by noUnread.
    int folderClass = -1;
    bool noUnread = false;
    if (ConsiderSubFolderUnread)
        folderClass = GetFolderClass(path);
    else
        noUnread = !TheMailManager().HasFolderNewFlag(path);
    const int slot = AllocateSlot(path);
    if (slot < 0)
        return false;
    InsertFolderItem(parent, GetFolderLabel(path, QFileInfo(path).completeBaseName()), slot, child, -1, -1, noUnread,
                     folderClass, path, false);
    if (*child == nullptr) {
        FreeSlot(slot);
        return true;
    }
    UpdateRemoteOverlay(path, *child);
    return true;
}

// Adds one level and does not go deeper; lower levels wait until their parent is expanded. In the
// simple mode a single placeholder stands for the level, except under a sent folder, whose
// children are all listed.
void CFolderTree::InsertSubfolderItems(HTREEITEM item, const QString& path)
{
    const bool sentFolder = IsSentFolderOfItsAccount(path);
    if (UseSimpleSFSub && !sentFolder) {
        InsertPlaceholderChild(item, path);
        return;
    }
    const QString directory = SubDirectoryOf(path);
    if (!QFileInfo(directory).isDir())
        return;
    for (const QString& childPath : ListFolderFilesOnDisk(directory)) {
        HTREEITEM child = nullptr;
        if (!InsertListedFolder(item, childPath, &child))
            break;
        if (child != nullptr)
            RememberStandardItem(child, childPath);
    }
    SortChildItems(item);
}

// One child is enough to make the item expandable. It is the first folder of the level and uses a
// real slot; OnItemExpanded deletes it and lists the whole level in its place.
void CFolderTree::InsertPlaceholderChild(HTREEITEM item, const QString& path)
{
    const QString directory = SubDirectoryOf(path);
    if (!QFileInfo(directory).isDir())
        return;
    const QStringList paths = ListFolderFiles(directory);
    if (paths.isEmpty())
        return;
    const QString& first = paths.front();
    const int slot = AllocateSlot(first);
    if (slot < 0)
        return;
    HTREEITEM child = nullptr;
    InsertFolderItem(item, GetFolderLabel(first, QFileInfo(first).completeBaseName()), slot, &child, kClosedFolderImage,
                     kOpenFolderImage, true, -1, first, false);
    if (child == nullptr) {
        FreeSlot(slot);
        return;
    }
    UpdateRemoteOverlay(first, child);
    RememberStandardItem(child, first);
}

void CFolderTree::OnItemExpanded(HTREEITEM item)
{
    // The flag is up while code expands an item whose children are already in place; listing them
    // again would repeat the work.
    if (item == nullptr || m_bExpandingByProgram || item->expandedOnce)
        return;
    if (!bSeamlessAccount) {
        const QString directory
            = item == m_model->RootItem() ? CurrentFolderSet.account : GetItemFolderPath(item, true);
        DeleteChildItems(item);
        FillChildItems(item, directory);
        return;
    }
    const bool accountItem = item->Parent() == nullptr;
    const int account = accountItem ? AccountOfTopItem(item) : -1;
    QString directory;
    // Account items carry account data instead of a slot, so their directory comes from the
    // account table. An unknown account gives an empty path: the old children go and none are
    // added.
    if (accountItem)
        directory = account >= 0 ? TheAccountManager().GetAccountFolderPath(account) : QString();
    else
        directory = GetItemFolderPath(item, true);
    DeleteChildItems(item);
    FillChildItems(item, directory);
    if (accountItem && account >= 0) {
        AccountFolderSet set;
        if (TheAccountManager().GetStandardFolderPaths(account, &set)) {
            for (int i = 0; i < item->ChildCount(); ++i) {
                // The sent folder is opened along with its account. Only the first match is
                // expanded.
                if (SameFolderPath(GetSlotPath(int(item->Child(i)->data)), set.sent)) {
                    ExpandItem(item->Child(i));
                    break;
                }
            }
        }
    }
}

void CFolderTree::RefillAndExpand(HTREEITEM item, bool force, bool expand)
{
    if (item == nullptr)
        return;
    const bool accountItem = item->Parent() == nullptr;
    // An account item is not refilled here, even with force; for other items force lists again a
    // level that was already opened.
    if (!accountItem && (!item->expandedOnce || force)) {
        DeleteChildItems(item);
        FillChildItems(item, GetItemFolderPath(item, true));
    }
    // In the single-account mode the other accounts' items have nothing to show.
    if (accountItem && !bSeamlessAccount && item != m_model->RootItem())
        return;
    if (expand) {
        // Keeps OnItemExpanded from listing the level again. The flag is set back to 0, not to its
        // former value, so these sections must not be nested.
        m_bExpandingByProgram = 1;
        ExpandItem(item);
        m_bExpandingByProgram = 0;
    }
}

HTREEITEM CFolderTree::InsertAccountItem(int account, bool expand)
{
    CAccountManeger& accounts = TheAccountManager();
    if (!accounts.IsAccountUsed(account))
        return nullptr;
    accounts.SelectCurrentAccount(account);
    AccountFolderSet set;
    accounts.GetStandardFolderPaths(account, &set);
    // The standard folders' files must exist before FillChildItems lists the directory, or a new
    // account would show without them.
    for (const QString* path : {&set.inbox, &set.sent, &set.waiting, &set.drafts, &set.trash})
        EnsureFolderFiles(*path);
    const int image = accounts.AccountHasNewMail(account) ? m_nNewMailAccountImage : GetAccountImage(account);
    HTREEITEM item = nullptr;
    InsertFolderItem(nullptr, accounts.GetAccountName(account), TakeAccountItemData(account), &item, image, image,
                     false, -1, {}, true);
    if (item == nullptr)
        return nullptr;
    FillChildItems(item, set.account);
    if (expand) {
        m_bExpandingByProgram = 1;
        ExpandItem(item);
        m_bExpandingByProgram = 0;
        for (int i = 0; i < item->ChildCount(); ++i) {
            if (SameFolderPath(GetSlotPath(int(item->Child(i)->data)), set.sent)) {
                ExpandItem(item->Child(i));
                break;
            }
        }
    }
    return item;
}

// Slots are released before the items go, and both before anything is inserted, since filling
// allocates slots anew.
void CFolderTree::Rebuild()
{
    m_unreadBelow.clear();
    CAccountManeger& accounts = TheAccountManager();
    const auto forget = [this](HTREEITEM removed) { ForgetRemovedItem(removed); };
    if (bSeamlessAccount) {
        ClearSlotUse();
        TreeRebuildingFlag = 1;
        m_model->DeleteAllItems(forget);
        TreeRebuildingFlag = 0;
        for (int position = 0; position < kMaxAccounts; ++position) {
            // The array maps a position on screen to an account index, so accounts appear in its
            // order, not by index.
            const int account = SeamlessAccountArray[size_t(position)];
            if (!accounts.IsAccountUsed(account))
                continue;
            // Only the active account is expanded on insertion; the others are filled but left
            // closed until their saved state is restored.
            if (InsertAccountItem(account, account == CurrentAccountIndex))
                RestoreAccountOpenState(account);
        }
        TheTreeNeighbours().MakeFrameTitle();
        TheTreeNeighbours().UpdateTabBarSelection();
        return;
    }
    ClearSlotUse();
    m_model->DeleteAllItems(forget);
    EnsureStandardFolders();
    const int active = CurrentAccountIndex;
    const auto accountImage = [&](int account) {
        return accounts.AccountHasNewMail(account) ? m_nNewMailAccountImage : GetAccountImage(account);
    };
    HTREEITEM root = nullptr;
    InsertFolderItem(nullptr, accounts.GetAccountName(active), TakeAccountItemData(active), &root, accountImage(active),
                     accountImage(active), false, -1, {}, false);
    if (root) {
        FillChildItems(root, CurrentFolderSet.account);
        // The level was just listed: its first expansion need not list it again (which would
        // double the start-up's reading and, with a full slot table, its warning).
        m_bExpandingByProgram = 1;
        ExpandItem(root);
        m_bExpandingByProgram = 0;
        for (int i = 0; i < root->ChildCount(); ++i) {
            if (SameFolderPath(GetSlotPath(int(root->Child(i)->data)), CurrentFolderSet.sent)) {
                ExpandItem(root->Child(i));
                break;
            }
        }
    }
    // The other accounts get a bare item with no children, after the active account's, in index
    // order.
    for (int account = 0; account < kMaxAccounts; ++account) {
        if (account == active || !accounts.IsAccountUsed(account))
            continue;
        InsertFolderItem(nullptr, accounts.GetAccountName(account), TakeAccountItemData(account), nullptr,
                         accountImage(account), accountImage(account), false, -1, {}, false);
    }
    RestoreActiveAccountOpenState();
    TheTreeNeighbours().MakeFrameTitle();
}

bool CFolderTree::EnsureStandardFolders()
{
    bool all = true;
    for (const QString* path : {&CurrentFolderSet.inbox, &CurrentFolderSet.sent, &CurrentFolderSet.waiting,
                                &CurrentFolderSet.drafts, &CurrentFolderSet.trash})
        all = EnsureFolderFiles(*path) && all;
    return all;
}

// A folder is a file plus a directory of the same name for its subfolders: work.ctx goes with
// work/. Making the directory first also makes the parent that the file needs.
bool CFolderTree::EnsureFolderFiles(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString directory = SubDirectoryOf(path);
    // Mostly the parent exists (a listing makes a tree level by level): one mkdir, not one per
    // level of the whole path.
    if (!platform::CreateFolder(directory) && !QFileInfo(directory).isDir() && !QDir().mkpath(directory))
        return false;
    // An existing file must not reach the open below, because WriteOnly would empty it.
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

void CFolderTree::SortChildItems(HTREEITEM parent)
{
    // CompareFolderItems reads these names, so they must be set before the sort; they belong to
    // this parent only and are cleared after it.
    m_childOrderNames = ChildOrderNames(parent);
    m_model->SortChildItems(parent, [this](qintptr a, qintptr b) { return CompareFolderItems(a, b); });
    m_childOrderNames.clear();
}

// Tries the user's order, then the standard folders' rank, then the parent's name list, then the
// path itself. Each step decides only what the earlier ones left open.
int CFolderTree::CompareFolderItems(qintptr data1, qintptr data2) const
{
    const auto pathOf = [this](qintptr data) {
        // Data at or above kSlotCount is compared as slot 0, and negative data as an empty path,
        // so the array is never indexed out of range.
        const int slot = data >= kSlotCount ? 0 : int(data);
        return slot >= 0 ? m_strSlotPath[size_t(slot)] : QString();
    };
    const QString path1 = pathOf(data1);
    const QString path2 = pathOf(data2);
    if (EnFolderOrder) {
        const int order1 = GetFolderOrderIndex(path1);
        const int order2 = GetFolderOrderIndex(path2);
        if (order1 >= 0 && order2 >= 0) {
            if (order1 != order2)
                return order1 < order2 ? -1 : 1;
            return bSeamlessAccount ? 0 : 1;
        }
        // A folder with a place in the order goes before one without.
        if (order1 >= 0)
            return -1;
        if (order2 >= 0)
            return 1;
    }
    const int rank1 = StandardFolderRank(path1);
    const int rank2 = StandardFolderRank(path2);
    // Reached with at least one standard folder. Inbox against drafts is 1 against 4 and gives -1,
    // so inbox comes first.
    if (rank1 != kOtherFolderRank || rank2 != kOtherFolderRank)
        return rank1 == rank2 ? 0 : (rank1 < rank2 ? -1 : 1);
    if (!m_childOrderNames.isEmpty())
        return CompareByNameList(path1, path2, m_childOrderNames);
    const QString comparable1 = ComparablePath(path1);
    const QString comparable2 = ComparablePath(path2);
    // Without regard to case for the reader; names that differ only in case keep a fixed order.
    const int folded = comparable1.compare(comparable2, Qt::CaseInsensitive);
    // "Abc" and "abc" are equal when folded, so the exact comparison decides and puts the capital
    // first.
    return folded != 0 ? folded : comparable1.compare(comparable2);
}

QString CFolderTree::GetFolderLabel(const QString& path, const QString& fileTitle) const
{
    const AccountFolderSet& set = bSeamlessAccount ? SelectedFolderSet : CurrentFolderSet;
    const AccountOptions& options = bSeamlessAccount ? SelectedAccountOptions : DefaultAccountOptions;
    // The order must match that of options.folderNames, which is read with the same index. An
    // empty name there falls back to the file title.
    const QString* standard[5] = {&set.inbox, &set.sent, &set.waiting, &set.drafts, &set.trash};
    for (int i = 0; i < 5; ++i) {
        if (SameFolderPath(path, *standard[i]))
            return options.folderNames[size_t(i)].isEmpty() ? fileTitle : options.folderNames[size_t(i)];
    }
    return fileTitle;
}

// A path without the folder extension just gets the slash. An empty path would become "/", the
// root, so callers check for that first.
QString SubDirectoryOf(const QString& path)
{
    return (path.endsWith(kFolderExtension) ? path.chopped(kFolderExtension.size()) : path) + u'/';
}

QString CFolderTree::GetItemFolderPath(HTREEITEM item, bool asDirectory) const
{
    if (item == nullptr)
        return {};
    const bool accountItem = item == m_model->RootItem() || IsTopLevelItem(item);
    if (bSeamlessAccount && accountItem && asDirectory) {
        const int account = AccountOfTopItem(item);
        return account >= 0 ? TheAccountManager().GetAccountFolderPath(account) : CurrentFolderSet.account;
    }
    if (!bSeamlessAccount && item == m_model->RootItem() && asDirectory)
        return CurrentFolderSet.account;
    // Data past the slot range is not a slot and gives an empty path, as does an account item when
    // its file rather than its directory is asked for.
    const QString path = item->data < kSlotCount ? GetSlotPath(int(item->data)) : QString();
    if (!asDirectory || path.isEmpty())
        return path;
    return SubDirectoryOf(path);
}

bool CFolderTree::AddNewAccount()
{
    CAccountManeger& accounts = TheAccountManager();
    int index = 0;
    // Takes the lowest free index: with 0 and 1 in use, it stops at 2. Reaching kMaxAccounts means
    // that none is free.
    while (index < kMaxAccounts && accounts.IsAccountUsed(index))
        ++index;
    if (index == kMaxAccounts) {
        platform::RefusalBeep();
        return false;
    }
    accounts.ResetAccountSlot(index);
    CFolderTree* tree = TheFolderTree();
    // The open state must be saved while the tree and the current account still belong together,
    // before the switch below.
    if (tree)
        tree->SaveOpenState();
    accounts.ChangeDefaultAccount(index);
    // The switch is judged by whether the current index moved. If it did not, the index taken
    // above is marked unused again.
    if (CurrentAccountIndex != index) {
        MessageBoxByStringId(NotFoundStringId, MB_OK | MB_ICONWARNING, accounts.GetAccountFolderPath(index));
        accounts.Slot(index)->inUse = 0;
        return false;
    }
    // Needed here for the case without a tree, when Rebuild does not run.
    EnsureStandardFolders();
    if (tree) {
        tree->Rebuild();
        tree->SelectInboxItem();
    }
    return true;
}
