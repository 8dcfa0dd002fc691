// Sorting the message list: the comparison of two items on the list's records, the sort run over
// the row table, the header's markers, the column click, the sort commands and the remembering
// of a folder's order in its display properties.

#include "views/list/reg_list.h"

#include "addressbook/header_sort_arrow_widgets.h"
#include "foundation/account_paths.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "foundation/state_tests.h"
#include "foundation/wait_cursor.h"
#include "platform/beep.h"
#include "shell/frame_services.h"
#include "views/list/message_list_model.h"
#include "views/list/pry_manager.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

#include <array>

using namespace Qt::StringLiterals;

// The modifier keys as they stood when SortList began. SortOptions reads them, and SortList sets
// both back to 0 at its end, so they describe one run only.
int CtrlAtSortFlag = 0;
int ShiftAtSortFlag = 0;

namespace {

// The key of the sort that runs, for CompareRowEntries.
int runningSortKey = 0;

// The header text of a column is read up to this length.
constexpr int kMaxColumnText = 100;
// The text-form markers on the subject, sender, date and size columns.
constexpr QStringView kAscendingMarker = u" △";
// As long as kAscendingMarker, which SetSortMarkers relies on to cut off either marker by one
// size.
constexpr QStringView kDescendingMarker = u" ▽";
// The keyed columns are consecutive and each takes two sort keys from 1 on, odd ascending and even
// descending. SetSortMarkers and OnColumnClick compute column and key from each other this way, so
// the columns and the key values have to keep the same order.
constexpr int kFirstKeyedColumn = CRegList::kSubjectColumn;
constexpr int kLastKeyedColumn = CRegList::kSizeColumn;
// The text form's marker and the image form's header bitmap (1 .. 11) of keys 0 and 9 .. 18 in
// the icon column; key 0's only without NewItemOnTop.
struct IconColumnMarker {
    int key;
    QStringView text;
    // Counted from 1; SetHeaderSortBitmap subtracts one to index the list's bitmaps and takes 0 as
    // no picture.
    int bitmap;
};
constexpr std::array<IconColumnMarker, 11> kIconColumnMarkers = {{
    {kSortFileOrder, u"v", 2},
    {kSortThreadOrder, u"-", 1},
    {kSortByMarkKey, u"*", 3},
    {kSortByRepliedKey, u"r", 4},
    {kSortByForwardedKey, u"f", 5},
    {kSortByUnansweredKey, u"u", 6},
    {kSortByUnreadKey, u"m", 7},
    {kSortByReadKey, u"k", 8},
    {kSortByWatchedKey, u"w", 9},
    {kSortByIgnoredKey, u"i", 10},
    {kSortByAttachmentKey, u"a", 11},
}};
// The sort menu: command, text and key, in menu order.
struct SortCommand {
    int id;
    const char16_t* text;
    int key;
};
// The one source for the menu, the lookup from id to key and the command recorded for a key.
constexpr std::array<SortCommand, 9> kSortCommands = {{
    {CRegList::ID_SORT_BY_MARK, u"マーク順(&M)", kSortByMarkKey},
    {CRegList::ID_SORT_BY_REPLIED, u"返信済み順(&R)", kSortByRepliedKey},
    {CRegList::ID_SORT_BY_FORWARDED, u"転送済み順(&F)", kSortByForwardedKey},
    {CRegList::ID_SORT_BY_UNANSWERED, u"未返信/転送順(&U)", kSortByUnansweredKey},
    {CRegList::ID_SORT_BY_UNREAD, u"未読順(&N)", kSortByUnreadKey},
    {CRegList::ID_SORT_BY_READ, u"既読順(&E)", kSortByReadKey},
    {CRegList::ID_SORT_BY_WATCHED_THREAD, u"注目スレッド順(&W)", kSortByWatchedKey},
    {CRegList::ID_SORT_BY_IGNORED_THREAD, u"無視スレッド順(&I)", kSortByIgnoredKey},
    {CRegList::ID_SORT_BY_ATTACHMENT, u"添付ファイル付き順(&A)", kSortByAttachmentKey},
}};
// The base-order values of the icon column's modes (0 newest first, 1 oldest first, 2 threads).
constexpr std::array<quint32, 3> kBaseOrderOfMode = {kBaseOrderNewestFirst, kBaseOrderOldestFirst, kBaseOrderThreads};

}  // namespace

