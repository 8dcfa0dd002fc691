#include "mail/message_list_records.h"

#include "foundation/line_ends.h"
#include "foundation/string_parsing.h"
#include "platform/file.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype kStatusRecordLength = 7;
constexpr qsizetype kIndexLinesPerRecord = 8;
// The index file is read in blocks of this many characters while its records are located.
constexpr qsizetype kLocateBlockChars = 1 << 17;
// A status file larger than this reads as empty, so a larger one never needs more room.
constexpr qint64 kStatusFileByteLimit = 0xA00000;

quint8 DigitOrZero(QChar c)
{
    return (c >= u'0' && c <= u'9') ? quint8(c.unicode() - u'0') : 0;
}

quint8 DigitAt(QStringView text, qsizetype i)
{
    return i < text.size() ? DigitOrZero(text[i]) : 0;
}

// The plain run of decimal digits every stored number is, read without the general parser: a
// folder of 100,000 messages holds 300,000 of them. -1 for anything else (a sign, a space, too many
// digits to be sure of), which the general parser then reads.
qint64 PlainDigitsValue(QStringView line)
{
    constexpr qsizetype kSafeDigits = 18;
    if (line.isEmpty() || line.size() > kSafeDigits)
        return -1;
    qint64 value = 0;
    for (const QChar c : line) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Decimal digits of an index line; the stored values are written with "%ld", so anything else
// (a damaged file) reads as 0.
qint64 ParseSigned(QStringView line)
{
    if (const qint64 plain = PlainDigitsValue(line); plain >= 0)
        return plain;
    bool ok = false;
    const qint64 value = line.toLongLong(&ok);
    return ok ? value : 0;
}

quint32 ParseUnsigned(QStringView line)
{
    if (const qint64 plain = PlainDigitsValue(line); plain >= 0)
        return plain <= qint64(std::numeric_limits<quint32>::max()) ? quint32(plain) : 0;
    bool ok = false;
    const qulonglong value = line.toULongLong(&ok);
    return ok && value <= std::numeric_limits<quint32>::max() ? quint32(value) : 0;
}

// The reply/forward digit of status character 4 together with its two high flag bits, which the
// status updates keep beside the digit.
quint8 ReplyStateOf(QChar c)
{
    const unsigned value = c.unicode();
    const unsigned digit = value & 0x3F;
    const unsigned kind = (digit >= u'1' && digit <= u'4') ? digit - u'0' : 0;
    return quint8(kind | (value & 0xC0));
}

void FillFromStatus(QStringView statusText, qsizetype n, MessageListRecord* record)
{
    const qsizetype start = n * kStatusRecordLength;
    FillRecordFromStatusLine(start < statusText.size() ? statusText.mid(start, kStatusRecordLength) : QStringView(),
                             record);
}

// Fills the index fields from the cursor's next 8 lines (empty ones past the end).
void FillFromIndex(ListTextLines& lines, MessageListRecord* record)
{
    QStringView recordLines[kIndexLinesPerRecord];
    for (QStringView& line : recordLines)
        line = lines.Next();
    FillRecordFromIndexLines(recordLines, record);
}

}  // namespace

QStringView ListTextLines::Next()
{
    const qsizetype start = pos_;
    qsizetype end = text_.indexOf(u'\r', start);
    if (end < 0) {
        end = text_.size();
        pos_ = end;
    } else {
        pos_ = end + 1;
        if (pos_ < text_.size() && text_[pos_] == u'\n')
            ++pos_;
    }
    return text_.mid(start, end - start);
}

void ListTextLines::Skip(qsizetype n)
{
    for (; n > 0 && !AtEnd(); --n)
        Next();
}

void FillRecordFromStatusLine(QStringView status, MessageListRecord* record)
{
    record->valid = !status.isEmpty() && status[0] == u'1' ? 1 : 0;
    record->read = DigitAt(status, 1);
    record->mark = DigitAt(status, 3);
    record->replyState = status.size() > 4 ? ReplyStateOf(status[4]) : 0;
}

void FillRecordNumbersFromIndexLines(std::span<const QStringView, 8> lines, MessageListRecord* record)
{
    record->offset = ParseUnsigned(lines[0]);
    record->length = ParseUnsigned(lines[1]);
    record->time = ParseSigned(lines[5]);
    const QStringView flags = lines[6];
    record->attachment = DigitAt(flags, 0);
    record->threadState = flags.size() > 1 ? quint8(flags[1].unicode() & 0x0F) : 0;
}

IndexIdFields IndexIdFieldsOf(QStringView line)
{
    const qsizetype firstEnd = line.indexOf(u'\x01');
    if (firstEnd < 0)
        return {line, {}};
    const QStringView rest = line.mid(firstEnd + 1);
    const qsizetype secondEnd = rest.indexOf(u'\x01');
    return {line.left(firstEnd), secondEnd < 0 ? rest : rest.left(secondEnd)};
}

void FillRecordFromIndexLines(std::span<const QStringView, 8> lines, MessageListRecord* record)
{
    FillRecordNumbersFromIndexLines(lines, record);
    record->from = lines[2].toString();
    record->recipients = lines[3].toString();
    record->subject = lines[4].toString();
    const IndexIdFields ids = IndexIdFieldsOf(lines[7]);
    record->messageId = ids.messageId.toString();
    record->parentId = ids.parentId.toString();
    record->threadDepth = 0;
    record->row = 0;
}

