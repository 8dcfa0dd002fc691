// Groups inside one book, and group names expanded into their members' addresses.
//
// A group is an entry whose address line is a TAB and whose display line is its name, optionally
// followed by a blank and its parent's name. Membership is kept on the members: the blank-separated
// member list after the second TAB of an address entry's display line.
//
// Books may be edited by hand, so nothing here trusts the tree: a group naming itself as parent is
// taken as a top-level group, and every walk up the tree stops after kMaxGroupWalkSteps steps or at
// the first group met twice, whatever cycle the parents form.

#include "addressbook/adr_maneger.h"

#include "foundation/address_text.h"
#include "foundation/text_search.h"
#include "platform/beep.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every token of the member list, however many a hand-edited line holds.
QStringList AllMemberTokens(const QString& displayLine)
{
    // Runs of blanks yield no empty names, so a list text of "Work  Golf" with two blanks gives
    // Work and Golf.
    return GetMemberListText(displayLine).split(u' ', Qt::SkipEmptyParts);
}

QString GroupNameAt(const AddressBookRecord& book, int index)
{
    return GetFirstBlankToken(book.display[size_t(index)]);
}

// The parent named by a group entry; a group that names itself has none.
QString ParentNameAt(const AddressBookRecord& book, int index)
{
    const QString& line = book.display[size_t(index)];
    const QString parent = GetSecondBlankToken(line);
    return parent == GetFirstBlankToken(line) ? QString() : parent;
}

int UsedEntries(const AddressBookRecord& book)
{
    // The count is forced into the range of the entry arrays, so loops that use this as their
    // bound stay inside them whatever count a record carries.
    return std::clamp(book.count, 0, kMaxBookEntries);
}

bool IsSelected(std::span<const int> flags, int index)
{
    // Flags may be fewer than the entries; an entry without a flag counts as not selected.
    return size_t(index) < flags.size() && flags[size_t(index)] != 0;
}

QString GroupLine(const QString& name, const QString& parent)
{
    return parent.isEmpty() ? name : name + u' ' + parent;
}

// Appends a group to a display line: two TABs open an empty second field and the member list, one
// TAB only the member list; after that the names are separated by blanks.
QString AppendGroupToLine(const QString& displayLine, const QString& group)
{
    // "Ann" becomes "Ann", two TABs, "Work". A line with one TAB gets one more, and a line that
    // already lists Golf ends in "Golf Work". Counting stops mattering at two, where the member
    // list begins.
    const qsizetype tabs = std::min<qsizetype>(displayLine.count(u'\t'), 2);
    const QString separator = tabs == 0 ? u"\t\t"_s : tabs == 1 ? u"\t"_s : u" "_s;
    return displayLine + separator + group;
}

QString QuotedWhenHoldingComma(const QString& name)
{
    // A comma separates recipients, so a name such as "Sales, Tokyo" is put in quotes; one that
    // already has them is left as it is.
    const bool quoted = name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"');
    return name.contains(u',') && !quoted ? u'"' + name + u'"' : name;
}

// A member as a recipient: the address line alone, or the display name with the address.
QString MemberRecipient(const QString& displayLine, const QString& address, bool bare)
{
    const QString name = TakeTextBeforeTab(displayLine);
    if (bare || name.isEmpty())
        return address;
    return QuotedWhenHoldingComma(name) + u" <"_s + address + u'>';
}

}  // namespace

bool IsValidGroupName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Control characters would end the line or split the fields of the book's file.
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == u' ' || c == u',' || c == u'@' || c.unicode() < 0x20; });
}

int CAdrManeger::GetMemberGroups(const QString& displayLine, QStringList& names)
{
    names = AllMemberTokens(displayLine);
    // Callers get at most kMaxMemberGroups names; further ones stay on the line but are not
    // reported.
    if (names.size() > kMaxMemberGroups)
        names.resize(kMaxMemberGroups);
    return int(names.size());
}

