// The address index: which entries become rows and in what order, the look-ups that receiving,
// listing, replying, the rules and the composer make, the settings that switch the index off, and
// adding a few entries to a built index.

#include "addressbook/address_index.h"
#include "addressbook/adr_maneger.h"

#include "address_index_books.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every setting the index reads, with all the users of the index on and the optional rewrites off.
class AddressIndexTest : public ::testing::Test {
protected:
    ScopedSetting<int> autoComplete_{EnAutoComplete, 1};
    ScopedSetting<int> nameComplete_{NameComplete, 0};
    ScopedSetting<int> caseSense_{CaseSenseComplete, 0};
    ScopedSetting<int> mlist_{UseAdrNameForMlist, 1};
    ScopedSetting<int> mlistAlways_{UseAdrNameForMlistAlways, 0};
    ScopedSetting<int> reply_{UseAdrNameForReply, 1};
    ScopedSetting<int> replyAlways_{UseAdrNameForReplyAlways, 0};
    ScopedSetting<int> spam_{SpamCheckAdrb, 1};
    ScopedSetting<int> senderGroup_{EnSenderGroup, 1};
    // Declared after the settings, so it is constructed once they hold the values above and
    // destroyed before any of them. gtest makes a new fixture for each test, so each starts with a
    // manager that has built nothing.
    CAdrManeger manager_;
};

// Two books that both know taro and hanako: the first without preference marks (and hanako's row
// without a name), the second with a "*disp*" row and a "*reply*" row for taro; a group entry,
// an empty address and two bare domains that are no rows of anybody's name.
std::vector<AddressBookRecord> TwoBooks()
{
    // Ten entries that give eight rows: the group entry and the blank address drop out of the
    // first book, and the second keeps all five. Later tests rely on these counts (8 rows from
    // both books, 3 from the first alone), so an entry added here changes their expectations.
    std::vector<AddressBookRecord> books;
    // The display line holds the name, two tabs and the member list: the first entry gives the
    // name "山田 太郎" and the members "取引先 友人". The spaces around its address are there to be
    // trimmed. The group entry is told by the lone tab in its address line.
    books.push_back(MakeBook(u"常用アドレス"_s, {
                                                    {u"山田 太郎\t\t取引先 友人"_s, u" taro@example.jp "_s, {}},
                                                    {u"\t\t社内"_s, u"hanako@example.jp"_s, {}},
                                                    {u"営業部"_s, u"\t"_s, u"$#2$#営業"_s},
                                                    {u"ドメイン"_s, u"@example.com"_s, {}},
                                                    {u"空"_s, u"   "_s, u"*disp*"_s},
                                                }));
    // The marks are found anywhere in the memo: behind a "$#1$#" prefix, after other text, or both
    // in one memo, which sets both flags. The second taro row differs from the others in letter
    // case, to check that they are still one address to the look-ups.
    books.push_back(MakeBook(u"仕事"_s, {
                                            {u"ﾔﾏﾀﾞ ﾀﾛｳ\t\t仕事"_s, u"Taro@Example.JP"_s, u"$#1$#*disp*"_s},
                                            {u"山田課長"_s, u"taro@example.jp"_s, u"出張中 *reply*"_s},
                                            {u"花子"_s, u"hanako@example.jp"_s, {}},
                                            {u"部長"_s, u"boss@corp.example.net"_s, u"*disp*\t*reply*"_s},
                                            {u"子会社"_s, u"sub.example.org"_s, {}},
                                        }));
    return books;
}

using RowView = std::tuple<QString, QString, QString, int>;  // address, name, members, flags

// Copies the rows into tuples, whose built-in equality then compares order, count and the four
// fields in one EXPECT_EQ.
std::vector<RowView> RowsOf(const AddressIndex& index)
{
    std::vector<RowView> rows;
    for (const AddressIndexRow& row : index.Rows())
        rows.emplace_back(row.address, row.name, row.members, row.flags);
    return rows;
}

