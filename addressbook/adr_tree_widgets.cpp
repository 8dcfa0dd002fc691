/*
 * Shows the books of the frame's working copy as a tree, with their nested groups below them, and
 * takes address drops on its items. Each item carries a slot number, and three parallel arrays map
 * that slot to a book name, a group name (empty for the book itself) and the item. Rebuild fills
 * the slots from scratch; Select then makes an item current, and that change refills the list
 * pane. Deleting and dropping change the working copy in memory and mark it modified.
 */
#include "addressbook/adr_tree_widgets.h"

#include "addressbook/address_icons_widgets.h"
#include "addressbook/adr_frame_window.h"
#include "addressbook/adr_list_widgets.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "platform/beep.h"
#include "resources/string_ids.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

constexpr int kSlotRole = Qt::UserRole;
constexpr int kMaxChildGroups = 30;

QIcon TreeIcon(int resource)
{
    return QIcon(QPixmap::fromImage(AddressIconResource(resource)));
}

}  // namespace

CAdrTree::CAdrTree(CAdrFrame& frame) : frame_(frame)
{
    setObjectName(QStringLiteral("tree"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIconSize(QSize(kAddressIconPixels, kAddressIconPixels));
    // The viewport is registered, not the tree, because a Qt scroll area shows its items there;
    // ItemAt likewise expects viewport coordinates.
    dropTarget_ = TheAddressDropTargets().RegisterDropTarget(viewport(), *this);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        // While Rebuild runs, the slots and items do not match yet, so a change of current item
        // must not refill the list.
        if (rebuilding_)
            return;
        QString book, group;
        GetSelection(book, group);
        frame_.List()->Fill(book, group);
        frame_.List()->Sort(AddressSortType);
    });
}

CAdrTree::~CAdrTree() = default;

// Takes the first slot whose book name is empty, since an empty name is what marks a slot as free.
// Returns -1 when all slots are in use; the item then still belongs to the caller, which has to
// delete it.
int CAdrTree::TakeSlot(const QString& book, const QString& group, QTreeWidgetItem* item)
{
    for (int slot = 0; slot < kMaxTreeSlots; ++slot) {
        if (!books_[size_t(slot)].isEmpty())
            continue;
        books_[size_t(slot)] = book;
        groups_[size_t(slot)] = group;
        items_[size_t(slot)] = item;
        item->setData(0, kSlotRole, slot);
        return slot;
    }
    return -1;
}

void CAdrTree::Rebuild()
{
    rebuilding_ = true;
    clear();
    // clear() has just deleted the items, so the stored pointers and the highlighted slot must be
    // forgotten before new items take slots.
    books_.fill({});
    groups_.fill({});
    items_.fill(nullptr);
    highlight_ = -1;
    const auto& books = frame_.Books().books;
    for (size_t b = 0; b < books.size(); ++b) {
        auto* item = new QTreeWidgetItem(QStringList{books[b]->name});
        item->setIcon(0, TreeIcon(kTreeBookIcon));
        if (TakeSlot(books[b]->name, {}, item) < 0) {
            delete item;
            platform::RefusalBeep();
            break;
        }
        addTopLevelItem(item);
        InsertGroups(int(b), item, {}, 0);
    }
    // Books in name order, case-blind; groups stay in book order.
    sortItems(0, Qt::AscendingOrder);
    rebuilding_ = false;
}

// Adds the groups inside parentGroup, or the top-level groups when it is empty, and calls itself
// for the groups below each one. The depth limit also ends the recursion when groups of a book
// name each other as parents in a circle.
void CAdrTree::InsertGroups(int bookIndex, QTreeWidgetItem* parent, const QString& parentGroup, int depth)
{
    if (depth >= kMaxTreeDepth)
        return;
    const AddressBookRecord& book = *frame_.Books().books[size_t(bookIndex)];
    std::vector<int> children;
    CAdrManeger::GetChildGroups(book, parentGroup, children);
    for (size_t i = 0; i < children.size() && i < size_t(kMaxChildGroups); ++i) {
        const int entry = children[i];
        const QString name = GetFirstBlankToken(book.display[size_t(entry)]);
        auto* item = new QTreeWidgetItem(QStringList{name});
        // The mark picks the icon: mark 2 gives kTreeFirstGroupIcon + 2. Clamping keeps a value
        // outside 0 to kMaxEntryMark from selecting an icon outside the group range.
        const int mark = std::clamp(GetAddressMarkIndex(book.memo[size_t(entry)]), 0, kMaxEntryMark);
        item->setIcon(0, TreeIcon(kTreeFirstGroupIcon + mark));
        if (TakeSlot(book.name, name, item) < 0) {
            delete item;
            platform::RefusalBeep();
            return;
        }
        parent->addChild(item);
        InsertGroups(bookIndex, item, name, depth + 1);
    }
}

