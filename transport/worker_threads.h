#pragma once
// Worker threads of send and receive jobs, and the busy words they share with the frame.
// A thread procedure takes its job, runs the body for the account's kind and posts its
// job-done message to the main frame; from then on only the frame touches the job. The bodies
// live in higher subsystems (the frame, the composer, the web reader) and are reached through
// JobBodies, which the shell installs and tests replace.

#include "platform/messages.h"

#include <atomic>
#include <memory>

class CComInfo;

// Busy words of the job machinery (the frame's busy test reads them; see IsBusy).
extern std::atomic<int> SelectiveReceiveFlag;  // the selective receive prepares or runs
extern std::atomic<int> PatrolReceiveFlag;     // a patrol receive, or a tour that waits, runs
extern std::atomic<int> TourReceiveFlag;       // a receive tour pass runs
extern std::atomic<int> DialingFlag;           // the dial step before a job dials
extern std::atomic<int> ReceiveAfterSendFlag;  // a send starts the receive that follows it
// A long frame operation runs: rule sorting, compaction, a settings sheet, an IMAP4 folder
// operation (the one-second tick starts nothing meanwhile).
extern std::atomic<int> FrameOperationFlag;
// A message-list or split-reassembly operation runs.
extern std::atomic<int> ListOperationFlag;
// Counted on every tick of the frame's one-second timer; the scheduled-send check reads it.
extern std::atomic<unsigned> TimerTickCount;
// The desktop session ends: sessions are dropped without logging out, timers are left alone.
extern std::atomic<int> SessionEndingFlag;
// Job bodies running now, on worker threads or inline. A stopped session counts as running
// until its body has returned.
extern std::atomic<int> RunningJobBodies;
// The user stopped the transfers while job bodies still ran; cleared once the last of them has
// returned. Until then no new job may start beside them.
extern std::atomic<int> StoppedJobRunningFlag;
// The stop command's note that job bodies may still be running.
void NoteStopWhileJobsRun();

// Counts an inline job body as running for its scope.
class CRunningJobBody {
public:
    CRunningJobBody();
    ~CRunningJobBody();
    CRunningJobBody(const CRunningJobBody&) = delete;
    CRunningJobBody& operator=(const CRunningJobBody&) = delete;
};

// The selection count of the global POP3 client (messages chosen for a selective receive);
// installed by the POP3 client, 0 without it.
using SelectionCountQuery = int (*)();
void SetPop3SelectionCountQuery(SelectionCountQuery query);
int Pop3SelectionCount();

// Job-done messages posted to the frame (lParam = the job).
constexpr unsigned WM_RECEIVE_DONE = platform::WM_USER + 66;  // wParam = the body's result
constexpr unsigned WM_SEND_COMPOSED_DONE = platform::WM_USER + 68;
constexpr unsigned WM_SEND_QUEUE_DONE = platform::WM_USER + 69;

// The bodies a worker thread runs. Each returns the body's result; the plug-in bodies say in
// handled whether the plug-in took the account.
class JobBodies {
public:
    virtual ~JobBodies() = default;
    // The flag word of the account (AccountFlag bits).
    virtual int AccountFlags(int accountIndex) = 0;
    // The receive body of any account kind.
    virtual int ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) = 0;
    // The composer's send bodies.
    virtual int SendComposedPlugin(CComInfo* job, int* handled) = 0;
    virtual int PostComposedNntp(CComInfo* job) = 0;
    virtual int PostComposedBoard(CComInfo* job) = 0;
    virtual int SendComposedSmtp(CComInfo* job) = 0;
    // The queued-send bodies.
    virtual int SendQueuePlugin(CComInfo* job, int* handled) = 0;
    virtual int PostQueueNntp(CComInfo* job) = 0;
    virtual int PostQueueBoard(CComInfo* job) = 0;
    virtual int SendQueueSmtp(CComInfo* job) = 0;
    virtual int AutoForwardBody(CComInfo* job) = 0;
    virtual int ReservedSendBody(CComInfo* job) = 0;
    // Brings the main window to the foreground (for input methods that need it).
    virtual void BringMainWindowToFront() {}
};
// Returns the previous bodies.
JobBodies* SetJobBodies(JobBodies* bodies);
JobBodies* InstalledJobBodies();

// The prologue of every worker thread: what the thread needs before it makes a socket.
void InitWorkerThreadState();

// The thread procedures. Each takes its job and posts its job-done message at its end.
unsigned ReceiveThreadProc(CComInfo* job);
unsigned SendThreadProc(CComInfo* job);
unsigned SendQueueThreadProc(CComInfo* job);
unsigned AutoForwardThreadProc(CComInfo* job);
unsigned ReservedSendThreadProc(CComInfo* job);

// The parallel board fetch of the web reader: one table of slots shared by several threads.
// The web subsystem installs the table's operations; each thread takes free slots until none
// is left.
class BoardFetchTable {
public:
    virtual ~BoardFetchTable() = default;
    // Marks the first free slot taken and returns it; -1 when none is left.
    virtual int TakeNextBoardFetchSlot() = 0;
    // Marks the slot done; true when every slot is done.
    virtual bool FinishBoardFetchSlot(int slot) = 0;
    // Whether the slot's board is marked for fetching.
    virtual bool IsSlotMarked(int slot) = 0;
    // Fetches the slot's board; returns its result and three counts.
    virtual int FetchBoardSlot(int slot, int* a, int* b, int* c) = 0;
    // The slot's result word and three count words.
    virtual void StoreSlotResult(int slot, int result, int a, int b, int c) = 0;
};
unsigned BoardFetchThreadProc(BoardFetchTable* table);

using JobThreadProc = unsigned (*)(CComInfo* job);
// Starts the procedure on a new worker thread, which takes the job over and hands it to the
// frame at its end; the thread deletes itself when it ends. False when no thread could start:
// the job is freed then.
bool StartJobThread(JobThreadProc proc, std::unique_ptr<CComInfo> job);
bool StartBoardFetchThread(BoardFetchTable* table);
// Waits until every worker thread started here has ended, pumping nothing (tests and exit).
void WaitForJobThreads();
