// The sorting rules' matcher: every operator on every item, the conjunctions, the two modes of
// walking the rules, and Japanese mail in its three common forms, as received and as stored.

#include "rules/sorting/dist_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_index_text.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "support/fake_store_rules.h"
#include "support/scoped_setting.h"
#include "support/test_files.h"
#include "support/scoped_install.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The address book as the groups items see it; it counts the look-ups, which shows whether a
// condition on a group item was evaluated at all.
class FakeGroups : public DistAddressGroups {
public:
    // An address that is not in the book gives an empty string, which stands for no group.
    QString GroupOfAddress(const QString& address) const override
    {
        ++lookups;
        const auto found = groups.find(address);
        return found != groups.end() ? found->second : QString();
    }
    // The sender and the two To recipients of kMessage each have a different group, so mixing up
    // sender and recipients would show. The Cc address has none.
    std::map<QString, QString> groups = {
        {u"yamada@example.jp"_s, u"取引先"_s},
        {u"suzuki@example.jp"_s, u"社内"_s},
        {u"sato@example.com"_s, u"友人"_s},
    };
    // Mutable because the look-up itself is const.
    mutable std::atomic<int> lookups{0};
};

// A message in stored form (header decoded, body in UTF-16, end line), every tested field once and
// the first custom field twice.
const QString kHeader
    = u"From: 山田 太郎 <yamada@example.jp>\r\n"
      u"To: suzuki@example.jp, sato@example.com\r\n"
      u"Cc: team@example.jp\r\n"
      u"Subject: 会議のお知らせ\r\n"
      u"Errors-To: errors@example.jp\r\n"
      u"Reply-To: kaigi@example.jp\r\n"
      u"Return-Path: <bounce@example.jp>\r\n"
      u"Sender: owner@example.jp\r\n"
      u"X-Sender: xsender@example.jp\r\n"
      u"X-Sequence: dev 00123\r\n"
      u"X-Mailing-List: <dev@example.jp>\r\n"
      u"X-ML-Name: 開発部会\r\n"
      u"X-Mailer: Example Mailer 1.0\r\n"
      u"X-Priority: 3 (Normal)\r\n"
      u"X-Custom-A: 第一\r\n"
      u"X-Custom-B: 案件B\r\n"
      u"X-Custom-C: 案件C\r\n"
      u"X-Custom-D: 案件D\r\n"
      u"X-Custom-E: 案件E\r\n"
      u"X-Custom-A: 第二\r\n"_s;
// The body ends where the end-of-data text (CR LF "." CR LF) begins.
const QString kBody = u"来週の会議は第二会議室です。"_s;
// The blank line ends the header, and the closing dot line is the end-of-data text, which must not
// count as part of the body.
const QString kMessage = kHeader + u"\r\n"_s + kBody + u"\r\n.\r\n"_s;

