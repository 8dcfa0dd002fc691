/*
 * Keeps copies of folder lists in a fixed array whose used slots, entries_[0] up to entryCount_ -
 * 1, run from the most to the least recently used. Put inserts at the front and trims from the
 * back, and a successful take moves its entry to the front, so position alone records age. The
 * private helpers take no lock: the public methods hold ListCacheLock around them, because an
 * index from FindEntry is valid only until the table next changes.
 */
#include "mail/list_cache.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"

#include <algorithm>
#include <mutex>

namespace {

// Worker threads drop entries while the interface thread reads and fills the cache, so the lock
// is taken whether or not worker threads are on at the moment.
using CacheLock = std::lock_guard<CriticalSection>;

// The floor of 1 keeps empty lists out even when the setting is 0 or negative, and stops a
// negative itemCount before Put turns it into an array size.
int LeastRecordCount()
{
    return std::max(1, LeastCacheCount);
}

}  // namespace

CListCacheManeger::~CListCacheManeger() = default;

int CListCacheManeger::EffectiveRecordLimit()
{
    const int value = ListCacheCount;
    if (value == 0)
        return 0;
    // A value out of range is replaced, not clamped: 3000 gives 20000, not 5000.
    return (value >= 5000 && value <= 200000) ? value : 20000;
}

int CListCacheManeger::FindEntry(const QString& key) const
{
    for (int i = 0; i < entryCount_; ++i) {
        if (entries_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CListCacheManeger::MoveToFront(int i)
{
    // Entry i comes to the front and those before it move back one place: A B C with i = 2 becomes
    // C A B.
    if (i > 0)
        std::rotate(entries_, entries_ + i, entries_ + i + 1);
}

void CListCacheManeger::DropFrom(int i)
{
    // Assigning an empty entry frees the arrays at once; lowering the count alone would keep them
    // until the slot is reused.
    for (int k = i; k < entryCount_; ++k)
        entries_[k] = ListCacheEntry();
    entryCount_ = std::min(entryCount_, i);
}

int CListCacheManeger::GetCachedItemCount(const QString& key)
{
    if (EffectiveRecordLimit() == 0 || key.isEmpty())
        return -1;
    CacheLock lock(ListCacheLock);
    const int i = FindEntry(key);
    return i < 0 ? -1 : entries_[i].itemCount;
}

bool CListCacheManeger::TakeItems(const QString& key, int* count, std::span<MessageListRecord> items)
{
    if (EffectiveRecordLimit() == 0 || key.isEmpty())
        return false;
    CacheLock lock(ListCacheLock);
    const int i = FindEntry(key);
    if (i < 0)
        return false;
    const ListCacheEntry& entry = entries_[i];
    // The caller sizes its array from GetCachedItemCount, but the entry may have been replaced in
    // between: never write past the array it gave.
    if (qsizetype(items.size()) < entry.itemCount)
        return false;
    std::copy(entry.items.get(), entry.items.get() + entry.itemCount, items.begin());
    if (count != nullptr)
        *count = entry.itemCount;
    MoveToFront(i);
    return true;
}

bool CListCacheManeger::TakeRowTable(const QString& key, int* count, std::span<int> rowTable)
{
    if (EffectiveRecordLimit() == 0 || key.isEmpty())
        return false;
    CacheLock lock(ListCacheLock);
    const int i = FindEntry(key);
    if (i < 0)
        return false;
    const ListCacheEntry& entry = entries_[i];
    if (qsizetype(rowTable.size()) < entry.rowCount)
        return false;
    std::copy(entry.rowTable.get(), entry.rowTable.get() + entry.rowCount, rowTable.begin());
    if (count != nullptr)
        *count = entry.rowCount;
    // Read before MoveToFront, which may shift another entry into the slot that the reference
    // names. A folder cached without rows sets count to 0 and moves to the front, yet returns
    // false.
    const bool hasRows = entry.rowCount != 0;
    MoveToFront(i);
    return hasRows;
}

void CListCacheManeger::Put(const QString& key, int itemCount, std::span<const MessageListRecord> items, int rowCount,
                            std::span<const int> rowTable)
{
    const int limit = EffectiveRecordLimit();
    if (limit == 0 || key.isEmpty() || itemCount < LeastRecordCount())
        return;
    // Counts the caller's spans do not hold would read past them.
    if (qsizetype(items.size()) < itemCount || rowCount < 0 || qsizetype(rowTable.size()) < rowCount)
        return;

    // Copy outside the lock; the lock is only for the table.
    ListCacheEntry entry;
    entry.key = key;
    entry.itemCount = itemCount;
    entry.items = std::make_unique<MessageListRecord[]>(std::size_t(itemCount));
    std::copy(items.begin(), items.begin() + itemCount, entry.items.get());
    entry.rowCount = rowCount;
    if (rowCount > 0) {
        entry.rowTable = std::make_unique<int[]>(std::size_t(rowCount));
        std::copy(rowTable.begin(), rowTable.begin() + rowCount, entry.rowTable.get());
    }

    CacheLock lock(ListCacheLock);
    const int old = FindEntry(key);
    // The old copy goes first, so that its records do not count against the limit below. The
    // rotation takes it to the end and keeps the order of the others.
    if (old >= 0) {
        std::rotate(entries_ + old, entries_ + old + 1, entries_ + entryCount_);
        DropFrom(entryCount_ - 1);
    }
    // Walks from the newest entry and cuts at the first that no longer fits, with everything
    // behind it. With limit 20000, a new list of 6000 and entries of 8000, 5000 and 3000, the
    // third is dropped, since 16000 + 6000 is too much.
    qint64 sum = 0;
    for (int i = 0; i < entryCount_; ++i) {
        sum += entries_[i].itemCount;
        if (sum + itemCount > limit) {
            DropFrom(i);
            break;
        }
    }
    // The shift below writes slot entryCount_, so one slot must be free.
    if (entryCount_ == kMaxEntries)
        DropFrom(kMaxEntries - 1);
    std::move_backward(entries_, entries_ + entryCount_, entries_ + entryCount_ + 1);
    entries_[0] = std::move(entry);
    ++entryCount_;
}

bool CListCacheManeger::Remove(const QString& key)
{
    if (EffectiveRecordLimit() == 0 || key.isEmpty())
        return false;
    CacheLock lock(ListCacheLock);
    const int i = FindEntry(key);
    if (i < 0)
        return false;
    std::rotate(entries_ + i, entries_ + i + 1, entries_ + entryCount_);
    DropFrom(entryCount_ - 1);
    return true;
}

void CListCacheManeger::Clear()
{
    if (EffectiveRecordLimit() == 0)
        return;
    CacheLock lock(ListCacheLock);
    DropFrom(0);
}
