/*
 * Shows the entries of one address book, or of one group in it, as a sortable table, and runs the
 * user's commands on the selected rows. The model keeps only a book index, a group name and a
 * vector of entry numbers, and reads texts and icons from the frame's books when a cell is asked
 * for. The view turns selected rows into entry numbers, changes the book through them, then marks
 * the frame modified and fills the model again. A refill is needed after a change because entry
 * numbers may have shifted, and it puts the rows back in book order until the next sort. The
 * frame's editing mode decides whether input edits the book or picks addresses for the form.
 */
#include "addressbook/adr_list_widgets.h"

#include "addressbook/address_drop.h"
#include "addressbook/address_icons_widgets.h"
#include "addressbook/adr_entry_dialog.h"
#include "addressbook/adr_form_widgets.h"
#include "addressbook/adr_frame_window.h"
#include "addressbook/adr_tree_widgets.h"
#include "addressbook/header_sort_arrow_widgets.h"
#include "addressbook/nick_name_dialog.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "platform/modal.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCopyCommand = 33095;
constexpr int kCopyNameAddressCommand = 33096;
constexpr int kCopyAddressCommand = 33097;
// Name, address and the first memo column, which are present whatever the memo names are.
constexpr int kFixedColumns = 3;
// Marks the list's own drags, so that only our tree takes them as a move.
constexpr char kOwnEntriesFormat[] = "application/x-korvi-address-entries";

}  // namespace

// A null list yields an invalid index, so it gives -1 just like a list without a current row.
int GetFocusedListItem(const QAbstractItemView* list)
{
    const QModelIndex current = list ? list->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

CAdrList::CAdrList(CAdrFrame& frame) : QAbstractTableModel(&frame), frame_(frame) {}

int CAdrList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int CAdrList::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Extra memo columns are counted up to the first unnamed one, so a name after a gap gets no
    // column. With names 1 and 2 set and 3 empty the result is 3 + 2 = 5.
    int columns = kFixedColumns;
    for (int k = 1; k < kMemoFieldCount && !frame_.MemoNames()[size_t(k)].isEmpty(); ++k)
        ++columns;
    return columns;
}

// Looks the book up by index on each call rather than keeping a pointer, so an index of -1 or one
// past the end of the frame's list gives null. Callers must check for that.
const AddressBookRecord* CAdrList::Book() const
{
    const auto& books = frame_.Books().books;
    return bookIndex_ >= 0 && size_t(bookIndex_) < books.size() ? books[size_t(bookIndex_)].get() : nullptr;
}

// The same lookup for callers that change the book. The row table does not follow such changes by
// itself, so a caller that adds or removes entries has to call Fill afterwards.
AddressBookRecord* CAdrList::Book()
{
    const auto& books = frame_.Books().books;
    return bookIndex_ >= 0 && size_t(bookIndex_) < books.size() ? books[size_t(bookIndex_)].get() : nullptr;
}

