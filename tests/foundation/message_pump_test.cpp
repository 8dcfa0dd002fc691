/*
 * Checks the functions that keep events flowing while the program waits: single pumps, timed
 * waits, waits for a flag and the wait for a dial-up connection to end. The tests feed the queue
 * with posted calls, timers and quit messages, then look at what was delivered, how long it took
 * and what MessagePumpActive holds. That flag, the quit message, the idle function and the dial-up
 * query are shared by all tests, so a test that changes one has to leave it neutral. Upper time
 * limits are generous to allow for a busy machine, while lower ones are close to the real wait.
 */
#include "foundation/busy_state.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "platform/messages.h"
#include "support/scoped_setting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// CPU time the calling thread has used, in milliseconds.
double threadCpuMs()
{
    timespec ts{};
    // This clock stands still while the thread sleeps, so the difference of two readings tells a
    // blocking wait from a spinning one.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Posts a call to the calling thread's event queue.
template <typename F>
void postHere(F f)
{
    // Queued, so f runs only when events are delivered and never inside this call. It runs on the
    // thread of the application object, so call it from there, and keep whatever f captures by
    // reference alive until then.
    QMetaObject::invokeMethod(QCoreApplication::instance(), f, Qt::QueuedConnection);
}

// Leaves no quit message behind for the next test.
struct QuitCleaner {
    ~QuitCleaner()
    {
        // Cleared before and after the events are delivered, so that a quit set during delivery
        // does not remain either.
        platform::ClearQuitMessage();
        QCoreApplication::processEvents();  // the queued quit requests; outside the main loop they do nothing
        platform::ClearQuitMessage();
    }
};

}  // namespace

TEST(PumpWaitingMessages, DeliversWaitingEventsWithThePumpFlagSet)
{
    MessagePumpActive = 0;
    // Neither flag value, so a call that was never delivered shows up as -1.
    int seenFlag = -1;
    postHere([&] { seenFlag = MessagePumpActive; });
    EXPECT_TRUE(PumpWaitingMessages());
    EXPECT_EQ(seenFlag, 1);
    EXPECT_EQ(MessagePumpActive, 0);

    // Nested pumps restore the value they found.
    MessagePumpActive = 1;
    EXPECT_TRUE(PumpWaitingMessages());
    EXPECT_EQ(MessagePumpActive, 1);
    MessagePumpActive = 0;
}

TEST(PumpWaitingMessages, AScopeThatClearedTheFlagKeepsItClear)
{
    MessagePumpActive = 1;
    // The flag goes from 1 to 0 during the pump. Writing back the 1 found at the start would undo
    // what the delivered call did.
    postHere([] { MessagePumpActive = 0; });
    EXPECT_TRUE(PumpWaitingMessages());
    EXPECT_EQ(MessagePumpActive, 0);
}

TEST(PumpWaitingMessages, QuitMessageEndsThePumpAndIsPostedAgain)
{
    int delivered = 0;  // outlives the cleaner, which delivers the call posted below
    QuitCleaner clean;
    postHere([&] { ++delivered; });
    platform::PostQuitMessage(0);
    EXPECT_FALSE(PumpWaitingMessages());
    EXPECT_EQ(delivered, 0);  // a quit already posted ends the pump at once
    EXPECT_TRUE(platform::QuitMessagePosted());
    // The test posted 0, so the 1 shows that the message now waiting is the one the pump posted.
    EXPECT_EQ(platform::QuitExitCode(), 1);
    EXPECT_FALSE(WaitSecondsPumping(5));  // and every wait that pumps ends with it
    EXPECT_FALSE(PumpThreadMessages());
}

