#pragma once
// The message list's cache of recently shown folders: copies of their list records (and the
// thread view's row table), so that returning to a folder does not parse its files again. The
// list is its user; the store paths drop a folder's entry whenever they change the folder.
//
// Bounded by the total number of records held (the setting ListCacheCount) and by 100 entries;
// the least recently used entries go first. Every public operation runs under ListCacheLock and,
// while the cache is off (ListCacheCount 0), does nothing and returns its "not found" value.

#include "mail/message_list_records.h"

#include <QString>

#include <memory>
#include <span>

struct ListCacheEntry {
    QString key;  // the folder's ".ctx" path, compared without regard to case
    int itemCount = 0;
    std::unique_ptr<MessageListRecord[]> items;
    int rowCount = 0;
    std::unique_ptr<int[]> rowTable;  // the thread view's item number per row; none when rowCount is 0
};

class CListCacheManeger {
public:
    static constexpr int kMaxEntries = 100;

    CListCacheManeger() = default;
    virtual ~CListCacheManeger();
    CListCacheManeger(const CListCacheManeger&) = delete;
    CListCacheManeger& operator=(const CListCacheManeger&) = delete;

    // The entry's item count; -1 when the key is empty or not cached.
    int GetCachedItemCount(const QString& key);
    // Copies every cached record into items and moves the entry to the front. False, with
    // nothing copied and the order unchanged, when the key is not cached or items cannot hold
    // the entry's records.
    bool TakeItems(const QString& key, int* count, std::span<MessageListRecord> items);
    // When cached and rowTable holds at least the row count: copies the row table, sets count and
    // moves the entry to the front; true when the row count is not 0. Otherwise false and the
    // entry stays where it is.
    bool TakeRowTable(const QString& key, int* count, std::span<int> rowTable);
    // Stores copies of the records (and of the row table, rowCount 0 for none) as the front
    // entry, dropping the key's older entry and as many least recently used ones as the limits
    // need; nothing when itemCount is below LeastCacheCount.
    void Put(const QString& key, int itemCount, std::span<const MessageListRecord> items, int rowCount,
             std::span<const int> rowTable);
    // Drops the key's entry; true when there was one.
    bool Remove(const QString& key);
    void Clear();

    // The total record limit in effect: 0 (off), ListCacheCount within 5000..200000, else 20000.
    static int EffectiveRecordLimit();

private:
    int FindEntry(const QString& key) const;
    void MoveToFront(int i);
    void DropFrom(int i);

    ListCacheEntry entries_[kMaxEntries];
    int entryCount_ = 0;
};