// Gives -1 for no item. An item without stored data would read as slot 0, so an item must pass
// through TakeSlot before it joins the tree.
int CAdrTree::SlotOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, kSlotRole).toInt() : -1;
}

// Expands the book and the ancestors of the group so that the item is visible, and makes it
// current only when select is set. An unknown book falls back to the first one in the tree,
// without a group; book is passed by value so that it can be replaced here.
void CAdrTree::Select(QString book, const QString& group, bool select)
{
    const auto& books = frame_.Books().books;
    if (books.empty())
        return;
    QString chosenGroup = group;
    const int index = frame_.Books().FindBook(book);
    if (index < 0) {
        QTreeWidgetItem* first = topLevelItem(0);
        book = first ? first->text(0) : books.front()->name;
        chosenGroup.clear();
    }
    if (QTreeWidgetItem* bookItem = ItemOf(book, {}))
        bookItem->setExpanded(true);
    if (!chosenGroup.isEmpty()) {
        const AddressBookRecord& record = *books[size_t(frame_.Books().FindBook(book))];
        QStringList ancestors;
        CAdrManeger::GetGroupAncestors(record, CAdrManeger::FindGroupIndex(chosenGroup, record), &ancestors, nullptr);
        for (const QString& ancestor : ancestors)
            if (QTreeWidgetItem* item = ItemOf(book, ancestor))
                item->setExpanded(true);
    }
    if (select) {
        if (QTreeWidgetItem* item = ItemOf(book, chosenGroup))
            setCurrentItem(item);
    }
}

// Both names come back empty when nothing is current; an empty group with a book name means the
// book itself is selected.
void CAdrTree::GetSelection(QString& book, QString& group) const
{
    const int slot = SlotOf(currentItem());
    book = slot >= 0 ? books_[size_t(slot)] : QString();
    group = slot >= 0 ? groups_[size_t(slot)] : QString();
}

QTreeWidgetItem* CAdrTree::ItemOf(const QString& book, const QString& group) const
{
    for (int slot = 0; slot < kMaxTreeSlots; ++slot)
        if (!books_[size_t(slot)].isEmpty() && books_[size_t(slot)] == book && groups_[size_t(slot)] == group)
            return items_[size_t(slot)];
    return nullptr;
}

bool CAdrTree::CanDelete() const
{
    return !frame_.Books().books.empty() && currentItem() != nullptr;
}

