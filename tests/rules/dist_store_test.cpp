// The sorting rules' store: the section of the account settings file byte for byte, the rule
// page's array operations, the folder fix-ups and the sections of other accounts' files.

#include "rules/sorting/dist_maneger.h"

#include "foundation/data_folder.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The section's pieces, written from its layout and not through the store.
QByteArray Int32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray Utf16z(const QString& text)
{
    // Low byte first, no length in front and two zero bytes at the end: "abc" takes 8 bytes and an
    // empty string 2.
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes + QByteArray(2, '\0');
}

QByteArray RuleBytes(const DistRule& r)
{
    // The order of the fields is the file format itself. Seven 32-bit words make 28 bytes and the
    // three strings at least 2 each, so a rule with empty strings takes 34.
    return Int32(r.StateWord) + Utf16z(r.TargetFolder) + Int32(r.Item1) + Utf16z(r.Pattern1) + Int32(r.Options1)
           + Int32(r.Conjunction) + Int32(r.Item2) + Utf16z(r.Pattern2) + Int32(r.Options2) + Int32(r.Action);
}

QByteArray SectionBytes(const std::vector<DistRule>& rules)
{
    // The count stands first and the rules follow without padding, so a section without rules is
    // four zero bytes.
    QByteArray section = Int32(qint32(rules.size()));
    for (const DistRule& rule : rules)
        section += RuleBytes(rule);
    return section;
}

DistRule Rule(qint32 state, const QString& target, qint32 item1, const QString& pattern1, qint32 options1,
              qint32 conjunction = 0, qint32 item2 = 0, const QString& pattern2 = QString(), qint32 options2 = 0,
              qint32 action = 0)
{
    DistRule rule;
    rule.StateWord = state;
    rule.TargetFolder = target;
    rule.Item1 = item1;
    rule.Pattern1 = pattern1;
    rule.Options1 = options1;
    rule.Conjunction = conjunction;
    rule.Item2 = item2;
    rule.Pattern2 = pattern2;
    rule.Options2 = options2;
    rule.Action = action;
    return rule;
}

// One rule of each set, with Japanese patterns and targets and every field in use.
std::vector<DistRule> ThreeSets()
{
    // The state word holds two things: bit 0 switches the rule on and the upper half names its
    // set. 0x00010001 is thus an active rule of set 1, sending, and 0x00020000 a disabled one of
    // set 2, local.
    return {
        Rule(0x00000001, u"/data/Account/Account1/受信/仕事.ctx"_s, DistItemSubject, u"会議のお知らせ"_s,
             DistOptionRegex | DistOptionWidthsAlike, DistAnd, DistItemFrom, u"山田"_s, DistOperatorNotContains,
             0x3 | (2 << 4) | DistActionMarkRead),
        Rule(0x00010001, u"/data/Account/Account1/送信/控え.ctx"_s, DistItemTo, u"ｶﾅ宛先"_s,
             DistOperatorEquals | DistOptionCase, DistOr, DistItemCc, u"ＣＣ"_s, DistOperatorNotEquals,
             DistActionLeaveOnServer),
        Rule(0x00020000, QString(), DistItemCustom1, u"本文"_s, DistOperatorNotEquals, DistOneCondition, 0, QString(),
             0, DistActionNoNewMailIcon | 8),
    };
}

TEST(DistStoreTest, SectionOfAllThreeSetsRoundTripsByteForByte)
{
    const std::vector<DistRule> expected = ThreeSets();
    const QByteArray section = SectionBytes(expected);
    // What follows the section in the file is not read.
    const QByteArray file = section + Int32(77) + Utf16z(u"次の区画"_s);

    CDistManeger store;
    // Measuring and reading both stop at the end of the third rule; the returned length is where
    // the next section starts, so the number and string behind it must not change the result.
    EXPECT_EQ(CDistManeger::MeasureSection(file), section.size());
    ASSERT_EQ(store.ReadRules(file), section.size());
    ASSERT_EQ(store.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.rules[size_t(i)], expected[size_t(i)]) << "rule " << i;
    EXPECT_EQ(store.WriteRules(), section);
    EXPECT_EQ(CDistManeger::WriteRuleArray(3, expected.data()), section);

    // The index counts through the whole array, not within a set: the sending rule is the first of
    // its set but is asked for as 1. The false answers below come from a cleared bit 0, a set that
    // does not match and an index at the count.
    EXPECT_TRUE(store.IsRuleActive(DistSetReceive, 0));
    EXPECT_TRUE(store.IsRuleActive(DistSetSend, 1));
    EXPECT_FALSE(store.IsRuleActive(DistSetLocal, 2)) << "disabled";
    EXPECT_FALSE(store.IsRuleActive(DistSetReceive, 1)) << "another set";
    EXPECT_FALSE(store.IsRuleActive(DistSetReceive, 3)) << "beyond the count";
}

