// The settings pages' copy-in and copy-out: a page filled from the settings, changed, applied and
// filled again shows the change; applying answers the follow-ups the change needs, and only those.

#include "extensions/ext_menu_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "shell/popup_manager.h"
#include "shell/settings_page_transfers.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every page this file applies is put back as it was, through the same transfers.
class SettingsPageTransfers : public ::testing::Test {
protected:
    // Runs while the fixture's members still exist, so the pages are written back first and the
    // scoped settings below are restored after them, when the fixture is destroyed.
    void TearDown() override
    {
        ApplyEditorPage(editor_, nullptr);
        ApplyWrappingPage(wrapping_);
        ApplyBarsPage(bars_);
    }

    // The wrapping page's indentStrings land in this list, as the wrapping test checks directly.
    const ScopedSetting<QStringList> indents_{DataFile.numberingPatterns};
    // The extension menu and popup pages are not applied again in TearDown, so everything they
    // write is held by scoped settings here.
    const ScopedSetting<CExtMenuManeger> extMenus_{TheExtMenuManager()};
    const ScopedSetting<std::vector<unsigned>> popupIds_{ThePopupManager().editorIds};
    const ScopedSetting<std::vector<quint8>> popupKeys_{ThePopupManager().editorKeys};
    const ScopedSetting<int> useExtMenu_{UseExtMenuForPopup};
    const ScopedSetting<int> extMenuIndex_{ExtMenuIndexForPopup};
    // Applying the bars page leaves the running TabBarMoveAble alone, so the value kept for saving
    // needs a guard of its own.
    const ScopedSetting<int> moveAbleToSave_{TabBarMoveAbleToSave};
    const ScopedSetting<int> flatToSave_{FlatExtMenuBarToSave};
    const ScopedSetting<int> imageToSave_{AddImageToFlatExtToSave};
    const ScopedSetting<int> drawUnderLine_{DrawUnderLine};

private:
    // These snapshots are taken while the fixture is constructed, before the test body can change
    // a setting. They must stay unmodified, because TearDown applies them.
    const EditorPageValues editor_ = FillEditorPage();
    const WrappingPageValues wrapping_ = FillWrappingPage();
    const BarsPageValues bars_ = FillBarsPage();
};

}  // namespace

TEST_F(SettingsPageTransfers, EditorPageRoundTripsAndAsksForRepaintAndCompletion)
{
    // Completion starts off, so the first apply below can show that a new completion mode asks for
    // nothing until completion is on.
    const ScopedSetting<int> completion{EnAutoComplete, 0};
    EditorPageValues page = FillEditorPage();
    page.externalEditorPath = u"/usr/bin/編集"_s;
    page.autoSave = 1;
    page.autoSaveIntervalSec = 120;
    page.useHtmlEditor = 1;
    page.rindentStr = u"・●"_s;
    page.nameComplete = NameComplete == 0 ? 1 : 0;  // a mode change while completion is off
    EXPECT_EQ(ApplyEditorPage(page, nullptr), kFollowUpNone) << "nothing drawn differs";
    EXPECT_EQ(FillEditorPage(), page);
    EXPECT_EQ(ExternalEditorPath, u"/usr/bin/編集"_s);
    EXPECT_EQ(AutoSaveIntervalSec, 120);

    // Entry 2 of both lists maps to the settings whose names carry a 2. The comparison is of the
    // whole mask, so a follow-up beyond the two repaints would fail too.
    page.quoteMarks[2] = u"#"_s;
    page.quoteColours[2] = 0x0000FF;
    EXPECT_EQ(ApplyEditorPage(page, nullptr), kFollowUpRepaintCompositions | kFollowUpRepaintFrame);
    EXPECT_EQ(UserLineComment2, u"#"_s);
    EXPECT_EQ(ULComment2Color, 0x0000FF);

    // The mode changed earlier is already stored by now, so turning completion on is the only
    // difference this apply can find.
    page.enAutoComplete = 1;
    EXPECT_EQ(ApplyEditorPage(page, nullptr), kFollowUpCompletionList) << "turned on";
    // Applying compares the page with the current settings, not with the page as it was filled;
    // the same page applied twice therefore has nothing left to ask for.
    EXPECT_EQ(ApplyEditorPage(page, nullptr), kFollowUpNone) << "already on, same mode";
    page.caseSenseComplete = CaseSenseComplete == 0 ? 1 : 0;
    EXPECT_EQ(ApplyEditorPage(page, nullptr), kFollowUpCompletionList) << "mode changed while on";
}

