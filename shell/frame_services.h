#pragma once
// What the frame's job starters use of the other subsystems: the account table, the macro
// recorder, the mail store and its views, the protocol sessions and the composers. The program
// installs the real services at start-up; tests install fakes.

#include "shell/composition_tab.h"
#include "shell/operation_manager.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CComInfo;
class CTesmoDoc;
class CSendProgress;
class CWebProgress;

// The macro recorder's kind of a recorded frame command.
inline constexpr int kRecordCommand = 512;
// The macro recorder's kind of a recorded list command.
inline constexpr int kRecordListCommand = 513;
// The kind the editing window records its own commands with; a frame command that acts on the
// editors' shared state records itself so, to replay where the editor's would.
inline constexpr int kRecordEditorCommand = 256;

class FrameServices {
public:
    virtual ~FrameServices() = default;

    // The account table.
    virtual int CurrentAccountIndex() = 0;
    // A new job for the account (the current one when that slot is unused); null when none
    // could be made (the failure was shown).
    virtual std::unique_ptr<CComInfo> NewAccountInfo(int accountIndex) = 0;
    virtual int AccountFlags(int accountIndex) = 0;
    virtual QString AccountName(int accountIndex) = 0;

    // Macros: records a command; whether a macro is being recorded or played back.
    virtual void RecordOperation(int kind, int commandId) = 0;
    virtual bool MacroRecording() = 0;
    virtual bool MacroPlaying() = 0;
    // A command recorded with its parameter data; and, while a macro plays, the parameter data
    // of the record being played, which a command takes instead of asking its dialog.
    virtual void RecordOperationData(int kind, int commandId, const QByteArray& data)
    {
        (void)data;
        RecordOperation(kind, commandId);
    }
    virtual QByteArray MacroParameter() { return {}; }
    // Switches the recording on or off (the send-then-receive commands hold it off meanwhile).
    virtual void SetMacroRecording(bool recording) { (void)recording; }

    // The refusal beep of the given sound type.
    virtual void Beep(int soundType) = 0;

    // The mail manager's per-job reset.
    virtual void ResetMailManager() = 0;
    // The message view stores a message being edited in mail-edit mode.
    virtual void StoreMessageBeingEdited() = 0;
    virtual void RefreshMessageListIfSet() = 0;
    virtual void NotifyNewMail(int accountIndex, int count) = 0;
    virtual void CloseComposer(CTesmoDoc* composer) = 0;

    // The inline receive bodies of the other kinds.
    virtual int ReceiveNewsAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) = 0;
    virtual int ReceiveBoardAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) = 0;
    virtual int ReceiveImapAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) = 0;

    // The news and board send starter; it takes the job over.
    virtual int StartQueuedPost(std::unique_ptr<CComInfo> job) = 0;
    // IMAP4 folders of the send paths.
    virtual bool IsRemoteImapFolder(const QString& folder) = 0;
    virtual bool CheckImapFolderAccess(const QString& folder) = 0;
};

// The outbox, the sent folder and the SMTP session of the inline send.
class OutboxServices {
public:
    virtual ~OutboxServices() = default;
    // The number of messages in the outbox and, in waiting, how many still wait to be sent.
    virtual int CountFolderMessages(const QString& outbox, int* waiting) = 0;
    // Reads the outbox's status and index files; false when they cannot be read.
    virtual bool ReadOutbox(const QString& outbox) = 0;
    virtual bool IsMessageIndexValid(int index) = 0;
    // The message still waits to be sent.
    virtual bool IsMessageWaiting(int index) = 0;
    // Loads the message's record and text; its subject for the progress line.
    virtual bool LoadMessageRecord(int index, QString* subject) = 0;
    // The number of parts of a message for mobile recipients; below 2: not divided.
    virtual int DivideMessage(int index) = 0;
    // The text to send: the whole message (part -1) or part 0.., with its part subject.
    virtual QByteArray BuildOutgoingMessage(CComInfo* job, int index, int part) = 0;
    // The whole of a divided message once more, as its copy in the sent folder.
    virtual QByteArray BuildSentCopyOfDivided(CComInfo* job, int index) = 0;
    virtual bool OpenSession(CComInfo* job) = 0;
    virtual bool SendMessageSplitting(CComInfo* job, const QByteArray& text, CSendProgress* progress) = 0;
    virtual void CloseSession(CComInfo* job) = 0;
    virtual bool SaveMessageToFolder(const QString& folder, const QByteArray& text) = 0;
    // Marks a message as no longer waiting, leaving it in the outbox.
    virtual void MarkMessageSent(const QString& outbox, int index) = 0;
    // WM_USER+70: removes the marked messages (nonzero bytes) from the outbox; false when its
    // files were not changed.
    virtual bool DeleteFolderMessages(const QString& outbox, const QByteArray& marks) = 0;

