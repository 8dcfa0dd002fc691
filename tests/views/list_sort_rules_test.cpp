// The list's orders on records alone: the comparison under each key with its tie-breaks and
// modifier keys, and the sort run, which must order rows exactly as the comparison does.
#include "views/list/list_sort_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Times one minute apart: a larger step is a newer message.
constexpr qint64 kBaseTime = 1704067200;

MessageListRecord Record(qint64 minute)
{
    MessageListRecord record;
    record.valid = 1;
    record.time = kBaseTime + 60 * minute;
    record.from = u"someone@example.jp"_s;
    record.recipients = u"hanako@example.jp\x01\x01"_s;
    return record;
}

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

struct CompareCase {
    const char* name;
    MessageListRecord a;
    MessageListRecord b;
    int key;
    int expected;  // the sign of CompareItems(0, 1, key)
    ListSortOptions options;
};

template <typename Change>
MessageListRecord With(qint64 minute, Change change)
{
    MessageListRecord record = Record(minute);
    change(record);
    return record;
}

auto Subject(const QString& text)
{
    return [text](MessageListRecord& r) { r.subject = text; };
}
auto From(const QString& text)
{
    return [text](MessageListRecord& r) { r.from = text; };
}
auto Mark(quint8 mark)
{
    return [mark](MessageListRecord& r) { r.mark = mark; };
}
auto Reply(quint8 kind)
{
    return [kind](MessageListRecord& r) { r.replyState = kind; };
}
auto Length(quint32 length, const QString& serverSize = QString())
{
    return [length, serverSize](MessageListRecord& r) {
        r.length = length;
        r.recipients = u"hanako@example.jp\x01\x01"_s + serverSize;
    };
}

ListSortOptions Held(bool ctrl, bool shift)
{
    ListSortOptions options;
    options.ctrl = ctrl;
    options.shift = shift;
    return options;
}

ListSortOptions Imap()
{
    ListSortOptions options;
    options.imapSizes = true;
    return options;
}

ListSortOptions OldestFirst()
{
    ListSortOptions options;
    options.newItemOnTop = false;
    return options;
}

