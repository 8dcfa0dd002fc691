#pragma once
// The services that the mail manager's job state and store notices ask of the subsystems above
// it: the account table, the job object and the ring of recently received messages (transport),
// the main window (shell), the message list (views) and the rules. Each higher subsystem installs
// its implementation at start-up; tests install fakes. Nothing here includes a header of a higher
// subsystem: a job is passed as an opaque CComInfo pointer that transport reads for us.
//
// Without an installed implementation the mail manager behaves as if the service were absent: no
// account is IMAP, nothing is recorded for the new-mail pop-up, no window is shown.

#include <QList>
#include <QString>
#include <QStringView>

class CComInfo;

// The account table, the jobs and the ring of recently received messages of transport.
class MailTransportServices {
public:
    virtual ~MailTransportServices() = default;
    // The From text ("name <address>") of the active account.
    virtual QString MakeFromAddress() = 0;
    virtual bool IsAccountSlotInUse(int accountIndex) = 0;

    // The ring of recently received messages (the new-mail pop-up reads it). The mail manager
    // calls these under NewMailListLock.
    virtual void AddReceivedMessageRecord(const QString& sender, const QString& subject, const QString& folder,
                                          int number, const QString& messageId)
        = 0;
    virtual void ResetReceivedMessageRecords(bool clearStrings) = 0;

    // Folders and accounts: the account that owns a folder (-1 none), whether an account is an
    // IMAP account and its flag word, whether a folder is a remote folder of an IMAP account and
    // whether that remote folder can be selected on the server.
    virtual int AccountIndexOfFolder(const QString& folder) = 0;
    virtual bool IsImapAccount(int accountIndex) = 0;
    virtual int AccountFlags(int accountIndex) = 0;
    virtual bool IsRemoteImapFolder(const QString& folder) = 0;
    virtual bool IsSelectableImapFolder(const QString& folder) = 0;
    // Uploads a composed message into a remote IMAP folder; the upload's result.
    virtual int UploadMessageToImapFolder(CComInfo* job, const QString& text, const QString& folder) = 0;

    // The job: its account's kind, the IMAP flags of the message on the server, the mark number
    // its rules asked for, the folder it receives into, the server-move switch and the folder it
    // remembers for a move on the server, its spam switch and spam-mark text.
    virtual bool IsNewsOrBoardJob(const CComInfo* job) = 0;
    virtual bool IsImapJob(const CComInfo* job) = 0;
    virtual int ImapServerFlags(const CComInfo* job) = 0;
    virtual void SetImapFlagChanges(CComInfo* job, int changeWord) = 0;
    virtual int JobMarkNumber(const CComInfo* job) = 0;
    virtual QString JobReceiveFolder(const CComInfo* job) = 0;
    virtual bool ServerMoveOn(const CComInfo* job) = 0;
    virtual void SetServerMoveFolder(CComInfo* job, const QString& folder) = 0;
    virtual bool SpamSwitchOn(const CComInfo* job) = 0;
    virtual QString SpamMarkText(const CComInfo* job) = 0;
};

// What a worker thread hands to the main window to save a composed message into a remote IMAP
// folder; the window writes the upload's result.
struct RemoteFolderSaveRequest {
    CComInfo* job = nullptr;
    QString text;
    QString folder;
    int result = 0;
};

// The main window.
class MailFrameServices {
public:
    virtual ~MailFrameServices() = default;
    // A receive of the periodic timer or a receive tour over several accounts is running.
    virtual bool TimedReceiveRunning() = 0;
    // The queued auto-forwards of a timed receive are being sent.
    virtual bool AutoForwardSending() = 0;
    // Runs the upload on the interface thread and waits for it (called from worker threads).
    virtual void SaveMessageToRemoteFolder(RemoteFolderSaveRequest* request) = 0;
    // Deletes the server's copies of a composition in a remote IMAP folder.
    virtual void DeleteRemoteCopiesById(const QString& folder, const QString& compositionId) = 0;
};

// The message list of the mail window, beyond what the folder files ask of it (folder_views.h).
// Called on the interface thread only.
class MailListServices {
public:
    virtual ~MailListServices() = default;
    // The folder's status file changed under the list.
    virtual void FolderChanged(const QString& folder) = 0;
    // The list shows the folder: its message count is refreshed.
    virtual void RefreshMessageCount(const QString& folder) = 0;
    // The read byte of item n of the folder on show.
    virtual bool IsItemRead(int n) = 0;
    // Deletes the messages of the folder (listFlag as the caller passes it) and, when the list
    // shows that folder, shows it again.
    virtual void DeleteMessages(const QString& folder, const QList<int>& numbers, int listFlag) = 0;
};

// The sorting side: the spam test and the queue of auto-forwards.
class MailRulesServices {
public:
    virtual ~MailRulesServices() = default;
    virtual bool IsSpamActive() = 0;
    virtual bool IsSpamMessage(CComInfo* job, QStringView messageText) = 0;
    virtual void QueueAutoForward(QStringView messageText, const QString& folder, int number, const QString& messageId)
        = 0;
};

// Each setter installs (null: none) and returns the one installed before.
MailTransportServices* SetMailTransportServices(MailTransportServices* services);
MailTransportServices* TheMailTransportServices();
MailFrameServices* SetMailFrameServices(MailFrameServices* services);
MailFrameServices* TheMailFrameServices();
MailListServices* SetMailListServices(MailListServices* services);
MailListServices* TheMailListServices();
MailRulesServices* SetMailRulesServices(MailRulesServices* services);
MailRulesServices* TheMailRulesServices();

// Window message posted to the main frame when a re-stored message replaces an older copy off the
// interface thread: the older copy, message wParam of the folder, is taken out of the list (its
// status record's first character, the store's read state, becomes "0"). lParam is a new
// ReplacedCopyNotice, which the handler frees.
constexpr unsigned WM_MARK_MESSAGE_READ = 0x0400 + 79;
// The older copy as its index record named it when the notice was posted. A purge or compaction
// may renumber the folder before the frame gets to the notice: the number is used only while its
// record still names the same message.
struct ReplacedCopyNotice {
    QString folder;
    QString messageId;
    QString subject;
    qint64 time = 0;
};
// Highest message number that the read marking touches.
constexpr int kMaxMarkableMessage = 51999;
