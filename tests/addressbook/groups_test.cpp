// Groups inside a book: group names, member lists on the members' display lines, the tree of
// parents (also when a hand-edited book makes it cyclic), renaming and moving, and group names
// expanded into their members' addresses, from books in memory and from book files.

#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "platform/beep.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "support/beep_counter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds small address books from rows of this type, runs the CAdrManeger group functions on them
// and compares the display lines, indexes or addresses that come back. A row's position in its
// list is its index in the book, so the literal indexes in the checks hold only while the rows
// keep their order. All group data sits in the display line: a person's line holds name, TAB,
// second field, TAB and the group names with blanks between them, while a group's line holds its
// own name and, after a blank, its parent's. The fixture near the end writes the same rows to
// files for the functions that take no book but look in the address folder.
struct Entry {
    QString display;
    QString address;  // "\t" for a group entry
    QString memo;
};

// Each entry goes in at the current count, which is raised only afterwards, so the list order
// becomes the book order. The arrays are filled without a length check: the list must fit the
// record.
AddressBookRecord Book(const QString& name, const std::vector<Entry>& entries)
{
    AddressBookRecord book;
    book.name = name;
    for (const Entry& entry : entries) {
        book.display[size_t(book.count)] = entry.display;
        book.address[size_t(book.count)] = entry.address;
        book.memo[size_t(book.count)] = entry.memo;
        ++book.count;
    }
    return book;
}

// Takes the whole display line, not just a name: "L1 L0" makes a group L1 under the parent L0, and
// a single word makes a top-level group.
Entry Group(const QString& displayLine)
{
    return {displayLine, u"\t"_s, QString()};
}

// Both ends are included: GroupList(1, 3) gives "g1 g2 g3", with one blank between names and none
// at the ends.
QString GroupList(int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << u"g"_s + QString::number(i);
    return names.join(u' ');
}

