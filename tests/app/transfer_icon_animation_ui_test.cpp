/*
 * Drives an account item's transfer animation in the folder tree on fake time: each step advances
 * the clock and then fires the due timers by hand, so nothing waits for real seconds. Every start
 * is paired with a stop, because the item returns to its resting image only after the last one.
 */
#include "app/transfer_icon_animation.h"

#include "platform/window_timers.h"
#include "support/fake_clock.h"
#include "views/folder_tree_fixture.h"

using namespace folder_tree_test;

namespace {

using TransferIconAnimationTest = FolderTreeFixture;

// A missing item gives -1, so a comparison fails instead of dereferencing null.
int ImageOf(HTREEITEM item)
{
    return item ? item->image : -1;
}

TEST_F(TransferIconAnimationTest, AccountItemSwingsEachSecondUntilItsLastTransferEnds)
{
    FakeClock clock;
    Open();
    HTREEITEM account = Child(nullptr, u"個人"_s);
    ASSERT_NE(account, nullptr);
    const int first = tree->AccountFrameFirstImage();
    TransferIconAnimation animation;
    EXPECT_FALSE(animation.IsRunning());

    // Two transfers of the same account: listed twice.
    animation.StartTrayAnimation(1, 0);
    animation.StartTrayAnimation(1, 0);
    EXPECT_TRUE(animation.IsRunning());
    EXPECT_EQ(animation.Timers().TimerInterval(TransferIconAnimation::kAnimationTimer), 1000);

    // Rest, A, B, C, rest, C, B, A: a tick each second, none before.
    const int expected[] = {first + 1, first + 2, first + 3, first, first + 3, first + 2, first + 1, first};
    for (const int image : expected) {
        clock.Advance(999);
        animation.Timers().FireDueTimers();
        clock.Advance(1);
        animation.Timers().FireDueTimers();
        EXPECT_EQ(ImageOf(account), image);
    }

    // New mail switches to the second half at once.
    TheAccountManager().SetAccountHasNewMail(1);
    // The eight ticks above ended at rest, so this ninth one takes the first step again, now
    // counted from the second half: four images on, plus one.
    clock.Advance(1000);
    animation.Timers().FireDueTimers();
    EXPECT_EQ(ImageOf(account), first + 4 + 1);

    // The account is listed twice, so the first stop leaves one entry and the timer runs on; the
    // second ends it and puts back the resting image, here the new-mail one.
    animation.StopTrayAnimation(1);
    EXPECT_TRUE(animation.IsRunning());
    animation.StopTrayAnimation(1);
    EXPECT_FALSE(animation.IsRunning());
    EXPECT_EQ(ImageOf(account), tree->NewMailAccountImage());
}

TEST_F(TransferIconAnimationTest, WithoutNewMailTheItemRestsOnItsOwnImageAndSwitchedOffItStaysStill)
{
    FakeClock clock;
    Open();
    HTREEITEM account = Child(nullptr, u"趣味"_s);
    ASSERT_NE(account, nullptr);
    const int resting = ImageOf(account);
    {
        // Holds for this block only: the rest of the test needs the previous value back to see the
        // item move.
        const ScopedSetting<int> still(ModifyAccountIconWhileCom, 0);
        TransferIconAnimation animation;
        animation.StartTrayAnimation(3, 0);
        clock.Advance(1000);
        animation.Timers().FireDueTimers();
        EXPECT_EQ(ImageOf(account), resting);
        animation.StopTrayAnimation(3);
    }
    TransferIconAnimation animation;
    animation.StartTrayAnimation(3, 0);
    clock.Advance(1000);
    animation.Timers().FireDueTimers();
    EXPECT_NE(ImageOf(account), resting);
    animation.StopTrayAnimation(3);
    EXPECT_EQ(ImageOf(account), resting);
}

}  // namespace
