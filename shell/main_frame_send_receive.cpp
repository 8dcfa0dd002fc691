// The frame's send and receive commands beyond the plain receive and send: receive or send for an
// account chosen in a dialog, the send-then-receive combinations, the newsgroup commands on the
// tree's folder, the selected articles' bodies, the cancel of an own article, the auto-forward and
// IMAP4 online switches, the folder repair, and the small operations the tours call back into.

#include "shell/main_frame.h"

#include "foundation/address_text.h"
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "mail/parsed_message_record.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/imap_frame_steps.h"
#include "shell/mail_command_targets.h"
#include "shell/news_frame_steps.h"
#include "shell/receive_services.h"
#include "transport/account_table.h"
#include "transport/auto_forward_services.h"
#include "transport/com_info.h"
#include "transport/dialup.h"
#include "transport/news_lists.h"
#include "transport/nntp_client.h"
#include "transport/rsv_manager.h"
#include "transport/smtp_client.h"
#include "transport/worker_threads.h"

#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The word the auto-forward job ends on. It outlives any wait, so a wait that ends early (the
// program is quitting) never leaves the job writing into a frame that is gone.
std::atomic<int> AutoForwardDoneWord{0};

bool IsNewsAccount(int accountIndex)
{
    return (FrameAccountFlags(accountIndex) & kFlagNews) != 0;
}

bool IsImapAccount(int accountIndex)
{
    return (FrameAccountFlags(accountIndex) & kFlagImap4) != 0;
}

// A mail account: neither news nor a board.
bool IsMailAccount(int accountIndex)
{
    return (FrameAccountFlags(accountIndex) & (kFlagNews | kFlagWebBoard)) == 0;
}

// The group name of a group folder: its file title.
QString GroupOfFolder(const QString& folderPath)
{
    // Only the last suffix is cut, because group names contain dots: "comp.lang.c.dat" gives
    // "comp.lang.c", where baseName() would give "comp". A path without a suffix would lose the
    // last part of its group name.
    return QFileInfo(folderPath).completeBaseName();
}

// Puts the switches a send-then-receive command changes back as they were, on every path out.
class SendThenReceiveSwitches {
public:
    // Takes the values as they are at construction, so it must be built before the command changes
    // any of them. Without services, recording counts as off.
    explicit SendThenReceiveSwitches(FrameServices* services)
        : services_(services),
          recording_(services && services->MacroRecording()),
          autoDisconnect_(EnableAutoDisconnectSwitch),
          workerThreads_(WorkerThreadSwitch.load())
    {}
    // Restoring twice does no harm: the saved values never change, so an early call to a Restore
    // method and this one write the same thing.
    ~SendThenReceiveSwitches()
    {
        RestoreAutoDisconnect();
        RestoreWorkerThreads();
        if (services_)
            services_->SetMacroRecording(recording_);
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    SendThenReceiveSwitches(const SendThenReceiveSwitches&) = delete;
    SendThenReceiveSwitches& operator=(const SendThenReceiveSwitches&) = delete;

    void RestoreAutoDisconnect() { EnableAutoDisconnectSwitch = autoDisconnect_; }
    void RestoreWorkerThreads() { WorkerThreadSwitch = workerThreads_; }
    bool Recording() const { return recording_; }

private:
    // Not owned, and may be null.
    FrameServices* services_;
    bool recording_;
    int autoDisconnect_;
    int workerThreads_;
};

}  // namespace

// ---- Operations the tours and the hang-up steps use

int HangUpDialupConnection()
{
    // Only a connection this program dialed is hung up; 0 says there was none. The 1 below is
    // returned even when no frame exists to do the work.
    if (DialedByUsFlag == 0 || OwnConnectionHandle.load() == 0)
        return 0;
    if (CMainFrame* frame = TheMainFrame())
        frame->HangUpAllConnections();
    return 1;
}

int HangUpIfAutoDisconnect()
{
    // With the switch off nothing is hung up and the result is still 1, so 1 does not prove that a
    // line was closed.
    return TRDiscOnlyByMe != 0 ? HangUpDialupConnection() : 1;
}

int IsAnyTransferRunning()
{
    // Tests the flags only. A listing waiting for its marks no longer counts, since
    // SelectiveReceiveFlag is back at 0 by then.
    return CommunicatingFlag != 0 || TourReceiveFlag != 0 || PatrolReceiveFlag != 0 || SelectiveReceiveFlag != 0
                   || DialingFlag != 0 || ReceiveAfterSendFlag != 0
               ? 1
               : 0;
}

