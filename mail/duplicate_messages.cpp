// Keyed in one pass: a folder of 100,000 messages compared pair by pair takes billions of steps.
// The kept messages sit in an open-addressed table of their hashes and indexes, twice as large as
// the folder, so that a lookup seldom compares more than one id.

#include "mail/duplicate_messages.h"

#include <QHashFunctions>
#include <QStringView>

#include <bit>
#include <vector>

namespace {

struct KeptSlot {
    size_t hash = 0;
    qsizetype index = -1;  // -1: empty
};

}  // namespace

QByteArray MarkDuplicateRecords(std::span<const MessageListRecord> records, bool compareSize)
{
    QByteArray marks(qsizetype(records.size()), '\0');
    const size_t capacity = std::bit_ceil(std::max<size_t>(records.size() * 2, 16));
    const size_t mask = capacity - 1;
    std::vector<KeptSlot> kept(capacity);
    for (size_t i = 0; i < records.size(); ++i) {
        const MessageListRecord& record = records[i];
        if (record.valid == 0 || record.messageId.isEmpty())
            continue;
        const quint32 size = compareSize ? record.length : 0;
        const size_t hash = qHash(QStringView(record.messageId), size);
        size_t position = hash & mask;
        bool duplicate = false;
        while (kept[position].index >= 0) {
            const KeptSlot& slot = kept[position];
            const MessageListRecord& other = records[size_t(slot.index)];
            if (slot.hash == hash && (!compareSize || other.length == record.length)
                && other.messageId == record.messageId) {
                duplicate = true;
                break;
            }
            position = (position + 1) & mask;
        }
        if (duplicate)
            marks[qsizetype(i)] = 1;
        else
            kept[position] = {hash, qsizetype(i)};
    }
    return marks;
}
