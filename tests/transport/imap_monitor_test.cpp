// The IMAP4 monitor without a server: its queue (order, sameness, no limit, the lock left free),
// the kept sessions and the keep-alive timer it asks the frame for, and the keep-alive pass's
// guards. The NOOPs themselves go to a real Dovecot in imap_monitor_interop_test.cpp.
#include "transport/imap_monitor.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/imap_client.h"
#include "transport/worker_threads.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Notes each request from the monitor as text in the order it came, so a test can check the
// sequence and also that nothing more was asked.
class RecordingHost : public ImapMonitorHost {
public:
    QStringList calls;
    // Runs inside the callback, which lets a test look at global state at the very moment the
    // queue work is asked for.
    std::function<void()> onProcess;

    void SetKeepAliveTimer(int milliseconds) override { calls << u"set %1"_s.arg(milliseconds); }
    void KillKeepAliveTimer() override { calls << u"kill"_s; }
    void ProcessPendingImapOperations() override
    {
        calls << u"process"_s;
        if (onProcess)
            onProcess();
    }
};

// Builds a flag change as the queue compares it: the uids go in the text field, the mask and the
// add switch in the first two values, and the rest stay empty or zero.
std::unique_ptr<ImapQueueRecord> FlagChange(const QString& folder, const QByteArray& uids, int mask, int add)
{
    return std::make_unique<ImapQueueRecord>(ImapQueueRecord{folder, uids, {}, {mask, add, 0, 0}});
}

class ImapMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording host goes in before a test asks for a session, so that the first timer
        // request is caught.
        previousHost_ = SetImapMonitorHost(&host);
        // Account 3 is an IMAP4 account in use, 4 a POP3 account in use, 5 an IMAP4 slot not in use.
        MakeAccount(3, true, true);
        MakeAccount(4, true, false);
        MakeAccount(5, false, true);
    }
    void TearDown() override
    {
        // The monitor goes first, while the recording host is still installed, so whatever its end
        // asks of the host doesn't reach the previous one.
        monitor.reset();
        SetImapMonitorHost(previousHost_);
        for (int account : {3, 4, 5})
            MakeAccount(account, false, false);
        // These flags are global and outlive the fixture; a value left set would change the
        // outcome of the next test.
        ImapFlagsPending = 0;
        ImapKeepAlivePassRunning = 0;
    }
    // Sets the two conditions a kept session depends on: the slot being in use and its IMAP4 flag.
    static void MakeAccount(int index, bool inUse, bool imap)
    {
        TheAccountManager().Slot(index)->inUse = inUse ? 1 : 0;
        TheAccountManager().SetAccountFlag(index, imap, kFlagImap4);
    }
    // Every waiting record, first to last, as "kind:folder:text:values".
    QStringList Drain()
    {
        QStringList drained;
        int kind = -1;
        // PeekFirst reports the kind through its argument and leaves the record in the queue,
        // returning null once that is empty. The record is read in full before PopFirst takes it
        // away.
        while (const ImapQueueRecord* record = monitor->PeekFirst(kind)) {
            drained << u"%1:%2:%3:%4,%5"_s.arg(kind)
                           .arg(record->folder, QString::fromUtf8(record->text))
                           .arg(record->values[0])
                           .arg(record->values[1]);
            monitor->PopFirst();
        }
        return drained;
    }

    const ScopedSetting<int> online_{EnImap4Online, 1};
    const ScopedSetting<int> timerSec_{Imap4TimerSec, 120};
    const ScopedSetting<std::atomic<int>> tour_{TourReceiveFlag, 0};
    const ScopedSetting<std::atomic<int>> ending_{SessionEndingFlag, 0};
    RecordingHost host;
    std::unique_ptr<CImapMonitor> monitor = std::make_unique<CImapMonitor>();
    ImapMonitorHost* previousHost_ = nullptr;
};

// ---- The queue ----