// Each test builds rules with OneCondition, puts them in a fresh store through Apply and looks at
// the DistResult. The settings the matcher reads are pinned as members, so a test changes only the
// one it is about, in its own scope.
class DistMatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousGroups_ = SetDistAddressGroups(&groups_);
    }
    // groups_ dies with the fixture, so the earlier address book has to be put back or the global
    // pointer would dangle.
    void TearDown() override { SetDistAddressGroups(previousGroups_); }

    // An existing target folder.
    QString Folder(const QString& name)
    {
        // An empty file is enough for the folder to count as existing in through mode.
        const QString path = dir_.filePath(name + u".ctx"_s);
        WriteAll(path, QByteArray());
        return path;
    }

    // An enabled rule of the receive set with its second condition unused. The default action 1
    // sets mark 1 and nothing else.
    static DistRule OneCondition(int item, const QString& pattern, int options, int action = 1)
    {
        DistRule rule;
        // The low half of the state word enables the rule and the high half names its set: 1 is
        // receive, 0x00010001 send, 0x00020001 local.
        rule.StateWord = 1;
        rule.Item1 = item;
        rule.Pattern1 = pattern;
        rule.Options1 = options;
        rule.Action = action;
        return rule;
    }

    // The receive set of a store of these rules applied to the text.
    static DistResult Apply(const std::vector<DistRule>& rules, const QString& text)
    {
        // Rules go in by list order from index 0, and ruleHit counts from 1, so the rule at index
        // 2 reports as 3. The mask is worked out by the same store after all the rules are in.
        auto store = std::make_unique<CDistManeger>();
        for (const DistRule& rule : rules)
            store->rules[size_t(store->count++)] = rule;
        return store->ApplyDistRules(DistSetReceive, text, store->GetNeededHeaderMask(DistSetReceive));
    }

    // With a single rule a hit is 1 and no hit is 0.
    static bool Matches(const DistRule& rule, const QString& text) { return Apply({rule}, text).ruleHit == 1; }

    // The custom field names include the colon, as they stand in the header.
    const ScopedSetting<QString> custom1_{CustomHF1, u"X-Custom-A:"_s};
    const ScopedSetting<QString> custom2_{CustomHF2, u"X-Custom-B:"_s};
    const ScopedSetting<QString> custom3_{CustomHF3, u"X-Custom-C:"_s};
    const ScopedSetting<QString> custom4_{CustomHF4, u"X-Custom-D:"_s};
    const ScopedSetting<QString> custom5_{CustomHF5, u"X-Custom-E:"_s};
    const ScopedSetting<int> multiField_{CheckMultiHeaderField, 1};
    const ScopedSetting<int> senderGroup_{EnSenderGroup, 1};
    // First-match mode is the default here; the test of through mode switches it on for itself.
    const ScopedSetting<int> through_{CheckDistThrough, 0};
    const ScopedSetting<int> euc_{ViewByEuc, 0};
    QTemporaryDir dir_;
    FakeGroups groups_;
    DistAddressGroups* previousGroups_ = nullptr;
};

TEST_F(DistMatcherTest, EveryOperatorOnEveryItem)
{
    // Part tells contains from equals, whole satisfies both. Whole must be exactly the value the
    // matcher builds, joiners included.
    struct Item {
        int item;
        QString part;   // inside the value, not all of it
        QString whole;  // the whole value
    };
    // Several values of one item are joined: To entries and repeated custom fields by CR LF,
    // recipient groups by a space. The header item ends with the CR LF of its last field, without
    // the blank line. Items are plain numbers where no constant is used.
    const Item items[] = {
        {DistItemFrom, u"山田"_s, u"山田 太郎 <yamada@example.jp>"_s},
        {DistItemSubject, u"お知らせ"_s, u"会議のお知らせ"_s},
        {DistItemTo, u"sato@example"_s, u"suzuki@example.jp\r\nsato@example.com"_s},
        {DistItemCc, u"team"_s, u"team@example.jp"_s},
        {DistItemBody, u"第二会議室"_s, kBody},
        {5, u"errors@"_s, u"errors@example.jp"_s},
        {6, u"kaigi"_s, u"kaigi@example.jp"_s},
        {7, u"bounce"_s, u"<bounce@example.jp>"_s},
        {8, u"owner"_s, u"owner@example.jp"_s},
        {9, u"xsender"_s, u"xsender@example.jp"_s},
        {10, u"00123"_s, u"dev 00123"_s},
        {11, u"dev@"_s, u"<dev@example.jp>"_s},
        {12, u"部会"_s, u"開発部会"_s},
        {13, u"Mailer"_s, u"Example Mailer 1.0"_s},
        {14, u"Normal"_s, u"3 (Normal)"_s},
        {DistItemCustom1, u"第二"_s, u"第一\r\n第二"_s},
        {16, u"B"_s, u"案件B"_s},
        {17, u"C"_s, u"案件C"_s},
        {18, u"D"_s, u"案件D"_s},
        {DistItemCustom5, u"E"_s, u"案件E"_s},
        {DistItemHeader, u"X-ML-Name: 開発部会"_s, kHeader},
        {DistItemSenderGroup, u"取引"_s, u"取引先"_s},
        {DistItemToGroup, u"友人"_s, u"社内 友人"_s},
        {23, u"会議室"_s, kBody},
    };
    // The three flags are the expected outcome for a part of the value, the whole value and a text
    // that is not in it.
    struct Operator {
        const char* name;
        int bits;
        bool onPart, onWhole, onAbsent;
    };
    // Does-not-equal is the negation of equals: a part of the value does not equal it.
    const Operator operators[] = {
        {"contains", 0, true, true, false},
        {"does not contain", DistOperatorNotContains, false, false, true},
        {"equals", DistOperatorEquals, false, true, false},
        {"does not equal", DistOperatorNotEquals, true, false, true},
    };
    // This text occurs in no field and not in the body, so only the two negated operators may hold
    // for it.
    const QString absent = u"見当たらない"_s;
    // 24 items, 4 operators and 3 patterns make 288 checks, so each failure names its item and
    // operator. For the subject, the part お知らせ is contained in 会議のお知らせ but does not equal it:
    // contains and does-not-equal hold, the other two fail.
    for (const Item& item : items) {
        for (const Operator& op : operators) {
            const std::string where = "item " + std::to_string(item.item) + ", " + op.name;
            EXPECT_EQ(Matches(OneCondition(item.item, item.part, op.bits), kMessage), op.onPart) << where << ", part";
            EXPECT_EQ(Matches(OneCondition(item.item, item.whole, op.bits), kMessage), op.onWhole)
                << where << ", whole";
            EXPECT_EQ(Matches(OneCondition(item.item, absent, op.bits), kMessage), op.onAbsent) << where << ", absent";
        }
    }
}