// Fixes the order the look-up tests below depend on. Hanako's nameless row comes before "花子"
// because its book was given first, and the taro rows run unmarked, "*disp*", "*reply*" for the
// same reason.
TEST_F(AddressIndexTest, IndexesAddressEntriesSortedByAddressWithBookOrderAmongEqualAddresses)
{
    const std::vector<AddressBookRecord> books = TwoBooks();
    manager_.BuildAddressIndex(books);
    const auto index = manager_.CurrentIndex();
    ASSERT_NE(index, nullptr);
    // '@' sorts before the letters; case is ignored, so the three taro rows stay in book order.
    const std::vector<RowView> expected = {
        {u"@example.com"_s, u"ドメイン"_s, u""_s, 0},
        {u"boss@corp.example.net"_s, u"部長"_s, u""_s, kIndexFlagDisplay | kIndexFlagReply},
        {u"hanako@example.jp"_s, u""_s, u"社内"_s, 0},
        {u"hanako@example.jp"_s, u"花子"_s, u""_s, 0},
        {u"sub.example.org"_s, u"子会社"_s, u""_s, 0},
        {u"taro@example.jp"_s, u"山田 太郎"_s, u"取引先 友人"_s, 0},
        {u"Taro@Example.JP"_s, u"ﾔﾏﾀﾞ ﾀﾛｳ"_s, u"仕事"_s, kIndexFlagDisplay},
        {u"taro@example.jp"_s, u"山田課長"_s, u""_s, kIndexFlagReply},
    };
    EXPECT_EQ(RowsOf(*index), expected);
}

// The addresses are chosen so that the two orders differ: by address the rows would run a, B, c,
// while by name they run Alpha, beta, gamma, which puts c first.
TEST_F(AddressIndexTest, SortsByNameIgnoringCaseWhenCompletingByName)
{
    // Must be set before the build, since the rows are sorted while the index is built.
    NameComplete = 1;
    const std::vector<AddressBookRecord> books = {MakeBook(u"b"_s, {
                                                                       {u"beta"_s, u"a@example.jp"_s, {}},
                                                                       {u"Alpha"_s, u"c@example.jp"_s, {}},
                                                                       {u"gamma"_s, u"B@example.jp"_s, {}},
                                                                   })};
    manager_.BuildAddressIndex(books);
    const std::vector<RowView> expected = {
        {u"c@example.jp"_s, u"Alpha"_s, u""_s, 0},
        {u"a@example.jp"_s, u"beta"_s, u""_s, 0},
        {u"B@example.jp"_s, u"gamma"_s, u""_s, 0},
    };
    EXPECT_EQ(RowsOf(*manager_.CurrentIndex()), expected);
}

TEST_F(AddressIndexTest, CutsEveryStringOfARowTo250Characters)
{
    // All three strings exceed the limit: 300 characters of name, 290 + 11 = 301 of address and
    // 299 of members. The first 250 characters of the address are all "a", so the stored address
    // has lost its "@" and domain.
    const QString longName = QString(300, u'名');
    const QString longAddress = QString(290, u'a') + u"@example.jp"_s;
    const QString longMembers = QString(299, u'g');
    // The name and the members are cut separately, after the display line is split at the two
    // tabs. Cutting the joined line to 250 would leave no members at all.
    const std::vector<AddressBookRecord> books
        = {MakeBook(u"b"_s, {{longName + u"\t\t"_s + longMembers, longAddress, {}}})};
    manager_.BuildAddressIndex(books);
    const AddressIndexRow& row = manager_.CurrentIndex()->Rows().at(0);
    EXPECT_EQ(row.name, longName.left(250));
    EXPECT_EQ(row.address, longAddress.left(250));
    EXPECT_EQ(row.members, longMembers.left(250));
    // The cut address is what the index knows.
    EXPECT_TRUE(manager_.IsAddressInBooks(longAddress.left(250), true));
    // The text asked about is not cut to match, so the full 301 characters differ from the 250
    // stored and the address counts as unknown.
    EXPECT_FALSE(manager_.IsAddressInBooks(longAddress, true));
}

