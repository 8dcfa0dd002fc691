#pragma once
// The newsgroup lists of a news account, in its account folder: the groups the user subscribed
// to with the reception state of each ("subsc.lst"), all groups of the server as it listed them
// ("newsg.lst") and the groups created since a date ("recentg.lst"). CNewsManeger owns the
// format of the subscribed list and the state a running news receive shares with the interface
// thread (NewsReceiveState).

#include "foundation/account_records.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <atomic>

// The most records a subscribed list holds.
inline constexpr int kMaxNewsgroupRecords = 201;
// A subscribed list file larger than this is not read.
inline constexpr qint64 kMaxSubscribedListBytes = 207872;
// The group-list files are read whole up to this many bytes.
inline constexpr qint64 kMaxGroupListFileBytes = 10485760;

// Flag bits of a record; bits 16-22 hold the patrol interval, bits 24-30 the periodic interval.
inline constexpr quint32 kGroupSubscribed = 0x1;
inline constexpr quint32 kGroupHeadersOnly = 0x2;
inline constexpr quint32 kGroupBodiesPending = 0x4;
// An interval of 0 or 1 is due every receive, this one never.
inline constexpr int kGroupIntervalNever = 120;

struct NewsgroupRecord {
    QString name;  // empty for a line that did not parse
    // Where the next reception starts; 0: never received. Stored as the decimal it is: a server
    // may number articles up to 2^63 - 1.
    qint64 nextArticle = 0;
    quint32 flags = 0;
    QString watchAuthors;   // comma-separated addresses fetched whole in headers-only groups
    QString ignoreAuthors;  // comma-separated addresses left out of body fetches
};
using NewsgroupRecords = std::array<NewsgroupRecord, kMaxNewsgroupRecords>;

// One account's share of the state a news receive publishes. records and count are written
// under NewsgroupListLock; the rest only by that account's receive.
struct NewsReceiveState {
    NewsgroupRecord* records = nullptr;
    int count = 0;
    std::atomic<bool> listChanged{false};
    bool headersOnly = false;
    std::atomic<bool> forcedHeadersOnly{false};
    QString watchAuthors;  // the current group's list with one ',' appended when not empty
    QString ignoreAuthors;
};

class CNewsManeger {
public:
    CNewsManeger();
    virtual ~CNewsManeger();
    CNewsManeger(const CNewsManeger&) = delete;
    CNewsManeger& operator=(const CNewsManeger&) = delete;

    // Fills records (kMaxNewsgroupRecords of them) from the account's subscribed list; the number
    // of lines taken (malformed lines count as cleared records). 0 when the account has no folder,
    // the file is missing or empty. -1 when the file exists but cannot be read (too large, a read
    // error): a caller must then not write the list back, or every subscription would be lost.
    int ReadNewsgroupList(int accountIndex, NewsgroupRecord* records);
    // Replaces the file with the records' lines (at most kMaxNewsgroupRecords); a count of 0
    // deletes it. A file that ReadNewsgroupList reports as unreadable is neither replaced nor
    // deleted, and lines too long together to be read back are not written.
    void WriteNewsgroupList(int accountIndex, const NewsgroupRecord* records, int count);
    // Whether the group is received in the running receive (patrol, periodic or any other).
    bool IsGroupDueThisRound(const NewsgroupRecord* records, int index) const;
    // The subscribed list holds a subscribed record of exactly that name.
    int IsNewsgroupInList(int accountIndex, const QString& name);
    // The message list marked articles of a group folder for body reception.
    void MarkGroupBodiesPending(int accountIndex, const QString& folderPath);

    NewsReceiveState& ReceiveState(int accountIndex) { return state_[size_t(accountIndex)]; }

private:
    std::array<NewsReceiveState, kMaxAccounts> state_;
};

// The one news-list manager.
CNewsManeger& TheNewsManager();

// The account folder followed by "subsc.lst", "newsg.lst" or "recentg.lst"; empty when the
// account has no folder.
QString GetSubscribedListPath(int accountIndex);
QString GetAllGroupsListPath(int accountIndex);
QString GetRecentGroupsListPath(int accountIndex);

// One line of subsc.lst (without or with its CR LF) into the record, which is cleared first.
void ParseNewsgroupRecordLine(QStringView line, NewsgroupRecord& record);
// The record's line with CR LF ("X" for an empty author list).
QString FormatNewsgroupRecordLine(const NewsgroupRecord& record);
void ClearNewsgroupRecord(NewsgroupRecord& record);
// The first record whose name equals name ignoring case, or -1 (also for an empty name or count).
int FindNewsgroupRecord(const QString& name, const NewsgroupRecord* records, int count);
// Indexes of kMaxNewsgroupRecords or more give false / change nothing.
bool HasGroupFlag(const NewsgroupRecord* records, int index, quint32 mask);
void SetGroupFlag(NewsgroupRecord* records, int index, quint32 mask, bool on);
bool IsGroupSubscribed(const NewsgroupRecord* records, int index);
bool AnyGroupSubscribed(int count, const NewsgroupRecord* records);
int GetPatrolInterval(const NewsgroupRecord* records, int index);
void SetPatrolInterval(NewsgroupRecord* records, int index, int value);
int GetPeriodicInterval(const NewsgroupRecord* records, int index);
void SetPeriodicInterval(NewsgroupRecord* records, int index, int value);
// Swap with the neighbour above / below; nothing at the ends or out of range.
void MoveNewsgroupRecordUp(NewsgroupRecord* records, int count, int index);
void MoveNewsgroupRecordDown(NewsgroupRecord* records, int count, int index);
// Moves the records with a name to the front in their order; their number.
int CompactNewsgroupRecords(NewsgroupRecord* records, int count);
// Whether the header's author is in the current group's watch / ignore list of the account's
// NewsReceiveState: whole entries, ignoring case.
bool IsAuthorWatched(int accountIndex, QStringView header);
bool IsAuthorIgnored(int accountIndex, QStringView header);
// The stored date, or when empty the date one year before today; "%Y%m%d".
QString GetNewGroupsStartDate(int accountIndex, const QString& storedDate);
