/*
 * Keeps a count of running sessions and a flag derived from it, changed together under BusyLock.
 */
#include "foundation/busy_state.h"

#include "foundation/global_locks.h"
#include "foundation/scope_guards.h"

std::atomic<int> CommunicatingFlag{0};
std::atomic<int> BusyCounter{0};
std::atomic<int> StopRequestFlag{0};
std::atomic<int> MessagePumpActive{0};

void BeginBusy()
{
    CCriticSec guard(BusyLock);
    if (WorkerThreadSwitch != 0 && StopRequestFlag != 0) {
        CommunicatingFlag = 0;
        BusyCounter = 0;
        return;
    }
    ++BusyCounter;
    CommunicatingFlag = 1;
}

void EndBusy(bool reset)
{
    CCriticSec guard(BusyLock);
    // With two sessions counted, the first call leaves 1 and returns with the flag still set;
    // reset skips the decrement.
    if (!reset && --BusyCounter > 0)
        return;
    BusyCounter = 0;
    CommunicatingFlag = 0;
}

void ClearStopRequest()
{
    StopRequestFlag = 0;
}
