// The program's own services behind the shell's job machinery (see program_services.h).

#include "app/program_services.h"

#include "app/address_book_command.h"

#include "app/key_table_wiring.h"

#include "app/child_frame_window.h"
#include "app/composition_template.h"
#include "app/customize_command.h"
#include "app/view_wiring.h"
#include "app/frame_wiring.h"
#include "app/workspace_wiring.h"
#include "app/mail_wiring.h"
#include "app/navigation_wiring.h"
#include "app/thread_html_export_command.h"
#include "addressbook/adr_maneger.h"
#include "addressbook/install_address_book.h"
#include "app/tesmo_app.h"
#include "editor/compose/header_bar_window.h"
#include "editor/document/send_check_dialog.h"
#include "editor/document/tesmo_doc.h"
#include "editor/template/template_store.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/state_tests.h"
#include "mail/folder_message_removal.h"
#include "mail/mail_manager.h"
#include "mail/reply_services.h"
#include "platform/beep.h"
#include "app/reject_lists_command.h"
#include "platform/modal.h"
#include "app/query_command.h"
#include "rules/forward/afwd_dialog.h"
#include "rules/forward/auto_fwd_maneger.h"
#include "rules/sorting/store_rules_step.h"
#include "shell/frame_services.h"
#include "shell/mail_command_targets.h"
#include "shell/main_frame.h"
#include "shell/new_mail_popup_window.h"
#include "shell/news_frame_steps.h"
#include "shell/remote_folder_warning_dialog.h"
#include "shell/reserved_send_services.h"
#include "shell/transfer_frame_services.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/admin_account_table.h"
#include "transport/com_info.h"
#include "transport/communication_error_dialog.h"
#include "transport/dialup_window.h"
#include "transport/logon_dialog.h"
#include "transport/newsgroup_dialog.h"
#include "transport/nntp_client.h"
#include "transport/worker_threads.h"
#include "mail/folder_views.h"
#include "mail/parsed_message_record.h"
#include "views/list/pry_manager.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"
#include "views/tree/folder_tree_model.h"

#include <QApplication>

namespace {

// A composition that is done with (sent, queued, stored) closes without a question; one the
// template no longer holds is left alone.
void CloseComposition(CTesmoDoc* doc)
{
    CompositionTemplate* compositions = TheCompositionTemplate();
    if (doc && compositions && compositions->Owns(*doc))
        doc->OnCloseDocument();
}

// The account table, the mail manager and the views, as the frame's job starters ask for them.
class AccountFrameServices final : public FrameServices {
public:
    int CurrentAccountIndex() override { return ::CurrentAccountIndex; }
    std::unique_ptr<CComInfo> NewAccountInfo(int accountIndex) override
    {
        return std::unique_ptr<CComInfo>(TheAccountManager().NewAccountInfo(accountIndex));
    }
    int AccountFlags(int accountIndex) override { return int(TheAccountManager().AccountFlags(accountIndex)); }
    QString AccountName(int accountIndex) override { return TheAccountManager().GetAccountName(accountIndex); }

    // No macro language yet: nothing is recorded or played back.
    void RecordOperation(int, int) override {}
    bool MacroRecording() override { return false; }
    bool MacroPlaying() override { return false; }

    void Beep(int) override { platform::RefusalBeep(); }
    void ResetMailManager() override { TheMailManager().ResetMailManager(); }
    // A message edited in the reading view is written back to its folder first.
    void StoreMessageBeingEdited() override { InstalledMailCommandTargets().StoreMessageBeingEdited(); }
    void RefreshMessageListIfSet() override
    {
        CRegList* list = TheRegList();
        if (!list || !list->RefreshNeeded() || list->GetFolderPath().isEmpty())
            return;
        // The read flags the list holds unwritten go to the status file first (the lines of the
        // messages just received are kept there): the reload takes the flags from the file. When
        // they cannot be written the list stays as it is, flags and all, until the next refresh.
        const QString folder = list->GetFolderPath();
        if (list->FlushBeforeFolderChange(folder) != 0)
            list->Reload(folder, true);
    }
    void NotifyNewMail(int accountIndex, int count) override
    {
        if (CMainFrame* frame = TheMainFrame(); frame && count > 0)
            frame->NotifyNewMail(&accountIndex, 1);
    }
    void CloseComposer(CTesmoDoc* composer) override { CloseComposition(composer); }

