// The sorting-rule windows rendered offscreen beside the other windows' pictures: the sorting-rule
// page, the server-filter page, the simple-sorting dialog, the list window and the custom header
// names, with Japanese and English rules.

#include "rules/filter/wall_page.h"
#include "rules/sorting/dist_dialog.h"
#include "rules/sorting/sm_dist_dialog.h"
#include "support/screenshot_support.h"
#include "rules/wall_test_rule.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the fixed name lists the dialogs take their texts from, so the pictures show the same
// names on every run. folderToText puts "Main\" before the path it is given, while textToFolder
// ignores its input and returns an empty path.
DistRuleNames ShotNames()
{
    DistRuleNames names;
    names.items = DistItemPageTexts();
    names.marks = {u"重要"_s, u"至急"_s, u"Follow-up"_s, u"保留"_s, u"完了"_s, u"個人"_s, u"仕事"_s, u"Later"_s};
    // Entry 0 carries the Japanese name; after it the number is the index plus one, so the list
    // runs from "Event 2" at index 1 to "Event 120" at index 119.
    for (int i = 0; i < 120; ++i)
        names.sounds << (i == 0 ? u"新着メール"_s : u"Event %1"_s.arg(i + 1));
    names.folderToText = [](const QString& path) { return u"Main\\"_s + path; };
    names.textToFolder = [](const QString&) { return QString(); };
    return names;
}

// Fills the first condition, the action and the target folder, with the state word at 1. A caller
// that wants another state has to change the rule afterwards.
DistRule Rule(int item, const QString& pattern, int action, const QString& target = {})
{
    DistRule rule;
    rule.StateWord = 1;
    rule.Item1 = item;
    rule.Pattern1 = pattern;
    rule.Action = action;
    rule.TargetFolder = target;
    return rule;
}

}  // namespace

TEST(SortingRulesScreenshots, DistPageAndListWindow)
{
    CDistDialog page;
    page.names = ShotNames();
    page.markColours
        = {Qt::red, QColor(0, 128, 0), Qt::blue, Qt::darkYellow, Qt::gray, Qt::magenta, Qt::darkCyan, Qt::black};
    // The third rule's action is 1 | (1 << 4) = 17, so both the lowest four bits and the next four
    // hold a 1, unlike the plain 0 and 2 before it.
    page.inputRules = {Rule(DistItemSubject, u"請求書"_s, 0, u"経理"_s), Rule(DistItemFrom, u"boss@example.com"_s, 2),
                       Rule(DistItemHeader, u"X-ML-Name: users"_s, 1 | (1 << 4), u"Lists"_s)};
    // Rule() sets every state word to 1, so this is what makes one row of the picture differ in
    // its state.
    page.inputRules[2].StateWord = 0;
    page.suggestions = {u"会議のお知らせ"_s, u"Taro Yamada <taro@example.jp>"_s};
    page.resize(720, 620);
    // The page is not run as a modal dialog, so the test calls OnInitDialog itself, after the
    // fields and the size are set and before the picture is taken.
    page.OnInitDialog();
    Shoot(&page, u"dist_dialog"_s);

    CDistListDialog list;
    // The middle one of the three rule sets stays empty, so the formatted text also covers a set
    // without rules between two filled ones.
    std::array<QList<DistRule>, 3> sets{page.inputRules, {}, {Rule(DistItemTo, u"team@example.com"_s, 3)}};
    list.text = FormatDistListText(sets, page.names);
    // DoModal returns only when the dialog ends, so the picture is queued beforehand and taken
    // once the dialog's event loop runs. Without the reject the test would hang there.
    QTimer::singleShot(0, &list, [&list] {
        Shoot(&list, u"dist_list_dialog"_s);
        list.reject();
    });
    list.DoModal();
}

TEST(SortingRulesScreenshots, WallPage)
{
    CWallPage page;
    page.mode = WallInsideWindow;
    // Times of day in minutes: 9 * 60 = 540 is 09:00, and 18 * 60 + 30 = 1110 is 18:30.
    page.windowStart = 9 * 60;
    page.windowEnd = 18 * 60 + 30;
    page.defaultAction = WallReceive;
    page.minimumSizeKb = 0;
    page.rules = {WallTestRule(WallDeleteOnServer, DistItemSubject, u"広告"_s),
                  WallTestRule(WallLeaveOnServer, WallItemSize, u"5120"_s),
                  WallTestRule(WallReceive, 13, u"Bulk Mailer"_s, DistOperatorEquals | DistOptionCase)};
    // One rule is switched off, so the picture shows it beside two others left as the helper made
    // them.
    page.rules[2].Enabled = 0;
    page.resize(720, 560);
    page.OnInitDialog();
    Shoot(&page, u"wall_page"_s);
}

TEST(SortingRulesScreenshots, WallPageWithEnglishRules)
{
    CWallPage page;
    page.mode = WallAlways;
    page.defaultAction = WallLeaveOnServer;
    page.minimumSizeKb = 20;
    page.rules = {WallTestRule(WallDeleteOnServer, DistItemSubject, u"[SPAM]"_s, DistOptionCase),
                  WallTestRule(WallReceive, DistItemFrom, u"boss@example.com"_s, DistOperatorEquals),
                  WallTestRule(WallLeaveOnServer, WallItemSize, u"10240"_s),
                  WallTestRule(WallDeleteOnServer, DistItemSubject, u"Limited time offer"_s, DistOptionWholeWord)};
    page.suggestions = {u"Weekly newsletter: December"_s, u"Alice Baker <alice.baker@example.org>"_s};
    page.presetFirst = true;
    page.resize(720, 560);
    page.OnInitDialog();
    Shoot(&page, u"wall_page_english"_s);
}

TEST(SortingRulesScreenshots, SmDistDialogAndCustomHeaders)
{
    CSmDistDialog dialog;
    dialog.destinationDisplay = u"Main\\受信\\取引先"_s;
    dialog.rules = {SmDistRule{0, u"sales@partner.co.jp"_s, u"取引先 営業部"_s, u"Account1/取引先.ctx"_s, {}},
                    SmDistRule{0, u"john@example.com"_s, u"John Smith"_s, u"Account1/取引先.ctx"_s, {}}};
    // Same pattern as the list window: queue the picture, enter the loop, and let the callback end
    // it. The second dialog below is not made until this one has returned.
    QTimer::singleShot(0, &dialog, [&dialog] {
        Shoot(&dialog, u"sm_dist_dialog"_s);
        dialog.reject();
    });
    dialog.DoModal();

    CCustomHFDialog custom;
    // Three names are filled and two are left empty, so the picture shows both kinds of entry.
    custom.names = {u"X-ML-Name:"_s, u"X-Spam-Flag:"_s, u"List-Id:"_s, QString(), QString()};
    QTimer::singleShot(0, &custom, [&custom] {
        Shoot(&custom, u"custom_hf_dialog"_s);
        custom.reject();
    });
    custom.DoModal();
}
