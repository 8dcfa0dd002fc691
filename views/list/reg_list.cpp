/*
 * Keeps a folder's message records in one array and the display order in a second array of item
 * numbers, so that inserting, deleting or reassigning a row never moves a record. The model reads
 * rowCount_ through a pointer, so inserting or removing a single row is bracketed by the model's
 * begin and end calls. Index fields of a large folder can arrive late: a single record is filled
 * when it is asked for, while Items() first completes them all. Selection queries share a list of
 * merged row spans, rebuilt on the first query after a change.
 */
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "mail/list_cache.h"
#include "views/list/list_index_fill.h"
#include "views/list/list_window_services.h"
#include "views/list/message_list_delegate.h"
#include "views/list/message_list_model.h"
#include "views/tree/folder_tree.h"
#include "platform/seam.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>

int ListLoadingFlag = 0;
int CurrentSortKey = 0;
int ThreadViewFlag = 0;
int NewItemOnTopFlag = 1;
int ListIsActiveFlag = 0;

namespace {

CRegList* theList = nullptr;

class DefaultListNeighbours : public ListNeighbours {};
DefaultListNeighbours defaultNeighbours;
platform::Seam<ListNeighbours> listNeighboursSeam{"ListNeighbours", &defaultNeighbours};

}  // namespace

ListNeighbours* SetListNeighbours(ListNeighbours* neighbours)
{
    return listNeighboursSeam.Set(neighbours);
}

ListNeighbours& TheListNeighbours()
{
    return *listNeighboursSeam.Get();
}

bool ListNeighbours::TreeExists() const
{
    return TheFolderTree() != nullptr;
}

void ListNeighbours::UpdateUnreadMark(const QString& folder)
{
    if (CFolderTree* tree = TheFolderTree())
        tree->UpdateUnreadMark(folder);
}

void ListNeighbours::ClearNewMailMark(int accountIndex)
{
    if (CFolderTree* tree = TheFolderTree())
        tree->ClearNewMailMark(accountIndex);
}

CRegList* TheRegList()
{
    return theList;
}

// ---- columns and drawing: the window's creation makes it the list ----
void CRegList::BecomeTheRegList()
{
    theList = this;
    // Stored messages, pane texts and folder questions of the store reach this list from now on.
    windowServices_ = std::make_unique<ListWindowServicesScope>(this);
}

CRegList::CRegList(QWidget* parent) : QTreeView(parent)
{
    // The cache is made only if ListCacheCount is nonzero at this moment; otherwise ListCache()
    // returns null after construction.
    if (ListCacheCount != 0)
        listCache_ = std::make_unique<CListCacheManeger>();
    model_ = new MessageListModel(&rowCount_, kColumnCount, this);
    delegate_ = new MessageListDelegate(this);
    setModel(model_);
    setItemDelegate(delegate_);
    // A report list: no tree decoration, one height for every row so that a long list is laid
    // out without asking each row, and rows selected whole.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    WatchSortHeader();
    WatchThreadDrag();
    // The rows move under the selection without a selection change.
    connect(model_, &QAbstractItemModel::modelReset, this, &CRegList::ForgetSelectedRowSpans);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &CRegList::ForgetSelectedRowSpans);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &CRegList::ForgetSelectedRowSpans);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &CRegList::ForgetSelectedRowSpans);
}

CRegList::~CRegList()
{
    StopIndexFill();
    windowServices_.reset();
    // A list that never became the current one, or was replaced by another, must not clear the
    // pointer to that other list.
    if (theList == this)
        theList = nullptr;
}

void CRegList::OnDestroy()
{
    // The flush comes first, while the folder path, the items and the window services are all
    // still in place.
    FlushBeforeFolderChange(folderPath_);
    windowServices_.reset();
    if (theList == this)
        theList = nullptr;
}

