/*
 * Exercises the busy state that all sessions share: a counter of open sessions, a flag that is up
 * while any is counted, and a stop request. BeginBusy counts a session in and EndBusy counts it
 * out, or drops all of them when passed true. With worker threads on, sessions opened after a stop
 * request are refused until ClearStopRequest runs. A step table covers the rules on one thread,
 * then two tests run them from many threads.
 */
#include "foundation/busy_state.h"
#include "foundation/scope_guards.h"
#include "support/scoped_setting.h"

#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace {

// The state is global, so it is reset before and after each test to keep one test from leaking
// into the next.
class BusyStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll()
    {
        EndBusy(true);
        ClearStopRequest();
    }

private:
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch};
};

}  // namespace

TEST_F(BusyStateTest, CountsSessionsInAndOut)
{
    enum Step { Begin, End, EndReset, Stop, Clear };
    struct Case {
        const char* name;
        int workerThreads;
        std::vector<Step> steps;
        int flag;
        int counter;
    };
    // In the case Begin, Begin, Stop, Begin the last call is not only refused, it also takes the
    // counter from 2 to 0 and drops the flag.
    const Case cases[] = {
        {"one session", 1, {Begin}, 1, 1},
        {"two in, one out keeps the flag", 1, {Begin, Begin, End}, 1, 1},
        {"two in, two out clears it", 1, {Begin, Begin, End, End}, 0, 0},
        {"count-out at zero stays at zero", 1, {End, End}, 0, 0},
        {"reset drops every session", 1, {Begin, Begin, Begin, EndReset}, 0, 0},
        {"stop then begin counts nothing", 1, {Begin, Begin, Stop, Begin}, 0, 0},
        {"after the stop is cleared sessions count again", 1, {Stop, Begin, Clear, Begin}, 1, 1},
        {"inline jobs ignore the stop request", 0, {Stop, Begin, Begin}, 1, 2},
        {"a count-out after a reset stays at zero", 1, {Begin, Begin, EndReset, End}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases end with sessions still open, so each one needs a fresh start.
        resetAll();
        WorkerThreadSwitch = c.workerThreads;
        for (Step step : c.steps) {
            switch (step) {
            case Begin:
                BeginBusy();
                break;
            case End:
                EndBusy(false);
                break;
            case EndReset:
                EndBusy(true);
                break;
            case Stop:
                StopRequestFlag = 1;
                break;
            case Clear:
                ClearStopRequest();
                break;
            }
        }
        EXPECT_EQ(CommunicatingFlag, c.flag);
        EXPECT_EQ(BusyCounter, c.counter);
    }
}

TEST_F(BusyStateTest, ConcurrentSessionsBalanceOut)
{
    WorkerThreadSwitch = 1;
    constexpr int threads = 8;
    constexpr int sessions = 2000;
    std::atomic<int> flagDroppedInsideASession{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < sessions; ++i) {
                BeginBusy();
                // This session is counted, so nobody may have dropped the flag.
                if (CommunicatingFlag == 0)
                    ++flagDroppedInsideASession;
                // This must count out one session only. Dropping them all would take the flag from
                // the other threads in mid-session.
                EndBusy();
            }
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(flagDroppedInsideASession, 0);
    EXPECT_EQ(BusyCounter, 0);
    EXPECT_EQ(CommunicatingFlag, 0);
}

TEST_F(BusyStateTest, StopRequestEndsRunningSessionsAndRefusesNewOnes)
{
    WorkerThreadSwitch = 1;
    constexpr int threads = 6;
    // Holds the stop back until all six sessions are counted. Otherwise a slow thread's first
    // BeginBusy could meet the stop and the counter would not reach 6.
    std::latch inSession(threads);
    std::atomic<int> countedAfterStop{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            BeginBusy();
            inSession.count_down();
            // A worker loop: runs its session until the flag falls.
            while (CommunicatingFlag != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The reset has already brought the counter to zero, so this late count-out must not
            // push it below.
            EndBusy();
            // A session that opens after the stop is not counted in.
            BeginBusy();
            if (CommunicatingFlag != 0)
                ++countedAfterStop;
            EndBusy();
        });
    }
    inSession.wait();
    EXPECT_EQ(BusyCounter, threads);

    // What the stop command does.
    StopRequestFlag = 1;
    // The request is set before this reset. In the other order a worker could leave its loop and
    // have its second session counted before the stop is seen.
    EndBusy(true);

    for (auto& w : workers)
        w.join();
    EXPECT_EQ(countedAfterStop, 0);
    EXPECT_EQ(CommunicatingFlag, 0);
    EXPECT_EQ(BusyCounter, 0);

    ClearStopRequest();
    BeginBusy();
    EXPECT_EQ(CommunicatingFlag, 1);
}
