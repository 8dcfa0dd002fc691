// The subscribed-list file of a news account and the questions asked of it.
//
// The list is the only record of what the user subscribed to and how far each group was read, so
// a file the reader refuses (too large, or a read error) is never replaced or deleted by a write:
// the reader would have handed the writer an empty list, and writing that back would lose every
// subscription. For the same reason a write whose text the reader would refuse is not made.

#include "transport/news_lists.h"

#include "foundation/address_text.h"
#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "foundation/text_search.h"
#include "mail/account_flags.h"
#include "mail/header_fields.h"
#include "mail/mail_manager.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Seven bits, so an interval ranges from 0 to 127. Flags of 0x03050001 mean subscribed, patrol
// interval 5 and periodic interval 3.
constexpr int kIntervalMask = 0x7F;
constexpr int kPatrolIntervalShift = 16;
constexpr int kPeriodicIntervalShift = 24;
// Stands for an empty author list, so that every line has its five fields.
constexpr QStringView kEmptyAuthorList = u"X";

// No separator is inserted, so the folder path has to end with one. An empty folder gives an empty
// path, which the reader and the writer take as "no list".
QString ListPathIn(int accountIndex, QStringView fileName)
{
    const QString folder = TheAccountManager().GetAccountFolderPath(accountIndex);
    return folder.isEmpty() ? QString() : folder + fileName.toString();
}

bool ValidRecordIndex(int index)
{
    return index >= 0 && index < kMaxNewsgroupRecords;
}

int Interval(const NewsgroupRecord* records, int index, int shift)
{
    return ValidRecordIndex(index) ? int(records[index].flags >> shift) & kIntervalMask : 0;
}

void SetInterval(NewsgroupRecord* records, int index, int shift, int value)
{
    if (!ValidRecordIndex(index))
        return;
    // The old interval is cleared before the new one is merged in, and the final mask keeps an
    // oversized value out of the neighbouring bits: 130 is stored as 2.
    const quint32 mask = quint32(kIntervalMask) << shift;
    records[index].flags = (records[index].flags & ~mask) | ((quint32(value) << shift) & mask);
}

// With interval 3, counter 6 is due and counter 7 is not. The "never" value must be tested before
// the modulo, or it would come due whenever the counter is a multiple of it, 0 included.
bool DueEvery(int interval, int counter)
{
    if (interval <= 1)
        return true;
    if (interval == kGroupIntervalNever)
        return false;
    return counter % interval == 0;
}

// An existing file the reader would refuse: larger than it takes, or not readable at all.
bool IsUnreadableListFile(const QString& path)
{
    platform::File file;
    // A missing file is not a refusal, so the first write can create the list. Other open errors
    // count as unreadable.
    if (!file.open(path, platform::File::Mode::Read))
        return file.error() != platform::FileError::NotFound;
    const qint64 length = file.length();
    return length < 0 || length > kMaxSubscribedListBytes;
}

QString AuthorListField(QStringView field)
{
    return field == kEmptyAuthorList ? QString() : field.toString();
}

QStringView AuthorListText(const QString& list)
{
    return list.isEmpty() ? kEmptyAuthorList : QStringView(list);
}

// The bare address of the header's author, or its unfolded "From:" value when that holds none.
QString AuthorOfHeader(QStringView header)
{
    const QString field = TheMailManager().GetHeaderField(header, u"From:");
    const QString value = UnfoldHeaderLines(HeaderFieldValue(field, u"From:"));
    const QString address = ExtractMailAddress(value);
    return address.isEmpty() ? value : address;
}

