// TEMPORARY: stand-ins for the tree's selection, unread-mark and settings methods until their own
// files land (folder_tree_selection.cpp, folder_tree_unread.cpp, folder_tree_settings.cpp). Delete
// this file when merging those. Only what the filling and open-state tests lean on does anything.
#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "transport/account_table.h"

#include <QItemSelectionModel>

void CFolderTree::InstallSelectionModel() {}

HTREEITEM CFolderTree::SelectedItem() const
{
    return m_model->ItemOf(currentIndex());
}

bool CFolderTree::SelectItem(HTREEITEM item)
{
    setCurrentIndex(m_model->IndexOf(item));
    return true;
}

// Opens the way to the folder, level by level; the real one also selects and limits the chain.
int CFolderTree::SelectFolderByPath(const QString& path, bool select)
{
    // Returns 1 when the folder's item was reached and 0 otherwise; levels opened before a missing
    // one stay open.
    const int account = TheAccountManager().GetAccountIndexOfFolder(path);
    // With all accounts in one tree the search starts at the folder's own account item. Otherwise
    // the tree serves only the active account, and a path of any other account ends here.
    HTREEITEM item = bSeamlessAccount ? GetAccountRootItem(account)
                                      : (account == CurrentAccountIndex ? m_model->RootItem() : nullptr);
    if (item == nullptr)
        return 0;
    const QString folder = TheAccountManager().GetAccountFolderPath(account);
    // For "Inbox/Work.ctx" below the account folder, the parts are "Inbox" and "Work". The account
    // folder's path has to end with a slash, since the first part is appended to it directly.
    const QStringList parts = path.mid(folder.size()).chopped(4).split(u'/');
    QString stem = folder;
    for (int i = 0; i < parts.size() && item; ++i) {
        stem += parts[i];
        // Each level has its own file path: first "Inbox.ctx", then, with the slash added to the
        // stem, "Inbox/Work.ctx".
        const QString levelPath = stem + QStringLiteral(".ctx");
        stem += u'/';
        HTREEITEM found = nullptr;
        for (int c = 0; c < item->ChildCount(); ++c) {
            if (SameFolderPath(GetSlotPath(int(item->Child(c)->data)), levelPath))
                found = item->Child(c);
        }
        // Null when no child matched, which ends the loop and makes the result 0.
        item = found;
        // Filling the level here gives the next pass its children to search. The last part is left
        // as it is, so the target folder itself is not opened.
        if (item && i + 1 < parts.size())
            RefillAndExpand(item, false, true);
    }
    if (item && select)
        SelectItem(item);
    return item ? 1 : 0;
}

// False lets the selection change go ahead; true would refuse it.
bool CFolderTree::OnSelChanging(HTREEITEM, HTREEITEM) { return false; }
void CFolderTree::OnSelChanged(HTREEITEM) {}
void CFolderTree::OnDelayedSelChanged() {}
int CFolderTree::SwitchToAccountItem(HTREEITEM) { return 0; }
int CFolderTree::HandleSelectedItem(HTREEITEM, bool) { return 0; }
int CFolderTree::SelectAccountByIndex(int) { return 0; }
int CFolderTree::SelectAccountRoot(int) { return 0; }
int CFolderTree::SelectAccountOfFolderPath(const QString&) { return 0; }
void CFolderTree::RememberStandardItems() {}
// A negative index stands for no account, so callers have to test for it before using the result.
int CFolderTree::GetAccountIndexOfItem(HTREEITEM) const { return -1; }
int CFolderTree::SplitFolderPath(const QString&, QStringList*, int) { return 0; }
void CFolderTree::SelectInboxItem() {}
void CFolderTree::SelectRemoteFolderItem() {}
// Passing the event on keeps the view's own keyboard navigation working.
void CFolderTree::keyPressEvent(QKeyEvent* event) { QTreeView::keyPressEvent(event); }
void CFolderTree::keyReleaseEvent(QKeyEvent* event) { QTreeView::keyReleaseEvent(event); }
void CFolderTree::customEvent(QEvent* event) { QTreeView::customEvent(event); }
void CFolderTree::OnTimer(int) {}
void CFolderTree::UpdateUnreadMark(const QString&) {}
void CFolderTree::RefreshClassUpwards(const QString&) {}
QString CFolderTree::GetParentFolderPath(const QString&) const { return {}; }
void CFolderTree::GetTreeSettings(FolderTreeSettingsBlock*, int*, int*) const {}
void CFolderTree::ApplyTreeSettings(const FolderTreeSettingsBlock&, int, const int*) {}
