// The owners behind the mail store's, the transport's and the message list's upward calls (see
// mail_wiring.h).

#include "app/mail_wiring.h"

#include "addressbook/book_entry_adding.h"
#include "app/child_frame_window.h"
#include "app/import_command.h"
#include "app/tesmo_app.h"
#include "app/transfer_icon_animation.h"
#include "editor/template/template_store.h"
#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "foundation/system_helpers.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "mail/mailbox_import.h"
#include "mail/outgoing_header_lines.h"
#include "mail/stored_message_views.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/imap_frame_steps.h"
#include "shell/imap_queueing.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "shell/new_mail_popup_window.h"
#include "shell/sound_manager.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_response.h"
#include "transport/pop3_client.h"
#include "transport/recent_messages.h"
#include "transport/smtp_client.h"
#include "transport/worker_threads.h"
#include "views/list/list_neighbours.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QThread>

namespace {

CRegList* MailWindowList(const CTesmoApp& app)
{
    return app.mailWindow ? app.mailWindow->List() : nullptr;
}

CFolderTree* MailWindowTree(const CTesmoApp& app)
{
    return app.mailWindow ? app.mailWindow->Tree() : nullptr;
}

bool IsImapAccountIndex(int accountIndex)
{
    return accountIndex >= 0 && TheAccountManager().HasAccountFlag(accountIndex, kFlagImap4);
}

// ---- The account table's reach into the template store, the tree and the frame

class TemplateAccountServices final : public AccountTableServices {
public:
    explicit TemplateAccountServices(CTesmoApp& app) : app_(app) {}

    // A receive's start forgets that a qualifying new-mail sound played.
    void ClearNewMailSoundFlag() override { TheSoundManager().ClearNewMailSoundFlag(); }

    // The account's signature as the template store holds it, its insertion keywords expanded.
    QString ReadSignatureContent(const QString& title) override
    {
        return CTemplateManeger::ReadSignatureContent(title, 1);
    }
    std::vector<int> TreeAccountOrder() override
    {
        std::vector<int> accounts;
        CFolderTree* tree = MailWindowTree(app_);
        if (!tree || !tree->TreeModel())
            return accounts;
        for (int i = 0; i < tree->TreeModel()->TopLevelCount(); ++i)
            accounts.push_back(tree->GetAccountIndexOfItem(tree->TreeModel()->TopLevelItem(i)));
        return accounts;
    }
    QString FolderTreeLabel(const QString& folderPath, int) override
    {
        CFolderTree* tree = MailWindowTree(app_);
        return tree ? tree->GetFolderLabel(folderPath, GetPathFileTitle(folderPath)) : QString();
    }
    // The frame hands the change of account to the plug-ins.
    void NotifyAccountChange(int wParam, int accountIndex, bool post) override
    {
        if (post)
            platform::PostFrameMessage(WM_ACCOUNT_PLUGIN_EVENT, quintptr(wParam), accountIndex);
        else
            platform::SendFrameMessage(WM_ACCOUNT_PLUGIN_EVENT, quintptr(wParam), accountIndex);
    }
    // The chosen item's command goes to the frame as a menu's does.
    void TrackAccountMenu(const std::vector<AccountMenuItem>& items, int x, int y, void* window) override
    {
        QMenu menu(static_cast<QWidget*>(window));
        for (const AccountMenuItem& item : items) {
            if (item.commandId == 0) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(item.text);
            action->setData(item.commandId);
            bool checked = false;
            if (CMainFrame* frame = app_.mainFrame.get(); frame && CMainFrame::IsAccountMenuCommand(item.commandId)) {
                action->setCheckable(true);
                frame->OnUpdateAccountMenuCommand(item.commandId, &checked);
                action->setChecked(checked);
            }
        }
        if (const QAction* chosen = menu.exec(QPoint(x, y)))
            platform::PostFrameMessage(WM_COMMAND, quintptr(chosen->data().toInt()), 0);
    }
    bool ControlHeld() override { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }
    bool ShiftHeld() override { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }
    void Beep() override { QApplication::beep(); }
    // The account being left remembers where the user was reading in it.
    void SaveListReadingPosition() override
    {
        if (CRegList* list = MailWindowList(app_))
            list->SaveReadingPosition(true);
    }

