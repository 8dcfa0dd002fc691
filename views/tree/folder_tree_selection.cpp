// The folder tree's selection: what choosing an item means (a folder for the message list, or
// another active account), the delay of keyboard moves, and the ways other panes open a folder or
// an account by path or index.
//
// Every change of the selected item, by program, mouse or key, goes through SelectItem: the list
// may refuse it (OnSelChanging) and it is handled exactly once (OnSelChanged). The selection
// model below sends the view's own changes there instead of applying them itself.

#include "views/tree/folder_tree.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "platform/messages.h"
#include "platform/window_timers.h"
#include "views/tree/folder_drop_rules.h"
#include "shell/main_frame.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"
#include "views/list/reading_positions.h"
#include "views/list/reg_list.h"
#include "views/tree/tree_neighbours.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

// The view's changes of the current item become SelectItem calls; SelectItem applies its own
// change through Apply. Outside Apply the visible selection always follows the current item.
class FolderTreeSelectionModel : public QItemSelectionModel {
public:
    FolderTreeSelectionModel(FolderTreeModel* model, CFolderTree* tree) : QItemSelectionModel(model), tree_(tree) {}

    void Apply(const QModelIndex& index)
    {
        applying_ = true;
        if (index.isValid())
            QItemSelectionModel::setCurrentIndex(index, ClearAndSelect);
        else
            QItemSelectionModel::clear();
        applying_ = false;
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (applying_) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        const auto* model = static_cast<const FolderTreeModel*>(this->model());
        if (index.isValid() && index != currentIndex())
            tree_->SelectItem(model->ItemOf(index));
    }

    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (applying_)
            QItemSelectionModel::select(index, command);
        else
            FollowCurrent();
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (applying_)
            QItemSelectionModel::select(selection, command);
        else
            FollowCurrent();
    }

private:
    void FollowCurrent()
    {
        applying_ = true;
        const QModelIndex current = currentIndex();
        if (current.isValid())
            QItemSelectionModel::select(QItemSelection(current, current), ClearAndSelect);
        else
            QItemSelectionModel::select(QItemSelection(), Clear);
        applying_ = false;
    }

    CFolderTree* tree_;
    bool applying_ = false;
};

namespace {

// Counts the handling of a selection change for its scope.
class HandlingScope {
public:
    explicit HandlingScope(int& depth) : depth_(depth) { ++depth_; }
    ~HandlingScope() { --depth_; }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;

private:
    int& depth_;
};

}  // namespace

void CFolderTree::InstallSelectionModel()
{
    QItemSelectionModel* previous = selectionModel();
    m_selection = new FolderTreeSelectionModel(m_model, this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionModel(m_selection);
    if (previous && previous != m_selection)
        previous->deleteLater();
}

HTREEITEM CFolderTree::SelectedItem() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!m_model || !selection)
        return nullptr;
    return m_model->ItemOf(selection->currentIndex());
}

bool CFolderTree::SelectItem(HTREEITEM item)
{
    if (!m_model || !m_selection)
        return false;
    HTREEITEM old = SelectedItem();
    if (item == old)
        return true;
    if (OnSelChanging(old, item))
        return false;
    const QModelIndex index = m_model->IndexOf(item);
    // The view would scroll to the new item and open its collapsed parents; opening a level
    // for the first time refills it and would delete the item being selected. Callers open the
    // way first (SelectFolderByPath); only an item already in view is scrolled to.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    m_selection->Apply(index);
    setAutoScroll(autoScroll);
    bool visible = index.isValid();
    for (HTREEITEM parent = item ? item->Parent() : nullptr; parent && visible; parent = parent->Parent())
        visible = isExpanded(m_model->IndexOf(parent));
    if (visible)
        scrollTo(index);
    // A selection made while a change is handled (the inbox after an account switch) is shown
    // by that handling.
    if (m_nHandlingSelection == 0)
        OnSelChanged(item);
    return true;
}

QString CFolderTree::FolderItemPath(HTREEITEM item) const
{
    if (!item || !item->Parent() || item->data >= kFirstAccountItemData)
        return {};
    return GetSlotPath(int(item->data));
}

void CFolderTree::ReloadList(const QString& path)
{
    ++m_nListReloads;
    if (CRegList* list = TheRegList()) {
        // An account item shows no folder: the commands of "the list's folder" then act on the
        // account (the IMAP4 reread reads the server's folder list), not on the folder left.
        if (path.isEmpty())
            list->ShowNoFolder();
        else
            list->Reload(path, true);
        list->UpdateSenderColumnHeader();
    }
}

