/*
 * Keeps one reusable client per IMAP4 account slot, pings them all on a timer and holds back
 * server operations until the frame can run them. Asking for a session creates it and starts the
 * timer; each keep-alive pass walks the slots, then hands over to the host, which can peek at and
 * pop queued records. Sessions and timer state have no lock here, while the queue is guarded by
 * ImapMonitorLock.
 */
#include "transport/imap_monitor.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "transport/account_table.h"
#include "transport/imap_client.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <mutex>
#include <utility>

std::atomic<int> ImapFlagsPending{0};
std::atomic<int> ImapKeepAlivePassRunning{0};

namespace {

ImapMonitorHost NeutralHost;
platform::Seam<ImapMonitorHost> imapMonitorHostSeam{"ImapMonitorHost"};

ImapMonitorHost& Host()
{
    ImapMonitorHost* host = imapMonitorHostSeam.Installed();
    return host ? *host : NeutralHost;
}

bool IsImapAccountInUse(int account)
{
    const CAccountManeger& accounts = TheAccountManager();
    return account >= 0 && account < CImapMonitor::kMaxSessions && accounts.IsAccountUsed(account)
           && accounts.HasAccountFlag(account, kFlagImap4);
}

int KeepAliveIntervalMs()
{
    // Out-of-range settings fall back to the default instead of being clamped: 1 gives 120 s, so
    // 120000 ms. The upper limit of 36000 s gives 36000000 ms, which still fits an int.
    const int seconds = Imap4TimerSec >= kImapKeepAliveMinSec && Imap4TimerSec <= kImapKeepAliveMaxSec
                            ? Imap4TimerSec
                            : kImapKeepAliveDefaultSec;
    return seconds * 1000;
}

}  // namespace

ImapMonitorHost* SetImapMonitorHost(ImapMonitorHost* host)
{
    return imapMonitorHostSeam.Set(host);
}

CImapMonitor::CImapMonitor() = default;

CImapMonitor::~CImapMonitor()
{
    StopAll();
    // At exit no other thread is left to queue.
    ClearQueue(true);
}

CImapManeger* CImapMonitor::GetSession(int account)
{
    if (!IsImapAccountInUse(account))
        return nullptr;
    std::unique_ptr<CImapManeger>& session = sessions_[account];
    if (!session)
        session = std::make_unique<CImapManeger>('A');
    // The interval is read only when the timer starts, so a changed setting has no effect here
    // until StopAll has cleared timerRunning_.
    if (!timerRunning_) {
        Host().SetKeepAliveTimer(KeepAliveIntervalMs());
        timerRunning_ = true;
    }
    return session.get();
}

void CImapMonitor::ReleaseSession(int account)
{
    if (EnImap4Online == 0 && account >= 0 && account < kMaxSessions)
        DropSession(account);
}

void CImapMonitor::StopAll()
{
    if (timerRunning_ && SessionEndingFlag == 0) {
        Host().KillKeepAliveTimer();
        timerRunning_ = false;
    }
    for (int account = 0; account < kMaxSessions; ++account)
        DropSession(account);
}

void CImapMonitor::DropSession(int account)
{
    if (!sessions_[account])
        return;
    // Either way the slot is empty afterwards, so GetSession can fill it anew while the retired
    // client still finishes its NOOP.
    if (ImapKeepAlivePassRunning != 0)
        retired_.push_back(std::move(sessions_[account]));
    else
        sessions_[account].reset();
}

void CImapMonitor::KeepAlivePass()
{
    if (EnImap4Online == 0 || ImapKeepAlivePassRunning.exchange(1) != 0)
        return;
    for (int account = 0; account < kMaxSessions; ++account) {
        // Read anew each time: the messages pumped during a NOOP may have ended sessions.
        if (CImapManeger* session = sessions_[account].get(); session && IsImapAccountInUse(account))
            session->ImapKeepAlive();
    }
    // Cleared before the host call, so sessions dropped while the frame works off the queue are
    // deleted at once.
    ImapKeepAlivePassRunning = 0;
    retired_.clear();
    Host().ProcessPendingImapOperations();
}

bool CImapMonitor::QueueOperation(int kind, std::unique_ptr<ImapQueueRecord> record)
{
    if (!record)
        return false;
    std::lock_guard lock(ImapMonitorLock);
    // A rejected duplicate is freed on return, since the record was passed by value.
    for (const Entry& entry : queue_) {
        if (entry.kind == kind && *entry.record == *record)
            return false;
    }
    queue_.push_back(Entry{kind, std::move(record)});
    if (TourReceiveFlag != 0)
        ImapFlagsPending = 1;
    return true;
}

const ImapQueueRecord* CImapMonitor::PeekFirst(int& kind)
{
    std::lock_guard lock(ImapMonitorLock);
    if (queue_.empty())
        return nullptr;
    kind = queue_.front().kind;
    // The pointer outlives the lock because each record has its own heap allocation: appending
    // entries from another thread does not move it.
    return queue_.front().record.get();
}

void CImapMonitor::PopFirst()
{
    std::lock_guard lock(ImapMonitorLock);
    if (!queue_.empty())
        queue_.pop_front();
}

void CImapMonitor::ClearQueue(bool lockHeld)
{
    // Deferred, so the destructor unlocks only what was locked here and a caller's own lock stays
    // held.
    std::unique_lock lock(ImapMonitorLock, std::defer_lock);
    if (!lockHeld)
        lock.lock();
    queue_.clear();
}

int CImapMonitor::QueueCount()
{
    std::lock_guard lock(ImapMonitorLock);
    return int(queue_.size());
}

CImapMonitor& TheImapMonitor()
{
    static CImapMonitor monitor;
    return monitor;
}
