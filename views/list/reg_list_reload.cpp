// Showing a folder: the reload that empties the list, applies the folder's display properties,
// takes the items from the list cache or the folder's files and fills the rows; and the smaller
// operations that keep the shown list in step with the folder's files.

#include "views/list/reg_list.h"

#include "foundation/account_paths.h"
#include "foundation/address_text.h"
#include "foundation/busy_state.h"
#include "foundation/global_locks.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/state_tests.h"
#include "foundation/string_parsing.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "mail/list_cache.h"
#include "mail/mail_manager.h"
#include "mail/temp_files.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/list/list_window_services.h"
#include "views/list/message_list_model.h"

#include <QGuiApplication>
#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

// 1 while the threads are rebuilt for the frame's refresh.
int RebuildingThreadsFlag = 0;

namespace {

// The sort key whose header marker stands for the thread order.
constexpr int kThreadOrderKey = 9;
// The folder's thread flags: open every thread, or close every thread, when the folder is shown.
constexpr int kOpenAllThreads = 8;
constexpr int kCloseAllThreads = 16;
// BaseOrder values.
constexpr int kNewestFirstOrder = 1;
constexpr int kOldestFirstOrder = 2;
constexpr int kThreadOrder = 3;

// The large-folder limits: items per percent of WarningPercentForFolder and bytes per percent,
// and the hard limits past which the stronger warning is shown.
constexpr int kItemsPerPercent = 520;
constexpr qint64 kBytesPerPercent = 3145728;
constexpr int kItemLimit = 52000;
constexpr qint64 kByteLimit = 314572800;

// The repair refuses to invent more status lines than this.
constexpr int kMaxRepairedLines = 1000;
// A status line of a valid, unread message without flag, mark or reply kind.
constexpr QStringView kRepairStatusLine = u"10000\r\n";
constexpr int kIndexLinesPerMessage = 8;

// The current account's sent, waiting or drafts folder: their lists show recipients.
bool IsCurrentOutgoingFolder(const QString& folder)
{
    const QString account = GetAccountFolderPath(ActiveAccountIndex);
    if (account.isEmpty() || folder.isEmpty())
        return false;
    for (const QString& name : {u"送信.ctx"_s, u"送信/待ち.ctx"_s, u"送信/草稿.ctx"_s}) {
        if (folder.compare(account + name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

void CRegList::Reload(const QString& folder, bool readFromFiles)
{
    CCriticSec store(StoreLock);
    threadRebuildNeeded_ = 0;
    ListLoadingFlag = 1;
    LoadFolderList(folder, readFromFiles);
    ListLoadingFlag = 0;
}

void CRegList::ShowNoFolder()
{
    // A reload without a folder keeps the one shown: the path is let go of first.
    folderPath_.clear();
    Reload(QString(), true);
}

void CRegList::LoadFolderList(const QString& folder, bool readFromFiles)
{
    WaitCursor waitCursor;
    unreadCount_ = 0;
    markedCount_ = 0;
    shownRowCount_ = 0;
    statusDirty_ = 0;
    if (!folder.isEmpty())
        folderPath_ = folder;
    ListNeighbours& neighbours = Neighbours();
    folderProperties_ = LoadFolderProperties(folderPath_);
    ApplyFolderBaseOrder();

    // The whole reload is one model reset: the view sees the old rows until it ends and then
    // the new ones, never the rows while they are filled.
    model_->BeginReset();
    rowCount_ = 0;
    const bool recipients = IsCurrentOutgoingFolder(folderPath_) || folderProperties_.showRecipient != 0
                            || IsReserveBox(folderPath_, false);
    const bool plugin = IsCurrentAccountPlugin();
    QString senderTitle;
    if (recipients) {
        senderTitle
            = plugin && !pluginRecipientTitle_.isEmpty()
                  ? pluginRecipientTitle_
                  : StringTableText(EngHeaderName != 0 ? EnglishRecipientColumnStringId : RecipientColumnStringId);
    } else {
        senderTitle = plugin && !pluginSenderTitle_.isEmpty()
                          ? pluginSenderTitle_
                          : StringTableText(EngHeaderName != 0 ? EnglishSenderColumnStringId : SenderColumnStringId);
    }
    model_->SetColumnTitle(kSenderColumn, senderTitle, Qt::AlignLeft | Qt::AlignVCenter);
    SetDateColumnTitle();
    neighbours.ClearReadingView();
    neighbours.SetReadingViewFolder(folderPath_);
    ApplyListFont();
    DeleteTempFileList();
    neighbours.HideAttachmentPane();

    if (readFromFiles) {
        const int cached = listCache_ ? listCache_->GetCachedItemCount(folderPath_) : -1;
        bool taken = false;
        if (cached >= 0) {
            SetItemCapacity(cached + DeltaCount(), false);
            int count = 0;
            taken = capacity_ > 0
                    && listCache_->TakeItems(folderPath_, &count,
                                             std::span<MessageListRecord>(items_.get(), size_t(capacity_)));
            if (taken)
                itemCount_ = count;
        }
        // A cache entry dropped between the two calls (a store on a worker) is read from the files.
        if (!taken) {
            SetItemCapacity(
                int(std::min<qsizetype>(EstimateCountFromLength(folderPath_, true), kMaxItems)) + DeltaCount(), false);
            const int read = ReadShownFolderItems();
            itemCount_ = std::clamp(read, 0, capacity_);
        }
        refreshNeeded_ = 0;
    }

    const bool folderChanged = !SamePath(folderPath_, previousFolderPath_);
    previousFolderPath_ = folderPath_;

    if (itemCount_ == 0) {
        threadOrder_.reset();
        threadOrderLength_ = 0;
        model_->EndReset();
        WriteFolderUnreadCount(0);
        sizeWarnedFolder_.clear();
        if (SaveListSortType != 0 && folderProperties_.sortKey != 0)
            SetSortMarkers(folderProperties_.sortKey);
        else
            SetSortMarkers(ThreadViewFlag != 0 ? kThreadOrderKey : 0);
        UpdatePositionDisplay();
        UpdateUnreadCountDisplay(false);
        return;
    }

    // Rows are filled at the end; newest first is the order the items are walked in.
    const bool newestFirst = NewItemOnTopFlag != 0;
    NewItemOnTopFlag = 0;
    const bool threaded = ThreadViewFlag != 0 && BuildThreadOrder(true, true);
    int openCloseFlag = 0;
    if (threaded) {
        // A folder's open-all or close-all applies when the user comes to the folder, not when
        // the folder on show is reloaded: the threads stay as the user left them.
        if (folderChanged)
            openCloseFlag = (folderProperties_.flags & kOpenAllThreads) != 0    ? kOpenAllThreads
                            : (folderProperties_.flags & kCloseAllThreads) != 0 ? kCloseAllThreads
                                                                                : 0;
        FillRowsInThreadOrder(openCloseFlag);
    } else {
        FillRowsInItemOrder(newestFirst);
    }
    model_->EndReset();
    NewItemOnTopFlag = newestFirst ? 1 : 0;

    CurrentSortKey = 0;
    if (SaveListSortType != 0 && folderProperties_.sortKey != 0) {
        CurrentSortKey = folderProperties_.sortKey;
        SortList(folderProperties_.sortKey);
    } else {
        if (ThreadViewFlag != 0) {
            SetSortMarkers(kThreadOrderKey);
            ScrollToRow(rowCount_ - 1);
        } else {
            SetSortMarkers(0);
        }
        if (!newestFirst)
            ScrollToRow(rowCount_ - 1);
    }
    WarnIfFolderLarge();
    WriteFolderUnreadCount(unreadCount_);
    UpdatePositionDisplay();
    UpdateUnreadCountDisplay(false);
    if (openCloseFlag != 0)
        SaveStatusFile(folderPath_);
}

void CRegList::FillRowsInItemOrder(bool newestFirst)
{
    for (int k = 0; k < itemCount_; ++k) {
        const int item = newestFirst ? itemCount_ - 1 - k : k;
        if (!IsValidItem(item))
            continue;
        const MessageListRecord& record = items_[item];
        ++shownRowCount_;
        if (record.read == 0)
            ++unreadCount_;
        if (record.mark != 0)
            ++markedCount_;
        InsertItemRow(item, false);
    }
}

bool CRegList::FillRowsInThreadOrder(int openCloseFlag)
{
    bool headClosed = false;
    bool changed = false;
    for (int i = 0; i < threadOrderLength_; ++i) {
        const int item = threadOrder_[i];
        if (!IsValidItem(item))
            continue;
        MessageListRecord& record = items_[item];
        ++shownRowCount_;
        if (record.read == 0)
            ++unreadCount_;
        if (record.mark != 0)
            ++markedCount_;
        if (record.threadDepth == 0) {
            InsertItemRow(item, false);
            const quint8 before = record.replyState;
            if (openCloseFlag == kOpenAllThreads)
                record.replyState &= quint8(~kThreadClosedBit);
            else if (openCloseFlag == kCloseAllThreads)
                record.replyState |= kThreadClosedBit;
            changed = changed || record.replyState != before;
            headClosed = (record.replyState & kThreadClosedBit) != 0;
        } else if (!headClosed) {
            InsertItemRow(item, false);
        }
    }
    return changed;
}

void CRegList::ApplyFolderBaseOrder()
{
    ThreadViewFlag = ThreadViewing;
    NewItemOnTopFlag = NewItemOnTop;
    if (SaveListSortType == 0)
        return;
    switch (folderProperties_.baseOrder) {
    case kNewestFirstOrder:
        ThreadViewFlag = 0;
        NewItemOnTopFlag = 1;
        break;
    case kOldestFirstOrder:
        ThreadViewFlag = 0;
        NewItemOnTopFlag = 0;
        break;
    case kThreadOrder:
        ThreadViewFlag = 1;
        NewItemOnTopFlag = 1;
        break;
    default:
        break;
    }
}

void CRegList::SetDateColumnTitle()
{
    const bool english = EngHeaderName != 0;
    const int title = IsReserveBox(folderPath_, false)
                          ? (english ? EnglishReservedDateColumnStringId : ReservedDateColumnStringId)
                          : (english ? EnglishDateColumnStringId : DateColumnStringId);
    model_->SetColumnTitle(kDateColumn, StringTableText(title), Qt::AlignLeft | Qt::AlignVCenter);
}

bool CRegList::IsFolderLarge() const
{
    return itemCount_ > 0 && items_ && qint64(Item(itemCount_ - 1).offset) > WarningPercentForFolder * kBytesPerPercent;
}

void CRegList::WarnIfFolderLarge()
{
    if (itemCount_ <= WarningPercentForFolder * kItemsPerPercent && !IsFolderLarge()) {
        sizeWarnedFolder_.clear();
        return;
    }
    if (SamePath(folderPath_, sizeWarnedFolder_))
        return;
    // During a communication nobody may be there to answer; the folder still counts as warned.
    if (CommunicatingFlag.load() == 0) {
        const bool overLimit = itemCount_ > kItemLimit || qint64(Item(itemCount_ - 1).offset) > kByteLimit;
        MessageBoxByStringId(overLimit ? FolderOverLimitWarningStringId : LargeFolderWarningStringId,
                             MB_OK | MB_ICONINFORMATION);
    }
    sizeWarnedFolder_ = folderPath_;
}

void CRegList::NoteFolderModified(const QString& folder, bool setRefresh)
{
    // The store calls this from worker threads too (without setRefresh): only the cache, which
    // has a lock of its own, is touched then.
    if (listCache_ && ListCacheCount != 0)
        listCache_->Remove(folder);
    if (setRefresh && SamePath(folder, folderPath_))
        refreshNeeded_ = 1;
}

void CRegList::RebuildThreads()
{
    CCriticSec store(StoreLock);
    if (ThreadViewFlag == 0 || CurrentSortKey != 0 || folderPath_.isEmpty())
        return;
    SortList(0);
}

void CRegList::RebuildThreadsIfNeeded()
{
    CCriticSec store(StoreLock);
    if (ThreadViewFlag == 0 || CurrentSortKey != 0 || folderPath_.isEmpty() || threadRebuildNeeded_ == 0)
        return;
    RebuildingThreadsFlag = 1;
    SortList(0);
    RebuildingThreadsFlag = 0;
    threadRebuildNeeded_ = 0;
}

void CRegList::ReplaceItemFromTexts(const QString& statusText, const QString& indexText, int item)
{
    if (!IsValidItem(item))
        return;
    std::vector<MessageListRecord> records(size_t(std::max<qsizetype>(EstimateCountFromLength(statusText, false), 1)));
    const int parsed = ParseFolderTexts(indexText, statusText, records.data(), int(records.size()));
    if (parsed <= 0)
        return;
    int placed = 0;
    ReplaceItemWithRecords(records.data(), parsed, &placed, item);
    viewport()->update();
    if (GetSelectedCount() == 1)
        ShowSelectedMessage();
}

bool CRegList::ReplaceItemWithRecords(const MessageListRecord* records, int n, int* placed, int item)
{
    if (placed)
        *placed = 0;
    if (n <= 0)
        return true;
    if (itemCount_ >= capacity_ || !IsValidItem(item))
        return false;
    NoteFolderModified(folderPath_, true);
    threadRebuildNeeded_ = 1;
    const int row = ItemToRow(item);
    TheMailManager().DeleteMessagesByIndex(folderPath_, {item});
    {
        MessageListRecord& old = Item(item);
        old.valid = 0;
        if (old.read == 0)
            --unreadCount_;
        if (old.mark != 0)
            --markedCount_;
        --shownRowCount_;
    }
    int count = 0;
    for (int i = 0; i < n && itemCount_ < capacity_; ++i) {
        const int newItem = itemCount_;
        SetItemFromRecord(newItem, records[i]);
        ++itemCount_;
        ++shownRowCount_;
        MessageListRecord& added = items_[newItem];
        if (added.read == 0)
            ++unreadCount_;
        if (added.mark != 0)
            ++markedCount_;
        if (i == 0) {
            // The new copy takes the old one's place: its thread, its closed state and its row.
            MessageListRecord& old = items_[item];
            added.threadState = old.threadState;
            added.replyState = old.replyState;
            added.threadDepth = old.threadDepth;
            added.row = old.row;
            if (old.row != kNoOrderPosition && threadOrder_ && old.row < quint32(std::max(threadOrderLength_, 0)))
                threadOrder_[old.row] = newItem;
            old.row = kNoOrderPosition;
            if (row >= 0)
                SetRowItem(row, newItem);
        } else {
            if (ThreadViewFlag != 0)
                added.row = kNoOrderPosition;
            if (InsertItemRow(newItem, true) < 0) {
                --shownRowCount_;
                break;
            }
        }
        ++count;
    }
    if (placed)
        *placed = count;
    WriteFolderUnreadCount(unreadCount_);
    UpdatePositionDisplay();
    UpdateUnreadCountDisplay(false);
    return count >= n;
}

void CRegList::RemoveFolderItems(const QString& folder, const QStringList& ids, const QList<int>& items)
{
    NoteFolderModified(folder, false);
    if (folder.isEmpty() || items.isEmpty())
        return;
    if (!SamePath(folder, folderPath_)) {
        TheMailManager().DeleteMessagesByIndex(folder, items);
        return;
    }
    RemoveItemsById(ids, items);
}

void CRegList::RemoveItemsById(const QStringList& ids, const QList<int>& items)
{
    NoteFolderModified(folderPath_, true);
    WaitCursor waitCursor;
    ListNeighbours& neighbours = Neighbours();
    neighbours.ClearReadingView();
    neighbours.HideAttachmentPane();
    selectionSuppressed_ = 1;
    setUpdatesEnabled(false);
    const qsizetype pairs = std::min(ids.size(), items.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        const int item = items[i];
        if (!IsValidItem(item) || StripAngleBrackets(Item(item).messageId) != ids[i])
            continue;
        MessageListRecord& record = items_[item];
        record.valid = 0;
        --shownRowCount_;
        if (record.read == 0)
            --unreadCount_;
        if (record.mark != 0)
            --markedCount_;
        const int row = ItemToRow(item);
        if (row >= 0)
            DeleteRow(row);
    }
    selectionSuppressed_ = 0;
    SaveStatusFile(folderPath_);
    setUpdatesEnabled(true);
    QItemSelectionModel* selection = selectionModel();
    if (selection && GetSelectedCount() == 0 && selection->currentIndex().isValid())
        selection->select(selection->currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (rowCount_ == 0 || GetSelectedCount() == 0)
        neighbours.ClearReadingView();
    WriteFolderUnreadCount(unreadCount_);
    UpdateTreeUnreadMark(folderPath_);
    UpdatePositionDisplay();
    UpdateUnreadCountDisplay(false);
    RebuildThreads();
}

int CRegList::RepairStatusFile(const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    const QString status = manager.ReadFolderStatus(folder);
    const QString index = manager.ReadFolderIndex(folder);
    if (status.isEmpty() || index.isEmpty())
        return 1;
    const qsizetype statusLines = CountTextLines(status);
    const qsizetype indexLines = CountTextLines(index);
    const qsizetype surplus = indexLines - kIndexLinesPerMessage * statusLines;
    // Only whole messages in the index without status lines are repaired: a surplus that is not
    // a multiple of eight lines is a broken index, not a lagging status file.
    if (surplus <= 0 || surplus % kIndexLinesPerMessage != 0)
        return 1;
    if (MessageBoxByStringId(StatusIndexMismatchStringId, MB_YESNO | MB_ICONWARNING, folder) != IDYES)
        return 0;
    const qsizetype missing = surplus / kIndexLinesPerMessage;
    if (missing > kMaxRepairedLines) {
        MessageBeep();
        return 0;
    }
    QString lines;
    lines.reserve(missing * kRepairStatusLine.size());
    for (qsizetype i = 0; i < missing; ++i)
        lines += kRepairStatusLine;
    if (!manager.WriteWideFileLocked(folder, lines, true)) {
        MessageBeep();
        return 0;
    }
    // A cached copy of the folder lacks the repaired messages.
    NoteFolderModified(folder, true);
    if (SamePath(folder, folderPath_))
        Reload(folderPath_, true);
    MessageBoxByStringId(StatusRepairDoneStringId, MB_OK | MB_ICONINFORMATION);
    return 0;
}

int CRegList::SelectItemWithId(int item, int selectionFlags, const QString& id)
{
    if (!IsValidItem(item) || Item(item).messageId != id)
        return 0;
    return SelectMessageByIndex(item, selectionFlags);
}

bool CRegList::IsShowingFolder(const QString& folder) const
{
    return SamePath(folder, folderPath_);
}

void CRegList::ShowNewestItemOfFolder(const QString& folder)
{
    if (!IsShowingFolder(folder) || GetSelectedCount() != 0 || rowCount_ == 0)
        return;
    ScrollToRow((ThreadViewFlag != 0 || NewItemOnTopFlag == 0) ? rowCount_ - 1 : 0);
}

void CRegList::RedisplayListAndView()
{
    RebuildThreads();
    viewport()->update();
    if (GetSelectedCount() == 1)
        ShowSelectedMessage();
}

void CRegList::OnMessageTextReplaced(const QString& oldText, const QString& newText, int item)
{
    CMailManeger& manager = TheMailManager();
    const bool headersDiffer = manager.GetHeaderPart(oldText, false) != manager.GetHeaderPart(newText, false);
    if (headersDiffer)
        manager.DeleteThreadIndexFile(folderPath_);
    const int row = ItemToRow(item);
    if (row < 0)
        return;
    model_->RowChanged(row);
    if (headersDiffer)
        RebuildThreads();
    if (GetSelectedCount() == 1 && GetNextSelectedRow(-1) == row)
        UpdateAttachmentPane();
}
