#pragma once
// The query: stored messages of one folder at a time matched against a search text or a
// condition string ("{s=...} and {b=...}"), under date, read-state and mark limits, into at most
// 1000 results for the result window. The engine holds no widget: it reads a folder's records
// from its status and index texts, takes message texts in place from the query cache and matches
// them with the program's find engine. The walk over the folders of a range is the caller's.

#include "mail/message_list_records.h"

#include <QString>
#include <QStringView>

#include <array>
#include <span>
#include <vector>

class CFindReplaceManegerA;

// The result list's capacity.
inline constexpr int kQueryResultSlots = 1000;
// Terms a condition string may hold.
inline constexpr int kQueryTermSlots = 5;
// The mark index that passes any mark.
inline constexpr int kQueryAnyMark = 8;
// The longest search text the query takes.
inline constexpr int kQueryTextLimit = 80;

// What is searched ([Mailer] FindPlace).
enum QueryPlace : int {
    QueryPlaceWhole = 0,
    QueryPlaceBody = 1,
    QueryPlaceHeader = 2,
    QueryPlaceSubject = 3,
    QueryPlaceSender = 4,
    QueryPlaceRecipient = 5,
    QueryPlaceCondition = 6,
};
inline constexpr int kQueryPlaceCount = 7;

// Where ([Mailer] FindArea).
enum QueryRange : int {
    QueryRangeFolder = 0,
    QueryRangeSubfolders = 1,
    QueryRangeAccount = 2,
    QueryRangeAllAccounts = 3,
};
inline constexpr int kQueryRangeCount = 4;

// Term kinds of a condition string; a kind is also the place that the term searches.
enum QueryTermKind : int {
    QueryTermBody = 1,
    QueryTermHeader = 2,
    QueryTermSubject = 3,
    QueryTermSender = 4,
    QueryTermRecipient = 5,
};
inline constexpr int kQueryJoinerAnd = 1;
inline constexpr int kQueryJoinerOr = 0;

// The opener of a term kind ("{b=" for the body) and the kind of an opener's letter (0: none).
QStringView QueryTermOpener(int kind);
int QueryTermKindOfLetter(QChar letter);

// The terms of a condition string: texts, joiners (joiners[i] joins term i and i + 1) and kinds;
// returns the number of terms, 0 when the string is not valid. With uniform joiners the terms are
// reordered subject, sender, recipient, body, header, one of each kind.
int ParseQueryConditionString(QStringView condition, std::span<QString, kQueryTermSlots> texts,
                              std::span<int, kQueryTermSlots> joiners, std::span<int, kQueryTermSlots> kinds);

// The record limits of a query, read from the settings.
struct QueryLimits {
    bool startOn = false;
    qint64 start = 0;
    bool endOn = false;
    qint64 end = 0;
    bool unreadOnly = false;
    bool readOnly = false;
    bool markOn = false;
    int markIndex = 0;

    static QueryLimits FromSettings();
};
bool PassesQueryFilters(const MessageListRecord& record, const QueryLimits& limits);

struct QueryResultRecord {
    quint8 valid = 0;
    QString folder;  // the folder's status-file path
    int index = 0;   // the message's place in the folder when it was found
    quint32 offset = 0;
    quint32 length = 0;
    QString subject;
    QString from;
    QString address;
    qint64 time = -1;
    quint8 attachment = 0;
    quint8 read = 0;
    quint8 spare = 0;
    // The found message's id: a result names a place in a folder, and the folder may have changed
    // since (a receive, a compaction, a move); the id tells whether that place still holds it.
    QString messageId;
};

// The five texts of a result's row.
struct QueryResultTexts {
    QString subject;
    QString sender;
    QString date;
    QString folder;
    QString account;
};

// What the query asks between messages: whether to stop (Esc or the stop button; the asking may
// let waiting events run), and the hit count of the progress window.
class QueryProgress {
public:
    virtual ~QueryProgress() = default;
    virtual bool StopRequested() = 0;
    virtual void AddFoundCount(int n) = 0;
};

// Set while command 33734 runs; the result window keeps the engine while it is set.
extern int QueryRunningFlag;
// Set when Esc or the stop button ended a query: the next Esc in the result window only clears it.
extern int QueryStoppedFlag;

class CQueryManeger {
public:
    explicit CQueryManeger(const CFindReplaceManegerA& finder);
    virtual ~CQueryManeger();
    CQueryManeger(const CQueryManeger&) = delete;
    CQueryManeger& operator=(const CQueryManeger&) = delete;

    void Reset();

    // Searches one folder's stored messages (every one of them, however many the folder holds)
    // and adds the hits; returns their number. *full is set when the results filled up, *aborted
    // when the progress asked to stop. A folder whose files cannot be read adds nothing.
    int QueryFolder(const QString& folder, const QString& query, int direction, bool caseSensitive, bool* full,
                    bool* aborted, QueryProgress* progress);
    // The same over the records of the folder that the message list shows, in item order.
    int QueryShownFolder(const QString& folder, std::span<const MessageListRecord> items, const QString& query,
                         int direction, bool caseSensitive, bool* full, bool* aborted, QueryProgress* progress);

