// Thread display: what a row is in its thread, and opening and closing threads. Opening and
// closing change rows and the closed bit only: the items and the thread order table stay. A
// thread opened or closed is one change of the model, all threads at once one reset, so that a
// long thread costs no signal per row.
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "foundation/wait_cursor.h"
#include "views/dialogs/history_manager.h"
#include "views/list/message_list_model.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>

namespace {

// Depth alone decides, valid or not. The walks below rely on this to tell a deleted reply, which
// they pass over, from a deleted head, which ends a thread.
bool IsReply(const MessageListRecord& record)
{
    return record.threadDepth > 0;
}

}  // namespace

bool CRegList::IsThreadDisplayUsable() const
{
    return ThreadViewFlag != 0;
}

// A record's row field is its place in the thread order table, not the row it shows on; ItemToRow
// is what gives the shown row. The result is -1 without a table or when the place lies outside it,
// so callers must test it before indexing.
int CRegList::OrderPositionOf(int item) const
{
    if (item < 0 || item >= itemCount_ || !threadOrder_)
        return -1;
    const int position = int(items_[item].row);
    return position >= 0 && position < threadOrderLength_ ? position : -1;
}

// Collects the replies from the order table, so the result is the same for an open and a closed
// thread. The walk ends at the next record of depth 0: depths 0, 1, 2, 0 give two replies for the
// first entry.
QList<int> CRegList::ThreadReplyItems(int head) const
{
    QList<int> replies;
    const int position = OrderPositionOf(head);
    if (position < 0)
        return replies;
    for (int k = position + 1; k < threadOrderLength_; ++k) {
        const int item = threadOrder_[k];
        if (item < 0 || item >= itemCount_)
            continue;
        const MessageListRecord& record = items_[item];
        // This test comes before the one for validity, because a deleted head must still end the
        // thread; otherwise the replies of the next thread would be taken in.
        if (!IsReply(record))
            break;
        if (record.valid != 0)
            replies.append(item);
    }
    return replies;
}

// An open head gives an empty list, since its replies are not hidden behind it.
QList<int> CRegList::ClosedReplyItems(int row) const
{
    if (GetRowThreadState(row) != kClosedHeadRow)
        return {};
    return ThreadReplyItems(RowToItem(row));
}

// ---- Queries ----

bool CRegList::HeadHasReplies(int item) const
{
    // A reply is not a head even when it has answers of its own; threads open and close at depth 0
    // only.
    if (ThreadViewFlag == 0 || !IsValidItem(item) || IsReply(Item(item)))
        return false;
    const int position = OrderPositionOf(item);
    if (position < 0 || position + 1 >= threadOrderLength_)
        return false;
    // Deleted replies are skipped until a valid record decides. Depths 0, 1 (deleted), 1 mean the
    // head has replies; depths 0, 1 (deleted), 0 mean it has none.
    for (int k = position + 1; k < threadOrderLength_; ++k) {
        const int next = threadOrder_[k];
        if (next < 0 || next >= itemCount_)
            continue;
        const MessageListRecord& record = items_[next];
        if (record.valid != 0)
            return IsReply(record);
        // A deleted head ends the thread; a deleted reply is passed over.
        if (!IsReply(record))
            return false;
    }
    return false;
}

// A reply answers for itself alone, while a head also answers for its replies, hidden ones
// included.
bool CRegList::ThreadHasUnread(int item) const
{
    if (ThreadViewFlag == 0 || !IsValidItem(item))
        return false;
    if (Item(item).read == 0)
        return true;
    if (IsReply(items_[item]))
        return false;
    const QList<int> replies = ThreadReplyItems(item);
    return std::any_of(replies.begin(), replies.end(), [this](int reply) { return items_[reply].read == 0; });
}