// ---- the folders' own display properties, for lists given no neighbours of their own ----

ListFolderProperties LoadFolderProperties(const QString& folder)
{
    // The manager is shared and Load changes which folder its props describe, so the values are
    // taken out at once.
    CPryManeger& manager = ThePryManeger();
    manager.Load(folder);
    return {int(manager.props.ShowRecipient), int(manager.props.BaseOrder), int(manager.props.SortKey),
            int(manager.props.Flags)};
}

QString MakeDisplaySubject(const QString& subject)
{
    QString shown;
    ThePryManeger().MakeDisplaySubject(&shown, subject);
    return shown;
}

// ---- comparison ----

ListSortOptions CRegList::SortOptions() const
{
    // ListSortRules gets the settings and list state through this object. SortList has to fill
    // nameSortKeys_ and the two modifier flags before it calls here, or the run would sort without
    // them.
    ListSortOptions options;
    options.newItemOnTop = NewItemOnTopFlag != 0;
    options.ctrl = CtrlAtSortFlag != 0;
    options.shift = ShiftAtSortFlag != 0;
    options.imapSizes = IsCurrentAccountImap();
    options.showRecipient = ShowsRecipientColumn();
    options.displayOnlyName = DisplayOnlyNameOnList != 0;
    options.nameOnlySort = EnNameOnlySort != 0;
    options.displaySubject = [](const QString& subject) { return MakeDisplaySubject(subject); };
    options.nameKeys = nameSortKeys_;
    return options;
}

// Takes item numbers, not rows. A number at or past itemCount_ compares as equal. The options are
// gathered anew for each call, while SortList gathers them once for a whole run.
int CRegList::CompareItems(int a, int b, int key) const
{
    if (a >= itemCount_ || b >= itemCount_)
        return 0;
    const ListSortOptions options = SortOptions();
    return ListSortRules(std::span<const MessageListRecord>(Items(), size_t(itemCount_)), options)
        .CompareItems(a, b, key);
}

// Static, so it reaches the records through the current list; with no list, any two items count as
// equal.
int CRegList::CompareItemsCallback(int a, int b, int key)
{
    const CRegList* list = TheRegList();
    return list != nullptr ? list->CompareItems(a, b, key) : 0;
}

// A "comes before" test: equal items give false both ways round, as standard sorting expects of
// its predicate.
bool CRegList::CompareRowEntries(int a, int b)
{
    return CompareItemsCallback(a, b, runningSortKey) < 0;
}

// ---- the run ----