// Removes the current group or book from the working copy, then its items from the tree without a
// rebuild, so the other items keep their slots and their expanded state.
void CAdrTree::DeleteSelected()
{
    QTreeWidgetItem* item = currentItem();
    if (!item || !frame_.IsEditingMode())
        return;
    QString bookName, group;
    GetSelection(bookName, group);
    auto& books = frame_.Books().books;
    const int index = frame_.Books().FindBook(bookName);
    if (index < 0)
        return;
    AddressBookRecord& book = *books[size_t(index)];
    if (!group.isEmpty()) {
        if (item->childCount() > 0 || CAdrManeger::GroupHasMembers(book, group)) {
            MessageBoxByStringId(GroupNotEmptyStringId, platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
        // The index and the parent name are fetched first, because RemoveEmptyEntries moves later
        // entries down and makes the index stale.
        const int entry = CAdrManeger::FindGroupIndex(group, book);
        QString parent;
        CAdrManeger::GetParentGroup(book, entry, &parent, nullptr);
        if (entry >= 0)
            book.address[size_t(entry)].clear();
        // The childCount test sees only groups that have an item, and at most 30 are shown per
        // parent. Children beyond that are handed to the deleted group's parent.
        CAdrManeger::MoveChildGroups(book, group, parent);
        // Drops the group's entry, whose address was emptied above for this purpose.
        CAdrManeger::RemoveEmptyEntries(book);
    } else {
        books.erase(books.begin() + index);
    }
    frame_.MarkModified();
    // The slots of the item and everything below it are freed with the items.
    for (int slot = 0; slot < kMaxTreeSlots; ++slot) {
        // Climbs from each slot's item towards the root and frees the slot if the deleted item is
        // on the way. For a book in slot 0 with groups in slots 1 and 2, all three become free.
        // This must come before the delete, which also destroys the child items that the climb
        // reads.
        for (QTreeWidgetItem* up = items_[size_t(slot)]; up; up = up->parent()) {
            if (up == item) {
                books_[size_t(slot)].clear();
                groups_[size_t(slot)].clear();
                items_[size_t(slot)] = nullptr;
                break;
            }
        }
    }
    delete item;
    // With no book left, no item can become current and refill the list, so it is emptied here.
    if (books.empty()) {
        clear();
        frame_.List()->Fill({}, {});
    }
}

int CAdrTree::ItemAt(QPoint point) const
{
    return SlotOf(itemAt(point));
}

// True for a book's item, false for a group's. The range is tested first because ItemAt gives -1
// for a point with no item.
bool CAdrTree::IsTopLevelItem(int item) const
{
    return item >= 0 && item < kMaxTreeSlots && items_[size_t(item)] && !items_[size_t(item)]->parent();
}

// Moves the highlight to the given slot; -1 or a free slot just removes it. The highlighted slot
// is also the target that DropAddresses uses. The old slot may have been freed by a deletion,
// hence the null test.
void CAdrTree::SetDropHighlight(int item)
{
    if (highlight_ >= 0 && items_[size_t(highlight_)])
        items_[size_t(highlight_)]->setBackground(0, QBrush());
    highlight_ = item >= 0 && item < kMaxTreeSlots && items_[size_t(item)] ? item : -1;
    if (highlight_ >= 0)
        items_[size_t(highlight_)]->setBackground(0, palette().highlight().color().lighter(150));
}

// Drops on the highlighted item, with the current item as the source. A group of the same book
// gains the selected entries as members, while another book gets entries appended from the text.
// Returns 1 when the working copy changed, otherwise 0.
int CAdrTree::DropAddresses(const QString& text)
{
    const int target = highlight_;
    const int source = SlotOf(currentItem());
    if (target < 0 || target == source || books_[size_t(target)].isEmpty() || source < 0)
        return 0;
    const QString& targetBook = books_[size_t(target)];
    const QString& targetGroup = groups_[size_t(target)];
    const QString& sourceBook = books_[size_t(source)];
    AdrWorkingCopy& copy = frame_.Books();
    if (!targetGroup.isEmpty()) {
        if (targetBook != sourceBook) {
            MessageBoxByStringId(GroupDropOtherBookStringId, platform::MB_OK | platform::MB_ICONWARNING);
            return 0;
        }
        if (targetGroup == groups_[size_t(source)])
            return 0;
        AddressBookRecord* book = frame_.List()->Book();
        if (!book || CAdrManeger::FindGroupIndex(targetGroup, *book) < 0)
            return 0;
        const std::vector<int> selected = frame_.ListView()->SelectedAddressEntries();
        if (selected.empty())
            return 0;
        std::vector<int> flags(size_t(kMaxBookEntries), 0);
        const int members = CAdrManeger::MarkGroupMembers(*book, targetGroup, flags);
        // With 195 members, 5 selected entries still fit the limit of 200, but 6 make 201 and the
        // whole drop is refused.
        if (members + int(selected.size()) > kMaxGroupAddresses) {
            MessageBoxByStringId(GroupMembersFullStringId, platform::MB_OK | platform::MB_ICONWARNING);
            return 0;
        }
        // MarkGroupMembers used the flags for the present members; they are cleared so that only
        // the selected entries are passed on to AddEntriesToGroup.
        std::fill(flags.begin(), flags.end(), 0);
        for (int entry : selected)
            flags[size_t(entry)] = 1;
        CAdrManeger::AddEntriesToGroup(*book, flags, targetGroup);
        frame_.MarkModified();
        frame_.ListView()->NoteDropped({});
        return 1;
    }
    if (targetBook == sourceBook)
        return 0;
    const int index = copy.FindBook(targetBook);
    if (index < 0)
        return 0;
    std::vector<int> taken;
    // A negative result is refused with a beep, and zero means nothing was added, so the book is
    // not marked modified. The list view is told which entries were taken.
    const int added = AppendDroppedEntries(*copy.books[size_t(index)], text, PermitSameAddress != 0, &taken);
    if (added < 0) {
        platform::RefusalBeep();
        return 0;
    }
    if (added == 0)
        return 0;
    frame_.MarkModified();
    frame_.ListView()->NoteDropped(taken);
    return 1;
}

void CAdrTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab) {
        frame_.ActivatePane(1);
        return;
    }
    if (event->key() == Qt::Key_Backtab) {
        frame_.ActivatePane(2);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // Goes through the frame's command instead of calling DeleteSelected directly.
        frame_.RunCommand(kAdrDeleteCommand);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