    int ReceiveNewsAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->ReceiveNewsAccountInline(job, partOfTour, newMailCount, forceInline)
                     : Nothing(newMailCount);
    }
    int ReceiveBoardAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int*) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->ReceiveBoardAccountNow(job, partOfTour, newMailCount) : Nothing(newMailCount);
    }
    int ReceiveImapAccountInline(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->ReceiveImapAccountInline(job, partOfTour, newMailCount, forceInline)
                     : Nothing(newMailCount);
    }
    // Without the frame the job is dropped, nothing was sent.
    int StartQueuedPost(std::unique_ptr<CComInfo> job) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->StartQueuedPost(std::move(job)) : 0;
    }
    bool IsRemoteImapFolder(const QString& folder) override { return ::IsRemoteImapFolder(folder); }
    bool CheckImapFolderAccess(const QString& folder) override { return ::CheckImapFolderAccess(folder); }

private:
    static int Nothing(int* newMailCount)
    {
        if (newMailCount)
            *newMailCount = 0;
        return 0;
    }
};

// The worker threads' bodies: the main frame's, while it exists, and the composer's SMTP and news
// bodies. The composer's board and plug-in bodies are not built yet: nothing is sent through them.
class MainFrameJobBodies final : public JobBodies {
public:
    int AccountFlags(int accountIndex) override { return int(TheAccountManager().AccountFlags(accountIndex)); }
    int ReceiveAccount(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline) override
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? frame->ReceiveAccount(job, partOfTour, newMailCount, forceInline ? *forceInline : 0) : 0;
    }
    int SendComposedPlugin(CComInfo*, int* handled) override
    {
        if (handled)
            *handled = 0;
        return 0;
    }
    int PostComposedNntp(CComInfo* job) override { return CTesmoDoc::PostComposedNntp(job); }
    int PostComposedBoard(CComInfo*) override { return 0; }
    int SendComposedSmtp(CComInfo* job) override { return CTesmoDoc::SendComposedSmtp(job); }
    int SendQueuePlugin(CComInfo* job, int* handled) override
    {
        if (CMainFrame* frame = TheMainFrame())
            return frame->SendQueuePlugin(job, handled);
        if (handled)
            *handled = 0;
        return 0;
    }
    int PostQueueNntp(CComInfo* job) override { return OnFrame(&CMainFrame::PostQueueNntp, job); }
    int PostQueueBoard(CComInfo* job) override { return OnFrame(&CMainFrame::PostQueueBoard, job); }
    int SendQueueSmtp(CComInfo* job) override { return OnFrame(&CMainFrame::SendQueueSmtp, job); }
    int AutoForwardBody(CComInfo* job) override { return OnFrame(&CMainFrame::AutoForwardBody, job); }
    int ReservedSendBody(CComInfo* job) override { return OnFrame(&CMainFrame::SendReservedMessages, job); }

private:
    static int OnFrame(int (CMainFrame::*body)(CComInfo*), CComInfo* job)
    {
        CMainFrame* frame = TheMainFrame();
        return frame ? (frame->*body)(job) : 0;
    }
};

// ---- News: what the news client and the news commands ask of the mail window's tree and list.
class MailWindowNewsViews final : public NewsViewServices {
public:
    explicit MailWindowNewsViews(CTesmoApp& app) : app_(app) {}