    // What the queued-send bodies ask beyond the inline send; the defaults keep no journal,
    // deliver nothing and store copies as SaveMessageToFolder does.
    // The run's job, before anything else of the run.
    virtual void BeginRun(CComInfo* job) { (void)job; }
    // The send journal of the job's account; empty: none.
    virtual QString SendJournalPath(CComInfo* job)
    {
        (void)job;
        return {};
    }
    // Of the message LoadMessageRecord loaded: an identity that stays the same in later runs
    // whatever its position in the outbox (empty: none), and whether it has more than one To.
    virtual QByteArray MessageIdentity(int index)
    {
        (void)index;
        return {};
    }
    virtual bool MoreThanOneRecipient() { return false; }
    // The attachment-delivery step of the loaded message; 0 stops the run.
    virtual int DeliverAttachments(CComInfo* job)
    {
        (void)job;
        return 1;
    }
    // A board post carries the account's sender unless the message keeps its own.
    virtual void UseAccountSenderForBoard(CComInfo* job) { (void)job; }
    // The reporter the session opening shows its steps on.
    virtual void SetOpeningProgress(CSendProgress* progress) { (void)progress; }
    // The copy of a news article, board post or plug-in message, stored as a local message.
    virtual bool StoreLocalCopy(const QString& folder, const QByteArray& text)
    {
        return SaveMessageToFolder(folder, text);
    }
    // WM_USER+71: the purge that follows the removal.
    virtual void PurgeFolder(const QString& outbox) { (void)outbox; }
    // Completes a removal of the marked messages (their identities given) that an earlier run
    // noted and may have been cut off in, before or between the outbox's files; false when the
    // files are in no state it can tell.
    virtual bool CompleteRemoval(const QString& outbox, const QByteArray& marks, const QSet<QByteArray>& identities)
    {
        (void)identities;
        return DeleteFolderMessages(outbox, marks);
    }
};

FrameServices* SetFrameServices(FrameServices* services);
FrameServices* InstalledFrameServices();
// Records a frame command for the macro recorder, while frame services are installed.
inline void RecordFrameCommand(int id)
{
    COperationManeger::RecordOperation(kRecordCommand, id);
}
inline void RecordFrameCommand(int id, const QByteArray& parameter)
{
    COperationManeger::RecordOperation(kRecordCommand, id, parameter);
}
// The same for a command of the message list.
inline void RecordListCommand(int id)
{
    COperationManeger::RecordOperation(kRecordListCommand, id);
}
// The account of a command that asks for one with the account dialog (mode 0 dial, 1 receive,
// 2 send; preset with accountIndex): while a macro plays the one its recorded parameter names,
// else the dialog's choice; the command is recorded with it. -1 when the dialog was cancelled.
int ChooseCommandAccount(int commandId, int accountIndex, int mode);
// The account's flags and the current account as the installed services report them; without
// services, no flags and the account table's current account.
int FrameAccountFlags(int accountIndex);
int FrameCurrentAccount();
OutboxServices* SetOutboxServices(OutboxServices* services);
OutboxServices* InstalledOutboxServices();

// ---- Auto-forward list command ----
// What the auto-forward dialog shows and edits: the settings, the accounts it may forward from,
// the list, and the line selected when it opens.
struct AutoForwardDialogData {
    QString toAddress;
    int enabled = 0;
    int fromAccountIndex = 0;
    int divided = 0;
    int pieceSize = 0;
    int maxPieces = 0;
    std::vector<int> accounts;
    QStringList entries;
    int selected = -1;
};