TEST_F(DistMatcherTest, ValuesAndMatchOptions)
{
    // Adds the blank line, a short body and the end-of-data text, so each case writes only its
    // header fields.
    const auto message = [](const QString& fields) { return fields + u"\r\nbody\r\n.\r\n"_s; };
    struct Case {
        const char* name;
        QString text;
        DistRule rule;
        bool matches;
    };
    // The two To entries are picked so that bc would match if they were run together: joined by CR
    // LF they are ab and cd, with no bc in between.
    const QString plain = message(u"From: a@example.jp\r\nTo: ab, cd\r\nSubject: ABC\r\n"_s);
    // The expression B. finds BC inside ABC, so it would pass as contains; combined with equals it
    // must cover the whole subject and fails. A missing field is no value: contains fails on it
    // while both negated operators hold.
    const Case cases[] = {
        {"equals compares letters without case", plain, OneCondition(DistItemSubject, u"abc"_s, DistOperatorEquals),
         true},
        {"equals needs the whole value", plain, OneCondition(DistItemSubject, u"ab"_s, DistOperatorEquals), false},
        {"the case option", plain, OneCondition(DistItemSubject, u"abc"_s, DistOptionCase), false},
        {"a To entry", plain, OneCondition(DistItemTo, u"cd"_s, 0), true},
        {"no match across two To entries", plain, OneCondition(DistItemTo, u"bc"_s, 0), false},
        {"a regular expression", plain, OneCondition(DistItemSubject, u"^A.C"_s, DistOptionRegex), true},
        {"a regular expression equals the whole value", plain,
         OneCondition(DistItemSubject, u"B."_s, DistOptionRegex | DistOperatorEquals), false},
        {"widths alike", message(u"Subject: ｶﾀｶﾅ ＡＢＣ\r\n"_s),
         OneCondition(DistItemSubject, u"カタカナ ABC"_s, DistOptionWidthsAlike), true},
        {"widths distinct", message(u"Subject: ｶﾀｶﾅ ＡＢＣ\r\n"_s), OneCondition(DistItemSubject, u"カタカナ ABC"_s, 0),
         false},
        {"no From: contains fails", message(u"Subject: x\r\n"_s), OneCondition(DistItemFrom, u"a"_s, 0), false},
        {"no From: does-not-contain holds", message(u"Subject: x\r\n"_s),
         OneCondition(DistItemFrom, u"a"_s, DistOperatorNotContains), true},
        {"no From: does-not-equal holds", message(u"Subject: x\r\n"_s),
         OneCondition(DistItemFrom, u"a"_s, DistOperatorNotEquals), true},
        {"an empty custom field name has no value", plain, OneCondition(DistItemCustom1, u"a"_s, 0), false},
        {"encoded words left in a stored header are decoded", message(u"Subject: =?UTF-8?B?5Lya6K2w?=\r\n"_s),
         OneCondition(DistItemSubject, u"会議"_s, DistOperatorEquals), true},
        {"a text without a header", u"no header at all"_s, OneCondition(DistItemBody, u"no"_s, 0), false},
    };
    // Needed by the case with the empty field name. Its pattern, a, does occur in the From line,
    // so taking an empty name as matching some header line would produce a hit.
    const ScopedSetting custom1(CustomHF1, QString());
    for (const Case& c : cases)
        EXPECT_EQ(Matches(c.rule, c.text), c.matches) << c.name;
}

