// The sorting rules' text form: the example rule, every action and option read back, the parse
// refusals, the export refusals and the export file's blocks.
#include "rules/sorting/dist_rule_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Folders by a plain table: "Main\Sub" is /data/Account1/Sub.ctx, nothing else exists.
DistRuleNames Names()
{
    DistRuleNames names;
    names.items = DistItemPageTexts();
    // A rule's mark number counts from 1, so mark 1 is "Red", 2 is 青 and 3 is the one-letter "A"
    // at marks[2]; reordering this list changes the texts expected below.
    names.marks = {u"Red"_s, u"青"_s, u"A"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    for (int i = 0; i < 120; ++i)
        names.sounds << u"サウンド%1"_s.arg(i + 1);
    names.folderToText
        = [](const QString& path) { return path == u"/data/Account1/Sub.ctx"_s ? u"Main\\Sub"_s : u"?\\?"_s; };
    // The empty string stands for a folder that was not found; the refusal of "Other\Folder" below
    // rests on it.
    names.textToFolder
        = [](const QString& text) { return text == u"Main\\Sub"_s ? u"/data/Account1/Sub.ctx"_s : QString(); };
    return names;
}

DistRule Rule(int state, int item1, const QString& pattern1, int options1)
{
    DistRule rule;
    rule.StateWord = state;
    rule.Item1 = item1;
    rule.Pattern1 = pattern1;
    rule.Options1 = options1;
    return rule;
}

TEST(DistRuleText, ExampleRuleRendersAndReadsBack)
{
    // State 0 is written as × and state 1 as ○. The first condition has an option but no operator,
    // so nothing stands before its bracket, while 大小 goes to the "& : " segment at the end.
    DistRule rule = Rule(0, DistItemFrom, u"a"_s, DistOptionCase);
    rule.Conjunction = DistOr;
    rule.Item2 = DistItemSubject;
    rule.Pattern2 = u"b"_s;
    rule.Options2 = DistOperatorEquals;
    rule.TargetFolder = u"/data/Account1/Sub.ctx"_s;
    rule.Action = 1;
    const DistRuleNames names = Names();
    const QString text = FormatDistRuleText(rule, names);
    EXPECT_EQ(text, u"× 差出人 [a] OR 件名 =[b]  >>  Main\\Sub  * : Red & : 大小"_s);
    DistRule back;
    ASSERT_TRUE(ParseDistRuleText(text, names, &back));
    EXPECT_EQ(back, rule);
}

TEST(DistRuleText, EveryActionAndOptionRoundTrips)
{
    const DistRuleNames names = Names();
    struct Case {
        const char* name;
        DistRule rule;
    };
    std::vector<Case> cases;
    // The rule is taken by value, so r can be changed further after an add without touching the
    // cases already stored.
    auto add = [&](const char* name, DistRule rule) { cases.push_back({name, rule}); };
    DistRule r = Rule(1, DistItemSubject, u"請求書"_s, 0);
    r.TargetFolder = u"/data/Account1/Sub.ctx"_s;
    add("move", r);
    r.Action = 2 | (5 << DistActionSoundShift);
    add("move mark sound", r);
    r.Action |= DistActionLeaveOnServer | DistActionMarkRead;
    r.Options1 = DistOperatorNotEquals | 0x1F;
    add("all segments and all options", r);
    DistRule flags = Rule(1, DistItemBody, u"x y"_s, DistOperatorNotContains);
    flags.Action = DistActionDeleteOnServer | DistActionNoNewMailIcon;
    add("flags without a target", flags);
    DistRule mark = Rule(1, DistItemHeader, u"X-Spam: yes"_s, 0);
    mark.Action = 3;  // a one-letter mark name
    mark.Conjunction = DistAnd;
    mark.Item2 = DistItemToGroup;
    mark.Pattern2 = u"取引先"_s;
    mark.Options2 = DistOperatorNotContains;
    mark.Options1 = DistOptionWholeWord;
    add("mark only, group item", mark);
    // The pattern is itself a closing bracket, so reading it back must not mistake it for an empty
    // pattern. Sound 120 is the last of the 120 names in the table.
    DistRule sound = Rule(1, 16, u"]"_s, 0);
    sound.Action = 120 << DistActionSoundShift;
    add("custom item, last sound", sound);
    for (const Case& c : cases) {
        const QString text = FormatDistRuleText(c.rule, names);
        DistRule back;
        ASSERT_TRUE(ParseDistRuleText(text, names, &back)) << c.name << ": " << text.toStdString();
        EXPECT_EQ(back, c.rule) << c.name << ": " << text.toStdString();
    }
}

TEST(DistRuleText, LinesThatDoNotParse)
{
    const DistRuleNames names = Names();
    // Apart from the first two, these lines differ from a readable one such as "○ 件名 [x]  >>  * :
    // Red" in a single place, so each refusal points to one check of the parser.
    const char16_t* bad[] = {
        u"",
        u"○ a",
        u"- 件名 [x]  >>  * : Red",        // no state mark
        u"○ 題名 [x]  >>  * : Red",        // unknown item
        u"○ 件名 x  >>  * : Red",          // no bracket
        u"○ 件名 []  >>  * : Red",         // empty pattern
        u"○ 件名 <[x]  >>  * : Red",       // unknown operator
        u"○ 件名 [x]  >>  * : Purple",     // no such mark
        u"○ 件名 [x]  >>  # : none",       // no such sound
        u"○ 件名 [x]  >>  Other\\Folder",  // no such folder
        u"○ 件名 [x]  >>  ",               // nothing after the arrow
        u"○ ヘッダ [x] AND ヘッダ [y]",    // no arrow
    };
    for (const char16_t* line : bad) {
        DistRule rule;
        EXPECT_FALSE(ParseDistRuleText(QStringView(line), names, &rule)) << QString::fromUtf16(line).toStdString();
    }
    DistRule rule;
    EXPECT_FALSE(ParseDistRuleText(QString(2049, u'○'), names, &rule));
    // Lower-case item names are taken; an unknown "% : " value is ignored.
    ASSERT_TRUE(ParseDistRuleText(u"○ x-mailer [z]  >>  % : ほか", names, &rule));
    // An unknown mark or sound fails the whole line, but here the action just stays 0.
    EXPECT_EQ(rule.Item1, 13);
    EXPECT_EQ(rule.Action, 0);
}

TEST(DistRuleText, ExportRefusalsAndBlocks)
{
    DistRuleNames names = Names();
    EXPECT_FALSE(DistNamesBlockExport(names));
    // A space at the end of a mark name is enough to refuse the export, as is a sound name holding
    // " # : ", which looks like the start of a sound segment.
    names.marks[2] = u"Red "_s;
    EXPECT_TRUE(DistNamesBlockExport(names));
    names = Names();
    names.sounds[7] = u"a # : b"_s;
    EXPECT_TRUE(DistNamesBlockExport(names));
    // A bracket inside a pattern is refused when what follows reads as the end of the condition:
    // "] OR " or "]  >>". Without the space after the bracket, "x]OR y" passes.
    EXPECT_TRUE(DistPatternBlocksExport(u"x] OR y"_s));
    EXPECT_TRUE(DistPatternBlocksExport(u"x]  >> y"_s));
    EXPECT_FALSE(DistPatternBlocksExport(u"x]OR y"_s));

    names = Names();
    std::array<QList<DistRule>, 3> sets;
    sets[0] << Rule(1, DistItemSubject, u"a"_s, 0) << Rule(0, DistItemFrom, u"b"_s, 0);
    sets[0][0].Action = 1;
    sets[0][1].Action = 2;
    sets[2] << Rule(1, DistItemTo, u"c"_s, 0);
    sets[2][0].Action = 3;
    const QString text = FormatDistExportText(sets, names);
    // A set gets its heading even when it has no rules, as 送信 here. An empty line closes the first
    // two blocks but not the last, and the lines end in CR LF.
    EXPECT_EQ(text,
              u"[受信]\r\n○ 件名 [a]  >>  * : Red\r\n× 差出人 [b]  >>  * : 青\r\n\r\n[送信]\r\n\r\n"
              u"[ローカル]\r\n○ 宛先 [c]  >>  * : A\r\n"_s);
    EXPECT_EQ(DistImportBlockLines(text, 0).size(), 3);  // two rules and the empty line
    // The set without rules still yields the empty line before the next heading, so its block is
    // one empty string and not an empty list; a text without the asked heading gives the empty
    // list.
    EXPECT_EQ(DistImportBlockLines(text, 1), QStringList({QString()}));
    EXPECT_EQ(DistImportBlockLines(text, 2), QStringList({u"○ 宛先 [c]  >>  * : A"_s}));
    EXPECT_TRUE(DistImportBlockLines(u"[送信]\r\nx\r\n", 0).isEmpty());
    const QString list = FormatDistListText(sets, names);
    EXPECT_TRUE(list.startsWith(u"----- 受信 -----\r\n001 ○ 件名 [a]  >>  * : Red\r\n002 "_s));
    EXPECT_TRUE(list.contains(u"\r\n\r\n----- ローカル -----\r\n001 ○ 宛先"_s));
}

}  // namespace