    // Not built yet, so they keep their neutral answers: the administrator's template words are
    // not copied into account options, the list keeps no remembered strings, there are no
    // plug-ins, no certificate-name setting, no account pop-up menu and no new-mail sound.

private:
    CTesmoApp& app_;
};

// ---- The mail store's view of accounts, jobs and the received-message ring

class AccountJobTransport final : public MailTransportServices {
public:
    QString MakeFromAddress() override { return TheAccountManager().MakeFromAddress(CurrentAccountIndex); }
    bool IsAccountSlotInUse(int accountIndex) override
    {
        const AccountTableSlot* slot = TheAccountManager().Slot(accountIndex);
        return slot && slot->inUse != 0;
    }

    void AddReceivedMessageRecord(const QString& sender, const QString& subject, const QString& folder, int number,
                                  const QString& messageId) override
    {
        ::AddReceivedMessageRecord(sender, subject, folder, number, messageId);
    }
    void ResetReceivedMessageRecords(bool clearStrings) override { ::ResetReceivedMessageRecords(clearStrings); }

    int AccountIndexOfFolder(const QString& folder) override
    {
        return TheAccountManager().GetAccountIndexOfFolder(folder);
    }
    bool IsImapAccount(int accountIndex) override { return IsImapAccountIndex(accountIndex); }
    int AccountFlags(int accountIndex) override { return int(TheAccountManager().AccountFlags(accountIndex)); }
    bool IsRemoteImapFolder(const QString& folder) override
    {
        return !folder.isEmpty() && ReadImapFolderRemoteFlag(folder);
    }
    bool IsSelectableImapFolder(const QString& folder) override
    {
        return !folder.isEmpty() && IsSelectableRemoteImapFolder(folder);
    }
    // On the interface thread (worker threads hand the save to the frame): a composed message is
    // stored on the server as read.
    int UploadMessageToImapFolder(CComInfo*, const QString& text, const QString& folder) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->AppendImapMessageOnline(false, folder, text.toLatin1(), ImapFlagSeen, 0, 1, 1) : 0;
    }

    bool IsNewsOrBoardJob(const CComInfo* job) override { return JobFlags(job) & (kFlagNews | kFlagWebBoard); }
    bool IsImapJob(const CComInfo* job) override { return JobFlags(job) & kFlagImap4; }
    // The receivers keep the message's server flags, its flag changes, the rules' copy switch and
    // the folder of a move on the server in the job's session words.
    int ImapServerFlags(const CComInfo* job) override { return job ? job->imapSessionFlag : 0; }
    void SetImapFlagChanges(CComInfo* job, int changeWord) override
    {
        if (job)
            job->imapSessionWords[1] = changeWord;
    }
    int JobMarkNumber(const CComInfo* job) override { return job ? job->options.imapFlagMark : 0; }
    QString JobReceiveFolder(const CComInfo* job) override { return job ? job->inboxFolder : QString(); }
    bool ServerMoveOn(const CComInfo* job) override { return job && job->imapSessionWords[2] != 0; }
    void SetServerMoveFolder(CComInfo* job, const QString& folder) override
    {
        if (job)
            job->imapSessionText2 = folder;
    }
    // The account's spam switch and spam-mark text are not built yet: no mark is written.
    bool SpamSwitchOn(const CComInfo*) override { return false; }
    QString SpamMarkText(const CComInfo*) override { return {}; }

private:
    static int JobFlags(const CComInfo* job)
    {
        return job ? int(TheAccountManager().AccountFlags(job->accountIndex)) : 0;
    }
};

// ---- The main window as the mail store asks for it

class MainFrameMailServices final : public MailFrameServices {
public:
    bool TimedReceiveRunning() override { return TourReceiveFlag != 0; }
    bool AutoForwardSending() override { return AutoForwardRunningFlag != 0; }
    void SaveMessageToRemoteFolder(RemoteFolderSaveRequest* request) override
    {
        if (request && !platform::SendFrameMessage(WM_SAVE_MESSAGE_FROM_THREAD, 0, reinterpret_cast<qintptr>(request)))
            request->result = 0;
    }
    void DeleteRemoteCopiesById(const QString& folder, const QString& compositionId) override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->DeleteServerCopies(folder, compositionId);
    }
};

// ---- The program data file's reach into the administration profile and the dial-up state

