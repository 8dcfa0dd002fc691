// The server filter: its stored section byte for byte, the measure that guards the account file,
// the time window by the test's clock, every operator on the header items, the size rules, and
// the messages it cannot decide on, which it receives whatever its rules say.

#include "rules/filter/wall_maneger.h"
#include "rules/sorting/store_rules_step.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/program_data_file.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "wall_test_rule.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the stored form of one rule independently of CWallRuleSet::Write, so that a change in
// field order or width shows up as a byte difference. Nine words of 4 bytes make 36 bytes, and the
// three strings come on top, each in its place between the words.
QByteArray RuleBytes(const WallRule& r)
{
    return Word(r.Enabled) + Word(r.WallAction) + Word(r.Item1) + Str(r.Pattern1) + Word(r.Options1)
           + Word(r.Conjunction) + Word(r.Item2) + Str(r.Pattern2) + Word(r.Options2) + Word(r.Reserved1)
           + Str(r.ActionText) + Word(r.Reserved2);
}

// The six words that close a section, in stored order. They take 24 bytes, so with the count word
// in front an empty set measures 28.
QByteArray Trailer(qint32 mode, qint32 start, qint32 end, qint32 log, qint32 action, qint32 minimumKb)
{
    return Word(mode) + Word(start) + Word(end) + Word(log) + Word(action) + Word(minimumKb);
}

// A filter that always runs, with the given rules and receive as its default.
CWallManeger Filter(std::initializer_list<WallRule> rules, int defaultAction = WallReceive)
{
    // A new filter starts with the mode WallNever and would answer WallReceive to everything, so
    // the mode has to be set before any rule can show an effect.
    CWallManeger filter;
    filter.ruleSet.mode = WallAlways;
    filter.ruleSet.defaultAction = defaultAction;
    // Inserting at the current count appends, which keeps the rules in the order given. That order
    // matters because the first match decides.
    for (const WallRule& rule : rules)
        filter.ruleSet.InsertRule(filter.ruleSet.count, rule);
    return filter;
}

// The header as a POP3 server answers TOP n 0.
const QByteArray kServerHeader
    = "Return-Path: <list-bounce@lists.example.org>\r\n"
      "From: Yamada Taro <yamada@example.jp>\r\n"
      "To: suzuki@example.jp, sato@example.com\r\n"
      "Cc: office@example.jp\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?= weekly\r\n"
      "X-Mailer: Mailwriter 3.1\r\n"
      "X-Priority: 3\r\n"
      "\r\n"
      ".\r\n";

// One fixed day for all clock tests. The daily log's file name is made from it, so another day
// here also needs another expected path in the log test.
QDateTime At(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute));
}

}  // namespace

// The constructor alone must give these values, without a call to SetDefaults. The window runs
// from minute 0 to minute 1439, which is 23 * 60 + 59, the last minute of the day. In the stored
// form the mode WallNever is 3 and the action WallReceive is 0.
TEST(WallRuleSet, DefaultsAreAnInactiveEmptySetThatLogs)
{
    const CWallManeger filter;
    EXPECT_EQ(filter.ruleSet.count, 0);
    EXPECT_EQ(filter.ruleSet.mode, WallNever);
    EXPECT_EQ(filter.ruleSet.windowStart, 0);
    EXPECT_EQ(filter.ruleSet.windowEnd, 1439);
    EXPECT_EQ(filter.ruleSet.logDeleted, 1);
    EXPECT_EQ(filter.ruleSet.defaultAction, WallReceive);
    EXPECT_EQ(filter.ruleSet.minimumSizeKb, 0);
    EXPECT_EQ(filter.ruleSet.Write(), Word(0) + Trailer(3, 0, 1439, 1, 0, 0));
}

