#include "foundation/scope_guards.h"

#include "foundation/global_locks.h"

#include <cstdlib>
#include <cstring>

std::atomic<int> WorkerThreadSwitch{1};
COptManager OptManager;

CCriticSec::CCriticSec(CriticalSection& section)
{
    if (WorkerThreadSwitch != 0) {
        section.Enter();
        entered_ = &section;
    }
}

CCriticSec::~CCriticSec()
{
    // Decided by what the constructor did, not by the switch now: the switch may have been
    // turned while this guard was alive.
    if (entered_)
        entered_->Leave();
}

CSetTheFlag::CSetTheFlag(int& flag, int restoreMode) : plainFlag_(&flag), savedValue_(flag), restoreMode_(restoreMode)
{
    flag = 1;
}

CSetTheFlag::CSetTheFlag(std::atomic<int>& flag, int restoreMode)
    : sharedFlag_(&flag), savedValue_(flag.exchange(1)), restoreMode_(restoreMode)
{}

CSetTheFlag::~CSetTheFlag()
{
    const int value = restoreMode_ != 0 ? savedValue_ : 0;
    if (plainFlag_)
        *plainFlag_ = value;
    else
        sharedFlag_->store(value);
}

char* CWorkBuf::Alloc(qsizetype bytes)
{
    if (buffer_)
        return nullptr;
    buffer_ = AllocNoThrow(bytes);
    return buffer_.data();
}

CTempmfManager::CTempmfManager(std::size_t bytes) : buffer_(new char[bytes]()) {}

COptManager::~COptManager()
{
    ReleaseEntries(1);
}

bool COptManager::Register(void* pointer, int notOwned)
{
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
        if (!entry.pointer) {
            entry = Entry{pointer, notOwned, std::this_thread::get_id()};
            return true;
        }
    }
    return false;
}

void COptManager::ReleaseEntries(int all)
{
    std::lock_guard lock(mutex_);
    const auto caller = std::this_thread::get_id();
    for (Entry& entry : entries_) {
        if (!entry.pointer || (all == 0 && entry.thread != caller))
            continue;
        if (entry.notOwned == 0)
            std::free(entry.pointer);
        entry = Entry{};
    }
}

int COptManager::UsedEntries() const
{
    std::lock_guard lock(mutex_);
    int used = 0;
    for (const Entry& entry : entries_)
        used += entry.pointer ? 1 : 0;
    return used;
}
