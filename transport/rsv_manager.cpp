// Scheduled sending: the due table, the due check and the next due time of a periodic message.

#include "transport/rsv_manager.h"

#include "foundation/account_paths.h"
#include "foundation/busy_state.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "mail/header_rewriting.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/own_header_fields.h"
#include "mail/parsed_message_record.h"
#include "platform/clock.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"

#include <QtEndian>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

// Keeps one wake-up time per account and decides from it when a reserved send may start.
// NextDueTime turns the schedule entries in a stored message's body into absolute times and
// reports both the one due now and the earliest one still to come. Times entered through SetDue or
// SetDueIfEarlier, or loaded by ReadDueSection, are what FindDueAccount compares with the clock.
// After construction dueTable_ is touched only under ReservedSendLock, and -1 in it means that no
// time is set. The table reaches the program data file through a small section object that
// forwards to the manager.
qint64 LastPeriodicSendTime = 0;

namespace {

// The position in this string is the day number used in weekly offsets, so the order must stay
// Monday = 0 to Sunday = 6.
constexpr QStringView kWeekdays = u"月火水木金土日";  // Monday .. Sunday
constexpr qsizetype kDueEntryBytes = 12;

// The decimal number at the start of the text (0 without digits).
int LeadingNumber(QStringView text)
{
    int value = 0;
    for (const QChar ch : text) {
        // The size test ends long digit runs before the value can overflow: "12345" stops at 1234.
        if (!ch.isDigit() || value > 1000)
            break;
        value = value * 10 + ch.digitValue();
    }
    return value;
}

bool ValidAccount(int accountIndex)
{
    return accountIndex >= 0 && accountIndex < kMaxAccounts;
}

qint64 Now()
{
    return platform::CurrentLocalDateTime().toSecsSinceEpoch();
}

}  // namespace

int RsvCheckIntervalSeconds()
{
    // FindDueAccount takes a remainder by this value and NextDueTime builds its time windows from
    // it, so it must never be zero or negative.
    return RsvIntSec < 1 ? kDefaultRsvIntSec : RsvIntSec;
}

CRsvManager::CRsvManager()
{
    // Zero would count as a time long past and make each account look due at once, so the empty
    // mark has to be filled in explicitly.
    dueTable_.fill(-1);
}

void CRsvManager::SetDueIfEarlier(int accountIndex, qint64 time)
{
    if (!ValidAccount(accountIndex))
        return;
    std::lock_guard lock(ReservedSendLock);
    qint64& due = dueTable_[size_t(accountIndex)];
    // The -1 test must stand beside the comparison: -1 is lower than real times, so without it an
    // empty entry would never be set.
    if (due == -1 || time < due)
        due = time;
}

void CRsvManager::SetDue(int accountIndex, qint64 time)
{
    if (!ValidAccount(accountIndex))
        return;
    std::lock_guard lock(ReservedSendLock);
    dueTable_[size_t(accountIndex)] = time;
}

qint64 CRsvManager::DueTime(int accountIndex) const
{
    if (!ValidAccount(accountIndex))
        return -1;
    std::lock_guard lock(ReservedSendLock);
    return dueTable_[size_t(accountIndex)];
}

qint64 CRsvManager::LastRunTime(int accountIndex) const
{
    return ValidAccount(accountIndex) ? lastRunTable_[size_t(accountIndex)] : 0;
}

void CRsvManager::SetLastRunTime(int accountIndex, qint64 time)
{
    if (ValidAccount(accountIndex))
        lastRunTable_[size_t(accountIndex)] = time;
}