// The fields get values unlike the defaults, so one that is skipped or swapped in reading or
// writing cannot go unnoticed. The window 480 to 1079 is 8:00 to 17:59.
TEST(WallRuleSet, SectionReadsAndWritesHandBuiltBytes)
{
    WallRule spam = WallTestRule(WallDeleteOnServer, 1, u"未承諾広告"_s, DistOptionCase | DistOperatorNotEquals, DistOr,
                                 4, u"500"_s, DistOperatorNotContains);
    // The reserved words and the action text have to come back unchanged too, or saving an account
    // would alter what was stored; -1 also checks that the sign survives.
    spam.Reserved1 = 7;
    spam.ActionText = u"x"_s;
    spam.Reserved2 = -1;
    WallRule list = WallTestRule(WallLeaveOnServer, 13, u"Mailwriter"_s);
    list.Enabled = 0;
    const QByteArray section = Word(2) + RuleBytes(spam) + RuleBytes(list) + Trailer(1, 480, 1079, 0, 1, 64);
    // The section carries no total length, so its end must be found from its contents. The bytes
    // behind it must count neither in the measure nor in what Read returns.
    const QByteArray stored = section + "trailing bytes of the next section";

    ASSERT_EQ(CWallRuleSet::MeasureSection(stored), section.size());
    CWallRuleSet set;
    EXPECT_EQ(set.Read(stored), section.size());
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(set.rules[0], spam);
    EXPECT_EQ(set.rules[1], list);
    EXPECT_EQ(set.mode, WallInsideWindow);
    EXPECT_EQ(set.windowStart, 480);
    EXPECT_EQ(set.windowEnd, 1079);
    EXPECT_EQ(set.logDeleted, 0);
    EXPECT_EQ(set.defaultAction, WallLeaveOnServer);
    EXPECT_EQ(set.minimumSizeKb, 64);
    EXPECT_EQ(set.Write(), section);

    // Writing into a room that is too small stops, and says how much went in.
    char room[10];
    // Ten bytes hold the count and the first rule's Enabled word, 8 together; the 4 bytes of the
    // action no longer fit.
    DataFileWriter out(room);
    set.Write(out);
    EXPECT_TRUE(out.Overflowed());
}