class ProgramDataFileServices final : public AdminDataFileServices {
public:
    // The administrator's accounts are applied only where the profile gave user rows: in a
    // single-user installation the profile has no accounts, and applying it would switch off
    // every account of the table.
    void ApplyAdminSlotTemplates() override
    {
        if (AdminProfile.userRowCount > 0)
            AdminDataFileServices::ApplyAdminSlotTemplates();
    }
    bool IsOwnDialupConnectionUp() override { return IsOwnDialupConnection(); }
};

// ---- The periodic receive's follow-up

class ListPeriodicReceive final : public PeriodicReceiveServices {
public:
    // A reload, a rebuild of the threads or an IMAP4 copy of the list is under way.
    bool MessageListBusy() override
    {
        return ListLoadingFlag != 0 || RebuildingThreadsFlag != 0 || ListImapOperationFlag != 0;
    }
    // The macro language and the plug-ins are not built yet: no macro runs after the receive and
    // no plug-in hears of the new mail.
};

// ---- The import of mailbox files: the tree's import folder, the folder's account, the status bar

class FrameMailboxImport final : public MailboxImportServices {
public:
    QString DefaultImportFolder() override { return ImportTargetFolder(); }
    CComInfo* MakeFolderJob(const QString& folder) override
    {
        CAccountManeger& accounts = TheAccountManager();
        const int account = folder.isEmpty() ? -1 : accounts.GetAccountIndexOfFolder(folder);
        return accounts.NewAccountInfo(account >= 0 ? account : CurrentAccountIndex);
    }
    void ReleaseFolderJob(CComInfo* job) override { delete job; }
    // The status bar's progress bar with the text beside it in pane 0.
    void BeginProgress(const QString& text, qint64 total) override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->BeginStatusProgress(total);
        ShowText(text);
    }
    void SetProgressPosition(qint64 position) override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->SetStatusProgress(position);
    }
    void EndProgress(const QString& text) override
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->EndStatusProgress();
        ShowText(text);
    }
    // No key state is read while an import runs: it goes to its end.
    bool EscapeHeld() override { return false; }

private:
    static void ShowText(const QString& text)
    {
        if (CMainFrame* frame = TheMainFrame())
            frame->ShowStatusText(text);
    }
};

// ---- The outgoing assembly's current account

class CurrentAccountOutgoing final : public OutgoingServices {
public:
    // Without a job: the sending account's settings as the transport reads them for one.
    OutgoingAccountSettings CurrentAccountSettings() override { return OutgoingSettingsOf(nullptr); }
    // The PGP support and the board reader are not built yet: the signature's micalg and text
    // file and the HTML conversion keep their defaults.
};

// ---- The message list's neighbours in the program

// The installed neighbours of the list, handed on by each mail window frame: the frame's
// commands on the selection and the current account's flagged mark. The other calls keep the
// defaults.
class ListServerOperations final : public ListNeighbours {
public:
    // The list's test of the pop-up (TestNMPWnd).
    void ShowTestNewMailPopup(const QString& subject, const QString& sender, const QString& time) override
    {
        ::ShowTestNewMailPopup(subject, sender, time);
    }
    // The double-click's actions are the frame's commands on the selection.
    void EditMessageAgain() override { platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_REEDIT_MESSAGE, 0); }
    void OpenMessageWindows() override
    {
        platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_OPEN_MESSAGE_WINDOW, 0);
    }
    void OpenSelectionInViewer() override { platform::PostFrameMessage(WM_COMMAND, CMainFrame::ID_OPEN_IN_VIEWER, 0); }
    void AddAddressToBook(const QStringList& names, const QStringList& addresses) override
    {
        ::AddAddressToBook(std::span<const QString>(names.constData(), size_t(names.size())),
                           std::span<const QString>(addresses.constData(), size_t(addresses.size())));
    }
    int ImapFlaggedMarkNumber() override
    {
        if (!IsImapAccountIndex(CurrentAccountIndex))
            return 0;
        const std::unique_ptr<CComInfo> account(TheAccountManager().NewAccountInfo(CurrentAccountIndex));
        return account ? account->options.imapFlagMark : 0;
    }
};

// ---- The IMAP4 folder operations' reach into the folder tree

class TreeImapFolders final : public ImapFolderServices {
public:
    explicit TreeImapFolders(CTesmoApp& app) : app_(app) {}