int CRsvManager::FindDueAccount()
{
    if (EnSendReserve == 0)
        return -1;
    const unsigned interval = unsigned(RsvCheckIntervalSeconds());
    const unsigned ticks = TimerTickCount;
    // Tick 0 is also a multiple of the interval, so the first test keeps a check from running
    // right at the start. With an interval of 30 the checks fall on ticks 30, 60, 90.
    if (ticks < interval || ticks % interval != 0)
        return -1;
    // A check that meets a running job is dropped, not postponed; the next chance is the next
    // multiple of the interval. The wider window for missed times in NextDueTime can still pick up
    // a schedule time that passed meanwhile.
    if (CommunicatingFlag != 0 || SelectiveReceiveFlag != 0 || Pop3SelectionCount() != 0 || PatrolReceiveFlag != 0
        || TourReceiveFlag != 0 || DialingFlag != 0 || FrameOperationFlag != 0 || ListOperationFlag != 0)
        return -1;
    std::lock_guard lock(ReservedSendLock);
    const qint64 now = Now();
    for (int account = 0; account < kMaxAccounts; ++account) {
        qint64& due = dueTable_[size_t(account)];
        // The lowest account index wins when several are due. The entry found is left set, so the
        // same account is reported again until its due time is changed.
        if (due == -1 || due > now)
            continue;
        if (TheAccountManager().IsAccountUsed(account))
            return account;
        // An account no longer in use loses its entry, and this check ends without a result;
        // accounts after it are looked at on the next check.
        due = -1;
        return -1;
    }
    return -1;
}

qint64 CRsvManager::NextDueTime(QStringView body, int accountIndex, qint64 now, qint64* next,
                                RsvEntryRecord* record) const
{
    RsvEntryRecord parsed;
    // Parsing needs a record even when the caller wants none, so a local one takes its place.
    RsvEntryRecord& entry = record ? *record : parsed;
    // Set before parsing, so that an invalid block leaves -1 here and not an old value.
    if (next)
        *next = -1;
    if (!ParseSendingInfo(body, &entry) || entry.entryCount <= 0)
        return kRsvInvalid;
    const qint64 interval = RsvCheckIntervalSeconds();
    const qint64 lastRun = LastRunTime(accountIndex);
    qint64 due = kRsvNotYetDue;
    qint64 earliest = -1;
    // Every entry is looked at, whatever the order the list was written in: the first one due
    // now is the result, the earliest time after now the next wake-up.
    for (int i = 0; i < entry.entryCount; ++i) {
        const qint32 offset = entry.offsets[size_t(i)];
        const qint64 t = GetScheduleTime(entry.kind, offset, now, false);
        // The window is open at its lower end, so checks exactly one interval apart do not both
        // match a time. With now = 1000 and an interval of 30, times 971 to 1000 match and 970
        // does not.
        const bool recent = now - interval < t && t <= now;
        // Reaches back kRsvMissedIntervals intervals, but only for times after the account's last
        // run, so a time that run already covered is not taken again. With now = 1000, an interval
        // of 30 and a last run at 940, a time of 950 matches and 930 does not. Without a run this
        // session the test is off.
        const bool missed = lastRun > 0 && lastRun < t && now - kRsvMissedIntervals * interval < t && t <= now;
        if (due == kRsvNotYetDue && (recent || missed))
            due = t;
        // A time already reached is replaced by the entry's following occurrence, so that next
        // points past now even when the entry is due at this moment.
        const qint64 following = t > now ? t : GetScheduleTime(entry.kind, offset, now, true);
        if (earliest == -1 || following < earliest)
            earliest = following;
    }
    if (next)
        *next = earliest;
    return due;
}

bool CRsvManager::HasValidReservation(int accountIndex) const
{
    const qint64 now = Now();
    CMailManeger& manager = TheMailManager();
    const QString box = GetAccountReserveBoxPath(accountIndex);
    const QString status = manager.ReadFolderStatus(box);
    const QString index = manager.ReadFolderIndex(box);
    const int count = manager.CountFolderMessages(box, nullptr);
    for (int n = 0; n < count; ++n) {
        if (!manager.IsMessageUnread(n, status))
            continue;
        QString header, body;
        if (!ReadReservedMessage(box, index, n, &header, &body))
            continue;
        FolderIndexRecord lines;
        // Read again for the list record alone: its time line is the reservation time of a plain
        // message.
        manager.ReadMessageText(box, n, index, &lines);
        qint64 next = -1, stamp = -1;
        RsvEntryRecord record;
        // kRsvNotYetDue is -2 and so counts as valid here; only -1 means that the message has no
        // usable reservation.
        if (EvaluateReservation(header, body, lines.lines[FolderIndexRecord::Time].toLongLong(), accountIndex, now,
                                &next, &record, &stamp)
            != -1)
            return true;
    }
    return false;
}

