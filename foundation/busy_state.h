#pragma once
// The program-wide busy state of communication sessions (POP3, SMTP, IMAP4, NNTP, web fetch) and
// the user's stop request. Worker threads and the interface thread read these without a lock, so
// each is atomic; BeginBusy and EndBusy change the counter and the flag together under the busy
// lock.

#include <atomic>

// 1 while at least one session is counted in. The worker loops end their session when it falls to 0.
extern std::atomic<int> CommunicatingFlag;
// Sessions counted in by BeginBusy and not yet counted out.
extern std::atomic<int> BusyCounter;
// The user asked to stop communication (set by the stop command and the frame's error path).
extern std::atomic<int> StopRequestFlag;
// A message pump (or a scope marked with CSetTheFlag) is running; the frame's once-a-second tick
// skips its periodic receive and reserved-send checks meanwhile.
extern std::atomic<int> MessagePumpActive;

// Counts a session in; with worker threads on, a session opened after a stop request is not
// counted and both values drop to 0 instead.
void BeginBusy();
// Counts a session out; reset (or a count that reaches 0 or below) sets both values to 0.
void EndBusy(bool reset = false);
void ClearStopRequest();