void CRegList::SortList(int key)
{
    // Held until the method returns, so that the records and the row table stay in step with each
    // other during the run.
    CCriticSec store(StoreLock);
    // An order over every record needs every record whole.
    CompleteIndexFill();
    // File order stands for threads too while the thread view is on. If BuildThreadOrder fails,
    // the list falls back to plain file order. Only the local key changes: CurrentSortKey keeps
    // what the caller set.
    if (key == kSortFileOrder && ThreadViewFlag != 0 && BuildThreadOrder(false, false))
        key = kSortThreadOrder;
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    CtrlAtSortFlag = (held & Qt::ControlModifier) != 0 ? 1 : 0;
    ShiftAtSortFlag = (held & Qt::ShiftModifier) != 0 ? 1 : 0;
    // The names are worked out once per item here, not again at each comparison, and only when a
    // sender sort is to go by the displayed name alone.
    if ((key == kSortSenderUp || key == kSortSenderDown) && EnNameOnlySort != 0 && DisplayOnlyNameOnList != 0)
        nameSortKeys_ = BuildNameSortKeys(std::span<const MessageListRecord>(Items(), size_t(itemCount_)),
                                          ShowsRecipientColumn());
    SetSortMarkers(key);

    // Rows move, items stay: the focus and the selection follow their items.
    QItemSelectionModel* selection = selectionModel();
    // Rows have to be turned into items before SortRows, since the row table they are looked up in
    // is about to change.
    const int focusedItem = selection != nullptr ? RowToItem(selection->currentIndex().row()) : -1;
    std::vector<int> selectedItems;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row))
        selectedItems.push_back(RowToItem(row));
    runningSortKey = key;
    const ListSortOptions options = SortOptions();
    // Only the row table is reordered. The records keep their places, so item numbers stay valid
    // and the status file can still be written in item order.
    ListSortRules(std::span<const MessageListRecord>(items_.get(), size_t(itemCount_)), options)
        .SortRows(std::span<int>(rowTable_.get(), size_t(rowCount_)), key);

    setUpdatesEnabled(false);
    if (selection != nullptr && rowCount_ > 0) {
        // The row table turned round, built in one pass to spare a search for each selected item.
        // A row table of 2, 0, 1 gives rows 1, 2, 0 for items 0, 1, 2; an item without a row keeps
        // -1.
        std::vector<int> rowOfItem(size_t(itemCount_), -1);
        for (int row = 0; row < rowCount_; ++row) {
            if (rowTable_[row] >= 0 && rowTable_[row] < itemCount_)
                rowOfItem[size_t(rowTable_[row])] = row;
        }
        const auto rowOf = [&](int item) { return item >= 0 && item < itemCount_ ? rowOfItem[size_t(item)] : -1; };
        // Moving the selection shows nothing new: the same messages stay selected.
        const int suppressed = selectionSuppressed_;
        // The earlier value is put back afterwards, not 0, so a suppression begun by a caller
        // stays in force.
        selectionSuppressed_ = 1;
        QItemSelection moved;
        for (int item : selectedItems) {
            const int row = rowOf(item);
            if (row >= 0)
                moved.select(model_->index(row, 0), model_->index(row, kColumnCount - 1));
        }
        const int focusedRow = rowOf(focusedItem);
        // NoUpdate moves the focus alone. The select call after it drops the ranges left on the
        // old rows and sets the new ones in a single change.
        if (focusedRow >= 0)
            selection->setCurrentIndex(model_->index(focusedRow, kSubjectColumn), QItemSelectionModel::NoUpdate);
        selection->select(moved, QItemSelectionModel::ClearAndSelect);
        selectionSuppressed_ = suppressed;
        const int firstSelected = GetNextSelectedRow(-1);
        if (firstSelected >= 0)
            ScrollToRow(firstSelected);
    }
    UpdatePositionDisplay();
    setUpdatesEnabled(true);
    // Every row is painted from its item through the row table: a repaint shows the new order (a
    // change notice for every row would cost far more than the sort).
    viewport()->update();

    // The name keys and modifier flags belong to this run; left standing, they would affect later
    // comparisons.
    nameSortKeys_.clear();
    CtrlAtSortFlag = 0;
    ShiftAtSortFlag = 0;
}

// ---- the header ----

QString CRegList::GetColumnText(int column) const
{
    return model_->ColumnTitle(column).left(kMaxColumnText);
}

void CRegList::SetColumnText(int column, const QString& text)
{
    model_->SetColumnTitle(column, text, model_->ColumnAlignment(column));
}

void CRegList::SetHeaderSortBitmap(int kind)
{
    // Kind 1 is the first bitmap. Any kind out of range, 0 included, puts an empty image in the
    // column and so removes the picture.
    const bool picture = kind >= 1 && kind <= int(headerBitmaps_.size());
    model_->SetColumnImage(kIconColumn, picture ? headerBitmaps_[size_t(kind - 1)] : QImage());
}