QString CRsvManager::ListAccountsWithReservations(bool dropStale)
{
    QString names;
    for (int account = 0; account < kMaxAccounts; ++account) {
        if (DueTime(account) == -1)
            continue;
        // The box's files are read without ReservedSendLock held here; DueTime and SetDue each
        // take it just for their own access.
        if (HasValidReservation(account))
            names += TheAccountManager().GetAccountName(account) + u"\r\n"_s;
        else if (dropStale)
            SetDue(account, -1);
    }
    return names;
}

qsizetype CRsvManager::WriteDueSection(DataFileWriter& out) const
{
    const qsizetype before = out.Size();
    // One lock spans both passes, so the count written first matches the entries that follow. Two
    // set entries give 4 + 2 * 12 = 28 bytes.
    std::lock_guard lock(ReservedSendLock);
    qint32 count = 0;
    for (const qint64 due : dueTable_)
        count += due != -1 ? 1 : 0;
    out.WriteInt32(count);
    for (int account = 0; account < kMaxAccounts; ++account) {
        const qint64 due = dueTable_[size_t(account)];
        if (due == -1)
            continue;
        out.WriteInt32(account);
        char bytes[8];
        qToLittleEndian<qint64>(due, bytes);
        out.WriteBytes(QByteArrayView(bytes, 8));
    }
    return out.Size() - before;
}

qsizetype CRsvManager::ReadDueSection(QByteArrayView data)
{
    // The whole section is measured before the table is touched, so a rejected one changes nothing
    // and consumes 0 bytes.
    const qsizetype length = ValidateRsvDueSection(data);
    if (length == 0)
        return 0;
    DataFileReader in(data.first(length));
    const qint32 count = in.ReadInt32();
    std::lock_guard lock(ReservedSendLock);
    for (qint32 k = 0; k < count; ++k) {
        const qint32 account = in.ReadInt32();
        const qint64 due = qFromLittleEndian<qint64>(in.ReadBytes(8).data());
        if (ValidAccount(account))
            dueTable_[size_t(account)] = due;
    }
    return length;
}

int CRsvManager::ParseScheduleLine(QStringView line, qint32* kind, std::array<qint32, kMaxRsvScheduleEntries>* offsets)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.size() < 6)
        return 0;
    const QStringView keyword = trimmed.first(2);
    // The index in this list becomes the kind, so its order must match RsvHourly, RsvDaily,
    // RsvWeekly and RsvMonthly.
    const QStringList keywords = {u"毎時"_s, u"毎日"_s, u"毎週"_s, u"毎月"_s};
    const int found = int(keywords.indexOf(keyword.toString()));
    if (found < 0)
        return 0;
    *kind = found;
    int count = 0;
    const QList<QStringView> entries = trimmed.sliced(2).trimmed().split(u',');
    // The limit counts the pieces between commas, including empty and invalid ones, which also
    // keeps count within the offsets array.
    for (qsizetype e = 0; e < entries.size() && e < kMaxRsvScheduleEntries; ++e) {
        const QStringView entry = entries[e].trimmed();
        if (entry.isEmpty())
            continue;
        qint64 offset = -1;
        switch (found) {
        case RsvHourly: {
            bool ok = false;
            const int minute = entry.toInt(&ok);
            // Minutes above 59 are clamped, not rejected: "75" gives 59 * 60 = 3540.
            if (ok && minute >= 0)
                offset = qint64(std::min(minute, 59)) * 60;
            break;
        }
        case RsvDaily:
            offset = ParseHourMinute(entry);
            break;
        case RsvWeekly: {
            // The length test comes first because entry[0] and sliced(1) need characters to be
            // there. A Tuesday entry has day 1 and so starts one day into the week.
            const qsizetype day = entry.size() >= 4 ? kWeekdays.indexOf(entry[0]) : -1;
            const qint64 time = day < 0 ? -1 : ParseHourMinute(entry.sliced(1));
            if (time >= 0)
                offset = day * kRsvSecondsPerDay + time;
            break;
        }
        case RsvMonthly: {
            if (entry.size() < 4)
                break;
            // The day always takes two characters, and a one-digit day may be padded with a space:
            // " 5" gives day 5, an offset of four days plus the time.
            const QStringView dayText = entry.first(2);
            const int day = LeadingNumber(dayText.trimmed());
            const qint64 time = ParseHourMinute(entry.sliced(2));
            if (!dayText.trimmed().isEmpty() && day <= kRsvLastDayOfMonth && time >= 0)
                offset = qint64(day - 1) * kRsvSecondsPerDay + time;
            break;
        }
        }
        // A monthly day 0 gives a negative offset: the day before the month's first.
        if (offset == -1)
            continue;
        (*offsets)[size_t(count++)] = qint32(offset);
    }
    return count;
}