bool CFolderTree::SelectItemAndShow(HTREEITEM item, const QString& path)
{
    const int reloads = m_nListReloads;
    if (!SelectItem(item))
        return false;
    if (m_nListReloads == reloads)
        ReloadList(path);
    return true;
}

bool CFolderTree::OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem)
{
    (void)newItem;
    if (ListImapOperationFlag != 0)
        return true;
    const QString path = FolderItemPath(oldItem);
    CRegList* list = TheRegList();
    if (list && !path.isEmpty() && SameFolderPath(path, list->GetFolderPath())) {
        list->FlushBeforeFolderChange(path);
        list->RememberRowPosition(-1);
        list->StoreInListCache();
    }
    return false;
}

void CFolderTree::OnSelChanged(HTREEITEM newItem)
{
    // No message is stored into a folder while the list is switched to it.
    const CSetTheFlag busy(ListOperationFlag, 1);
    const CCriticSec store(StoreLock);
    if ((OffHtmlOnThisAction == 1 || OffHtmlOnThisAction == 2) && DisplayHtmlMail != 0)
        TheTreeNeighbours().LeaveHtmlDisplay();
    if (EnDelaySelchanged != 0 && m_bKeyboardSelection == 1) {
        m_timers->SetTimer(kSelectionDelayTimer, DelaySelchangedMs);
        return;
    }
    // A mouse or program change after keyboard moves supersedes the delayed one.
    m_timers->KillTimer(kSelectionDelayTimer);
    HandleSelectionChange(newItem, true);
}

void CFolderTree::OnDelayedSelChanged()
{
    HandleSelectionChange(SelectedItem(), false);
}

void CFolderTree::OnTimer(int id)
{
    if (id == kFolderDragExpandTimer || id == kFolderDragScrollTimer) {
        OnFolderDragTimer(id);
        return;
    }
    if (id != kSelectionDelayTimer)
        return;
    m_timers->KillTimer(kSelectionDelayTimer);
    QCoreApplication::postEvent(this, new platform::FrameMessageEvent(WM_DELAYED_SELCHANGED, 0, 0));
}

void CFolderTree::customEvent(QEvent* event)
{
    if (event->type() == platform::FrameMessageEvent::eventType()
        && static_cast<platform::FrameMessageEvent*>(event)->message() == WM_DELAYED_SELCHANGED) {
        OnDelayedSelChanged();
        return;
    }
    if (event->type() == platform::FrameMessageEvent::eventType()
        && static_cast<platform::FrameMessageEvent*>(event)->message() == WM_IMPORT_DROPPED_FILES) {
        OnImportDroppedFiles();
        return;
    }
    QTreeView::customEvent(event);
}

void CFolderTree::keyPressEvent(QKeyEvent* event)
{
    if (m_bDraggingFolder) {
        // Keys during a folder drag only steer the drag.
        if (event->key() == Qt::Key_Escape)
            CancelFolderDrag();
        else if (event->key() == Qt::Key_Control)
            OnFolderDragControlKey(true);
        return;
    }
    m_bKeyboardSelection = 0;
    if (HandleCommandKey(event))
        return;
    // Space reads on in the shown message, as the list's own Space key does.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & Qt::AltModifier)) {
        if (CRegList* list = TheRegList())
            list->OnSpaceKey(event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
        return;
    }
    m_bKeyboardSelection = (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) ? 1 : 0;
    QTreeView::keyPressEvent(event);
}

void CFolderTree::keyReleaseEvent(QKeyEvent* event)
{
    m_bKeyboardSelection = 0;
    if (m_bDraggingFolder && event->key() == Qt::Key_Control)
        OnFolderDragControlKey(false);
    QTreeView::keyReleaseEvent(event);
}

void CFolderTree::HandleSelectionChange(HTREEITEM item, bool immediate)
{
    const HandlingScope handling(m_nHandlingSelection);
    TreeNeighbours& neighbours = TheTreeNeighbours();
    if (bSeamlessAccount == 0) {
        QString path;
        if (item && !item->Parent() && item != m_model->RootItem()) {
            if (neighbours.PatrolOrOnline()) {
                MessageBeep();
                return;
            }
            const int account = TheAccountManager().FindAccountIndexByName(item->label);
            if (account >= 0 && account != CurrentAccountIndex) {
                // The rebuild deletes item.
                path = SwitchAccountAndRebuild(account);
                neighbours.UpdateTabBarSelection();
            }
        } else if (item && item->Parent()) {
            path = FolderItemPath(item);
            if (immediate) {
                const QString entry = neighbours.SelectedTabEntryDisplayName();
                if (!entry.isEmpty() && entry.compare(path, Qt::CaseInsensitive) != 0)
                    neighbours.UpdateTabBarSelection();
            }
        }
        ReloadList(path);
    } else {
        if (TreeRebuildingFlag != 0)
            return;
        HandleSelectedItem(item, false);
    }
    if (immediate)
        neighbours.DispatchPluginEvent(CurrentAccountIndex, kPluginEventFolderSelected);
    neighbours.UpdateMailWindowTitle();
    neighbours.RequestImapReread(0);
}