TEST(WaitSecondsPumping, ZeroPumpsOnceAndReturns)
{
    int delivered = 0;
    postHere([&] { ++delivered; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(WaitSecondsPumping(0));
    // A wait of zero seconds must still deliver what is already in the queue.
    EXPECT_EQ(delivered, 1);
    EXPECT_LT(clock.elapsed(), 500);
}

TEST(WaitSecondsPumping, WaitsTheTimeDeliveringEventsWithoutSpinning)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuMs();
    EXPECT_TRUE(WaitSecondsPumping(1));
    const double cpuUsed = threadCpuMs() - cpuBefore;
    EXPECT_GE(clock.elapsed(), 1000);
    // About ten ticks fit into the second; half of them are enough to show that events flowed
    // throughout.
    EXPECT_GE(ticks, 5);
    // A wait that spins uses the whole second of processor time.
    EXPECT_LT(cpuUsed, 500.0);
}

TEST(WaitSecondsPumping, EndsEarlyWhenTheQuitMessageArrives)
{
    QuitCleaner clean;
    // The quit comes from a timer inside the wait, so it is seen only if the wait delivers events.
    QTimer::singleShot(100, [] { platform::PostQuitMessage(0); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(WaitSecondsPumping(10));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(WaitUntilFlagSet, PumpsUntilAWorkerSetsTheFlag)
{
    std::atomic<int> done{0};
    int delivered = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++delivered; });
    ticker.start(20);
    std::thread worker([&] {
        std::this_thread::sleep_for(300ms);
        // Only stores the value and posts no event, so the waiting side has to wake up by itself
        // to notice it.
        done = 1;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(WaitUntilFlagSet(done, true));
    worker.join();
    // Slightly under the 300 ms sleep, because the worker may have begun sleeping before the clock
    // was started.
    EXPECT_GE(clock.elapsed(), 290);
    // The flag is seen at the latest one wake-up period (ComWaitingMs2, 500 ms) after it was set.
    EXPECT_LT(clock.elapsed(), 300 + 500 + 1000);
    EXPECT_GE(delivered, 5);
    EXPECT_EQ(MessagePumpActive, 0);
}

TEST(WaitUntilFlagSet, ReturnsAtOnceWhenTheFlagIsAlreadySet)
{
    std::atomic<int> done{1};
    EXPECT_TRUE(WaitUntilFlagSet(done, false));
}

TEST(WaitUntilFlagSetInThread, AWorkerPumpsItsOwnEventsWhileItWaits)
{
    std::atomic<int> done{0};
    std::atomic<int> workerEvents{0};
    std::atomic<bool> result{false};
    QThread* workerThread = QThread::create([&] {
        // Created inside the worker, so the timer belongs to that thread. QThread::create runs
        // just this function and no event loop, so ticks arrive only if the wait itself delivers
        // them.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++workerEvents; });
        ticker.start(10);
        result = WaitUntilFlagSetInThread(done);
    });
    workerThread->start();
    std::this_thread::sleep_for(200ms);
    done = 1;
    ASSERT_TRUE(workerThread->wait(5000));
    // The caller owns the object from QThread::create and may delete it only once the thread has
    // finished, hence the wait before.
    delete workerThread;
    EXPECT_TRUE(result);
    EXPECT_GE(workerEvents, 3);
}

TEST(PumpThreadMessages, FailsOnAWorkerAskedToEnd)
{
    std::atomic<int> before{-1}, after{-1};
    QThread* workerThread = QThread::create([&] {
        before = PumpThreadMessages();
        // Only sets a request on the thread, which keeps running; the second pump must notice it
        // and report 0.
        QThread::currentThread()->requestInterruption();
        after = PumpThreadMessages();
    });
    workerThread->start();
    ASSERT_TRUE(workerThread->wait(5000));
    delete workerThread;
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
}

TEST(PumpWaitingMessages, RunsIdleProcessingUntilItHasNoMoreWork)
{
    // Static, so that the function below can use it without a capture. The clear matters when the
    // test is repeated in one process.
    static std::vector<long> counts;
    counts.clear();
    SetIdleProcessing([](long count) {
        counts.push_back(count);
        // True asks for another call with the next count: 0 and 1 go on, 2 ends it, which gives
        // the three counts expected below.
        return count < 2;
    });
    EXPECT_TRUE(PumpWaitingMessages());
    SetIdleProcessing(nullptr);
    EXPECT_EQ(counts, (std::vector<long>{0, 1, 2}));
}

namespace {
class ScriptedDialUp : public DialUpStatusQuery {
public:
    explicit ScriptedDialUp(int pollsUntilGone) : pollsUntilGone_(pollsUntilGone) {}
    int GetConnectStatus(quintptr connection) override
    {
        EXPECT_EQ(connection, quintptr(0x1234));
        // With pollsUntilGone 3 the answers are 0, 0, ErrorInvalidHandle; the last one stands for
        // a connection that is gone.
        return ++polls >= pollsUntilGone_ ? ErrorInvalidHandle : 0;
    }
    int polls = 0;

private:
    int pollsUntilGone_;
};
}  // namespace

TEST(WaitForRasHangUp, ReturnsAtOnceWithoutDialUp)
{
    SetDialUpStatusQuery(nullptr);
    QElapsedTimer clock;
    clock.start();
    WaitForRasHangUp(0x1234, true);
    EXPECT_LT(clock.elapsed(), 100);
}

TEST(WaitForRasHangUp, PollsUntilTheConnectionIsGoneAndGivesUpAfterThreeSeconds)
{
    ScriptedDialUp goneSoon(3);
    SetDialUpStatusQuery(&goneSoon);
    int delivered = 0;
    postHere([&] { ++delivered; });
    WaitForRasHangUp(0x1234, true);
    EXPECT_EQ(goneSoon.polls, 3);
    // The posted call ran, so the wait delivers events between its polls.
    EXPECT_EQ(delivered, 1);

    ScriptedDialUp neverGone(INT_MAX);
    SetDialUpStatusQuery(&neverGone);
    QElapsedTimer clock;
    clock.start();
    WaitForRasHangUp(0x1234, false);
    // The query points to a local object, so it is taken out before that object goes away.
    SetDialUpStatusQuery(nullptr);
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST(IsMainUiThread, TellsTheInterfaceThreadAndInlineMode)
{
    const ScopedSetting workerThreadSwitch(WorkerThreadSwitch, 1);
    EXPECT_TRUE(IsMainUiThread());
    // Starts with the opposite of the expected answer, so that false can only come from the
    // worker.
    bool onWorker = true;
    std::thread([&] { onWorker = IsMainUiThread(); }).join();
    EXPECT_FALSE(onWorker);
    // With the switch at 0 a worker thread too counts as the interface thread.
    WorkerThreadSwitch = 0;
    std::thread([&] { onWorker = IsMainUiThread(); }).join();
    EXPECT_TRUE(onWorker);
}

TEST(GetMainWindow, IsTheFrameMessagesReceiver)
{
    QObject frame;
    QObject* previous = platform::SetMainFrameReceiver(&frame);
    EXPECT_EQ(GetMainWindow(), &frame);
    platform::SetMainFrameReceiver(previous);
}
