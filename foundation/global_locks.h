#pragma once
// The program's process-wide locks: a table of 29 numbered critical sections, each with one fixed
// role, plus the lock held around socket creation. Code names a lock by its name (its number in
// the table) and takes it either through CCriticSec (scope_guards.h), which locks only while
// worker threads are on, or directly with Enter/Leave (or std::lock_guard) in matching pairs.
//
// Nesting order, outer first: StoreLock, then MessageFileLock, then one of the file locks
// (MailboxFileLock, IndexFileLock, StatusByteLock), ListCacheLock, EmlCopyNameLock,
// SourceCopyLock or SpamListLock. A second chain: NewsgroupListLock, inside it NewMailListLock
// (which may take AutoForwardLock), AutoForwardLock, BusyLock and TransferLogLock. The log locks,
// TransferLogLock, SocketCreateLock, ReceivedIdStoreLock, SourceCopyLock, BusyLock, TrayIconLock,
// ReservedSendLock, ImapMonitorLock, WebFetchSlotLock, MacroRunLock, TraceLogLock, SortContextLock,
// DialupHangUpLock and RejectListLock take no other lock while held.

#include <mutex>

// Stands in for the operating system's critical section: the thread that holds it may enter it
// again, and must leave it as often as it entered.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

    // So that std::lock_guard and std::unique_lock can take a lock directly.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};

constexpr int GlobalLockCount = 29;

// The table, indexed 0 to 28. Numbers 0, 20 and 23 are reserved: they exist and nothing takes them.
extern CriticalSection GlobalLocks[GlobalLockCount];

// Held around every socket creation; outside the table.
extern CriticalSection SocketCreateLock;

// Held around every read and write of an account's received-id store, so that two jobs of one
// account never write it at once and a change is made to the store as it is on the disk;
// outside the table.
extern CriticalSection ReceivedIdStoreLock;

// Held while a copy of a received source is given its file name, created and written, so that two
// stores never take the same name; outside the table.
inline CriticalSection SourceCopyLock;

inline CriticalSection& SpamListLock = GlobalLocks[1];        // spam-list test of a received message
inline CriticalSection& ReservedSendLock = GlobalLocks[2];    // due-time table of scheduled sending
inline CriticalSection& ImapMonitorLock = GlobalLocks[3];     // the IMAP4 monitor's operation queue
inline CriticalSection& RejectListLock = GlobalLocks[4];      // reject-list test and the reject log
inline CriticalSection& AutoForwardLock = GlobalLocks[5];     // auto-forward matching and queue files
inline CriticalSection& WebFetchSlotLock = GlobalLocks[6];    // slot states of a parallel board fetch
inline CriticalSection& MacroRunLock = GlobalLocks[7];        // one run of a macro file
inline CriticalSection& EmlCopyNameLock = GlobalLocks[8];     // dated ".eml" copy names
inline CriticalSection& MailboxFileLock = GlobalLocks[9];     // ".mbx" reads and appends; also the file-part read lock
inline CriticalSection& IndexFileLock = GlobalLocks[10];      // ".hdx" reads and appends
inline CriticalSection& StatusByteLock = GlobalLocks[11];     // ".ctx" reads and writes; also the file-status lock
inline CriticalSection& TraceLogLock = GlobalLocks[12];       // the trace lock: appends to the trace log
inline CriticalSection& ListCacheLock = GlobalLocks[13];      // the message-list cache
inline CriticalSection& SortContextLock = GlobalLocks[14];    // the sort lock: sorts with static comparison keys
inline CriticalSection& MessageFileLock = GlobalLocks[15];    // one complete update of a folder's files
inline CriticalSection& NewsgroupListLock = GlobalLocks[16];  // a news account's newsgroup list files
inline CriticalSection& BusyLock = GlobalLocks[17];           // the busy lock: BusyCounter and CommunicatingFlag
inline CriticalSection& TrayIconLock = GlobalLocks[18];       // the tray-icon animation
inline CriticalSection& NewMailListLock = GlobalLocks[19];    // the ring of recently received messages
inline CriticalSection& StoreLock = GlobalLocks[21];          // a whole store into, or read of, a folder
inline CriticalSection& DialupHangUpLock = GlobalLocks[22];   // hanging up dial-up connections
inline CriticalSection& TransferLogLock = GlobalLocks[24];    // the transfer log shared by all protocols
inline CriticalSection& ImapLogLock = GlobalLocks[25];
inline CriticalSection& NntpLogLock = GlobalLocks[26];
inline CriticalSection& SmtpLogLock = GlobalLocks[27];
inline CriticalSection& Pop3LogLock = GlobalLocks[28];

// Start-up creates the locks once, before any worker thread exists, and exit deletes them after
// every worker has ended. The lock objects themselves live for the whole process, so that a lock
// is never destroyed under a thread that still holds it; these two mark the span in which the
// program uses them.
void InitGlobalLocks();
void DeleteGlobalLocks();
bool GlobalLocksPresent();