    // One record against the search text at the place (the record limits first). With
    // EnFastQuery on, MatchRecordFast: the message text is matched in place in the preloaded
    // window, and read only when it lies outside.
    bool MatchRecord(const QString& folder, std::span<const MessageListRecord> items, int n, QStringView text,
                     int place) const;
    bool MatchRecordFast(const QString& folder, std::span<const MessageListRecord> items, int n, QStringView text,
                         int place) const;
    // One record against parsed condition terms; "or" binds tighter than "and".
    bool MatchConditionTerms(const QString& folder, std::span<const MessageListRecord> items, int n, int termCount,
                             std::span<const QString, kQueryTermSlots> texts,
                             std::span<const int, kQueryTermSlots> joiners,
                             std::span<const int, kQueryTermSlots> kinds) const;

    QueryResultRecord MakeResultRecord(const QString& folder, const MessageListRecord& record, int index) const;
    // Each hit takes the next free slot; false when not all fitted.
    bool AddResults(std::span<const QueryResultRecord> hits);

    int ResultCount() const { return count_; }
    // Slot i, or an invalid record outside the results.
    const QueryResultRecord& Result(int i) const;
    QueryResultTexts GetResultTexts(int i) const;
    // Where result i was found: false outside the results.
    bool GetResultLocation(int i, QString* folder, int* index) const;
    // The list's sort order of two results (kinds 0..10); indexes outside the results compare equal.
    int CompareResults(int a, int b, int kind) const;

    const QString& QueryString() const { return query_; }
    int QueryPlaceOfRun() const { return place_; }
    // The record limits of the run; set from the settings by Reset.
    QueryLimits limits;

private:
    // What a match reads of one record: its numbers and status fields, and its texts as views, so
    // that a walk over a folder's index text needs no string of its own per record. The views lie
    // in the index text or in a record's own strings.
    struct RecordFields {
        const MessageListRecord* numbers = nullptr;  // offset, length, time, read, mark
        QStringView subject;
        QStringView from;
        QStringView recipients;  // the whole index line, its appendix included
        QStringView messageId;   // the id field, or the whole id line of the index
    };
    static RecordFields FieldsOf(const MessageListRecord& record);

    bool MatchValue(QStringView value, QStringView text) const;
    // Places 3 to 5 from the record; false for the others.
    bool MatchRecordField(const RecordFields& fields, QStringView text, int place) const;
    // Places 0 to 2 in the message text.
    bool MatchMessageText(QStringView message, QStringView text, int place) const;
    // The record limits first, then the place: its field, or the message text (in place in the
    // preloaded window when fast, else read).
    bool MatchFields(const QString& folder, const RecordFields& fields, QStringView text, int place, bool fast) const;
    bool MatchFieldTerms(const QString& folder, const RecordFields& fields, int termCount,
                         std::span<const QString, kQueryTermSlots> texts, std::span<const int, kQueryTermSlots> joiners,
                         std::span<const int, kQueryTermSlots> kinds) const;
    QueryResultRecord MakeResult(const QString& folder, const RecordFields& fields, int index) const;
    bool NeedsMessageText() const;
    // The one term every hit must match when it is a plain text in an index line (subject,
    // sender, recipient): then the whole index text is searched for it and only the records it
    // lands in are matched. line is -1 when the run has no such term.
    struct LeadTerm {
        QStringView text;
        int line = -1;
    };
    LeadTerm LeadTermOfRun() const;
    int QueryLeadHits(const QString& folder, QStringView index, QStringView status, qsizetype count,
                      const LeadTerm& lead, bool* full, bool* aborted, QueryProgress* progress);
    // Record n of the walk seen in place; false when its message is no longer stored.
    static bool FillFieldsInPlace(std::span<const QStringView, 8> lines, QStringView status, qsizetype n,
                                  MessageListRecord* numbers, RecordFields* fields);
    bool MatchOfRun(const QString& folder, const RecordFields& fields) const;
    // Adds record n as a hit; false when the results are full.
    bool AddHit(const QString& folder, const RecordFields& fields, qsizetype n, bool* full, QueryProgress* progress);
    // The walk over count records; fieldsAt(n) gives record n's fields (asked in order, once
    // each), or null for a record whose message is no longer stored.
    template <typename FieldsAt>
    int WalkRecords(const QString& folder, qsizetype count, FieldsAt fieldsAt, bool* full, bool* aborted,
                    QueryProgress* progress);

    const CFindReplaceManegerA& finder_;
    std::vector<QueryResultRecord> results_;
    int count_ = 0;
    QString query_;
    int place_ = 0;
    bool caseSensitive_ = false;
    // The parsed condition of the run (place 6).
    int termCount_ = 0;
    std::array<QString, kQueryTermSlots> texts_;
    std::array<int, kQueryTermSlots> joiners_{};
    std::array<int, kQueryTermSlots> kinds_{};
};
