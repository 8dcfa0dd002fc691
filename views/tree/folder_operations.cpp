// The folder commands of the tree: a new folder, renaming a folder or an account, deleting a
// folder, and the file steps that copy or move a folder into another directory. A folder is its
// ".ctx" file plus the directory of the same name beside it, which holds its other files and its
// sub-folders; every step moves or removes both.

#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/folder_operations.h"
#include "foundation/file_io.h"
#include "foundation/file_lists.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "mail/account_flags.h"
#include "mail/folder_paths.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/sorting/dist_maneger.h"
#include "rules/sorting/sm_dist_manager.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_mailbox_names.h"
#include "views/dialogs/folder_dialogs.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_color_table.h"
#include "views/tree/folder_drop_rules.h"
#include "views/tree/tree_neighbours.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNewFolderNameAttempts = 100;
// The number of the next new folder's name, program-wide: 1 .. 99, then 0.
int NewFolderCounter = 1;
// The server-side choice of the new-folder dialog, remembered for the run.
int NewFolderServerChoice = 0;

// A name the tree accepts for a folder file: what no file name of ours refuses (CR and LF would
// break the lines of the folder-list cache), and never a name that walks out of the directory.
bool IsAcceptableFolderName(const QString& name)
{
    return IsValidFileName(name) && name != u"."_s && name != u".."_s;
}