TEST_F(DistMatcherTest, GroupsAndNewsgroups)
{
    {
        // The inner block limits the switched-off setting, so the check after it fails for lack of
        // an address book and not because of the setting.
        const ScopedSetting off(EnSenderGroup, 0);
        EXPECT_FALSE(Matches(OneCondition(DistItemSenderGroup, u"取引先"_s, 0), kMessage)) << "sender groups off";
        EXPECT_TRUE(Matches(OneCondition(DistItemToGroup, u"社内"_s, 0), kMessage)) << "recipient groups stay";
    }
    // TearDown puts back the book from before the test, so this needs no undoing here.
    SetDistAddressGroups(nullptr);
    EXPECT_FALSE(Matches(OneCondition(DistItemSenderGroup, u"取引先"_s, 0), kMessage)) << "no address book";

    // While a newsgroup's articles are stored, item 2 is that group when the article is posted to it.
    const QString article
        = u"From: a@example.jp\r\nNewsgroups: fj.comp.mail,japan.test\r\nSubject: s\r\n\r\nb\r\n.\r\n"_s;
    // The article has no To field, so a hit can only come from the newsgroup. Pattern, current
    // group and header spell the name in three letter cases, which must compare as equal.
    auto store = std::make_unique<CDistManeger>();
    store->rules[0] = OneCondition(DistItemTo, u"JAPAN.TEST"_s, DistOperatorEquals);
    store->count = 1;
    store->CurrentNewsgroup = u"Japan.Test"_s;
    EXPECT_EQ(store->ApplyDistRules(DistSetReceive, article, 0).ruleHit, 1);
    // The article is not posted to this group, so item 2 has no value and the equals condition
    // fails.
    store->CurrentNewsgroup = u"fj.other"_s;
    EXPECT_EQ(store->ApplyDistRules(DistSetReceive, article, 0).ruleHit, 0);
}

TEST_F(DistMatcherTest, ConjunctionsStopWhenTheFirstConditionDecides)
{
    // Condition 2 would match; the address book's look-ups show whether it was evaluated.
    struct Case {
        const char* name;
        int conjunction;
        QString subject;
        bool matches;
        bool secondEvaluated;
    };
    // In the last row the second condition is filled in as well, but without a conjunction it must
    // be neither evaluated nor counted.
    const Case cases[] = {
        {"AND, first fails", DistAnd, u"別件"_s, false, false},
        {"AND, first holds", DistAnd, u"会議"_s, true, true},
        {"OR, first holds", DistOr, u"会議"_s, true, false},
        {"OR, first fails", DistOr, u"別件"_s, true, true},
        {"one condition", DistOneCondition, u"別件"_s, false, false},
    };
    for (const Case& c : cases) {
        DistRule rule = OneCondition(DistItemSubject, c.subject, 0);
        rule.Conjunction = c.conjunction;
        // The group item is the one whose evaluation leaves a trace, in FakeGroups' counter. The
        // sender's group is 取引先, so condition 2 holds whenever it is reached.
        rule.Item2 = DistItemSenderGroup;
        rule.Pattern2 = u"取引先"_s;
        // Reset for each case, or look-ups from an earlier one would make a skipped condition look
        // evaluated.
        groups_.lookups = 0;
        EXPECT_EQ(Matches(rule, kMessage), c.matches) << c.name;
        // Only whether a look-up happened is checked, not how many one evaluation takes.
        EXPECT_EQ(groups_.lookups > 0, c.secondEvaluated) << c.name;
    }
}

