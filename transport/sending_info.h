#pragma once
// The sending-information block of a periodic reserved message: where it lies in the body, what
// its sections say (schedule, start and end, body-text and attachment files, conditions), and
// what a send does with it (the body's file tags, the attachments); the last-sent stamp of a
// stored periodic message.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

struct ParsedMessageRecord;
struct MessageListRecord;

// The schedule kinds of the "[送信日時]" line.
enum RsvScheduleKind { RsvHourly = 0, RsvDaily = 1, RsvWeekly = 2, RsvMonthly = 3 };

inline constexpr int kMaxRsvScheduleEntries = 20;
inline constexpr int kRsvSecondsPerDay = 86400;
// The monthly day that stands for the month's last day.
inline constexpr int kRsvLastDayOfMonth = 31;
inline constexpr int kMaxRsvBodyFiles = 5;
inline constexpr int kMaxRsvAttachmentFiles = 10;
inline constexpr int kMaxRsvWebPages = 20;
inline constexpr int kMaxRsvConditionLines = 100;
// Condition bits of "[送信条件]".
inline constexpr int kRsvOnlyWhenFilesUpdated = 1;
inline constexpr int kRsvOnlyFilesUpdatedAfterReservation = 2;
// A body-text file is read up to this size.
inline constexpr qint64 kMaxRsvBodyFileBytes = 2 * 1024 * 1024;

// The parsed block.
struct RsvEntryRecord {
    qint64 startTime = 0;  // 0: none
    qint64 endTime = 0;    // 0: none
    qint32 kind = 0;       // RsvScheduleKind
    qint32 entryCount = 0;
    std::array<qint32, kMaxRsvScheduleEntries> offsets{};  // seconds from the start of the period
    qint32 conditions = 0;
    QString bodyFiles;        // paths joined by TAB
    QString attachmentFiles;  // paths joined by TAB
    QString webPages;         // joined by TAB

    void Clear() { *this = RsvEntryRecord(); }
};

// The block's text (between its start line and its end marker) and, in rest, the body that is
// sent: the text after the first blank line at or after the end marker (empty without one).
// False (rest untouched) when the text holds no whole block.
bool ExtractSendingInfoBlock(QStringView text, QString* block, QString* rest);
// 1 when the text holds a valid block; the record gets it.
int ParseSendingInfo(QStringView text, RsvEntryRecord* record);
// A date line: its runs of digits as year, month, day, hour, minute and optionally second, any
// separators between them. The local time value, or -1 when invalid.
qint64 ParseInfoDateTime(QStringView line);
// "hour:minute" with each part trimmed: seconds from midnight, or -1.
qint64 ParseHourMinute(QStringView text);
// The time of the schedule entry in the period (hour, day, week from Sunday, month) of base, or
// with next in the period after it. A local clock time that occurs twice (the end of summer
// time) is its first instant.
qint64 GetScheduleTime(int kind, qint32 offset, qint64 base, bool next);

// A listed body-text or attachment file exists and, for a time other than 0, was modified after
// it. A record without files never passes.
bool AreInfoFilesUpdatedSince(qint64 time, const RsvEntryRecord& record);
// At least one file is listed and every listed file exists.
bool DoAllInfoFilesExist(const RsvEntryRecord& record);
// The tags "#n#" (n = 1..5) replaced by the contents of the n-th listed body-text file; the
// escape "##n#" stands for the tag's own text; tags of files not listed stay.
QString ExpandBodyFileTags(const QString& text, const QString& files);
// Appends each listed attachment file that exists while the record holds fewer than its maximum.
void AddInfoAttachments(ParsedMessageRecord& record, const RsvEntryRecord& entry);
// The block leaves the body, the tags are filled, the attachments added.
void ApplySendingInfo(ParsedMessageRecord& record, const RsvEntryRecord& entry);

// The stamp of a stored periodic message's "X-Korvi-SendReserved: 2 " line; -1 without one.
qint64 GetReservedSendStamp(QStringView text);
// Writes the value as 20 digits in place of the old stamp; false (text unchanged) without a stamp
// line or for a value of more than 20 digits.
bool SetReservedSendStamp(QString& text, qint64 value);
// The stamp of message n of the box (by the list's records) becomes value, rewritten in place in
// the mailbox file; false when the message's length would change or it cannot be written.
bool UpdateReservedSendStampInFolder(const QString& box, int n, const MessageListRecord* items, int count,
                                     qint64 value);
