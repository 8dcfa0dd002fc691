/*
 * Keeps the records of received messages in a fixed ring behind one mutex and hands them out by
 * logical index. Writers only advance the write position; readers turn a logical index into a
 * storage index with EntryOf, so the order can change without moving an entry. The four navigation
 * functions share one cursor, so a step taken by one caller moves it for the others. The mutex is
 * not recursive: the ring's own methods do not lock, and their callers here hold the lock already.
 * The sort at the end works only on the caller's arrays, not on the ring.
 */
#include "transport/recent_messages.h"

#include "foundation/mailer_settings.h"
#include "transport/account_table.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

struct ReceivedEntry {
    QString text1;
    QString text2;
    QString folder;
    int number = -1;
    QString text3;
};

// Before the first wrap, slots 0 to writePosition - 1 are filled. Afterwards every slot is filled
// and writePosition names the oldest entry, the next to be overwritten. The cursor is a logical
// index, not a slot; -1 means no position yet.
struct ReceivedRing {
    std::mutex lock;
    std::array<ReceivedEntry, kReceivedRingSize> entries;
    int writePosition = 0;  // P
    bool wrapped = false;   // W
    int cursor = -1;        // C

    int Count() const { return wrapped ? kReceivedRingSize : writePosition; }

    // The storage index of logical index k, or -1.
    int EntryOf(int k, bool newestFirst) const
    {
        // Example with the ring wrapped and writePosition 3: slot 3 is the oldest and slot 2 the
        // newest. Oldest first, k = 0 gives 3, k = 196 gives 199, k = 197 gives 0 and k = 199
        // gives 2. Newest first, k = 0 gives 2, k = 2 gives 0, k = 3 gives 199 and k = 199 gives
        // 3.
        const int p = writePosition;
        if (k < 0)
            return -1;
        if (!newestFirst) {
            if (!wrapped)
                return k < p ? k : -1;
            if (k <= kReceivedRingSize - 1 - p)
                return p + k;
            return k < kReceivedRingSize ? k - (kReceivedRingSize - p) : -1;
        }
        if (k < p)
            return p - 1 - k;
        if (wrapped && k < kReceivedRingSize)
            return kReceivedRingSize - 1 - (k - p);
        return -1;
    }

    // Takes the entry of the cursor into the outputs; the cursor, or -1 (the cursor reset).
    int TakeCursor(QString* folder, int* number, QString* text3)
    {
        const int index = EntryOf(cursor, NewestFirst());
        if (index < 0) {
            cursor = -1;
            return -1;
        }
        // Each output may be null when the caller does not want it.
        if (folder)
            *folder = entries[index].folder;
        if (number)
            *number = entries[index].number;
        if (text3)
            *text3 = entries[index].text3;
        return cursor;
    }

    static bool NewestFirst() { return NewItemOnTop && !ThreadViewing; }
};

ReceivedRing& Ring()
{
    static ReceivedRing ring;
    return ring;
}

void ClearOutputs(QString* folder, int* number, QString* text3)
{
    if (folder)
        folder->clear();
    if (number)
        *number = -1;
    if (text3)
        text3->clear();
}

}  // namespace

void AddReceivedMessageRecord(const QString& text1, const QString& text2, const QString& folder, int number,
                              const QString& text3)
{
    ReceivedRing& ring = Ring();
    std::lock_guard guard(ring.lock);
    if (ring.writePosition < 0 || ring.writePosition >= kReceivedRingSize)
        ring.writePosition = 0;
    ring.entries[ring.writePosition] = {text1, text2, folder, number, text3};
    // The wrap happens on filling slot 199, not on the next write, so Count goes from 199 straight
    // to 200 and writePosition is a valid slot again before the lock is released.
    if (++ring.writePosition >= kReceivedRingSize) {
        ring.writePosition = 0;
        ring.wrapped = true;
    }
}

int GetReceivedMessageRecordCount()
{
    ReceivedRing& ring = Ring();
    std::lock_guard guard(ring.lock);
    return ring.Count();
}

int CollectNewMailForPopup(QString* text1, QString* text2, QString* folder, int* number, QString* text3,
                           bool newestFirst)
{
    ReceivedRing& ring = Ring();
    std::lock_guard guard(ring.lock);
    const int count = ring.Count();
    for (int k = 0; k < count; ++k) {
        // EntryOf cannot give -1 here, since k stays below Count. The order comes from the
        // argument, not from the settings that navigation reads.
        const ReceivedEntry& entry = ring.entries[ring.EntryOf(k, newestFirst)];
        if (text1)
            text1[k] = entry.text1;
        if (text2)
            text2[k] = entry.text2;
        if (folder)
            folder[k] = entry.folder;
        if (number)
            number[k] = entry.number;
        if (text3)
            text3[k] = entry.text3;
    }
    return count;
}