// Compares whole names with regard to case, so "Work" does not match "Workshop". The count
// receives the number of names on the line even when the group is not among them.
bool CAdrManeger::IsGroupMember(const QString& displayLine, const QString& group, int* count)
{
    // All tokens count, so that a group listed beyond the 30th on a hand-edited line can still be
    // found, removed and renamed.
    const QStringList names = AllMemberTokens(displayLine);
    if (count)
        *count = int(names.size());
    return !group.isEmpty() && names.contains(group);
}

// Fills one flag per entry and returns how many were set. Old flags are cleared first, over the
// whole span, so an empty group name leaves them all at 0.
int CAdrManeger::MarkGroupMembers(const AddressBookRecord& book, const QString& group, std::span<int> flags)
{
    std::fill(flags.begin(), flags.end(), 0);
    if (group.isEmpty())
        return 0;
    int members = 0;
    // The span may be shorter than the book; entries beyond it are neither flagged nor counted.
    const int used = std::min(UsedEntries(book), int(flags.size()));
    for (int i = 0; i < used; ++i) {
        if (!book.IsGroupEntry(i) && IsGroupMember(book.display[size_t(i)], group)) {
            flags[size_t(i)] = 1;
            ++members;
        }
    }
    return members;
}

bool CAdrManeger::GroupHasMembers(const AddressBookRecord& book, const QString& group)
{
    if (group.isEmpty())
        return false;
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (!book.IsGroupEntry(i) && IsGroupMember(book.display[size_t(i)], group))
            return true;
    }
    return false;
}

// An empty group name means every address entry of the book, unlike in MarkGroupMembers, where it
// means none.
int CAdrManeger::GetGroupMembers(const AddressBookRecord& book, const QString& group, std::vector<int>& indexes)
{
    indexes.clear();
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (!book.IsGroupEntry(i) && (group.isEmpty() || IsGroupMember(book.display[size_t(i)], group)))
            indexes.push_back(i);
    }
    return int(indexes.size());
}

// An empty parent finds the top-level groups, including one that names itself as parent, because
// ParentNameAt reports no parent for it.
int CAdrManeger::GetChildGroups(const AddressBookRecord& book, const QString& parent, std::vector<int>& indexes)
{
    indexes.clear();
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (book.IsGroupEntry(i) && ParentNameAt(book, i) == parent)
            indexes.push_back(i);
    }
    return int(indexes.size());
}

// With a group name the result is its members. With an empty one, GetGroupMembers first gives
// every address, and those that belong to some group are then taken out.
int CAdrManeger::FindEntriesByAddressLine(const AddressBookRecord& book, const QString& group,
                                          std::vector<int>& indexes)
{
    GetGroupMembers(book, group, indexes);
    if (group.isEmpty())
        std::erase_if(indexes, [&book](int i) { return !AllMemberTokens(book.display[size_t(i)]).isEmpty(); });
    return int(indexes.size());
}

// Finds the groups directly below the given one, or the top-level groups for an empty name. A
// negative limit means no limit; otherwise the first ones in book order are kept.
int CAdrManeger::FindEntriesByNameAndAddress(const AddressBookRecord& book, const QString& group,
                                             std::vector<int>& indexes, int limit)
{
    GetChildGroups(book, group, indexes);
    if (limit >= 0 && indexes.size() > size_t(limit))
        indexes.resize(size_t(limit));
    return int(indexes.size());
}

bool CAdrManeger::GroupExists(const QString& name, const AddressBookRecord& book)
{
    return FindGroupIndex(name, book) >= 0;
}

// If several entries carry the same name, the first in the book is used. An empty name is never
// found, which is how GetParentGroup stops at a top-level group.
int CAdrManeger::FindGroupIndex(const QString& name, const AddressBookRecord& book)
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (book.IsGroupEntry(i) && GroupNameAt(book, i) == name)
            return i;
    }
    return -1;
}