// Whether a folder's status, index or message file lies anywhere below the directory (links are
// not followed): such a directory still holds mail and is never removed as a leftover.
bool HasFolderFileBelow(const QString& directory)
{
    QDirIterator it(directory, {u"*.ctx"_s, u"*.hdx"_s, u"*.mbx"_s}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

bool IsImapAccountPath(const QString& path)
{
    const int account = TheAccountManager().GetAccountIndexOfFolder(path);
    return account >= 0 && TheAccountManager().HasAccountFlag(account, kFlagImap4);
}

// The list lets go of a folder that is going away, so that no later write brings its files back.
void ReleaseListFolder(const QString& path)
{
    CRegList* list = TheRegList();
    if (list && !list->GetFolderPath().isEmpty() && CFolderTree::IsPathInsideFolder(list->GetFolderPath(), path))
        list->ShowNoFolder();
}

// The checks both file steps share; 1 when the step may go on.
int CheckFolderTarget(const QString& targetDirectory, const QString& folderPath, QString* newPath)
{
    if (targetDirectory.isEmpty() || folderPath.isEmpty())
        return 0;
    // A folder dropped into itself or into one of its own sub-folders would copy itself until the
    // disk is full, or move into a directory it takes away with it.
    if (targetDirectory == folderPath || IsDropInsideFolder(targetDirectory, folderPath)) {
        MessageBeep();
        return 0;
    }
    const QString directory = targetDirectory.endsWith(u'/') ? targetDirectory : targetDirectory + u'/';
    *newPath = directory + folderPath.mid(folderPath.lastIndexOf(u'/') + 1);
    if (QFileInfo::exists(*newPath) || QFileInfo::exists(SubDirectoryOf(*newPath))) {
        MessageBeep();
        return 0;
    }
    return 1;
}

}  // namespace

QString CFolderTree::MakeNewFolderName()
{
    const QString name = StringTableText(NewFolderNameStringId) + QString::asprintf("%.2d", NewFolderCounter);
    NewFolderCounter = NewFolderCounter >= 99 ? 0 : NewFolderCounter + 1;
    return name;
}

int CFolderTree::CreateNewFolderFile(const QString& directory, QString* path, QString* name, bool makeDirectory)
{
    QString candidate;
    QString title;
    bool found = false;
    for (int attempt = 0; attempt < kNewFolderNameAttempts && !found; ++attempt) {
        title = MakeNewFolderName();
        candidate = directory + title + kStatusFileExtension.toString();
        // A leftover directory of that name would lend the new folder someone else's files.
        found = !QFileInfo::exists(candidate) && !QFileInfo::exists(SubDirectoryOf(candidate));
    }
    if (!found || !CreateFolderPath(directory) || !WriteBufferToFile(candidate, QByteArrayView(), false))
        return 0;
    if (makeDirectory && !QDir().mkdir(SubDirectoryOf(candidate))) {
        DeleteFileQuietly(candidate);
        return 0;
    }
    *path = candidate;
    *name = title;
    return 1;
}

int CFolderTree::IsFolderNameFree(const QString& path)
{
    if (QFileInfo::exists(path) || FileExists(GetIndexPath(path)) || FileExists(GetMailboxPath(path)))
        return 0;
    const QString directory = SubDirectoryOf(path);
    if (!QFileInfo::exists(directory))
        return 1;
    // A leftover directory goes only when no folder's files lie anywhere below it.
    if (HasFolderFileBelow(directory))
        return 0;
    return RemoveFolderTree(directory, false) && !QFileInfo::exists(directory) ? 1 : 0;
}

int CFolderTree::IsStandardFolderPath(const QString& path) const
{
    if (bSeamlessAccount)
        return IsStandardFolderPathAnyAccount(path);
    const AccountFolderSet& set = CurrentFolderSet;
    for (const QString* standard : {&set.inbox, &set.sent, &set.waiting, &set.drafts, &set.trash})
        if (!standard->isEmpty() && SameFolderPath(path, *standard))
            return 1;
    return 0;
}

int CFolderTree::IsStandardFolderPathAnyAccount(const QString& path)
{
    const QString inner = GetFolderPathInAccount(path);
    if (inner.isEmpty())
        return 0;
    const AccountFolderSet& set = CurrentFolderSet;
    for (const QString* standard : {&set.inbox, &set.sent, &set.waiting, &set.drafts, &set.trash})
        if (!standard->isEmpty() && inner == GetFolderPathInAccount(*standard))
            return 1;
    return 0;
}

int CFolderTree::CopyFolderInto(const QString& targetDirectory, const QString& folderPath)
{
    QString newPath;
    if (!CheckFolderTarget(targetDirectory, folderPath, &newPath))
        return 0;
    const std::lock_guard storeLock(StoreLock);
    const QString source = SubDirectoryOf(folderPath);
    const QString target = SubDirectoryOf(newPath);
    const bool copied = QFileInfo::exists(source) ? CopyFolderTree(target, source, false) : QDir().mkpath(target);
    // A folder without messages has an empty status file, which the copy through memory refuses.
    const bool statusCopied
        = copied
          && (QFileInfo(folderPath).size() == 0 ? WriteBufferToFile(newPath, QByteArrayView(), false)
                                                : CopyFileThroughMemory(newPath, folderPath));
    if (!copied || !statusCopied) {
        // Half a copy is no folder: what was made goes again; the original is untouched.
        RemoveFolderTree(target, false);
        DeleteFileQuietly(newPath);
        MessageBeep();
        return 0;
    }
    return 1;
}

int CFolderTree::MoveFolderInto(const QString& targetDirectory, const QString& folderPath)
{
    QString newPath;
    if (!CheckFolderTarget(targetDirectory, folderPath, &newPath))
        return 0;
    ReleaseListFolder(folderPath);
    const std::lock_guard storeLock(StoreLock);
    const QString source = SubDirectoryOf(folderPath);
    const QString target = SubDirectoryOf(newPath);
    const bool hasDirectory = QFileInfo::exists(source);
    if (hasDirectory && !MoveFolder(source, target)) {
        MessageBeep();
        return 0;
    }
    if (!MoveFileIfTargetAbsent(folderPath, newPath)) {
        if (hasDirectory)
            MoveFolder(target, source);
        MessageBeep();
        return 0;
    }
    return 1;
}

int CFolderTree::RenameFolderItem(HTREEITEM item, const QString& text)
{
    return RenameFolderBody(item, text, false);
}

int CFolderTree::RenameFolderAnyAccount(HTREEITEM item, const QString& text)
{
    return RenameFolderBody(item, text, true);
}

int CFolderTree::RenameFolderBody(HTREEITEM item, const QString& text, bool anyAccount)
{
    if (!item || !item->Parent() || item->data >= kFirstAccountItemData || text.isEmpty()) {
        MessageBeep();
        return 0;
    }
    const QString oldPath = FolderItemPath(item);
    // A folder of an IMAP4 account is named by its mailbox name; its file name holds the escapes.
    QString newName = text;
    if (const QString escaped = FolderPathOfServerName(oldPath, text); !escaped.isEmpty())
        newName = escaped;
    if (CRegList* list = TheRegList()) {
        list->ClearListCache(true);
        list->FlushBeforeFolderChange(oldPath);
    }
    const bool standard
        = anyAccount ? IsStandardFolderPathAnyAccount(oldPath) != 0 : IsStandardFolderPath(oldPath) != 0;
    if (oldPath.isEmpty() || standard || !IsAcceptableFolderName(newName)) {
        MessageBeep();
        return 0;
    }
    if (newName == GetPathFileTitle(oldPath))
        return 0;
    const QString parent = GetFolderOfPath(oldPath);
    if (parent.isEmpty())
        return 0;
    const QString newPath = parent + newName + kStatusFileExtension.toString();
    if (!IsFolderNameFree(newPath)) {
        MessageBeep();
        return 0;
    }
    {
        // A worker may store into the folder meanwhile: the folder's files move as one.
        const std::lock_guard storeLock(StoreLock);
        if (!MoveMailboxWithCompanions(oldPath, newPath)) {
            MessageBeep();
            return 0;
        }
        const QString oldDirectory = SubDirectoryOf(oldPath);
        if (QFileInfo::exists(oldDirectory) && !MoveFolder(oldDirectory, SubDirectoryOf(newPath))) {
            MoveMailboxWithCompanions(newPath, oldPath);
            MessageBeep();
            return 0;
        }
    }
    SetSlotPath(int(item->data), newPath);
    RenameSlotPathsBelow(oldPath, newPath);
    m_model->SetLabel(item, text);
    RenameFolderColors(oldPath, newPath);
    RenameFolderInOrder(oldPath, newPath);
    SortChildItems(item->Parent());
    CDistManeger& rules = GlobalDistManeger();
    if (rules.IsFolderUsedByRules(oldPath)
        && MessageBoxByStringId(RenameRuleTargetsQuestionStringId, MB_YESNO | MB_ICONQUESTION) == IDYES)
        rules.RenameRuleTargets(oldPath, newPath);
    if (GlobalSmDistManager().RenameFolderPaths(oldPath, newPath))
        PublishSimpleSorting();
    return 1;
}

void CFolderTree::RenameAccountOfRootItem(const QString& name)
{
    HTREEITEM root = m_model->RootItem();
    const int account = root ? TheAccountManager().FindAccountIndexByName(root->label) : -1;
    if (account < 0 || TheAccountManager().RenameAccount(account, name) == 0) {
        MessageBeep();
        return;
    }
    m_model->SetLabel(root, name);
    TheTreeNeighbours().MakeFrameTitle();
}

int CFolderTree::RenameAccountItem(HTREEITEM item, const QString& name)
{
    if (!item || item->Parent())
        return 0;
    const int account = TheAccountManager().FindAccountIndexByName(item->label);
    if (account < 0 || TheAccountManager().RenameAccount(account, name) == 0) {
        MessageBeep();
        return 0;
    }
    m_model->SetLabel(item, name);
    if (account == CurrentAccountIndex) {
        TheTreeNeighbours().MakeFrameTitle();
        TheTreeNeighbours().UpdateTabBarSelection();
    }
    return 1;
}

int CFolderTree::RenameAccountByIndex(int account, const QString& name)
{
    if (!TheAccountManager().IsAccountUsed(account))
        return 0;
    HTREEITEM item = GetAccountRootItem(account);
    return item ? RenameAccountItem(item, name) : 0;
}

int CFolderTree::CountUsedSlots() const
{
    return int(std::count(m_bSlotUsed.begin(), m_bSlotUsed.end(), quint8(1)));
}

bool CFolderTree::OnUpdateNewFolder() const
{
    // The tree's items are its folders' slots and its top-level items.
    return CountUsedSlots() + m_model->TopLevelCount() < kSlotCount && !AreAllSlotsUsed() && SelectedItem() != nullptr;
}

void CFolderTree::CreateNewFolder()
{
    if (!OnUpdateNewFolder()) {
        if (SelectedItem())
            MessageBeep();
        return;
    }
    HTREEITEM item = SelectedItem();
    ExpandItem(item);
    const QString directory = GetItemFolderPath(item, true);
    QString path;
    QString name;
    if (directory.isEmpty() || !CreateNewFolderFile(directory, &path, &name, true)) {
        MessageBeep();
        return;
    }
    const int slot = AllocateSlot(path);
    if (slot < 0)
        return;
    HTREEITEM created = nullptr;
    InsertFolderItem(item, name, slot, &created, kClosedFolderImage, kOpenFolderImage, true, -1, path, true);
    if (!created)
        return;
    m_bNewFolderLabel = 1;
    m_bExpandingByProgram = 1;
    SelectItem(created);
    m_bExpandingByProgram = 0;
    EditLabel(created);
}

void CFolderTree::DeleteSelectedFolder()
{
    DeleteFolderBody(bSeamlessAccount != 0);
}

void CFolderTree::DeleteSelectedFolderAnyAccount()
{
    DeleteFolderBody(true);
}

void CFolderTree::DeleteFolderBody(bool anyAccount)
{
    if (CRegList* list = TheRegList())
        list->ClearListCache(true);
    HTREEITEM item = SelectedItem();
    if (!item)
        return;
    if (TheTreeNeighbours().PatrolOrOnline() || !item->Parent() || item->data >= kFirstAccountItemData) {
        MessageBeep();
        return;
    }
    const QString path = FolderItemPath(item);
    const bool standard = anyAccount ? IsStandardFolderPathAnyAccount(path) != 0 : IsStandardFolderPath(path) != 0;
    if (path.isEmpty() || standard || IsImapAccountTrashFolder(path)) {
        MessageBeep();
        return;
    }
    const bool onServer = IsRemoteFolderOfImapAccount(path);
    if (onServer) {
        CRemoveFolderDialog dialog(this);
        dialog.removeOnServer = RemoveRemoteFolderToo;
        dialog.question = FormatStringById(DeleteFolderQuestionStringId, item->label);
        if (dialog.DoModal() != IDOK)
            return;
        RemoveRemoteFolderToo = dialog.removeOnServer;
    } else if (MessageBoxByStringId(DeleteFolderQuestionStringId, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                                    item->label)
               != IDYES) {
        return;
    }
    if (WarnIfImapFolderBusy(path))
        return;
    if (SameFolderPath(path, MakeRemoteFolderPath()))
        m_hRemoteItem = nullptr;
    const QString directory = GetItemFolderPath(item, true);
    if (directory == u"/"_s || directory.size() < DataFolderPath().size()) {
        MessageBeep();
        return;
    }
    const int account = TheAccountManager().GetAccountIndexOfFolder(path);
    HTREEITEM parent = item->Parent();
    const QString parentPath = FolderItemPath(parent);
    ReleaseListFolder(path);
    DeleteItemAndSlot(item);
    {
        const std::lock_guard storeLock(StoreLock);
        RemoveFolderTree(directory, false);
        DeleteFileQuietly(path);
    }
    if (GlobalSmDistManager().RemoveFolderPaths(path))
        PublishSimpleSorting();
    if (!parentPath.isEmpty())
        UpdateUnreadMark(parentPath);
    if (onServer && RemoveRemoteFolderToo)
        DeleteServerFolder(account, path);
}

void CFolderTree::CreateServerFolderForNewFolder(const QString& path)
{
    if (path.isEmpty() || !IsImapAccountPath(path))
        return;
    CNewFolderDialog dialog(this);
    dialog.serverChoice = NewFolderServerChoice;
    if (dialog.DoModal() != IDOK)
        return;
    NewFolderServerChoice = dialog.serverChoice;
    CMainFrame* frame = TheMainFrame();
    if (!frame || dialog.serverChoice == CNewFolderDialog::kCreateNothing)
        return;
    int flags = 0;
    if (!frame->CreateImapFolderOnline(path, dialog.serverChoice == CNewFolderDialog::kCreateNode, &flags))
        return;
    WriteImapFolderListFlags(path, (flags & 1) != 0, (flags & 2) != 0);
    RefreshItemDisplay(path);
}

void CFolderTree::RenameServerFolder(const QString& oldPath, const QString& newPath)
{
    if (oldPath.isEmpty() || newPath.isEmpty() || !IsImapAccountPath(newPath))
        return;
    if (CMainFrame* frame = TheMainFrame())
        frame->RenameImapFolderOnline(newPath, oldPath);
}

void CFolderTree::DeleteServerFolder(int account, const QString& path)
{
    if (path.isEmpty() || account < 0 || !TheAccountManager().HasAccountFlag(account, kFlagImap4))
        return;
    if (CMainFrame* frame = TheMainFrame())
        frame->DeleteImapFolderOnline(account, path);
}