QString MakeCancelControlHeader(const QString& messageId)
{
    // The shortest id accepted has one character between its brackets: "<a>" passes, "<>" does
    // not.
    if (messageId.size() < 3 || !messageId.startsWith(u'<') || !messageId.endsWith(u'>'))
        return {};
    // Runs over the inside only, leaving out the outer brackets: for the five characters of
    // "<a@b>" it checks positions 1 to 3. A line break inside would otherwise start a header line
    // of its own.
    for (qsizetype i = 1; i + 1 < messageId.size(); ++i) {
        const char16_t c = messageId[i].unicode();
        // Printable ASCII only, no blank and no second bracket: one id, on one line.
        if (c <= 0x20 || c >= 0x7f || c == u'<' || c == u'>')
            return {};
    }
    // The line end is part of the result: "<a@b>" gives "Control: cancel <a@b>" followed by CR LF.
    // An empty result means the id was refused.
    return u"Control: cancel "_s + messageId + u"\r\n"_s;
}

int CMainFrame::HasPendingReservedMessage(int accountIndex) const
{
    // The range is tested first, so the account table is never asked about an index outside it.
    // News and board accounts give 0.
    if (accountIndex < 0 || accountIndex >= kMaxAccounts || !TheAccountManager().IsAccountUsed(accountIndex)
        || !IsMailAccount(accountIndex))
        return 0;
    // The box itself, not the due table: a due entry may be stale and a message reserved in
    // another session has none yet.
    return TheRsvManager().HasValidReservation(accountIndex) ? 1 : 0;
}

int CMainFrame::RunReceiveJob(std::unique_ptr<CComInfo> job)
{
    // Ownership of the job moves on with the call; the caller's pointer is empty afterwards.
    return StartReceiveWithSoundAndIcon(std::move(job));
}

int CMainFrame::StartSendQueue(std::unique_ptr<CComInfo> job)
{
    return StartQueuedSend(std::move(job));
}

// ---- The command table's part

bool CMainFrame::IsSendReceiveCommand(int id)
{
    // Must name the same ids as OnSendReceiveCommand. A new command needs a case in both, and one
    // in OnUpdateSendReceiveCommand, whose default is disabled.
    switch (id) {
    case ID_RECEIVE_FROM_ACCOUNT:
    case ID_SEND_FROM_ACCOUNT:
    case ID_SEND_THEN_RECEIVE:
    case ID_SEND_THEN_PATROL:
    case ID_SEND_TOUR_THEN_PATROL:
    case ID_RECEIVE_NEWSGROUP:
    case ID_RECEIVE_NEWSGROUP_LIST:
    case ID_RECEIVE_SELECTED_BODIES:
    case ID_CANCEL_ARTICLE:
    case ID_TOGGLE_AUTO_FORWARD:
    case ID_TOGGLE_IMAP_ONLINE:
    case ID_REPAIR_FOLDER:
        return true;
    default:
        return false;
    }
}

bool CMainFrame::OnSendReceiveCommand(int id)
{
    switch (id) {
    case ID_RECEIVE_FROM_ACCOUNT:
        OnReceiveFromAccount();
        return true;
    case ID_SEND_FROM_ACCOUNT:
        OnSendFromAccount();
        return true;
    case ID_SEND_THEN_RECEIVE:
        // The three combinations share one handler and differ only in the pair of commands they
        // pass.
        OnSendThenReceive(ID_SEND_QUEUED, ID_RECEIVE_MAIL);
        return true;
    case ID_SEND_THEN_PATROL:
        OnSendThenReceive(ID_SEND_QUEUED, ID_PATROL_RECEIVE);
        return true;
    case ID_SEND_TOUR_THEN_PATROL:
        OnSendThenReceive(ID_SEND_TOUR, ID_PATROL_RECEIVE);
        return true;
    case ID_RECEIVE_NEWSGROUP:
    case ID_RECEIVE_NEWSGROUP_LIST:
        OnReceiveNewsgroup(id == ID_RECEIVE_NEWSGROUP_LIST);
        return true;
    case ID_RECEIVE_SELECTED_BODIES:
        OnReceiveSelectedBodies();
        return true;
    case ID_CANCEL_ARTICLE:
        OnCancelArticle();
        return true;
    case ID_TOGGLE_AUTO_FORWARD:
        OnToggleAutoForward();
        return true;
    case ID_TOGGLE_IMAP_ONLINE:
        OnToggleImapOnline();
        return true;
    case ID_REPAIR_FOLDER:
        OnRepairFolder();
        return true;
    default:
        return false;
    }
}