// The commands, keys and icons for threads choose by this state. A single message and a row
// without a valid item both give kNotThreadRow.
int CRegList::GetRowThreadState(int row) const
{
    if (!IsThreadDisplayUsable() || rowCount_ == 0)
        return kNotThreadRow;
    const int item = RowToItem(row);
    if (!IsValidItem(item))
        return kNotThreadRow;
    if (IsReply(items_[item]))
        return kReplyRow;
    // Tested before the closed bit, so a bit left on a head whose replies are gone does not make
    // it look closed.
    if (!HeadHasReplies(item))
        return kNotThreadRow;
    return (items_[item].replyState & kThreadClosedBit) != 0 ? kClosedHeadRow : kOpenHeadRow;
}

int CRegList::GetThreadHeadIcon(int item) const
{
    if (!HeadHasReplies(item))
        return -1;
    const quint8 state = items_[item].replyState;
    // An open head leaves here, so the replies are searched for unread ones only when the thread
    // is closed and they cannot be seen.
    if ((state & kThreadClosedBit) == 0)
        return IconTableEntry(kOpenHeadEntry);
    const bool unread = ThreadHasUnread(item);
    if ((state & kUnreadIgnoredBit) != 0)
        return IconTableEntry(unread ? kClosedIgnoredUnreadHeadEntry : kClosedIgnoredHeadEntry);
    return IconTableEntry(unread ? kClosedUnreadHeadEntry : kClosedHeadEntry);
}

// Climbs the shown rows to the first one that is not a reply: with depths 0, 1, 2, 1 on rows 5 to
// 8, row 8 leads to row 5. A negative row gives 0, so callers without a selection must check for
// that themselves. An invalid item also stops the climb.
int CRegList::GetThreadHeadRow(int row) const
{
    if (ThreadViewFlag == 0)
        return row;
    if (row <= 0)
        return 0;
    while (row > 0) {
        const int item = RowToItem(row);
        if (!IsValidItem(item) || !IsReply(items_[item]))
            break;
        --row;
    }
    return row;
}

// Searches the order table instead of the rows, so it also finds the head of a reply that is
// hidden.
int CRegList::GetThreadHeadItem(int item) const
{
    if (item < 0 || item >= itemCount_)
        return -1;
    // An item at place 0 has nothing before it and stands as its own head, even with a reply's
    // depth.
    if (!IsReply(Item(item)) || items_[item].row == 0)
        return item;
    const int position = OrderPositionOf(item);
    if (position < 0)
        return -1;
    for (int k = position - 1; k >= 0; --k) {
        const int previous = threadOrder_[k];
        if (previous < 0 || previous >= itemCount_ || IsReply(items_[previous]))
            continue;
        // The nearest record of depth 0 is the head. If it is deleted the answer is -1, not the
        // head of the thread before it.
        return items_[previous].valid != 0 ? previous : -1;
    }
    return -1;
}

// Counts shown rows only: a closed head or a single message is its own last row. That is why the
// command for the last message opens a closed thread first. An invalid item on the way gives -1.
int CRegList::GetThreadLastRow(int row) const
{
    if (!IsThreadDisplayUsable())
        return row;
    if (row < 0 || row >= rowCount_)
        return -1;
    int last = row;
    while (last + 1 < rowCount_) {
        const int item = RowToItem(last + 1);
        if (!IsValidItem(item))
            return -1;
        if (!IsReply(items_[item]))
            break;
        ++last;
    }
    return last;
}

// Gives -1 when no valid message has the focus, which differs from 0, a message with neither
// property. The ignore and watch commands compare with this value to decide between setting and
// clearing.
int CRegList::GetFocusedThreadProperty() const
{
    if (rowCount_ == 0 || selectionModel() == nullptr)
        return -1;
    const int item = RowToItem(selectionModel()->currentIndex().row());
    if (!IsValidItem(item))
        return -1;
    return items_[item].threadState & kThreadPropertyBits;
}