// Whole comma-separated entries, so that an address that merely ends a listed one (or begins it)
// is not taken for it.
bool AuthorInList(QStringView list, QStringView header)
{
    if (list.isEmpty() || header.isEmpty())
        return false;
    const QString author = AuthorOfHeader(header);
    if (author.isEmpty())
        return false;
    // The lists in NewsReceiveState end with a comma, which yields an empty last entry. It cannot
    // match, because an empty author has already been turned away.
    for (QStringView entry : list.tokenize(u',')) {
        if (entry.compare(author, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

CNewsManeger::CNewsManeger() = default;
CNewsManeger::~CNewsManeger() = default;

CNewsManeger& TheNewsManager()
{
    static CNewsManeger manager;
    return manager;
}

QString GetSubscribedListPath(int accountIndex)
{
    return ListPathIn(accountIndex, u"subsc.lst");
}

QString GetAllGroupsListPath(int accountIndex)
{
    return ListPathIn(accountIndex, u"newsg.lst");
}

QString GetRecentGroupsListPath(int accountIndex)
{
    return ListPathIn(accountIndex, u"recentg.lst");
}

void ClearNewsgroupRecord(NewsgroupRecord& record)
{
    record = NewsgroupRecord();
}

void ParseNewsgroupRecordLine(QStringView line, NewsgroupRecord& record)
{
    ClearNewsgroupRecord(record);
    while (!line.isEmpty() && (line.back() == u'\n' || line.back() == u'\r'))
        line.chop(1);
    std::array<QStringView, 5> fields;
    size_t count = 0;
    for (QStringView token : line.tokenize(u' ', Qt::SkipEmptyParts)) {
        // Fields after the fifth are dropped, and the line still counts as having five.
        if (count == fields.size())
            break;
        fields[count++] = token;
    }
    if (count != 3 && count != 5)
        return;
    record.name = fields[0].toString();
    record.nextArticle = StringToInt64(fields[1]);
    record.flags = quint32(StringToInt64(fields[2]));
    if (count == 5) {
        record.watchAuthors = AuthorListField(fields[3]);
        record.ignoreAuthors = AuthorListField(fields[4]);
    }
}

// Fields are parted by single blanks without quoting, so a name or author list must not contain a
// blank. A cleared record becomes " 0 0 X X", which reads back as four fields and so as a cleared
// record again, keeping its place in the list.
QString FormatNewsgroupRecordLine(const NewsgroupRecord& record)
{
    return record.name + u' ' + QString::number(record.nextArticle) + u' ' + QString::number(record.flags) + u' '
           + AuthorListText(record.watchAuthors).toString() + u' ' + AuthorListText(record.ignoreAuthors).toString()
           + u"\r\n"_s;
}

int CNewsManeger::ReadNewsgroupList(int accountIndex, NewsgroupRecord* records)
{
    // The whole array is cleared, not just the part that gets filled, so it must have room for
    // kMaxNewsgroupRecords and no old entry survives behind the returned count.
    for (int i = 0; i < kMaxNewsgroupRecords; ++i)
        ClearNewsgroupRecord(records[i]);
    const QString path = GetSubscribedListPath(accountIndex);
    if (path.isEmpty())
        return 0;
    // The limit is passed in characters of two bytes: 207872 bytes are 103936 characters.
    const WideBuffer buffer = ReadWholeFileToWideBuffer(path, kMaxSubscribedListBytes / 2, false, true);
    if (!buffer)
        return -1;
    const QStringView text(buffer.data(), buffer.length());
    int count = 0;
    qsizetype start = 0;
    // Stopping at the end of the text means a final line feed adds no record: "a\r\nb\r\n" takes
    // two lines. A blank line in between does use up a slot, and lines beyond the array's size are
    // left out.
    while (start < text.size() && count < kMaxNewsgroupRecords) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        ParseNewsgroupRecordLine(text.sliced(start, end - start), records[count++]);
        start = end + 1;
    }
    return count;
}

void CNewsManeger::WriteNewsgroupList(int accountIndex, const NewsgroupRecord* records, int count)
{
    const QString path = GetSubscribedListPath(accountIndex);
    // This check has to come before the deletion below as well as before the write, since a count
    // of 0 may stem from a failed read.
    if (path.isEmpty() || IsUnreadableListFile(path))
        return;
    count = std::clamp(count, 0, kMaxNewsgroupRecords);
    if (count == 0) {
        DeleteFileQuietly(path);
        return;
    }
    QString text;
    for (int i = 0; i < count; ++i)
        text += FormatNewsgroupRecordLine(records[i]);
    // Counted in bytes, two per character, to match the reader's limit. Returning here leaves the
    // previous file as it was.
    if (text.size() * 2 > kMaxSubscribedListBytes)
        return;
    WriteWideBufferToFile(path, text, false);
}

int FindNewsgroupRecord(const QString& name, const NewsgroupRecord* records, int count)
{
    // Without this test an empty name would match the first cleared record.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < count; ++i) {
        if (records[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool HasGroupFlag(const NewsgroupRecord* records, int index, quint32 mask)
{
    // One matching bit is enough when the mask has several.
    return ValidRecordIndex(index) && (records[index].flags & mask) != 0;
}

void SetGroupFlag(NewsgroupRecord* records, int index, quint32 mask, bool on)
{
    if (!ValidRecordIndex(index))
        return;
    if (on)
        records[index].flags |= mask;
    else
        records[index].flags &= ~mask;
}

bool IsGroupSubscribed(const NewsgroupRecord* records, int index)
{
    return HasGroupFlag(records, index, kGroupSubscribed);
}

bool AnyGroupSubscribed(int count, const NewsgroupRecord* records)
{
    for (int i = 0; i < count && i < kMaxNewsgroupRecords; ++i) {
        if (IsGroupSubscribed(records, i))
            return true;
    }
    return false;
}

int GetPatrolInterval(const NewsgroupRecord* records, int index)
{
    return Interval(records, index, kPatrolIntervalShift);
}

void SetPatrolInterval(NewsgroupRecord* records, int index, int value)
{
    SetInterval(records, index, kPatrolIntervalShift, value);
}

int GetPeriodicInterval(const NewsgroupRecord* records, int index)
{
    return Interval(records, index, kPeriodicIntervalShift);
}

void SetPeriodicInterval(NewsgroupRecord* records, int index, int value)
{
    SetInterval(records, index, kPeriodicIntervalShift, value);
}

// A patrol is tested first, so its interval decides if both flags are set. In a receive that is
// neither patrol nor periodic, each group is due. An index out of range reads as interval 0 and is
// therefore due too.
bool CNewsManeger::IsGroupDueThisRound(const NewsgroupRecord* records, int index) const
{
    if (PatrolReceiveFlag.load())
        return DueEvery(GetPatrolInterval(records, index), PatrolCount.load());
    if (TourReceiveFlag.load())
        return DueEvery(GetPeriodicInterval(records, index), PeriodicCount.load());
    return true;
}

void MoveNewsgroupRecordUp(NewsgroupRecord* records, int count, int index)
{
    if (index > 0 && index < count && index < kMaxNewsgroupRecords)
        std::swap(records[index], records[index - 1]);
}

void MoveNewsgroupRecordDown(NewsgroupRecord* records, int count, int index)
{
    if (index >= 0 && index + 1 < count && index + 1 < kMaxNewsgroupRecords)
        std::swap(records[index], records[index + 1]);
}

// Names "a", "", "b" become "a", "b", "" and the result is 2. The nameless records stay in the
// array behind the returned count, so the caller must go on with that count.
int CompactNewsgroupRecords(NewsgroupRecord* records, int count)
{
    NewsgroupRecord* end = std::stable_partition(records, records + std::clamp(count, 0, kMaxNewsgroupRecords),
                                                 [](const NewsgroupRecord& record) { return !record.name.isEmpty(); });
    return int(end - records);
}

// Unlike FindNewsgroupRecord, this compares case-sensitively, and it goes on past an unsubscribed
// record of the same name. The file is read anew on each call; an unreadable one gives -1, the
// loop does not run and the answer is 0.
int CNewsManeger::IsNewsgroupInList(int accountIndex, const QString& name)
{
    NewsgroupRecords records;
    const int count = ReadNewsgroupList(accountIndex, records.data());
    for (int i = 0; i < count; ++i) {
        if (records[size_t(i)].name == name && IsGroupSubscribed(records.data(), i))
            return 1;
    }
    return 0;
}

void CNewsManeger::MarkGroupBodiesPending(int accountIndex, const QString& folderPath)
{
    if (!TheAccountManager().HasAccountFlag(accountIndex, kFlagNews) || !EnThreadProperty)
        return;
    NewsViewServices& views = NewsViews();
    // The group name is taken from the folder's title, then the path is rebuilt from it and
    // compared. A folder elsewhere that merely has the same title as a group is thereby left
    // alone.
    const QString group = GetPathFileTitle(folderPath);
    if (group.isEmpty() || !views.FolderTreeExists()
        || folderPath.compare(views.MakeNewsGroupFolderPath(accountIndex, group), Qt::CaseInsensitive) != 0
        || !views.FolderExists(folderPath))
        return;
    // Held to the end of the function, so the published array cannot be swapped under the lookup
    // by code that takes the same lock, and the read, change and write of the file form one step.
    CCriticSec lock(NewsgroupListLock);
    NewsReceiveState& state = ReceiveState(accountIndex);
    // While a receive has its records published, the mark goes into that array and listChanged
    // reports it; the file is not touched. The return also applies when the group is not found
    // there.
    if (state.records && state.count > 0) {
        const int index = FindNewsgroupRecord(group, state.records, state.count);
        if (index >= 0) {
            SetGroupFlag(state.records, index, kGroupBodiesPending, true);
            state.listChanged = true;
        }
        return;
    }
    NewsgroupRecords records;
    const int count = ReadNewsgroupList(accountIndex, records.data());
    // After a failed read count is -1, so the search finds nothing and the function returns before
    // the write.
    const int index = FindNewsgroupRecord(group, records.data(), count);
    if (index < 0)
        return;
    SetGroupFlag(records.data(), index, kGroupBodiesPending, true);
    WriteNewsgroupList(accountIndex, records.data(), count);
}

// The range test comes first because ReceiveState indexes its array unchecked.
bool IsAuthorWatched(int accountIndex, QStringView header)
{
    return accountIndex >= 0 && accountIndex < kMaxAccounts
           && AuthorInList(TheNewsManager().ReceiveState(accountIndex).watchAuthors, header);
}

bool IsAuthorIgnored(int accountIndex, QStringView header)
{
    return accountIndex >= 0 && accountIndex < kMaxAccounts
           && AuthorInList(TheNewsManager().ReceiveState(accountIndex).ignoreAuthors, header);
}

QString GetNewGroupsStartDate(int accountIndex, const QString& storedDate)
{
    (void)accountIndex;
    if (!storedDate.isEmpty())
        return storedDate;
    // addYears falls back to the last valid day, so 29 February becomes 28 February of the year
    // before.
    return platform::CurrentLocalDateTime().date().addYears(-1).toString(u"yyyyMMdd"_s);
}