TEST_F(ImapMonitorTest, OperationsComeOutInTheOrderAskedAndEqualOnesWaitOnce)
{
    // The literal is split after \x01 because a hex escape takes as many digits as follow: written
    // in one piece, "\x012" would be the single character 0x12 and not a separator before "2".
    EXPECT_TRUE(monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s,
                                                                         "1\x01"
                                                                         "2",
                                                                         4, 1)));
    // The values left out are zero, which is why this record drains as "7,0".
    EXPECT_TRUE(monitor->QueueOperation(kImapQueueBodyDownload,
                                        std::make_unique<ImapQueueRecord>(ImapQueueRecord{u"f"_s, "9", u"p"_s, {7}})));
    // The same flag change again: it waits once, in its first place.
    EXPECT_FALSE(monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s,
                                                                          "1\x01"
                                                                          "2",
                                                                          4, 1)));
    // Differing in one field, or of another kind with the same fields: other operations.
    EXPECT_TRUE(monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s,
                                                                         "1\x01"
                                                                         "2",
                                                                         4, 0)));
    // Each of these calls changes one thing from the first record, here the mask from 4 to 8, then
    // the folder, then the kind. A comparison that skipped a field would refuse one of them.
    EXPECT_TRUE(monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s,
                                                                         "1\x01"
                                                                         "2",
                                                                         8, 1)));
    EXPECT_TRUE(monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"g"_s,
                                                                         "1\x01"
                                                                         "2",
                                                                         4, 1)));
    EXPECT_TRUE(monitor->QueueOperation(kImapQueueSearchAndDelete, FlagChange(u"f"_s,
                                                                              "1\x01"
                                                                              "2",
                                                                              4, 1)));
    // A null record is refused and takes no place in the queue.
    EXPECT_FALSE(monitor->QueueOperation(kImapQueueFlagChange, nullptr));
    // Eight calls were made, and the repeated change and the null record were turned away.
    EXPECT_EQ(monitor->QueueCount(), 6);
    // The leading digit is the kind: 1 for a flag change, 0 for a body download, 3 for search and
    // delete. Kinds share one queue, so the download keeps its second place. Draining also empties
    // the queue, which the repeated request below relies on.
    EXPECT_EQ(Drain(), (QStringList{u"1:f:1\x01"
                                    "2:4,1"_s,
                                    u"0:f:9:7,0"_s,
                                    u"1:f:1\x01"
                                    "2:4,0"_s,
                                    u"1:f:1\x01"
                                    "2:8,1"_s,
                                    u"1:g:1\x01"
                                    "2:4,1"_s,
                                    u"3:f:1\x01"
                                    "2:4,1"_s}));
    // Once carried out, the same operation may be asked for again.
    EXPECT_TRUE(monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s,
                                                                         "1\x01"
                                                                         "2",
                                                                         4, 1)));
}

TEST_F(ImapMonitorTest, NoOperationIsDroppedPastAHundred)
{
    // The uids differ so that the check for equal operations doesn't swallow any of them.
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s, QByteArray::number(i), 1, 1)));
    EXPECT_EQ(monitor->QueueCount(), 250);
    const QStringList drained = Drain();
    ASSERT_EQ(drained.size(), 250);
    // Checking each position shows that the order survives too, not just the number of records.
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(drained[i], u"1:f:%1:1,1"_s.arg(i));
    EXPECT_EQ(monitor->QueueCount(), 0);
}

TEST_F(ImapMonitorTest, OnlyAnOperationQueuedDuringATourMarksTheFlagsPending)
{
    monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s, "1", 1, 1));
    EXPECT_EQ(ImapFlagsPending.load(), 0);
    TourReceiveFlag = 1;
    // Another uid than before, as an equal record would be refused instead of queued.
    monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s, "2", 1, 1));
    EXPECT_EQ(ImapFlagsPending.load(), 1);
}