bool CMainFrame::OnUpdateSendReceiveCommand(int id, bool* checked) const
{
    // The result is the enabled state. The checked word may be null and is written only for the
    // two switches; for other ids the caller's value stays.
    const int account = FrameCurrentAccount();
    switch (id) {
    case ID_RECEIVE_FROM_ACCOUNT:
    case ID_SEND_FROM_ACCOUNT:
        // Enabled even while busy: the handlers test that themselves, after the account has been
        // chosen.
        return true;
    case ID_SEND_THEN_RECEIVE:
    case ID_SEND_THEN_PATROL:
    case ID_SEND_TOUR_THEN_PATROL:
        return IsBusy(0) == 0;
    case ID_RECEIVE_NEWSGROUP:
    case ID_RECEIVE_NEWSGROUP_LIST:
        return IsNewsAccount(account) && IsBusy(0) == 0;
    case ID_RECEIVE_SELECTED_BODIES:
        return OnUpdateReceiveSelectedBodies();
    case ID_CANCEL_ARTICLE:
        return IsNewsAccount(account) && InstalledMailCommandTargets().SelectedMessageCount() == 1;
    case ID_TOGGLE_AUTO_FORWARD:
        if (checked)
            *checked = EnAutoFwd != 0;
        return true;
    case ID_TOGGLE_IMAP_ONLINE:
        // The mark is set even when the command is disabled because the current account is not
        // IMAP4.
        if (checked)
            *checked = EnImap4Online != 0;
        return IsImapAccount(account);
    case ID_REPAIR_FOLDER:
        return IsBusy(0) == 0 && !InstalledMailCommandTargets().ListFolderPath().isEmpty();
    default:
        return false;
    }
}

// ---- Receive or send for a chosen account

int ChooseCommandAccount(int commandId, int accountIndex, int mode)
{
    // Without the dial-up windows no account can be read or chosen, which looks to the caller like
    // a cancelled dialog.
    DialupWindows* windows = InstalledDialupWindows();
    FrameServices* services = InstalledFrameServices();
    if (!windows)
        return -1;
    int account = -1;
    // During macro playback the account comes from the recorded parameter and no dialog opens.
    if (services && services->MacroPlaying()) {
        account = windows->ReadAccountParameter(services->MacroParameter());
        // A parameter naming no account slot takes the first, as the macro text's does.
        if (account < 0 || account >= kMaxAccounts)
            account = 0;
    } else {
        account = windows->ChooseAccount(accountIndex, mode);
    }
    // A cancelled choice leaves before the recording, so a macro holds no command without its
    // account.
    if (account < 0)
        return -1;
    // Writes the account in the form that ReadAccountParameter reads back on playback.
    RecordFrameCommand(commandId, windows->WriteAccountParameter(account));
    return account;
}

void CMainFrame::OnReceiveFromAccount()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    const int account = ChooseCommandAccount(ID_RECEIVE_FROM_ACCOUNT, FrameCurrentAccount(), 1);
    if (account < 0)
        return;
    // Tested after the dialog, not before it, since a job may have begun while the dialog was
    // open.
    if (!TheAccountManager().IsAccountUsed(account) || IsBusy(0) != 0) {
        Beep();
        return;
    }
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(account);
    if (!job)
        return;
    // The busy word and the job's own mark are set before the start, so the frame already counts
    // as receiving when the job begins.
    ReceiveJobFlag = 1;
    job->MarkReceiveJob();
    services->ResetMailManager();
    RunReceiveJob(std::move(job));
}

void CMainFrame::OnSendFromAccount()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    // A running IMAP4 list operation refuses the command before the user is asked for an account.
    if (ListImapOperationFlag != 0) {
        Beep();
        return;
    }
    const int account = ChooseCommandAccount(ID_SEND_FROM_ACCOUNT, FrameCurrentAccount(), 2);
    if (account < 0)
        return;
    if (!TheAccountManager().IsAccountUsed(account)) {
        Beep();
        return;
    }
    // Stored ahead of the busy test: the text being edited is kept even when the send is then
    // refused.
    services->StoreMessageBeingEdited();
    if (IsBusy(0) != 0) {
        Beep();
        return;
    }
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(account);
    if (!job)
        return;
    commandResult_ = StartSendQueue(std::move(job));
}