TEST_F(DistMatcherTest, ConditionTwoTakesTheMatchOptionsOfConditionOne)
{
    // Condition 1 has no letters with case, so it holds with and without the case option. Any
    // change in the result comes from condition 2.
    DistRule rule = OneCondition(DistItemSubject, u"会議"_s, 0);
    rule.Conjunction = DistAnd;
    rule.Item2 = DistItemFrom;
    // The message has yamada@ in small letters, so this pattern matches only while case is
    // ignored.
    rule.Pattern2 = u"YAMADA@"_s;
    rule.Options2 = DistOptionCase;  // ignored: the rule's options are those of Options1
    EXPECT_TRUE(Matches(rule, kMessage));
    // The case option now stands in condition 1 alone and still has to make condition 2 fail.
    rule.Options1 = DistOptionCase;
    rule.Options2 = 0;
    EXPECT_FALSE(Matches(rule, kMessage));
    // The operator bits of Options2 are condition 2's own.
    rule.Options1 = 0;
    // Condition 2 finds yamada@ again without regard to case, so its own negated operator turns
    // the result to false.
    rule.Options2 = DistOperatorNotContains;
    EXPECT_FALSE(Matches(rule, kMessage));
}

TEST_F(DistMatcherTest, FirstMatchAndThroughModes)
{
    // Only the path is built; without a call to Folder no such file exists.
    const QString missing = dir_.filePath(u"消えた.ctx"_s);
    const QString work = Folder(u"仕事"_s);
    const QString other = Folder(u"その他"_s);
    // Its condition matches and it carries mark 8, so a disabled rule that was applied would show
    // in the result. The copy for the send set tests the same for a rule of another set.
    DistRule disabled = OneCondition(DistItemSubject, u"会議"_s, 0, 8);
    disabled.StateWord = 0;
    disabled.TargetFolder = other;
    DistRule sendSet = disabled;
    sendSet.StateWord = 0x00010001;
    // The action word packs the mark in its low bits, the sound at DistActionSoundShift and single
    // flags beside them. This rule has sound 3 and no mark.
    DistRule first = OneCondition(DistItemSubject, u"会議"_s, 0, (3 << DistActionSoundShift) | DistActionLeaveOnServer);
    first.TargetFolder = missing;
    DistRule second = OneCondition(DistItemFrom, u"yamada"_s, 0, 5 | (7 << DistActionSoundShift) | DistActionMarkRead);
    second.TargetFolder = work;
    DistRule third = OneCondition(DistItemCc, u"team"_s, 0, 2 | DistActionDeleteOnServer);
    third.TargetFolder = other;
    // Mark 4 and the icon flag belong to a rule that does not match; neither may turn up in
    // through mode.
    DistRule notMatching = OneCondition(DistItemSubject, u"別件"_s, 0, 4 | DistActionNoNewMailIcon);
    // The first match stands at index 2, behind two rules that must be skipped but still count for
    // ruleHit, hence the expected 3.
    const std::vector<DistRule> rules = {disabled, sendSet, first, notMatching, second, third};

    // First match: the first matching rule decides, even with its folder gone.
    DistResult result = Apply(rules, kMessage);
    // The missing folder gives an empty path and the search does not go on: the second rule's
    // folder and mark 5 must not appear.
    EXPECT_EQ(result.folder, QString());
    EXPECT_EQ(result.mark, 0);
    EXPECT_EQ(result.sound, 3);
    EXPECT_EQ(result.actionFlags, DistActionLeaveOnServer);
    EXPECT_EQ(result.ruleHit, 3);

    // Through: the first existing folder, the first mark and sound that are not 0, every flag.
    const ScopedSetting through(CheckDistThrough, 1);
    result = Apply(rules, kMessage);
    // The first rule's folder is missing, so work comes from the second, and other from the third
    // is too late.
    EXPECT_EQ(result.folder, work);
    // The first rule has mark 0 and leaves it open, the second sets 5, and the third's 2 no longer
    // counts.
    EXPECT_EQ(result.mark, 5);
    // The first rule already gave sound 3, so the second rule's 7 is ignored.
    EXPECT_EQ(result.sound, 3);
    EXPECT_EQ(result.actionFlags, DistActionLeaveOnServer | DistActionMarkRead | DistActionDeleteOnServer);
    // Through mode still reports the first matching rule, not the last.
    EXPECT_EQ(result.ruleHit, 3);

    result = Apply({disabled, sendSet, notMatching}, kMessage);
    EXPECT_EQ(result.ruleHit, 0);
    EXPECT_EQ(result.actionFlags, 0);
}