// Among the rows of one address, a named row carrying a flag of the mask wins; failing that, the
// first row with a name. For taro, the display mask skips the unmarked first row and takes "ﾔﾏﾀﾞ
// ﾀﾛｳ"; for hanako no row is marked, so the nameless one is passed over and "花子" is taken.
TEST_F(AddressIndexTest, DisplayNamePrefersTheMarkedRowElseTheFirstNamedRow)
{
    const std::vector<AddressBookRecord> books = TwoBooks();
    manager_.BuildAddressIndex(books);
    struct Case {
        const char* what;
        QString address;
        int mask;
        QString expected;
    };
    const Case cases[] = {
        {"*disp* row for the list", u"taro@example.jp"_s, kIndexFlagDisplay, u"ﾔﾏﾀﾞ ﾀﾛｳ"_s},
        {"*reply* row for replies, any case", u"TARO@EXAMPLE.JP"_s, kIndexFlagReply, u"山田課長"_s},
        {"no mask: first row in index order", u"taro@example.jp"_s, 0, u"山田 太郎"_s},
        {"a row without a name is passed over", u"hanako@example.jp"_s, kIndexFlagDisplay, u"花子"_s},
        {"either mark", u"boss@corp.example.net"_s, kIndexFlagDisplay | kIndexFlagReply, u"部長"_s},
        {"unknown address", u"nobody@example.jp"_s, kIndexFlagDisplay, u""_s},
        {"a domain row names nobody of the domain", u"x@example.com"_s, kIndexFlagDisplay, u""_s},
        {"empty address", u""_s, kIndexFlagDisplay, u""_s},
    };
    // With the reply switch on, both functions must agree on each case. They part only after the
    // loop, when the switch goes off.
    for (const Case& c : cases) {
        EXPECT_EQ(manager_.LookupDisplayNameForAddress(c.address, c.mask), c.expected) << c.what;
        EXPECT_EQ(manager_.FindNameForAddress(c.address, c.mask), c.expected) << c.what;
    }
    // The switch is turned off without a rebuild, so the look-up has to read it at the time of the
    // call. The rows and their flags are still in the index.
    UseAdrNameForReply = 0;
    EXPECT_EQ(manager_.LookupDisplayNameForAddress(u"taro@example.jp"_s, kIndexFlagReply), u""_s);
    // The search itself answers whatever the reply switch says: the list uses it too.
    EXPECT_EQ(manager_.FindNameForAddress(u"taro@example.jp"_s, kIndexFlagReply), u"山田課長"_s);
}

TEST_F(AddressIndexTest, MakeNameAndAddressRewritesOneAddressForTheList)
{
    const std::vector<AddressBookRecord> books = TwoBooks();
    manager_.BuildAddressIndex(books);
    struct Case {
        int useNames;
        int always;
        QString text;
        QString expected;
    };
    // The comma in "Yamada, Taro" stands inside quotes, so that text still counts as one address
    // and is rewritten. The bare comma between taro and boss makes two addresses, and that text is
    // left alone even though both are in the books.
    const Case cases[] = {
        {1, 0, u"taro@example.jp"_s, u"ﾔﾏﾀﾞ ﾀﾛｳ <taro@example.jp>"_s},
        {1, 0, u"<TARO@example.jp>"_s, u"ﾔﾏﾀﾞ ﾀﾛｳ <TARO@example.jp>"_s},
        {1, 0, u"hanako@example.jp"_s, u"花子 <hanako@example.jp>"_s},
        // A name of the message's own stays unless the book's name always wins.
        {1, 0, u"Taro <taro@example.jp>"_s, u"Taro <taro@example.jp>"_s},
        {1, 1, u"Taro <taro@example.jp>"_s, u"ﾔﾏﾀﾞ ﾀﾛｳ <taro@example.jp>"_s},
        {1, 1, u"\"Yamada, Taro\" <taro@example.jp>"_s, u"ﾔﾏﾀﾞ ﾀﾛｳ <taro@example.jp>"_s},
        // Two addresses, none, an unknown one, an empty text, the switch off: unchanged.
        {1, 1, u"taro@example.jp, boss@corp.example.net"_s, u"taro@example.jp, boss@corp.example.net"_s},
        {1, 1, u"名前だけ"_s, u"名前だけ"_s},
        {1, 1, u"nobody@example.jp"_s, u"nobody@example.jp"_s},
        {1, 1, u""_s, u""_s},
        {0, 1, u"taro@example.jp"_s, u"taro@example.jp"_s},
    };
    // One index serves all the cases; only the two switches change between calls, so they must
    // take effect without a rebuild.
    for (const Case& c : cases) {
        UseAdrNameForMlist = c.useNames;
        UseAdrNameForMlistAlways = c.always;
        EXPECT_EQ(manager_.MakeNameAndAddress(c.text), c.expected) << c.text.toStdString();
    }
}