bool CRegList::SamePath(const QString& a, const QString& b)
{
    // An empty path matches nothing, not even another empty path, so "no folder shown" never
    // passes for a folder.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

int CRegList::DeltaCount()
{
    // A setting of 0 gives 100 and one of 50000 gives 20000.
    return std::clamp(MlDeltaCount, 100, 20000);
}

// ---- Items and rows ----

bool CRegList::IsValidItem(int item) const
{
    return item >= 0 && item < itemCount_ && items_ && items_[item].valid != 0;
}

void CRegList::InvalidateItem(int item)
{
    if (item >= 0 && item < itemCount_)
        items_[item].valid = 0;
}

void CRegList::SetItemFromRecord(int item, const MessageListRecord& record)
{
    // The limit is the capacity, not itemCount_: a record may be written behind the last item
    // before the count is raised, which is not done here.
    if (item < 0 || item >= capacity_)
        return;
    items_[item] = record;
    // Set after the copy, so the item becomes valid even when the source record was marked
    // deleted.
    items_[item].valid = 1;
}

void CRegList::CopyItemRecord(int item, MessageListRecord* target, const MessageListRecord* source)
{
    target[item] = source[item];
}

int CRegList::RowToItem(int row) const
{
    if (row < 0 || row >= rowCount_ || row >= capacity_)
        return -1;
    const int item = rowTable_[row];
    EnsureItemFilled(item);
    return item;
}

void CRegList::EnsureItemFilled(int item) const
{
    if (indexFill_ && item >= 0 && item < itemCount_)
        indexFill_->Fill(item, items_.get());
}

MessageListRecord& CRegList::Item(int item) const
{
    // The fill ignores an item outside the range, but the indexing below does not check: callers
    // must pass 0 .. itemCount_ - 1.
    EnsureItemFilled(item);
    return items_[item];
}

const MessageListRecord* CRegList::Items() const
{
    CompleteIndexFill();
    return items_.get();
}

MessageListRecord* CRegList::MutableItem(int item)
{
    return &Item(item);
}

void CRegList::CompleteIndexFill() const
{
    if (!indexFill_)
        return;
    indexFill_->Complete(items_.get());
    indexFill_.reset();
}

void CRegList::StopIndexFill()
{
    indexFill_.reset();
}

int CRegList::InsertItemRow(int item, bool notify, int knownRowCount)
{
    // With the default knownRowCount of -1 the row is rowCount_, the end. A larger known count,
    // say 12 with 10 rows, is brought back to 10 by the clamp in InsertItemRowAt.
    const int row = (NewItemOnTopFlag != 0 && ThreadViewFlag == 0) ? 0 : std::max(knownRowCount, rowCount_);
    return InsertItemRowAt(item, row, notify, knownRowCount);
}

int CRegList::InsertItemRowAt(int item, int row, bool notify, int knownRowCount)
{
    (void)knownRowCount;
    // Refusing a full table guarantees the free entry that the shift below writes into.
    if (!IsValidItem(item) || rowCount_ >= capacity_)
        return -1;
    row = std::clamp(row, 0, rowCount_);
    // Without notify the view learns nothing of the new row, so the caller has to announce the
    // change to the model itself.
    if (notify)
        model_->BeginInsertRow(row);
    // Moves from the back because the ranges overlap: with rows 5, 6, 7, item 9 put at row 1 gives
    // 5, 9, 6, 7.
    std::move_backward(rowTable_.get() + row, rowTable_.get() + rowCount_, rowTable_.get() + rowCount_ + 1);
    rowTable_[row] = item;
    ++rowCount_;
    if (notify)
        model_->EndInsertRow();
    return row;
}

const std::vector<std::pair<int, int>>* CRegList::SelectedRowSpans() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr)
        return nullptr;
    if (!selectedSpansValid_) {
        // A selection of scattered rows holds a range per row: the model's own walks over it ask
        // every range for every row, which a selection of every other row of a large folder turns
        // into minutes. The rows are read once per change, sorted and merged.
        selectedSpans_.clear();
        wholeRowSpans_ = true;
        for (const QItemSelectionRange& range : selection->selection()) {
            if (range.left() != 0 || range.right() != kColumnCount - 1)
                wholeRowSpans_ = false;
            selectedSpans_.emplace_back(range.top(), range.bottom());
        }
        std::sort(selectedSpans_.begin(), selectedSpans_.end());
        size_t merged = 0;
        for (const auto& span : selectedSpans_) {
            // The + 1 joins spans that merely touch, too: (0,2), (3,3), (5,6) become (0,3), (5,6).
            // Merged spans share no row, so their lengths can simply be added up.
            if (merged > 0 && span.first <= selectedSpans_[merged - 1].second + 1)
                selectedSpans_[merged - 1].second = std::max(selectedSpans_[merged - 1].second, span.second);
            else
                selectedSpans_[merged++] = span;
        }
        selectedSpans_.resize(merged);
        selectedSpansValid_ = true;
    }
    return &selectedSpans_;
}

void CRegList::ForgetSelectedRowSpans()
{
    // Only marks the spans stale; the vector is refilled in place by the next query, so a pointer
    // from SelectedRowSpans must not be kept across a selection change.
    selectedSpansValid_ = false;
}

