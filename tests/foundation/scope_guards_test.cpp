/*
 * Exercises the guards that undo their work at the end of a scope: CCriticSec for locks,
 * CSetTheFlag for flags, and CWorkBuf, CTempmfManager and COptManager for memory. The lock tests
 * use the program's global locks and WorkerThreadSwitch, which decides whether a guard enters its
 * lock at all, so each test sets the switch for its own scope and leaves its lock free. Whether a
 * lock is held is asked from a second thread, because the owner can enter it again. A
 * ModalRecorder collects the boxes that failed allocations show.
 */
#include "foundation/global_locks.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <cstdlib>
#include <future>
#include <limits>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// True when another thread can take the lock at this moment (it is released again at once).
bool freeForOtherThreads(CriticalSection& section)
{
    // Asking on the calling thread would prove nothing, since a thread that holds the lock may
    // enter it again. The async policy forces another thread, and get() waits for it, so the
    // probe's own short hold is over on return.
    return std::async(std::launch::async,
                      [&section] {
                          if (!section.TryEnter())
                              return false;
                          section.Leave();
                          return true;
                      })
        .get();
}

}  // namespace

TEST(CCriticSec, LocksWhileWorkerThreadsAreOnAndLeavesOnEveryExit)
{
    const ScopedSetting workerThreads(WorkerThreadSwitch, 1);
    {
        CCriticSec guard(StoreLock);
        EXPECT_TRUE(guard.Entered());
        EXPECT_FALSE(freeForOtherThreads(StoreLock));
    }
    EXPECT_TRUE(freeForOtherThreads(StoreLock));

    // One guard, two ways out of its scope: a return for true, an exception for false. Both must
    // run the destructor that leaves the lock.
    auto returnsEarly = [](bool early) {
        CCriticSec guard(MessageFileLock);
        if (early)
            return 1;
        throw std::runtime_error("file error");
    };
    EXPECT_EQ(returnsEarly(true), 1);
    EXPECT_THROW(returnsEarly(false), std::runtime_error);
    EXPECT_TRUE(freeForOtherThreads(MessageFileLock));
}

TEST(CCriticSec, NestedGuardsOnOneLockInOneThreadDoNotDeadlock)
{
    const ScopedSetting workerThreads(WorkerThreadSwitch, 1);
    {
        CCriticSec outer(StatusByteLock);
        CCriticSec inner(StatusByteLock);
        EXPECT_FALSE(freeForOtherThreads(StatusByteLock));
    }
    EXPECT_TRUE(freeForOtherThreads(StatusByteLock));
}

TEST(CCriticSec, TakesNoLockWhileTheSwitchIsOff)
{
    const ScopedSetting workerThreads(WorkerThreadSwitch, 0);
    // Another thread holds the lock: a guard that tried to enter it would wait for ever.
    std::promise<void> held, release;
    // The promises fix the order: held is set only after the lock is taken, and the holder keeps
    // it until release is set, so the guard below meets a lock that is surely occupied.
    std::thread holder([&] {
        IndexFileLock.Enter();
        held.set_value();
        release.get_future().wait();
        IndexFileLock.Leave();
    });
    held.get_future().wait();
    {
        CCriticSec guard(IndexFileLock);
        EXPECT_FALSE(guard.Entered());
    }
    // Must come before the join, as the holder waits for it and would never end.
    release.set_value();
    holder.join();
}

TEST(CCriticSec, LeavesExactlyWhatItEnteredWhenTheSwitchTurnsMeanwhile)
{
    // No value is given here because the test turns the switch itself.
    const ScopedSetting workerThreads(WorkerThreadSwitch);

    // Entered with the switch on, turned off inside: the lock must still be left.
    WorkerThreadSwitch = 1;
    {
        CCriticSec guard(MailboxFileLock);
        WorkerThreadSwitch = 0;
    }
    EXPECT_TRUE(freeForOtherThreads(MailboxFileLock));

    // Not entered with the switch off, turned on inside: leaving would give up a hold this thread
    // took itself.
    WorkerThreadSwitch = 0;
    // A hold of this thread's own, outside any guard. If the guard below left the lock because the
    // switch is on by then, this hold would be gone and the check from another thread would find
    // the lock free.
    MailboxFileLock.Enter();
    {
        CCriticSec guard(MailboxFileLock);
        EXPECT_FALSE(guard.Entered());
        WorkerThreadSwitch = 1;
    }
    EXPECT_FALSE(freeForOtherThreads(MailboxFileLock));
    MailboxFileLock.Leave();
    EXPECT_TRUE(freeForOtherThreads(MailboxFileLock));
}