TEST(DistStoreTest, ClearRulesEmptiesTheStoreAndTheNewsgroup)
{
    CDistManeger store;
    const std::vector<DistRule> rules = ThreeSets();
    store.ReadRules(SectionBytes(rules));
    store.CurrentNewsgroup = u"fj.comp"_s;
    store.ClearRules();
    EXPECT_EQ(store.count, 0);
    EXPECT_TRUE(store.CurrentNewsgroup.isEmpty());
    // An emptied store still writes its count, so the section shrinks to four bytes and does not
    // vanish.
    EXPECT_EQ(store.WriteRules(), Int32(0));
}

TEST(DistStoreTest, MeasureSectionAndCheckSectionHead)
{
    const QByteArray oneRule = SectionBytes({Rule(1, u"/x.ctx"_s, 1, u"abc"_s, 0)});
    // 500 is the highest count accepted. These rules have empty strings, so the section is 4 + 500
    // * 34 = 17004 bytes.
    QByteArray fullSection = Int32(500);
    for (int i = 0; i < 500; ++i)
        fullSection += RuleBytes(DistRule());
    struct Case {
        const char* name;
        QByteArray data;
        qsizetype length;
        bool headOk;
    };
    // The two checks differ: the head check looks at the count, so a rule cut short passes it and
    // fails only the measure, which answers 0. For 501 the body is complete, so the count alone
    // causes the refusal. In the string cut, left(14) keeps the count, the state word and six
    // bytes of the target, which never reaches its end mark.
    const Case cases[] = {
        {"count 0 is four bytes", Int32(0) + "junk", 4, true},
        {"a negative count is an empty section", Int32(-5), 4, true},
        {"fewer than four bytes", QByteArray("\x01\x00", 2), 0, false},
        {"one rule", oneRule, oneRule.size(), true},
        {"500 empty rules", fullSection, fullSection.size(), true},
        {"501 rules", Int32(501) + fullSection.mid(4) + RuleBytes(DistRule()), 0, false},
        {"a rule cut inside its last word", oneRule.chopped(1), 0, true},
        {"a rule cut inside a string", oneRule.left(4 + 4 + 6), 0, true},
        {"fewer than 28 bytes left for a rule", Int32(1) + QByteArray(27, '\0'), 0, true},
        {"count 2 with one rule", Int32(2) + oneRule.mid(4), 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDistManeger::MeasureSection(c.data), c.length) << c.name;
        EXPECT_EQ(CDistManeger::CheckSectionHead(c.data), c.headOk) << c.name;
    }
}