int CRegList::GetSelectedCount() const
{
    if (itemCount_ == 0 || selectionModel() == nullptr)
        return 0;
    const std::vector<std::pair<int, int>>* spans = SelectedRowSpans();
    // A row counts only when all its cells are selected; ranges of single cells are counted the
    // model's way.
    if (!wholeRowSpans_)
        return int(selectionModel()->selectedRows().size());
    int count = 0;
    for (const auto& [top, bottom] : *spans)
        count += bottom - top + 1;
    return count;
}

int CRegList::GetNextSelectedRow(int row) const
{
    const std::vector<std::pair<int, int>>* spans = SelectedRowSpans();
    if (spans == nullptr)
        return -1;
    // The first span that ends after the row.
    const auto span = std::upper_bound(spans->begin(), spans->end(), row,
                                       [](int value, const std::pair<int, int>& s) { return value < s.second; });
    if (span == spans->end())
        return -1;
    // With spans (1,3) and (6,8), row 3 skips the first span and gives 6, while row 6 lies inside
    // the second and gives 7. Row -1 gives the first selected row.
    const int next = std::max(span->first, row + 1);
    return next < rowCount_ ? next : -1;
}

bool CRegList::IsRowRead(int row) const
{
    const int item = RowToItem(row);
    return item >= 0 && item < itemCount_ && items_[item].read != 0;
}

void CRegList::SetItemCapacity(int records, bool keep)
{
    records = std::clamp(records, 1, kMaxItems);
    if (!keep)
        StopIndexFill();
    // The capacity is what was allocated: a failed allocation leaves no arrays and no capacity,
    // so nothing writes through a missing array.
    std::unique_ptr<MessageListRecord[]> items(new (std::nothrow) MessageListRecord[size_t(records)]);
    std::unique_ptr<int[]> rows(new (std::nothrow) int[size_t(records)]());
    if (!items || !rows) {
        if (keep)
            return;
        items_.reset();
        rowTable_.reset();
        capacity_ = 0;
        itemCount_ = 0;
        rowCount_ = 0;
        return;
    }
    if (keep && items_) {
        // The fill writes by item number, which the copy keeps; but not past the new end.
        if (records < itemCount_)
            CompleteIndexFill();
        itemCount_ = std::min(itemCount_, records);
        std::move(items_.get(), items_.get() + itemCount_, items.get());
        rowCount_ = std::min(rowCount_, records);
        std::copy(rowTable_.get(), rowTable_.get() + rowCount_, rows.get());
    } else {
        itemCount_ = 0;
        rowCount_ = 0;
    }
    items_ = std::move(items);
    rowTable_ = std::move(rows);
    capacity_ = records;
}

void CRegList::ResetRows(int rowCount)
{
    model_->BeginReset();
    // The row table is not written here: its first rowCount entries are shown as they stand, so
    // they must hold the right items.
    rowCount_ = std::clamp(rowCount, 0, capacity_);
    model_->EndReset();
}

// ---- Later parts: the least body until threads and selection land ----

void CRegList::SetRowItem(int row, int item)
{
    if (row >= 0 && row < rowCount_) {
        rowTable_[row] = item;
        model_->RowChanged(row);
    }
}

void CRegList::DeleteRow(int row)
{
    if (row < 0 || row >= rowCount_)
        return;
    // The model is told before the count drops, since it reads that same count. Only the row goes;
    // its item and record stay as they are.
    model_->BeginRemoveRow(row);
    std::move(rowTable_.get() + row + 1, rowTable_.get() + rowCount_, rowTable_.get() + row);
    --rowCount_;
    model_->EndRemoveRow();
}

int CRegList::SelectMessageByIndex(int item, int selectionFlags)
{
    (void)selectionFlags;
    // Reads the row table directly instead of through RowToItem, so that the search does not fill
    // the record of each row it passes. Returns 0 with the selection untouched when no row shows
    // the item.
    for (int row = 0; row < rowCount_; ++row) {
        if (rowTable_[row] != item)
            continue;
        const QModelIndex index = model_->index(row, kSubjectColumn);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
        return 1;
    }
    return 0;
}

void CRegList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* sideways = horizontalScrollBar();
    // The base class may move sideways to reach the cell, so the horizontal position is saved
    // before the call and put back after it.
    const int kept = sideways->value();
    QTreeView::scrollTo(index, hint);
    sideways->setValue(kept);
}

void CRegList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base drawing is not called, so cells are not painted one by one; the index supplies just
    // the row number.
    DrawItem(painter, option, index.row());
}