// The same rewrite as for the list, but applied in place to several items and with the "*reply*"
// mark deciding the name: taro becomes "山田課長" here. Hanako has no marked row and falls back to
// "花子". Empty and unknown items pass through unchanged.
TEST_F(AddressIndexTest, ReplaceNameFromBookRewritesTheCountedItemsWithTheReplyName)
{
    const std::vector<AddressBookRecord> books = TwoBooks();
    manager_.BuildAddressIndex(books);
    // The last item is an address whose row has a name and the reply mark, so it would be
    // rewritten if the count of 5 were overrun. An unknown address there would prove nothing.
    const std::array<QString, 6> list = {u"taro@example.jp"_s,        u""_s,
                                         u"Taro <taro@example.jp>"_s, u"nobody@example.jp"_s,
                                         u"hanako@example.jp"_s,      u"boss@corp.example.net"_s};
    struct Case {
        int useNames;
        int always;
        std::array<QString, 6> expected;
    };
    const Case cases[] = {
        {1,
         0,
         {u"山田課長 <taro@example.jp>"_s, u""_s, u"Taro <taro@example.jp>"_s, u"nobody@example.jp"_s,
          u"花子 <hanako@example.jp>"_s, u"boss@corp.example.net"_s}},
        {1,
         1,
         {u"山田課長 <taro@example.jp>"_s, u""_s, u"山田課長 <taro@example.jp>"_s, u"nobody@example.jp"_s,
          u"花子 <hanako@example.jp>"_s, u"boss@corp.example.net"_s}},
        {0, 1, list},
    };
    for (const Case& c : cases) {
        UseAdrNameForReply = c.useNames;
        UseAdrNameForReplyAlways = c.always;
        // A new copy for each case, since the call overwrites the items and a name written by one
        // case would count as the message's own in the next.
        std::array<QString, 6> items = list;
        // The last item lies beyond the count and stays.
        manager_.ReplaceNameFromBook(items, 5);
        EXPECT_EQ(items, c.expected) << c.useNames << c.always;
    }
}

// An unquoted comma would read as the end of one recipient and the start of another, and an "@" in
// the name could be taken for the address. Such names are put in quotes; a name the book already
// holds in quotes must not get a second pair.
TEST_F(AddressIndexTest, ReplaceNameFromBookQuotesANameThatWouldSplitTheHeader)
{
    const std::vector<AddressBookRecord> books
        = {MakeBook(u"b"_s, {
                                {u"山田, 太郎"_s, u"yamada@example.jp"_s, {}},
                                {u"taro@home"_s, u"taro@example.jp"_s, {}},
                                {u"\"鈴木, 一郎\""_s, u"suzuki@example.jp"_s, {}},
                            })};
    manager_.BuildAddressIndex(books);
    std::array<QString, 3> items = {u"yamada@example.jp"_s, u"taro@example.jp"_s, u"suzuki@example.jp"_s};
    manager_.ReplaceNameFromBook(items, 3);
    const std::array<QString, 3> expected
        = {u"\"山田, 太郎\" <yamada@example.jp>"_s, u"\"taro@home\" <taro@example.jp>"_s,
           u"\"鈴木, 一郎\" <suzuki@example.jp>"_s};
    EXPECT_EQ(items, expected);
}