QString CFolderTree::SwitchAccountAndRebuild(int account)
{
    const WaitCursor wait;
    SaveOpenState();
    TheAccountManager().ChangeDefaultAccount(account);
    Rebuild();
    RestoreAccountReadingPosition(account);
    if (m_hInboxItem) {
        const QString path = FolderItemPath(m_hInboxItem);
        SelectItem(m_hInboxItem);
        return path;
    }
    SelectItem(m_model->RootItem());
    return {};
}

int CFolderTree::SwitchToAccountItem(HTREEITEM item)
{
    if (!item || !m_model)
        return 0;
    if (item == m_model->RootItem())
        return 1;
    const int account = TheAccountManager().FindAccountIndexByName(item->label);
    if (account < 0 || account == CurrentAccountIndex)
        return 0;
    const int reloads = m_nListReloads;
    const QString path = SwitchAccountAndRebuild(account);
    // Selecting the inbox has shown it unless the list refused to leave its folder.
    if (m_nListReloads == reloads)
        ReloadList(path);
    return 1;
}

int CFolderTree::SelectAccountRoot(int account)
{
    if (bSeamlessAccount != 0)
        return SelectAccountByIndex(account);
    if (!TheAccountManager().IsAccountUsed(account))
        return 0;
    HTREEITEM item = GetAccountRootItem(account);
    if (!item)
        return 0;
    if (item == m_model->RootItem())
        return 1;
    if (CRegList* list = TheRegList())
        list->FlushBeforeFolderChange(QString());
    if (!SwitchToAccountItem(item))
        return 0;
    TheTreeNeighbours().UpdateTabBarSelection();
    return 1;
}

int CFolderTree::SelectAccountOfFolderPath(const QString& path)
{
    const int account = TheAccountManager().GetAccountIndexOfFolder(path);
    if (account < 0)
        return 0;
    if (account == CurrentAccountIndex)
        return 1;
    return SelectAccountRoot(account);
}

int CFolderTree::GetAccountIndexOfItem(HTREEITEM item) const
{
    if (!item)
        return -1;
    if (!item->Parent())
        return TheAccountManager().FindAccountIndexByName(item->label);
    return TheAccountManager().GetAccountIndexOfFolder(FolderItemPath(item));
}

void CFolderTree::RememberStandardItems()
{
    m_hInboxItem = GetItemOfPath(CurrentFolderSet.inbox);
    m_hSentItem = GetItemOfPath(CurrentFolderSet.sent);
    m_hOutboxItem = GetItemOfPath(CurrentFolderSet.waiting);
    m_hDraftsItem = GetItemOfPath(CurrentFolderSet.drafts);
    m_hTrashItem = GetItemOfPath(CurrentFolderSet.trash);
    m_hRemoteItem = GetItemOfPath(MakeRemoteFolderPath());
}

int CFolderTree::HandleSelectedItem(HTREEITEM item, bool select)
{
    const int account = GetAccountIndexOfItem(item);
    if (account < 0)
        return 0;
    TreeNeighbours& neighbours = TheTreeNeighbours();
    const bool accountItem = !item->Parent();
    if (account != CurrentAccountIndex) {
        if (neighbours.PatrolOrOnline()) {
            MessageBeep();
            return 0;
        }
        SaveOpenState();
        TheAccountManager().ChangeDefaultAccount(account);
        RememberStandardItems();
        if (accountItem && m_hSentItem)
            ExpandItem(m_hSentItem);
        // The account itself was chosen, not one of its folders: where the user was reading in
        // it comes back.
        if (accountItem)
            RestoreAccountReadingPosition(account);
        neighbours.MakeFrameTitle();
        neighbours.UpdateTabBarSelection();
    }
    const QString path = accountItem ? QString() : FolderItemPath(item);
    const int reloads = m_nListReloads;
    if (select) {
        if (!SelectItem(item))
            return 0;
        if (accountItem)
            ExpandItem(item);
    }
    // Selecting the item may have shown it already.
    if (m_nListReloads == reloads)
        ReloadList(path);
    const QString entry = neighbours.SelectedTabEntryDisplayName();
    if (!entry.isEmpty() && entry.compare(path, Qt::CaseInsensitive) != 0)
        neighbours.UpdateTabBarSelection();
    return 1;
}