TEST(GroupName, ValidNames)
{
    struct Row {
        QString name;
        bool valid;
    };
    // A blank separates names in a member list and a group from its parent, and an at sign marks a
    // recipient item as an address, so a name holding either could not be read back as one group.
    const Row rows[] = {
        {u"友人"_s, true},
        {u"team-A_2"_s, true},
        {u"ｸﾞﾙｰﾌﾟ"_s, true},
        {u"仕事　関係"_s, true},  // an ideographic space is no blank of the member list
        {QString(), false},
        {u"a b"_s, false},
        {u"a,b"_s, false},
        {u"a@b"_s, false},
        // These would split the book's fields or lines.
        {u"a\tb"_s, false},
        {u"a\r\nb"_s, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsValidGroupName(row.name), row.valid) << row.name.toStdString();
}

TEST(MemberList, ReadFromTheDisplayLine)
{
    struct Row {
        const char* what;
        QString line;
        QStringList groups;
    };
    // Groups begin after the second TAB. With one TAB only, 友人 is the second field and not a
    // group, so the last row expects an empty list.
    const Row rows[] = {
        {"bare name", u"山田 太郎"_s, {}},
        {"two groups", u"山田 太郎\t\t友人 仕事"_s, {u"友人"_s, u"仕事"_s}},
        {"runs of blanks", u"山田\t\t  友人   仕事  "_s, {u"友人"_s, u"仕事"_s}},
        {"second field kept apart", u"山田\tsecond\t友人"_s, {u"友人"_s}},
        {"one TAB only", u"山田\t友人"_s, {}},
    };
    for (const Row& row : rows) {
        // The list starts with a leftover name, so the rows without groups pass only if the
        // function empties the list itself.
        QStringList names{u"stale"_s};
        EXPECT_EQ(CAdrManeger::GetMemberGroups(row.line, names), row.groups.size()) << row.what;
        EXPECT_EQ(names, row.groups) << row.what;
    }

    // A hand-edited line with 40 groups: 30 are listed, yet the 35th is still a member.
    const QString crowded = u"山田\t\t"_s + GroupList(1, 40);
    QStringList names;
    // The returned number is that of the names listed, which stops at kMaxMemberGroups, not that
    // of the names on the line.
    EXPECT_EQ(CAdrManeger::GetMemberGroups(crowded, names), kMaxMemberGroups);
    int count = 0;
    EXPECT_TRUE(CAdrManeger::IsGroupMember(crowded, u"g35"_s, &count));
    // The count covers every name on the line, also those after the match: 40 here although g35
    // was found earlier. AddEntriesToGroup and its limit of 30 are tested below.
    EXPECT_EQ(count, 40);
    EXPECT_FALSE(CAdrManeger::IsGroupMember(crowded, u"g"_s, &count));  // no prefix match
    EXPECT_FALSE(CAdrManeger::IsGroupMember(crowded, QString(), &count));
    EXPECT_FALSE(CAdrManeger::IsGroupMember(u"山田\t\tG1"_s, u"g1"_s));  // case-sensitive
}

TEST(MemberList, AddingSelectedEntries)
{
    const BeepCounter counter;
    AddressBookRecord book = Book(u"常用アドレス"_s, {
                                                         {u"山田 太郎"_s, u"taro@example.jp"_s, {}},
                                                         {u"Alice\t\t仕事"_s, u"alice@example.com"_s, {}},
                                                         {u"鈴木\tsecond"_s, u"suzuki@example.jp"_s, {}},
                                                         {u"既に\t\t友人"_s, u"kini@example.jp"_s, {}},
                                                         Group(u"仕事"_s),
                                                         {u"満員\t\t"_s + GroupList(1, 30), u"full@example.jp"_s, {}},
                                                         {u"選ばれない"_s, u"no@example.jp"_s, {}},
                                                     });
    // One flag per entry, in book order. The last entry would be a fitting member, but its 0 keeps
    // it out.
    const std::vector<int> flags{1, 1, 1, 1, 1, 1, 0};
    CAdrManeger::AddEntriesToGroup(book, flags, u"友人"_s);
    // A bare name gets two TABs, because the empty second field between them must be there for the
    // group to stand in third place.
    EXPECT_EQ(book.display[0], u"山田 太郎\t\t友人"_s);
    EXPECT_EQ(book.display[1], u"Alice\t\t仕事 友人"_s);
    // The line has its second field already, so a single TAB is added before the group.
    EXPECT_EQ(book.display[2], u"鈴木\tsecond\t友人"_s);
    // Joining a group twice changes nothing and, by the count of beeps below, makes no sound.
    EXPECT_EQ(book.display[3], u"既に\t\t友人"_s);
    EXPECT_EQ(book.display[4], u"仕事"_s);  // a group entry is never a member
    // The line holds the full 30 names, so the new one is refused and the line stays exactly as it
    // was.
    EXPECT_EQ(book.display[5], u"満員\t\t"_s + GroupList(1, 30));
    EXPECT_EQ(book.display[6], u"選ばれない"_s);
    EXPECT_EQ(beeps, 1);  // the entry with 30 groups

    // Joining a second group appends it after a blank.
    CAdrManeger::AddEntriesToGroup(book, flags, u"同窓会"_s);
    EXPECT_EQ(book.display[0], u"山田 太郎\t\t友人 同窓会"_s);
}

TEST(MemberList, RemovingAGroupFromALine)
{
    struct Row {
        const char* what;
        QString line;
        QString group;
        QString result;
        bool wasMember;
    };
    // The line is rebuilt from its parts, which shows even where nothing is removed: "A  B" comes
    // back as "A B". Each copy of the name is taken out, and when no group is left the TABs before
    // the list go too, while a second field stays with its one TAB.
    const Row rows[] = {
        {"only group gives the bare name", u"山田\t\t友人"_s, u"友人"_s, u"山田"_s, true},
        {"middle group", u"山田\t\tA B C"_s, u"B"_s, u"山田\t\tA C"_s, true},
        {"second field stays", u"山田\tsecond\t友人"_s, u"友人"_s, u"山田\tsecond"_s, true},
        {"not a member", u"山田\t\tA  B"_s, u"X"_s, u"山田\t\tA B"_s, false},
        {"no member list", u"山田"_s, u"A"_s, u"山田"_s, false},
        {"listed twice", u"山田\t\tA B A"_s, u"A"_s, u"山田\t\tB"_s, true},
        // The groups after the 30th of a hand-edited line are not lost.
        {"40 groups", u"山田\t\t"_s + GroupList(1, 40), u"g35"_s,
         u"山田\t\t"_s + GroupList(1, 34) + u' ' + GroupList(36, 40), true},
    };
    for (const Row& row : rows) {
        // Starts as the opposite of the expected answer, so a function that left the flag
        // unwritten would fail every row.
        bool wasMember = !row.wasMember;
        EXPECT_EQ(CAdrManeger::RemoveGroupFromLine(row.line, row.group, &wasMember), row.result) << row.what;
        EXPECT_EQ(wasMember, row.wasMember) << row.what;
    }

    AddressBookRecord book = Book(u"b"_s, {{u"a\t\tX Y"_s, u"a@example.jp"_s, {}},
                                           {u"b\t\tX"_s, u"b@example.jp"_s, {}},
                                           {u"c\t\tX"_s, u"c@example.jp"_s, {}}});
    // The third entry is in X as well, but its flag is 0, so membership alone does not get it
    // removed.
    CAdrManeger::RemoveEntriesFromGroup(book, std::vector<int>{1, 1, 0}, u"X"_s);
    EXPECT_EQ(book.display[0], u"a\t\tY"_s);
    EXPECT_EQ(book.display[1], u"b"_s);
    EXPECT_EQ(book.display[2], u"c\t\tX"_s);
}

// Rows that tell membership from look-alikes: 営業 is a group entry in row 0, the parent of 営業部 in
// row 3 and a member list's name in rows 1, 4 and 5. Row 2 belongs to no group, and row 5 is a
// member without an address.
AddressBookRecord MembersBook()
{
    return Book(u"仕事"_s, {
                               Group(u"営業"_s),
                               {u"佐藤\t\t営業"_s, u"sato@example.jp"_s, {}},
                               {u"ｻﾄｳ"_s, u"sato2@example.jp"_s, {}},
                               Group(u"営業部 営業"_s),
                               {u"田中\t\t経理 営業"_s, u"tanaka@example.jp"_s, {}},
                               {u"空\t\t営業"_s, QString(), {}},
                           });
}

TEST(GroupMembers, MarkedListedAndCounted)
{
    const AddressBookRecord book = MembersBook();
    // Filled with 7 so that slots the call does not write would show. The comparison reads seven
    // flags for six entries: the last 0 proves that slots past the end of the book are cleared as
    // well.
    std::vector<int> flags(size_t(kMaxBookEntries), 7);
    EXPECT_EQ(CAdrManeger::MarkGroupMembers(book, u"営業"_s, flags), 3);
    EXPECT_EQ(std::vector<int>(flags.begin(), flags.begin() + 7), (std::vector<int>{0, 1, 0, 0, 1, 1, 0}));
    // An empty group name marks nobody here, whereas GetGroupMembers below takes it to mean every
    // address entry.
    EXPECT_EQ(CAdrManeger::MarkGroupMembers(book, QString(), flags), 0);
    EXPECT_EQ(CAdrManeger::MarkGroupMembers(AddressBookRecord(), u"営業"_s, flags), 0);

    // 経理 has no group entry in this book. Its only trace is the member list of row 4, and that is
    // enough to have members.
    EXPECT_TRUE(CAdrManeger::GroupHasMembers(book, u"経理"_s));
    // 営業部 exists as a group but stands in no member list; having a parent does not make it a
    // member or give it one.
    EXPECT_FALSE(CAdrManeger::GroupHasMembers(book, u"営業部"_s));

    std::vector<int> indexes;
    EXPECT_EQ(CAdrManeger::GetGroupMembers(book, u"営業"_s, indexes), 3);
    EXPECT_EQ(indexes, (std::vector<int>{1, 4, 5}));
    // Row 2, in no group, and row 5, with an empty address, both count; only the group entries in
    // rows 0 and 3 are left out.
    EXPECT_EQ(CAdrManeger::GetGroupMembers(book, QString(), indexes), 4);  // every address entry
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 4, 5}));
}