int CRegList::HitTestIconPart(int x, int y) const
{
    const QModelIndex index = indexAt(QPoint(x, y));
    // The header is asked which column lies under x, so the test holds when columns are moved or
    // scrolled.
    if (!index.isValid() || header()->logicalIndexAt(x) != kThreadColumn)
        return -1;
    // With thread properties on, the left part of the column belongs to the property strip and
    // does not count as the icon.
    if (EnThreadProperty != 0 && x - header()->sectionViewportPosition(kThreadColumn) < kPropertyStripPixels)
        return -1;
    return index.row();
}

int CRegList::HitTestPropertyStrip(int x, int y) const
{
    if (EnThreadProperty == 0)
        return -1;
    const QModelIndex index = indexAt(QPoint(x, y));
    // The scroll position is added so that the strip is measured from the left edge of the
    // contents: with the bar at 30, a point at x 4 counts as 34.
    if (!index.isValid() || x + horizontalScrollBar()->value() >= kPropertyStripPixels)
        return -1;
    return index.row();
}

bool CRegList::SelectionHasClosedThread() const
{
    if (!IsThreadDisplayUsable())
        return false;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
        if (GetRowThreadState(row) == kClosedHeadRow)
            return true;
    }
    return false;
}

// A closed head stands for its hidden replies as well. Two selected rows, one of them a closed
// head with three replies hidden, count as 5.
int CRegList::SelectedCountWithHidden() const
{
    int count = GetSelectedCount();
    if (!IsThreadDisplayUsable() || count == 0)
        return count;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row))
        count += CountClosedReplies(row);
    return count;
}

// Moves the answers below a row up one level, the row itself staying as it is. With depth 1 on the
// row and 2, 3, 1 below it, the first two become 1 and 2, and the third ends the walk. Only shown
// rows are reached.
void CRegList::LiftReplies(int row)
{
    if (ThreadViewFlag == 0 || row < 0 || row >= rowCount_ - 1)
        return;
    const int item = RowToItem(row);
    if (item < 0 || item >= itemCount_)
        return;
    const int depth = items_[item].threadDepth;
    for (int next = row + 1; next < rowCount_; ++next) {
        const int reply = RowToItem(next);
        if (!IsValidItem(reply) || items_[reply].threadDepth <= depth)
            break;
        items_[reply].threadDepth = quint8(std::max(0, items_[reply].threadDepth - 1));
        model_->RowChanged(next);
    }
}

// ---- Row operations ----

void CRegList::CloseThread(int row)
{
    if (ThreadViewFlag == 0 || rowCount_ == 0 || row < 0 || row >= rowCount_ - 1)
        return;
    const int item = RowToItem(row);
    // Replies and threads already closed leave here, so a caller on a reply must look up the head
    // first, as ToggleThread does.
    if (!IsValidItem(item) || !HeadHasReplies(item) || (items_[item].replyState & kThreadClosedBit) != 0)
        return;
    const int position = OrderPositionOf(item);
    if (position < 0 || position + 1 >= threadOrderLength_)
        return;
    const CHistorySkip skipHistory;
    items_[item].replyState |= kThreadClosedBit;
    int hidden = 0;
    // Counts the unbroken run of reply rows below the head. The count comes from the rows, not the
    // order table, because only what has a row can be removed.
    while (row + 1 + hidden < rowCount_ && hidden < capacity_) {
        const int next = RowToItem(row + 1 + hidden);
        if (!IsValidItem(next) || !IsReply(items_[next]))
            break;
        ++hidden;
    }
    if (hidden > 0) {
        // The hidden rows' selection goes with them and shows nothing new.
        const int suppressed = selectionSuppressed_;
        selectionSuppressed_ = 1;
        model_->BeginRemoveRows(row + 1, row + hidden);
        // With a head on row 4 and replies on 5 to 7, row 8 moves to 5 and the count falls by 3.
        // Table and count must change between the begin and end calls, or the view would work with
        // rows that no longer match.
        std::move(rowTable_.get() + row + 1 + hidden, rowTable_.get() + rowCount_, rowTable_.get() + row + 1);
        rowCount_ -= hidden;
        model_->EndRemoveRow();
        // Put back to the earlier value, not to 0, so that a caller's own suppression lasts.
        selectionSuppressed_ = suppressed;
    }
    model_->RowChanged(row);
    SaveStatusFile(folderPath_);
    viewport()->update();
}

