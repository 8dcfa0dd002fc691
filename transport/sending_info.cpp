// The sending-information block of a periodic reserved message, its schedule times and the
// last-sent stamp.

#include "transport/sending_info.h"

#include "transport/rsv_manager.h"

#include "foundation/file_io.h"
#include "foundation/line_ends.h"
#include "foundation/text_search.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/own_header_fields.h"
#include "mail/parsed_message_record.h"

#include <QDate>
#include <QFileInfo>

#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kBlockStart = u"// Start Korvi Sending Info";
constexpr QStringView kBlockEnd = u"// End Korvi Sending Info";
constexpr QStringView kStartSection = u"開始日時";
constexpr QStringView kEndSection = u"終了日時";
constexpr QStringView kScheduleSection = u"送信日時";
constexpr QStringView kBodyFileSection = u"本文用テキストファイル";
constexpr QStringView kAttachmentSection = u"添付ファイル";
constexpr QStringView kWebPageSection = u"Webページ更新";
constexpr QStringView kConditionSection = u"送信条件";
constexpr QStringView kConditionUnchanged = u"どのファイルも更新されていない場合には送信しない";
constexpr QStringView kConditionChangedAfter = u"現在時刻以降に何れかのファイルが更新された場合にのみ送信";
// The cap only bounds the work and must stay above 6: a line with 7 or more numbers has to be
// counted as such, or its extra numbers would go unnoticed and the line would pass as a date.
constexpr int kMaxDateDigitRuns = 10;
constexpr int kSecondsPerHour = 3600;
// Stands for an escaped tag while the tags are replaced: noncharacters never occur in a body.
constexpr QStringView kEscapeMarker = u"\uFDD0\uFDD1";

// The lines of a section "[name]" of the block, trimmed, empty ones left out; nullopt when the
// block has no such section.
std::optional<QStringList> SectionLines(QStringView block, QStringView name)
{
    const QString header = u"["_s + name.toString() + u"]"_s;
    const QList<QStringView> lines = block.split(u"\r\n");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first section of that name is used and a later one of the same name is ignored. The
        // header line may be indented or written in another case.
        if (lines[i].trimmed().compare(header, Qt::CaseInsensitive) != 0)
            continue;
        QStringList values;
        // The section ends at a line with "[" in its very first column. An indented "[" does not
        // end it and is taken as a value.
        for (qsizetype k = i + 1; k < lines.size() && !lines[k].startsWith(u'['); ++k) {
            const QStringView value = lines[k].trimmed();
            if (!value.isEmpty())
                values << value.toString();
        }
        // A section without values gives an empty list, which differs from nullopt: callers can
        // tell "[name]" with nothing below it from no section.
        return values;
    }
    return std::nullopt;
}

// A date section: none or one valid line.
bool ReadDateSection(QStringView block, QStringView name, qint64* time)
{
    const std::optional<QStringList> lines = SectionLines(block, name);
    *time = 0;
    // A missing section and an empty one both leave the time at 0, which the record reads as no
    // limit.
    if (!lines || lines->isEmpty())
        return true;
    if (lines->size() > 1)
        return false;
    *time = ParseInfoDateTime(lines->front());
    return *time >= 0;
}

// Lines past the limit are dropped without making the block invalid. The TAB put between the
// entries is what FilesOf and ExpandBodyFileTags split at again.
QString JoinFirst(const std::optional<QStringList>& lines, int most)
{
    return lines ? lines->mid(0, most).join(u'\t') : QString();
}