// MeasureSection answers either the full length of the section or 0, and never a partial length. A
// caller can therefore take 0 as the sign that the section must not be read.
TEST(WallRuleSet, MeasureRefusesWhatDoesNotLieWhole)
{
    const QByteArray rule = RuleBytes(WallTestRule(WallDeleteOnServer, 0, u"a"_s));
    const QByteArray trailer = Trailer(0, 0, 1439, 1, 0, 0);
    QByteArray hundred = Word(100);
    for (int i = 0; i < 100; ++i)
        hundred += rule;
    hundred += trailer;
    // This section is whole and well formed apart from its count, so only the limit of a hundred
    // rules can be the reason for the 0.
    QByteArray tooMany = Word(101);
    for (int i = 0; i < 101; ++i)
        tooMany += rule;
    tooMany += trailer;
    // Three words and 58 bytes of text stand behind the count, 70 bytes in all. That is more than
    // the 36 a rule needs at least, so the refusal has to come from the search for the string's
    // end.
    const QByteArray unterminated = Word(1) + Word(1) + Word(2) + Word(0) + Utf16(u"no end of string at all, long"_s);

    struct Row {
        const char* name;
        QByteArray data;
        qsizetype expected;
    } const rows[] = {
        {"empty set", Word(0) + trailer, 28},
        {"count below zero is an empty set", Word(-3) + trailer, 28},
        {"a hundred rules", hundred, hundred.size()},
        {"a hundred and one", tooMany, 0},
        {"nothing at all", QByteArray(), 0},
        {"count cut short", QByteArray(3, 0), 0},
        {"trailer one byte short", Word(0) + trailer.chopped(1), 0},
        {"rule missing", Word(1) + trailer, 0},
        {"fewer than 36 bytes before a rule", Word(1) + QByteArray(35, 1), 0},
        {"rule cut inside", Word(1) + rule.chopped(3) + trailer, 0},
        {"string without its end", unterminated, 0},
        {"rule whole, trailer missing", Word(1) + rule, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CWallRuleSet::MeasureSection(row.data), row.expected) << row.name;
}

// Both ends of the window belong to it: with 8:00 to 17:59 the filter is still inside at 17:59 and
// outside at 18:00. WallOutsideWindow gives the exact opposite at the same four times, and an
// unknown mode such as 7 counts as never.
TEST(WallRuleSet, TimeWindowFollowsTheClock)
{
    struct Row {
        int mode;
        int hour, minute;
        bool active;
    } const rows[] = {
        {WallInsideWindow, 8, 0, true},
        {WallInsideWindow, 17, 59, true},
        {WallInsideWindow, 18, 0, false},
        {WallInsideWindow, 7, 59, false},
        {WallOutsideWindow, 18, 0, true},
        {WallOutsideWindow, 7, 59, true},
        {WallOutsideWindow, 8, 0, false},
        {WallOutsideWindow, 17, 59, false},
        {WallAlways, 3, 0, true},
        {WallNever, 12, 0, false},
        {7, 12, 0, false},
    };
    FakeClock clock;
    // One enabled rule is needed here, since IsActiveNow also asks for that; with it both methods
    // must agree in all the rows.
    CWallManeger filter = Filter({WallTestRule(WallDeleteOnServer, 0, u"a"_s)});
    // The window is kept in minutes since midnight, so these two lines store 480 and 1079.
    filter.ruleSet.windowStart = 8 * 60;
    filter.ruleSet.windowEnd = 17 * 60 + 59;
    for (const Row& row : rows) {
        clock.SetNow(At(row.hour, row.minute));
        filter.ruleSet.mode = row.mode;
        EXPECT_EQ(filter.ruleSet.IsActiveNow(), row.active) << row.mode << " " << row.hour << ":" << row.minute;
        EXPECT_EQ(filter.ruleSet.IsScheduledNow(), row.active) << row.mode << " " << row.hour << ":" << row.minute;
    }

    // Without an enabled rule the filter never runs, though its schedule says now.
    clock.SetNow(At(12, 0));
    filter.ruleSet.mode = WallAlways;
    filter.ruleSet.rules[0].Enabled = 0;
    EXPECT_FALSE(filter.ruleSet.IsActiveNow());
    EXPECT_TRUE(filter.ruleSet.IsScheduledNow());
    // The From line contains the pattern "a", so this rule would delete if it were enabled. The
    // answer shows that FilterServerHeaders checks for itself whether the filter is active and
    // does not rely on its caller.
    EXPECT_EQ(filter.FilterServerHeaders(kServerHeader, 100, 0, nullptr), WallReceive);
    filter.ruleSet.rules[0].Enabled = 1;
    filter.ruleSet.mode = WallInsideWindow;
    // The window is now 13:00 to 17:59 while the clock still stands at 12:00, so the enabled rule
    // is not asked.
    filter.ruleSet.windowStart = 13 * 60;
    EXPECT_EQ(filter.FilterServerHeaders(kServerHeader, 100, 0, nullptr), WallReceive) << "outside its window";
}

// The mask names the header fields that must be extracted before the rules can look at them. A
// condition counts only if its rule is enabled and, for the second one, if a conjunction joins it
// to the first.
TEST(WallRuleSet, HeaderMaskAndSizeRuleComeFromEnabledConditions)
{
    CWallRuleSet set;
    set.SetDefaults();
    EXPECT_EQ(set.GetNeededHeaderMask(), 0);
    EXPECT_FALSE(set.HasSizeRule());

    set.InsertRule(0, WallTestRule(WallLeaveOnServer, 13, u"x"_s, 0, DistAnd, 19, u"y"_s));  // X-Mailer, custom 5
    set.InsertRule(1, WallTestRule(WallLeaveOnServer, 5, u"x"_s, 0, DistOneCondition, 6, u"y"_s));  // item 2 unused
    WallRule disabled = WallTestRule(WallLeaveOnServer, 7, u"x"_s, 0, DistOr, 4, u"10"_s);
    disabled.Enabled = 0;
    set.InsertRule(2, disabled);
    set.InsertRule(3, WallTestRule(WallLeaveOnServer, 1, u"x"_s, 0, DistOneCondition, 4, u"10"_s));
    // The bit is the item number less five here: items 13, 19 and 5 give bits 8, 14 and 0. Item 6
    // is unused behind DistOneCondition, item 7 sits in a disabled rule, and the subject and size
    // items add no bit.
    EXPECT_EQ(set.GetNeededHeaderMask(), (1 << 8) | (1 << 14) | (1 << 0));
    EXPECT_FALSE(set.HasSizeRule()) << "a size item behind no conjunction and a disabled one do not count";

    // The size item was stored in this rule all along; the conjunction alone brings it into use.
    set.rules[3].Conjunction = DistOr;
    EXPECT_TRUE(set.HasSizeRule());
}

TEST(WallRuleSet, RuleListEdits)
{
    CWallRuleSet set;
    set.SetDefaults();
    // Joins the patterns in list order, so one short string shows both the order and the number of
    // rules.
    const auto names = [&set] {
        QString out;
        for (int i = 0; i < set.count; ++i)
            out += set.rules[size_t(i)].Pattern1;
        return out;
    };
    EXPECT_TRUE(set.InsertRule(0, WallTestRule(0, 0, u"b"_s)));
    EXPECT_TRUE(set.InsertRule(0, WallTestRule(0, 0, u"a"_s)));
    EXPECT_TRUE(set.InsertRule(2, WallTestRule(0, 0, u"c"_s)));
    // The list holds three rules, so 3 would be the last valid place to insert. Index 4 would
    // leave a gap and is refused.
    EXPECT_FALSE(set.InsertRule(4, WallTestRule(0, 0, u"x"_s)));
    EXPECT_EQ(names(), u"abc"_s);
    // The first rule cannot go up, the last cannot go down, and index 7 is past the end. All three
    // calls must leave the list as it is.
    set.MoveRuleUp(0);
    set.MoveRuleDown(2);
    set.MoveRuleDown(7);
    EXPECT_EQ(names(), u"abc"_s);
    // Moving a rule swaps it with its neighbour: abc becomes acb, and the next move turns acb into
    // cab.
    set.MoveRuleUp(2);
    EXPECT_EQ(names(), u"acb"_s);
    set.MoveRuleDown(0);
    EXPECT_EQ(names(), u"cab"_s);
    // With three rules, index 3 is just past the end and is ignored; index 1 then takes out the
    // "a" of cab.
    set.RemoveRule(3);
    set.RemoveRule(1);
    EXPECT_EQ(names(), u"cb"_s);
    // Fills the list to MaxWallRules. The insert after it uses the valid index 0, so only the full
    // list can be why it fails.
    for (int i = set.count; i < MaxWallRules; ++i)
        ASSERT_TRUE(set.InsertRule(i, WallTestRule(0, 0, u"z"_s)));
    EXPECT_FALSE(set.InsertRule(0, WallTestRule(0, 0, u"x"_s))) << "a hundred rules is the most";
}

// Each row makes a filter of one deleting rule with receive as the default, so the answer tells
// directly whether the condition matched. A field that is absent behaves like an empty text:
// "contains" fails on it and "does not contain" holds.
TEST(WallFilter, EveryOperatorOnTheItems)
{
    struct Row {
        const char* name;
        int item;
        QString pattern;
        int options;
        bool matches;
    } const rows[] = {
        {"From contains", 0, u"yamada@"_s, 0, true},
        {"From contains, other case", 0, u"YAMADA"_s, 0, true},
        {"From contains, case option", 0, u"YAMADA"_s, DistOptionCase, false},
        {"From does not contain", 0, u"yamada"_s, DistOperatorNotContains, false},
        {"From does not contain a stranger", 0, u"tanaka"_s, DistOperatorNotContains, true},
        {"From equals the whole value", 0, u"yamada taro <YAMADA@example.jp>"_s, DistOperatorEquals, true},
        {"From equals with case option", 0, u"yamada taro <YAMADA@example.jp>"_s, DistOperatorEquals | DistOptionCase,
         false},
        {"From equals a part", 0, u"yamada@example.jp"_s, DistOperatorEquals, false},
        // Does-not-equal negates equals: a part of the value is not equal to it.
        {"From does not equal a part", 0, u"yamada@example.jp"_s, DistOperatorNotEquals, true},
        {"From does not equal the whole value", 0, u"Yamada Taro <yamada@example.jp>"_s, DistOperatorNotEquals, false},
        {"From does not equal a stranger", 0, u"tanaka"_s, DistOperatorNotEquals, true},
        {"Subject decoded", 1, u"こんにちは"_s, 0, true},
        {"Subject by expression", 1, u"こん.*weekly"_s, DistOptionRegex, true},
        {"To holds both addresses", 2, u"sato@example.com"_s, 0, true},
        {"To first address", 2, u"suzuki@"_s, 0, true},
        {"Cc", 3, u"office@"_s, 0, true},
        {"Return-Path", 7, u"lists.example.org"_s, 0, true},
        {"X-Mailer", 13, u"Mailwriter"_s, 0, true},
        {"X-Priority equals", 14, u"3"_s, DistOperatorEquals, true},
        {"Reply-To absent", 6, u"a"_s, 0, false},
        {"Reply-To absent, does not contain", 6, u"a"_s, DistOperatorNotContains, true},
        {"whole header", 20, u"X-Priority: 3"_s, 0, true},
        {"unknown item has no body to look at", 30, u"a"_s, 0, false},
    };
    // Asks for Reply-To, Return-Path, X-Mailer and X-Priority, which are looked at only when
    // extracted. Reply-To is included although the header lacks it, so that its rows test a
    // missing field and not a missing mask bit.
    const int mask = (1 << 2) | (1 << 1) | (1 << 8) | (1 << 9);
    for (const Row& row : rows) {
        const CWallManeger filter = Filter({WallTestRule(WallDeleteOnServer, row.item, row.pattern, row.options)});
        EXPECT_EQ(filter.FilterServerHeaders(kServerHeader, 2000, mask, nullptr),
                  row.matches ? WallDeleteOnServer : WallReceive)
            << row.name;
    }
}

// The From field is present but has no value. It must not pass for an unreadable header, which
// would be received under both rules.
TEST(WallFilter, EmptyFromMatchesOnlyTheNegation)
{
    const QByteArray header = "From: \r\nSubject: hello\r\n\r\n.\r\n";
    EXPECT_EQ(Filter({WallTestRule(WallDeleteOnServer, 0, u"a"_s)}).FilterServerHeaders(header, 10, 0, nullptr),
              WallReceive);
    EXPECT_EQ(Filter({WallTestRule(WallDeleteOnServer, 0, u"a"_s, DistOperatorNotContains)})
                  .FilterServerHeaders(header, 10, 0, nullptr),
              WallDeleteOnServer);
}

// Limits are in KB and sizes in bytes, with 1 KB as 1024 bytes and both limits inclusive. The
// first limit is a lower bound and the second an upper one: 100 AND 500 takes 102400 to 512000
// bytes, while 500 OR 10 takes 512000 and more or 10240 and less.
TEST(WallFilter, SizeRules)
{
    struct Row {
        const char* name;
        WallRule rule;
        // Bytes in 64 bits, because the rows go up to 2^40. The largest limit, 1048576 KB, is
        // exactly 2^30 bytes and still matches; one KB more is no valid limit and matches nothing,
        // however large the message. A size of 0 means unknown and fails even a limit of 0.
        qint64 size;
        bool matches;
    } const rows[] = {
        {"AND below", WallTestRule(2, 4, u"100"_s, 0, DistAnd, 4, u"500"_s), 102399, false},
        {"AND low end", WallTestRule(2, 4, u"100"_s, 0, DistAnd, 4, u"500"_s), 102400, true},
        {"AND high end", WallTestRule(2, 4, u"100"_s, 0, DistAnd, 4, u"500"_s), 512000, true},
        {"AND above", WallTestRule(2, 4, u"100"_s, 0, DistAnd, 4, u"500"_s), 512001, false},
        {"OR large", WallTestRule(2, 4, u"500"_s, 0, DistOr, 4, u"10"_s), 512000, true},
        {"OR small", WallTestRule(2, 4, u"500"_s, 0, DistOr, 4, u"10"_s), 10240, true},
        {"OR between", WallTestRule(2, 4, u"500"_s, 0, DistOr, 4, u"10"_s), 10241, false},
        {"size unknown", WallTestRule(2, 4, u"0"_s), 0, false},
        {"limit past the largest", WallTestRule(2, 4, u"1048577"_s), qint64(1) << 40, false},
        {"largest limit", WallTestRule(2, 4, u"1048576"_s), qint64(1) << 30, true},
        {"empty text", WallTestRule(2, 4, QString()), 5000, false},
        {"text not a number", WallTestRule(2, 4, u"big"_s), 5000, false},
        {"operator bits are ignored", WallTestRule(2, 4, u"1"_s, DistOperatorNotContains), 5000, true},
        {"size and a text", WallTestRule(2, 4, u"1"_s, 0, DistAnd, 0, u"yamada"_s), 5000, true},
    };
    for (const Row& row : rows) {
        const CWallManeger filter = Filter({row.rule});
        EXPECT_EQ(filter.FilterServerHeaders(kServerHeader, row.size, 0, nullptr),
                  row.matches ? WallDeleteOnServer : WallReceive)
            << row.name;
    }
}

// All three rules fit the test header, and each has a different action, so the answer names the
// rule that decided. The disabled one is passed over, the second leaves the message, and the third
// is never reached.
TEST(WallFilter, FirstMatchingEnabledRuleDecidesElseTheDefault)
{
    WallRule disabled = WallTestRule(WallReceive, 0, u"yamada"_s);
    disabled.Enabled = 0;
    const CWallManeger filter = Filter(
        {disabled, WallTestRule(WallLeaveOnServer, 1, u"weekly"_s), WallTestRule(WallDeleteOnServer, 0, u"yamada"_s)},
        WallDeleteOnServer);
    QString logText;
    EXPECT_EQ(filter.FilterServerHeaders(kServerHeader, 10, 0, &logText), WallLeaveOnServer);
    EXPECT_TRUE(logText.startsWith(u"Return-Path: <list-bounce@lists.example.org>\r\n"_s));
    EXPECT_TRUE(logText.contains(u"Subject: こんにちは weekly"_s)) << qPrintable(logText);
    // The log text is not the server's answer as it came. The subject is decoded, and one more
    // empty line stands between the end of the header and the closing dot.
    EXPECT_TRUE(logText.endsWith(u"X-Priority: 3\r\n\r\n\r\n.\r\n"_s)) << qPrintable(logText);

    // Neither yamada nor weekly occurs in this header, so no rule matches and the default decides:
    // delete for the first filter, receive for the second.
    const QByteArray other = "From: tanaka@example.net\r\nSubject: hi\r\n\r\n.\r\n";
    EXPECT_EQ(filter.FilterServerHeaders(other, 10, 0, nullptr), WallDeleteOnServer) << "the default action";
    EXPECT_EQ(Filter({WallTestRule(WallDeleteOnServer, 0, u"nobody"_s)}).FilterServerHeaders(other, 10, 0, nullptr),
              WallReceive);
}

// Every row has rules and a default that would delete: a filter that cannot read what it was
// given must still receive.
TEST(WallFilter, WhatCannotBeDecidedIsReceived)
{
    // The condition matches the header's From line, so the rule is chosen and its unknown action 9
    // comes into play. The row uses 9 as the default as well, so falling back to that gives no
    // valid action either.
    WallRule badAction = WallTestRule(9, 0, u"yamada"_s);
    // Two NULs inside: the array is made with the literal's own length.
    static constexpr char kBinaryGarbage[] = "\x01\xff\xfe garbage\r\n\x00\x00\r\n\r\n.\r\n";
    // The rules on unreadable input use "does not contain", which holds for an empty or missing
    // field. Without a check of the header before the rules run, these rows would end in a
    // deletion.
    struct Row {
        const char* name;
        QByteArray header;
        WallRule rule;
        int defaultAction;
    } const rows[] = {
        {"empty answer", QByteArray(), WallTestRule(2, 0, u"x"_s, DistOperatorNotContains), WallDeleteOnServer},
        {"only the end line", ".\r\n", WallTestRule(2, 0, u"x"_s, DistOperatorNotContains), WallDeleteOnServer},
        {"error line instead of a header", "-ERR no such message\r\n",
         WallTestRule(2, 0, u"x"_s, DistOperatorNotContains), WallDeleteOnServer},
        {"binary garbage", QByteArray(kBinaryGarbage, sizeof kBinaryGarbage - 1),
         WallTestRule(2, 0, u"x"_s, DistOperatorNotContains), WallDeleteOnServer},
        {"first line not a field", "this is no header\r\nFrom: a@b\r\n\r\n.\r\n",
         WallTestRule(2, 0, u"x"_s, DistOperatorNotContains), WallDeleteOnServer},
        {"unknown stored action", kServerHeader, badAction, 9},
    };
    for (const Row& row : rows) {
        const CWallManeger filter = Filter({row.rule}, row.defaultAction);
        EXPECT_EQ(filter.FilterServerHeaders(row.header, 1000, 0, nullptr), WallReceive) << row.name;
    }
}

// FilterServerHeaders only fills in the entry; writing it is a separate call to
// AppendDeletedToLog, which looks at logDeleted itself.
TEST(WallFilter, DailyLogTakesWholeEntriesOnlyWhenLogging)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScopedSetting folders(DataFolders);
    // The file name is put directly behind the folder, so the folder must end in a slash.
    DataFolders.filterLogFolder = dir.path() + u"/"_s;
    // The name of the log comes from the clock's day, so the clock must be fixed before the path
    // is asked for or an entry is written.
    const FakeClock clock(At(23, 59));

    CWallManeger filter = Filter({WallTestRule(WallDeleteOnServer, 0, u"yamada"_s)});
    QString entry;
    ASSERT_EQ(filter.FilterServerHeaders(kServerHeader, 10, 0, &entry), WallDeleteOnServer);
    const QString path = dir.path() + u"/fi261213.mbx"_s;
    EXPECT_EQ(CWallManeger::GetDailyLogPath(), path);

    filter.AppendDeletedToLog(entry);
    // An empty entry adds nothing, not even a separator. The file must hold the other two entries
    // directly one after the other, in the order of the calls.
    filter.AppendDeletedToLog(QString());
    filter.AppendDeletedToLog(u"From: second\r\n\r\n\r\n.\r\n"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Utf16(entry + u"From: second\r\n\r\n\r\n.\r\n"_s));
    file.close();

    filter.ruleSet.logDeleted = 0;
    filter.AppendDeletedToLog(u"not logged"_s);
    // The size is still that of the first two entries, so the call with logging off did not touch
    // the file.
    EXPECT_EQ(QFile(path).size(), Utf16(entry + u"From: second\r\n\r\n\r\n.\r\n"_s).size());

    // A log folder that cannot be written is skipped without harm.
    filter.ruleSet.logDeleted = 1;
    // This folder does not exist. The append must return without creating it or the file.
    DataFolders.filterLogFolder = dir.path() + u"/missing/"_s;
    filter.AppendDeletedToLog(entry);
    EXPECT_FALSE(QFile::exists(dir.path() + u"/missing/fi261213.mbx"_s));
}