// ---- Send, then receive

void CMainFrame::OnSendThenReceive(int first, int second)
{
    if (IsBusy(0) != 0)
        return;
    FrameServices* services = InstalledFrameServices();
    // Read once, so that both tests below agree even if the setting changes while the send runs.
    const bool multiAfterSend = EnMultiAfterSend != 0;
    // Built before the first switch is changed, so it saves the user's values and puts them back
    // on every return.
    SendThenReceiveSwitches switches(services);
    // Both steps inline, one after the other, unless the receive may run on its own thread.
    WorkerThreadSwitch = 0;
    // One command is recorded for the pair, and this has to happen before recording is turned off.
    // For example, ID_SEND_QUEUED with ID_PATROL_RECEIVE gives ID_SEND_THEN_PATROL.
    RecordFrameCommand(second == ID_RECEIVE_MAIL && first == ID_SEND_QUEUED ? ID_SEND_THEN_RECEIVE
                       : first == ID_SEND_QUEUED                            ? ID_SEND_THEN_PATROL
                                                                            : ID_SEND_TOUR_THEN_PATROL);
    // The two steps are not recorded again, and the send does not hang up before the receive.
    if (switches.Recording())
        services->SetMacroRecording(false);
    EnableAutoDisconnectSwitch = 0;
    // Starts as success: a first step that never writes the word lets the second one run.
    commandResult_ = 1;
    // A router, if set, takes every id. Without one only the queued send and the plain receive
    // run, and a tour or patrol id does nothing.
    const auto run = [this](int id) {
        if (commandRouter_)
            commandRouter_(id);
        else if (id == ID_SEND_QUEUED)
            OnSendQueued();
        else if (id == ID_RECEIVE_MAIL)
            OnReceiveMail();
    };
    run(first);
    // The second step then runs under the user's own switches: it may use a worker thread and may
    // hang up by itself.
    if (multiAfterSend) {
        switches.RestoreWorkerThreads();
        switches.RestoreAutoDisconnect();
    }
    // A send that reported 0 stops the pair, and nothing is received.
    if (commandResult_ != 0)
        run(second);
    // Put back before the disconnect question below, which has to be answered under the user's
    // setting and not the 0 set for the send.
    switches.RestoreAutoDisconnect();
    // In this mode the receive may still be running on its thread, so the line is not offered for
    // closing here.
    if (multiAfterSend || !services)
        return;
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(services->CurrentAccountIndex());
    if (job && job->dataFile.ShouldAutoDisconnect() && CountRasConnections() != 0)
        ShowDialupStatusWindow(0);
}

// ---- Newsgroup commands on the tree's folder

void CMainFrame::OnReceiveNewsgroup(bool listOnly)
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    // The two commands are recorded under their own ids, and before any check, so a refused one is
    // recorded too.
    services->RecordOperation(kRecordCommand, listOnly ? ID_RECEIVE_NEWSGROUP_LIST : ID_RECEIVE_NEWSGROUP);
    const int account = services->CurrentAccountIndex();
    NewsViewServices& views = NewsViews();
    if (!IsNewsAccount(account) || IsBusy(0) != 0 || !views.FolderTreeExists())
        return;
    const QString folder = views.SelectedFolderPath();
    if (folder.isEmpty()) {
        Beep();
        return;
    }
    const QString group = GroupOfFolder(folder);
    // The group comes from the folder's file name, so a folder may exist for a group missing from
    // the account's list. The user is told, and no connection is made.
    if (!TheNewsManager().IsNewsgroupInList(account, group)) {
        MessageBoxByStringId(NotSubscribedGroupStringId, MB_OK | MB_ICONINFORMATION, group);
        return;
    }
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(account);
    if (!job)
        return;
    services->ResetMailManager();
    CSoundRepeatSx sound(job->receivingSoundEvent);
    CTrayIcon icon(job.get(), 0);
    if (!ConnectBeforeJob(job.get()))
        return;
    NewsReceiveState& state = TheNewsManager().ReceiveState(account);
    // The switch belongs to the account's lasting receive state, not to the job. It is cleared
    // right after the call, or later receives of the account would stay limited to headers.
    state.forcedHeadersOnly = listOnly;
    InstalledNewsFrameSteps().ReceiveNewsGroup(job.get(), group);
    state.forcedHeadersOnly = false;
    services->RefreshMessageListIfSet();
    if (job->dataFile.ShouldAutoDisconnect())
        ShowDialupStatusWindow(0);
}

