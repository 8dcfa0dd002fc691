/*
 * Checks how background mail jobs run, report and are freed, by starting the thread procedures
 * over fake job bodies. A test builds a CComInfo, gives it to StartJobThread and pumps events on
 * the interface thread; the procedure calls FakeBodies on its own thread, then posts a job-done
 * message, and FrameRecorder deletes the job that message carries. The fixture connects both fakes
 * before each test and may detach them only after the threads have ended. The last test runs the
 * board fetch threads instead, which share one slot table.
 */
#include "transport/worker_threads.h"

#include "mail/account_flags.h"
#include "platform/messages.h"
#include "transport/com_info.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <mutex>
#include <set>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned WM_REFRESH = platform::WM_USER + 74;
constexpr unsigned WM_NEW_MAIL = platform::WM_USER + 75;

// Stands in for the main frame: records every message in the order received and deletes the
// job of a job-done message, as the frame does.
class FrameRecorder : public QObject {
public:
    QList<unsigned> messages;
    QList<quintptr> wParams;
    QList<bool> onInterfaceThread;
    int jobsDeleted = 0;

    bool event(QEvent* event) override
    {
        if (event->type() != platform::FrameMessageEvent::eventType())
            return QObject::event(event);
        auto* message = static_cast<platform::FrameMessageEvent*>(event);
        messages << message->message();
        wParams << message->wParam();
        onInterfaceThread << (QThread::currentThread() == qApp->thread());
        if (message->message() == WM_RECEIVE_DONE || message->message() == WM_SEND_COMPOSED_DONE
            || message->message() == WM_SEND_QUEUE_DONE) {
            // Taking the pointer out of the message makes this receiver the job's owner. Only the
            // three job-done messages carry a job, so the lParam of WM_REFRESH and WM_NEW_MAIL
            // must not be treated this way.
            delete reinterpret_cast<CComInfo*>(message->TakeLParam());
            ++jobsDeleted;
        }
        return true;
    }
};

// Bodies that note what ran, on which thread, and post what a receive body posts.
class FakeBodies : public JobBodies {
public:
    // The test thread changes these plain fields between jobs without a lock. That holds because
    // PumpUntilJobsDeleted waits for the threads to end before the next case sets new values.
    int flags = 0;
    int pluginHandles = 0;
    int receiveResult = 1;
    std::mutex mutex;
    QStringList ran;
    bool ranOffInterfaceThread = false;

    void Note(const QString& what)
    {
        // Bodies run on worker threads, so the list is changed under the lock. The tests read it
        // without one, after the job threads have been waited for.
        std::lock_guard lock(mutex);
        ran << what;
        ranOffInterfaceThread = QThread::currentThread() != qApp->thread();
    }
    int AccountFlags(int) override { return flags; }
    int ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) override
    {
        // The text shows which pointers the procedure passed on: a tour argument of 1 with a count
        // pointer and no inline pointer gives "receive 1 count thread".
        Note(u"receive %1 %2 %3"_s.arg(partOfTour)
                 .arg(newMailCount ? "count" : "all")
                 .arg(forceInline ? "inline" : "thread"));
        platform::PostFrameMessage(WM_REFRESH, 0, 0);
        platform::PostFrameMessage(WM_NEW_MAIL, static_cast<quintptr>(job->accountIndex), 0);
        return receiveResult;
    }
    // The plug-in bodies report through handled, not through their result: 1 ends the send there,
    // while 0 lets the procedure go on to the body for the account's kind.
    int SendComposedPlugin(CComInfo*, int* handled) override
    {
        Note("composed plugin");
        *handled = pluginHandles;
        return 1;
    }
    int PostComposedNntp(CComInfo*) override
    {
        Note("composed nntp");
        return 1;
    }
    int PostComposedBoard(CComInfo*) override
    {
        Note("composed board");
        return 1;
    }
    int SendComposedSmtp(CComInfo*) override
    {
        Note("composed smtp");
        return 1;
    }
    int SendQueuePlugin(CComInfo*, int* handled) override
    {
        Note("queue plugin");
        *handled = pluginHandles;
        return 1;
    }
    int PostQueueNntp(CComInfo*) override
    {
        Note("queue nntp");
        return 1;
    }
    int PostQueueBoard(CComInfo*) override
    {
        Note("queue board");
        return 1;
    }
    int SendQueueSmtp(CComInfo*) override
    {
        Note("queue smtp");
        return 1;
    }
    int AutoForwardBody(CComInfo*) override
    {
        Note("auto forward");
        return 1;
    }
    int ReservedSendBody(CComInfo*) override
    {
        Note("reserved");
        return 1;
    }
};

class WorkerThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousReceiver_ = platform::SetMainFrameReceiver(&frame);
        previousBodies_ = SetJobBodies(&bodies);
    }
    void TearDown() override
    {
        // The threads must end before the fakes are detached, since a running procedure still
        // calls the bodies. The pumping that follows lets the frame receive and delete jobs whose
        // messages are still queued.
        WaitForJobThreads();
        QCoreApplication::processEvents();
        SetJobBodies(previousBodies_);
        platform::SetMainFrameReceiver(previousReceiver_);
        ReceiveJobFlag = 0;
        SendJobFlag = 0;
    }
    // Pumps until the frame has deleted count jobs.
    void PumpUntilJobsDeleted(int count)
    {
        QElapsedTimer clock;
        clock.start();
        // The limit of ten seconds turns a lost job-done message into a failed check instead of a
        // test that hangs.
        while (frame.jobsDeleted < count && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        ASSERT_EQ(frame.jobsDeleted, count);
        // The worker posts the job from its own thread, so the frame can delete it while that
        // thread is still finishing. Waiting here makes the bodies' records and RunningJobBodies
        // settled for the checks that follow.
        WaitForJobThreads();
    }

    FrameRecorder frame;
    FakeBodies bodies;
    QObject* previousReceiver_ = nullptr;
    JobBodies* previousBodies_ = nullptr;
};

// The road of one receive: the body's messages, then the job-done message with the result,
// all received on the interface thread; the frame's deletion ends the receive's busy state.
TEST_F(WorkerThreadsTest, ReceiveThreadPostsInOrderAndTheFrameDeletesTheJob)
{
    bodies.receiveResult = 7;
    auto job = std::make_unique<CComInfo>();
    job->accountIndex = 3;
    job->MarkReceiveJob();
    ReceiveJobFlag = 1;
    int newMail = 0;
    job->receiveArg1 = 1;
    job->receiveArg2 = &newMail;
    ASSERT_TRUE(StartJobThread(&ReceiveThreadProc, std::move(job)));
    PumpUntilJobsDeleted(1);
    EXPECT_EQ(frame.messages, (QList<unsigned>{WM_REFRESH, WM_NEW_MAIL, WM_RECEIVE_DONE}));
    // The 0 belongs to WM_REFRESH, the 3 is the account index sent with WM_NEW_MAIL, and the 7 is
    // the body's result, which the procedure passes on in the job-done message.
    EXPECT_EQ(frame.wParams, (QList<quintptr>{0, 3, 7}));
    EXPECT_EQ(frame.onInterfaceThread, (QList<bool>{true, true, true}));
    EXPECT_EQ(bodies.ran, QStringList{"receive 1 count thread"});
    EXPECT_TRUE(bodies.ranOffInterfaceThread);
    EXPECT_EQ(ReceiveJobFlag.load(), 0);
    EXPECT_EQ(RunningJobBodies.load(), 0);
}

// Which body each procedure runs for each kind of account, and which message ends it.
TEST_F(WorkerThreadsTest, ProceduresPickTheBodyByAccountKind)
{
    struct Case {
        const char* name;
        JobThreadProc proc;
        int flags;
        int pluginHandles;
        QStringList ran;
        unsigned doneMessage;
    };
    // For a plug-in account the plug-in body is asked first, and the other flags count only when
    // it declines: kFlagPlugin with kFlagNews and pluginHandles 0 runs "queue plugin" and then
    // "queue nntp". The job-done message is due even where no body runs, because it is what
    // returns the job to the frame.
    const Case cases[] = {
        {"queued smtp", &SendQueueThreadProc, 0, 0, {"queue smtp"}, WM_SEND_QUEUE_DONE},
        {"queued news", &SendQueueThreadProc, kFlagNews, 0, {"queue nntp"}, WM_SEND_QUEUE_DONE},
        {"queued board", &SendQueueThreadProc, kFlagWebBoard, 0, {"queue board"}, WM_SEND_QUEUE_DONE},
        {"queued plug-in handled", &SendQueueThreadProc, kFlagPlugin, 1, {"queue plugin"}, WM_SEND_QUEUE_DONE},
        {"queued plug-in declined, news",
         &SendQueueThreadProc,
         kFlagPlugin | kFlagNews,
         0,
         {"queue plugin", "queue nntp"},
         WM_SEND_QUEUE_DONE},
        {"queued plug-in declined, smtp",
         &SendQueueThreadProc,
         kFlagPlugin,
         0,
         {"queue plugin", "queue smtp"},
         WM_SEND_QUEUE_DONE},
        {"composed smtp", &SendThreadProc, 0, 0, {"composed smtp"}, WM_SEND_COMPOSED_DONE},
        {"composed board", &SendThreadProc, kFlagWebBoard, 0, {"composed board"}, WM_SEND_COMPOSED_DONE},
        {"composed plug-in handled", &SendThreadProc, kFlagPlugin, 1, {"composed plugin"}, WM_SEND_COMPOSED_DONE},
        {"composed plug-in declined",
         &SendThreadProc,
         kFlagPlugin | kFlagWebBoard,
         0,
         {"composed plugin", "composed board"},
         WM_SEND_COMPOSED_DONE},
        {"auto-forward mail", &AutoForwardThreadProc, 0, 0, {"auto forward"}, WM_SEND_QUEUE_DONE},
        {"auto-forward news sends nothing", &AutoForwardThreadProc, kFlagNews, 0, {}, WM_SEND_QUEUE_DONE},
        {"auto-forward board sends nothing", &AutoForwardThreadProc, kFlagWebBoard, 0, {}, WM_SEND_QUEUE_DONE},
        {"reserved send", &ReservedSendThreadProc, 0, 0, {"reserved"}, WM_SEND_QUEUE_DONE},
    };
    // The frame's count is not reset between cases, so each case waits for one job more than the
    // last.
    int deleted = 0;
    for (const Case& c : cases) {
        bodies.flags = c.flags;
        bodies.pluginHandles = c.pluginHandles;
        bodies.ran.clear();
        frame.messages.clear();
        auto job = std::make_unique<CComInfo>();
        job->composer = reinterpret_cast<CTesmoDoc*>(&bodies);  // any non-null composer
        ASSERT_TRUE(StartJobThread(c.proc, std::move(job))) << c.name;
        PumpUntilJobsDeleted(++deleted);
        EXPECT_EQ(bodies.ran, c.ran) << c.name;
        EXPECT_EQ(frame.messages, QList<unsigned>{c.doneMessage}) << c.name;
    }
}

