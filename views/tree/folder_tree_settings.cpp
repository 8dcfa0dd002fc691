// The exchange with the folder-tree settings page: what the page shows, and what changes when
// the page's values are applied (images, style, repaint, and a rebuild for a new mode or order).

#include "views/tree/folder_tree.h"

#include "foundation/account_paths.h"
#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "views/tree/tree_neighbours.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The used accounts in the configured order: what the page lists.
int UsedAccountsInOrder(int* order)
{
    int count = 0;
    for (const int account : SeamlessAccountArray) {
        if (TheAccountManager().IsAccountUsed(account))
            order[count++] = account;
    }
    return count;
}

}  // namespace

void CFolderTree::SetAccountOrder(const int* accounts, int count)
{
    std::array<bool, kMaxAccounts> given{};
    std::array<int, kMaxAccounts> order{};
    int filled = 0;
    for (int i = 0; i < count && filled < kMaxAccounts; ++i) {
        const int account = accounts[i];
        if (account < 0 || account >= kMaxAccounts || given[size_t(account)])
            continue;
        given[size_t(account)] = true;
        order[size_t(filled++)] = account;
    }
    for (int account = 0; account < kMaxAccounts; ++account) {
        if (!given[size_t(account)])
            order[size_t(filled++)] = account;
    }
    SeamlessAccountArray = order;
}

void CFolderTree::GetTreeSettings(FolderTreeSettingsBlock* block, int* orderCount, int* order) const
{
    block->openStateMode = DefaultAccountOptions.openFolderKind;
    block->customOpenState = DefaultAccountOptions.chosenFolder;
    block->enableFolderDragDrop = EnableFolderDragDrop;
    block->enableRestingMark = EnableRestingMark;
    block->hideLeftLinkLines = HideLeftLinkLines;
    block->seamlessAccount = bSeamlessAccount;
    block->dispFolderUnreadCount = DispFolderUnreadCount;
    block->useUnreadIcon = UseUnreadIconToSave;
    block->enableTrashMark = EnableTrashMark;
    block->unreadCountColor = UnreadCountColor;
    block->existCountColor = ExistCountColor;
    block->trashCountColor = TrashCountColor;
    block->enTreeBold = EnTreeBold;
    block->enAccountBold = EnAccountBold;
    *orderCount = UsedAccountsInOrder(order);
}

// The order arguments are the page's account order, as GetTreeSettings filled it and the user
// rearranged it; it counts as changed when it differs from the order in force.
void CFolderTree::ApplyTreeSettings(const FolderTreeSettingsBlock& block, int oldOrderCount, const int* oldOrder)
{
    DefaultAccountOptions.openFolderKind = block.openStateMode;
    DefaultAccountOptions.chosenFolder = block.customOpenState;
    EnableFolderDragDrop = block.enableFolderDragDrop;

    const bool restingChanged = EnableRestingMark != block.enableRestingMark;
    EnableRestingMark = block.enableRestingMark;
    if (restingChanged) {
        UpdateUnreadMark(CurrentFolderSet.waiting);
        UpdateUnreadMark(CurrentFolderSet.drafts);
        const QString reserveBox = GetAccountReserveBoxPath(CurrentAccountIndex);
        if (!reserveBox.isEmpty() && QFileInfo::exists(reserveBox))
            UpdateUnreadMark(reserveBox);
    }
    if (HideLeftLinkLines != block.hideLeftLinkLines) {
        HideLeftLinkLines = block.hideLeftLinkLines;
        SetTreeStyle(kLinesAtRoot, HideLeftLinkLines == 0);
    }
    const bool trashChanged = EnableTrashMark != block.enableTrashMark;
    EnableTrashMark = block.enableTrashMark;
    if (trashChanged)
        UpdateUnreadMark(CurrentFolderSet.trash);

    const bool repaint = DispFolderUnreadCount != block.dispFolderUnreadCount
                         || UnreadCountColor != block.unreadCountColor || ExistCountColor != block.existCountColor
                         || TrashCountColor != block.trashCountColor || EnTreeBold != block.enTreeBold
                         || EnAccountBold != block.enAccountBold;
    DispFolderUnreadCount = block.dispFolderUnreadCount;
    UnreadCountColor = block.unreadCountColor;
    ExistCountColor = block.existCountColor;
    TrashCountColor = block.trashCountColor;
    EnTreeBold = block.enTreeBold;
    EnAccountBold = block.enAccountBold;
    if (repaint)
        viewport()->update();
    // The image list is built once: the new choice takes effect at the next start.
    UseUnreadIconToSave = block.useUnreadIcon;

    TreeNeighbours& neighbours = TheTreeNeighbours();
    int currentOrder[kMaxAccounts];
    const int currentCount = UsedAccountsInOrder(currentOrder);
    const int pageCount = std::clamp(oldOrderCount, 0, int(kMaxAccounts));
    const bool orderChanged
        = oldOrder && (pageCount != currentCount || !std::equal(oldOrder, oldOrder + pageCount, currentOrder));
    const bool modeChanged = (bSeamlessAccount != 0) != (block.seamlessAccount != 0);
    if (!orderChanged && !modeChanged)
        return;
    // The active account and the tree's shape must not change under a running transfer.
    if (neighbours.TransferRunning()) {
        MessageBeep();
        return;
    }
    const bool wasAllAccounts = bSeamlessAccount != 0;
    bSeamlessAccount = block.seamlessAccount;
    if (orderChanged)
        SetAccountOrder(oldOrder, pageCount);
    if (modeChanged || (bSeamlessAccount != 0 && orderChanged)) {
        {
            const WaitCursor wait;
            Rebuild();
        }
        if (bSeamlessAccount != 0)
            SelectItemAndShow(m_model->RootItem(), QString());
    }
    if (modeChanged && wasAllAccounts)
        neighbours.UpdateTabBarSelection();
}
