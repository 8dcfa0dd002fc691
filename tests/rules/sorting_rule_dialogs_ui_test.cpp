// The sorting-rule page, the server-filter page and the simple-sorting dialog driven by their
// controls: rules composed, refused and replaced, the set switch, the rule limits and guide, and
// the filter page's checks on leaving it and its import limits.
#include "rules/filter/wall_page.h"
#include "rules/filter/wall_rule_text.h"
#include "rules/sorting/dist_dialog.h"
#include "rules/sorting/sm_dist_dialog.h"

#include "foundation/mailer_settings.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The dialogs name each control by its decimal id, and the search covers nested children. A wrong
// id or widget type gives null, which the callers here do not check.
template <typename T>
T* Control(QWidget* window, int id)
{
    return window->findChild<T*>(QString::number(id));
}

// Eight marks and 120 sounds fill the lists. Folder paths are shown unchanged, but turning text
// back into a folder always gives an empty path, so a move composed on the page never has a valid
// target.
DistRuleNames TestNames()
{
    DistRuleNames names;
    names.items = DistItemPageTexts();
    for (int i = 0; i < 8; ++i)
        names.marks << u"マーク%1"_s.arg(i + 1);
    for (int i = 0; i < 120; ++i)
        names.sounds << u"sound%1"_s.arg(i + 1);
    names.folderToText = [](const QString& path) { return path; };
    names.textToFolder = [](const QString&) { return QString(); };
    return names;
}

// The low 16 bits of the state word hold the enabled flag and the bits above them the set, so set
// 1 gives 0x10001. Action 2 is the second mark, shown as マーク2.
DistRule MarkRule(int set, const QString& pattern)
{
    DistRule rule;
    rule.StateWord = 1 | (set << 16);
    rule.Item1 = DistItemSubject;
    rule.Pattern1 = pattern;
    rule.Action = 2;
    return rule;
}

struct DistPageTest : ::testing::Test {
    // The input fields must be filled before OnInitDialog, which builds the page from them. The
    // sound list runs parallel to the 120 sound names, with entry 4 as the one to be refused.
    void Open(QList<DistRule> rules)
    {
        page.inputRules = std::move(rules);
        page.names = TestNames();
        page.soundIsSingleShot = QList<bool>(120, false);
        page.soundIsSingleShot[4] = true;
        page.OnInitDialog();
    }
    void Compose(const QString& pattern, int action)
    {
        Control<QComboBox>(&page, CDistDialog::Pattern1Id)->setEditText(pattern);
        Control<QComboBox>(&page, CDistDialog::ActionId)->setCurrentIndex(action);
    }
    // Both are globals that the page or the tests change. They are declared before the page and so
    // are destroyed after it.
    const ScopedSetting<int> warned_{DistCountWarned}, shown_{CDistDialog::shownSet};
    const ModalRecorder modals;
    CDistDialog page;
};

TEST_F(DistPageTest, RulesAreComposedRefusedAndGoBackBySet)
{
    CDistDialog::shownSet = 0;
    Open({MarkRule(0, u"a"_s), MarkRule(1, u"送信"_s), MarkRule(2, u"local"_s), MarkRule(7, u"odd set"_s)});
    EXPECT_EQ(page.sets[0].size(), 2);  // an unknown set counts as receive
    auto* list = Control<QListWidget>(&page, CDistDialog::ListId);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), u"○ 件名 [a]  >>  * : マーク2"_s);

    Compose(u"請求書"_s, CDistDialog::Mark);
    // Mark actions count from 1 and the box from 0, so index 1 becomes action 2.
    Control<QComboBox>(&page, CDistDialog::MarkId)->setCurrentIndex(1);
    page.OnAdd();
    ASSERT_EQ(page.working.size(), 3);
    EXPECT_EQ(page.working[2].Action, 2);
    // A move needs a folder other than the tree's first item; an empty pattern is refused.
    Compose(u"x"_s, CDistDialog::Move);
    page.OnAdd();
    Compose(QString(), CDistDialog::Mark);
    page.OnAdd();
    EXPECT_EQ(page.working.size(), 3);
    // A MIDI or CD sound is refused with its message.
    Compose(u"x"_s, CDistDialog::Sound);
    // The index of the entry that Open flagged as single shot.
    Control<QComboBox>(&page, CDistDialog::SoundId)->setCurrentIndex(4);
    page.OnAdd();
    EXPECT_EQ(page.working.size(), 3);
    EXPECT_TRUE(modals.texts().join(u'\n').contains(u"midi"_s));

    // 置換 keeps a disabled rule disabled.
    list->setCurrentRow(0);
    // Switches the enabled rule off, so the replacement below starts from a low word of 0.
    page.OnToggle();
    Compose(u"b"_s, CDistDialog::Mark);
    page.OnReplace();
    EXPECT_EQ(page.working[0].StateWord & 0xFFFF, 0);
    EXPECT_EQ(page.working[0].Pattern1, u"b"_s);

    // 差出人 becomes 宛先 on the send set; OK gives receive, send, local in order.
    Control<QComboBox>(&page, CDistDialog::Item1Id)->setCurrentIndex(DistItemFrom);
    page.OnSetChanged(DistSetSend);
    EXPECT_EQ(Control<QComboBox>(&page, CDistDialog::Item1Id)->currentIndex(), DistItemTo);
    EXPECT_EQ(list->count(), 1);
    page.OnOK();
    // Three receive rules (the replaced one, the odd set and the added one), then one send and one
    // local rule. That puts send at index 3 and local at index 4, each with its set in the high
    // word.
    ASSERT_EQ(page.inputRules.size(), 5);
    EXPECT_EQ(page.inputRules[0].StateWord, 0);
    EXPECT_EQ(page.inputRules[3].StateWord, 1 | (1 << 16));
    EXPECT_EQ(page.inputRules[4].StateWord, 1 | (2 << 16));
}

