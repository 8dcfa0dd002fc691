/*
 * Checks repeating timers, known by an id, that call one handler with the id of each timer that
 * fires. Most tests move a fake clock and then ask for the due timers themselves, so they are
 * exact to the millisecond. The last test uses no fake clock and lets the Qt event loop run a
 * timer.
 */
#include "platform/window_timers.h"

#include "support/fake_clock.h"

#include <QEventLoop>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct TimerLog {
    std::vector<int> fired;
    // The handler holds a pointer to this object, so a log must not be copied or moved. The list
    // is declared first and therefore outlives the timers that write to it.
    platform::WindowTimers timers{[this](int id) { fired.push_back(id); }};
};

}  // namespace

TEST(WindowTimers, FireOnTheProgramClockAndRepeatUntilKilled)
{
    FakeClock clock;
    TimerLog log;
    log.timers.SetTimer(14, 3000);
    log.timers.SetTimer(20, 300);

    clock.Advance(299);
    log.timers.FireDueTimers();
    EXPECT_TRUE(log.fired.empty());

    clock.Advance(1);
    log.timers.FireDueTimers();
    EXPECT_EQ(log.fired, (std::vector<int>{20}));

    // Timer 20 waits its interval again from the time it fired; 14 comes due at 3000.
    clock.Advance(2700);
    log.timers.FireDueTimers();
    // Timer 20 could have fired nine times in these 2700 ms but fires once: missed intervals are
    // not made up. The order does not follow the due times either, as 20 was due at 600 and still
    // comes after 14.
    EXPECT_EQ(log.fired, (std::vector<int>{20, 14, 20}));

    log.timers.KillTimer(20);
    clock.Advance(3000);
    log.timers.FireDueTimers();
    EXPECT_EQ(log.fired, (std::vector<int>{20, 14, 20, 14}));
    EXPECT_FALSE(log.timers.IsTimerRunning(20));
    EXPECT_EQ(log.timers.TimerInterval(14), 3000);
    EXPECT_EQ(log.timers.TimerInterval(20), -1);
}

TEST(WindowTimers, RestartingPutsTheTimeOff)
{
    FakeClock clock;
    TimerLog log;
    // A key held down restarts the delay at every press: only the last press counts.
    for (int press = 0; press < 10; ++press) {
        // Setting a running id again replaces its due time. Each round stops 50 ms short of the
        // interval, so 2500 ms pass in all without a firing.
        log.timers.SetTimer(20, 300);
        clock.Advance(250);
        log.timers.FireDueTimers();
    }
    EXPECT_TRUE(log.fired.empty());
    clock.Advance(50);
    log.timers.FireDueTimers();
    EXPECT_EQ(log.fired, (std::vector<int>{20}));
}

TEST(WindowTimers, AHandlerMayKillAnotherDueTimer)
{
    FakeClock clock;
    std::vector<int> fired;
    platform::WindowTimers* self = nullptr;
    platform::WindowTimers timers([&](int id) {
        fired.push_back(id);
        self->KillTimer(22);
    });
    // The handler uses this pointer, so it must be set before the first timer can fire.
    self = &timers;
    timers.SetTimer(21, 10);
    timers.SetTimer(22, 10);
    clock.Advance(10);
    timers.FireDueTimers();
    // Both were due in the same pass. The pass must therefore notice that 22 was killed after it
    // began.
    EXPECT_EQ(fired, (std::vector<int>{21}));
}

TEST(WindowTimers, TheEventLoopRunsThemOnTheSystemClock)
{
    std::vector<int> fired;
    QEventLoop loop;
    platform::WindowTimers timers([&](int id) {
        fired.push_back(id);
        loop.quit();
    });
    timers.SetTimer(13, 5);
    // Ends the loop after five seconds if the timer never fires, so the test fails instead of
    // hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fired, (std::vector<int>{13}));
}