    bool FolderTreeExists() override { return Tree() != nullptr; }
    QString MakeNewsGroupFolderPath(int accountIndex, const QString& group) override
    {
        return CFolderTree::MakeNewsGroupFolderPath(accountIndex, group);
    }
    QString SelectedFolderPath() override
    {
        CFolderTree* tree = Tree();
        return tree ? tree->GetSelectedFolderPath() : QString();
    }
    bool IsRemoteFolderPath(const QString& path) override { return CFolderTree::IsRemoteFolderPath(path); }
    // The tree makes the active account's group folders and shows them at once; another
    // account's are made on disk and shown when the tree lists that account.
    bool CreateNewsgroupFolders(int accountIndex, const QStringList& names) override
    {
        CFolderTree* tree = Tree();
        if (tree && accountIndex == CurrentAccountIndex)
            return tree->AddNewsGroupFolders(names) != 0;
        return NewsViewServices::CreateNewsgroupFolders(accountIndex, names);
    }
    void RefreshNewsgroupFolders(int accountIndex) override
    {
        if (CFolderTree* tree = Tree())
            tree->ResortNewsGroupFolders(accountIndex);
    }
    bool ListExists() override { return List() != nullptr; }
    QString ListFolderPath() override
    {
        CRegList* list = List();
        return list ? list->GetFolderPath() : QString();
    }
    int CountMarkedRows(int markIndex) override
    {
        CRegList* list = List();
        if (!list || !list->Items())
            return 0;
        int count = 0;
        for (int item = 0; item < list->ItemCount(); ++item) {
            if (!list->IsValidItem(item))
                continue;
            const int mark = list->Items()[item].mark;
            if (markIndex < 0 ? mark != 0 : mark == markIndex + 1)
                ++count;
        }
        return count;
    }
    // The list collects by the body-fetch mark of the settings, the mark the command counted.
    int CollectMarkedNewsRows(int, QStringList* ids, std::vector<int>* positions, int maximum) override
    {
        CRegList* list = List();
        QStringList texts;
        return list ? list->CollectMarkedForBodyFetch(&texts, ids, positions, maximum) : 0;
    }
    int CollectPendingBodies(int, const QString& folderPath, QStringList* ids, std::vector<int>* recordNumbers) override
    {
        CRegList* list = List();
        return list ? list->CollectGroupArticles(folderPath, ids, recordNumbers, QString()) : 0;
    }

private:
    CFolderTree* Tree() const { return app_.mailWindow ? app_.mailWindow->Tree() : nullptr; }
    CRegList* List() const { return app_.mailWindow ? app_.mailWindow->List() : nullptr; }
    CTesmoApp& app_;
};
// ----

// ---- Auto-forward: the list command's windows (the list's folder, the tree's accounts, the
// dialog) and the save of the data file that holds the list.
class AutoForwardListWindows final : public AutoForwardListServices {
public:
    explicit AutoForwardListWindows(CTesmoApp& app) : app_(app) {}
    QString ListFolderPath() override
    {
        CRegList* list = app_.mailWindow ? app_.mailWindow->List() : nullptr;
        return list ? list->GetFolderPath() : QString();
    }
    std::vector<int> TreeAccountIndexes() override
    {
        std::vector<int> accounts;
        CFolderTree* tree = app_.mailWindow ? app_.mailWindow->Tree() : nullptr;
        if (!tree || !tree->TreeModel())
            return accounts;
        for (int i = 0; i < tree->TreeModel()->TopLevelCount(); ++i)
            accounts.push_back(tree->GetAccountIndexOfItem(tree->TreeModel()->TopLevelItem(i)));
        return accounts;
    }
    bool RunAutoForwardDialog(AutoForwardDialogData& data) override
    {
        CAfwdDialog dialog(QApplication::activeWindow());
        dialog.m_enabled = data.enabled;
        dialog.m_toAddress = data.toAddress;
        dialog.m_fromAccountIndex = data.fromAccountIndex;
        dialog.m_divided = data.divided;
        dialog.m_unit = data.pieceSize;
        dialog.m_maxCount = data.maxPieces;
        dialog.m_accounts = data.accounts;
        for (int account : data.accounts)
            dialog.m_accountNames << TheAccountManager().GetAccountName(account);
        dialog.m_entries = data.entries;
        dialog.m_selected = data.selected;
        if (dialog.DoModal() != platform::IDOK)
            return false;
        data.enabled = dialog.m_enabled;
        data.toAddress = dialog.m_toAddress;
        data.fromAccountIndex = dialog.m_fromAccountIndex;
        data.divided = dialog.m_divided;
        data.pieceSize = dialog.m_unit;
        data.maxPieces = dialog.m_maxCount;
        data.entries = dialog.m_entries;
        data.selected = dialog.m_selected;
        return true;
    }
    void WriteProgramDataFile() override
    {
        if (!DataFolders.dataFile.isEmpty())
            DataFile.SaveDataFile(DataFolders.dataFile, false);  // the backup is the exit's
    }

private:
    CTesmoApp& app_;
};
// ----

void SystemBeep()
{
    QApplication::beep();
}

// The administration profile's reach into the account table, and the windows of the transport and
// the shell: installed for the whole process (each installer keeps its owner in a static and may run
// again).
void InstallProcessOwners()
{
    InstallAdminAccountTable();
    InstallLogOnDialogPrompt();
    InstallCommunicationErrorDialogs();
    InstallTransferFrameServices();
    InstallDialupWindows();
    InstallNewMailWindows();
    InstallRemoteFolderWarningDialog();
    InstallSendCheckDialogs();
    InstallNewsgroupDialog();
    // ---- The sorting rules: the store's rules step, the receivers' server flags and the global
    // store that follows the current account's settings file.
    InstallSortingRules();
    InstallAddressBook();
    InstallAddressBookWindows();
    // ----
    // ---- Auto-forward: the list's section of the data file, the sending step's queue and the
    // store's hand-over of received mail.
    InstallAutoForward();
    // ----
}