// Unlike the name look-up, this one does not pass over a nameless row: hanako's first row has no
// name, yet its "社内" is the answer. Taro's later row with "仕事" does not come into it. An empty
// result can mean an unknown address or a known one without members, as with boss.
TEST_F(AddressIndexTest, MatchAddressForRuleGivesTheFirstRowsMemberList)
{
    const std::vector<AddressBookRecord> books = TwoBooks();
    manager_.BuildAddressIndex(books);
    const std::pair<QString, QString> cases[] = {
        {u"山田 <taro@example.jp>"_s, u"取引先 友人"_s},
        {u"TARO@EXAMPLE.JP"_s, u"取引先 友人"_s},
        {u"hanako@example.jp"_s, u"社内"_s},
        {u"boss@corp.example.net"_s, u""_s},
        {u"nobody@example.jp"_s, u""_s},
        {u"名前だけ"_s, u""_s},
    };
    for (const auto& [text, members] : cases)
        EXPECT_EQ(manager_.MatchAddressForRule(text), members) << text.toStdString();
    // With sender groups off the answer is empty even for an address that has members, and the
    // index itself is not touched.
    EnSenderGroup = 0;
    EXPECT_EQ(manager_.MatchAddressForRule(u"taro@example.jp"_s), u""_s);
}

TEST_F(AddressIndexTest, KnownSenderMatchesWholeAddressesOrBareDomainsNeverSubstrings)
{
    const std::vector<AddressBookRecord> books = TwoBooks();
    manager_.BuildAddressIndex(books);
    struct Case {
        QString sender;
        bool exactKnown;
        bool looseKnown;
    };
    // A domain must match from the "@" or from a dot. "a.b.sub.example.org" ends in
    // ".sub.example.org" and is known; "badexample.com" ends in "example.com" but with a letter
    // before it, so it is not. Nor does a sub-domain row cover its parent: example.org stays
    // unknown. "@example.com" passes exact mode because a row holds that very text.
    const Case cases[] = {
        {u"taro@example.jp"_s, true, true},
        {u"  TARO@EXAMPLE.JP\t"_s, true, true},
        // A book address inside a longer one makes no one known.
        {u"xtaro@example.jp"_s, false, false},
        {u"taro@example.jp.evil"_s, false, false},
        {u"xtaro@example.jp.evil"_s, false, false},
        {u"taro@example"_s, false, false},
        // "@example.com" and "sub.example.org" know their domains and sub-domains, loosely.
        {u"someone@example.com"_s, false, true},
        {u"someone@Mail.EXAMPLE.com"_s, false, true},
        {u"someone@a.b.sub.example.org"_s, false, true},
        {u"someone@badexample.com"_s, false, false},
        {u"someone@example.com.evil"_s, false, false},
        {u"someone@example.org"_s, false, false},
        {u"@example.com"_s, true, true},
        {u"example.com"_s, false, false},
        {u"nobody@example.jp"_s, false, false},
        // Nothing to test: known.
        {u"  "_s, true, true},
    };
    // Each sender is asked about in both modes against the same index. Whatever exact mode knows,
    // loose mode must know too, so no case pairs true with false in that order.
    for (const Case& c : cases) {
        EXPECT_EQ(manager_.IsAddressInBooks(c.sender, true), c.exactKnown) << c.sender.toStdString();
        EXPECT_EQ(manager_.IsAddressInBooks(c.sender, false), c.looseKnown) << c.sender.toStdString();
    }
}