// The windows and files around the auto-forward list command. The shell's window layer installs
// them; with none installed there is no list folder, no tree and the dialog is cancelled.
class AutoForwardListServices {
public:
    virtual ~AutoForwardListServices() = default;
    // The ".ctx" path of the folder the message list shows; empty when it shows none.
    virtual QString ListFolderPath() { return {}; }
    // The account indexes of the folder tree's top-level items, in tree order.
    virtual std::vector<int> TreeAccountIndexes() { return {}; }
    // Runs the auto-forward dialog on the data; true when it was closed with OK (data holds its values).
    virtual bool RunAutoForwardDialog(AutoForwardDialogData& data)
    {
        (void)data;
        return false;
    }
    virtual void WriteProgramDataFile() {}
};
AutoForwardListServices* SetAutoForwardListServices(AutoForwardListServices* services);
AutoForwardListServices& InstalledAutoForwardListServices();

// ---- Queued-send bodies: the news, board and plug-in transports ----
// The news client's posting session, the board poster and the plug-in host, which the queued
// send reaches through this. Without one installed, news and plug-ins decline and no board is
// marked.
class QueuePostServices {
public:
    virtual ~QueuePostServices() = default;
    // The news server's posting session: open once, one article per message, close.
    virtual bool OpenPostingSession(CComInfo* job, CSendProgress* progress) = 0;
    virtual bool PostArticle(CComInfo* job, const QByteArray& text, CSendProgress* progress) = 0;
    virtual void CloseSession(CComInfo* job) = 0;
    // The account's board list (at most 100 boards): their number, whether any is marked, and
    // the post of a message to the marked ones. FreeBoardList ends the list.
    virtual int LoadBoardList(CComInfo* job) = 0;
    virtual bool AnyBoardMarkedForReading() = 0;
    virtual bool PostToBoard(CComInfo* job, const QByteArray& text, CWebProgress* progress) = 0;
    virtual void FreeBoardList() = 0;
    // The plug-ins' event (106: send this message): 1 sent, 0 not the plug-ins' account, else
    // refused.
    virtual int DispatchPluginEvent(int accountIndex, int event, const QByteArray& text, CComInfo* job) = 0;
};

QueuePostServices* SetQueuePostServices(QueuePostServices* services);
QueuePostServices* InstalledQueuePostServices();

// ---- Periodic receive: the follow-up steps ----
// What the periodic-receive command reaches in the views and the extensions around its receive.
// Without one installed the message list is never inside an operation of its own, no macro runs
// and no plug-in hears of new mail.
class PeriodicReceiveServices {
public:
    virtual ~PeriodicReceiveServices() = default;
    // The message list is inside one of its own operations.
    virtual bool MessageListBusy() { return false; }
    // Runs the macro of that name to its end.
    virtual void RunMacro(const QString& name) { (void)name; }
    // Hands the messages received since the mail manager's reset to the plug-ins that ask for them.
    virtual void NotifyPluginsOfNewMail() {}
};
PeriodicReceiveServices* SetPeriodicReceiveServices(PeriodicReceiveServices* services);
PeriodicReceiveServices& InstalledPeriodicReceiveServices();
// ---- Selective receive ----
// What the selective receive reaches of the folder tree, the message list and the IMAP4 and news
// clients. With nothing installed there is no tree (no remote folder: the command beeps) and no
// list to mark, the IMAP4 listing runs on the client and the news listing on the frame; the remote
// folder is still emptied through the mail store, so that its rows stay those of the server's
// messages.
class SelectiveReceiveServices {
public:
    virtual ~SelectiveReceiveServices() = default;
    // The account's remote folder (its ".ctx" path) as the folder tree names it; empty when the
    // tree has no such account.
    virtual QString RemoteFolderPath(int accountIndex)
    {
        (void)accountIndex;
        return {};
    }
    // The message list deletes every message of the folder and purges them; false on failure.
    virtual bool EmptyFolder(const QString& folder);
    // The folder tree selects its remembered item again.
    virtual void ReselectRememberedItem() {}
    // The list sets the action (0 none, 1 receive, 3 delete) of its selected rows of the remote
    // folder; it beeps in any other folder.
    virtual void SetRemoteActionOfSelected(int action) { (void)action; }
    // The same for the marked rows of the remote folder.
    virtual void SetRemoteActionOfMarked(int action) { (void)action; }
    virtual void RedrawList() {}
    // The folder the message list shows; empty when none.
    virtual QString ListFolderPath() { return {}; }
    // The identities of the remote folder's rows, row by row, for the receive of the chosen
    // IMAP4 messages; empty when nothing is chosen.
    virtual QStringList CollectChosenEntries() { return {}; }
    // An IMAP4 folder operation of the main frame runs.
    virtual bool ImapFolderOperationRunning();
    // The heads of an IMAP4 account's INBOX stored into the folder, the selection filled, on a
    // client made for it; 1 on success.
    virtual int ImapListInboxForSelection(CComInfo* job, const QString& host, int port, const QString& user,
                                          const QString& password, const QString& folder);
    // The news variant: the article heads of a news account listed into its remote folder (the
    // frame's listing; nothing without a frame).
    virtual int ListNewsHeadersForSelection(CComInfo* job, int* newsCount);
};
// Null restores the neutral services; returns the previous ones (null for the neutral ones).
SelectiveReceiveServices* SetSelectiveReceiveServices(SelectiveReceiveServices* services);
SelectiveReceiveServices& InstalledSelectiveReceiveServices();