int GetFirstReceivedMessageRecord(QString* folder, int* number, QString* text3)
{
    ClearOutputs(folder, number, text3);
    ReceivedRing& ring = Ring();
    std::lock_guard guard(ring.lock);
    if (ring.Count() == 0)
        return -1;
    ring.cursor = 0;
    return ring.TakeCursor(folder, number, text3);
}

int GetLastReceivedMessageRecord(QString* folder, int* number, QString* text3)
{
    ClearOutputs(folder, number, text3);
    ReceivedRing& ring = Ring();
    std::lock_guard guard(ring.lock);
    if (ring.Count() == 0)
        return -1;
    // Last in logical order: the oldest message when the newest come first.
    ring.cursor = ring.Count() - 1;
    return ring.TakeCursor(folder, number, text3);
}

int GetNextReceivedMessageRecord(QString* folder, int* number, QString* text3)
{
    ClearOutputs(folder, number, text3);
    ReceivedRing& ring = Ring();
    std::lock_guard guard(ring.lock);
    const int count = ring.Count();
    if (count == 0)
        return -1;
    // At the last entry the cursor stays where it is, so a later step back still works from there.
    // A reset cursor of -1 passes this test and moves to 0.
    if (ring.cursor != -1 && ring.cursor >= count - 1)
        return -1;
    ++ring.cursor;
    if (ring.cursor >= count)
        return -1;
    return ring.TakeCursor(folder, number, text3);
}

int GetPrevReceivedMessageRecord(QString* folder, int* number, QString* text3)
{
    ClearOutputs(folder, number, text3);
    ReceivedRing& ring = Ring();
    std::lock_guard guard(ring.lock);
    const int count = ring.Count();
    if (count == 0)
        return -1;
    // From a reset cursor, stepping back starts at the last logical entry: with 5 records the
    // cursor becomes 5, then 4. At entry 0 it stays put and the call gives -1.
    if (ring.cursor == -1)
        ring.cursor = count;
    if (ring.cursor == 0)
        return -1;
    --ring.cursor;
    return ring.TakeCursor(folder, number, text3);
}

void ResetReceivedMessageRecords(bool clearStrings)
{
    {
        ReceivedRing& ring = Ring();
        std::lock_guard guard(ring.lock);
        ring.cursor = -1;
        ring.writePosition = 0;
        ring.wrapped = false;
        // Without clearStrings the old entries stay in memory, but Count is 0, so no reader
        // reaches them until they are overwritten.
        if (clearStrings)
            ring.entries.fill(ReceivedEntry());
    }
    // Called after the inner block has released the ring's lock, so it is not held while the
    // account code runs.
    TheAccountManager().ClearAccountMailStoreValues();
    AccountServices().ClearNewMailSoundFlag();
}

void SortReceivedMessagesByAccountOrder(QString* text1, QString* text2, QString* folder, int* number, QString* text3,
                                        int n, const int* order, int orderCount)
{
    if (!text1 || !text2 || !folder || !number || !text3 || !order || orderCount < 2 || n < 2 || n > kReceivedRingSize)
        return;
    const CAccountManeger& table = TheAccountManager();
    std::vector<int> keys(n);
    for (int i = 0; i < n; ++i) {
        const int account = table.GetAccountIndexOfFolder(folder[i]);
        const int* found = account < 0 ? order + orderCount : std::find(order, order + orderCount, account);
        // The key is the account's place in order. Key 51 puts the other entries last, which holds
        // as long as order has no more than 51 accounts. With order {4, 1} and entries of accounts
        // 1, 7, 4, 1 the keys are 1, 51, 0, 1, and the entries end up in the sequence 2, 0, 3, 1.
        keys[i] = found == order + orderCount ? 51 : int(found - order);
    }
    std::vector<int> positions(n);
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return keys[a] < keys[b]; });

    // The arrays are rewritten in place, so the old values are copied first; otherwise an entry
    // could be overwritten before it is moved.
    const std::vector<QString> t1(text1, text1 + n), t2(text2, text2 + n), f(folder, folder + n), t3(text3, text3 + n);
    const std::vector<int> num(number, number + n);
    for (int i = 0; i < n; ++i) {
        const int from = positions[i];
        text1[i] = t1[from];
        text2[i] = t2[from];
        folder[i] = f[from];
        number[i] = num[from];
        text3[i] = t3[from];
    }
}