// Only the clock fields are compared; tm_isdst and the weekday are left out because the wanted
// time does not have them set.
bool SameFields(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour
           && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The time value of a local clock time. A clock time that occurs twice gives its first instant;
// one that does not occur (the start of summer time) is read with the offset before the change.
qint64 LocalTimeOf(QDate date, qint64 secondsOfDay)
{
    std::tm wanted{};
    wanted.tm_year = date.year() - 1900;
    wanted.tm_mon = date.month() - 1;
    wanted.tm_mday = date.day();
    wanted.tm_hour = int(secondsOfDay / kSecondsPerHour);
    wanted.tm_min = int(secondsOfDay % kSecondsPerHour / 60);
    wanted.tm_sec = int(secondsOfDay % 60);
    std::optional<qint64> first;
    // Both readings are tried, and one counts only when converting it back gives the wanted clock
    // time. When 02:30 occurs twice, both pass an hour apart and the smaller value is kept.
    for (const int dst : {0, 1}) {
        // mktime normalises the structure it is given, so each try needs a fresh copy of the
        // wanted fields.
        std::tm fields = wanted;
        fields.tm_isdst = dst;
        const std::time_t t = std::mktime(&fields);
        std::tm back{};
        if (t == std::time_t(-1) || !localtime_r(&t, &back) || !SameFields(back, wanted))
            continue;
        if (!first || t < *first)
            first = t;
    }
    if (first)
        return *first;
    // Neither reading came back unchanged, so the clock skipped this time. With a jump from 02:00
    // to 03:00, a wanted 02:30 becomes the instant that the clock shows as 03:30.
    std::tm fields = wanted;
    fields.tm_isdst = 0;
    return std::mktime(&fields);
}

std::tm LocalFields(qint64 time)
{
    const std::time_t t = time;
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

// Day day (1-based; 31 the last day, 0 the day before the first) of the month of first.
QDate DayOfMonth(QDate first, int day)
{
    // Day 31 is the last day in shorter months too: from 1 April, 29 days are added, which gives
    // 30 April.
    if (day >= kRsvLastDayOfMonth)
        return first.addDays(first.daysInMonth() - 1);
    return first.addDays(day - 1);
}

QStringList FilesOf(const QString& joined)
{
    return joined.split(u'\t', Qt::SkipEmptyParts);
}

}  // namespace

// The markers may stand anywhere in the text. The block starts on the line after the start marker,
// so the remainder of the marker's own line is not part of it.
bool ExtractSendingInfoBlock(QStringView text, QString* block, QString* rest)
{
    const qsizetype start = FindNoCase(text, kBlockStart);
    if (start < 0)
        return false;
    const qsizetype lineEnd = text.indexOf(u"\r\n", start);
    if (lineEnd < 0)
        return false;
    const qsizetype blockStart = lineEnd + 2;
    const qsizetype end = FindNoCaseFrom(text, blockStart, kBlockEnd);
    if (end < 0)
        return false;
    // Both outputs are optional and are written only after both markers were found, so a failure
    // leaves them as they were.
    if (block)
        *block = text.sliced(blockStart, end - blockStart).toString();
    if (rest) {
        // The search begins at the end marker, so lines between it and the first blank line are
        // dropped, as is the text before the block.
        const qsizetype blank = text.indexOf(u"\r\n\r\n", end);
        *rest = blank < 0 ? QString() : text.sliced(blank + 4).toString();
    }
    return true;
}

int ParseSendingInfo(QStringView text, RsvEntryRecord* record)
{
    // Clearing first removes an earlier parse, but a later failure can leave some fields filled.
    // The record is valid only when 1 is returned.
    record->Clear();
    QString block;
    if (!ExtractSendingInfoBlock(text, &block, nullptr))
        return 0;
    if (!ReadDateSection(block, kStartSection, &record->startTime)
        || !ReadDateSection(block, kEndSection, &record->endTime))
        return 0;
    const std::optional<QStringList> schedule = SectionLines(block, kScheduleSection);
    // The schedule is the one required section, and it must hold exactly one line; more than one
    // line makes the whole block invalid.
    if (!schedule || schedule->size() != 1)
        return 0;
    record->entryCount = CRsvManager::ParseScheduleLine(schedule->front(), &record->kind, &record->offsets);
    if (record->entryCount <= 0)
        return 0;
    record->bodyFiles = JoinFirst(SectionLines(block, kBodyFileSection), kMaxRsvBodyFiles);
    record->attachmentFiles = JoinFirst(SectionLines(block, kAttachmentSection), kMaxRsvAttachmentFiles);
    record->webPages = JoinFirst(SectionLines(block, kWebPageSection), kMaxRsvWebPages);
    if (const std::optional<QStringList> conditions = SectionLines(block, kConditionSection)) {
        // Condition lines must match exactly, case included. Unknown lines are skipped, and both
        // bits can be set together.
        for (const QString& line : conditions->mid(0, kMaxRsvConditionLines)) {
            if (line == kConditionUnchanged)
                record->conditions |= kRsvOnlyWhenFilesUpdated;
            else if (line == kConditionChangedAfter)
                record->conditions |= kRsvOnlyFilesUpdatedAfterReservation;
        }
    }
    return 1;
}

qint64 ParseInfoDateTime(QStringView line)
{
    QList<int> numbers;
    qsizetype i = 0;
    while (i < line.size() && numbers.size() < kMaxDateDigitRuns) {
        // Any character that is not a digit separates, a minus sign included, so no number is
        // negative and the hour, minute and second need only an upper check.
        if (!line[i].isDigit()) {
            ++i;
            continue;
        }
        qint64 value = 0;
        // The cap keeps a long run of digits from overflowing, and the capped 1000000 still fails
        // each range check below. digitValue also reads full-width digits.
        for (; i < line.size() && line[i].isDigit(); ++i)
            value = std::min<qint64>(value * 10 + line[i].digitValue(), 1000000);
        numbers << int(value);
    }
    if (numbers.size() != 5 && numbers.size() != 6)
        return -1;
    int year = numbers[0];
    // A two-digit year belongs to this century: 24 becomes 2024 and 99 becomes 2099, while 100
    // stays and is refused.
    if (year < 100)
        year += 2000;
    const int second = numbers.size() == 6 ? numbers[5] : 0;
    if (year < 2000 || year > 3000 || numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 || numbers[2] > 31
        || numbers[3] > 23 || numbers[4] > 59 || second > 59)
        return -1;
    // Days up to 31 pass for each month, so the date is counted from the first: 2024/2/30 is 1
    // February plus 29 days, which is 1 March. A QDate made from those numbers directly would be
    // invalid.
    const QDate first(year, numbers[1], 1);
    // A day past the month's end runs on into the next month, as the date arithmetic counts.
    return LocalTimeOf(first.addDays(numbers[2] - 1), qint64(numbers[3]) * kSecondsPerHour + numbers[4] * 60 + second);
}

qint64 ParseHourMinute(QStringView text)
{
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() != 2)
        return -1;
    bool hourOk = false, minuteOk = false;
    const int hour = parts[0].trimmed().toInt(&hourOk);
    const int minute = parts[1].trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return -1;
    // "9:05" gives (9 * 60 + 5) * 60 = 32700.
    return qint64(hour * 60 + minute) * 60;
}

