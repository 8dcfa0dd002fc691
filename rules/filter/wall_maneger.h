#pragma once
// One account's server filter: the rule set stored as the thirteenth section of the account
// settings file, and the manager that decides for a message still on the server, from its header
// and size alone, whether it is received, left there unreceived or deleted there, and that keeps
// the daily log of what it deleted.
//
// A receive job filters with a manager of its own, made from the job's copy of the account file,
// on the job's thread: the rules need no lock, and the match options of a rule go to the search
// engine with each call.

#include "rules/sorting/dist_maneger.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

class DataFileWriter;

inline constexpr int MaxWallRules = 100;
// Before each stored rule at least this many bytes must remain; the six trailing words take the
// other figure.
inline constexpr qsizetype WallRuleMinBytes = 36;
inline constexpr qsizetype WallTrailerBytes = 24;

// When the filter runs.
enum WallMode { WallAlways = 0, WallInsideWindow = 1, WallOutsideWindow = 2, WallNever = 3 };
inline constexpr int WallWindowLastMinute = 1439;

// What the filter does with a message.
enum WallAction { WallReceive = 0, WallLeaveOnServer = 1, WallDeleteOnServer = 2 };

// The filter's item 4 is the message size, not the body; its other items are the sorting rules'.
inline constexpr int WallItemSize = 4;
// A size rule's text above this many KB never matches.
inline constexpr qint64 WallSizeRuleMaxKb = 1048576;

// What follows the header part of a message in the daily log.
inline constexpr QStringView WallLogEntryEnd = u"\r\n\r\n.\r\n";
// The daily log: the filter-log folder + prefix + "%y%m%d" + extension.
inline constexpr QStringView WallLogPrefix = u"fi";
inline constexpr QStringView WallLogExtension = u".mbx";

struct WallRule {
    qint32 Enabled = 0;
    qint32 WallAction = WallReceive;
    qint32 Item1 = 0;
    QString Pattern1;
    qint32 Options1 = 0;  // operator bits and the rule's match options
    qint32 Conjunction = DistOneCondition;
    qint32 Item2 = 0;
    QString Pattern2;
    qint32 Options2 = 0;  // operator bits of condition 2
    qint32 Reserved1 = 0;
    QString ActionText;
    qint32 Reserved2 = 0;

    bool operator==(const WallRule&) const = default;
};

struct CWallRuleSet {
    int count = 0;
    std::array<WallRule, MaxWallRules> rules;
    qint32 mode = WallNever;
    qint32 windowStart = 0;
    qint32 windowEnd = WallWindowLastMinute;
    qint32 logDeleted = 1;
    qint32 defaultAction = WallReceive;
    qint32 minimumSizeKb = 0;

    void SetDefaults();

    // The section's length at the start of data, 0 when it is not a whole valid section.
    static qsizetype MeasureSection(QByteArrayView data);
    // Appends the stored form; returns the bytes written.
    qsizetype Write(DataFileWriter& out) const;
    QByteArray Write() const;
    // Fills the set from a section that MeasureSection accepted; returns the bytes consumed.
    qsizetype Read(QByteArrayView data);

    bool HasEnabledRule() const;
    int GetNeededHeaderMask() const;
    bool HasSizeRule() const;
    // Enabled rules and the mode allow running at the injectable clock's time.
    bool IsActiveNow() const;
    // The mode alone allows running now.
    bool IsScheduledNow() const;

    void RemoveRule(int index);
    bool InsertRule(int index, const WallRule& rule);
    void MoveRuleUp(int index);
    void MoveRuleDown(int index);

    bool operator==(const CWallRuleSet&) const = default;
};

class CWallManeger {
public:
    CWallManeger() { ruleSet.SetDefaults(); }
    virtual ~CWallManeger() = default;

    // The action for a message on the server from the header the server sent for it and its size
    // in bytes (0: unknown). logText (when given) gets the header part as the log takes it. A
    // filter that cannot decide receives. accountCharset: the job account's receive charset.
    int FilterServerHeaders(QByteArrayView headerText, qint64 size, int headerMask, QString* logText,
                            int accountCharset = -1) const;
    // With logging on, appends a non-empty entry to today's log.
    void AppendDeletedToLog(const QString& text) const;

    // One text condition; the operator's negation is the caller's.
    static bool MatchCondition(int item, const QString& pattern, const ParsedMessageRecord& record,
                               const DistExtraHeaders& extra, int optionBits, const QString& headerPart, bool equals);
    // size at or above (lowerBound) or at or below the rule's KB; never for size 0.
    static bool TestSize(qint64 size, const QString& pattern, bool lowerBound);
    // Today's log file by the injectable clock.
    static QString GetDailyLogPath();

    CWallRuleSet ruleSet;
};
