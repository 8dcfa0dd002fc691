// The clipboard history's ring: 30 slots, the newest current, the 1 MiB sum, the length limit,
// the switch that turns it off, and the walk of the history paste commands.
#include "editor/text/clip_manager.h"

#include "foundation/frame_settings.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Exercises a CClipManeger of its own for each test, without a window. AddEntry fills the slots in
// a ring, currentSlot marks the entry to paste, and StepOlder and StepNewer move it. The two
// settings are held for the test's lifetime, and tests change them midway to reach a limit.
class ClipManagerTest : public ::testing::Test {
protected:
    QString Current() const { return clips.HasCurrent() ? clips.entries[std::size_t(clips.currentSlot)] : QString(); }

    ScopedSetting<int> history{ClipHistory, 1};
    ScopedSetting<int> longest{MaxClipLength, 204800};
    CClipManeger clips;
};

TEST_F(ClipManagerTest, ThirtyOneCopiesKeepTheNewestThirtyAndTheWalkWrapsFromOldestToNewest)
{
    // Copies 1 to 30 fill slots 0 to 29, and copy 31 wraps to slot 0, leaving slot 1 as the next
    // to be overwritten.
    for (int i = 1; i <= 31; ++i)
        ASSERT_EQ(clips.AddEntry(u"コピー%1"_s.arg(i)), 1);
    EXPECT_EQ(clips.count, 30);
    EXPECT_EQ(Current(), u"コピー31"_s) << "the newest copy is current";
    EXPECT_EQ(clips.entries[0], u"コピー31"_s) << "it took the oldest copy's slot";
    EXPECT_EQ(clips.nextSlot, 1);
    ASSERT_TRUE(clips.StepOlder());
    EXPECT_EQ(Current(), u"コピー30"_s);
    // One step was taken above, so 29 more complete the circle of 30.
    for (int i = 0; i < 29; ++i)
        clips.StepOlder();
    EXPECT_EQ(Current(), u"コピー31"_s) << "30 steps older come back to the newest";
    clips.StepNewer();
    EXPECT_EQ(Current(), u"コピー2"_s) << "one newer than the newest is the oldest kept";
    // The same text twice takes two slots.
    clips.Clear();
    clips.AddEntry(u"same"_s);
    clips.AddEntry(u"same"_s);
    EXPECT_EQ(clips.count, 2);
}

TEST_F(ClipManagerTest, TheSumLimitEmptiesTheRingFirstAndTheLengthLimitSkipsTheText)
{
    const QString half(CClipManeger::kClipTotalLimit / 2, u'x');
    const QString quarter(CClipManeger::kClipTotalLimit / 4, u'y');
    // Raised so that a clip of half the total is not refused for its own length; half plus two
    // quarters then reaches the sum limit exactly.
    MaxClipLength = 786432;
    clips.AddEntry(half);
    clips.AddEntry(quarter);
    clips.AddEntry(quarter);
    EXPECT_EQ(clips.GetTotalLength(), CClipManeger::kClipTotalLimit) << "exactly the limit still fits";
    EXPECT_EQ(clips.count, 3);
    clips.AddEntry(u"z"_s);
    EXPECT_EQ(clips.count, 1) << "one unit more empties the ring first";
    EXPECT_EQ(Current(), u"z"_s);

    MaxClipLength = 1024;
    EXPECT_EQ(clips.AddEntry(QString(1025, u'a')), 0);
    EXPECT_EQ(clips.AddEntry(QString(1024, u'a')), 1);
    EXPECT_EQ(clips.count, 2);
}

TEST_F(ClipManagerTest, WithTheHistoryOffNothingIsKeptAndNothingIsCurrent)
{
    ClipHistory = 0;
    // A result of 1 does not mean the text was stored: with the history off AddEntry still returns
    // 1, while an over-long text gives 0.
    EXPECT_EQ(clips.AddEntry(u"text"_s), 1);
    EXPECT_EQ(clips.count, 0);
    EXPECT_FALSE(clips.HasCurrent());
    EXPECT_FALSE(clips.StepOlder());
    EXPECT_FALSE(clips.StepNewer());
}

}  // namespace
