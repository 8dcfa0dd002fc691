#pragma once
// What the frame's IMAP4 receive bodies and online operations reach outside the frame: the
// IMAP4 client's calls with the session each runs on, the monitor's queue, and the message list
// and folder tree. The defaults are the real client (a client of its own for the thread receive
// and the chosen-message paths, the monitor's kept session of the account otherwise) and the
// views that are installed; tests replace them to see what the frame asked for.

#include <QByteArray>
#include <QString>
#include <QStringList>

class CComInfo;
class CMainFrame;

// The server and log-on pair an operation uses.
struct ImapLogOnData {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

class ImapFrameSteps {
public:
    virtual ~ImapFrameSteps() = default;

    // ---- Receive bodies: the INBOX received (count only when newCount is given), on a client
    // of its own with the thread's tag prefix (ownClient) or on the monitor's session.
    virtual bool ReceiveInbox(CComInfo* job, bool ownClient, const ImapLogOnData& logOn, int* newCount);
    // The selective receive: the INBOX heads listed into the folder, then the chosen entries
    // carried out; each on a client made for it.
    virtual bool ListInboxForSelection(CComInfo* job, const ImapLogOnData& logOn, const QString& folder);
    virtual bool ReceiveSelected(CComInfo* job, const QStringList& chosen, const ImapLogOnData& logOn);

    // ---- Online operations, on the monitor's session of the job's account
    virtual bool OpenFolder(CComInfo* job, const ImapLogOnData& logOn, const QString& folder, bool& gone);
    virtual bool RereadFolder(CComInfo* job, const ImapLogOnData& logOn, const QString& folder);
    virtual bool RefreshFolderList(CComInfo* job, const ImapLogOnData& logOn);
    virtual bool CreateFolder(CComInfo* job, const ImapLogOnData& logOn, const QString& folder, bool asParent,
                              int& result);
    virtual bool DeleteFolder(CComInfo* job, const ImapLogOnData& logOn, const QString& folder);
    virtual bool RenameFolder(CComInfo* job, const ImapLogOnData& logOn, const QString& oldFolder,
                              const QString& newFolder);
    virtual bool MoveOrCopyMessages(CComInfo* job, const ImapLogOnData& logOn, const QString& sourceFolder,
                                    const QStringList& uids, const QString& targetFolder, bool move);
    virtual bool DeleteMessages(CComInfo* job, const ImapLogOnData& logOn, const QString& folder,
                                const QStringList& uids);
    virtual bool DownloadBodies(CComInfo* job, const ImapLogOnData& logOn, const QString& folder,
                                const QStringList& uids, int placeValue, const QString& placeText);
    virtual bool UpdateFlags(CComInfo* job, const ImapLogOnData& logOn, const QString& folder, const QStringList& uids,
                             int mask, bool add);
    virtual bool Append(CComInfo* job, const ImapLogOnData& logOn, const QString& folder, int mask,
                        const QByteArray& message, int number, int count);
    virtual bool UidSearch(CComInfo* job, const ImapLogOnData& logOn, const QString& folder, const QByteArray& criteria,
                           QByteArray& result);

    // ---- The monitor's queue: an operation asked for while a job runs waits there (1 when it
    // does), and the frame carries out what waits after an operation of its own.
    virtual int QueueBodyDownload(const QString& folder, const QString& uidText, const QString& placeText,
                                  int placeValue);
    virtual int QueueFlagChange(const QString& folder, const QStringList& uids, int mask, bool add);
    virtual int QueueUpload(const QString& folder, const QByteArray& message, int mask, int number, int count,
                            int mode);
    virtual int QueueSearchDelete(const QString& folder, const QByteArray& criteria, bool deleteFound);
    virtual void ProcessPending(CMainFrame& frame);
};
// Returns the previous one; null restores the defaults.
ImapFrameSteps* SetImapFrameSteps(ImapFrameSteps* steps);
ImapFrameSteps& InstalledImapFrameSteps();

// The message list and the folder tree as the IMAP4 operations use them. The defaults reach the
// list's folder and existence and the purge through the installed frame services, count and move
// the folder's messages through the mail store, and do nothing where no view offers the call yet.
class ImapFrameViews {
public:
    virtual ~ImapFrameViews() = default;
    // The ".ctx" path of the folder the message list shows; empty when none.
    virtual QString ListFolderPath();
    virtual bool ListExists();
    // The list's folder holds messages.
    virtual bool ListHasMessages();
    // All messages of the folder copied to its account's trash and deleted from the folder.
    virtual bool MoveAllToTrash(const QString& folder);
    // The folder's deleted entries purged; false on failure.
    virtual bool PurgeDeletedMessages(const QString& folder);
    virtual void RedrawList();
    // The folder's tree item shows its state again.
    virtual void RefreshItemDisplay(const QString& folder) { (void)folder; }
    // The attachments that only deleted entries of the folder referred to are released.
    virtual void ReleaseAttachmentsOfDeletedItems(const QString& folder) { (void)folder; }
};
ImapFrameViews* SetImapFrameViews(ImapFrameViews* views);
ImapFrameViews& InstalledImapFrameViews();

// ---- Shared by the frame's IMAP4 files
// The account's flags as the frame's services report them (0 without services).
int ImapFrameAccountFlags(int accountIndex);
// The current account as the frame's services report it.
int ImapFrameCurrentAccount();
bool IsImapFrameAccount(int accountIndex);
// The IMAP4 account whose folder holds the path, or -1 (also for an empty path).
int ImapAccountOfFrameFolder(const QString& folder);
// The receive server and the slot's log-on pair as stored (either may be empty); false for a
// slot that does not exist.
bool SlotImapLogOn(int accountIndex, ImapLogOnData* logOn);
// The same, an empty user or password completed from the log-on cache or the prompt; false when
// the prompt was cancelled.
bool CachedImapLogOn(int accountIndex, ImapLogOnData* logOn);
// A failed log-on may have been mistyped: the next attempt asks again.
void ForgetImapLogOn(int accountIndex);
void ImapFrameBeep();

// The flag word of WM_USER+102: the mask in the low bits, this bit set to add the flags.
inline constexpr quintptr kImapAddFlagsBit = 0x80000000u;