TEST_F(DistMatcherTest, NeededHeaderMaskCountsTheActiveRulesOfTheSet)
{
    auto store = std::make_unique<CDistManeger>();
    EXPECT_EQ(store->GetNeededHeaderMask(DistSetReceive), 0);
    DistRule a = OneCondition(6, u"x"_s, 0);  // Reply-To
    a.Item2 = DistItemCustom5;                // no conjunction: not counted
    DistRule b = OneCondition(DistItemSubject, u"x"_s, 0);
    b.Conjunction = DistOr;
    b.Item2 = DistItemCustom1;
    DistRule c = OneCondition(DistItemErrorsTo, u"x"_s, 0);
    c.StateWord = 0x00020001;  // the local set
    DistRule d = OneCondition(DistItemHeader, u"x"_s, 0);
    for (const DistRule& rule : {a, b, c, d})
        store->rules[size_t(store->count++)] = rule;
    // The mask counts from item 5: Reply-To, item 6, is bit 1 and the first custom field, item 15,
    // is bit 10. The subject and whole-header items add no bit, and rule c belongs to another set.
    EXPECT_EQ(store->GetNeededHeaderMask(DistSetReceive), (1 << 1) | (1 << 10));
    // Rule c alone is in the local set; Errors-To is item 5 and so bit 0.
    EXPECT_EQ(store->GetNeededHeaderMask(DistSetLocal), 1 << 0);
}

TEST_F(DistMatcherTest, RuleOptionsStayInTheStore)
{
    // Each call sets new options and hands back those it replaced, so nested calls can undo
    // themselves in reverse order.
    CDistManeger store;
    FindOptions previous;
    store.SetRuleMatchOptions(DistOptionCase | DistOptionRegex | DistOptionWidthsAlike, &previous);
    // Defaults of a new store: case ignored, widths distinct. The width flag is the reverse of the
    // option: DistOptionWidthsAlike makes widthsDistinct false.
    EXPECT_FALSE(previous.matchCase);
    EXPECT_TRUE(previous.widthsDistinct);
    FindOptions inner;
    // A second change on top of the first; inner receives the options set by the first call.
    store.SetRuleMatchOptions(DistOptionWholeWord | DistOptionKeywords, &inner);
    EXPECT_TRUE(inner.matchCase && inner.regularExpression && !inner.widthsDistinct);
    store.RestoreRuleMatchOptions(inner);
    FindOptions current;
    // This call serves to read the current options, which come back as the previous ones.
    store.SetRuleMatchOptions(0, &current);
    // The first call's options are back, and nothing of the whole-word and keywords call is left.
    EXPECT_TRUE(current.matchCase && current.regularExpression && !current.widthsDistinct && !current.wholeWord
                && !current.multiText);
}

// ---- Japanese mail in ISO-2022-JP, Shift_JIS and UTF-8, as received and as the store keeps it

// The store's rules step: what it hands the rules is the text a rule sees in a receive.
class CapturingRules : public FakeStoreRules {
public:
    // The request's text is copied, so it can be examined after the store has finished. The
    // decision is left alone.
    void ApplyRules(const StoreRulesRequest& request, StoreDecision*) override
    {
        texts.push_back(request.text.toString());
    }
    std::vector<QString> texts;
};

// The parameter is the encoding part of a fixture's file name. All forms carry the same message,
// so one set of rules must match each of them.
class DistJapaneseMailTest : public DistMatcherTest, public ::testing::WithParamInterface<const char*> {
protected:
    static QByteArray Fixture()
    {
        return ReadAll(QStringLiteral(KORVI_TEST_DATA "/japanese-subject-%1.eml").arg(QLatin1String(GetParam())));
    }