// What the composer's send paths ask of the frame.
// The four recipient lists of a composition with the names message 59650 gives them.
struct RecipientList {
    QString* items;
    int* count;
    const char16_t* name;
};
std::array<RecipientList, 4> RecipientLists(ParsedMessageRecord& record)
{
    return {{{record.to, &record.toCount, u"To"},
             {record.cc, &record.ccCount, u"Cc"},
             {record.bcc, &record.bccCount, u"Bcc"},
             {record.replyTo, &record.replyToCount, u"ReplyTo"}}};
}

class FrameSendNeighbours final : public CompositionSendNeighbours {
public:
    bool SendBusy() override { return IsBusy(2) != 0; }
    void CloseDocument(CTesmoDoc& doc) override { CloseComposition(&doc); }
    // ---- The composer's header bar
    void CommitHeaderBar(CTesmoDoc& doc) override { CommitHeaderBarOf(doc); }
    void RefreshHeaderBar(CTesmoDoc& doc) override { RefreshHeaderBarOf(doc); }
    void FocusToField(CTesmoDoc& doc) override { FocusToFieldOf(doc); }
    QString SelectedExtraHeaderText(CTesmoDoc& doc) override { return SelectedExtraHeaderTextOf(doc); }
    int PromptSubject(CTesmoDoc& doc, QString* subject) override { return PromptSubjectFor(doc, subject); }

    bool ExpandNicknames(ParsedMessageRecord& record) override
    {
        bool changed = false;
        for (const RecipientList& list : RecipientLists(record))
            changed |= TheAdrManeger().ExpandNicknamesInList(std::span(list.items, ParsedMessageRecord::kMaxAddresses),
                                                             *list.count);
        return changed;
    }
    bool ExpandThroughAddressBooks(ParsedMessageRecord& record, QString* overflowList) override
    {
        const bool bare = EnNameCutInGroup != 0 && (CutAddressNamePart != 0 || CutAddressNamePart2 != 0);
        for (const RecipientList& list : RecipientLists(record)) {
            const int count = CAdrManeger::ExpandGroupsInRecipientList(
                std::span(list.items, ParsedMessageRecord::kMaxAddresses), *list.count, bare);
            if (count < 0) {
                if (overflowList)
                    *overflowList = QString::fromUtf16(list.name);
                return false;
            }
            *list.count = count;
        }
        return true;
    }
};

// Replies and header templates name a sender as the address books do.
class BookReplyServices final : public ReplyServices {
public:
    QString LookupDisplayNameForAddress(const QString& address) override
    {
        return TheAdrManeger().LookupDisplayNameForAddress(address, kIndexFlagReply);
    }
    // The current account's reply and forward settings, as its settings file holds them.
    ReplyAccountOptions CurrentAccountOptions() override
    {
        const AccountOptions& account = DefaultAccountOptions;
        ReplyAccountOptions options;
        options.autoCc = account.autoCc != 0;
        options.autoCcList = account.ccAddresses;
        options.autoBcc = account.autoBcc != 0;
        options.autoBccList = account.bccAddresses;
        options.replyQuoteMark = account.replyQuoteMark;
        options.forwardQuoteMark = account.forwardQuoteMark;
        options.replyHeaderTemplate = account.replyHeaderTemplate;
        options.forwardHeaderTemplate = account.forwardHeaderTemplate;
        return options;
    }
    QString ReadReplyHeaderContent(const QString& title) override
    {
        return CTemplateManeger::ReadReplyHeaderContent(title);
    }
    QString ReadForwardHeaderContent(const QString& title) override
    {
        return CTemplateManeger::ReadForwardHeaderContent(title);
    }
    // The tag and the mark follow the display properties of the folder the replied message lies
    // in, read beside the list's own record rather than in place of it.
    QString AdjustReplySubject(const QString& subject, const ParsedMessageRecord& parent) override
    {
        CPryManeger folder;
        CPryManeger::LoadRecord(RepliedFolder(), &folder.props);
        QString adjusted;
        folder.MakeReplySubject(&adjusted, subject, parent.sender);
        return adjusted;
    }
    int FolderReplyMark(const ParsedMessageRecord&) override
    {
        FolderDisplayProps record;
        CPryManeger::LoadRecord(RepliedFolder(), &record);
        return int(record.ReplyMark);
    }

private:
    static QString RepliedFolder()
    {
        const FolderViews* views = GetFolderViews();
        return views ? views->ListFolderPath() : QString();
    }
};

}  // namespace