// Takes the replies from the order table, leaves out those that already have a row and inserts the
// rest below the head in thread order. Rows above the head keep their numbers.
void CRegList::OpenThread(int row)
{
    if (ThreadViewFlag == 0 || rowCount_ == 0)
        return;
    const int item = RowToItem(row);
    if (!IsValidItem(item) || !HeadHasReplies(item) || (items_[item].replyState & kThreadClosedBit) == 0)
        return;
    const int position = OrderPositionOf(item);
    if (position < 0 || position + 1 >= threadOrderLength_)
        return;
    const CHistorySkip skipHistory;
    items_[item].replyState &= quint8(~kThreadClosedBit);
    // A reply that has a row already (appended while the thread was closed) keeps it.
    std::vector<char> hasRow(size_t(itemCount_), 0);
    // Marks by item index in one pass, which spares a search through the rows for each reply.
    for (int r = 0; r < rowCount_; ++r) {
        if (rowTable_[r] >= 0 && rowTable_[r] < itemCount_)
            hasRow[size_t(rowTable_[r])] = 1;
    }
    QList<int> inserted;
    for (const int reply : ThreadReplyItems(item)) {
        if (hasRow[size_t(reply)] == 0)
            inserted.append(reply);
    }
    // The row table cannot grow here. With a capacity of 100 and 98 rows, only the first 2 of 5
    // replies get a row.
    const int count = std::min(int(inserted.size()), capacity_ - rowCount_);
    if (count > 0) {
        model_->BeginInsertRows(row + 1, row + count);
        // Moved from the back because the ranges overlap upwards. For row 4 of 10 and three
        // replies, entries 5 to 9 go to 8 to 12, and the replies fill 5 to 7.
        std::move_backward(rowTable_.get() + row + 1, rowTable_.get() + rowCount_, rowTable_.get() + rowCount_ + count);
        std::copy(inserted.begin(), inserted.begin() + count, rowTable_.get() + row + 1);
        rowCount_ += count;
        model_->EndInsertRow();
    }
    model_->RowChanged(row);
    SaveStatusFile(folderPath_);
    viewport()->update();
    if (ToTopAtOpenThread != 0)
        ScrollRowToLine(row, MLUpRestLineCount);
}

// Puts the row so that the given number of rows stays above it: row 40 with 3 lines scrolls to 37,
// row 2 with 3 lines to 0.
void CRegList::ScrollRowToLine(int row, int lines)
{
    if (row < 0 || row >= rowCount_)
        return;
    // A count out of range is replaced by 0, not by the nearest limit.
    if (lines < 0 || lines > kMaxLinesAboveRow)
        lines = 0;
    // Rows have one height: the scroll bar counts rows.
    verticalScrollBar()->setValue(std::max(0, row - lines));
}