TEST(CCriticSec, SerialisesWorkersOnASharedCounter)
{
    const ScopedSetting workerThreads(WorkerThreadSwitch, 1);
    // A plain long, so only the guard keeps increments from being lost: 4 workers of 10000 rounds
    // must give exactly 40000.
    long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&counter] {
            for (int i = 0; i < 10000; ++i) {
                CCriticSec guard(ListCacheLock);
                ++counter;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(counter, 40000);
}

TEST(CSetTheFlag, SetsTheFlagForTheScopeAndRestoresOrClearsIt)
{
    struct Case {
        const char* name;
        int before;
        int restoreMode;
        int after;
    };
    // Mode 0 writes 0 at the end whatever was there, so 7 becomes 0. A nonzero mode puts the
    // earlier value back, so 7 stays 7, and -1 restores 5 just as 1 would.
    const Case cases[] = {
        {"clear mode from 0", 0, 0, 0},
        {"clear mode from 1", 1, 0, 0},
        {"clear mode from 7", 7, 0, 0},
        {"restore mode from 0", 0, 1, 0},
        {"restore mode keeps an outer 1", 1, 1, 1},
        {"restore mode from 7", 7, 1, 7},
        {"any nonzero mode restores", 5, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int plain = c.before;
        // Each case runs on a plain int and on an atomic, since the guard accepts both.
        std::atomic<int> shared{c.before};
        {
            CSetTheFlag plainScope(plain, c.restoreMode);
            CSetTheFlag sharedScope(shared, c.restoreMode);
            EXPECT_EQ(plain, 1);
            EXPECT_EQ(shared, 1);
        }
        EXPECT_EQ(plain, c.after);
        EXPECT_EQ(shared, c.after);
    }
}

TEST(CSetTheFlag, NestedRestoringScopesKeepTheOuterOne)
{
    int flag = 0;
    {
        CSetTheFlag outer(flag, 1);
        {
            // The inner scope finds 1 and puts 1 back. In clear mode it would leave 0 while the
            // outer scope is still running.
            CSetTheFlag inner(flag, 1);
        }
        EXPECT_EQ(flag, 1);
    }
    EXPECT_EQ(flag, 0);
}

TEST(CWorkBuf, SecondAllocReturnsNullAndKeepsTheFirstBuffer)
{
    ModalRecorder recorder;
    CWorkBuf buffer;
    EXPECT_EQ(buffer.Buffer(), nullptr);
    char* first = buffer.Alloc(245760);
    ASSERT_NE(first, nullptr);
    // Writing the last byte shows that the full size was allocated, and gives a mark to find again
    // after the refused second Alloc.
    first[245759] = 'x';
    EXPECT_EQ(buffer.Alloc(16), nullptr);
    EXPECT_EQ(buffer.Buffer(), first);
    EXPECT_EQ(buffer.Buffer()[245759], 'x');
    // A second Alloc is refused silently; the box is for a lack of memory.
    EXPECT_EQ(recorder.count(), 0);
}

TEST(CWorkBuf, FailedAllocShowsTheOutOfMemoryBoxOnceAndReturnsNull)
{
    const QString outOfMemory
        = u"メモリ不足です。他のアプリケーションを終了させて、\nメモリを増やしてから再度実行してください。"_s;
    ModalRecorder recorder;
    CWorkBuf buffer;
    // A negative size takes the same path as a lack of memory: null, one box, and no buffer kept.
    EXPECT_EQ(buffer.Alloc(-1), nullptr);  // a size computed from a broken length
    EXPECT_EQ(buffer.Buffer(), nullptr);
    EXPECT_EQ(recorder.texts(), QStringList{outOfMemory});
    // Nothing held, so a later allocation may still succeed.
    EXPECT_NE(buffer.Alloc(64), nullptr);
    EXPECT_EQ(recorder.count(), 1);
}

TEST(CWorkBuf, AllocBeyondTheMemoryFailsWithTheBox)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators report an impossible size instead of failing";
#else
    ModalRecorder recorder;
    CWorkBuf buffer;
    // Half the range of qsizetype is more than an address space can supply, yet it is positive, so
    // the allocation itself has to fail.
    EXPECT_EQ(buffer.Alloc(std::numeric_limits<qsizetype>::max() / 2), nullptr);
    EXPECT_EQ(recorder.count(), 1);
#endif
}

TEST(CTempmfManager, HoldsAZeroFilledBuffer)
{
    CTempmfManager temp(4096);
    ASSERT_NE(temp.Buffer(), nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(temp.Buffer()[i], 0) << i;
}

TEST(COptManager, ReleasesTheCallersEntriesOrAll)
{
    COptManager table;
    EXPECT_EQ(table.UsedEntries(), 0);
    static char notOwned[4];
    // With 0 the table takes the block over and frees it on release; with 1 it only records the
    // pointer.
    ASSERT_TRUE(table.Register(std::malloc(8), 0));
    ASSERT_TRUE(table.Register(notOwned, 1));  // freeing it would crash
    std::thread other([&table] { ASSERT_TRUE(table.Register(std::malloc(8), 0)); });
    other.join();
    EXPECT_EQ(table.UsedEntries(), 3);

    // Of the three entries two were registered by this thread, so one stays. Its thread has
    // already ended, and the call with 1 releases it whichever thread registered it.
    table.ReleaseEntries(0);  // only this thread's two
    EXPECT_EQ(table.UsedEntries(), 1);
    table.ReleaseEntries(1);
    EXPECT_EQ(table.UsedEntries(), 0);
}

TEST(COptManager, HasTenEntriesAndTheDestructorReleasesAll)
{
    auto table = std::make_unique<COptManager>();
    for (int i = 0; i < COptManager::EntryCount; ++i)
        ASSERT_TRUE(table->Register(std::malloc(4), 0));
    void* eleventh = std::malloc(4);
    // A refused Register does not take the block over, so the caller still has to free it.
    EXPECT_FALSE(table->Register(eleventh, 0));
    std::free(eleventh);
    table.reset();  // the leak checker of the sanitizer build sees the ten freed
    // The program's global table is a separate object and must not have been touched by the local
    // one.
    EXPECT_EQ(OptManager.UsedEntries(), 0);
}
