// The frame's placement kept at the close and shown again at the next start.

#include "foundation/frame_settings.h"
#include "platform/profile.h"
#include "shell/frame_shutdown_services.h"
#include "shell/main_frame.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The placement of an earlier exit.
const QString kEarlierPlacement = u"0,1,-1,-1,-1,-1,10,20,610,420"_s;

// The empty default means an absent key reads as an empty string, which matches none of the
// placements the test expects.
QString StoredWindowPos(const QString& profile)
{
    return platform::GetPrivateProfileString(u"Settings", u"WindowPos", u"", profile);
}

TEST(FramePlacementTest, AClosedFrameComesBackWhereItWasAndAMinimisedOneLeavesWindowPosAlone)
{
    struct Case {
        const char* name;
        Qt::WindowStates state;
        QString stored;  // "WindowPos" after the exit's save
    };
    // The last four numbers are left, top, right and bottom, not a size: a frame at 120,90 of 700
    // by 500 gives 820 (120 + 700) and 590 (90 + 500). A maximised frame stores the same
    // rectangle, its normal one, and differs in the first two numbers only. The minimised row
    // expects the seeded text back.
    const Case cases[] = {
        {"normal", Qt::WindowNoState, u"0,1,-1,-1,-1,-1,120,90,820,590"_s},
        {"maximised", Qt::WindowMaximized, u"2,3,-1,-1,-1,-1,120,90,820,590"_s},
        {"minimised", Qt::WindowMinimized, kEarlierPlacement},
    };
    const ScopedSetting profileSetting(SettingsProfilePath);
    const ScopedSetting saved(SavedWindowPlacement);
    ModalRecorder boxes;
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString profile = folder.filePath(QString::fromLatin1(c.name) + u".ini"_s);
        // Each case has its own file seeded with the earlier placement, so the minimised case can
        // show that the exit left the value as it was.
        ASSERT_TRUE(platform::WritePrivateProfileString(u"Settings", u"WindowPos", kEarlierPlacement, profile));
        SettingsProfilePath = profile;
        {
            // The inner block destroys this frame before the next one starts, so the next frame
            // can only learn the placement from the profile. The save comes after the close, while
            // the frame still exists.
            CMainFrame frame;
            frame.setGeometry(120, 90, 700, 500);
            frame.show();
            frame.setWindowState(c.state);
            ASSERT_TRUE(frame.close());
            SaveFramePlacement(profile);
        }
        EXPECT_EQ(StoredWindowPos(profile), c.stored);

        CMainFrame next;
        next.ShowAtStart(1);
        if (c.state == Qt::WindowMaximized) {
            EXPECT_TRUE(next.isMaximized());
            EXPECT_EQ(next.normalGeometry(), QRect(120, 90, 700, 500));
        } else if (c.state == Qt::WindowMinimized) {
            // The seeded 10,20,610,420 comes back as a width of 610 - 10 = 600 and a height of 420
            // - 20 = 400.
            EXPECT_EQ(next.geometry(), QRect(10, 20, 600, 400));
        } else {
            EXPECT_FALSE(next.isMaximized());
            EXPECT_EQ(next.geometry(), QRect(120, 90, 700, 500));
        }
        // A requested show command other than normal replaces the stored one.
        CMainFrame minimised;
        // The profile still holds this case's placement, so the minimised start wins over a stored
        // normal or maximised one too.
        minimised.ShowAtStart(2);
        EXPECT_TRUE(minimised.isMinimized());
    }
}

TEST(FramePlacementTest, WithoutWindowPosANormalStartIsMaximised)
{
    const ScopedSetting profileSetting(SettingsProfilePath);
    QTemporaryDir folder;
    // The path is only a name in a new temporary folder. No file exists there, so the start finds
    // no placement, and the last check can tell whether the save created one.
    SettingsProfilePath = folder.filePath(u"korvi.ini"_s);
    CMainFrame frame;
    frame.ShowAtStart(1);
    EXPECT_TRUE(frame.isMaximized());
    // Nothing was kept yet: the exit writes nothing.
    EXPECT_FALSE(SaveFramePlacement(SettingsProfilePath));
    EXPECT_FALSE(QFile::exists(SettingsProfilePath));
}

}  // namespace