TEST(DistStoreTest, RuleArrayOperations)
{
    const auto names = [](const DistRule* rules, int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += rules[i].Pattern1;
        return text;
    };
    const auto named = [](const char* name) { return Rule(1, QString(), 0, QString::fromLatin1(name), 0); };
    enum Op { Insert, Remove, Up, Down };
    struct Case {
        const char* name;
        const char* start;
        Op op;
        int index;
        const char* expected;
        // Only inserting reports success; for the other operations this stays true because result
        // starts as true and is not assigned.
        bool result;
    };
    // Insert takes an index up to the count, where it appends; beyond that it refuses. Removing at
    // the count, moving up from beyond it and moving past either end change nothing. Up on index 2
    // of ABC swaps C with B and gives ACB.
    const Case cases[] = {
        {"insert first", "ABC", Insert, 0, "XABC", true},
        {"insert at the count appends", "ABC", Insert, 3, "ABCX", true},
        {"insert beyond the count", "ABC", Insert, 4, "ABC", false},
        {"insert into an empty array", "", Insert, 0, "X", true},
        {"remove the middle", "ABC", Remove, 1, "AC", true},
        {"remove the last", "ABC", Remove, 2, "AB", true},
        {"remove at the count", "ABC", Remove, 3, "ABC", true},
        {"up the last", "ABC", Up, 2, "ACB", true},
        {"up the first", "ABC", Up, 0, "ABC", true},
        {"up beyond the count", "ABC", Up, 3, "ABC", true},
        {"down the first", "ABC", Down, 0, "BAC", true},
        {"down the last", "ABC", Down, 2, "ABC", true},
        {"down in a single rule", "A", Down, 0, "A", true},
    };
    for (const Case& c : cases) {
        std::vector<DistRule> rules(MaxDistRules);
        int count = 0;
        for (const char* p = c.start; *p != 0; ++p)
            rules[size_t(count++)] = named(std::string(1, *p).c_str());
        bool result = true;
        switch (c.op) {
        case Insert:
            result = CDistManeger::InsertRule(rules.data(), &count, c.index, named("X"));
            break;
        case Remove:
            CDistManeger::RemoveRule(rules.data(), &count, c.index);
            break;
        case Up:
            CDistManeger::MoveRuleUp(rules.data(), count, c.index);
            break;
        case Down:
            CDistManeger::MoveRuleDown(rules.data(), count, c.index);
            break;
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(names(rules.data(), count), QString::fromLatin1(c.expected)) << c.name;
    }

    // Index 0 would be valid, so the refusal comes from the count alone, which must stay as it
    // was.
    std::vector<DistRule> full(MaxDistRules);
    int count = MaxDistRules;
    EXPECT_FALSE(CDistManeger::InsertRule(full.data(), &count, 0, named("X"))) << "a full array";
    EXPECT_EQ(count, MaxDistRules);
}

// A data folder with account folders, the account table's slots in use as a test sets them; the
// table, the paths and the current account come back at the end.
class DistAccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The slash at the end matters, since AccountFolder appends "Account1/" and the like
        // directly.
        DataFolders.accountFolder = dir_.path() + u"/Account/"_s;
        CurrentAccountIndex = 0;
    }
    // The account table outlives the test, so a slot left in use would be seen by later tests in
    // the same process.
    void TearDown() override
    {
        for (int slot : used_)
            TheAccountManager().Slot(slot)->inUse = 0;
    }

    // Slots count from 0 and folders from 1: slot 2 has its file in Account3.
    QString AccountFolder(int slot) const { return DataFolders.accountFolder + u"Account%1/"_s.arg(slot + 1); }
    QString SettingsPath(int slot) const { return AccountFolder(slot) + AccountFileName; }
    QString Folder(int slot, const QString& relative) const { return AccountFolder(slot) + relative; }

    void UseAccount(int slot)
    {
        TheAccountManager().Slot(slot)->inUse = 1;
        // Recorded before the folder is made, so that TearDown frees the slot even if mkpath
        // fails.
        used_.push_back(slot);
        ASSERT_TRUE(QDir().mkpath(AccountFolder(slot)));
    }

    // A whole settings file as the account file writes it, with this sorting section.
    QByteArray AccountFile(const QByteArray& sortingSection)
    {
        AccountOptions options;
        options.replyQuoteMark = u"＞ "_s;
        AccountRuleBlocks blocks;
        // The sorting section opens the settings file; the rewrite test relies on this when it
        // takes file.mid(section.size()) as the rest.
        blocks.sortingRules = sortingSection;
        CDataFile dataFile;
        QByteArray file;
        EXPECT_TRUE(BuildAccountSettingsFile({options, blocks, dataFile}, &file));
        return file;
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> current_{CurrentAccountIndex};
    QTemporaryDir dir_;
    std::vector<int> used_;
};