// ---- The selected articles' bodies

bool CMainFrame::OnUpdateReceiveSelectedBodies() const
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    // Also the handler's own check, so the menu state and the command cannot disagree.
    return IsBusy(0) == 0 && !targets.ListFolderPath().isEmpty() && IsNewsAccount(FrameCurrentAccount())
           && targets.SelectedMessageCount() > 0;
}

void CMainFrame::OnReceiveSelectedBodies()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    services->RecordOperation(kRecordCommand, ID_RECEIVE_SELECTED_BODIES);
    if (!OnUpdateReceiveSelectedBodies())
        return;
    MailCommandTargets& targets = InstalledMailCommandTargets();
    // A selection of exactly the maximum still passes; a larger one is refused whole, not cut
    // down.
    if (targets.SelectedMessageCount() > MaxArticleNewsCount) {
        Beep();
        return;
    }
    const QString folder = targets.ListFolderPath();
    const int account = services->CurrentAccountIndex();
    const QString group = GroupOfFolder(folder);
    if (!TheNewsManager().IsNewsgroupInList(account, group)) {
        MessageBoxByStringId(NotSubscribedGroupStringId, MB_OK | MB_ICONINFORMATION, group);
        return;
    }
    // The selected rows' Message-IDs, read from the stored heads.
    QStringList ids;
    // Runs parallel to ids: entry i of both belongs to the same article, so the two are always
    // added to together.
    std::vector<int> items;
    CMailManeger manager;
    QString text;
    int item = -1;
    // Starting from -1 gives the first selected row, each row found is the start for the next
    // search, and a negative result ends the loop.
    for (int row = targets.ReadNextSelectedMessage(-1, &text, &item); row >= 0;
         row = targets.ReadNextSelectedMessage(row, &text, &item)) {
        ParsedMessageRecord record;
        // A row whose head cannot be parsed, or whose id is too short to hold anything between
        // brackets, is left out of both lists; the others go on.
        if (!manager.ParseMessageHeader(text, record, false, false) || record.messageId.size() < 3)
            continue;
        // Takes off the outer brackets: "<a@b>" has five characters, so mid(1, 3) gives "a@b".
        ids << record.messageId.mid(1, record.messageId.size() - 2);
        items.push_back(item);
    }
    if (ids.isEmpty()) {
        Beep();
        return;
    }
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(account);
    if (!job)
        return;
    CSoundRepeatSx sound(job->receivingSoundEvent);
    CTrayIcon icon(job.get(), 0);
    if (!ConnectBeforeJob(job.get()))
        return;
    std::vector<int> stored;
    if (InstalledNewsFrameSteps().ReceiveArticleBodies(job.get(), group, ids, &stored) > 0) {
        // Rows whose fetch failed keep their heads: their positions go as -1.
        stored.resize(items.size(), 0);
        // Positions stay in place so that they still match ids: items 4, 7, 9 with stored 1, 0, 1
        // become 4, -1, 9. An answer shorter than the list was filled up with 0, so its missing
        // entries count as failed.
        for (size_t i = 0; i < items.size(); ++i) {
            if (stored[i] == 0)
                items[i] = -1;
        }
        NewsViews().StoreReceivedBodies(folder, items, ids);
    }
    if (job->dataFile.ShouldAutoDisconnect())
        ShowDialupStatusWindow(0);
}

// ---- Cancel an own article