int CFolderTree::SelectAccountByIndex(int account)
{
    if (!TheAccountManager().IsAccountUsed(account))
        return 0;
    if (account == CurrentAccountIndex)
        return 1;
    HTREEITEM item = GetAccountRootItem(account);
    if (!item)
        return 0;
    if (CRegList* list = TheRegList())
        list->FlushBeforeFolderChange(QString());
    if (!HandleSelectedItem(item, true))
        return 0;
    if (ScrollToTopPosition != 0)
        ScrollAccountItemToTop(account);
    return 1;
}

int CFolderTree::ScrollAccountItemToTop(int account)
{
    if (!TheAccountManager().IsAccountUsed(account))
        return 0;
    HTREEITEM item = GetAccountRootItem(account);
    if (!item)
        return 0;
    scrollTo(m_model->IndexOf(item), QAbstractItemView::PositionAtTop);
    return 1;
}

void CFolderTree::ExpandAccountItem(int account)
{
    HTREEITEM item = GetAccountRootItem(account);
    if (!item)
        return;
    ExpandItem(item);
    if (ScrollToTopPosition != 0)
        ScrollAccountItemToTop(account);
}

void CFolderTree::CollapseAccountItem(int account)
{
    if (HTREEITEM item = GetAccountRootItem(account))
        collapse(m_model->IndexOf(item));
}

void CFolderTree::SetTreeStyle(int styleBits, bool on)
{
    m_nTreeStyle = on ? (m_nTreeStyle | styleBits) : (m_nTreeStyle & ~styleBits);
    setRootIsDecorated((m_nTreeStyle & kLinesAtRoot) != 0);
}

int CFolderTree::SplitFolderPath(const QString& path, QStringList* out, int max)
{
    out->clear();
    const QString accounts = DataFolderPath();
    if (max < 1 || accounts.isEmpty() || path.size() <= accounts.size() || !path.startsWith(accounts))
        return 0;
    bool accountFolderEnd = true;
    for (qsizetype i = accounts.size(); i < path.size() && out->size() < max; ++i) {
        if (path[i] != u'/')
            continue;
        // The first '/' ends the account folder's name: the account folder is no chain entry.
        if (accountFolderEnd) {
            accountFolderEnd = false;
            continue;
        }
        out->append(path.left(i) + QStringLiteral(".ctx"));
    }
    if (out->size() < max)
        out->append(path);
    return int(out->size());
}

int CFolderTree::SelectFolderByPath(const QString& path, bool select)
{
    if (!m_model)
        return 0;
    const int account = TheAccountManager().GetAccountIndexOfFolder(path);
    if (bSeamlessAccount == 0 && account != CurrentAccountIndex)
        return 0;
    HTREEITEM selected = SelectedItem();
    if (selected && SameFolderPath(FolderItemPath(selected), path))
        return 1;
    QStringList chain;
    if (SplitFolderPath(path, &chain, kMaxChainEntries) == 0)
        return 0;
    const bool accountItem
        = selected && (selected == m_model->RootItem() || (bSeamlessAccount != 0 && !selected->Parent()));
    if (accountItem && !selected->expandedOnce)
        RefillAndExpand(selected, false, true);
    // Each level is filled and opened down to the folder's parent; a missing level leaves the
    // levels opened so far open.
    for (qsizetype i = 0; i < chain.size(); ++i) {
        HTREEITEM item = GetItemOfPath(chain[i]);
        if (!item)
            return 0;
        RefillAndExpand(item, false, i + 1 < chain.size());
    }
    if (select) {
        if (account != CurrentAccountIndex)
            return 0;
        HTREEITEM item = GetItemOfPath(path);
        if (!item || !SelectItemAndShow(item, path))
            return 0;
    }
    return 1;
}

void CFolderTree::SelectInboxItem()
{
    if (m_hInboxItem && m_hInboxItem != SelectedItem())
        SelectItemAndShow(m_hInboxItem, FolderItemPath(m_hInboxItem));
}

void CFolderTree::SelectRemoteFolderItem()
{
    if (m_hRemoteItem && m_hRemoteItem != SelectedItem())
        SelectItemAndShow(m_hRemoteItem, FolderItemPath(m_hRemoteItem));
}