TEST_F(SettingsPageTransfers, WrappingPageRelaysOutOnlyForTheWrapAndKeepsTheIndentListBounded)
{
    // Padding characters and indent patterns change here without touching the wrap, so the views
    // keep their layout.
    WrappingPageValues page = FillWrappingPage();
    page.padHalfSpace = PadHalfSpace == 0 ? 1 : 0;
    page.padAfterStr = u",!?"_s;
    page.indentStrings = {u"(%d)"_s, u"第%d章"_s};
    EXPECT_EQ(ApplyWrappingPage(page), kFollowUpNone);
    EXPECT_EQ(FillWrappingPage(), page);
    EXPECT_EQ(DataFile.numberingPatterns, page.indentStrings);

    // Counted from the current setting, so it differs whatever the start value was. The apply
    // stores it, which leaves the switch below as the sole change of the second apply.
    page.autoWrappingColCount = AutoWrappingColCount + 8;
    EXPECT_EQ(ApplyWrappingPage(page), kFollowUpRelayoutViews);
    page.doAutoWrapping = DoAutoWrapping == 0 ? 1 : 0;
    EXPECT_EQ(ApplyWrappingPage(page), kFollowUpRelayoutViews);

    // The page's text of many long lines: twenty lines of 24 units are kept.
    QString text;
    // Line i repeats the i-th character from あ thirty times. With 25 lines against 20 and 30 units
    // against 24, both limits have to cut.
    for (int i = 0; i < 25; ++i)
        text += QString(30, QChar(u'あ' + i)) + u"\r\n"_s;
    page.indentStrings = SplitPageLines(text, kMaxIndentStrings, 24);
    // A shorter list must end the test here, since first() needs an entry.
    ASSERT_EQ(page.indentStrings.size(), kMaxIndentStrings);
    EXPECT_EQ(page.indentStrings.first(), QString(24, u'あ'));
    // The list is already within both limits, so storing it and filling again must not shorten it
    // further.
    ApplyWrappingPage(page);
    EXPECT_EQ(FillWrappingPage().indentStrings, page.indentStrings);
}

TEST_F(SettingsPageTransfers, PageLinesSplitAtCrLfAndJoinBack)
{
    const struct {
        const char* name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"two lines", u"(%d)\r\n（%d）\r\n"_s, {u"(%d)"_s, u"（%d）"_s}},
        {"no final line end", u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {"empty lines dropped", u"\r\n\r\na\r\n"_s, {u"a"_s}},
        {"lone CR and LF never stored", u"a\rb\nc\r\n"_s, {u"abc"_s}},
        {"empty text", QString(), {}},
    };
    // A lone CR or LF vanishes without splitting: "a\rb\nc\r\n" gives the single line "abc". The
    // second check starts from the lines rather than the text, because dropped empty lines and a
    // missing final CR LF cannot come back from a join.
    for (const auto& c : cases) {
        EXPECT_EQ(SplitPageLines(c.text, kMaxIndentStrings, 24), c.lines) << c.name;
        EXPECT_EQ(SplitPageLines(JoinPageLines(c.lines), kMaxIndentStrings, 24), c.lines) << c.name;
    }
}