bool TakeIndexLines(ListTextLines& cursor, std::span<QStringView, 8> lines)
{
    for (QStringView& line : lines) {
        if (cursor.AtEnd())
            return false;
        line = cursor.Next();
    }
    return true;
}

std::vector<qint64> LocateIndexRecords(const QString& indexPath, qsizetype maxChars, qsizetype maxRecords)
{
    std::vector<qint64> starts;
    platform::File file;
    if (!file.open(indexPath, platform::File::Mode::Read))
        return starts;
    const qint64 length = file.length();
    if (length <= 1 || length > qint64(maxChars) * 2) {
        starts.push_back(0);
        return starts;
    }
    // The lines as ListTextLines splits them: a line ends at CR, an LF right behind the CR
    // belongs to the line end, and text after the last line end is a line of its own.
    std::vector<char16_t> block(static_cast<size_t>(kLocateBlockChars));
    qint64 position = 0;  // of block[0] in the text
    qint64 lines = 0;
    bool lineOpen = false;
    bool afterCr = false;
    const qint64 chars = length / 2;
    while (position < chars && qsizetype(starts.size()) <= maxRecords) {
        const qint64 wanted = std::min<qint64>(kLocateBlockChars, chars - position);
        if (file.read(block.data(), wanted * 2) != wanted * 2)
            return {};
        const QStringView text(block.data(), qsizetype(wanted));
        qsizetype i = 0;
        while (i < text.size()) {
            if (afterCr) {
                afterCr = false;
                if (text[i] == u'\n') {
                    ++i;
                    continue;
                }
            }
            if (!lineOpen) {
                if (lines % kIndexLinesPerRecord == 0) {
                    if (qsizetype(starts.size()) > maxRecords)
                        break;
                    starts.push_back(position + i);
                }
                ++lines;
                lineOpen = true;
            }
            const qsizetype cr = text.indexOf(u'\r', i);
            if (cr < 0) {
                i = text.size();
                break;
            }
            lineOpen = false;
            afterCr = true;
            i = cr + 1;
        }
        position += wanted;
    }
    // The start of a group of fewer than 8 lines ends the whole records; otherwise they end
    // with the text.
    if (lines % kIndexLinesPerRecord == 0 && qsizetype(starts.size()) <= maxRecords)
        starts.push_back(chars);
    return starts;
}

QString ReadIndexRecords(const QString& indexPath, std::span<const qint64> starts, qsizetype first, qsizetype last)
{
    if (first < 0 || last <= first || last >= qsizetype(starts.size()))
        return {};
    const qint64 begin = starts[size_t(first)];
    const qint64 end = starts[size_t(last)];
    platform::File file;
    if (end <= begin || !file.open(indexPath, platform::File::Mode::Read) || !file.seek(begin * 2))
        return {};
    QString text(qsizetype(end - begin), Qt::Uninitialized);
    if (file.read(text.data(), qint64(text.size()) * 2) != qint64(text.size()) * 2)
        return {};
    return text;
}

bool FillRecordFromIndexText(QStringView indexText, qsizetype start, MessageListRecord* record)
{
    if (start < 0 || start >= indexText.size())
        return false;
    ListTextLines cursor(indexText.mid(start));
    QStringView lines[kIndexLinesPerRecord];
    if (!TakeIndexLines(cursor, lines))
        return false;
    const quint8 depth = record->threadDepth;
    const quint16 row = record->row;
    FillRecordFromIndexLines(lines, record);
    record->threadDepth = depth;
    record->row = row;
    return true;
}

bool ParseItemFromListText(qsizetype n, QStringView indexText, QStringView statusText, MessageListRecord* record)
{
    if (n < 0 || record == nullptr)
        return false;
    const qsizetype lineCount = CountTextLines(indexText);
    if (lineCount % kIndexLinesPerRecord != 0 || lineCount <= n * kIndexLinesPerRecord)
        return false;
    ListTextLines lines(indexText);
    lines.Skip(n * kIndexLinesPerRecord);
    FillFromIndex(lines, record);
    FillFromStatus(statusText, n, record);
    return true;
}

qsizetype FillListRecords(std::span<MessageListRecord> items, QStringView indexText, QStringView statusText)
{
    const qsizetype lineCount = CountTextLines(indexText);
    if (lineCount % kIndexLinesPerRecord != 0)
        return 0;
    const qsizetype count = std::min(
        {lineCount / kIndexLinesPerRecord, statusText.size() / kStatusRecordLength, qsizetype(items.size())});
    ListTextLines lines(indexText);
    for (qsizetype n = 0; n < count; ++n) {
        FillFromIndex(lines, &items[n]);
        FillFromStatus(statusText, n, &items[n]);
    }
    return count;
}

CMlistManager::CMlistManager(const QString& statusTextOrPath, bool isPath)
{
    qsizetype capacity = EstimateCountFromLength(statusTextOrPath, isPath);
    // A damaged or foreign file of any size must not make the list allocate without bound.
    capacity = std::clamp<qsizetype>(capacity, 10, qsizetype(kStatusFileByteLimit / kStatusRecordLength + 10));
    capacity_ = int(capacity);
    items_.resize(std::size_t(capacity));
}