QVariant CAdrList::data(const QModelIndex& index, int role) const
{
    const AddressBookRecord* book = Book();
    if (!book || !index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const int entry = rows_[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return EntryColumnText(*book, entry, index.column(), !frame_.MemoNames()[1].isEmpty());
    if (role == Qt::DecorationRole && index.column() == 0) {
        // Mark 0 has an icon of its own and the numbered marks start at 1, hence the - 1: mark 1
        // gives the first mark icon, mark 2 the one after it. Group entries and plain entries use
        // separate icon ranges.
        const int mark = GetAddressMarkIndex(book->memo[size_t(entry)]);
        if (book->IsGroupEntry(entry))
            return QIcon(QPixmap::fromImage(
                AddressIconResource(mark == 0 ? kAddressIconNoMark : kAddressIconFirstMark + mark - 1)));
        return QIcon(
            QPixmap::fromImage(AddressIconResource(mark == 0 ? kEntryIconNoMark : kEntryIconFirstMark + mark - 1)));
    }
    return {};
}

QVariant CAdrList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return u"名前"_s;
    if (section == 1)
        return u"アドレス"_s;
    // Section 2 shows memo name 0 and section 3 memo name 1, which matches the loop from 1 in
    // columnCount.
    return frame_.MemoNames()[size_t(section - 2)];
}

// Rebuilds the row table in book order. An empty group name lists the whole book, group entries
// included; otherwise only non-group entries that belong to the group are listed. The reset drops
// the view's selection, so callers collect the selected entries first.
void CAdrList::Fill(const QString& book, const QString& group)
{
    beginResetModel();
    rows_.clear();
    bookIndex_ = frame_.Books().FindBook(book);
    // Refreshing callers pass Group(), a reference to this very field, so group may be group_
    // itself. Clearing group_ before this assignment would turn a group view into a view of the
    // whole book.
    group_ = group;
    int count = 0;
    if (const AddressBookRecord* record = Book()) {
        for (int i = 0; i < record->count; ++i) {
            if (group.isEmpty()) {
                rows_.push_back(i);
                // Group entries get a row but are not counted, so the number shown can be lower
                // than the number of rows.
                count += record->IsGroupEntry(i) ? 0 : 1;
            } else if (!record->IsGroupEntry(i) && CAdrManeger::IsGroupMember(record->display[size_t(i)], group)) {
                rows_.push_back(i);
                ++count;
            }
        }
        frame_.SetBookTitle(book);
    }
    endResetModel();
    if (frame_.IsEditingMode() && frame_.Form())
        frame_.Form()->Clear();
    frame_.ShowAddressCount(count);
}

// Reorders only the row table; the entries keep their places in the book, so entry numbers stay
// valid. A kind holds both column and direction: dividing by the kinds per column gives the
// column, and an odd kind means descending.
void CAdrList::Sort(int kind)
{
    const AddressBookRecord* book = Book();
    if (!book)
        return;
    layoutAboutToBeChanged();
    SortEntryRows(*book, rows_, kind);
    layoutChanged();
    if (UseTriangleImage && frame_.ListView())
        SetHeaderSortArrow(frame_.ListView()->header(), kind / kAdrSortKindsPerColumn,
                           kind % 2 ? kSortArrowDescending : kSortArrowAscending);
}

// Linear search for the row showing an entry; -1 when the entry is not listed, for example because
// it is outside the group shown.
int CAdrList::RowOfEntry(int entry) const
{
    const auto found = std::find(rows_.begin(), rows_.end(), entry);
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

// ---- CAdrListView

CAdrListView::CAdrListView(CAdrFrame& frame, CAdrList& model) : frame_(frame), model_(model)
{
    setObjectName(u"list"_s);
    setModel(&model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setTabKeyNavigation(false);
    header()->setSectionsClickable(true);
    // However narrow the stored width, a full romanised name stays readable beside its picture.
    const int nameFit
        = fontMetrics().horizontalAdvance(u"Yamada Hanako"_s) + kAddressIconPixels + 3 * kAddressIconPixels / 2;
    header()->resizeSection(0, std::max(AdrbookNameColumnPix, nameFit));
    header()->resizeSection(1, AdrbookAdrColumnPix);
    header()->resizeSection(2, AdrbookCommentColumnPix);
    // Column 3 is the second memo column and takes memoColPix[1], column 4 takes memoColPix[2].
    // Widths are set here once, for the columns that exist when the view is built.
    for (int column = kFixedColumns; column < model.columnCount(); ++column)
        header()->resizeSection(column, frame.WindowSettings().memoColPix[size_t(column - kFixedColumns + 1)]);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int kind = column * kAdrSortKindsPerColumn;
        // A click on a column sorts it ascending, and a further click turns the order round. For
        // column 0 the kind goes 0, 1, 0; coming from another column it starts at the ascending
        // kind again.
        AddressSortType = AddressSortType == kind ? kind + 1 : kind;
        model_.Sort(AddressSortType);
    });
    connect(this, &QAbstractItemView::activated, this, [this] {
        if (!frame_.IsEditingMode() && frame_.TargetKind() >= 0)
            frame_.Form()->AddSelectedEntries(frame_.TargetKind());
    });
}

// Replaces the selection with the given entries. Entries without a row are skipped, and the last
// one found ends up with the focus.
void CAdrListView::SelectEntries(const std::vector<int>& entries)
{
    clearSelection();
    for (int entry : entries) {
        const int row = model_.RowOfEntry(entry);
        if (row >= 0) {
            selectionModel()->select(model_.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Moving the focus must not take back the rows selected before it.
            selectionModel()->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::NoUpdate);
        }
    }
}

std::vector<int> CAdrListView::SelectedEntries() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise selectedRows in row order, so the rows are sorted before they are turned
    // into entry numbers. Copied text and drag positions depend on this order.
    std::sort(rows.begin(), rows.end());
    std::vector<int> entries;
    for (int row : rows)
        entries.push_back(model_.EntryOfRow(row));
    return entries;
}