// Succeeds only if the parent has a group entry of its own in this book. Otherwise both results
// are already reset, to an empty name and -1, so callers never see old values.
bool CAdrManeger::GetParentGroup(const AddressBookRecord& book, int index, QString* parentName, int* parentIndex)
{
    if (parentName)
        parentName->clear();
    if (parentIndex)
        *parentIndex = -1;
    if (index < 0 || index >= UsedEntries(book) || !book.IsGroupEntry(index))
        return false;
    const QString parent = ParentNameAt(book, index);
    const int found = FindGroupIndex(parent, book);
    if (found < 0)
        return false;
    if (parentName)
        *parentName = parent;
    if (parentIndex)
        *parentIndex = found;
    return true;
}

// Collects the groups above an entry, topmost first. With "Team Tokyo", "Tokyo Work" and "Work",
// starting from Team, the chain grows to Team, Tokyo, Work and the names come out as Work, Tokyo,
// with 2 returned.
int CAdrManeger::GetGroupAncestors(const AddressBookRecord& book, int index, QStringList* names,
                                   std::vector<int>* indexes)
{
    QStringList foundNames;
    std::vector<int> chain{index};
    QString parent;
    int parentIndex = -1;
    // The chain begins with the group itself, so its size less one is the number of ancestors
    // found.
    for (int step = 0; step < kMaxGroupWalkSteps && int(chain.size()) - 1 < kMaxGroupAncestors; ++step) {
        if (!GetParentGroup(book, chain.back(), &parent, &parentIndex))
            break;
        // If A names B as parent and B names A, the chain is A, B when A turns up again; the walk
        // ends with B as the one ancestor.
        if (std::find(chain.begin(), chain.end(), parentIndex) != chain.end())
            break;  // a cycle of hand-edited parents
        chain.push_back(parentIndex);
        foundNames.prepend(parent);
    }
    // Takes the starting group out again and turns the rest round, so that the indexes stand in
    // the same order as the names, which were put in front one by one.
    chain.erase(chain.begin());
    std::reverse(chain.begin(), chain.end());
    if (names)
        *names = foundNames;
    if (indexes)
        *indexes = chain;
    return int(chain.size());
}

// A group counts as lying within itself, even if the book has no entry for it. Otherwise the
// parents are followed upward; in a cycle the step limit ends the walk.
bool CAdrManeger::IsGroupWithin(const QString& name, const QString& ancestor, const AddressBookRecord& book)
{
    if (name.isEmpty() || ancestor.isEmpty())
        return false;
    if (name == ancestor)
        return true;
    int index = FindGroupIndex(name, book);
    QString parent;
    for (int step = 0; step < kMaxGroupWalkSteps && index >= 0; ++step) {
        // The index is passed by value, so it can take the parent's index from the same call and
        // is ready for the next step.
        if (!GetParentGroup(book, index, &parent, &index))
            return false;
        if (parent == ancestor)
            return true;
    }
    return false;
}

int CAdrManeger::ListGroupNames(const AddressBookRecord& book, QStringList& names, bool limitDepth)
{
    names.clear();
    // The limit applies in book order, before sorting: in a book with too many groups the later
    // entries are left out, not the last ones of the alphabet.
    for (int i = 0; i < UsedEntries(book) && names.size() < kMaxListedGroupNames; ++i) {
        if (!book.IsGroupEntry(i))
            continue;
        // Leaves out groups that already have the greatest number of ancestors the walk reports.
        if (limitDepth && GetGroupAncestors(book, i, nullptr, nullptr) >= kMaxGroupAncestors)
            continue;
        names.append(GroupNameAt(book, i));
    }
    // Names that differ only in case compare as equal, and the stable sort keeps them in book
    // order.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return CompareNoCase(a, b) < 0; });
    return int(names.size());
}