// Clearing leaves the lock free whether the queue held something or nothing, and a caller that
// holds the lock keeps it: a worker thread can queue right after the lock is left.
TEST_F(ImapMonitorTest, ClearingLeavesTheLockFreeForAWorkerToQueue)
{
    // The lock is tried from a second thread because a lock that admits its owner again would open
    // on this one even if it had been left held. TryEnter doesn't wait, and queueing is attempted
    // just when it succeeds, so a lock left behind shows as a failure and not as a hang.
    const auto workerQueues = [this](int uid) {
        bool lockWasFree = false;
        bool queued = false;
        std::thread worker([&] {
            lockWasFree = ImapMonitorLock.TryEnter();
            if (lockWasFree)
                ImapMonitorLock.Leave();
            queued
                = lockWasFree
                  && monitor->QueueOperation(kImapQueueFlagChange, FlagChange(u"f"_s, QByteArray::number(uid), 1, 1));
        });
        // The thread writes to locals by reference, so it has to be finished before they are read
        // and go out of scope.
        worker.join();
        return lockWasFree && queued;
    };
    // The queue is empty at this call and holds one record at the next one, which covers both ways
    // through the clearing.
    monitor->ClearQueue(false);
    EXPECT_TRUE(workerQueues(1));
    monitor->ClearQueue(false);
    EXPECT_EQ(monitor->QueueCount(), 0);
    EXPECT_TRUE(workerQueues(2));

    ImapMonitorLock.Enter();
    // Passing true says that the caller already holds the lock, so it must be entered before the
    // call and left by the caller afterwards.
    monitor->ClearQueue(true);
    ImapMonitorLock.Leave();
    EXPECT_EQ(monitor->QueueCount(), 0);
    EXPECT_TRUE(workerQueues(3));
    // Just the third record is left: the first two went with the clearings, and their uids would
    // show here otherwise.
    EXPECT_EQ(Drain(), QStringList{u"1:f:3:1,1"_s});
}

// ---- Sessions and the keep-alive timer ----

TEST_F(ImapMonitorTest, OnlyAnImap4AccountInUseGetsAKeptSession)
{
    // Account 4 fails for its type and 5 for not being in use, so both conditions are needed. An
    // index of -1 gives null like the others.
    for (int account : {-1, 4, 5, 50})
        EXPECT_EQ(monitor->GetSession(account), nullptr) << account;
    EXPECT_TRUE(host.calls.isEmpty()) << "no timer for no session";
    // Asking for a session creates it without logging on; that is left to the operation that uses
    // it.
    CImapManeger* session = monitor->GetSession(3);
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(session->LoggedOn());
    EXPECT_EQ(monitor->GetSession(3), session);
    // The setting is in seconds and the host takes milliseconds, so 120 becomes 120000. The second
    // request finds the timer running and doesn't set it again.
    EXPECT_EQ(host.calls, QStringList{u"set 120000"_s}) << "the timer is set once";
    EXPECT_TRUE(monitor->KeepAliveTimerRunning());
}

// The accepted range is 2 to 36000 seconds with both ends included; 1 and 36001 lie just outside
// it and fall back to 120.
TEST_F(ImapMonitorTest, TheTimerIntervalIsTheSettingWhenInRangeElseTwoMinutes)
{
    const struct {
        int seconds;
        const char* expected;
    } cases[] = {{2, "set 2000"},   {36000, "set 36000000"}, {300, "set 300000"},
                 {1, "set 120000"}, {36001, "set 120000"},   {-5, "set 120000"}};
    for (const auto& c : cases) {
        Imap4TimerSec = c.seconds;
        host.calls.clear();
        monitor->GetSession(3);
        // The timer is set just when it isn't running, so it has to be stopped here or the next
        // row would see no request at all.
        monitor->StopAll();
        // The first call is the setting of the timer and the second its end. If nothing was
        // recorded, value(0) gives an empty string and the comparison fails without reading past
        // the list.
        EXPECT_EQ(host.calls.value(0), QString::fromLatin1(c.expected)) << c.seconds;
    }
}

TEST_F(ImapMonitorTest, ReleaseKeepsTheSessionOnlyInOnlineMode)
{
    CImapManeger* session = monitor->GetSession(3);
    monitor->ReleaseSession(3);
    EXPECT_TRUE(monitor->HasSession(3));
    EXPECT_EQ(monitor->GetSession(3), session);
    // The setting is read at the release, so a session that was opened in online mode is still
    // dropped once the mode is off.
    EnImap4Online = 0;
    monitor->ReleaseSession(3);
    EXPECT_FALSE(monitor->HasSession(3));
    monitor->ReleaseSession(3);  // nothing left to release
    // Releasing an account without a session, or an index with no account behind it, has to do
    // nothing.
    monitor->ReleaseSession(77);
    EXPECT_TRUE(monitor->KeepAliveTimerRunning()) << "releasing leaves the timer to StopAll";
}

