#pragma once
// Scheduled sending: per account, the earliest time at which a reserved message falls due, the
// due check of the frame's tick, the next due time of a periodic message, and the due table's
// section of the program data file.

#include "foundation/account_records.h"
#include "platform/messages.h"
#include "transport/sending_info.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <span>

class DataFileWriter;
struct MessageListRecord;

// Posted to the frame with the account FindDueAccount found (wParam): start its reserved send.
constexpr unsigned WM_START_SCHEDULED_SEND = platform::WM_USER + 95;

// Seconds between due checks when RsvIntSec is below 1.
inline constexpr int kDefaultRsvIntSec = 30;
// A missed schedule time is still sent within this many check intervals after a run.
inline constexpr int kRsvMissedIntervals = 3;
// Results of NextDueTime besides a due time.
inline constexpr qint64 kRsvNotYetDue = -2;
inline constexpr qint64 kRsvInvalid = -1;

// The time of the last run that sent a periodic message (0: none this session).
extern qint64 LastPeriodicSendTime;

// The seconds between due checks: RsvIntSec, or the default for a value below 1.
int RsvCheckIntervalSeconds();

class CRsvManager {
public:
    CRsvManager();
    virtual ~CRsvManager() = default;

    // Sets the account's due time when it has none or the new one is earlier.
    void SetDueIfEarlier(int accountIndex, qint64 time);
    // Sets it unconditionally (-1: none).
    void SetDue(int accountIndex, qint64 time);
    qint64 DueTime(int accountIndex) const;
    // The account whose reserved messages are due now, or -1; every RsvIntSec ticks of the frame's
    // one-second timer, while no other job or long frame operation runs.
    int FindDueAccount();

    // The schedule time of the body's block that is due now (>= 0), kRsvNotYetDue, or kRsvInvalid
    // without a valid block; next gets the earliest schedule time after now.
    qint64 NextDueTime(QStringView body, int accountIndex, qint64 now, qint64* next, RsvEntryRecord* record) const;

    // The names of the accounts whose due entry is set and whose box holds a valid reservation,
    // each followed by CR LF; with dropStale, an entry without one is cleared.
    QString ListAccountsWithReservations(bool dropStale);
    // Whether an unread message of the account's reserved-sending box carries a valid
    // reservation (due now or later).
    bool HasValidReservation(int accountIndex) const;

    // The last reserved-send run of the account (0: none this session).
    qint64 LastRunTime(int accountIndex) const;
    void SetLastRunTime(int accountIndex, qint64 time);

    // The data-file section: int32 count, then per set entry (in account order) int32 account
    // index and int64 due time, little-endian. Returns the bytes written or consumed; reading
    // sets only the listed entries.
    qsizetype WriteDueSection(DataFileWriter& out) const;
    qsizetype ReadDueSection(QByteArrayView data);

    // The schedule line of a block: its kind and offsets; the number of valid entries (0: invalid).
    static int ParseScheduleLine(QStringView line, qint32* kind, std::array<qint32, kMaxRsvScheduleEntries>* offsets);

private:
    std::array<qint64, kMaxAccounts> dueTable_;
    std::array<qint64, kMaxAccounts> lastRunTable_{};
};

// The section's length at the start of data, or 0 when its count lies outside 0..50, an index
// is above 49 or an entry runs past the data.
qsizetype ValidateRsvDueSection(QByteArrayView data);

// The reservation of a stored message of the box, by its header and its decoded body: with the
// plain line "X-Korvi-SendReserved: 1" its list time; with a periodic stamp line NextDueTime's
// result (next, record and stamp filled); -1 without either line.
qint64 EvaluateReservation(QStringView header, QStringView body, qint64 listTime, int accountIndex, qint64 now,
                           qint64* next, RsvEntryRecord* record, qint64* stamp);
// Reads message n of a folder for EvaluateReservation: its header part and its decoded body.
bool ReadReservedMessage(const QString& box, const QString& indexText, int n, QString* header, QString* body);
// The sending time of the folder's stored message item (by its list record): with the plain line
// its own time; with a well-formed periodic line (reserved set, due that line's time) what
// NextDueTime makes of the sending-information block at the top of its decoded body (next and
// info filled); -1 otherwise. text gets the whole stored text in every case; the other outs start
// at 0. Any out may be null. Only reads files: the reserved-send worker calls it too.
qint64 ReadReservationInfo(const QString& folder, int item, std::span<const MessageListRecord> items, int accountIndex,
                           qint64 now, int* reserved, qint64* next, RsvEntryRecord* info, QString* text, qint64* due);

// The program's one scheduled-send manager.
CRsvManager& TheRsvManager();
// Makes the due table the owner of its section of the program data file.
void InstallRsvDueDataFileSection();