// A tree of six levels L0 to L5 (rows out of order), a side branch, a group whose parent is missing
// and one member.
AddressBookRecord DeepBook()
{
    // The checks below use these row indexes: L3 is 0, L0 is 1, L1 is 2, L2 is 3, L4 is 4, L5 is
    // 5, side is 6, orphan is 7 and member is 8. L3 stands before its own parent, so a walk cannot
    // rely on parents coming first.
    return Book(u"深い"_s, {Group(u"L3 L2"_s),
                            Group(u"L0"_s),
                            Group(u"L1 L0"_s),
                            Group(u"L2 L1"_s),
                            Group(u"L4 L3"_s),
                            Group(u"L5 L4"_s),
                            Group(u"side L0"_s),
                            Group(u"orphan missing"_s),
                            {u"member\t\tL5"_s, u"m@example.jp"_s, {}}});
}

TEST(GroupTree, ParentsChildrenAndAncestors)
{
    const AddressBookRecord book = DeepBook();
    std::vector<int> indexes;
    // An empty name asks for the top-level groups. Only L0 is one: orphan still names a parent,
    // though no such group exists, and so is not counted as top level.
    EXPECT_EQ(CAdrManeger::GetChildGroups(book, QString(), indexes), 1);
    EXPECT_EQ(indexes, std::vector<int>{1});
    EXPECT_EQ(CAdrManeger::GetChildGroups(book, u"L0"_s, indexes), 2);
    EXPECT_EQ(indexes, (std::vector<int>{2, 6}));

    EXPECT_EQ(CAdrManeger::FindGroupIndex(u"L4"_s, book), 4);
    EXPECT_EQ(CAdrManeger::FindGroupIndex(u"member"_s, book), -1);  // an address entry
    EXPECT_EQ(CAdrManeger::FindGroupIndex(QString(), book), -1);
    EXPECT_TRUE(CAdrManeger::GroupExists(u"side"_s, book));
    EXPECT_FALSE(CAdrManeger::GroupExists(u"l0"_s, book));

    QString parent;
    int parentIndex = 0;
    EXPECT_TRUE(CAdrManeger::GetParentGroup(book, 0, &parent, &parentIndex));
    EXPECT_EQ(parent, u"L2"_s);
    EXPECT_EQ(parentIndex, 3);
    EXPECT_FALSE(CAdrManeger::GetParentGroup(book, 1, &parent, &parentIndex));  // top level
    EXPECT_FALSE(CAdrManeger::GetParentGroup(book, 7, &parent, &parentIndex));  // parent missing
    EXPECT_FALSE(CAdrManeger::GetParentGroup(book, 8, &parent, &parentIndex));  // address entry
    EXPECT_FALSE(CAdrManeger::GetParentGroup(book, 99, &parent, &parentIndex));
    // After the failed lookups the index reads -1 and no longer the 3 left by the successful one,
    // so a caller can test either the result or the index.
    EXPECT_EQ(parentIndex, -1);

    QStringList names;
    // L5 leads up through L4, L3, L2 and L1 to L0, and the lists come back with the topmost first.
    // Names and indexes run in parallel: L3, fourth in the list, is row 0. The group itself is not
    // among its ancestors.
    EXPECT_EQ(CAdrManeger::GetGroupAncestors(book, 5, &names, &indexes), 5);
    EXPECT_EQ(names, (QStringList{u"L0"_s, u"L1"_s, u"L2"_s, u"L3"_s, u"L4"_s}));
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 0, 4}));
    // Both output pointers may be null when only the number of ancestors is wanted.
    EXPECT_EQ(CAdrManeger::GetGroupAncestors(book, 1, nullptr, nullptr), 0);

    struct Within {
        QString name;
        QString ancestor;
        bool within;
    };
    // A group counts as within itself, which lets one call also rule out a group as its own new
    // parent. An empty name on either side gives false, so the top level is not treated as an
    // ancestor.
    for (const Within& row :
         {Within{u"L5"_s, u"L0"_s, true}, Within{u"L5"_s, u"L5"_s, true}, Within{u"side"_s, u"L1"_s, false},
          Within{u"L0"_s, u"L5"_s, false}, Within{u"L5"_s, QString(), false}, Within{QString(), u"L0"_s, false}})
        EXPECT_EQ(CAdrManeger::IsGroupWithin(row.name, row.ancestor, book), row.within)
            << row.name.toStdString() << " in " << row.ancestor.toStdString();
}

