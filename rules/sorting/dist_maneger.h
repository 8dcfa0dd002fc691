#pragma once
// One account's sorting rules: the store (read from and written to the first section of the
// account settings file, byte for byte) and the matcher that tells where a message goes, which
// mark and sound it gets and what the receiver does with it on the server.
//
// One global store holds the current account's rules and is touched only on the interface
// thread; every send or receive job gets a store of its own, made from the job's copy of the
// account file, so a worker thread never sees the global one. The match options of a rule live
// in the store that matches it and go to the search engine with each call.

#include "editor/search/text_match.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>

struct ParsedMessageRecord;

// The three rule sets, kept in the high half of a rule's state word.
enum DistRuleSet { DistSetReceive = 0, DistSetSend = 1, DistSetLocal = 2 };

// The most rules one account holds, over all three sets.
inline constexpr int MaxDistRules = 500;
// The rule fields after the state word: six int32 words besides it, 28 bytes with it.
inline constexpr qsizetype DistRuleIntBytes = 28;
// Another account's settings file is read for its rules only up to this size; its rewrite may
// grow by at most the spare.
inline constexpr qsizetype DistAccountFileMaxBytes = 204800;
inline constexpr qsizetype DistAccountFileSpareBytes = 30720;
// The account slots the folder fix-ups look through.
inline constexpr int DistAccountSlots = 50;

// Header items a condition tests.
enum DistItem {
    DistItemFrom = 0,
    DistItemSubject = 1,
    DistItemTo = 2,
    DistItemCc = 3,
    DistItemBody = 4,
    DistItemErrorsTo = 5,  // 5..19: the extra header values, index item - 5
    DistItemCustom1 = 15,
    DistItemCustom5 = 19,
    DistItemHeader = 20,
    DistItemSenderGroup = 21,
    DistItemToGroup = 22,
};
inline constexpr int DistFirstExtraItem = DistItemErrorsTo;
inline constexpr int DistExtraItemCount = 15;

// Option bits of a condition: the five match options (kept in Options1 only) and the operator.
inline constexpr int DistOptionCase = 0x01;
inline constexpr int DistOptionWholeWord = 0x02;
inline constexpr int DistOptionKeywords = 0x04;
inline constexpr int DistOptionRegex = 0x08;
inline constexpr int DistOptionWidthsAlike = 0x10;
inline constexpr int DistMatchOptionMask = 0xFF;
inline constexpr int DistOperatorNotContains = 0x100;
inline constexpr int DistOperatorEquals = 0x200;
inline constexpr int DistOperatorNotEquals = 0x400;

// Conjunction of a rule's two conditions.
enum DistConjunction { DistOneCondition = 0, DistAnd = 1, DistOr = 2 };

// Bits of a rule's action word.
inline constexpr int DistActionMarkMask = 0x000F;   // mark number 1..8, 0 none
inline constexpr int DistActionSoundMask = 0x0FF0;  // sound number << 4, 0 none
inline constexpr int DistActionSoundShift = 4;
inline constexpr int DistActionLeaveOnServer = 0x1000;
inline constexpr int DistActionDeleteOnServer = 0x2000;
inline constexpr int DistActionMarkRead = 0x4000;
inline constexpr int DistActionNoNewMailIcon = 0x8000;
inline constexpr int DistActionFlagMask = 0xF000;

struct DistRule {
    qint32 StateWord = 0;  // low half 1 enabled; high half the rule set
    QString TargetFolder;  // ".ctx" path, empty when the rule does not move
    qint32 Item1 = 0;
    QString Pattern1;
    qint32 Options1 = 0;
    qint32 Conjunction = DistOneCondition;
    qint32 Item2 = 0;
    QString Pattern2;
    qint32 Options2 = 0;
    qint32 Action = 0;

    bool operator==(const DistRule&) const = default;
};

// The extra header values of items 5..19, index item - 5.
using DistExtraHeaders = std::array<QString, DistExtraItemCount>;

// What ApplyDistRules tells its caller besides the target folder.
struct DistResult {
    QString folder;       // empty: no move
    int mark = 0;         // 1..8, 0 none
    int sound = 0;        // sound list entry + 1, 0 none
    int actionFlags = 0;  // DistActionFlagMask bits
    int ruleHit = 0;      // index + 1 of the first matching rule, 0 none
};