struct ProgramServices::Installed {
    explicit Installed(CTesmoApp& app)
        : autoForwardWindows(app),
          newsViews(app),
          tray(app),
          targets(app),
          stateTests(app),
          mainWindow(app),
          menus(app),
          mailCommands(app),
          ruleListDialogs(app),
          queryViews(app)
    {}

    AccountFrameServices frame;
    MainFrameJobBodies bodies;
    CMailReservedSendServices outbox;
    FrameSendNeighbours send;
    BookReplyServices reply;
    ReplyServices* previousReply = nullptr;
    // ---- Auto-forward
    AutoForwardListWindows autoForwardWindows;
    AutoForwardListServices* previousAutoForwardWindows = nullptr;
    // ----
    // ---- News
    MailWindowNewsViews newsViews;
    NewsViewServices* previousNewsViews = nullptr;
    NewsClientPostServices newsPosts;
    QueuePostServices* previousPosts = nullptr;
    // ----
    // ---- View wiring
    FrameOpeningServices opening;
    OpeningServices* previousOpening = nullptr;
    MailWindowTreeNeighbours tree;
    TreeNeighbours* previousTree = nullptr;
    MailWindowViewNeighbours viewNeighbours;
    MessageViewNeighbours* previousViewNeighbours = nullptr;
    EditorViewChildren viewChildren;
    MessageViewChildren* previousViewChildren = nullptr;
    TemplateFolderPropertyNeighbours folderProperties;
    FolderPropertyNeighbours* previousFolderProperties = nullptr;
    ListMarkPageServices markPage;
    MarkPageServices* previousMarkPage = nullptr;
    FolderPropertyPageOwners folderPropertyPage;
    FolderPropertyPageServices* previousFolderPropertyPage = nullptr;
    ToolDialogOwners toolPage;
    ToolDialogServices* previousToolPage = nullptr;
    // ----
    // ---- Frame wiring
    FrameTray tray;
    FrameShutdownServices* previousTray = nullptr;
    MailWindowMessageTargets targets;
    FrameMessageTargets* previousTargets = nullptr;
    RegisteredSteps steps;
    ProgramStateTests stateTests;
    StateTestServices* previousStateTests = nullptr;
    MailWindowOfFrame mainWindow;
    MainWindowServices* previousMainWindow = nullptr;
    FrameMenuServices menus;
    MenuServices* previousMenus = nullptr;
    MailWindowCommandTargets mailCommands;
    MailCommandTargets* previousMailCommands = nullptr;
    // ----
    // ---- Spam and refusal lists
    AppRuleListDialogs ruleListDialogs;
    // ---- Query
    MailWindowQueryViews queryViews;
    QueryResultViews* previousQueryViews = nullptr;
    // ----
    RuleListDialogs* previousRuleListDialogs = nullptr;
    // ----
    // ---- Mail wiring
    std::unique_ptr<MailWiring> mail;
    std::unique_ptr<WorkspaceWiring> workspace;
    // ----
    // ---- Navigation wiring
    std::unique_ptr<NavigationWiring> navigation;
    // ----
    // ---- HTML export of threads
    ListThreadExportSource threadExport;
    ThreadExportSource* previousThreadExport = nullptr;
    // ----

    FrameServices* previousFrame = nullptr;
    CompositionSendNeighbours* previousSend = nullptr;
    JobBodies* previousBodies = nullptr;
    OutboxServices* previousOutbox = nullptr;
    ReservedBoxServices* previousBox = nullptr;
    platform::RefusalBeepFunction previousBeep = nullptr;
};