qsizetype ValidateRsvDueSection(QByteArrayView data)
{
    return MeasureForeignSection(ForeignSection::ReservedSending, data);
}

qint64 EvaluateReservation(QStringView header, QStringView body, qint64 listTime, int accountIndex, qint64 now,
                           qint64* next, RsvEntryRecord* record, qint64* stamp)
{
    const SendReservedHeader lines = ReadSendReservedHeader(header);
    // The plain line takes precedence: with it the body is not looked at, and next, record and
    // stamp stay as the caller set them.
    if (lines.plain)
        return listTime;
    if (lines.stamp < 0)
        return -1;
    if (stamp)
        *stamp = lines.stamp;
    return TheRsvManager().NextDueTime(body, accountIndex, now, next, record);
}

bool ReadReservedMessage(const QString& box, const QString& indexText, int n, QString* header, QString* body)
{
    CMailManeger& manager = TheMailManager();
    const QString text = manager.ReadMessageText(box, n, indexText);
    if (text.isEmpty())
        return false;
    *header = text.left(HeaderPartLength(text));
    auto record = std::make_unique<ParsedMessageRecord>();
    if (!manager.ParseMessageHeader(text, *record, true, true))
        return false;
    *body = record->body;
    return true;
}

qint64 ReadReservationInfo(const QString& folder, int item, std::span<const MessageListRecord> items, int accountIndex,
                           qint64 now, int* reserved, qint64* next, RsvEntryRecord* info, QString* text, qint64* due)
{
    // Local variables stand in for null outs, so the code below can assign to each of them without
    // testing.
    int reservedHere = 0;
    qint64 nextHere = 0;
    qint64 dueHere = 0;
    QString textHere;
    int& reservedOut = reserved ? *reserved : reservedHere;
    qint64& nextOut = next ? *next : nextHere;
    qint64& dueOut = due ? *due : dueHere;
    QString& textOut = text ? *text : textHere;
    reservedOut = 0;
    nextOut = 0;
    dueOut = 0;
    textOut.clear();
    if (item < 0 || size_t(item) >= items.size())
        return -1;
    CMailManeger& manager = TheMailManager();
    textOut = manager.ReadListItemText(folder, item, items.data(), int(items.size()));
    const SendReservedHeader lines = ReadSendReservedHeader(textOut);
    if (lines.plain)
        return items[size_t(item)].time;
    if (lines.stamp < 0)
        return -1;
    // This out carries the stamp from the header line, not the next schedule time, which goes to
    // next.
    dueOut = lines.stamp;
    reservedOut = 1;
    // The block is read from the body as the send will see it: a body in a transfer encoding or
    // a Japanese charset keeps its file paths readable only once decoded.
    auto record = std::make_unique<ParsedMessageRecord>();
    const QString body = manager.ParseMessageHeader(textOut, *record, true, true) ? record->body : QString();
    return TheRsvManager().NextDueTime(body, accountIndex, now, &nextOut, info);
}

CRsvManager& TheRsvManager()
{
    // Built on the first call, and C++ guarantees that this happens once even if threads arrive
    // together.
    static CRsvManager manager;
    return manager;
}

namespace {

class RsvDueDataFileSection final : public DataFileSection {
public:
    qsizetype Write(DataFileWriter& out) override { return TheRsvManager().WriteDueSection(out); }
    qsizetype Read(QByteArrayView data) override { return TheRsvManager().ReadDueSection(data); }
    qsizetype Measure(QByteArrayView data) const override { return ValidateRsvDueSection(data); }
};

}  // namespace

void InstallRsvDueDataFileSection()
{
    // Static because its address is handed over for later use, so it must outlive this call.
    static RsvDueDataFileSection section;
    InstallDataFileSection(ForeignSection::ReservedSending, &section);
}