// The warning before the remote folder is emptied: shown with its check box preset from
// *showAgain; IDOK with the check read back into *showAgain, else IDCANCEL. The shell's window
// layer installs the dialog (InstallRemoteFolderWarningDialog); without it nothing is shown and
// the answer is IDOK.
using RemoteFolderWarningRunner = int (*)(int* showAgain);
// Returns the previous runner.
RemoteFolderWarningRunner SetRemoteFolderWarningRunner(RemoteFolderWarningRunner runner);

// ---- Messages from worker threads and components ----
// What the frame's message handlers reach above the shell: the message list, the composer
// template's documents and the tab bar, the editor's external editors, the plug-ins, the macros,
// the IMAP4 online operations, the extension bar and the tray. The views, the editor and the
// later subsystems install it; with none installed every call does nothing, so a handler still
// frees what it owns.
class FrameMessageTargets {
public:
    virtual ~FrameMessageTargets() = default;

    // The message list: whether it exists, and the removal and purge that the send bodies ask for
    // (the flags are the list's per-item delete flags of the folder).
    virtual bool ListExists() { return false; }
    virtual void DeleteFolderMessages(const QString& folder, const QByteArray& flags) { (void)folder, (void)flags; }
    virtual void PurgeDeletedMessages(const QString& folder) { (void)folder; }

    // The composer template's open documents, from the first (position 0); null past the last.
    virtual CTesmoDoc* ComposerDocumentAt(int position)
    {
        (void)position;
        return nullptr;
    }
    // What the document's tab shows: its title, modified state and mark.
    virtual CompositionTab ComposerTabOf(CTesmoDoc* document)
    {
        (void)document;
        return {};
    }
    // The document's frame becomes the active window.
    virtual void ActivateComposerDocument(CTesmoDoc* document) { (void)document; }
    // The active view belongs to a composer: its frame is activated.
    virtual void ActivateComposerOfActiveView() {}
    // The deferred starts of a composer's external and HTML editors.
    virtual void StartExternalEditor(CTesmoDoc* document) { (void)document; }
    virtual void StartHtmlEditor(CTesmoDoc* document, int flag) { (void)document, (void)flag; }

    // Plug-ins: loaded at all, and one event to them.
    virtual bool PluginsLoaded() { return false; }
    virtual void DispatchPluginEvent(int accountIndex, int event, qintptr word1, qintptr word2)
    {
        (void)accountIndex, (void)event, (void)word1, (void)word2;
    }
    // Macros: switched off by the administration profile; runs the named macro.
    virtual bool MacrosSwitchedOff() { return false; }
    virtual void RunMacro(const QString& name) { (void)name; }

    // The navigation to a folder, message, path or URL; the automation object's open request.
    virtual void NavigateTo(const QString& target) { (void)target; }
    virtual void OpenAddressRequest(const QString& text) { (void)text; }
    // A new composition to a clicked address or mailto text; null when none opened.
    virtual CTesmoDoc* ComposeToAddress(const QString& text)
    {
        (void)text;
        return nullptr;
    }
};
// Null restores the neutral targets; returns the previous ones (null for the neutral ones).
FrameMessageTargets* SetFrameMessageTargets(FrameMessageTargets* targets);
FrameMessageTargets& InstalledFrameMessageTargets();
