/*
 * Defines the lock objects and an atomic flag that InitGlobalLocks and DeleteGlobalLocks flip
 * without touching the locks themselves.
 */
#include "foundation/global_locks.h"

#include <atomic>

CriticalSection GlobalLocks[GlobalLockCount];
CriticalSection SocketCreateLock;
CriticalSection ReceivedIdStoreLock;

namespace {
std::atomic<bool> locksPresent{false};
}  // namespace

void InitGlobalLocks()
{
    locksPresent = true;
}

void DeleteGlobalLocks()
{
    locksPresent = false;
}

bool GlobalLocksPresent()
{
    return locksPresent;
}