TEST(ListSortRules, CompareItemsByKeyWithItsTieBreak)
{
    const auto none = [](MessageListRecord&) {};
    // Item 0 is a, item 1 is b; a is the older unless the row says otherwise.
    const std::vector<CompareCase> cases = {
        {"0 file order, newest first: the later item first", Record(0), Record(1), 0, 1, {}},
        {"0 file order, oldest first", Record(0), Record(1), 0, -1, OldestFirst()},
        {"1 subject ascending", With(0, Subject(u"apple"_s)), With(1, Subject(u"Banana"_s)), 1, -1, {}},
        {"1 subject ignores case, older first on a tie",
         With(1, Subject(u"ABC"_s)),
         With(0, Subject(u"abc"_s)),
         1,
         1,
         {}},
        {"1 subject tie, the older first", With(0, Subject(u"abc"_s)), With(1, Subject(u"ABC"_s)), 1, -1, {}},
        {"2 subject descending", With(0, Subject(u"apple"_s)), With(1, Subject(u"banana"_s)), 2, 1, {}},
        {"2 subject tie, the newer first", With(0, Subject(u"abc"_s)), With(1, Subject(u"abc"_s)), 2, 1, {}},
        {"1 Ctrl: reply marks and tags left out", With(0, Subject(u"Re: [ml:12] Zebra"_s)), With(1, Subject(u"Yak"_s)),
         1, 1, Held(true, false)},
        {"1 without Ctrl the marks count",
         With(0, Subject(u"Re: [ml:12] Zebra"_s)),
         With(1, Subject(u"Yak"_s)),
         1,
         -1,
         {}},
        {"3 sender ascending",
         With(0, From(u"zeta@example.jp"_s)),
         With(1, From(u"Alpha <alpha@example.jp>"_s)),
         3,
         1,
         {}},
        {"3 sender: a leading quote is passed over",
         With(0, From(u"\"Beta\" <b@example.jp>"_s)),
         With(1, From(u"Carol <c@example.jp>"_s)),
         3,
         -1,
         {}},
        {"3 Ctrl: by address", With(0, From(u"Zed <alpha@example.jp>"_s)), With(1, From(u"Amy <beta@example.jp>"_s)), 3,
         -1, Held(true, false)},
        {"3 Ctrl+Shift: local part, then address", With(0, From(u"Amy <zz@a.example>"_s)),
         With(1, From(u"Zed <aa@z.example>"_s)), 3, 1, Held(true, true)},
        {"3 Shift alone: the text as it stands", With(0, From(u"\"Zed\" <a@example.jp>"_s)),
         With(1, From(u"Amy <z@example.jp>"_s)), 3, -1, Held(false, true)},
        {"4 sender descending, the newer first on a tie", With(0, none), With(1, none), 4, 1, {}},
        {"5 date ascending: the older first", Record(0), Record(1), 5, -1, {}},
        {"6 date descending: the newer first", Record(0), Record(1), 6, 1, {}},
        {"5 equal times are equal", Record(3), Record(3), 5, 0, {}},
        {"7 size ascending", With(1, Length(10)), With(0, Length(20)), 7, -1, {}},
        {"7 size tie, the older first", With(1, Length(10)), With(0, Length(10)), 7, 1, {}},
        {"8 size descending", With(1, Length(10)), With(0, Length(20)), 8, 1, {}},
        {"8 size tie, the newer first", With(1, Length(10)), With(0, Length(10)), 8, -1, {}},
        {"7 IMAP4: the server's size", With(0, Length(10, u"500"_s)), With(1, Length(100, u"20"_s)), 7, 1, Imap()},
        {"7 IMAP4: server size \"0\" falls back to the length", With(0, Length(10, u"0"_s)),
         With(1, Length(100, u"20"_s)), 7, -1, Imap()},
        {"7 IMAP4: an empty server size falls back", With(0, Length(10)), With(1, Length(100, u"20"_s)), 7, -1, Imap()},
        {"7 IMAP4: \"abc\" reads as 0", With(0, Length(10, u"abc"_s)), With(1, Length(100, u"20"_s)), 7, -1, Imap()},
        {"7 IMAP4: twenty digits are the largest size", With(0, Length(10, u"99999999999999999999"_s)),
         With(1, Length(100, u"9223372036854775806"_s)), 7, 1, Imap()},
        {"7 without IMAP4 the server size is not read",
         With(0, Length(10, u"500"_s)),
         With(1, Length(100, u"20"_s)),
         7,
         -1,
         {}},
        {"9 thread order by order position",
         With(0, [](MessageListRecord& r) { r.row = 5; }),
         With(1, [](MessageListRecord& r) { r.row = 2; }),
         9,
         1,
         {}},
        {"10 mark 1 before mark 3", With(0, Mark(3)), With(1, Mark(1)), 10, 1, {}},
        {"10 unmarked after mark 8", With(0, Mark(0)), With(1, Mark(8)), 10, 1, {}},
        {"10 equal marks: the newer first", With(0, Mark(3)), With(1, Mark(3)), 10, 1, {}},
        {"10 Shift: equal marks, the older first", With(0, Mark(3)), With(1, Mark(3)), 10, -1, Held(false, true)},
        {"10 Shift never reverses the marks", With(0, Mark(3)), With(1, Mark(1)), 10, 1, Held(false, true)},
        {"11 replied before forwarded", With(0, Reply(2)), With(1, Reply(1)), 11, 1, {}},
        {"11 kind 4 before none", With(0, Reply(0)), With(1, Reply(4)), 11, 1, {}},
        {"11 the high bits are not the kind", With(0, Reply(0x41)), With(1, Reply(2)), 11, -1, {}},
        {"12 forwarded before replied", With(0, Reply(1)), With(1, Reply(2)), 12, 1, {}},
        {"12 kind 3 after replied", With(0, Reply(3)), With(1, Reply(1)), 12, 1, {}},
        {"13 none first", With(0, Reply(4)), With(1, Reply(0)), 13, 1, {}},
        {"14 unread first", With(0, [](MessageListRecord& r) { r.read = 1; }), Record(1), 14, 1, {}},
        {"15 read first", With(0, [](MessageListRecord& r) { r.read = 1; }), Record(1), 15, -1, {}},
        {"16 watched first", Record(0), With(1, [](MessageListRecord& r) { r.threadState = 2; }), 16, 1, {}},
        {"16 ignored is not watched", With(0, [](MessageListRecord& r) { r.threadState = 1; }), Record(1), 16, 1, {}},
        {"17 ignored first", Record(0), With(1, [](MessageListRecord& r) { r.threadState = 1; }), 17, 1, {}},
        {"18 with attachment first", With(0, [](MessageListRecord& r) { r.attachment = 1; }), Record(1), 18, -1, {}},
        {"18 tie: the newer first", Record(0), Record(1), 18, 1, {}},
        {"18 Shift tie: the older first", Record(0), Record(1), 18, -1, Held(false, true)},
    };
    for (const CompareCase& c : cases) {
        const std::vector<MessageListRecord> items = {c.a, c.b};
        const ListSortRules rules(items, c.options);
        EXPECT_EQ(Sign(rules.CompareItems(0, 1, c.key)), c.expected) << c.name;
        EXPECT_EQ(Sign(rules.CompareItems(1, 0, c.key)), -c.expected) << c.name << " (swapped)";
    }
}

TEST(ListSortRules, ItemsAndKeysOutsideTheRangeCompareEqual)
{
    const std::vector<MessageListRecord> items = {Record(0), Record(1)};
    const ListSortOptions options;
    const ListSortRules rules(items, options);
    for (const auto& [a, b, key] :
         std::vector<std::tuple<int, int, int>>{{0, 2, 5}, {2, 0, 5}, {-1, 0, 5}, {0, 1, 19}, {0, 1, -1}, {5, 7, 1}}) {
        EXPECT_EQ(rules.CompareItems(a, b, key), 0) << a << " " << b << " " << key;
    }
}

