// The bar sizes and the floating tab bar's stored position, against the numbers of the layout
// rules: large-button sizes per switch, the tab bar's length in 24-pixel buttons, and the
// "%d,%d,%d,%d" text with 2-pixel edges and a 15-pixel small caption.

#include "shell/bar_layout.h"

#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(BarLayout, LargeButtonSizesFollowTheSwitches)
{
    const ScopedSetting<int> width(LargeButtonWidthPix, 65), image(AddImageOnLarge), text(AddTextOnLarge),
        flat(FlatToolbar);
    struct Case {
        int image, text, flat;
        QSize button, picture;
        int barHeight;
    };
    const Case cases[] = {
        {1, 0, 1, {65, 22}, {16, 15}, 31}, {1, 0, 0, {65, 24}, {16, 15}, 32}, {0, 1, 1, {65, 24}, {1, 1}, 24},
        {0, 1, 0, {65, 24}, {1, 1}, 30},   {1, 1, 1, {65, 38}, {16, 15}, 38}, {1, 1, 0, {65, 38}, {16, 15}, 42},
        {0, 0, 1, {65, 38}, {16, 15}, 38}, {0, 0, 0, {65, 38}, {16, 15}, 42},
    };
    for (const Case& c : cases) {
        AddImageOnLarge = c.image;
        AddTextOnLarge = c.text;
        FlatToolbar = c.flat;
        const LargeButtonLayout sizes = LargeButtonSizes();
        EXPECT_EQ(sizes.button, c.button) << c.image << c.text << c.flat;
        EXPECT_EQ(sizes.image, c.picture) << c.image << c.text << c.flat;
        EXPECT_EQ(sizes.barHeight, c.barHeight) << c.image << c.text << c.flat;
    }
}

TEST(BarLayout, TabBarLengthInButtons)
{
    const ScopedSetting<int> shortWidth(TabBarShortWidthPix, 192);
    EXPECT_EQ(TabBarButtonCount(1000, false), 41);
    EXPECT_EQ(TabBarButtonCount(1000, true), 8);
    EXPECT_EQ(TabBarButtonCount(10, false), 1);  // at least one
    TabBarShortWidthPix = 2400;
    EXPECT_EQ(TabBarButtonCount(1000, true), 100);
}

TEST(BarLayout, FloatingPositionTextAndItsCorner)
{
    EXPECT_EQ(TabBarPositionText(QRect(QPoint(300, 200), QPoint(499, 259))), u"298,183,200,60"_s);
    EXPECT_EQ(TabBarFloatingCorner(u"298,183,200,60"_s), QPoint(298, 183));
    EXPECT_EQ(TabBarFloatingCorner(u"-5,-20,200,60"_s), QPoint(-5, -20));
    for (const QString& broken : {u""_s, u"298,183,200"_s, u"298,x,200,60"_s, u"298;183;200;60"_s})
        EXPECT_FALSE(TabBarFloatingCorner(broken).has_value()) << broken.toStdString();
}

}  // namespace