TEST_F(DistAccountsTest, RenameRewritesTheFolderAndItsSubfoldersOnly)
{
    const QString inbox = Folder(0, u"Inbox.ctx"_s);
    const QString mail = Folder(0, u"Mail.ctx"_s);
    struct Case {
        const char* name;
        QString stored;
        QString renamed;
    };
    // A target matches when it is the folder's own file or lies under the folder's name plus a
    // separator: for Inbox.ctx that is Inbox/, so Inbox2.ctx and InboxSub.ctx stay. The account
    // folder takes part in the match, which spares Account2, while the Windows path matches by its
    // part from the account folder on and comes back as a path of the present data folder.
    const Case cases[] = {
        {"the folder itself", inbox, mail},
        {"a subfolder", Folder(0, u"Inbox/Sub.ctx"_s), Folder(0, u"Mail/Sub.ctx"_s)},
        {"a deeper subfolder", Folder(0, u"Inbox/サブ/孫.ctx"_s), Folder(0, u"Mail/サブ/孫.ctx"_s)},
        {"a folder whose name begins alike", Folder(0, u"Inbox2.ctx"_s), Folder(0, u"Inbox2.ctx"_s)},
        {"a folder beside", Folder(0, u"InboxSub.ctx"_s), Folder(0, u"InboxSub.ctx"_s)},
        {"a path of a Windows data folder", u"C:\\Korvi\\Account\\Account1\\Inbox\\Sub.ctx"_s,
         Folder(0, u"Mail/Sub.ctx"_s)},
        {"another account's inbox", Folder(1, u"Inbox.ctx"_s), Folder(1, u"Inbox.ctx"_s)},
        {"no target", QString(), QString()},
    };
    CDistManeger store;
    for (const Case& c : cases)
        store.rules[size_t(store.count++)] = Rule(1, c.stored, 0, u"x"_s, 0);

    EXPECT_TRUE(store.IsFolderUsedByRules(inbox));
    EXPECT_TRUE(store.IsFolderUsedByRules(Folder(0, u"Inbox/Sub.ctx"_s)));
    EXPECT_FALSE(store.IsFolderUsedByRules(Folder(0, u"Outbox.ctx"_s)));
    // A rule on the parent does not make a child used: Inbox.ctx is a target, Inbox/Other.ctx is
    // not.
    EXPECT_FALSE(store.IsFolderUsedByRules(Folder(0, u"Inbox/Other.ctx"_s)));

    store.RenameRuleTargets(inbox, mail);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(store.rules[i].TargetFolder, cases[i].renamed) << cases[i].name;
    EXPECT_FALSE(store.IsFolderUsedByRules(inbox));
}

TEST_F(DistAccountsTest, OtherAccountsFilesKeepTheirRestOnRewrite)
{
    UseAccount(0);
    UseAccount(2);
    const QString inbox = Folder(2, u"受信.ctx"_s);
    const std::vector<DistRule> original = {
        Rule(1, Folder(2, u"受信/仕事.ctx"_s), DistItemSubject, u"会議"_s, 0),
        Rule(0x00010001, Folder(2, u"送信.ctx"_s), DistItemTo, u"宛先"_s, DistOperatorEquals),
    };
    const QByteArray section = SectionBytes(original);
    const QByteArray file = AccountFile(section);
    WriteAll(SettingsPath(2), file);
    const QByteArray rest = file.mid(section.size());

    std::vector<DistRule> read(MaxDistRules);
    int count = -1;
    // The result is the length of the section in bytes, not the number of rules; that number comes
    // back through count.
    EXPECT_EQ(CDistManeger::ReadRulesOfAccount(2, &count, read.data()), section.size());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(read[0], original[0]);
    EXPECT_EQ(read[1], original[1]);

    // The current account's own file is never looked at: its rules are the store's.
    const QByteArray ownFile = AccountFile(SectionBytes({Rule(1, Folder(0, u"自分.ctx"_s), 0, u"a"_s, 0)}));
    WriteAll(SettingsPath(0), ownFile);
    CDistManeger store;
    EXPECT_FALSE(store.IsFolderUsedByRules(Folder(0, u"自分.ctx"_s)));
    // No rule aims at the inbox itself, only at 受信/仕事.ctx below it: a folder counts as used
    // through its subfolders too, and through rules in another account's file while the store is
    // empty.
    EXPECT_TRUE(store.IsFolderUsedByRules(inbox));
    store.RenameRuleTargets(inbox, Folder(2, u"届いた.ctx"_s));
    std::vector<DistRule> renamed = original;
    // The new name is one character longer, so the section grows by two bytes and the rest moves
    // back by as much.
    renamed[0].TargetFolder = Folder(2, u"届いた/仕事.ctx"_s);
    EXPECT_EQ(ReadAll(SettingsPath(2)), SectionBytes(renamed) + rest);
    store.RenameRuleTargets(Folder(0, u"自分.ctx"_s), Folder(0, u"他.ctx"_s));
    EXPECT_EQ(ReadAll(SettingsPath(0)), ownFile);

    // Growing and shrinking sections keep the rest byte for byte; the file stays a valid one.
    const std::vector<DistRule> grown = {renamed[0], renamed[1], ThreeSets()[0], ThreeSets()[2]};
    ASSERT_TRUE(CDistManeger::WriteRulesOfAccount(2, 4, grown.data()));
    EXPECT_EQ(ReadAll(SettingsPath(2)), SectionBytes(grown) + rest);
    // With a count of 0 there is no rule to take from the array, so the pointer may be null; the
    // section becomes the four bytes of the count.
    ASSERT_TRUE(CDistManeger::WriteRulesOfAccount(2, 0, nullptr));
    const QByteArray emptied = ReadAll(SettingsPath(2));
    EXPECT_EQ(emptied, Int32(0) + rest);
    EXPECT_TRUE(ValidateAccountSettingsFile(emptied.size(), emptied.constData()));
}

