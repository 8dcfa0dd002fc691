#pragma once
// What the store of received messages needs from the subsystems above the mail manager, through
// interfaces that they install (tests install fakes): the rules step and the job's account
// (rules and transport), and the folder tree and message list of the mail window (views).
// The store operations themselves are members of CMailManeger (mail_manager.h).

#include <QString>
#include <QStringView>

#include <atomic>

class CComInfo;
struct FolderStoreJob;

// The number of messages waiting to be sent in the current account's waiting folder, as last
// counted; the frame enables its send-waiting command while it is not 0. A store into the
// waiting folder sets it to 1.
extern std::atomic<int> WaitingMessageCount;

// Raised by a receive that brought new mail (CMailManeger::NoteNewMailArrived): the first for the
// frame's new-mail state, the second for its new-mail notice; the frame clears them.
extern std::atomic<int> NewMailArrivedFlag;
extern std::atomic<int> NewMailNoticeFlag;
// Raised with them for the notification-area icon's new-mail picture; the frame clears it when it
// adds or takes away its tray icon.
extern std::atomic<int> TrayNewMailFlag;

// Window message posted to the main frame with a StoredMessageNotice.
constexpr unsigned WM_MESSAGE_STORED = 0x0400 + 73;

// The notice of one message stored from a worker thread: the target folder, the message's status
// record, its index record, the replaced message's id and source folder (re-store context; empty
// when none) and the new message's number in decimal. The frame's handler owns and frees it.
struct StoredMessageNotice {
    static constexpr int kCount = 6;
    QString strings[kCount];
};

// Builds a notice and posts WM_MESSAGE_STORED (wParam: the replaced message's number, -1 none);
// false, with nothing left behind, when there is no frame to post to.
bool PostMessageStored(const QString& folder, const QString& statusRecord, const QString& indexRecord,
                       int replacedNumber, const QString& replacedId, const QString& sourceFolder, int newNumber);

// One message on its way through the rules step.
struct StoreRulesRequest {
    CComInfo* job = nullptr;  // null: the current account, no job
    QStringView header;       // the header part of the text to be stored
    QStringView text;         // the whole text to be stored
    QString defaultFolder;    // the ".ctx" path the caller named
    int storeKind = 0;        // 0 no job's rules, 1 created by the system, 2.. incoming
};

// What the rules step decides: the target folder (empty: the rules drop the message), the mark
// (0-8), the seen value, the thread-state value and the number of the rule that hit (0 none).
struct StoreDecision {
    QString folder;
    int mark = 0;
    int seen = 0;
    int threadState = 0;
    int ruleHit = 0;
};

// The rules step and the job's account, installed by the subsystems that own sorting rules,
// accounts and jobs. Called under MessageFileLock (the decision) or before it (the rest).
class StoreRulesStep {
public:
    virtual ~StoreRulesStep() = default;
    // What the folder files read of the job: its account and outgoing folders, the IMAP key of
    // the message being stored.
    virtual void DescribeJob(const CComInfo* job, FolderStoreJob* view) = 0;
    // The account's default receive-charset setting, -1 for none.
    virtual int ReceiveCharsetOfJob(const CComInfo* job) = 0;
    // True when the folder is the current account's waiting folder ("送信\待ち").
    virtual bool IsCurrentWaitingFolder(const QString& folder) = 0;
    // True when the job's account is a web-board account.
    virtual bool IsWebBoardJob(const CComInfo* job) = 0;
    // New mail arrived for the job: its account is marked as having new mail and the job's sound
    // event, when it has one, is played.
    virtual void NoteNewMail(CComInfo* job) = 0;
    // The sorting rules of the store kind: kind 1 the job account's own-message sorting, kind 0
    // the global rules of the current inbox during a receive, other kinds the job account's rules
    // with the job's seen and mark bits. The decision starts as the default folder, mark 0, new.
    virtual void ApplyRules(const StoreRulesRequest& request, StoreDecision* decision) = 0;
    // For incoming kinds, after the re-store and thread-state steps: the newsgroup's read state,
    // the IMAP flags and the job's folder mapping.
    virtual void FinishIncomingTarget(const StoreRulesRequest& request, StoreDecision* decision) = 0;
};

// Returns the previous one; null: every message goes to its default folder, unmarked and new.
StoreRulesStep* SetStoreRulesStep(StoreRulesStep* step);
// The installed one, or null.
StoreRulesStep* GetStoreRulesStep();

// What the store asks of the mail window beyond the folder files' FolderViews (folder_views.h),
// installed by the window; called only on the interface thread, except NoteFolderModified (which
// drops a list-cache entry) and WarningBeep.
class StoreViewUpdates {
public:
    virtual ~StoreViewUpdates() = default;
    // The list adds (or replaces) the stored message; itemHint -1 for a new one.
    virtual void AppendStoredMessage(const QString& folder, const QString& statusRecord, const QString& indexRecord,
                                     int replacedNumber, const QString& replacedId, const QString& sourceFolder,
                                     int itemHint)
        = 0;
    // Drops the folder's list-cache entry; with markReload the list reloads it when on show.
    virtual void NoteFolderModified(const QString& folder, bool markReload) = 0;
    // The warning beep of a message stored with a transfer encoding the store cannot undo; may
    // be called from any thread.
    virtual void WarningBeep() = 0;
};

// Returns the previous one; null while there is no mail window.
StoreViewUpdates* SetStoreViewUpdates(StoreViewUpdates* views);
// The installed one, or null.
StoreViewUpdates* GetStoreViewUpdates();