TEST_F(AddressIndexTest, WithoutARowEverySenderIsKnownAndNothingCompletes)
{
    // A manager without a build of its own; the fixture's manager covers the other way to have no
    // index, a build that found no rows.
    CAdrManeger neverBuilt;
    EXPECT_TRUE(neverBuilt.IsAddressInBooks(u"stranger@example.jp"_s, true));
    // Books that hold only a group entry give no index at all.
    const std::vector<AddressBookRecord> books = {MakeBook(u"b"_s, {{u"営業部"_s, u"\t"_s, {}}})};
    // The tab-only address makes this a group entry, so the build ends with no rows and
    // CurrentIndex() is null instead of an empty index. Callers that hold the result must check
    // for null.
    manager_.BuildAddressIndex(books);
    EXPECT_EQ(manager_.CurrentIndex(), nullptr);
    for (const bool exact : {true, false})
        EXPECT_TRUE(manager_.IsAddressInBooks(u"stranger@example.jp"_s, exact));
    // Starts as true so that the false expected below can only have been written by the call.
    bool exact = true;
    EXPECT_EQ(manager_.CompleteAddressText(u"s"_s, &exact), u""_s);
    EXPECT_FALSE(exact);
    EXPECT_EQ(manager_.MakeNameAndAddress(u"stranger@example.jp"_s), u"stranger@example.jp"_s);
}

TEST_F(AddressIndexTest, CompletionPrefersTheRowThatIsExactlyTheTypedText)
{
    const std::vector<AddressBookRecord> books
        = {MakeBook(u"b"_s, {
                                {u"\"Taro Yamada\""_s, u"taro.yamada@example.jp"_s, {}},
                                {u"Taro"_s, u"Taro@example.jp"_s, {}},
                                {u"tanaka"_s, u"tanaka@example.jp"_s, {}},
                                {u""_s, u"taro@example.jp.old"_s, {}},
                            })};
    struct Case {
        int byName;
        int caseSensitive;
        QString typed;
        QString expected;
        bool exact;
    };
    const Case cases[] = {
        // By address; the index order is tanaka, taro.yamada, Taro, taro...old.
        {0, 0, u"ta"_s, u"tanaka@example.jp"_s, false},
        {0, 0, u"TARO"_s, u"taro.yamada@example.jp"_s, false},
        {0, 0, u"taro@example.jp"_s, u"Taro@example.jp"_s, true},
        {0, 1, u"taro@"_s, u"taro@example.jp.old"_s, false},
        {0, 1, u"Taro@example.jp"_s, u"Taro@example.jp"_s, true},
        {0, 0, u"x"_s, u""_s, false},
        {0, 0, u""_s, u""_s, false},
        // By name (index order "Taro Yamada" in quotes, tanaka, Taro): the quotes do not count
        // and stay in the result; the exact name wins over the earlier longer one.
        {1, 0, u"taro"_s, u"Taro <Taro@example.jp>"_s, true},
        {1, 0, u"tar"_s, u"\"Taro Yamada\" <taro.yamada@example.jp>"_s, false},
        {1, 0, u"Taro Yamada"_s, u"\"Taro Yamada\" <taro.yamada@example.jp>"_s, true},
        {1, 1, u"Tan"_s, u""_s, false},
        {1, 0, u"Tan"_s, u"tanaka <tanaka@example.jp>"_s, false},
    };
    for (const Case& c : cases) {
        NameComplete = c.byName;
        CaseSenseComplete = c.caseSensitive;
        // Rebuilt for each case because the sort order, and with it the first matching row,
        // depends on NameComplete.
        manager_.BuildAddressIndex(books);
        // Starts as the opposite of the expected value, so the check below fails if the call
        // leaves the flag unwritten.
        bool exact = !c.exact;
        EXPECT_EQ(manager_.CompleteAddressText(c.typed, &exact), c.expected) << c.typed.toStdString();
        EXPECT_EQ(exact, c.exact) << c.typed.toStdString();
    }
    // Switched off: nothing, and the caller's flag is left alone.
    EnAutoComplete = 0;
    // The switched-off call returns before it writes the flag, unlike the call without an index
    // above, which sets it to false. A caller has to initialise the flag itself.
    bool exact = true;
    EXPECT_EQ(manager_.CompleteAddressText(u"ta"_s, &exact), u""_s);
    EXPECT_TRUE(exact);
}

