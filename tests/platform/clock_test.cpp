/*
 * Checks that a FakeClock answers the platform's time functions while it lives and that its end
 * restores the clock before it, so fake clocks must be nested like scopes.
 */
#include "platform/clock.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

TEST(ClockTest, InstalledClockAnswersAndThePreviousComesBack)
{
    const QDateTime set(QDate(2007, 3, 5), QTime(9, 5, 7));
    {
        FakeClock outer(set);
        {
            FakeClock inner(set.addDays(1));
            // Advance moves only the monotonic count, not the date and time.
            inner.Advance(250);
            EXPECT_EQ(platform::CurrentLocalDateTime(), set.addDays(1));
            EXPECT_EQ(platform::MonotonicMilliseconds(), 250);
        }
        EXPECT_EQ(platform::CurrentLocalDateTime(), set);
        EXPECT_EQ(platform::MonotonicMilliseconds(), 0);
    }
    // The system's clock again: today's date, and a tick that does not go back.
    EXPECT_EQ(platform::CurrentLocalDateTime().date(), QDate::currentDate());
    const qint64 first = platform::MonotonicMilliseconds();
    EXPECT_GE(platform::MonotonicMilliseconds(), first);
}