TEST_F(WorkerThreadsTest, ComposedSendWithoutAComposerSendsNothing)
{
    // No composer is set. With the account flags at 0 the procedure would otherwise have run
    // "composed smtp".
    auto job = std::make_unique<CComInfo>();
    ASSERT_TRUE(StartJobThread(&SendThreadProc, std::move(job)));
    PumpUntilJobsDeleted(1);
    EXPECT_TRUE(bodies.ran.isEmpty());
    EXPECT_EQ(frame.messages, QList<unsigned>{WM_SEND_COMPOSED_DONE});
}

// Without a frame to hand the job to, the worker frees it: the busy flag still ends.
TEST_F(WorkerThreadsTest, WithoutAFrameTheWorkerFreesTheJob)
{
    platform::SetMainFrameReceiver(nullptr);
    SendJobFlag = 1;
    auto job = std::make_unique<CComInfo>();
    job->MarkSendJob();
    ASSERT_TRUE(StartJobThread(&SendQueueThreadProc, std::move(job)));
    // No message is pumped here: the worker deletes the job before its thread ends, so waiting for
    // the threads is enough to see the flag drop.
    WaitForJobThreads();
    EXPECT_EQ(SendJobFlag.load(), 0);
    platform::SetMainFrameReceiver(&frame);
}

// Parallel board fetch: several threads share one table; every slot is taken once, marked
// slots are fetched, unmarked ones only finished, and all threads end once the last is done.
class FakeBoardTable : public BoardFetchTable {
public:
    static constexpr int kSlots = 12;
    std::mutex mutex;
    int next = 0;
    int finished = 0;
    std::multiset<int> fetched;
    int results[kSlots] = {};
    int counts[kSlots] = {};

    int TakeNextBoardFetchSlot() override
    {
        std::lock_guard lock(mutex);
        return next < kSlots ? next++ : -1;
    }
    bool FinishBoardFetchSlot(int) override
    {
        std::lock_guard lock(mutex);
        // True for the twelfth finish alone, so just one thread learns that the whole table is
        // done.
        return ++finished == kSlots;
    }
    bool IsSlotMarked(int slot) override { return slot % 3 != 0; }
    int FetchBoardSlot(int slot, int* a, int* b, int* c) override
    {
        std::lock_guard lock(mutex);
        // A multiset keeps duplicates, so a slot fetched by two threads would show up in the
        // comparison with the expected slots.
        fetched.insert(slot);
        *a = slot;
        *b = 1;
        *c = 2;
        return 5;
    }
    void StoreSlotResult(int slot, int result, int a, int, int) override
    {
        std::lock_guard lock(mutex);
        results[slot] = result;
        counts[slot] = a;
    }
};

TEST_F(WorkerThreadsTest, BoardFetchThreadsShareTheSlotTable)
{
    FakeBoardTable table;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(StartBoardFetchThread(&table));
    WaitForJobThreads();
    EXPECT_EQ(table.finished, FakeBoardTable::kSlots);
    std::multiset<int> expected;
    for (int slot = 0; slot < FakeBoardTable::kSlots; ++slot) {
        if (slot % 3 != 0)
            expected.insert(slot);
        // Slot 4 is marked and keeps the fetch result 5 and its own number as the count; slot 3 is
        // not marked and is stored with 1 and 0. Results start at 0, so the 1 proves that the
        // unmarked slot was stored too.
        EXPECT_EQ(table.results[slot], slot % 3 != 0 ? 5 : 1) << slot;
        EXPECT_EQ(table.counts[slot], slot % 3 != 0 ? slot : 0) << slot;
    }
    EXPECT_EQ(table.fetched, expected);
}

}  // namespace
