#pragma once
// CImapMonitor: in IMAP4 online mode, the one kept session of each IMAP4 account between user
// actions, the keep-alive NOOP on all of them, and the queue of server operations asked for while
// the program was busy, which the main frame carries out later in the order they were asked.

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class CImapManeger;

// The keep-alive timer's interval: Imap4TimerSec seconds, this many when it is out of range.
constexpr int kImapKeepAliveDefaultSec = 120;
constexpr int kImapKeepAliveMinSec = 2;
constexpr int kImapKeepAliveMaxSec = 36000;

// Kinds of queued operations.
constexpr int kImapQueueBodyDownload = 0;
constexpr int kImapQueueFlagChange = 1;
constexpr int kImapQueueUpload = 2;
constexpr int kImapQueueSearchAndDelete = 3;

// One queued operation. By kind:
//   0 body download:      folder, text = UID text, placeText, values[0] = place value
//   1 flag change:        folder, text = UIDs separated by U+0001, values[0] = mask, values[1] = add
//   2 upload:             folder, text = message bytes, values = mask, number, count, mode
//   3 search and delete:  folder, text = search criteria, values[0] = delete
// Two records of one kind are the same operation when every field is equal.
struct ImapQueueRecord {
    QString folder;
    QByteArray text;
    QString placeText;
    std::array<int, 4> values{0, 0, 0, 0};

    bool operator==(const ImapQueueRecord&) const = default;
};

// What the monitor asks of the main frame; installed by the shell, harmless defaults without it.
class ImapMonitorHost {
public:
    virtual ~ImapMonitorHost() = default;
    virtual void SetKeepAliveTimer(int milliseconds) { (void)milliseconds; }
    virtual void KillKeepAliveTimer() {}
    // The frame works off the queue (after each keep-alive pass).
    virtual void ProcessPendingImapOperations() {}
};
// Returns the previous one; null restores the defaults.
ImapMonitorHost* SetImapMonitorHost(ImapMonitorHost* host);

// Set while a queued operation waits to be announced at the end of a receive tour.
extern std::atomic<int> ImapFlagsPending;
// Set while a keep-alive pass runs.
extern std::atomic<int> ImapKeepAlivePassRunning;

class CImapMonitor {
public:
    static constexpr int kMaxSessions = 50;

    CImapMonitor();
    // Ends every session and frees whatever still waits in the queue.
    virtual ~CImapMonitor();
    CImapMonitor(const CImapMonitor&) = delete;
    CImapMonitor& operator=(const CImapMonitor&) = delete;

    // The account's kept session (made on first use; not logged on by this call), or null for an
    // account that is not an IMAP4 account in use. Starts the keep-alive timer.
    CImapManeger* GetSession(int account);
    // With online mode off the account's session goes (logging out); else it is kept for reuse.
    void ReleaseSession(int account);
    // Stops the keep-alive timer (unless the desktop session ends) and deletes every session.
    void StopAll();
    // NOOP on every logged-on session, then the frame works off the queue. Nothing when online
    // mode is off or a pass runs already (the interface pumps messages during network waits).
    void KeepAlivePass();
    // Takes the record; false when it was not queued (an equal one waits already). Any thread.
    // The queue has no fixed size: an operation asked for is never dropped.
    bool QueueOperation(int kind, std::unique_ptr<ImapQueueRecord> record);
    // The first waiting record and its kind, or null. The record stays valid until it is popped
    // or the queue is cleared (both on the interface thread).
    const ImapQueueRecord* PeekFirst(int& kind);
    void PopFirst();
    // lockHeld: the caller holds ImapMonitorLock.
    void ClearQueue(bool lockHeld);
    int QueueCount();
    bool KeepAliveTimerRunning() const { return timerRunning_; }
    bool HasSession(int account) const
    {
        return account >= 0 && account < kMaxSessions && sessions_[account] != nullptr;
    }

private:
    struct Entry {
        int kind = 0;
        std::unique_ptr<ImapQueueRecord> record;
    };
    // Deletes the session of a slot; during a keep-alive pass the deletion waits for its end, since
    // the pass may be inside one of them when the pumped messages get here.
    void DropSession(int account);

    std::array<std::unique_ptr<CImapManeger>, kMaxSessions> sessions_;
    std::vector<std::unique_ptr<CImapManeger>> retired_;
    bool timerRunning_ = false;
    std::deque<Entry> queue_;  // guarded by ImapMonitorLock
};

// The program's monitor.
CImapMonitor& TheImapMonitor();