// The examples of marks and reply kinds as whole orders.
TEST(ListSortRules, MarksAndReplyKindsSortAsWholeLists)
{
    // Marks 3, 0, 1, 3 with the last the older of the two 3s: its time is the smallest.
    std::vector<MessageListRecord> items = {With(5, Mark(3)), With(6, Mark(0)), With(7, Mark(1)), With(1, Mark(3))};
    std::vector<int> rows = {0, 1, 2, 3};
    ListSortOptions options;
    ListSortRules(items, options).SortRows(rows, kSortByMarkKey);
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 3, 1}));
    options.shift = true;
    ListSortRules(items, options).SortRows(rows, kSortByMarkKey);
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 0, 1}));

    // Kind 4 comes after replied and forwarded under 11, after the unanswered under 13.
    items = {With(1, Reply(4)), With(2, Reply(0)), With(3, Reply(1)), With(4, Reply(2))};
    options = {};
    rows = {0, 1, 2, 3};
    ListSortRules(items, options).SortRows(rows, kSortByRepliedKey);
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 0, 1}));
    ListSortRules(items, options).SortRows(rows, kSortByUnansweredKey);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 0}));
}

// The run makes each key once and sorts on those: its order must be the comparison's under every
// key and modifier, on records with many ties, with rows that name no item left at the end.
TEST(ListSortRules, TheRunOrdersAsTheComparisonDoes)
{
    std::mt19937 random(67);
    const QStringList subjects
        = {u"abc"_s, u"ABC"_s, u"Re: abc"_s, u"[ml:3] xyz"_s, u"日本語の件名"_s, u""_s, u"Ａｂｃ"_s, u"ａｂｃ"_s};
    const QStringList senders = {u"Taro <taro@example.jp>"_s, u"\"Hanako\" <h@example.jp>"_s, u"(x) y@example.jp"_s,
                                 u"<a@example.jp>"_s, u"山田 <yamada@example.jp>"_s};
    std::vector<MessageListRecord> items;
    for (int i = 0; i < 300; ++i) {
        MessageListRecord record = Record(random() % 40);
        record.subject = subjects[random() % subjects.size()];
        record.from = senders[random() % senders.size()];
        record.recipients = u"to@example.jp\x01\x01"_s + QString::number(random() % 5);
        record.length = random() % 7;
        record.mark = random() % 9;
        record.replyState = random() % 5;
        record.read = random() % 2;
        record.threadState = random() % 4;
        record.attachment = random() % 2;
        record.row = random() % 50;
        items.push_back(record);
    }
    for (int modifiers = 0; modifiers < 4; ++modifiers) {
        ListSortOptions options = Held(modifiers & 1, modifiers & 2);
        options.imapSizes = modifiers == 1;
        const ListSortRules rules(items, options);
        for (int key = 0; key < kSortKeyCount; ++key) {
            std::vector<int> rows(items.size() + 2);
            for (size_t i = 0; i < items.size(); ++i)
                rows[i] = int(items.size() - 1 - i);
            rows[items.size()] = 999;
            rows[items.size() + 1] = -1;
            rules.SortRows(rows, key);
            for (size_t i = 0; i + 3 < rows.size(); ++i) {
                const int order = rules.CompareItems(rows[i], rows[i + 1], key);
                ASSERT_TRUE(order < 0 || (order == 0 && rows[i] < rows[i + 1]))
                    << "key " << key << " modifiers " << modifiers << " rows " << i << ", " << i + 1;
            }
            EXPECT_EQ(rows[items.size()], 999);
            EXPECT_EQ(rows[items.size() + 1], -1);
        }
    }
}

TEST(ListSortRules, SenderKeysByName)
{
    std::vector<MessageListRecord> items
        = {With(0, From(u"\"Zed\" <a@example.jp>"_s)), With(1, From(u"Amy <z@example.jp>"_s)), Record(2)};
    items[2].valid = 0;
    ListSortOptions options;
    options.displayOnlyName = true;
    options.nameOnlySort = true;
    const ListSortRules rules(items, options);
    EXPECT_EQ(rules.SenderKey(0, false), u"Zed"_s);
    EXPECT_EQ(rules.SenderKey(1, false), u"Amy"_s);
    const std::vector<QString> names = BuildNameSortKeys(items, false);
    EXPECT_EQ(names, (std::vector<QString>{u"Zed"_s, u"Amy"_s, QString()}));

    // The recipient column's folders sort by the first recipient field.
    options = {};
    options.showRecipient = true;
    items[0].recipients = u"Bob <bob@example.jp>\x01\x01"_s;
    EXPECT_EQ(ListSortRules(items, options).SenderKey(0, false), u"Bob <bob@example.jp>"_s);
    EXPECT_EQ(GetAddressLocalPart(u"taro@example.jp"_s), u"taro"_s);
    EXPECT_EQ(GetAddressLocalPart(u"nobody"_s), u"nobody"_s);
}

}  // namespace
