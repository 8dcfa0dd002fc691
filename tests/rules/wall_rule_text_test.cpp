// The server filter's rule lines: the example line, size conditions, refusals.
#include "rules/filter/wall_rule_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fills the first condition only; a test that needs a second one sets Conjunction, Item2 and
// Pattern2 itself.
WallRule Rule(int item1, const QString& pattern1, int options1, int action)
{
    WallRule rule;
    rule.Enabled = 1;
    rule.Item1 = item1;
    rule.Pattern1 = pattern1;
    rule.Options1 = options1;
    rule.WallAction = action;
    return rule;
}

TEST(WallRuleText, ExampleLineAndRoundTrips)
{
    const QStringList items = WallItemPageTexts();
    WallRule rule = Rule(DistItemSubject, u"sale"_s, DistOperatorNotContains | DistOptionCase, WallLeaveOnServer);
    rule.Conjunction = DistOr;
    rule.Item2 = WallItemSize;
    rule.Pattern2 = u"5"_s;
    EXPECT_EQ(FormatWallRuleLine(rule, items),
              u"○ 件名 ![sale] OR メールサイズ [5 KB 以下]  >>  ロードせずにサーバーに残す & : 大小"_s);

    // The round trip compares whole rules, so the text has to carry the differences made here: a
    // rule switched off, extra option bits beside the operator, and two size limits.
    std::vector<WallRule> rules = {rule, Rule(WallItemSize, u"100"_s, 0, WallDeleteOnServer),
                                   Rule(DistItemHeader, u"X-Spam: yes"_s, DistOperatorEquals | 0x1E, WallReceive),
                                   Rule(17, u"広告"_s, DistOperatorNotEquals, WallDeleteOnServer)};
    rules[1].Conjunction = DistAnd;
    rules[1].Item2 = WallItemSize;
    rules[1].Pattern2 = u"200"_s;
    rules[2].Enabled = 0;
    for (const WallRule& r : rules) {
        const QString line = FormatWallRuleLine(r, items);
        // A fresh rule for each line, so nothing left over from the line before can make the
        // comparison pass.
        WallRule back;
        ASSERT_TRUE(ParseWallRuleLine(line, items, &back)) << line.toStdString();
        EXPECT_EQ(back, r) << line.toStdString();
    }
}

TEST(WallRuleText, SizeTextsAndRefusals)
{
    const QStringList items = WallItemPageTexts();
    WallRule rule;
    // Reading stops at the first character that is no digit, so 12abc is stored as 12, and the KB
    // wording may be absent.
    ASSERT_TRUE(ParseWallRuleLine(u"○ メールサイズ [12abc]  >>  ロードする", items, &rule));
    EXPECT_EQ(rule.Pattern1, u"12"_s);
    struct Case {
        const char16_t* line;
        const char* why;
    };
    const Case bad[] = {
        {u"○ メールサイズ [abc]  >>  ロードする", "no digits"},
        {u"○ メールサイズ [1048577 KB 以上]  >>  ロードする", "over the limit"},
        {u"○ メールサイズ [99999999999999]  >>  ロードする", "far over the limit"},
        {u"○ メールサイズ [10] AND メールサイズ [5]  >>  ロードする", "AND wants first <= second"},
        {u"○ メールサイズ [5] OR メールサイズ [10]  >>  ロードする", "OR wants first >= second"},
        {u"○ 件名 [a]  >>  ロードしない", "unknown action"},
        {u"○ 宛先グループ [a]  >>  ロードする", "no group items in the filter"},
        {u"○ 件名 a]  >>  ロードする", "no bracket before"},
        {u"○ 件名 [a] >> ", "nothing after the arrow"},
        {u"○ 件", "too short"},
    };
    for (const Case& c : bad)
        EXPECT_FALSE(ParseWallRuleLine(QStringView(c.line), items, &rule)) << c.why;
    // AND makes a range from 5 to 10 KB. OR with the same numbers would mean at least 5 or at most
    // 10, which fits any size, so that order is refused.
    EXPECT_TRUE(WallSizeOrderValid(DistAnd, 5, 10));
    EXPECT_FALSE(WallSizeOrderValid(DistOr, 5, 10));
}

}  // namespace