    // The server's mailboxes become the account's remote folders. Folders the list does not show
    // stay as they are, so a list cut short loses nothing.
    void UpdateRemoteFolders(int account, const QList<ImapListEntry>& entries, bool) override
    {
        CFolderTree* tree = MailWindowTree(app_);
        if (!tree)
            return;
        QStringList paths;
        QList<int> flags;
        for (const ImapListEntry& entry : entries) {
            paths.append(entry.name);
            flags.append(entry.attributes);
        }
        tree->CreateImapFoldersFromList(paths, account, flags);
    }
    void ShowWaitCursor(bool on) override
    {
        // The cursor is the interface thread's; an operation on another thread shows none.
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

private:
    CTesmoApp& app_;
};

// ---- The selective receive's remote folder in the tree and the list

class RemoteFolderSelection final : public SelectiveReceiveServices {
public:
    explicit RemoteFolderSelection(CTesmoApp& app) : app_(app) {}

    // The current account's remote folder, made and shown in the tree when it is missing.
    QString RemoteFolderPath(int accountIndex) override
    {
        CFolderTree* tree = MailWindowTree(app_);
        if (!tree || accountIndex != CurrentAccountIndex)
            return {};
        if (tree->EnsureRemoteFolder() == 0)
            return {};
        return CFolderTree::MakeRemoteFolderPath();
    }
    bool EmptyFolder(const QString& folder) override
    {
        const bool emptied = SelectiveReceiveServices::EmptyFolder(folder);
        ShowAgain(folder);
        return emptied;
    }
    // The tree keeps its item; the list shows what its folder holds now.
    void ReselectRememberedItem() override
    {
        if (CRegList* list = MailWindowList(app_))
            ShowAgain(list->GetFolderPath());
    }
    void SetRemoteActionOfSelected(int action) override
    {
        CRegList* list = RemoteList();
        if (!list) {
            platform::RefusalBeep();
            return;
        }
        for (int row = list->GetNextSelectedRow(-1); row >= 0; row = list->GetNextSelectedRow(row))
            SetAction(list->RowToItem(row), action);
        RedrawList();
    }
    void SetRemoteActionOfMarked(int action) override
    {
        CRegList* list = RemoteList();
        if (!list)
            return;
        for (int item = 0; item < list->ItemCount(); ++item) {
            if (list->IsValidItem(item) && list->Items()[item].mark != 0)
                SetAction(item, action);
        }
        RedrawList();
    }
    void RedrawList() override
    {
        if (CRegList* list = MailWindowList(app_))
            list->viewport()->update();
    }
    QString ListFolderPath() override
    {
        CRegList* list = MailWindowList(app_);
        return list ? list->GetFolderPath() : QString();
    }
    // Entry i of the selection belongs to item i.
    QStringList CollectChosenEntries() override
    {
        CRegList* list = MailWindowList(app_);
        int count = 0;
        return list ? list->CollectSelectedUidls(&count) : QStringList();
    }

private:
    // The list while it shows the remote folder; null otherwise.
    CRegList* RemoteList() const
    {
        CRegList* list = MailWindowList(app_);
        return list && CFolderTree::IsRemoteFolderPath(list->GetFolderPath()) ? list : nullptr;
    }
    static void SetAction(int item, int action)
    {
        if (item >= 0 && item < Pop3SelectionCount())
            ThePop3Manager().SetSelectionAction(item, action);
    }
    void ShowAgain(const QString& folder)
    {
        CRegList* list = MailWindowList(app_);
        if (list && !folder.isEmpty() && list->GetFolderPath() == folder)
            list->LoadFolderList(folder, true);
    }
    CTesmoApp& app_;
};

// The mail window's tree, list and reading view, for showing a stored message in them.
class MailWindowStoredViews final : public StoredMessageViews {
public:
    explicit MailWindowStoredViews(CTesmoApp& app) : app_(app) {}

    bool SelectFolderInTree(const QString& folder) override
    {
        CFolderTree* tree = MailWindowTree(app_);
        return tree && tree->SelectAccountOfFolderPath(folder) && tree->SelectFolderByPath(folder, true);
    }
    bool SelectMessageInList(int n) override
    {
        CRegList* list = MailWindowList(app_);
        return list && list->SelectMessageByIndex(n, 1) != 0;
    }
    bool PlaceViewCaret(int line, int column, int third) override
    {
        CRegList* list = MailWindowList(app_);
        return list && list->Neighbours().PlaceReadingView(line, column, third);
    }
    bool IsMessageEditMode() override
    {
        CTesmoView* view = app_.mailWindow ? app_.mailWindow->View() : nullptr;
        return view && view->IsMailEditMode();
    }
    void WarningBeep() override { MessageBeep(); }

private:
    CTesmoApp& app_;
};

// ---- The IMAP4 operations' reach into the list and the tree of the mail window

class MailWindowImapViews final : public ImapFrameViews {
public:
    explicit MailWindowImapViews(CTesmoApp& app) : app_(app) {}