// The pieces of a condition that the server filter's matcher shares.
// The search switches a rule's five match option bits give, for one call.
FindOptions RuleMatchOptions(int optionBits);
// A rule's text against one item value: an empty value never matches; with no match option the
// first case-blind occurrence (equals: and as long as the value), else the search engine with the
// options of this call.
bool MatchRuleValue(QString value, const QString& pattern, int optionBits, bool equals);
// Does-not-equal is the negation of equals, as does-not-contain is of contains.
bool RuleWantsWholeValue(int operatorBits);
bool RuleIsNegated(int operatorBits);
// To and Cc entries as items 2 and 3 see them.
QString JoinAddressEntries(const QString* entries, int count);
// The value of items 0..20 (To without a newsgroup); any other item is the body.
QString RuleItemValue(int item, const ParsedMessageRecord& record, const DistExtraHeaders& extra,
                      const QString& headerPart);

class FolderIndexText;

class CDistManeger {
public:
    virtual ~CDistManeger() = default;

    void ClearRules();
    // Fills the store from a section validated before; returns the section's length in bytes.
    qsizetype ReadRules(QByteArrayView section);
    // The section of this store.
    QByteArray WriteRules() const;
    static QByteArray WriteRuleArray(int count, const DistRule* rules);
    // 0 when the section is invalid (count above 500, a rule running past the data), else its length.
    static qsizetype MeasureSection(QByteArrayView data);
    // At least 4 bytes and a count of at most 500.
    static bool CheckSectionHead(QByteArrayView data);

    bool IsRuleActive(int set, int index) const;
    int GetNeededHeaderMask(int set) const;

    // The target folder and the rest of the decision for one message (its whole text).
    DistResult ApplyDistRules(int set, const QString& messageText, int headerMask);
    // The same for message number of a folder (its index read once for the run); messageText,
    // when given, gets the text read (empty when no rule of the set is active).
    DistResult ApplyRulesToStoredMessage(int set, const QString& folder, const FolderIndexText& index, int number,
                                         int headerMask, QString* messageText = nullptr);

    // One condition; the operator's negation is the caller's.
    bool MatchCondition(int item, const QString& pattern, const ParsedMessageRecord& record,
                        const DistExtraHeaders& extra, int optionBits, const QString& headerPart, bool equals);

    // The rule's five option bits become this store's match options for one match; the options
    // as they were come back through *previous and are put back by RestoreRuleMatchOptions.
    void SetRuleMatchOptions(int optionBits, FindOptions* previous);
    void RestoreRuleMatchOptions(const FindOptions& previous);

    bool IsFolderUsedByRules(const QString& folderPath) const;
    void RenameRuleTargets(const QString& oldPath, const QString& newPath);

    // Rule-array operations of the rule page.
    static bool InsertRule(DistRule* rules, int* count, int index, const DistRule& rule);
    static void RemoveRule(DistRule* rules, int* count, int index);
    static void MoveRuleUp(DistRule* rules, int count, int index);
    static void MoveRuleDown(DistRule* rules, int count, int index);

    // Another account's first section, in its korvi.acd; 0 when nothing was read.
    static qsizetype ReadRulesOfAccount(int account, int* count, DistRule* rules);
    static bool WriteRulesOfAccount(int account, int count, const DistRule* rules);

    int count = 0;
    std::array<DistRule, MaxDistRules> rules;
    QString CurrentNewsgroup;

private:
    FindOptions matchOptions_;
};

// The current account's rules; interface thread only.
CDistManeger& GlobalDistManeger();

// The address book's groups, which the items 21 and 22 test. The address book installs it; without
// one every address is in no group.
class DistAddressGroups {
public:
    virtual ~DistAddressGroups() = default;
    // The group of a bare address or display string; empty when it is in none.
    virtual QString GroupOfAddress(const QString& address) const = 0;
};
// Returns the previous one; null: no groups.
DistAddressGroups* SetDistAddressGroups(DistAddressGroups* groups);

// Makes the account settings file measure its sorting-rule section with MeasureSection and its
// server-filter section with the filter's own measure. Called
// once at start-up, before the first account file is read; idempotent.
void InstallRuleBlockMeasure();