// The receivers reach the job's own filter, made from the job's copy of the account's section.
TEST(WallFilter, ReceiversAskTheJobsOwnFilter)
{
    // Noon lies outside the window of 13:00 to 23:59 set below, and with WallOutsideWindow that
    // makes the filter active. The end of the window is the default 1439.
    const FakeClock clock(At(12, 0));
    CWallManeger stored = Filter({WallTestRule(WallLeaveOnServer, 13, u"Mailwriter"_s, 0, DistOr, 4, u"1"_s)});
    stored.ruleSet.minimumSizeKb = 32;
    stored.ruleSet.mode = WallOutsideWindow;
    stored.ruleSet.windowStart = 13 * 60;

    SortingServerFilter services;
    CComInfo job;
    // The job gets the section as bytes, not the filter object, so the answers below can only come
    // from reading that section.
    job.ruleBlocks.serverFilter = stored.ruleSet.Write();
    EXPECT_TRUE(services.IsActiveNow(&job));
    EXPECT_TRUE(services.HasSizeRule(&job));
    EXPECT_EQ(services.SizeLimitKb(&job), 32);
    EXPECT_TRUE(services.AllowsRejectCheck(&job));
    QString logText;
    // The X-Mailer item needs its field extracted: the job's mask asks for it.
    EXPECT_EQ(services.FilterServerHeaders(&job, kServerHeader, -1, &logText), WallLeaveOnServer);
    EXPECT_TRUE(logText.endsWith(u"\r\n\r\n.\r\n"_s));

    // One byte short, the section measures 0 and no filter is made from it. The same header with
    // 5000 bytes would meet both conditions of the rule, yet the answer is WallReceive.
    CComInfo broken;
    broken.ruleBlocks.serverFilter = job.ruleBlocks.serverFilter.chopped(1);
    EXPECT_FALSE(services.IsActiveNow(&broken));
    EXPECT_EQ(services.FilterServerHeaders(&broken, kServerHeader, 5000, nullptr), WallReceive);

    // A null job is a permitted argument: it counts as having no filter, so its messages are
    // received.
    EXPECT_FALSE(services.IsActiveNow(nullptr));
    EXPECT_EQ(services.FilterServerHeaders(nullptr, kServerHeader, 5000, nullptr), WallReceive);
}
