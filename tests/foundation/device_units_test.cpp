#include "foundation/device_units.h"
#include "foundation/program_data_file.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeviceUnits, ScalingTable)
{
    // Expected values worked by hand from the conversion rules: integer division towards zero.
    EXPECT_EQ(ScaleTenthMmToDevice(600, 254), 600);
    EXPECT_EQ(ScaleTenthMmToDevice(600, 254, 0x0201), 1200);
    EXPECT_EQ(ScaleTenthMmToDevice(96, 100), 37);            // 9600 / 254 = 37.8
    EXPECT_EQ(ScaleTenthMmToDevice(96, -100), -37);          // cut towards zero, not down
    EXPECT_EQ(ScaleTenthMmToDevice(600, 100, 0x0302), 354);  // 236 * 3 / 2
    EXPECT_EQ(ScaleDeviceToTenthMm(600, 600), 254);
    EXPECT_EQ(ScaleDeviceToTenthMm(600, 1200, 0x0201), 254);  // zoom undone first
    EXPECT_EQ(ScaleDeviceToTenthMm(96, 37), 97);              // 9398 / 96
    EXPECT_EQ(ScalePointsToDevice(96, 9), 12);
    EXPECT_EQ(ScalePointsToDevice(96, 10), 13);  // 960 / 72 = 13.3
    EXPECT_EQ(ScalePointsToDevice(96, 9, 0x0301), 36);
    EXPECT_EQ(ScaleDeviceToPoints(96, 12), 9);
    EXPECT_EQ(ScaleDeviceToPoints(96, 36, 0x0301), 9);
    // Large print resolutions and sizes do not overflow on the way.
    EXPECT_EQ(ScaleTenthMmToDevice(2400, 2970000), 28062992);
}

TEST(DeviceUnits, ExactConversionStepsUntilTheForwardConversionMatches)
{
    // 2 device units at 600 dpi: 508 / 600 = 0, whose forward value 0 is short; 1 gives
    // 600 / 254 = 2.
    EXPECT_EQ(ScaleDeviceToTenthMm(600, 2), 0);
    EXPECT_EQ(ScaleDeviceToTenthMmExact(600, 2), 1);
    // Already exact: no step.
    EXPECT_EQ(ScaleDeviceToTenthMmExact(600, 600), 254);
    // No value maps to 1 unit at 600 dpi (0 -> 0, 1 -> 2): the steps run out between the two.
    const int nearest = ScaleDeviceToTenthMmExact(600, 1);
    EXPECT_TRUE(nearest == 0 || nearest == 1) << nearest;
}

TEST(FontHeight, HundredthsOfAPointOrPointsAtTheResolution)
{
    EXPECT_EQ(FontHeightFromSetting(900, 96), 9);
    EXPECT_EQ(FontHeightFromSetting(101, 96), 1);
    EXPECT_EQ(FontHeightFromSetting(-1050, 96), -10);
    EXPECT_EQ(FontHeightFromSetting(100, 96), -133);  // points: 96 * 100 / 72
    EXPECT_EQ(FontHeightFromSetting(9, 96), -12);
    EXPECT_EQ(FontHeightFromSetting(9, 120), -15);
}

TEST(SameFont, LooseModeIgnoresAllButWeightAndItalic)
{
    LogFontRecord base;
    base.SetFaceName(u"MS Gothic");
    base.height = -12;
    LogFontRecord other = base;
    other.SetFaceName(u"ms gothic");
    EXPECT_TRUE(IsSameFont(base, other, false));

    other.underline = 1;
    EXPECT_FALSE(IsSameFont(base, other, false));
    EXPECT_TRUE(IsSameFont(base, other, true));
    other.charSet = 0;
    other.pitchAndFamily = 49;
    EXPECT_TRUE(IsSameFont(base, other, true));

    LogFontRecord italic = base;
    italic.italic = 1;
    EXPECT_FALSE(IsSameFont(base, italic, true));
    LogFontRecord bold = base;
    bold.weight = 700;
    EXPECT_FALSE(IsSameFont(base, bold, true));
    LogFontRecord taller = base;
    taller.height = -13;
    EXPECT_FALSE(IsSameFont(base, taller, true));
    LogFontRecord otherFace = base;
    otherFace.SetFaceName(u"MS Mincho");
    EXPECT_FALSE(IsSameFont(base, otherFace, true));
}

TEST(ArrowGeometry, HeadsOfStraightAndSlantedArrows)
{
    const struct {
        const char* name;
        QPoint start, tip, a, b;
    } cases[] = {
        {"right", {0, 10}, {20, 10}, {17, 7}, {17, 13}},
        {"left", {20, 10}, {0, 10}, {3, 7}, {3, 13}},
        {"down", {10, 0}, {10, 20}, {7, 17}, {13, 17}},
        {"up", {10, 20}, {10, 0}, {7, 3}, {13, 3}},
        // 5 back along the diagonal is (-3.54, -3.54) from the tip; turned by 45 degrees either
        // way it lies on the axes: (0, -5) and (-5, 0).
        {"diagonal", {0, 0}, {20, 20}, {20, 15}, {15, 20}},
    };
    for (const auto& c : cases) {
        const auto [a, b] = ArrowHeadPoints(c.start, c.tip);
        EXPECT_EQ(a, c.a) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
    }
    EXPECT_EQ(RotatePoint({10, 10}, {20, 10}, 90), QPoint(10, 20));
    EXPECT_EQ(RotatePoint({10, 10}, {20, 10}, 180), QPoint(0, 10));
}

TEST(Rectangles, NormalizeSwapsReversedEdges)
{
    QRect reversed;
    reversed.setCoords(30, 40, 10, 5);
    QRect expected;
    expected.setCoords(10, 5, 30, 40);
    EXPECT_EQ(NormalizeRect(reversed), expected);
    EXPECT_EQ(NormalizeRect(expected), expected);
}

TEST(CustomColors, StartWhite)
{
    for (quint32 color : CustomColors)
        EXPECT_EQ(color, 0x00FFFFFFu);
}

}  // namespace