TEST(GroupTree, ParentListsLeaveOutTheDeepestGroupsAndSortIgnoringCase)
{
    QStringList names;
    // L5 has five ancestors, so a group under it would be on a seventh level.
    EXPECT_EQ(CAdrManeger::ListGroupNames(DeepBook(), names, true), 7);
    EXPECT_FALSE(names.contains(u"L5"_s));
    // The book has eight groups. With the last argument true only L5 drops out, which gives 7;
    // with false all 8 come back, orphan included.
    EXPECT_EQ(CAdrManeger::ListGroupNames(DeepBook(), names, false), 8);

    const AddressBookRecord mixed = Book(u"b"_s, {Group(u"beta"_s), Group(u"Alpha"_s), Group(u"_x"_s),
                                                  Group(u"gamma"_s), Group(u"友人"_s), Group(u"Delta"_s)});
    CAdrManeger::ListGroupNames(mixed, names, true);
    // By character code the underscore (0x5F) lies after "A" (0x41) but before "a" (0x61), so its
    // place at the front fits a comparison of letters in lower case.
    EXPECT_EQ(names, (QStringList{u"_x"_s, u"Alpha"_s, u"beta"_s, u"Delta"_s, u"gamma"_s, u"友人"_s}));

    std::vector<Entry> many;
    // Numbers are padded to two digits so that alphabetical order equals number order, and they
    // run downwards so that book order and sorted order differ.
    for (int i = 40; i > 0; --i)
        many.push_back(Group(u"g"_s + QString::number(i).rightJustified(2, u'0')));
    // The limit is applied in book order and the sorting comes after it. Sorting first would have
    // kept g01 to g30 instead.
    EXPECT_EQ(CAdrManeger::ListGroupNames(Book(u"b"_s, many), names, false), kMaxListedGroupNames);
    EXPECT_EQ(names.first(), u"g11"_s);  // the first 30 in book order: g40 down to g11
    EXPECT_EQ(names.last(), u"g40"_s);
}