TEST_F(ImapMonitorTest, StopAllEndsEverySessionAndTheTimerUnlessTheDesktopSessionEnds)
{
    monitor->GetSession(3);
    // Account 4 becomes an IMAP4 account for this test so that StopAll has two sessions to end.
    TheAccountManager().SetAccountFlag(4, true, kFlagImap4);
    monitor->GetSession(4);
    monitor->StopAll();
    EXPECT_FALSE(monitor->HasSession(3));
    EXPECT_FALSE(monitor->HasSession(4));
    EXPECT_FALSE(monitor->KeepAliveTimerRunning());
    // Two sessions share one timer, so it is set once and killed once.
    EXPECT_EQ(host.calls, (QStringList{u"set 120000"_s, u"kill"_s}));

    host.calls.clear();
    monitor->GetSession(3);
    // When the desktop session ends, the sessions still go, but the host is not asked to kill the
    // timer and it keeps counting as running.
    SessionEndingFlag = 1;
    monitor->StopAll();
    EXPECT_FALSE(monitor->HasSession(3));
    EXPECT_TRUE(monitor->KeepAliveTimerRunning());
    EXPECT_EQ(host.calls, QStringList{u"set 120000"_s});
    TheAccountManager().SetAccountFlag(4, false, kFlagImap4);
}

// ---- The keep-alive pass ----

TEST_F(ImapMonitorTest, APassEndsWithTheQueueWorkUnlessOfflineOrAlreadyRunning)
{
    // Sessions that are not logged on are left alone: no server is needed here.
    monitor->GetSession(3);
    // Drops the timer request made by GetSession, which is no part of what a pass does.
    host.calls.clear();
    const struct {
        const char* name;
        int online;
        int passRunning;
        bool processed;
    } cases[] = {{"online", 1, 0, true}, {"offline", 0, 0, false}, {"entered from inside a pass", 1, 1, false}};
    for (const auto& c : cases) {
        host.calls.clear();
        EnImap4Online = c.online;
        ImapKeepAlivePassRunning = c.passRunning;
        monitor->KeepAlivePass();
        EXPECT_EQ(host.calls.contains(u"process"_s), c.processed) << c.name;
        // A finished pass leaves the flag at 0. A call made from inside a pass must leave it at 1,
        // since the outer pass is still running and clears it itself.
        EXPECT_EQ(ImapKeepAlivePassRunning.load(), c.passRunning) << c.name;
    }
    ImapKeepAlivePassRunning = 0;
    // The queue work runs after the pass is over: an operation it starts is not held back as
    // if a pass still ran.
    EnImap4Online = 1;
    // Starting at -1 tells a callback that never ran from one that saw the flag cleared.
    int passFlagSeen = -1;
    host.onProcess = [&] { passFlagSeen = ImapKeepAlivePassRunning.load(); };
    monitor->KeepAlivePass();
    EXPECT_EQ(passFlagSeen, 0);
}

// Sessions ended while a pass runs (from messages pumped during a NOOP) go at the pass's end, not
// under it; the slot is free at once.
TEST_F(ImapMonitorTest, SessionsEndedDuringAPassAreGoneFromTheirSlotsAtOnce)
{
    monitor->GetSession(3);
    // Setting the flag by hand puts the monitor in the state of a running pass without a server or
    // a NOOP.
    ImapKeepAlivePassRunning = 1;
    monitor->StopAll();
    EXPECT_FALSE(monitor->HasSession(3));
    // The flag has to be cleared first, as the call below would otherwise return at once as a
    // nested pass.
    ImapKeepAlivePassRunning = 0;
    // This pass meets an empty slot where the session was, and must neither fail on it nor bring
    // the session back.
    monitor->KeepAlivePass();
    EXPECT_FALSE(monitor->HasSession(3));
}

}  // namespace
