// Keyed in one pass: a folder of 100,000 messages compared pair by pair takes billions of steps.

#include "mail/duplicate_messages.h"

#include <QSet>
#include <QStringView>

QByteArray MarkDuplicateRecords(std::span<const MessageListRecord> records, bool compareSize)
{
    QByteArray marks(qsizetype(records.size()), '\0');
    // The Message-Id and the size (0 when sizes are not compared) of each message already kept.
    QSet<std::pair<QStringView, quint32>> kept;
    kept.reserve(qsizetype(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const MessageListRecord& record = records[i];
        if (record.valid == 0 || record.messageId.isEmpty())
            continue;
        const std::pair<QStringView, quint32> key{record.messageId, compareSize ? record.length : 0};
        if (kept.contains(key))
            marks[qsizetype(i)] = 1;
        else
            kept.insert(key);
    }
    return marks;
}