TEST(GroupTree, HandEditedCyclesEndTheWalks)
{
    // A and B name each other; S names itself; C hangs under the cycle.
    const AddressBookRecord book = Book(
        u"壊れた"_s,
        {Group(u"A B"_s), Group(u"B A"_s), Group(u"S S"_s), Group(u"C A"_s), {u"x\t\tA"_s, u"x@example.jp"_s, {}}});
    QStringList names;
    std::vector<int> indexes;
    // C leads to A and A to B; B names A, which was already met, so the walk ends with two
    // ancestors, listed from the top as B, A.
    EXPECT_EQ(CAdrManeger::GetGroupAncestors(book, 3, &names, &indexes), 2);
    EXPECT_EQ(names, (QStringList{u"B"_s, u"A"_s}));
    // Starting at A, the walk meets B and then A again. The starting group counts as met, so it
    // does not turn up among its own ancestors.
    EXPECT_EQ(CAdrManeger::GetGroupAncestors(book, 0, &names, &indexes), 1);
    EXPECT_TRUE(CAdrManeger::IsGroupWithin(u"C"_s, u"B"_s, book));
    // Going up from A reaches only B, so the answer is false, and it comes although the chain has
    // no top.
    EXPECT_FALSE(CAdrManeger::IsGroupWithin(u"A"_s, u"C"_s, book));
    EXPECT_FALSE(CAdrManeger::IsGroupWithin(u"A"_s, u"S"_s, book));
    EXPECT_EQ(CAdrManeger::ListGroupNames(book, names, true), 4);

    // A group that names itself is a top-level group, with no parent.
    EXPECT_FALSE(CAdrManeger::GetParentGroup(book, 2, nullptr, nullptr));
    // Only S is top level. A and B each name another group that exists, so neither is a root, and
    // a tree built from the roots does not show them.
    EXPECT_EQ(CAdrManeger::GetChildGroups(book, QString(), indexes), 1);
    EXPECT_EQ(indexes, std::vector<int>{2});
    // S is not listed as its own child, otherwise code that goes down from parent to child would
    // come back to S without end.
    EXPECT_EQ(CAdrManeger::GetChildGroups(book, u"S"_s, indexes), 0);

    // Expanding never walks the tree: the cycle's members come out once.
    QStringList addresses;
    EXPECT_EQ(CAdrManeger::ListGroupMemberAddresses(std::span(&book, 1), u"A"_s, addresses, true), 1);
}

