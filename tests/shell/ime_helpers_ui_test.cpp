// The frame's input-method helpers: the conversion window's spot only with a position and
// SpotConversionIME on, the composing font only with SetCompositionFont on.

#include "shell/ime_helpers.h"

#include "foundation/frame_settings.h"
#include "platform/ime_context.h"
#include "support/scoped_setting.h"

#include <QFont>
#include <QPoint>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// An unset property comes back as an invalid QVariant. That matters because toPoint() turns an
// invalid value into (0, 0), so only isValid() tells a missing spot from a spot at the origin.
QVariant Spot(const QWidget& window)
{
    return window.property(platform::kImeConversionSpotProperty);
}

TEST(ImeHelpers, TheConversionSpotNeedsAPositionAndTheSetting)
{
    struct Case {
        const char* name;
        int spotSetting;
        int x, y;
        bool kept;
    };
    // A spot counts only when neither coordinate is -1: (40, -1) is dropped just like (-1, -1),
    // while (0, 0) is kept.
    const Case cases[] = {
        {"position, setting on", 1, 40, 12, true}, {"origin is a position", 1, 0, 0, true},
        {"no position", 1, -1, -1, false},         {"half a position", 1, 40, -1, false},
        {"setting off", 0, 40, 12, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the setting of one case ends before the next case sets its
        // own.
        const ScopedSetting spotSetting(SpotConversionIME, c.spotSetting);
        QWidget window;
        // An earlier spot is replaced or dropped, never left over.
        window.setProperty(platform::kImeConversionSpotProperty, QPoint(1, 1));
        SetImeConversionWindowPos(&window, c.x, c.y);
        if (c.kept)
            EXPECT_EQ(Spot(window).toPoint(), QPoint(c.x, c.y)) << c.name;
        else
            EXPECT_FALSE(Spot(window).isValid()) << c.name;
    }
    SetImeConversionWindowPos(nullptr, 1, 1);  // no window: nothing to do
}

TEST(ImeHelpers, TheComposingFontFollowsTheSetting)
{
    QFont given(QStringLiteral("Noto Sans Mono"), 14);
    // The given font gets a stretch of its own so that the AnyStretch check below proves a reset.
    // With an untouched font the check would pass even if the stretch were merely copied.
    given.setStretch(QFont::Condensed);
    {
        // The inner block ends this setting of 0 before the setting of 1 further down begins.
        const ScopedSetting compositionFont(SetCompositionFont, 0);
        QWidget window;
        SetImeCompositionFont(&window, &given);
        EXPECT_FALSE(window.property(platform::kImeCompositionFontProperty).isValid());
    }
    const ScopedSetting compositionFont(SetCompositionFont, 1);
    QWidget window;
    SetImeCompositionFont(&window, &given);
    const QFont composing = window.property(platform::kImeCompositionFontProperty).value<QFont>();
    EXPECT_EQ(composing.family(), given.family());
    EXPECT_EQ(composing.pointSize(), 14);
    EXPECT_EQ(composing.stretch(), int(QFont::AnyStretch)) << "the width follows the height";
    // Without a font the window's own.
    QWidget other;
    // Size 9 differs from the 14 of the font used before, so the check can tell the window's own
    // font from that one.
    other.setFont(QFont(QStringLiteral("Noto Serif"), 9));
    SetImeCompositionFont(&other, nullptr);
    EXPECT_EQ(other.property(platform::kImeCompositionFontProperty).value<QFont>().pointSize(), 9);
}

}  // namespace