void CRegList::ToggleThread(int row)
{
    switch (GetRowThreadState(row)) {
    case kOpenHeadRow:
        CloseThread(row);
        break;
    case kReplyRow: {
        // From a reply the whole thread closes. Its row is about to vanish, so the head is found
        // before closing and takes the focus and selection afterwards.
        const int head = GetThreadHeadRow(row);
        CloseThread(head);
        selectionModel()->setCurrentIndex(model_->index(head, kSubjectColumn),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        break;
    }
    case kClosedHeadRow:
        OpenThread(row);
        break;
    default:
        break;
    }
}

// Selects all rows of the thread that holds the row and puts the focus on the last one. Without
// clearOthers the thread is added to the selection, which lets several threads be gathered.
void CRegList::SelectThread(int row, bool clearOthers)
{
    if (!IsThreadDisplayUsable() || row < 0 || row >= rowCount_)
        return;
    const CHistorySkip skipHistory;
    const int head = GetThreadHeadRow(row);
    // Only rows can be selected, so a closed thread is opened first. The replies go in below the
    // head, whose row number stays good.
    if (GetRowThreadState(head) == kClosedHeadRow)
        OpenThread(head);
    int last = head;
    while (last + 1 < rowCount_) {
        const int next = RowToItem(last + 1);
        // An invalid item just ends the range here, where GetThreadLastRow would give -1.
        if (!IsValidItem(next) || !IsReply(items_[next]))
            break;
        ++last;
    }
    QItemSelectionModel* selection = selectionModel();
    const QItemSelection thread(model_->index(head, 0), model_->index(last, kColumnCount - 1));
    selection->select(thread, clearOthers ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
    selection->setCurrentIndex(model_->index(last, kSubjectColumn), QItemSelectionModel::NoUpdate);
}

// Swaps the whole row table in one model reset. Row numbers mean nothing afterwards, so focus and
// selection are noted as items before and looked up again after. Items without a new row drop out
// of the selection.
void CRegList::ReplaceRows(const std::vector<int>& rows)
{
    QItemSelectionModel* selection = selectionModel();
    const int focusedItem = selection != nullptr ? RowToItem(selection->currentIndex().row()) : -1;
    std::vector<int> selectedItems;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row))
        selectedItems.push_back(RowToItem(row));

    const int suppressed = selectionSuppressed_;
    // Stays on until the selection is restored, so that neither the reset nor the restoring counts
    // as a new choice by the user.
    selectionSuppressed_ = 1;
    model_->BeginReset();
    // Rows beyond the capacity are cut off at the end.
    const int count = std::min(int(rows.size()), capacity_);
    std::copy(rows.begin(), rows.begin() + count, rowTable_.get());
    rowCount_ = count;
    model_->EndReset();
    if (selection != nullptr) {
        // Turns the table round, from item to row, so that a large selection is restored without a
        // search for each item.
        std::vector<int> rowOfItem(size_t(itemCount_), -1);
        for (int row = 0; row < rowCount_; ++row) {
            if (rowTable_[row] >= 0 && rowTable_[row] < itemCount_)
                rowOfItem[size_t(rowTable_[row])] = row;
        }
        const auto rowOf = [&](int item) { return item >= 0 && item < itemCount_ ? rowOfItem[size_t(item)] : -1; };
        QItemSelection kept;
        for (const int item : selectedItems) {
            if (const int row = rowOf(item); row >= 0)
                kept.select(model_->index(row, 0), model_->index(row, kColumnCount - 1));
        }
        // The focus is set without touching the selection, which the next step replaces as a
        // whole.
        if (const int row = rowOf(focusedItem); row >= 0)
            selection->setCurrentIndex(model_->index(row, kSubjectColumn), QItemSelectionModel::NoUpdate);
        selection->select(kept, QItemSelectionModel::ClearAndSelect);
    }
    selectionSuppressed_ = suppressed;
}