TEST(GroupTree, RenamingMovingAndSettingParents)
{
    AddressBookRecord book = Book(u"b"_s, {Group(u"旧 親"_s),
                                           Group(u"親"_s),
                                           Group(u"子 旧"_s),
                                           {u"a\t\t旧 他"_s, u"a@example.jp"_s, {}},
                                           {u"b\tsecond\t旧"_s, u"b@example.jp"_s, {}},
                                           {u"c\t\t旧 新"_s, u"c@example.jp"_s, {}},
                                           {u"d\t\t他"_s, u"d@example.jp"_s, {}}});
    // An unchanged name, an empty old name and a group that is not in the book are each refused
    // with false.
    EXPECT_FALSE(CAdrManeger::RenameGroup(book, u"旧"_s, u"旧"_s));
    EXPECT_FALSE(CAdrManeger::RenameGroup(book, QString(), u"新"_s));
    EXPECT_FALSE(CAdrManeger::RenameGroup(book, u"無い"_s, u"新"_s));
    EXPECT_TRUE(CAdrManeger::RenameGroup(book, u"旧"_s, u"新"_s));
    // The children's parent names have a call of their own. The checks below look at the result of
    // both calls: the group's entry, the member lists and the child 子.
    CAdrManeger::RenameParentOfChildGroups(book, u"旧"_s, u"新"_s);
    EXPECT_EQ(book.display[0], u"新 親"_s);
    EXPECT_EQ(book.display[2], u"子 新"_s);
    // The new name goes to the end of the list and not into the old one's place: "旧 他" becomes "他
    // 新".
    EXPECT_EQ(book.display[3], u"a\t\t他 新"_s);
    EXPECT_EQ(book.display[4], u"b\tsecond\t新"_s);
    EXPECT_EQ(book.display[5], u"c\t\t新"_s);  // listed the new name already: one copy stays
    EXPECT_EQ(book.display[6], u"d\t\t他"_s);

    // Deleting 新 moves its child up to 新's parent, then to the top level.
    CAdrManeger::MoveChildGroups(book, u"新"_s, u"親"_s);
    EXPECT_EQ(book.display[2], u"子 親"_s);
    // By now both 新 and 子 are under 親, so this one call lifts two groups. With an empty target the
    // blank and the parent's name are dropped from the line.
    CAdrManeger::MoveChildGroups(book, u"親"_s, QString());
    EXPECT_EQ(book.display[0], u"新"_s);
    EXPECT_EQ(book.display[2], u"子"_s);
    CAdrManeger::MoveChildGroups(book, QString(), u"親"_s);  // would gather every top-level group
    EXPECT_EQ(book.display[1], u"親"_s);

    // The entry is chosen by index, not by name. Setting the parent replaces what follows the
    // group's name, and an empty parent takes it away again.
    CAdrManeger::SetGroupParent(book, 2, u"新"_s);
    EXPECT_EQ(book.display[2], u"子 新"_s);
    CAdrManeger::SetGroupParent(book, 2, QString());
    EXPECT_EQ(book.display[2], u"子"_s);
    CAdrManeger::SetGroupParent(book, 3, u"新"_s);  // an address entry is left alone
    EXPECT_EQ(book.display[3], u"a\t\t他 新"_s);
}

TEST(GroupAddresses, FromTheFirstBookWithMembers)
{
    // The first book has the group's entry but no member, so the search goes on to the second. The
    // third has a member too, but is not used once the second has given some.
    const std::vector<AddressBookRecord> books{
        Book(u"一"_s, {Group(u"友人"_s), {u"ungrouped"_s, u"u@example.jp"_s, {}}}),
        Book(u"二"_s, {{u"山田, 太郎\t\t友人"_s, u"taro@example.jp"_s, {}},
                       {u"\"鈴木, 花子\"\t\t友人"_s, u"hanako@example.jp"_s, {}},
                       {u"\t\t友人"_s, u"noname@example.jp"_s, {}},
                       {u"空\t\t友人"_s, QString(), {}},
                       {u"Bob\t\t友人"_s, u"bob@example.com"_s, {}}}),
        Book(u"三"_s, {{u"other\t\t友人"_s, u"other@example.jp"_s, {}}}),
    };
    QStringList addresses;
    // Five entries are members, but 空 has no address and is left out.
    EXPECT_EQ(CAdrManeger::ListGroupMemberAddresses(books, u"友人"_s, addresses, false), 4);
    // A display name with a comma is put in quotes, since the comma would otherwise split the
    // recipient; one that has quotes already gets no second pair. An entry without a name gives
    // the bare address, and a plain name such as Bob needs no quotes.
    EXPECT_EQ(addresses, (QStringList{u"\"山田, 太郎\" <taro@example.jp>"_s, u"\"鈴木, 花子\" <hanako@example.jp>"_s,
                                      u"noname@example.jp"_s, u"Bob <bob@example.com>"_s}));
    // With the last argument true the same four members come back as bare addresses.
    EXPECT_EQ(CAdrManeger::ListGroupMemberAddresses(books, u"友人"_s, addresses, true), 4);
    EXPECT_EQ(addresses.first(), u"taro@example.jp"_s);
    EXPECT_EQ(CAdrManeger::ListGroupMemberAddresses(books, QString(), addresses, false), 0);
    EXPECT_EQ(CAdrManeger::ListGroupMemberAddresses({}, u"友人"_s, addresses, false), 0);
    EXPECT_EQ(CAdrManeger::ListGroupMemberAddresses(books, u"無い"_s, addresses, false), 0);
    // The list had four addresses after the successful calls, so finding nothing must also empty
    // it.
    EXPECT_TRUE(addresses.isEmpty());

    std::vector<Entry> crowd;
    for (int i = 0; i < 250; ++i)
        crowd.push_back({u"n\t\t大勢"_s, u"p"_s + QString::number(i) + u"@example.jp"_s, {}});
    const AddressBookRecord big = Book(u"大"_s, crowd);
    EXPECT_EQ(CAdrManeger::ListGroupMemberAddresses(std::span(&big, 1), u"大勢"_s, addresses, true),
              kMaxGroupAddresses);
    // Of the members p0 to p249 the first 200 in book order are kept, so the last one is p199.
    EXPECT_EQ(addresses.last(), u"p199@example.jp"_s);
}

