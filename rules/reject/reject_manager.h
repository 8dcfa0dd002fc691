#pragma once
// The reject list and the spam list: one entry record, one list-file format and one test of an
// entry against a message's five filter values, shared by both lists. The reject list (this
// file) deletes matching mail on the server before it is received and keeps a log of what it
// deleted; the spam list (spam_manager.h) stores matching mail in the trash.

#include <QString>
#include <QStringView>

#include <array>
#include <memory>

// The items an entry tests: From, To, Subject, X-Mailer, and Received (reject list) or the body
// (spam list).
enum SpamRuleItem : int {
    SpamItemFrom = 0,
    SpamItemTo = 1,
    SpamItemSubject = 2,
    SpamItemMailer = 3,
    SpamItemLast = 4,
    SpamItemCount = 5,
};

// A list holds at most this many entries; a longer file keeps its first lines.
constexpr int kMaxListEntries = 3000;
// Characters of a list file read at most.
constexpr qsizetype kMaxListFileChars = 769024;
// An entry text entered in an add dialog is at most this long.
constexpr int kMaxEntryTextLength = 200;

inline constexpr char16_t kRejectListFileName[] = u"rejectm.lst";
inline constexpr char16_t kSpamListFileName[] = u"spam.lst";
inline constexpr char16_t kRejectLogFileName[] = u"rejectm.mbx";
// What follows each header part in the reject log; the import splits the log at its tail.
inline constexpr char16_t kRejectLogEntryEnd[] = u"\r\n\r\n.\r\n";
inline constexpr char16_t kRejectLogSeparator[] = u"\r\n.\r\n";

// One entry of either list.
struct SpamRule {
    int item = 0;
    QString text;
    int hitCount = 0;
};

// The entries of a list, as both managers keep them.
struct SpamRuleList {
    std::unique_ptr<SpamRule[]> entries;  // null when empty
    int count = 0;

    void Reset(int n);
    void Append(const SpamRule& rule);
    void RemoveAt(int index);
    bool InUse() const { return count > 0; }
};

// Reads a list file into the list (emptied first): UTF-16LE, one "item TAB text TAB count" a line.
// A missing or unreadable file gives an empty list. A line that is not of that form is skipped with
// a log line; a file that had such lines is kept aside as "<file>.bad" so that the next save loses
// nothing of it.
void ReadSpamRuleFile(const QString& path, SpamRuleList* list);
// Writes the list in the same form, or deletes the file when the list is empty. False on failure.
bool WriteSpamRuleFile(const QString& path, const SpamRuleList& list);
// The index of the first entry that matches the values (the body in the fifth place for the spam
// list), its hit count raised; -1 when none matches.
int MatchFirstEntry(SpamRuleList& list, const std::array<QString, SpamItemCount>& values);

class CRejectManager {
public:
    virtual ~CRejectManager() = default;

    void LoadList();
    bool SaveList();
    void ResetEntries(int n);
    // One entry against the five values: From, To, Subject, X-Mailer and Received (or the body).
    static bool MatchEntry(int item, const QString& text, const std::array<QString, SpamItemCount>& values);
    // True when the header matches an entry (the mail is deleted on the server); logText (when
    // given) gets the entry for the reject log.
    bool FilterServerMessages(const QString& headerText, QString* logText);
    void AppendToLog(const QString& text);
    // Opens the log as text; false (with a beep) when there is no log or nothing to open it with.
    bool ShowLog();
    // Stores every logged mail in the current account's trash; the number stored, -1 (with a
    // beep) when there is no log.
    int ImportLogToTrash();

    QString ListPath() const;
    static QString LogPath();

    SpamRuleList list;
};

CRejectManager& TheRejectManager();

// True when the reject list runs for the job: RejectMode 0, or RejectMode 1 and the job's server
// filter allows it now; and the list in use.
bool IsRejectActive(bool filterScheduledNow);

// The program that shows the reject log as text; empty (the default) for the desktop's handler of
// plain text. Returns the previous one.
QString SetRejectLogViewer(const QString& program);

// The largest log size in characters for a RejectLogFileMaxKb value.
qsizetype RejectLogMaxChars(int maxKb);