    // A mailbox gone from the server leaves an ordinary folder: its tree item shows so.
    void RefreshItemDisplay(const QString& folder) override
    {
        if (CFolderTree* tree = MailWindowTree(app_))
            tree->RefreshItemDisplay(folder);
    }
    void ReleaseAttachmentsOfDeletedItems(const QString& folder) override
    {
        if (CRegList* list = MailWindowList(app_))
            list->ReleaseAttachmentsOfDeletedItems(folder);
    }

private:
    CTesmoApp& app_;
};

}  // namespace

struct MailWiring::Owners {
    explicit Owners(CTesmoApp& app) : accounts(app), selection(app), imapFolders(app), storedViews(app), imapViews(app)
    {}

    TemplateAccountServices accounts;
    AccountJobTransport transport;
    MainFrameMailServices frame;
    CurrentAccountOutgoing outgoing;
    ProgramDataFileServices dataFile;
    ListPeriodicReceive periodic;
    FrameMailboxImport import;
    ListServerOperations listOperations;
    RemoteFolderSelection selection;
    TreeImapFolders imapFolders;
    MailWindowStoredViews storedViews;
    TransferIconAnimation animation;
    MailWindowImapViews imapViews;

    AccountTableServices* previousAccounts = nullptr;
    MailTransportServices* previousTransport = nullptr;
    MailFrameServices* previousFrame = nullptr;
    OutgoingServices* previousOutgoing = nullptr;
    DataFileServices* previousDataFile = nullptr;
    PeriodicReceiveServices* previousPeriodic = nullptr;
    MailboxImportServices* previousImport = nullptr;
    ListNeighbours* previousListNeighbours = nullptr;
    SelectiveReceiveServices* previousSelection = nullptr;
    ImapFolderServices* previousImapFolders = nullptr;
    StoredMessageViews* previousStoredViews = nullptr;
    JobEffects* previousEffects = nullptr;
    ImapFrameViews* previousImapViews = nullptr;
};

MailWiring::MailWiring(CTesmoApp& app) : owners_(std::make_unique<Owners>(app))
{
    Owners& in = *owners_;
    in.previousAccounts = SetAccountTableServices(&in.accounts);
    in.previousTransport = SetMailTransportServices(&in.transport);
    in.previousFrame = SetMailFrameServices(&in.frame);
    in.previousOutgoing = SetOutgoingServices(&in.outgoing);
    in.previousDataFile = SetDataFileServices(&in.dataFile);
    in.previousPeriodic = SetPeriodicReceiveServices(&in.periodic);
    in.previousImport = SetMailboxImportServices(&in.import);
    // Before the mail window is made: its frame hands the list's IMAP4 calls on to these.
    in.previousListNeighbours = SetListNeighbours(&in.listOperations);
    in.previousSelection = SetSelectiveReceiveServices(&in.selection);
    in.previousImapFolders = SetImapFolderServices(&in.imapFolders);
    in.previousStoredViews = SetStoredMessageViews(&in.storedViews);
    in.previousEffects = SetJobEffects(&in.animation);
    in.previousImapViews = SetImapFrameViews(&in.imapViews);
}

MailWiring::~MailWiring()
{
    Owners& in = *owners_;
    SetImapFrameViews(in.previousImapViews);
    SetJobEffects(in.previousEffects);
    SetStoredMessageViews(in.previousStoredViews);
    SetImapFolderServices(in.previousImapFolders);
    SetSelectiveReceiveServices(in.previousSelection);
    SetListNeighbours(in.previousListNeighbours);
    SetMailboxImportServices(in.previousImport);
    SetPeriodicReceiveServices(in.previousPeriodic);
    SetDataFileServices(in.previousDataFile);
    SetOutgoingServices(in.previousOutgoing);
    SetMailFrameServices(in.previousFrame);
    SetMailTransportServices(in.previousTransport);
    SetAccountTableServices(in.previousAccounts);
}