TEST_F(AddressIndexTest, WithEveryUserOfTheIndexOffBuildsLeaveTheIndexAsItWas)
{
    const std::vector<AddressBookRecord> books = TwoBooks();
    // Pointers to the global switches, so that the loops below can turn each one on alone and off
    // again.
    int* const gates[] = {&EnAutoComplete, &UseAdrNameForMlist, &UseAdrNameForReply, &SpamCheckAdrb, &EnSenderGroup};
    for (int* gate : gates)
        *gate = 0;
    manager_.BuildAddressIndex(books);
    EXPECT_EQ(manager_.CurrentIndex(), nullptr);
    // Any one of them is enough to build.
    for (int* gate : gates) {
        // A new manager for each switch; otherwise the index built for the first switch would make
        // the check pass for the rest.
        CAdrManeger manager;
        *gate = 1;
        manager.BuildAddressIndex(books);
        EXPECT_NE(manager.CurrentIndex(), nullptr);
        *gate = 0;
    }
    EnSenderGroup = 1;
    manager_.BuildAddressIndex(books);
    // Holds the index itself, so the comparisons below test that it is the same object and not
    // just one with equal rows.
    const auto built = manager_.CurrentIndex();
    ASSERT_NE(built, nullptr);
    EnSenderGroup = 0;
    const std::vector<AddressBookRecord> other = {MakeBook(u"b"_s, {{u"x"_s, u"x@example.jp"_s, {}}})};
    // With the switches off, all three ways to change the index are tried: a build from given
    // books, a build from the folder and the adding of entries. Each must leave the current index
    // in place rather than clear it.
    manager_.BuildAddressIndex(other);
    manager_.BuildAddressIndex();
    manager_.AddBookEntriesToIndex(other.front(), 0, 1);
    EXPECT_EQ(manager_.CurrentIndex(), built);
    // Given no books, a build keeps the index too.
    EnSenderGroup = 1;
    // The switch is on here, so it is the empty span alone that keeps the old index. A build from
    // an empty folder behaves differently and drops it, as the file test below shows.
    manager_.BuildAddressIndex(std::span<const AddressBookRecord>());
    EXPECT_EQ(manager_.CurrentIndex(), built);
}