// Clears the markers of the form in use first, then sets at most one, so the header never shows
// two orders at once.
void CRegList::SetSortMarkers(int key)
{
    sortMarkerKey_ = key;
    const bool images = UseTriangleImage != 0;
    if (images) {
        SetColumnText(kIconColumn, u" "_s);
        SetHeaderSortBitmap(0);
        for (int column = kFirstKeyedColumn; column <= kLastKeyedColumn; ++column)
            SetHeaderSortArrow(header(), column, kSortArrowNone);
    } else {
        SetColumnText(kIconColumn, QString());
        for (int column = kFirstKeyedColumn; column <= kLastKeyedColumn; ++column) {
            QString text = GetColumnText(column);
            // Without this cut, each sort would add another marker to the title.
            if (text.endsWith(kAscendingMarker) || text.endsWith(kDescendingMarker))
                SetColumnText(column, text.chopped(kAscendingMarker.size()));
        }
    }
    if (key >= kSortSubjectUp && key <= kSortSizeDown) {
        // Key 4 gives (4 - 1) / 2 = 1, the second keyed column, and being even it is descending;
        // key 5 gives 2, the third column, ascending.
        const int column = kFirstKeyedColumn + (key - 1) / 2;
        const bool ascending = key % 2 == 1;
        if (images)
            SetHeaderSortArrow(header(), column, ascending ? kSortArrowAscending : kSortArrowDescending);
        else
            SetColumnText(column,
                          GetColumnText(column) + (ascending ? kAscendingMarker : kDescendingMarker).toString());
        return;
    }
    // Newest first in file order is shown by the absence of any marker.
    if (key == kSortFileOrder && NewItemOnTopFlag != 0)
        return;
    for (const IconColumnMarker& marker : kIconColumnMarkers) {
        if (marker.key != key)
            continue;
        if (images)
            SetHeaderSortBitmap(marker.bitmap);
        else
            SetColumnText(kIconColumn, marker.text.toString());
    }
}

void CRegList::OnColumnClick(int column)
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    const bool ctrl = (held & Qt::ControlModifier) != 0;
    if (column == kIconColumn) {
        // Newest first, oldest first, threads, and round again.
        const int mode = ThreadViewFlag != 0 ? 0 : NewItemOnTopFlag != 0 ? 1 : 2;
        // A plain click also makes the mode the default. With Ctrl it applies to the present view
        // and is saved as this folder's base order instead; Ctrl and Shift together pass -1, which
        // SaveBaseOrder stores as kBaseOrderLeave.
        SetThreadMode(mode, !ctrl);
        SaveSortKey(kSortFileOrder);
        if (ctrl)
            SaveBaseOrder((held & Qt::ShiftModifier) != 0 ? -1 : mode);
        return;
    }
    if (column < kFirstKeyedColumn || column > kLastKeyedColumn)
        return;
    // Repeated clicks go ascending, descending, file order. For the second keyed column, ascending
    // is 2 * 1 + 1 = 3, so CurrentSortKey runs 3, 4, 0 and then 3 again.
    const int ascending = 2 * (column - kFirstKeyedColumn) + 1;
    const int key = CurrentSortKey == ascending ? ascending + 1 : CurrentSortKey == ascending + 1 ? 0 : ascending;
    CurrentSortKey = key;
    {
        WaitCursor waitCursor;
        SortList(key);
    }
    SaveSortKey(key);
}

void CRegList::SetThreadMode(int mode, bool asDefault)
{
    // Mode 0 gives no threads, newest first; mode 1 no threads, oldest first; mode 2 threads with
    // newest first. Any other mode gives threads with oldest first.
    const int threads = mode == 0 || mode == 1 ? 0 : 1;
    const int newestFirst = mode == 0 || mode == 2 ? 1 : 0;
    ThreadViewFlag = threads;
    NewItemOnTopFlag = newestFirst;
    if (asDefault) {
        ThreadViewing = ThreadViewingToSave = threads;
        NewItemOnTop = NewItemOnTopToSave = newestFirst;
    }
    // Threads are asked for as file order too; SortList turns the key into thread order from
    // ThreadViewFlag, which therefore has to be set before the call.
    CurrentSortKey = kSortFileOrder;
    WaitCursor waitCursor;
    SortList(kSortFileOrder);
}