// Builds the complete new row list first and hands it over once. A closed A with replies a1 and
// a2, followed by B, becomes A, a1, a2, B.
void CRegList::OpenAllThreads()
{
    if (rowCount_ == 0 || threadOrderLength_ <= 0)
        return;
    const CHistorySkip skipHistory;
    const WaitCursor wait;
    const int firstSelected = GetNextSelectedRow(-1);
    // The first selected message, or else the one at the top of the view, is kept as an item
    // because its row will move.
    const int remembered = RowToItem(firstSelected >= 0 ? firstSelected : indexAt(QPoint(0, 0)).row());

    std::vector<char> hasRow(size_t(itemCount_), 0);
    for (int r = 0; r < rowCount_; ++r) {
        if (rowTable_[r] >= 0 && rowTable_[r] < itemCount_)
            hasRow[size_t(rowTable_[r])] = 1;
    }
    std::vector<int> rows;
    rows.reserve(size_t(itemCount_));
    bool bitChanged = false;
    int inserted = 0;
    for (int r = 0; r < rowCount_; ++r) {
        const int item = rowTable_[r];
        rows.push_back(item);
        if (item < 0 || item >= itemCount_ || (items_[item].replyState & kThreadClosedBit) == 0)
            continue;
        MessageListRecord& record = Item(item);
        // The bit is cleared on replies and invalid records as well, but only a valid head brings
        // in replies.
        record.replyState &= quint8(~kThreadClosedBit);
        bitChanged = true;
        if (IsReply(record) || record.valid == 0)
            continue;
        for (const int reply : ThreadReplyItems(item)) {
            // A reply appended while its thread was closed keeps its row. Marking each added reply
            // keeps it from getting a second one.
            if (hasRow[size_t(reply)] != 0)
                continue;
            hasRow[size_t(reply)] = 1;
            rows.push_back(reply);
            ++inserted;
        }
    }
    // A stray closed bit on a reply goes too, also on the replies just given rows.
    for (const int item : rows) {
        if (item >= 0 && item < itemCount_ && IsReply(items_[item])
            && (items_[item].replyState & kThreadClosedBit) != 0) {
            items_[item].replyState &= quint8(~kThreadClosedBit);
            bitChanged = true;
        }
    }
    setUpdatesEnabled(false);
    // When no row was added the reset is skipped, though cleared bits are still saved below, once
    // for all threads.
    if (inserted > 0) {
        ReplaceRows(rows);
        if (const int row = ItemToRow(remembered); row >= 0)
            scrollTo(model_->index(row, kSubjectColumn));
    }
    setUpdatesEnabled(true);
    if (bitChanged)
        SaveStatusFile(folderPath_);
    if (inserted > 0)
        viewport()->update();
}

// Keeps the heads and single messages and drops the reply rows below each head, then replaces the
// rows once. Threads without a reply row below the head are left alone.
void CRegList::CloseAllThreads()
{
    if (rowCount_ == 0)
        return;
    const CHistorySkip skipHistory;
    const WaitCursor wait;
    const int firstSelected = GetNextSelectedRow(-1);
    // The head is remembered instead of the selected reply, since the reply will have no row to
    // return to.
    const int remembered
        = RowToItem(GetThreadHeadRow(firstSelected >= 0 ? firstSelected : indexAt(QPoint(0, 0)).row()));

    std::vector<int> rows;
    rows.reserve(size_t(rowCount_));
    bool bitChanged = false;
    int deleted = 0;
    for (int r = 0; r < rowCount_; ++r) {
        const int item = rowTable_[r];
        rows.push_back(item);
        const int next = r + 1 < rowCount_ ? rowTable_[r + 1] : -1;
        if (!IsValidItem(item) || IsReply(items_[item]) || !IsValidItem(next) || !IsReply(items_[next]))
            continue;
        // A head already closed can still have appended replies showing below it. They are dropped
        // too, with no change of its bit.
        if ((items_[item].replyState & kThreadClosedBit) == 0) {
            items_[item].replyState |= kThreadClosedBit;
            bitChanged = true;
        }
        // The inner loop moves r itself, so the outer one goes on at the next thread. Depths 0, 1,
        // 1, 0, 1 keep the first and fourth rows and count 3 dropped.
        while (r + 1 < rowCount_ && deleted < capacity_) {
            const int reply = rowTable_[r + 1];
            if (!IsValidItem(reply) || !IsReply(items_[reply]))
                break;
            ++r;
            ++deleted;
        }
    }
    setUpdatesEnabled(false);
    if (deleted > 0) {
        // ReplaceRows restores the value it found, so suppression set here also covers the
        // selection of the head below.
        const int suppressed = selectionSuppressed_;
        selectionSuppressed_ = 1;
        ReplaceRows(rows);
        if (const int row = ItemToRow(remembered); row >= 0) {
            const QModelIndex index = model_->index(row, kSubjectColumn);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(index);
        } else {
            selectionModel()->clearSelection();
        }
        selectionSuppressed_ = suppressed;
    }
    setUpdatesEnabled(true);
    if (bitChanged)
        SaveStatusFile(folderPath_);
    if (deleted > 0)
        viewport()->update();
}