void CMainFrame::OnCancelArticle()
{
    RecordFrameCommand(ID_CANCEL_ARTICLE);
    const int account = FrameCurrentAccount();
    MailCommandTargets& targets = InstalledMailCommandTargets();
    // Checked again here although the menu state tests the same, since the command can also arrive
    // another way. Exactly one article can be cancelled at a time.
    if (!IsNewsAccount(account) || targets.SelectedMessageCount() != 1)
        return;
    QString text;
    int item = -1;
    if (targets.ReadNextSelectedMessage(-1, &text, &item) < 0)
        return;
    CMailManeger manager;
    ParsedMessageRecord article;
    if (!manager.ParseMessageHeader(text, article, false, false)) {
        Beep();
        return;
    }
    // Only the bare addresses are compared, without display names and regardless of case. An
    // account with no address is refused outright, or it would match an article whose sender has
    // none either.
    const QString own = ExtractMailAddressPlain(TheAccountManager().MakeFromAddress(account));
    if (own.isEmpty() || ExtractMailAddressPlain(article.sender).compare(own, Qt::CaseInsensitive) != 0) {
        MessageBoxByStringId(NotOwnArticleStringId, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A stored id that is not one <...> of printable ASCII could add lines of its own.
    const QString control = MakeCancelControlHeader(article.messageId);
    if (control.isEmpty()) {
        Beep();
        return;
    }
    // From here on the cancel is only composed: the method opens and fills a composer and sends
    // nothing itself.
    CTesmoDoc* doc = targets.OpenComposerDocument();
    if (!doc)
        return;
    ParsedMessageRecord cancel;
    cancel.subject = article.subject;
    // The newsgroups go with their count: without it the composition has no destination.
    cancel.toCount = article.toCount;
    // Copies every address slot, used or not; toCount tells how many of them are valid.
    for (int i = 0; i < ParsedMessageRecord::kMaxAddresses; ++i)
        cancel.to[i] = article.to[i];
    targets.SetComposerExtraHeader(doc, control);
    targets.FillComposer(doc, cancel, QString());
}

// ---- Switches and repair

void CMainFrame::OnToggleAutoForward()
{
    RecordFrameCommand(ID_TOGGLE_AUTO_FORWARD);
    // Switching off needs no conditions; only switching on checks that the forward could work.
    if (EnAutoFwd != 0) {
        EnAutoFwd = 0;
        return;
    }
    // Needs a mail account in use as the source, a target address that is not just blanks, and at
    // least one entry in the forward list. The account must be in use before its kind is asked.
    const bool ready = TheAccountManager().IsAccountUsed(AutoFwdFromAindex) && IsMailAccount(AutoFwdFromAindex)
                       && !AutoFwdToAdr.trimmed().isEmpty() && !InstalledAutoForwardQueue().ForwardList().isEmpty();
    if (!ready) {
        MessageBoxByStringId(AutoForwardNotReadyStringId, MB_OK | MB_ICONINFORMATION);
        return;
    }
    EnAutoFwd = 1;
}

void CMainFrame::OnToggleImapOnline()
{
    RecordFrameCommand(ID_TOGGLE_IMAP_ONLINE);
    // The command is recorded for any account but changes the switch only on an IMAP4 one. Any
    // value other than 0 turns to 0.
    if (IsImapAccount(FrameCurrentAccount()))
        EnImap4Online = EnImap4Online != 0 ? 0 : 1;
}

void CMainFrame::OnRepairFolder()
{
    RecordFrameCommand(ID_REPAIR_FOLDER);
    const QString folder = InstalledMailCommandTargets().ListFolderPath();
    if (folder.isEmpty())
        return;
    FrameServices* services = InstalledFrameServices();
    // Only local folders are repaired; a remote IMAP4 folder gets a message instead.
    if (services && services->IsRemoteImapFolder(folder)) {
        MessageBoxByStringId(RepairRemoteFolderStringId, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Held until the method returns, so the question and the repair both run with the flag up.
    CSetTheFlag operation(FrameOperationFlag, 1);
    if (IsBusy(0) != 0) {
        Beep();
        return;
    }
    // No is the default button, so pressing Enter without reading does not start a repair.
    if (MessageBoxByStringId(RepairFolderQuestionStringId, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Nothing between the two cursor calls may return early, or the wait cursor would stay.
    InstalledReceiveServices().SetWaitCursor(true);
    TheMailManager().RepairFolder(folder);
    InstalledReceiveServices().SetWaitCursor(false);
    if (services)
        services->RefreshMessageListIfSet();
}

// ---- Auto-forward

int CMainFrame::StartAutoForward(std::unique_ptr<CComInfo> job)
{
    // The forward runs only on a worker thread. With threads switched off, or without a job, 0
    // says that nothing was started.
    if (WorkerThreadSwitch == 0 || !job)
        return 0;
    if (IsBusy(2) != 0) {
        Beep();
        return 0;
    }
    SendJobFlag = 1;
    job->MarkSendJob();
    // Cleared before the thread starts: a value left from the last run would end the wait below at
    // once, and clearing it later could wipe out the new job's own signal.
    AutoForwardDoneWord = 0;
    job->doneWord = &AutoForwardDoneWord;
    // The thread takes over the job, so it must not be touched after this call.
    if (!StartJobThread(&AutoForwardThreadProc, std::move(job)))
        return 0;
    // Stays here until the job sets its word or the wait ends early. The 1 returned says that the
    // job was started, not that the messages were forwarded.
    WaitUntilFlagSet(AutoForwardDoneWord, false);
    return 1;
}
