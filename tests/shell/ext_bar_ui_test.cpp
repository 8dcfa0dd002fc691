// The extension bar's button layout, its images, and the tab click that clears the selection and
// opens the menu below the tab.

#include "shell/ext_bar.h"

#include "extensions/ext_menu_manager.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both forms are checked against one bar width of 1010 pixels, so the expected numbers differ only
// by the separator setting and the menu count.
TEST(ExtBarLayout, ButtonRectangles)
{
    const ScopedSetting<int> count(ExtMenuCount, 10), sep(AddSepToFlatExt, 0), width(SepWidthPix, 8);
    // Without separators the ten buttons share 1010 - 10 pixels: 1000 / 10 = 100 each, so button 9
    // starts at 5 + 9 * 100 = 905.
    EXPECT_EQ(ExtBarButtonRect(0, 1010), QRect(5, 1, 100, 20));
    EXPECT_EQ(ExtBarButtonRect(9, 1010), QRect(905, 1, 100, 20));
    EXPECT_TRUE(ExtBarButtonRect(10, 1010).isNull());
    AddSepToFlatExt = 1;
    // (1010 - 10 - 9 * 8) / 10 = 92; left = 5 + i * (8 + 92)
    EXPECT_EQ(ExtBarButtonRect(3, 1010), QRect(305, 1, 92, 20));
    // Too narrow: 3 * 10 + 9 * 8 + 10 = 112 pixels or less gives every button 3.
    EXPECT_EQ(ExtBarButtonRect(2, 112), QRect(5 + 2 * 11, 1, 3, 20));
    // With no menus there is no count to divide the width by; the expected answer is a null
    // rectangle, as for an index past the last button.
    ExtMenuCount = 0;
    EXPECT_TRUE(ExtBarButtonRect(0, 1010).isNull());
}

TEST(ExtBarLayout, FlatImagesFromTheirDigits)
{
    // The text is read in pairs, button i at characters 2i and 2i + 1: "03", "07", "1x", "02".
    // Button 4 would start at character 8, which is the text's length.
    const ScopedSetting<QString> numbers(FlatExtImageNum, u"03071x02"_s);
    EXPECT_EQ(FlatExtImage(0), 3);
    EXPECT_EQ(FlatExtImage(1), 0);  // 7 is over 4
    EXPECT_EQ(FlatExtImage(2), 0);  // not two digits
    EXPECT_EQ(FlatExtImage(3), 2);
    EXPECT_EQ(FlatExtImage(4), 0);  // past the text
}

class ExtBarTest : public ::testing::Test {
protected:
    ExtBarTest()
    {
        for (int m = 0; m < kMaxExtMenus; ++m)
            TheExtMenuManager().menus[size_t(m)].title = u"拡張%1"_s.arg(m + 1);
    }
    // Members are built before the constructor's body runs, so this one sees the manager's records
    // before the titles are overwritten.
    const ScopedSetting<std::array<ExtMenuRecord, kMaxExtMenus>> menus_{TheExtMenuManager().menus};
    const ScopedSetting<int> count_{ExtMenuCount, 10}, flat_{FlatExtMenuBar, 0}, images_{AddImageToFlatExt, 1},
        sep_{AddSepToFlatExt, 0};
};

TEST_F(ExtBarTest, TabsCarryTheTitlesAndAClickOpensTheMenuBelowIt)
{
    CExtBar bar(u"拡張"_s, nullptr);
    bar.Initialise();
    bar.Refresh();
    // The size is set and events are pumped before any tab rectangle is read, so the click lands
    // on the final layout.
    bar.resize(1000, 30);
    bar.show();
    QCoreApplication::processEvents();
    ASSERT_NE(bar.Control(), nullptr);
    ASSERT_EQ(bar.Control()->count(), 10);
    EXPECT_EQ(bar.Control()->tabText(2), u"拡張3"_s);

    std::vector<int> opened;
    QPoint at;
    int cleared = 0;
    bar.onSelectionCleared = [&] { ++cleared; };
    bar.onOpenMenu = [&](int menu, QPoint point) {
        opened.push_back(menu);
        at = point;
    };
    const QRect tab = bar.Control()->tabRect(2);
    QTest::mouseClick(bar.Control(), Qt::LeftButton, {}, tab.center());
    QCoreApplication::processEvents();
    // The tab is already the current one here, so a handler that reacts only to a change of tab
    // would miss this click.
    QTest::mouseClick(bar.Control(), Qt::LeftButton, {}, tab.center());  // the same tab again
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<int>{2, 2}));
    EXPECT_EQ(cleared, 2);
    // The menu opens three quarters along the tab: a tab at x 200 and 100 wide gives x 275.
    EXPECT_EQ(at, bar.Control()->mapToGlobal(QPoint(tab.left() + tab.width() * 3 / 4, tab.bottom())));

    // More menus than the tab form shows: the tabs stay as they were.
    ExtMenuCount = 21;
    bar.Refresh();
    EXPECT_EQ(bar.Control()->count(), 10);
    // Zero is a count the tab form accepts, so it empties the bar, unlike 21 above.
    ExtMenuCount = 0;
    bar.Refresh();
    EXPECT_EQ(bar.Control()->count(), 0);
}

TEST_F(ExtBarTest, FlatButtonsCarryTheirCommandsAndImages)
{
    FlatExtMenuBar = 1;
    AddSepToFlatExt = 1;
    CExtBar bar(u"拡張"_s, nullptr);
    bar.resize(1010, 30);
    bar.Initialise();
    // Button i is action 2i, with its separator at 2i + 1. Action 18 is therefore menu 9, with
    // command 34409 + 9 = 34418.
    ASSERT_EQ(bar.actions().size(), 20);  // a separator after each button
    EXPECT_EQ(bar.actions()[0]->data().toInt(), 34409);
    EXPECT_EQ(bar.actions()[18]->data().toInt(), 34418);
    EXPECT_EQ(bar.actions()[2]->text(), u"拡張2"_s);
    EXPECT_FALSE(bar.actions()[0]->icon().isNull());
    std::vector<int> clicked;
    bar.onFlatButton = [&](int command) { clicked.push_back(command); };
    bar.show();
    bar.actions()[4]->trigger();
    EXPECT_EQ(clicked, std::vector<int>{34411});
    // The menu opens at the button's left edge: its bottom with the bar at the top, else its top.
    const QWidget* third = bar.widgetForAction(bar.actions()[4]);
    const ScopedSetting<int> position(ExtBarPosition, 1);
    EXPECT_EQ(bar.FlatButtonMenuPoint(2), third->mapToGlobal(third->rect().bottomLeft()));
    ExtBarPosition = 0;
    EXPECT_EQ(bar.FlatButtonMenuPoint(2), third->mapToGlobal(third->rect().topLeft()));
    // Index 10 has no button, so the point is the default one.
    EXPECT_EQ(bar.FlatButtonMenuPoint(10), QPoint());
}

TEST_F(ExtBarTest, TabsShareTheControlsWidth)
{
    CExtBar bar(u"拡張"_s, nullptr);
    bar.Initialise();
    bar.Refresh();
    bar.resize(1000, 30);
    bar.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(bar.Control()->count(), 10);
    // Taken from the control and not from the bar's 1000, with integer division as the tabs are
    // whole pixels wide.
    const int width = bar.Control()->width() / 10;
    EXPECT_EQ(bar.Control()->tabRect(0).width(), width);
    EXPECT_EQ(bar.Control()->tabRect(9).width(), width);
    ExtMenuCount = 4;
    bar.Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.Control()->tabRect(3).width(), bar.Control()->width() / 4);
}

}  // namespace