// The selection without group entries, for work that applies to addresses only. Row order is kept.
std::vector<int> CAdrListView::SelectedAddressEntries() const
{
    std::vector<int> entries;
    const AddressBookRecord* book = model_.Book();
    if (!book)
        return entries;
    for (int entry : SelectedEntries())
        if (!book->IsGroupEntry(entry))
            entries.push_back(entry);
    return entries;
}

void CAdrListView::DeleteSelected()
{
    AddressBookRecord* book = model_.Book();
    if (!book || !frame_.IsEditingMode())
        return;
    const std::vector<int> entries = SelectedEntries();
    if (entries.empty())
        return;
    // Taken before Fill, whose reset clears the selection.
    const int nextRow = std::min(selectionModel()->selectedRows().constLast().row(), model_.rowCount() - 1);
    if (!model_.Group().isEmpty()) {
        // One flag per possible entry number, set for the entries to take out. In a group view
        // only the membership goes; DeleteEntries is not called.
        std::vector<int> flags(size_t(kMaxBookEntries), 0);
        for (int entry : SelectedAddressEntries())
            flags[size_t(entry)] = 1;
        CAdrManeger::RemoveEntriesFromGroup(*book, flags, model_.Group());
    } else {
        // A single group entry in the selection stops the whole deletion, so nothing is removed
        // halfway.
        if (std::any_of(entries.begin(), entries.end(), [&](int e) { return book->IsGroupEntry(e); })) {
            MessageBoxByStringId(DeleteGroupInTreeStringId, platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
        if (DeleteEntries(*book, entries) == 0)
            return;
    }
    frame_.MarkModified();
    model_.Fill(book->name, model_.Group());
    model_.Sort(AddressSortType);
    // Puts the focus on the row that moved up into the gap. With rows 3 to 5 deleted and 5 as
    // nextRow, 5 - 3 + 1 = 3; at the end of the list the result is held to the last row, and an
    // emptied list gives -1 and selects nothing.
    const int row = std::min(nextRow - int(entries.size()) + 1, model_.rowCount() - 1);
    if (row >= 0) {
        setCurrentIndex(model_.index(row, 0));
        selectionModel()->select(model_.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Group entries in the selection are passed on too. Any command other than the two tested here
// copies names with addresses.
void CAdrListView::CopySelected(int command)
{
    const AddressBookRecord* book = model_.Book();
    if (!book)
        return;
    const std::vector<int> entries = SelectedEntries();
    QString text;
    if (command == kCopyCommand)
        text = CopyEntriesText(*book, entries, false);
    else if (command == kCopyAddressCommand)
        text = CopyAddressesText(*book, entries);
    else
        text = NameAndAddressText(*book, entries, true);
    QApplication::clipboard()->setText(text);
}

// Edits exactly one plain entry, and only while the whole book is shown. Other selections get a
// beep, a group view gets a message.
void CAdrListView::Properties()
{
    AddressBookRecord* book = model_.Book();
    const std::vector<int> entries = SelectedEntries();
    if (!book || entries.size() != 1) {
        platform::RefusalBeep();
        return;
    }
    const int entry = entries.front();
    if (book->IsGroupEntry(entry)) {
        platform::RefusalBeep();
        return;
    }
    if (!model_.Group().isEmpty()) {
        MessageBoxByStringId(SelectBookInTreeStringId, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    CAdrPropertyDialog dialog(&frame_);
    dialog.m_name = TakeTextBeforeTab(book->display[size_t(entry)]);
    dialog.m_address = book->address[size_t(entry)];
    dialog.m_members = GetMemberListText(book->display[size_t(entry)]);
    dialog.m_memoLine = book->memo[size_t(entry)];
    dialog.m_memoColumnNames = frame_.MemoNames();
    const QString oldName = dialog.m_name;
    const QString oldMemo = dialog.m_memoLine;
    if (dialog.DoModal() != platform::IDOK)
        return;
    // OK without a change leaves the book alone, so it is neither reordered nor marked modified.
    if (dialog.m_name == oldName && dialog.m_address == book->address[size_t(entry)] && dialog.m_memoLine == oldMemo)
        return;
    // Read before the removal below, after which this slot may hold another entry.
    const QString members = GetMemberListText(book->display[size_t(entry)]);
    book->address[size_t(entry)].clear();
    CAdrManeger::RemoveEmptyEntries(*book);
    // The edited entry is appended at the end instead of being written back in place, so its
    // number changes and the selection is restored from the new one.
    const auto at = size_t(book->count++);
    // The display text is the name alone, or the name, two tabs and the member list. The dialog's
    // name field was filled from the part before the first tab, so the memberships have to be
    // joined on again.
    book->display[at] = members.isEmpty() ? dialog.m_name : dialog.m_name + u"\t\t"_s + members;
    book->address[at] = dialog.m_address;
    book->memo[at] = dialog.m_memoLine;
    frame_.MarkModified();
    model_.Fill(book->name, model_.Group());
    SelectEntries({int(at)});
}

void CAdrListView::Nickname()
{
    AdrWorkingCopy& books = frame_.Books();
    CNickNameDialog dialog(&frame_);
    // The dialog works on copies, so cancelling leaves the window's table as it was.
    dialog.m_pairs = books.nicknames;
    dialog.m_count = books.nicknameCount;
    if (const AddressBookRecord* book = model_.Book()) {
        const QString text = NameAndAddressText(*book, SelectedEntries(), CutAddressNamePart == 0);
        // Keeps the text before the first carriage return. Without one, indexOf gives -1 and left
        // returns the whole text.
        dialog.m_address = text.left(text.indexOf(u'\r'));
    }
    if (dialog.DoModal() != platform::IDOK)
        return;
    books.nicknames = dialog.m_pairs;
    books.nicknameCount = dialog.m_count;
    books.nicknamesChanged = true;
    frame_.MarkModified();
}

void CAdrListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab) {
        frame_.ActivatePane(2);
        return;
    }
    if (key == Qt::Key_Backtab) {
        frame_.ActivatePane(0);
        return;
    }
    if (key == Qt::Key_Delete) {
        frame_.RunCommand(kAdrDeleteCommand);
        return;
    }
    // Only bare letters act as buttons; with a modifier, Shift included, the key goes on to the
    // tree view.
    if (event->modifiers() == Qt::NoModifier) {
        // These letters are the form's buttons, never the start of the keyboard search.
        static constexpr std::pair<int, int> kKindKeys[]
            = {{Qt::Key_T, 0}, {Qt::Key_C, 1}, {Qt::Key_B, 2}, {Qt::Key_R, 3}};
        for (const auto& [letter, kind] : kKindKeys) {
            if (key == letter) {
                if (!frame_.IsEditingMode())
                    frame_.Form()->AddSelectedEntries(kind);
                // Returns in editing mode too, where the letter does nothing, so that it does not
                // reach the tree view's search.
                return;
            }
        }
        if (key == Qt::Key_K) {
            if (!frame_.IsEditingMode())
                frame_.Form()->DeleteRows();
            return;
        }
        // Unlike the letters above, O and L are taken only while picking; in editing mode they
        // reach the tree view's search.
        if (!frame_.IsEditingMode() && key == Qt::Key_O) {
            frame_.ConfirmPicking();
            return;
        }
        if (!frame_.IsEditingMode() && key == Qt::Key_L) {
            frame_.close();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void CAdrListView::startDrag(Qt::DropActions actions)
{
    (void)actions;
    const AddressBookRecord* book = model_.Book();
    if (!book)
        return;
    // These entries must stay in the order used for the text, because the drop reports positions
    // in it and they are looked up here after the drag.
    const std::vector<int> entries = SelectedAddressEntries();
    const QString text = CopyEntriesText(*book, entries, true);
    if (text.isEmpty())
        return;
    std::unique_ptr<QMimeData> data = MakeAddressDragData(text);
    data->setData(QLatin1String(kOwnEntriesFormat), QByteArray::number(reinterpret_cast<quintptr>(this)));
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    // Cleared before exec, since NoteDropped fills both fields while the drag is running;
    // otherwise the result of an earlier drag could be taken for this one.
    dropped_.clear();
    dropSeen_ = false;
    // A group view offers copying only, so dragging out of a group never deletes the entry from
    // the book.
    const bool bookShown = model_.Group().isEmpty();
    const Qt::DropAction result
        = drag->exec(bookShown ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction, Qt::CopyAction);
    // Only our own tree's move deletes, and only the entries it took: a full book or duplicates
    // leave the rest where they were, and another program's "move" of the text deletes nothing.
    if (result != Qt::MoveAction || !dropSeen_ || !bookShown || dropped_.empty())
        return;
    AddressBookRecord* source = model_.Book();
    std::vector<int> moved;
    // Positions become entry numbers: with entries 4, 7, 9 and positions 0 and 2 taken, 4 and 9
    // are deleted and 7 stays.
    for (int position : dropped_)
        if (size_t(position) < entries.size())
            moved.push_back(entries[size_t(position)]);
    if (source && DeleteEntries(*source, moved) > 0) {
        frame_.MarkModified();
        model_.Fill(source->name, model_.Group());
        model_.Sort(AddressSortType);
    }
}

// While picking, the event is not passed to the base class, which could emit activated and add the
// same entries a second time. Unlike the activated handler, this one beeps when no target is
// chosen.
void CAdrListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!frame_.IsEditingMode()) {
        if (frame_.TargetKind() < 0)
            platform::RefusalBeep();
        else
            frame_.Form()->AddSelectedEntries(frame_.TargetKind());
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void CAdrListView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The copy commands need at least one row, deleting also needs editing mode, and properties
    // need exactly one row. The nickname command stays enabled because its table does not depend
    // on the selection.
    const bool any = !SelectedEntries().empty();
    const auto add = [&](const QString& text, int id, bool enabled, auto&& run) {
        QAction* action = menu.addAction(text);
        action->setData(id);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, run);
    };
    add(u"コピー(&C)"_s, kCopyCommand, any, [this] { CopySelected(kCopyCommand); });
    add(u"アドレスをコピー(&A)"_s, kCopyAddressCommand, any, [this] { CopySelected(kCopyAddressCommand); });
    add(u"名前 <アドレス>でコピー(&N)"_s, kCopyNameAddressCommand, any,
        [this] { CopySelected(kCopyNameAddressCommand); });
    // New messages to the selection wait for the composition side to take them.
    add(u"この宛先へメール作成(&M)"_s, kAdrComposeToCommand, false, [] {});
    add(u"削除(&D)"_s, kAdrDeleteCommand, any && frame_.IsEditingMode(), [this] { DeleteSelected(); });
    add(u"ニックネーム(&I)..."_s, kAdrNicknameCommand, true, [this] { Nickname(); });
    add(u"プロパティ(&P)"_s, kAdrPropertyCommand, SelectedEntries().size() == 1, [this] { Properties(); });
    menu.exec(event->globalPos());
}