ProgramServices::ProgramServices(CTesmoApp& app) : installed_(std::make_unique<Installed>(app))
{
    InstallProcessOwners();
    Installed& in = *installed_;
    in.previousFrame = SetFrameServices(&in.frame);
    in.previousBodies = SetJobBodies(&in.bodies);
    in.previousOutbox = SetOutboxServices(&in.outbox);
    in.previousBox = SetReservedBoxServices(&in.outbox);
    in.previousBeep = platform::SetRefusalBeep(&SystemBeep);
    in.previousSend = SetCompositionSendNeighbours(&in.send);
    in.previousReply = SetReplyServices(&in.reply);
    // ---- Auto-forward
    in.previousAutoForwardWindows = SetAutoForwardListServices(&in.autoForwardWindows);
    // ----
    // ---- News
    in.previousNewsViews = SetNewsViewServices(&in.newsViews);
    in.previousPosts = SetQueuePostServices(&in.newsPosts);
    // ----
    // ---- View wiring
    in.previousOpening = SetOpeningServices(&in.opening);
    in.previousTree = SetTreeNeighbours(&in.tree);
    in.previousViewNeighbours = SetMessageViewNeighbours(&in.viewNeighbours);
    in.previousViewChildren = SetMessageViewChildren(&in.viewChildren);
    in.previousFolderProperties = SetFolderPropertyNeighbours(&in.folderProperties);
    in.previousMarkPage = SetMarkPageServices(&in.markPage);
    in.previousFolderPropertyPage = SetFolderPropertyPageServices(&in.folderPropertyPage);
    in.previousToolPage = SetToolDialogServices(&in.toolPage);
    // ----
    // ---- Frame wiring
    in.previousTray = SetFrameShutdownServices(&in.tray);
    in.previousTargets = SetFrameMessageTargets(&in.targets);
    RegisterFrameSteps(in.steps);
    RegisterKeyTableSteps(in.steps, app);
    in.previousStateTests = SetStateTestServices(&in.stateTests);
    in.previousMainWindow = SetMainWindowServices(&in.mainWindow);
    in.previousMenus = SetMenuServices(&in.menus);
    in.previousMailCommands = SetMailCommandTargets(&in.mailCommands);
    // ----
    // ---- Spam and refusal lists
    in.previousRuleListDialogs = SetRuleListDialogs(&in.ruleListDialogs);
    // ----
    // ---- Query
    in.previousQueryViews = SetQueryResultViews(&in.queryViews);
    // ----
    // ---- Mail wiring
    in.mail = std::make_unique<MailWiring>(app);
    // ----
    // ---- Navigation wiring
    in.navigation = std::make_unique<NavigationWiring>(app);
    // ----
    // ---- HTML export of threads
    in.previousThreadExport = SetThreadExportSource(&in.threadExport);
    // ----
    // ---- The workspace
    in.workspace = std::make_unique<WorkspaceWiring>(in.steps);
    // ----
}

ProgramServices::~ProgramServices()
{
    // No worker may still run a body or use the outbox once they are gone.
    WaitForJobThreads();
    Installed& in = *installed_;
    // ---- The workspace
    in.workspace.reset();
    // ----
    // ---- HTML export of threads
    SetThreadExportSource(in.previousThreadExport);
    // ----
    // ---- Navigation wiring
    in.navigation.reset();
    // ----
    // ---- Mail wiring
    in.mail.reset();
    // ----
    // ---- Query
    SetQueryResultViews(in.previousQueryViews);
    // ----
    // ---- Spam and refusal lists
    SetRuleListDialogs(in.previousRuleListDialogs);
    // ----
    // ---- Frame wiring
    SetMailCommandTargets(in.previousMailCommands);
    SetMenuServices(in.previousMenus);
    SetMainWindowServices(in.previousMainWindow);
    SetStateTestServices(in.previousStateTests);
    SetFrameMessageTargets(in.previousTargets);
    SetFrameShutdownServices(in.previousTray);
    // ----
    // ---- View wiring
    SetToolDialogServices(in.previousToolPage);
    SetFolderPropertyPageServices(in.previousFolderPropertyPage);
    SetMarkPageServices(in.previousMarkPage);
    SetFolderPropertyNeighbours(in.previousFolderProperties);
    SetMessageViewChildren(in.previousViewChildren);
    SetMessageViewNeighbours(in.previousViewNeighbours);
    SetTreeNeighbours(in.previousTree);
    SetOpeningServices(in.previousOpening);
    // ----
    // ---- News
    SetQueuePostServices(in.previousPosts);
    SetNewsViewServices(in.previousNewsViews);
    // ----
    // ---- Auto-forward
    SetAutoForwardListServices(in.previousAutoForwardWindows);
    // ----
    SetReplyServices(in.previousReply);
    SetCompositionSendNeighbours(in.previousSend);
    platform::SetRefusalBeep(in.previousBeep);
    SetReservedBoxServices(in.previousBox);
    SetOutboxServices(in.previousOutbox);
    SetJobBodies(in.previousBodies);
    SetFrameServices(in.previousFrame);
}

std::shared_ptr<ProgramServices> InstallProgramServices(CTesmoApp& app)
{
    return std::make_shared<ProgramServices>(app);
}
