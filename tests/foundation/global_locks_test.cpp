/*
 * Checks the table of global locks: a fixed number for each name, re-entry by one thread, and use
 * after deletion.
 */
#include "foundation/global_locks.h"

#include <gtest/gtest.h>
#include <set>

TEST(GlobalLocks, NamesStandForTheirNumbersInTheTable)
{
    struct Case {
        const char* name;
        CriticalSection& lock;
        int number;
    };
    const Case cases[] = {
        {"SpamListLock", SpamListLock, 1},
        {"ReservedSendLock", ReservedSendLock, 2},
        {"ImapMonitorLock", ImapMonitorLock, 3},
        {"RejectListLock", RejectListLock, 4},
        {"AutoForwardLock", AutoForwardLock, 5},
        {"WebFetchSlotLock", WebFetchSlotLock, 6},
        {"MacroRunLock", MacroRunLock, 7},
        {"EmlCopyNameLock", EmlCopyNameLock, 8},
        {"MailboxFileLock", MailboxFileLock, 9},
        {"IndexFileLock", IndexFileLock, 10},
        {"StatusByteLock", StatusByteLock, 11},
        {"TraceLogLock", TraceLogLock, 12},
        {"ListCacheLock", ListCacheLock, 13},
        {"SortContextLock", SortContextLock, 14},
        {"MessageFileLock", MessageFileLock, 15},
        {"NewsgroupListLock", NewsgroupListLock, 16},
        {"BusyLock", BusyLock, 17},
        {"TrayIconLock", TrayIconLock, 18},
        {"NewMailListLock", NewMailListLock, 19},
        {"StoreLock", StoreLock, 21},
        {"DialupHangUpLock", DialupHangUpLock, 22},
        {"TransferLogLock", TransferLogLock, 24},
        {"ImapLogLock", ImapLogLock, 25},
        {"NntpLogLock", NntpLogLock, 26},
        {"SmtpLogLock", SmtpLogLock, 27},
        {"Pop3LogLock", Pop3LogLock, 28},
    };
    // The set holds addresses, so two names bound to the same lock would make it smaller than the
    // table of cases. The 26 named locks and the reserved slots 0, 20 and 23 make up the 29.
    std::set<const CriticalSection*> distinct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(&c.lock, &GlobalLocks[c.number]);
        distinct.insert(&c.lock);
    }
    EXPECT_EQ(distinct.size(), std::size(cases));
    for (int reserved : {0, 20, 23})
        EXPECT_EQ(distinct.count(&GlobalLocks[reserved]), 0u) << reserved;
    EXPECT_EQ(GlobalLockCount, 29);
    EXPECT_EQ(distinct.count(&SocketCreateLock), 0u);
}

TEST(GlobalLocks, AreReentrantForTheThreadThatHoldsThem)
{
    // A lock that did not count entries would block for good at the second guard. The successful
    // TryEnter is a third entry and needs its own Leave; the guards give back the other two.
    std::lock_guard outer(TransferLogLock);
    std::lock_guard inner(TransferLogLock);
    EXPECT_TRUE(TransferLogLock.TryEnter());
    TransferLogLock.Leave();
}

TEST(GlobalLocks, InitAndDeleteMarkTheSpanOfUse)
{
    // Presence is a state of the whole process, so the value found at the start is restored for
    // the tests that follow.
    const bool before = GlobalLocksPresent();
    DeleteGlobalLocks();
    EXPECT_FALSE(GlobalLocksPresent());
    InitGlobalLocks();
    EXPECT_TRUE(GlobalLocksPresent());
    // Taking a lock after the exit deletion must not touch a destroyed object.
    DeleteGlobalLocks();
    {
        std::lock_guard lock(SocketCreateLock);
    }
    if (before)
        InitGlobalLocks();
}