// Adds the group to each selected address that does not list it yet. A full member list costs a
// beep and is skipped, while the remaining entries are still handled.
void CAdrManeger::AddEntriesToGroup(AddressBookRecord& book, std::span<const int> flags, const QString& group)
{
    if (group.isEmpty())
        return;
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (!IsSelected(flags, i) || book.IsGroupEntry(i))
            continue;
        QString& line = book.display[size_t(i)];
        int listed = 0;
        if (IsGroupMember(line, group, &listed))
            continue;
        if (listed >= kMaxMemberGroups) {
            platform::RefusalBeep();
            continue;
        }
        line = AppendGroupToLine(line, group);
    }
}

// Rebuilds the line from its first two fields and the names to keep, which removes every copy of
// the group. Whether anything was removed is told by wasMember, since the rebuilt line can differ
// from the old one in its blanks alone.
QString CAdrManeger::RemoveGroupFromLine(const QString& displayLine, const QString& group, bool* wasMember)
{
    if (wasMember)
        *wasMember = false;
    const QStringList names = AllMemberTokens(displayLine);
    if (names.isEmpty())
        return displayLine;
    QString line = TakeTextBeforeTab(displayLine) + u'\t' + GetSecondTabField(displayLine) + u'\t';
    for (const QString& name : names) {
        if (name == group) {
            if (wasMember)
                *wasMember = true;
            continue;
        }
        line += name + u' ';
    }
    // The trim takes TABs as well as blanks. When "Ann", two TABs and "Work" lose Work, just "Ann"
    // remains, and AppendGroupToLine puts the TABs back when a group is added later.
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    return line;
}

void CAdrManeger::RemoveEntriesFromGroup(AddressBookRecord& book, std::span<const int> flags, const QString& group)
{
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (IsSelected(flags, i) && !book.IsGroupEntry(i))
            book.display[size_t(i)] = RemoveGroupFromLine(book.display[size_t(i)], group);
    }
}

// Renames the group's own entry and its name on every member's line. Groups that name it as their
// parent are not touched here; RenameParentOfChildGroups does that.
bool CAdrManeger::RenameGroup(AddressBookRecord& book, const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty() || newName.isEmpty() || oldName == newName)
        return false;
    bool changed = false;
    for (int i = 0; i < UsedEntries(book); ++i) {
        QString& line = book.display[size_t(i)];
        if (book.IsGroupEntry(i)) {
            if (GetFirstBlankToken(line) == oldName) {
                line = GroupLine(newName, GetSecondBlankToken(line));
                changed = true;
            }
            continue;
        }
        bool wasMember = false;
        // Renaming is removing and appending, so the new name moves to the end: a list of "Work
        // Golf" with Work renamed to Office becomes "Golf Office". Lines that were not members
        // keep their exact text.
        const QString without = RemoveGroupFromLine(line, oldName, &wasMember);
        if (!wasMember)
            continue;
        // A line that already lists the new name keeps one copy of it.
        line = IsGroupMember(without, newName) ? without : AppendGroupToLine(without, newName);
        changed = true;
    }
    return changed;
}

// Compares the second name as written, so a group naming itself is included. After RenameGroup
// turns "Work Work" into "Office Work", this makes it "Office Office", which still counts as top
// level. An empty new name turns the children into top-level groups.
void CAdrManeger::RenameParentOfChildGroups(AddressBookRecord& book, const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty())
        return;
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (book.IsGroupEntry(i) && GetSecondBlankToken(book.display[size_t(i)]) == oldName)
            book.display[size_t(i)] = GroupLine(GroupNameAt(book, i), newName);
    }
}

// Goes by ParentNameAt, so a group that names itself as parent is not moved, unlike in
// RenameParentOfChildGroups. An empty new parent lifts the children to the top level.
void CAdrManeger::MoveChildGroups(AddressBookRecord& book, const QString& oldParent, const QString& newParent)
{
    // An empty old parent would gather every top-level group under the new one.
    if (oldParent.isEmpty())
        return;
    for (int i = 0; i < UsedEntries(book); ++i) {
        if (book.IsGroupEntry(i) && ParentNameAt(book, i) == oldParent)
            book.display[size_t(i)] = GroupLine(GroupNameAt(book, i), newParent);
    }
}

