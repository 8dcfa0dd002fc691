#pragma once
// Scope objects that tie a lock, a flag or a buffer to a block, so that every way out of the
// block gives it back: CCriticSec (a global lock, taken only while worker threads are on),
// CSetTheFlag (a state flag set for the block), CWorkBuf and CTempmfManager (owned heap
// buffers), and COptManager, the table of owned pointers released at exit.

#include "foundation/file_io.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

class CriticalSection;

// Nonzero while send and receive jobs run on worker threads; zero while they run inline on the
// interface thread. Starts at 1; the patrol send and the send-and-receive commands set it to 0
// for their own run and restore it, so it can change while guards and workers exist.
extern std::atomic<int> WorkerThreadSwitch;

// Enters the lock when worker threads are on; with the switch off only the interface thread
// touches the guarded data. Leaves exactly what it entered, even when the switch has changed
// in between.
class CCriticSec {
public:
    explicit CCriticSec(CriticalSection& section);
    ~CCriticSec();
    CCriticSec(const CCriticSec&) = delete;
    CCriticSec& operator=(const CCriticSec&) = delete;

    bool Entered() const { return entered_ != nullptr; }

private:
    CriticalSection* entered_ = nullptr;
};

// Sets the flag to 1 for the scope. Afterwards restoreMode nonzero writes the value found back
// (so nested uses keep an outer 1), zero writes 0. Used within one thread.
class CSetTheFlag {
public:
    CSetTheFlag(int& flag, int restoreMode);
    CSetTheFlag(std::atomic<int>& flag, int restoreMode);
    ~CSetTheFlag();
    CSetTheFlag(const CSetTheFlag&) = delete;
    CSetTheFlag& operator=(const CSetTheFlag&) = delete;

private:
    int* plainFlag_ = nullptr;
    std::atomic<int>* sharedFlag_ = nullptr;
    int savedValue_ = 0;
    int restoreMode_ = 0;
};

// One large scratch buffer for a scope, allocated once.
class CWorkBuf {
public:
    CWorkBuf() = default;
    ~CWorkBuf() = default;
    CWorkBuf(const CWorkBuf&) = delete;
    CWorkBuf& operator=(const CWorkBuf&) = delete;

    // The new buffer; null when the allocation failed (after the out-of-memory box) or when a
    // buffer is already held (which is kept).
    char* Alloc(qsizetype bytes);
    char* Buffer() const { return buffer_.data(); }

private:
    ByteBuffer buffer_;
};

// A zero-filled buffer of a fixed size for a scope; throws std::bad_alloc when memory runs out,
// as the framework's allocation does.
class CTempmfManager {
public:
    explicit CTempmfManager(std::size_t bytes);
    ~CTempmfManager() = default;
    CTempmfManager(const CTempmfManager&) = delete;
    CTempmfManager& operator=(const CTempmfManager&) = delete;

    char* Buffer() const { return buffer_.get(); }

private:
    std::unique_ptr<char[]> buffer_;
};

// A table of ten pointers released at exit. Nothing in the program registers pointers in it, so
// its release at exit finds it empty; an owned pointer is one made with std::malloc.
class COptManager {
public:
    static constexpr int EntryCount = 10;

    COptManager() = default;
    ~COptManager();
    COptManager(const COptManager&) = delete;
    COptManager& operator=(const COptManager&) = delete;

    // Records the pointer for the calling thread; false when all ten entries are taken.
    bool Register(void* pointer, int notOwned);
    // Frees (unless not owned) and clears every entry when all is nonzero, else only the entries
    // the calling thread registered.
    void ReleaseEntries(int all);
    int UsedEntries() const;

private:
    struct Entry {
        void* pointer = nullptr;
        int notOwned = 0;
        std::thread::id thread;
    };
    mutable std::mutex mutex_;
    Entry entries_[EntryCount];
};

extern COptManager OptManager;