TEST_F(AddressIndexTest, AddedEntriesJoinInSortOrderWhileHeldSnapshotsStayAsTheyWere)
{
    const std::vector<AddressBookRecord> books = {MakeBook(u"a"_s, {
                                                                       {u"太郎"_s, u"taro@example.jp"_s, {}},
                                                                       {u"次郎"_s, u"jiro@example.jp"_s, {}},
                                                                   })};
    manager_.BuildAddressIndex(books);
    // Keeps the first index alive across the addition, as a reader in the middle of a look-up
    // would.
    const auto before = manager_.CurrentIndex();
    // Entry 0 lies outside the range added first, so "ichiro" must be missing from the rows
    // expected below. It joins only with the last call of the test.
    const AddressBookRecord added = MakeBook(u"b"_s, {
                                                         {u"一郎"_s, u"ichiro@example.jp"_s, {}},
                                                         {u"花子"_s, u"Hanako@example.jp"_s, u"*disp*"_s},
                                                         {u"営業部"_s, u"\t"_s, {}},
                                                         {u"三郎"_s, u"saburo@example.jp"_s, {}},
                                                     });
    // Entries 1 to 3; the group entry among them is no row.
    manager_.AddBookEntriesToIndex(added, 1, 4);
    const auto after = manager_.CurrentIndex();
    const std::vector<RowView> expected = {
        {u"Hanako@example.jp"_s, u"花子"_s, u""_s, kIndexFlagDisplay},
        {u"jiro@example.jp"_s, u"次郎"_s, u""_s, 0},
        {u"saburo@example.jp"_s, u"三郎"_s, u""_s, 0},
        {u"taro@example.jp"_s, u"太郎"_s, u""_s, 0},
    };
    EXPECT_EQ(RowsOf(*after), expected);
    // Adding entries puts a new index in place and does not alter the old one, so the held
    // snapshot still has its 2 rows and does not find hanako (-1), while the manager already
    // answers with the new name.
    EXPECT_EQ(before->RowCount(), 2);
    EXPECT_EQ(before->FindFirstRow(u"hanako@example.jp"), -1);
    EXPECT_EQ(manager_.FindNameForAddress(u"hanako@example.jp"_s, kIndexFlagDisplay), u"花子"_s);

    // An empty or reversed range adds nothing; a range past the book's end stops at it.
    manager_.AddBookEntriesToIndex(added, 2, 2);
    // Start 3 lies after end 1. Neither this call nor the one before may replace the index, which
    // the next line checks by identity.
    manager_.AddBookEntriesToIndex(added, 3, 1);
    EXPECT_EQ(manager_.CurrentIndex(), after);
    manager_.AddBookEntriesToIndex(added, 0, 1000);
    // The end 1000 is cut to the book's 4 entries, of which the group entry is no row, so 3 rows
    // join the 4 present. Hanako and saburo are now in the index twice: adding does not look for
    // rows that are already there.
    EXPECT_EQ(manager_.CurrentIndex()->RowCount(), 7);
}

// The books of the address folder, through the store's loader.
class AddressIndexFilesTest : public AddressIndexTest {
protected:
    // Runs after the members are constructed, so folders_ has already taken hold of DataFolders
    // when the folder is changed here. The path ends in a slash.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        DataFolders.addressFolder = dir_.path() + u'/';
    }
    // Declared before folders_, so the directory is removed only after folders_ has been
    // destroyed.
    QTemporaryDir dir_;
    ScopedSetting<DataFolderPaths> folders_{DataFolders};
};

TEST_F(AddressIndexFilesTest, BuildsFromTheBookFilesAndAddsToAnAbsentIndexByAFullBuild)
{
    // No book at all: no index, where a build given no books would keep the old one.
    manager_.BuildAddressIndex();
    EXPECT_EQ(manager_.CurrentIndex(), nullptr);

    const std::vector<AddressBookRecord> books = TwoBooks();
    // The books must be on disk before the next call, because a full build reads the folder and
    // not the book passed in.
    for (const AddressBookRecord& book : books)
        ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(book));
    // With no index, adding entries builds from every book of the folder.
    manager_.AddBookEntriesToIndex(books.front(), 0, 1);
    ASSERT_NE(manager_.CurrentIndex(), nullptr);
    // The call named only entry 0 of the first book, which would be a single row. Eight rows show
    // that the whole folder was read.
    EXPECT_EQ(manager_.CurrentIndex()->RowCount(), 8);

    // Has the name of the second book, so writing it replaces that book's five entries. The
    // rebuild then finds 3 rows from the first book and 1 from this one.
    const AddressBookRecord replaced = MakeBook(u"仕事"_s, {{u"新人"_s, u"new@example.jp"_s, {}}});
    ASSERT_TRUE(CAdrManeger::WriteAddressBookFile(replaced));
    manager_.BuildAddressIndex();
    EXPECT_EQ(manager_.CurrentIndex()->RowCount(), 4);
    // The new row carries no mark, so the reply look-up falls back to the first row with a name.
    EXPECT_EQ(manager_.LookupDisplayNameForAddress(u"new@example.jp"_s, kIndexFlagReply), u"新人"_s);
    // Boss was only in the replaced book. The rebuild starts from the files alone and keeps
    // nothing of the earlier rows.
    EXPECT_FALSE(manager_.IsAddressInBooks(u"boss@corp.example.net"_s, false));
}

}  // namespace