TEST_F(DistAccountsTest, FilesThatCannotBeReadOrRewrittenAreSkipped)
{
    UseAccount(0);
    UseAccount(1);
    const std::vector<DistRule> rules = {Rule(1, Folder(1, u"Inbox.ctx"_s), 0, u"a"_s, 0)};
    const QByteArray section = SectionBytes(rules);
    std::vector<DistRule> read(MaxDistRules);
    int count = 0;

    // A slot not in use, and a used one without a file.
    EXPECT_EQ(CDistManeger::ReadRulesOfAccount(5, &count, read.data()), 0);
    EXPECT_EQ(CDistManeger::ReadRulesOfAccount(1, &count, read.data()), 0);
    EXPECT_FALSE(CDistManeger::WriteRulesOfAccount(1, 1, rules.data()));
    EXPECT_FALSE(QFile::exists(SettingsPath(1))) << "a rewrite never creates a file";

    struct Case {
        const char* name;
        QByteArray file;
    };
    // Each file holds the rule for Inbox.ctx but fails a different check: total size, count, or a
    // complete last rule. The first has a valid section and is over the limit by exactly the
    // section's length.
    const Case cases[] = {
        {"larger than 204800 bytes", section + QByteArray(DistAccountFileMaxBytes, 'x')},
        {"a section head of 501", Int32(501) + section.mid(4)},
        {"a section cut short", section.chopped(3)},
    };
    for (const Case& c : cases) {
        WriteAll(SettingsPath(1), c.file);
        count = 7;
        EXPECT_EQ(CDistManeger::ReadRulesOfAccount(1, &count, read.data()), 0) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        EXPECT_FALSE(CDistManeger::WriteRulesOfAccount(1, 1, rules.data())) << c.name;
        EXPECT_EQ(ReadAll(SettingsPath(1)), c.file) << c.name;
        CDistManeger store;
        EXPECT_FALSE(store.IsFolderUsedByRules(Folder(1, u"Inbox.ctx"_s))) << c.name;
    }

    // A rewrite may grow the file by the spare at most.
    WriteAll(SettingsPath(1), section);
    std::vector<DistRule> long1 = rules;
    // The old pattern is one character, so this one is DistAccountFileSpareBytes / 2 longer, which
    // at two bytes a character uses up the spare exactly.
    long1[0].Pattern1 = QString(DistAccountFileSpareBytes / 2 + 1, u'長');
    const QByteArray fits = SectionBytes(long1);
    ASSERT_EQ(fits.size(), section.size() + DistAccountFileSpareBytes);
    EXPECT_TRUE(CDistManeger::WriteRulesOfAccount(1, 1, long1.data()));
    EXPECT_EQ(ReadAll(SettingsPath(1)), fits);
    // The growth is counted from the size of the file on disk, so the short one is put back first.
    // One more character then goes two bytes over the spare, and the file must stay unchanged.
    WriteAll(SettingsPath(1), section);
    long1[0].Pattern1 += u'長';
    EXPECT_FALSE(CDistManeger::WriteRulesOfAccount(1, 1, long1.data()));
    EXPECT_EQ(ReadAll(SettingsPath(1)), section);
}

TEST(DistStoreTest, InstalledMeasureJudgesBothRuleBlocksOfTheAccountFile)
{
    // Sections are measured by number, here 1 for the sorting rules and 13 for the server filter,
    // through a measure that stays installed after the call. The nullptr at the end takes it out
    // again for the tests that follow.
    InstallRuleBlockMeasure();
    const AccountRuleBlocks defaults;
    EXPECT_EQ(MeasureAccountSection(13, defaults.serverFilter), defaults.serverFilter.size())
        << "the server filter keeps its measure";
    const QByteArray section = SectionBytes(ThreeSets());
    EXPECT_EQ(MeasureAccountSection(1, section + "rest"), section.size());
    // 501 is one over the highest count, so the measure answers 0 as MeasureSection does, which
    // marks the section as unusable.
    EXPECT_EQ(MeasureAccountSection(1, Int32(501)), 0);
    SetAccountRuleBlockMeasure(nullptr);
}

}  // namespace