    // The rules a user makes for this message, each on its own.
    static std::vector<std::pair<const char*, DistRule>> JapaneseRules()
    {
        // The widths rule has half-width parentheses and digit where the subject has full-width
        // ones. The custom-field rule expects both X-Project lines, joined by CR LF.
        return {
            {"subject equals", OneCondition(DistItemSubject, u"会議のお知らせ（第３回）"_s, DistOperatorEquals)},
            {"subject, widths alike", OneCondition(DistItemSubject, u"(第3回)"_s, DistOptionWidthsAlike)},
            {"sender name", OneCondition(DistItemFrom, u"山田 太郎"_s, 0)},
            {"custom field, both occurrences",
             OneCondition(DistItemCustom1, u"プロジェクト桜\r\nsecond"_s, DistOperatorEquals)},
            {"body", OneCondition(DistItemBody, u"第二会議室"_s, 0)},
            {"header part", OneCondition(DistItemHeader, u"Subject: 会議のお知らせ"_s, 0)},
        };
    }

    // Beyond matching every rule on its own, the text may hold no leftover of an encoded word, in
    // the subject or anywhere in the header.
    static void ExpectDecoded(const QString& text, const char* form)
    {
        for (const auto& [name, rule] : JapaneseRules())
            EXPECT_TRUE(Matches(rule, text)) << form << ": " << name;
        EXPECT_FALSE(Matches(OneCondition(DistItemSubject, u"=?"_s, 0), text)) << form << ": an encoded word";
        EXPECT_FALSE(Matches(OneCondition(DistItemHeader, u"?B?"_s, 0), text)) << form << ": an encoded word";
    }

    // Built after the base class's custom1_, so this name is the one in force for the first custom
    // field.
    const ScopedSetting<QString> project_{CustomHF1, u"X-Project:"_s};
};

TEST_P(DistJapaneseMailTest, RulesSeeTheDecodedTextAsReceived)
{
    const QByteArray bytes = Fixture();
    // An unreadable fixture would otherwise show up as a row of failed matches that hide the real
    // cause.
    ASSERT_FALSE(bytes.isEmpty());
    // One byte per character, in transfer form, as a receive hands it over.
    ExpectDecoded(QString::fromLatin1(bytes + "\r\n.\r\n"), "received");
}

TEST_P(DistJapaneseMailTest, RulesSeeTheDecodedTextAsStored)
{
    CapturingRules capture;
    const ScopedInstall installedRules(SetStoreRulesStep, &capture);
    const QString folder = Folder(u"受信"_s);
    ASSERT_TRUE(QDir(dir_.path()).mkpath(u"受信"_s));
    // The message goes in as transfer bytes with the end-of-data text, as a receive delivers it;
    // the capture then holds what the store made of it.
    const bool stored = TheMailManager().StoreReceivedMessage(nullptr, Fixture() + "\r\n.\r\n", folder, 2, nullptr,
                                                              nullptr, true, false);
    ASSERT_TRUE(stored);
    // Guards the access to texts[0] and shows that the rules step ran once for the message.
    ASSERT_EQ(capture.texts.size(), 1u);
    ExpectDecoded(capture.texts[0], "at the rules step");

    // Sorting by hand reads the stored message back from the folder.
    auto store = std::make_unique<CDistManeger>();
    // The first of the rules above, subject equals, with the action and receive set that
    // OneCondition gives it.
    store->rules[0] = JapaneseRules()[0].second;
    store->count = 1;
    const FolderIndexText index(TheMailManager().ReadFolderIndex(folder));
    EXPECT_EQ(store->ApplyRulesToStoredMessage(DistSetReceive, folder, index, 0, 0).ruleHit, 1);
    // The same rule and message under the send set: no hit, since the rule belongs to the receive
    // set.
    EXPECT_EQ(store->ApplyRulesToStoredMessage(DistSetSend, folder, index, 0, 0).ruleHit, 0);
}

// The names complete the path japanese-subject-NAME.eml, so a new form needs a fixture file of
// that name and an entry here.
INSTANTIATE_TEST_SUITE_P(Forms, DistJapaneseMailTest, ::testing::Values("iso2022jp", "shiftjis", "utf8"));

}  // namespace
