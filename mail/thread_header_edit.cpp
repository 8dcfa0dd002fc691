#include "mail/thread_header_edit.h"

#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"

using namespace Qt::StringLiterals;

namespace {

// The lines of one index record.
constexpr int kIndexLinesPerRecord = 8;

}  // namespace

QString MakeThreadAttachHeader(const CMailManeger& manager, const QString& header, const QString& parentId,
                               const QString& date)
{
    return manager.MakeInReplyToLine(header, parentId, date);
}

QString MakeThreadCutHeader(const CMailManeger& manager, const QString& header)
{
    const QString withoutParent = manager.MakeInReplyToLine(header, QString(), QString());
    return manager.ReplaceHeaderField(withoutParent, u"References:", QString(), false, true);
}

QString MakeThreadAdjustedDate(qint64 parentTime, int adjustingSeconds)
{
    return BuildDateHeaderLine(parentTime + adjustingSeconds, true);
}

QString ShiftIndexRecordOffsets(QStringView indexText, qint64 delta)
{
    QString shifted;
    shifted.reserve(indexText.size() + 64);
    ListTextLines lines(indexText);
    while (!lines.AtEnd()) {
        const qsizetype start = lines.Position();
        const QStringView first = lines.Next();
        int taken = 1;
        while (taken < kIndexLinesPerRecord && !lines.AtEnd()) {
            lines.Next();
            ++taken;
        }
        const QStringView record = indexText.mid(start, lines.Position() - start);
        bool isNumber = false;
        const qint64 offset = first.toLongLong(&isNumber);
        // A record cut short, or one whose offset is no number, is nobody's to correct.
        if (taken < kIndexLinesPerRecord || !isNumber) {
            shifted += record;
            continue;
        }
        shifted += QString::number(offset + delta);
        shifted += record.mid(first.size());
    }
    return shifted;
}