TEST_F(DistPageTest, GuideShowsThreeTimesAndThe501stRuleIsRefused)
{
    CDistDialog::shownSet = 0;
    DistCountWarned = 0;
    QList<DistRule> rules;
    for (int i = 0; i < 299; ++i)
        rules << MarkRule(0, u"r%1"_s.arg(i));
    Open(rules);
    Compose(u"new"_s, CDistDialog::Mark);
    // Five additions take the list past 300, but the guide appears for only three of them, and the
    // counter stops at 3.
    for (int i = 0; i < 5; ++i)
        page.OnAdd();
    EXPECT_EQ(DistCountWarned, 3);
    EXPECT_EQ(modals.count(), 3);
    // The list is filled directly, bypassing OnAdd, so that only the addition after the loop meets
    // the limit.
    while (page.working.size() < MaxDistRules)
        page.working << MarkRule(0, u"fill"_s);
    page.OnAdd();
    EXPECT_EQ(page.working.size(), MaxDistRules);
}

TEST(WallPage, LeavingChecksTheTimeWindowAndImportStopsAt100)
{
    const ScopedSetting<int> action{FilterItemAction};
    const ModalRecorder modals;
    CWallPage page;
    page.mode = WallInsideWindow;
    // Times are minutes since midnight: 600 is 10:00 and 599 is 9:59, so the window ends before it
    // starts and the page may not be left.
    page.windowStart = 600;
    page.windowEnd = 599;
    page.OnInitDialog();
    EXPECT_FALSE(page.OnKillActive());
    // Only the hour changes; the minute field still holds 59 from the old end, giving 23:59 or
    // 1439.
    Control<QLineEdit>(&page, CWallPage::EndHourId)->setText(u"23"_s);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.windowEnd, 23 * 60 + 59);
    // Minutes run to 59, so 60 is refused although the window itself would be in order.
    Control<QLineEdit>(&page, CWallPage::StartMinuteId)->setText(u"60"_s);
    EXPECT_FALSE(page.OnKillActive());

    WallRule filler;
    filler.Enabled = 1;
    filler.Item1 = DistItemSubject;
    filler.Pattern1 = u"x"_s;
    for (int i = 0; i < 99; ++i)
        page.rules << filler;
    // With 99 rules present only the first of the three lines fits. It lands at index 99, and the
    // other two are dropped with a message.
    page.ImportText(u"○ 件名 [a]  >>  ロードする\r\n○ 件名 [b]  >>  ロードする\r\n○ 件名 [c]  >>  ロードする\r\n"_s);
    EXPECT_EQ(page.rules.size(), 100);
    EXPECT_EQ(page.rules[99].Pattern1, u"a"_s);
    EXPECT_TRUE(modals.texts().join(u'\n').contains(u"登録可能な最大数"_s));
}

TEST(SmDistDialog, AddsPlaceholdersEditsInPlaceAndDeletesSelectedRows)
{
    const ScopedSetting<int> c0{SmdistClm0Len}, c1{SmdistClm1Len};
    CSmDistDialog dialog;
    dialog.destination = u"/nowhere/Account1/取引先.ctx"_s;
    dialog.rules = {SmDistRule{0, u"a@example.jp"_s, u"甲"_s, u"Account1/取引先.ctx"_s, {}}};
    // The limit covers the rules of all folders together. Max - 2 elsewhere plus one here leaves
    // room for a single addition, so the second OnAdd changes nothing.
    dialog.otherFolderRules = MaxSmDistRules - 2;
    dialog.OnInitDialog();
    dialog.OnAdd();
    ASSERT_EQ(dialog.rules.size(), 2u);
    EXPECT_EQ(dialog.rules[1].Address, u"ここをクリックして変更します"_s);
    dialog.OnAdd();  // the list's limit
    EXPECT_EQ(dialog.rules.size(), 2u);
    auto* list = Control<QTableWidget>(&dialog, CSmDistDialog::ListId);
    // Row 0 is the original address; after the deletion the placeholder row remains and the total
    // is redrawn as 1.
    list->selectRow(0);
    dialog.OnDelete();
    ASSERT_EQ(dialog.rules.size(), 1u);
    EXPECT_EQ(Control<QLabel>(&dialog, CSmDistDialog::TotalId)->text(), u"[計 1]"_s);
}

}  // namespace