// An address folder of UTF-16LE book files written here, not by the code under test.
class GroupFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The book's file name is joined directly to this path, so the slash at its end is needed.
        DataFolders.addressFolder = folder_.path() + u'/';
    }

    // Writes three lines per entry, in the order display, address, memo, each ended by CR LF. An
    // empty memo still takes its line, as the reader could not tell where the next entry begins
    // without it. The name is given without the extension.
    void WriteBook(const QString& name, const std::vector<Entry>& entries)
    {
        QString text;
        for (const Entry& entry : entries)
            text += entry.display + u"\r\n"_s + entry.address + u"\r\n"_s + entry.memo + u"\r\n"_s;
        QByteArray bytes;
        // Each UTF-16 unit goes out with its low byte first, whatever the byte order of the
        // machine. No byte order mark is put in front.
        for (QChar c : std::as_const(text)) {
            bytes.append(char(c.unicode() & 0xff));
            bytes.append(char(c.unicode() >> 8));
        }
        WriteAll(DataFolders.addressFolder + name + u".adr"_s, bytes);
    }

    // Built before SetUp runs, so it is handed the folder paths before the test's own path goes
    // in. Declared ahead of folder_, it is destroyed after it.
    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    QTemporaryDir folder_;
};

TEST_F(GroupFiles, GroupNameExpandsFromTheFirstBookThatHasMembers)
{
    WriteBook(u"あ"_s, {Group(u"同窓会"_s)});
    WriteBook(u"い"_s, {{u"佐藤 一郎\t\t同窓会"_s, u"ichiro@example.jp"_s, u"$#2$#幹事"_s}});
    WriteBook(u"う"_s, {{u"伊藤\t\t同窓会"_s, u"ito@example.jp"_s, {}}});
    QStringList addresses;
    // The first file has only the group's entry and the third has a member as well, so a result of
    // 1 with 佐藤's address means that the second file alone was used.
    EXPECT_EQ(CAdrManeger::ExpandGroupName(u"同窓会"_s, addresses, false), 1);
    EXPECT_EQ(addresses, QStringList{u"佐藤 一郎 <ichiro@example.jp>"_s});
    EXPECT_EQ(CAdrManeger::ExpandGroupName(QString(), addresses, false), 0);
}