// Any row of the thread will do, since the mark is kept on the head.
void CRegList::ToggleIgnoreUnread(int row)
{
    if (!IsThreadDisplayUsable())
        return;
    const CHistorySkip skipHistory;
    const int head = GetThreadHeadRow(row);
    const int state = GetRowThreadState(head);
    const int item = RowToItem(head);
    if (state == kNotThreadRow || state == kReplyRow || !IsValidItem(item))
        return;
    items_[item].replyState ^= kUnreadIgnoredBit;
    // The mark changes only the icon of a closed head, so an open thread is closed to show it.
    if (state == kOpenHeadRow)
        CloseThread(head);
    else
        model_->RowChanged(head);
    SaveStatusFile(folderPath_);
}

bool CRegList::SelectFocusedThread()
{
    if (!IsThreadDisplayUsable() || rowCount_ == 0)
        return false;
    const int focused = selectionModel()->currentIndex().row();
    if (focused < 0)
        return false;
    SelectThread(focused, false);
    return true;
}

// With threads on rows 0 to 2 and 3 to 5 and the focus on row 1, rows 3 to 5 end up selected. At
// the end of the list the last row is selected and the result is false.
bool CRegList::SelectNextThread()
{
    if (!IsThreadDisplayUsable() || rowCount_ == 0)
        return false;
    QItemSelectionModel* selection = selectionModel();
    const auto selectAlone = [&](int row) {
        selection->setCurrentIndex(model_->index(row, kSubjectColumn),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const int focused = selection->currentIndex().row();
    selection->clearSelection();
    const int start = focused >= 0 ? focused : 0;
    const int last = GetThreadLastRow(start);
    if (last < 0)
        return false;
    selectAlone(last);
    if (last >= rowCount_ - 1)
        return false;
    // Leaves one row selected before SelectFocusedThread, which adds to the selection and would
    // otherwise keep the row before.
    selectAlone(last + 1);
    SelectFocusedThread();
    return true;
}

void CRegList::DeleteSelectedOpeningThreads(bool toTrash, bool deleteAttachmentFiles, bool force)
{
    if (GetSelectedCount() > 0 && IsThreadDisplayUsable()) {
        // From the bottom up, so that the rows a thread inserts leave the heads above in place.
        std::vector<int> heads;
        // The heads are gathered before the first one opens, because inserted rows would shift the
        // selection under this walk.
        for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
            if (GetRowThreadState(row) == kClosedHeadRow)
                heads.push_back(row);
        }
        // Were a head on row 2 with three replies opened first, the head noted as row 9 would
        // already be on row 12.
        for (auto head = heads.rbegin(); head != heads.rend(); ++head)
            OpenThread(*head);
    }
    DeleteSelectedMessages(toTrash, deleteAttachmentFiles, force);
}

void CRegList::SetPropertyColumnWidth()
{
    // Acts only when the width does not suit the setting: a narrow column is widened by the strip,
    // a wide one goes back to the strip's width. A column of exactly the minimum width is left
    // alone both ways.
    const int width = header()->sectionSize(kThreadColumn);
    if (EnThreadProperty != 0 && width < kPropertyColumnMinimum) {
        ExIconItemPix = kPropertyStripPixels + width;
        header()->resizeSection(kThreadColumn, ExIconItemPix);
    } else if (EnThreadProperty == 0 && width > kPropertyColumnMinimum) {
        ExIconItemPix = kPropertyStripPixels;
        header()->resizeSection(kThreadColumn, ExIconItemPix);
    }
}