qint64 GetScheduleTime(int kind, qint32 offset, qint64 base, bool next)
{
    // The period is found from the local clock fields of base. The result can lie before base,
    // when the entry of the current period has already passed.
    const std::tm fields = LocalFields(base);
    const QDate day(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
    switch (kind) {
    case RsvHourly: {
        // Within the base's own hour, also when the end of summer time repeats its clock time.
        const qint64 minute = std::min<qint64>(offset / 60, 59);
        // The hour's start is counted back from base itself, because LocalTimeOf would move a
        // repeated hour to its first occurrence. At 10:45:20 with offset 1800, this gives 10:00:00
        // and then 10:30:00.
        const qint64 hourStart = base - fields.tm_min * 60 - fields.tm_sec;
        return hourStart + minute * 60 + offset % 60 + (next ? kSecondsPerHour : 0);
    }
    case RsvDaily:
        // The day is advanced on the calendar instead of by 86400 seconds, so the entry keeps its
        // clock time across a summer time change.
        return LocalTimeOf(day.addDays(next ? 1 : 0), offset);
    case RsvWeekly: {
        // The entry's weekday (0 Monday .. 6 Sunday) in the week that begins on Sunday.
        const int entryDay = offset / kRsvSecondsPerDay;
        const int sundayBased = (entryDay + 1) % 7;
        // With base on a Wednesday (3), a Monday entry (1) lies 2 days back and a Sunday entry (0)
        // 3 days back; next adds 7 days to either.
        const QDate date = day.addDays(sundayBased - fields.tm_wday + (next ? 7 : 0));
        return LocalTimeOf(date, offset % kRsvSecondsPerDay);
    }
    case RsvMonthly: {
        // Negative offsets are rounded down, so that the time of day stays within 0 to 86399. For
        // -3600 the index is -1 and the time 82800, which is 23:00 on the day before the first.
        const qint64 dayIndex
            = offset >= 0 ? offset / kRsvSecondsPerDay : -((-offset + kRsvSecondsPerDay - 1) / kRsvSecondsPerDay);
        const qint64 timeOfDay = offset - dayIndex * kRsvSecondsPerDay;
        QDate first(day.year(), day.month(), 1);
        if (next)
            first = first.addMonths(1);
        return LocalTimeOf(DayOfMonth(first, int(dayIndex) + 1), timeOfDay);
    }
    default:
        return base;
    }
}

bool AreInfoFilesUpdatedSince(qint64 time, const RsvEntryRecord& record)
{
    for (const QString& path : FilesOf(record.bodyFiles) + FilesOf(record.attachmentFiles)) {
        const QFileInfo info(path);
        // One file is enough. Times are compared in whole seconds, so a change within the same
        // second as time does not count.
        if (info.exists() && (time == 0 || info.lastModified().toSecsSinceEpoch() > time))
            return true;
    }
    return false;
}

bool DoAllInfoFilesExist(const RsvEntryRecord& record)
{
    const QStringList files = FilesOf(record.bodyFiles) + FilesOf(record.attachmentFiles);
    // Without this test an empty list would pass the loop below and count as complete.
    if (files.isEmpty())
        return false;
    for (const QString& path : files) {
        if (!QFileInfo::exists(path))
            return false;
    }
    return true;
}

QString ExpandBodyFileTags(const QString& text, const QString& files)
{
    if (files.isEmpty())
        return text;
    // Empty parts are kept here, unlike in FilesOf, because the position in the list is the number
    // in the tag.
    const QStringList paths = files.split(u'\t');
    QString body = text;
    for (int n = 1; n <= kMaxRsvBodyFiles; ++n) {
        const QString tag = u"#%1#"_s.arg(n);
        // "##1#" contains "#1#", so the escapes are hidden before the tag is filled; otherwise
        // they would receive the file's contents too.
        body.replace(u"#"_s + tag, kEscapeMarker.toString(), Qt::CaseInsensitive);
        if (n <= paths.size() && !paths[n - 1].isEmpty()) {
            bool ok = false;
            QString contents = ReadUnicodeTextFile(paths[n - 1], kMaxRsvBodyFileBytes, &ok, true);
            // A file that cannot be read empties its tag; the tag's text does not stay in the
            // body.
            if (!ok)
                contents.clear();
            contents.replace(QChar(u'\0'), QChar(u' '));
            body.replace(tag, CleanLoneCrString(contents));
        }
        // This runs for unlisted numbers as well, so "##4#" becomes "#4#" even when only two files
        // are listed.
        body.replace(kEscapeMarker.toString(), tag);
    }
    return body;
}

void AddInfoAttachments(ParsedMessageRecord& record, const RsvEntryRecord& entry)
{
    for (const QString& path : FilesOf(entry.attachmentFiles)) {
        if (record.attachmentCount >= ParsedMessageRecord::kMaxAttachments || !QFileInfo::exists(path))
            continue;
        // The encoding is reset only when the first attachment is added; a record that already has
        // attachments keeps its own.
        if (record.attachmentCount == 0)
            record.attachmentEncoding = 0;
        record.attachmentPaths[record.attachmentCount++] = path;
    }
}

void ApplySendingInfo(ParsedMessageRecord& record, const RsvEntryRecord& entry)
{
    QString rest;
    // The block goes before the tags are filled, so only the part that is sent is expanded. A body
    // without a block is kept whole.
    if (ExtractSendingInfoBlock(record.body, nullptr, &rest))
        record.body = rest;
    record.body = ExpandBodyFileTags(record.body, entry.bodyFiles);
    AddInfoAttachments(record, entry);
}

qint64 GetReservedSendStamp(QStringView text)
{
    return ReadSendReservedHeader(text).stamp;
}

bool SetReservedSendStamp(QString& text, qint64 value)
{
    // Zero padding keeps the stamp at a fixed width: 1700000000 becomes 00000000001700000000. The
    // text therefore keeps its length, which the rewrite in the mailbox file depends on.
    const QString digits = u"%1"_s.arg(value, int(kSendReservedTimeDigits), 10, QChar(u'0'));
    if (value < 0 || digits.size() != kSendReservedTimeDigits)
        return false;
    const qsizetype start = FindSendReservedTime(text);
    if (start < 0)
        return false;
    text.replace(start, kSendReservedTimeDigits, digits);
    return true;
}

bool UpdateReservedSendStampInFolder(const QString& box, int n, const MessageListRecord* items, int count, qint64 value)
{
    if (!items || n < 0 || n >= count)
        return false;
    CMailManeger& manager = TheMailManager();
    QString text = manager.ReadListItemText(box, n, items, count);
    const qint64 length = items[n].length;
    // The list's length is in bytes and the text has two bytes per character, so 1500 characters
    // must match 3000. Any difference would overwrite the following message or leave old bytes
    // behind, and would make the offsets in the list wrong.
    if (text.isEmpty() || !SetReservedSendStamp(text, value) || qint64(text.size()) * 2 != length)
        return false;
    return manager.ReplaceFileRangeW(GetMailboxPath(box), kMaxMailboxFileBytes, items[n].offset, length, text);
}