// Replaces whatever parent the entry named; an empty one makes it a top-level group. An index
// outside the book or of an address entry changes nothing.
void CAdrManeger::SetGroupParent(AddressBookRecord& book, int index, const QString& parent)
{
    if (index < 0 || index >= UsedEntries(book) || !book.IsGroupEntry(index))
        return;
    book.display[size_t(index)] = GroupLine(GroupNameAt(book, index), parent);
}

int CAdrManeger::ListGroupMemberAddresses(std::span<const AddressBookRecord> books, const QString& group,
                                          QStringList& addresses, bool bare)
{
    addresses.clear();
    if (group.isEmpty())
        return 0;
    // The first book in which the group has members supplies all of them; a group of the same name
    // in a later book is not merged in. A book that has just the group's entry is passed over.
    const auto book = std::find_if(books.begin(), books.end(),
                                   [&](const AddressBookRecord& b) { return GroupHasMembers(b, group); });
    if (book == books.end())
        return 0;
    for (int i = 0; i < UsedEntries(*book) && addresses.size() < kMaxGroupAddresses; ++i) {
        const QString& address = book->address[size_t(i)];
        // Entries without an address are skipped before the limit counts them.
        if (book->IsGroupEntry(i) || address.isEmpty() || !IsGroupMember(book->display[size_t(i)], group))
            continue;
        addresses.append(MemberRecipient(book->display[size_t(i)], address, bare));
    }
    return int(addresses.size());
}

int CAdrManeger::ExpandGroupName(const QString& group, QStringList& addresses, bool bare)
{
    addresses.clear();
    if (group.isEmpty())
        return 0;
    const std::vector<AddressBookRecord> books = LoadAddressBooks();
    return ListGroupMemberAddresses(books, group, addresses, bare);
}

// Replaces group names among the first count items by their members' addresses and returns the new
// count. A result that does not fit gives -1, with the list unchanged because writing waits until
// the end.
int CAdrManeger::ExpandGroupsInRecipientList(std::span<QString> list, int count, bool bare)
{
    count = std::clamp(count, 0, int(list.size()));
    if (count == 0)
        return 0;
    const std::span<const QString> items = list.first(size_t(count));
    const auto isGroupName = [](const QString& item) { return !item.isEmpty() && !item.contains(u'@'); };
    // Without a group name the books are not loaded, and the list stays as it is, including empty
    // items.
    if (std::none_of(items.begin(), items.end(), isGroupName))
        return count;

    const qsizetype capacity = std::min<qsizetype>(qsizetype(list.size()), kMaxGroupAddresses);
    std::vector<AddressBookRecord> books;
    bool booksLoaded = false;
    QStringList expanded;
    for (const QString& item : items) {
        if (item.isEmpty())
            continue;
        // The item stands for itself unless members are found, so a name no book knows stays in
        // the list.
        QStringList added{item};
        if (isGroupName(item)) {
            // The books are read once for the whole list, not once per group name.
            if (!booksLoaded) {
                books = LoadAddressBooks();
                booksLoaded = true;
            }
            QStringList members;
            if (ListGroupMemberAddresses(books, item, members, bare) > 0) {
                added.clear();
                for (const QString& member : std::as_const(members)) {
                    // Members the caller's list already contains are not added again. If that
                    // applies to all of them, the group name simply disappears.
                    if (!IsAddressInList(items, member))
                        added.append(member);
                }
            }
        }
        // With 10 slots, 9 filled and a group adding 3, the sum of 12 exceeds the capacity and
        // nothing is written.
        if (expanded.size() + added.size() > capacity)
            return -1;
        expanded += added;
    }
    // Items of the old list beyond the new count would be stale: they are cleared.
    const int end = std::max(count, int(expanded.size()));
    // items looks at the same strings as list, so writing must not begin before the loop above has
    // read them all.
    for (int i = 0; i < end; ++i)
        list[size_t(i)] = i < expanded.size() ? expanded.at(i) : QString();
    return int(expanded.size());
}