// ---- remembered orders ----

void CRegList::SaveSortKey(int key)
{
    // Thread order is not stored as a key, because SortList derives it from file order and the
    // thread flag.
    if (SaveListSortType == 0 || folderPath_.isEmpty() || key == kSortThreadOrder)
        return;
    // The shown folder's record as its file holds it: the manager may hold another folder's.
    FolderDisplayProps record;
    CPryManeger::LoadRecord(folderPath_, &record);
    // One field changes in a fully loaded record, so the folder's other display properties are
    // written back as they were.
    record.SortKey = quint32(key);
    ThePryManeger().Save(folderPath_, &record);
    folderProperties_.sortKey = key;
}

void CRegList::SaveBaseOrder(int order)
{
    if (SaveListSortType == 0 || folderPath_.isEmpty())
        return;
    FolderDisplayProps record;
    CPryManeger::LoadRecord(folderPath_, &record);
    // An order outside 0 to 2 means that the folder sets no base order of its own.
    record.BaseOrder
        = order >= 0 && order < int(kBaseOrderOfMode.size()) ? kBaseOrderOfMode[size_t(order)] : kBaseOrderLeave;
    ThePryManeger().Save(folderPath_, &record);
    folderProperties_.baseOrder = int(record.BaseOrder);
}

// ---- the sort commands ----

int CRegList::SortCommandKey(int id)
{
    for (const SortCommand& command : kSortCommands) {
        if (command.id == id)
            return command.key;
    }
    // Not 0, which is the valid key of file order.
    return -1;
}

void CRegList::RunSortCommand(int key)
{
    // Refused before anything is recorded or changed, so the present order and its saved key
    // remain.
    if ((key == kSortByWatchedKey || key == kSortByIgnoredKey) && EnThreadProperty == 0) {
        platform::RefusalBeep();
        return;
    }
    for (const SortCommand& command : kSortCommands) {
        if (command.key == key)
            RecordListCommand(command.id);
    }
    CurrentSortKey = key;
    {
        WaitCursor waitCursor;
        SortList(key);
    }
    SaveSortKey(key);
}

bool CRegList::UpdateSortCommand(int id)
{
    const int key = SortCommandKey(id);
    // The test for a negative key keeps an unknown id unchecked whatever CurrentSortKey holds.
    return key >= 0 && key == CurrentSortKey;
}

std::unique_ptr<QMenu> CRegList::MakeSortMenu()
{
    // The list is the parent, but the returned pointer owns the menu; Qt takes a deleted child off
    // its parent, so it is not deleted twice.
    auto menu = std::make_unique<QMenu>(this);
    for (const SortCommand& command : kSortCommands) {
        QAction* action = menu->addAction(QString::fromUtf16(command.text));
        action->setCheckable(true);
        action->setChecked(UpdateSortCommand(command.id));
        // The id travels with the action, and ShowSortMenu reads it back to find the key.
        action->setData(command.id);
    }
    return menu;
}

void CRegList::ShowSortMenu(const QPoint& globalPosition)
{
    const std::unique_ptr<QMenu> menu = MakeSortMenu();
    // Waits until the menu closes and gives null if it was dismissed. The action belongs to the
    // menu, which has to live until its data is read.
    const QAction* chosen = menu->exec(globalPosition);
    if (chosen != nullptr)
        RunSortCommand(SortCommandKey(chosen->data().toInt()));
}

// To be called once per header: a second call would connect the handlers again, and one click
// would then move the order on by two steps.
void CRegList::WatchSortHeader()
{
    QHeaderView* columns = header();
    columns->setSectionsClickable(true);
    connect(columns, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    columns->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(columns, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& position) {
        // Gives the logical column even if sections were moved, and -1 beyond the last one, where
        // no menu opens.
        const int column = header()->logicalIndexAt(position);
        if (column == kThreadColumn || column == kIconColumn)
            ShowSortMenu(header()->viewport()->mapToGlobal(position));
    });
}
