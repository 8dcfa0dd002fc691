#pragma once
// Keeping the program responsive during long operations: pumping the calling thread's events,
// waits that pump, and which thread may touch windows.

#include <QtGlobal>
#include <atomic>

class QObject;

// Processes the calling thread's waiting events, then its idle processing. False, at once, when
// the thread was asked to end (the quit message on the interface thread, an interruption request
// on a worker).
bool PumpThreadMessages();

// The same on the interface thread, with MessagePumpActive set for its run. When the quit message
// has been posted it posts it again (exit code 1), so that the main loop ends too, and returns
// false.
bool PumpWaitingMessages();

// Pumps (PumpWaitingMessages on the interface thread, PumpThreadMessages elsewhere) until the
// seconds have passed or pumping fails; 0 pumps once. Sleeps on the event loop between events.
// False when pumping failed.
bool WaitSecondsPumping(int seconds);

// On the interface thread: pumps, waking at least every ComWaitingMs2 milliseconds, until the
// flag (set by a worker) becomes nonzero or pumping fails. receiveKind tells a receive job's wait
// from the others. True when the flag was set.
bool WaitUntilFlagSet(const std::atomic<int>& flag, bool receiveKind);
// The same on a worker thread with its own events.
bool WaitUntilFlagSetInThread(const std::atomic<int>& flag);

// The shell's idle processing (command states and the like), called after a pump of the interface
// thread with counts 0, 1, 2, ... while it returns true.
using IdleProcessing = bool (*)(long count);
void SetIdleProcessing(IdleProcessing idle);

// The status of dial-up connections. Installed by the transport layer while the dial-up library
// is loaded; Linux has no dial-up service, so normally none is and the hang-up wait returns at once.
class DialUpStatusQuery {
public:
    virtual ~DialUpStatusQuery() = default;
    // 0 while the connection is known; otherwise the error number, 6 once the handle is no longer
    // valid.
    virtual int GetConnectStatus(quintptr connection) = 0;
};
constexpr int ErrorInvalidHandle = 6;
void SetDialUpStatusQuery(DialUpStatusQuery* query);

// Waits until a hung-up connection is gone, at most 3000 ms, pumping when pump is set.
void WaitForRasHangUp(quintptr connection, bool pump);

// True when the worker-thread switch is off or the caller is the interface thread: the caller may
// touch windows directly rather than post to the frame.
bool IsMainUiThread();

// The main window (the receiver of the frame messages), or null before it exists.
QObject* GetMainWindow();

// Pumping during the long loops of import, export and the like, so that windows repaint and the
// program's own posted messages (store notices, status texts) are handled in order while the
// user's input is ignored. User input (keys, mouse, wheel, touch, context menus) that arrives
// during the pump is dropped, not kept for later.
// PumpOneMessage waits for the next event and handles what is waiting; false once the quit
// message is posted.
bool PumpOneMessage();
// Handles everything waiting with MessagePumpActive set for its run, then the idle processing.
// When the quit message has been posted it posts it again (exit code 1) and returns false.
bool PumpAllMessages();