TEST_F(GroupFiles, RecipientListsExpandTheirGroupNames)
{
    WriteBook(u"常用アドレス"_s, {Group(u"友人"_s),
                                  {u"山田\t\t友人 全員"_s, u"yamada@example.jp"_s, {}},
                                  {u"Carol\t\t友人"_s, u"carol@example.com"_s, {}},
                                  {u"Dan\t\t全員"_s, u"dan@example.com"_s, {}}});
    // The expansion is written back into this array, so it needs spare slots. Five items are
    // filled in and the other five start as empty strings.
    std::array<QString, 10> list{u"carol@example.com"_s, QString(), u"友人"_s, u"知らない"_s, u"全員"_s};

    // Every item holds an at sign: nothing to expand, the count comes back.
    std::array<QString, 3> plain{u"a@example.jp"_s, QString(), u"b@example.jp"_s};
    EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(plain, 3, false), 3);
    // With nothing to expand the list is left as it is, empty item included. Only a list that is
    // rebuilt loses its empty items.
    EXPECT_EQ(plain[1], QString());
    EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(plain, 0, false), 0);

    // Carol is in the list already; the unknown name stays; the empty item goes; 山田 is in the
    // list passed in only as a member of a group, so both groups add him.
    EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(list, 5, false), 5);
    EXPECT_EQ(QStringList(list.begin(), list.begin() + 6),
              (QStringList{u"carol@example.com"_s, u"山田 <yamada@example.jp>"_s, u"知らない"_s,
                           u"山田 <yamada@example.jp>"_s, u"Dan <dan@example.com>"_s, QString()}));

    std::array<QString, 2> bare{u"友人"_s};
    // One group name grows into two addresses and fills the array exactly; using the last slot is
    // allowed.
    EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(bare, 1, true), 2);
    EXPECT_EQ(bare[0], u"yamada@example.jp"_s);
    EXPECT_EQ(bare[1], u"carol@example.com"_s);
}

TEST_F(GroupFiles, ExpansionBeyondTwoHundredIsRefusedAndTheListKept)
{
    std::vector<Entry> members;
    // 199 members in one group leave room for exactly one more item in a list of 200.
    for (int i = 0; i < 199; ++i)
        members.push_back({u"\t\t大勢"_s, u"m"_s + QString::number(i) + u"@example.jp"_s, {}});
    members.push_back({u"\t\t二人"_s, u"x@example.jp"_s, {}});
    members.push_back({u"\t\t二人"_s, u"y@example.jp"_s, {}});
    WriteBook(u"大勢"_s, members);

    std::vector<QString> list(kMaxGroupAddresses, QString());
    list[0] = u"大勢"_s;
    list[1] = u"solo@example.jp"_s;
    EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(list, 2, true), 200);  // 199 + 1: fits
    // The group's members take slots 0 to 198, in the place of its name, and solo moves from slot
    // 1 to slot 199.
    EXPECT_EQ(list[198], u"m198@example.jp"_s);
    EXPECT_EQ(list[199], u"solo@example.jp"_s);

    for (const QString& second : {u"二人"_s, u"solo@example.jp"_s}) {
        std::vector<QString> full(kMaxGroupAddresses, QString());
        full[0] = u"大勢"_s;
        full[1] = u"one@example.jp"_s;
        full[2] = second;  // 201 items either way
        const std::vector<QString> before = full;
        EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(full, 3, true), -1) << second.toStdString();
        // Refusal is all or nothing: the whole list must equal its copy, with the group name 大勢
        // still in slot 0 and not partly expanded.
        EXPECT_EQ(full, before);
    }

    // A caller's smaller list is its limit.
    std::array<QString, 2> small{u"二人"_s, u"z@example.jp"_s};
    // 二人 gives two addresses and z is a third, for two slots.
    EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(small, 2, true), -1);
    EXPECT_EQ(small[0], u"二人"_s);
}

TEST_F(GroupFiles, HostileBooksExpandFinitely)
{
    // A cycle of parents, a self-parented group, and one entry in 40 groups; 40 group names in one
    // list read the books once and expand each name.
    QStringList groups;
    for (int i = 1; i <= 40; ++i)
        groups << u"g"_s + QString::number(i);
    // Only g1 to g3 have group entries here; the other names exist solely in the member list, and
    // they expand as well. The list runs past the 30 names that GetMemberGroups returns, so g31 to
    // g40 show that expansion does not stop there.
    WriteBook(u"壊れた"_s, {Group(u"g1 g2"_s),
                            Group(u"g2 g1"_s),
                            Group(u"g3 g3"_s),
                            {u"全部\t\t"_s + groups.join(u' '), u"all@example.jp"_s, {}}});
    std::vector<QString> list(kMaxGroupAddresses, QString());
    std::copy(groups.begin(), groups.end(), list.begin());
    // Each of the 40 names gives the same single address. Repeats are left out only against
    // addresses in the list passed in, so all 40 copies stay.
    EXPECT_EQ(CAdrManeger::ExpandGroupsInRecipientList(list, 40, false), 40);
    EXPECT_EQ(list[0], u"全部 <all@example.jp>"_s);
    EXPECT_EQ(list[39], u"全部 <all@example.jp>"_s);
}

}  // namespace