TEST_F(SettingsPageTransfers, ExtMenuPageTakesTheMenusBack)
{
    // The page is filled with every menu, used or not, so menus[3] below can be indexed once the
    // size is confirmed.
    ExtMenuPageValues page = FillExtMenuPage();
    ASSERT_EQ(page.menus.size(), kMaxExtMenus);
    EXPECT_EQ(ApplyExtMenuPage(page), kFollowUpNone) << "unchanged";
    page.menus[3].title = u"定型処理"_s;
    page.menus[3].delay = 500;
    // One item of each kind: a command with an access key, a separator, and a macro, which alone
    // carries a text.
    page.menus[3].items
        = {{33089, 'N', QString()}, {kExtMenuSeparator, 0, QString()}, {kExtMenuMacroItem, 'M', u"整形.mac"_s}};
    EXPECT_EQ(ApplyExtMenuPage(page), kFollowUpExtBar);
    EXPECT_EQ(FillExtMenuPage(), page);
    // The manager keeps the item count per menu and the texts by menu and then item, so the macro
    // at position 2 of menu 3 is found at [3][2].
    EXPECT_EQ(TheExtMenuManager().menus[3].count, 3u);
    EXPECT_EQ(TheExtMenuManager().itemTexts[3][2], u"整形.mac"_s);

    // More items than a menu holds: the first twenty are kept.
    page.menus[3].items.clear();
    // Numbers the commands 33089 to 33113, so each item is distinct and the check below shows
    // which were kept: 33089 to 33108, in order.
    for (int i = 0; i < kMaxExtMenuItems + 5; ++i)
        page.menus[3].items << ExtMenuPageItem{quint32(33089 + i), 0, QString()};
    ApplyExtMenuPage(page);
    EXPECT_EQ(FillExtMenuPage().menus[3].items, page.menus[3].items.mid(0, kMaxExtMenuItems));
}

TEST_F(SettingsPageTransfers, BarsPageAnswersTheFollowUpsOfWhatChanged)
{
    // Fixed start values for the tab bar, so the expected follow-ups do not depend on what the
    // program's defaults are.
    const ScopedSetting<int> align{TabBarAlign, 1};
    const ScopedSetting<int> moveAble{TabBarMoveAble, 1};
    const ScopedSetting<int> topAtStart{TabBarPositionAtStart, 1};
    const struct {
        const char* name;
        // The lambdas capture nothing and so convert to this plain pointer. Each one moves away
        // from the value it finds; the menu count goes from 5 to 6 and from 20 to 1, so it always
        // differs and stays within 1 to 20.
        void (*change)(BarsPageValues&);
        unsigned followUps;
    } cases[] = {
        {"nothing", [](BarsPageValues&) {}, kFollowUpNone},
        {"status bar", [](BarsPageValues& p) { p.displayStatusBar = !p.displayStatusBar; }, kFollowUpStatusBar},
        {"tab bar", [](BarsPageValues& p) { p.displayTabBar = !p.displayTabBar; }, kFollowUpTabBar},
        {"extension bar shown", [](BarsPageValues& p) { p.displayExtBar = !p.displayExtBar; }, kFollowUpExtBarShown},
        {"extension menus", [](BarsPageValues& p) { p.extMenuCount = p.extMenuCount % 20 + 1; }, kFollowUpExtBar},
        {"flat bar", [](BarsPageValues& p) { p.flatExtMenuBar = !p.flatExtMenuBar; }, kFollowUpExtBar},
        {"document numbers", [](BarsPageValues& p) { p.addDocNumber = !p.addDocNumber; }, kFollowUpTabBarSelection},
        {"short tab width", [](BarsPageValues& p) { p.tabBarShortWidthPix += 10; }, kFollowUpTabBarSelection},
        {"code line ends", [](BarsPageValues& p) { p.displayCodeEnter = !p.displayCodeEnter; }, kFollowUpCodePanes},
        {"character code", [](BarsPageValues& p) { p.displayCharCode = !p.displayCharCode; },
         kFollowUpFocusComposition},
        {"underline set by another page", [](BarsPageValues& p) { p.drawUnderLineAtFill = !DrawUnderLine; },
         kFollowUpRepaintCompositions | kFollowUpRepaintFrame},
        {"movable tab bar waits for the next start", [](BarsPageValues& p) { p.tabBarMoveAble = !p.tabBarMoveAble; },
         kFollowUpNone},
    };
    // The changes add up: a case starts from what the one before applied, and TearDown puts the
    // bars back. Filling anew each time leaves exactly one difference per case.
    for (const auto& c : cases) {
        BarsPageValues page = FillBarsPage();
        // The underline case alters only the snapshot, which looks to the apply as if another page
        // had changed the word since this page was filled.
        c.change(page);
        EXPECT_EQ(ApplyBarsPage(page), c.followUps) << c.name;
        BarsPageValues back = FillBarsPage();
        // The snapshots of the other page's words are taken at filling, not stored.
        back.drawUnderLineAtFill = page.drawUnderLineAtFill;
        // After the line-end case the new filling holds the new value as its snapshot while the
        // applied page still holds the old one, so a plain comparison would fail.
        back.displayCodeEnterAtFill = page.displayCodeEnterAtFill;
        back.displayCharCodeAtFill = page.displayCharCodeAtFill;
        EXPECT_EQ(back, page) << c.name;
    }
    // The last case set the page's switch to the opposite and read it back, yet the running value
    // is still the 1 set above.
    EXPECT_EQ(TabBarMoveAble, 1) << "the running bar keeps what it was made with";
}

TEST_F(SettingsPageTransfers, RulerPageShowsTheFigureSwitchAsZeroOrOne)
{
    // A value of 5 tells a fill that reduces the switch to 0 or 1 from one that merely copies the
    // word.
    const ScopedSetting<int> figure{FigureRuler, 5};
    const ScopedSetting<int> colour{RulerFigureColor, 0x123456};
    const RulerPageValues page = FillRulerPage();
    EXPECT_EQ(page.figureRuler, 1);
    EXPECT_EQ(page.rulerFigureColor, 0x123456);
}

TEST_F(SettingsPageTransfers, PopupChoiceShowsTheMenuFromOneAndKeepsThirtyEntries)
{
    // The setting counts menus from 0 and the page from 1: index 4 is shown as 5, and page number
    // 20 is stored as 19.
    ExtMenuIndexForPopup = 4;
    PopupChoicePageValues page = FillPopupChoicePage();
    EXPECT_EQ(page.extMenuNumber, 5);
    page.commands.clear();
    page.accessKeys.clear();
    // Entries 0, 7, 14, 21 and 28 are separators. Entry 29, the last to be kept, is command 57663
    // with key D, so the checks below can tell it from its neighbours.
    for (int i = 0; i < 35; ++i) {
        page.commands.push_back(i % 7 == 0 ? CPopupManeger::kSeparator : 57634u + unsigned(i));
        page.accessKeys.push_back(quint8('A' + i % 26));
    }
    page.useExtMenuForPopup = 1;
    page.extMenuNumber = 20;
    ApplyPopupChoicePage(page);
    EXPECT_EQ(ExtMenuIndexForPopup, 19);
    EXPECT_EQ(UseExtMenuForPopup, 1);
    const PopupChoicePageValues back = FillPopupChoicePage();
    // The checks below index entry 29, so a shorter list has to stop the test.
    ASSERT_EQ(back.commands.size(), 30u);
    EXPECT_EQ(back.commands.back(), page.commands[29]);
    EXPECT_EQ(back.accessKeys[29], page.accessKeys[29]);

    // Less one this would be index 98, far past the last menu; after the apply the index must be
    // 19.
    page.extMenuNumber = 99;  // outside the twenty menus
    ApplyPopupChoicePage(page);
    EXPECT_EQ(ExtMenuIndexForPopup, kMaxExtMenus - 1);
}
