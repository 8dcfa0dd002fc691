// The selective receive: the server's messages of an account listed into its remote folder, the
// user's marks on them, and the bar that carries the marks out or cancels them.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "mail/account_flags.h"
#include "mail/folder_message_removal.h"
#include "mail/mail_manager.h"
#include "platform/modal.h"
#include "shell/frame_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/pop3_client.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <QAction>
#include <QFileInfo>
#include <QToolBar>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Lists the messages on an account's server into a folder, lets the user mark them, then carries
// the marks out or drops them. OnSelectiveReceive makes the job; FetchSelectiveHeaders empties the
// folder, connects, lists and shows the bar, whose buttons come back through OnSelectiveCommand.
// Between listing and ending, the state is the POP3 client's selection count,
// SelectiveAccountIndex and SelectiveImapFlag. A count other than 0 refuses a new mail listing, so
// both execute and cancel must bring it back to 0. View work goes through a replaceable services
// object, with this neutral one as the fallback.
SelectiveReceiveServices NeutralSelectiveServices;
platform::Seam<SelectiveReceiveServices> selectiveReceiveServicesSeam{"SelectiveReceiveServices"};
std::atomic<RemoteFolderWarningRunner> WarningRunner{nullptr};

// The bar's buttons, in their order on the bar.
struct SelectiveButton {
    int id;
    const char16_t* text;
};
constexpr SelectiveButton kBarButtons[] = {
    {CMainFrame::ID_SELECTIVE_MARK_RECEIVE, u"受信"}, {CMainFrame::ID_SELECTIVE_MARK_DELETE, u"削除"},
    {CMainFrame::ID_SELECTIVE_MARK_NONE, u"戻す"},    {CMainFrame::ID_SELECTIVE_EXECUTE, u"実行"},
    {CMainFrame::ID_SELECTIVE_CANCEL, u"キャンセル"},
};

// Asks before the remote folder's messages go; false when the user cancelled.
bool ConfirmEmptyingRemoteFolder()
{
    // The runner gets a local copy of the setting, so a choice made in a dialog that is then
    // cancelled is not kept. With no runner set the answer is IDOK and the setting stays as it
    // was.
    int showAgain = WarningForRemote;
    const RemoteFolderWarningRunner runner = WarningRunner.load();
    const int answer = platform::RunModalDialog(u"CWarningFroRemoteDialog"_s, [runner, &showAgain] {
        return runner ? runner(&showAgain) : int(platform::IDOK);
    });
    if (answer != platform::IDOK)
        return false;
    WarningForRemote = showAgain;
    return true;
}

}  // namespace

bool SelectiveReceiveServices::EmptyFolder(const QString& folder)
{
    // One mark byte for each message, all 1, takes out the whole folder: a count of 3 gives the
    // marks 1, 1, 1.
    const int count = TheMailManager().CountFolderMessages(folder, nullptr);
    return RemoveMarkedFolderMessages(folder, QByteArray(count, 1));
}

SelectiveReceiveServices* SetSelectiveReceiveServices(SelectiveReceiveServices* services)
{
    return selectiveReceiveServicesSeam.Set(services);
}

SelectiveReceiveServices& InstalledSelectiveReceiveServices()
{
    // The pointer is read once, so the test and the use see the same object. Callers get a
    // reference and need no null check.
    SelectiveReceiveServices* services = selectiveReceiveServicesSeam.Installed();
    return services ? *services : NeutralSelectiveServices;
}

RemoteFolderWarningRunner SetRemoteFolderWarningRunner(RemoteFolderWarningRunner runner)
{
    // Hands back the runner that was set before, so a caller can put it back later. Null returns
    // to going ahead without a question.
    return WarningRunner.exchange(runner);
}

void CMainFrame::CreateRemoteBar()
{
    // A second call must not add a second bar or connect the buttons twice.
    if (SelectiveReceiveBar)
        return;
    SelectiveReceiveBar = new QToolBar(u"選択して受信"_s, this);
    SelectiveReceiveBar->setObjectName(u"SelectiveReceiveBar"_s);
    SelectiveReceiveBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const SelectiveButton& button : kBarButtons) {
        QAction* action = SelectiveReceiveBar->addAction(QString::fromUtf16(button.text));
        // The command id in decimal is the action's object name, so a button can be found by its
        // id.
        action->setObjectName(QString::number(button.id));
        const int id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { OnSelectiveCommand(id); });
    }
    // RemoteBarTop is read only here, when the bar is made; changing it afterwards does not move
    // an existing bar.
    addToolBar(RemoteBarTop ? Qt::TopToolBarArea : Qt::BottomToolBarArea, SelectiveReceiveBar);
    SelectiveReceiveBar->hide();
}

bool CMainFrame::OnSelectiveCommand(int id)
{
    // Both id families lead to the same handlers. True means the id belongs here, even if the
    // handler only beeped; false leaves the command to the caller.
    switch (id) {
    case ID_SELECTIVE_MARK_RECEIVE:
    case IDC_SELECTIVE_MARK_RECEIVE:
        OnSelectiveMark(CPop3Maneger::kActionReceive);
        return true;
    case ID_SELECTIVE_MARK_DELETE:
    case IDC_SELECTIVE_MARK_DELETE:
        OnSelectiveMark(CPop3Maneger::kActionDelete);
        return true;
    case ID_SELECTIVE_MARK_NONE:
    case IDC_SELECTIVE_MARK_NONE:
        OnSelectiveMark(CPop3Maneger::kActionNone);
        return true;
    case ID_SELECTIVE_EXECUTE:
    case IDC_SELECTIVE_EXECUTE:
        OnSelectiveExecute();
        return true;
    case ID_SELECTIVE_CANCEL:
    case IDC_SELECTIVE_CANCEL:
        OnSelectiveCancel();
        return true;
    default:
        return false;
    }
}

bool CMainFrame::OnUpdateSelectiveReceive() const
{
    // Refused during a transfer, while an earlier listing is still held, and for board and news
    // accounts.
    return CommunicatingFlag == 0 && Pop3SelectionCount() == 0
           && (FrameAccountFlags(FrameCurrentAccount()) & (kFlagWebBoard | kFlagNews)) == 0;
}

void CMainFrame::OnSelectiveReceive()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    // Recorded before the check, so a refused command is recorded as well.
    services->RecordOperation(kRecordCommand, ID_SELECTIVE_RECEIVE);
    if (!OnUpdateSelectiveReceive()) {
        Beep();
        return;
    }
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(services->CurrentAccountIndex());
    if (!job)
        return;
    // Sound and icon last until the method returns. They are declared after the job, so they are
    // destroyed before the job they were made from.
    CSoundRepeatSx sound(job->receivingSoundEvent);
    CTrayIcon icon(job.get(), 0);
    services->ResetMailManager();
    FetchSelectiveHeaders(job.get(), nullptr);
}

int CMainFrame::FetchSelectiveHeaders(CComInfo* job, int* newsCount)
{
    SelectiveReceiveServices& views = InstalledSelectiveReceiveServices();
    SelectiveImapFlag = 0;
    // Execute and cancel build a fresh job from this index, so they reach the listed account even
    // if the user has moved to another one.
    SelectiveAccountIndex = job->accountIndex;
    const int flags = FrameAccountFlags(job->accountIndex);
    if (flags & kFlagNews)
        return views.ListNewsHeadersForSelection(job, newsCount);
    if (CommunicatingFlag != 0 || Pop3SelectionCount() != 0)
        return 0;
    // The folder is emptied before the connection is made: a log-on cancelled further down leaves
    // it empty.
    const QString folder = PrepareRemoteFolder();
    if (folder.isEmpty())
        return 0;
    views.ReselectRememberedItem();
    // Counts as a running transfer in IsAnyTransferRunning, so every way out below has to set it
    // back to 0.
    SelectiveReceiveFlag = 1;
    const AccountTableSlot* slot = TheAccountManager().Slot(job->accountIndex);
    QString user;
    QString password;
    // The order matters: the log-on is asked for only once the connection stands and the account
    // has a slot.
    if (!ConnectBeforeJob(job) || !slot || !GetCachedLogonOrAsk(job->accountIndex, &user, &password)) {
        SelectiveReceiveFlag = 0;
        return 0;
    }
    int result = 0;
    if (flags & kFlagImap4) {
        result = views.ImapListInboxForSelection(job, slot->receiveServer, slot->receivePort, user, password, folder);
        // Decides how the selection ends: 1 makes execute collect entries from the list view, 0
        // sends execute and cancel through CloseSelectionOnServer.
        SelectiveImapFlag = 1;
    } else {
        result = ThePop3Manager().FetchServerList(job, slot->receiveServer, slot->receivePort, user, password, folder,
                                                  nullptr);
    }
    // A pair that failed may be mistyped: the next listing asks again.
    if (result == 0)
        TheAccountManager().SetSessionLogon(job->accountIndex, QString(), QString());
    if (job->dataFile.ShouldAutoDisconnect())
        ShowDisconnectWaitWindow(0, 0);
    // A listing that left no entries keeps the bar hidden, as there is nothing to mark.
    if (Pop3SelectionCount() != 0 && SelectiveReceiveBar)
        SelectiveReceiveBar->show();
    SelectiveReceiveFlag = 0;
    return result;
}

QString CMainFrame::PrepareRemoteFolder()
{
    SelectiveReceiveServices& views = InstalledSelectiveReceiveServices();
    const QString folder = views.RemoteFolderPath(FrameCurrentAccount());
    // Asks only when the warning is on and the folder already exists. A cancelled question ends
    // silently, while a missing path or a failed emptying beeps; the caller sees an empty path for
    // all of them.
    if (WarningForRemote != 0 && !folder.isEmpty() && QFileInfo::exists(folder) && !ConfirmEmptyingRemoteFolder())
        return {};
    if (folder.isEmpty() || !views.EmptyFolder(folder)) {
        Beep();
        return {};
    }
    return folder;
}

void CMainFrame::OnSelectiveMark(int action)
{
    // The bar's buttons act on the selected rows; SelectMarkedForReceive acts on the marked ones.
    InstalledSelectiveReceiveServices().SetRemoteActionOfSelected(action);
}

void CMainFrame::SelectMarkedForReceive()
{
    // The listed selection keeps the program busy until it is carried out or cancelled, so the
    // marked rows only choose among its entries; nothing new is started here.
    if (Pop3SelectionCount() == 0)
        return;
    InstalledSelectiveReceiveServices().SetRemoteActionOfMarked(CPop3Maneger::kActionReceive);
    if (SelectiveReceiveBar)
        SelectiveReceiveBar->show();
}

void CMainFrame::OnSelectiveExecute()
{
    if (SelectiveReceiveBar)
        SelectiveReceiveBar->hide();
    if (Pop3SelectionCount() == 0) {
        SelectiveImapFlag = 0;
        Beep();
        return;
    }
    // For POP3 the call with the closing name also carries the marks out. Cancel takes the same
    // path, but first sets every entry's action to none.
    if (SelectiveImapFlag == 0) {
        CloseSelectionOnServer();
        SelectiveImapFlag = 0;
        return;
    }
    SelectiveReceiveServices& views = InstalledSelectiveReceiveServices();
    FrameServices* services = InstalledFrameServices();
    const int current = FrameCurrentAccount();
    // Entries are collected only while the list shows the current account's remote folder, since
    // rows of another folder are not server entries. Otherwise the list stays empty, no job is
    // made and the command beeps.
    const bool inRemoteFolder = (FrameAccountFlags(current) & (kFlagWebBoard | kFlagNews)) == 0
                                && !views.ImapFolderOperationRunning() && !views.ListFolderPath().isEmpty()
                                && views.ListFolderPath() == views.RemoteFolderPath(current);
    const QStringList entries = inRemoteFolder ? views.CollectChosenEntries() : QStringList();
    std::unique_ptr<CComInfo> job
        = services && !entries.isEmpty() ? services->NewAccountInfo(SelectiveAccountIndex) : nullptr;
    if (job) {
        CSoundRepeatSx sound(job->receivingSoundEvent);
        CTrayIcon icon(job.get(), 0);
        services->ResetMailManager();
        ReceiveChosenMessages(job.get(), &entries);
    } else {
        Beep();
        if (inRemoteFolder)
            views.RedrawList();
    }
    // Dropped whether or not anything was received; a count left here would refuse the next
    // listing.
    ThePop3Manager().SetSelectionCount(0);
    SelectiveImapFlag = 0;
}

void CMainFrame::OnSelectiveCancel()
{
    if (SelectiveReceiveBar)
        SelectiveReceiveBar->hide();
    // Waiting messages are handled before the count is read, since handling them may change it.
    PumpWaitingMessages();
    const int count = Pop3SelectionCount();
    if (count == 0) {
        Beep();
        return;
    }
    CPop3Maneger& client = ThePop3Manager();
    // With every action at none, the POP3 run below has nothing to receive or delete. An IMAP4
    // selection needs no server run and only loses its count.
    for (int i = 0; i < count; ++i)
        client.SetSelectionAction(i, CPop3Maneger::kActionNone);
    if (SelectiveImapFlag == 0)
        CloseSelectionOnServer();
    else
        client.SetSelectionCount(0);
    SelectiveImapFlag = 0;
    InstalledSelectiveReceiveServices().RedrawList();
}

void CMainFrame::CloseSelectionOnServer()
{
    FrameServices* services = InstalledFrameServices();
    std::unique_ptr<CComInfo> job = services ? services->NewAccountInfo(SelectiveAccountIndex) : nullptr;
    if (job) {
        CSoundRepeatSx sound(job->receivingSoundEvent);
        CTrayIcon icon(job.get(), 0);
        InstalledSelectiveReceiveServices().ReselectRememberedItem();
        PumpWaitingMessages();
        // A null list means no entries from the view; only the IMAP4 path of execute passes some.
        ReceiveChosenMessages(job.get(), nullptr);
    }
    // A selection still held here (no job, the log-on prompt cancelled, the dial refused) could
    // never be carried out or cancelled: the bar that offers it is gone. It would also keep every
    // receive refused as busy.
    if (Pop3SelectionCount() != 0)
        ThePop3Manager().ClearSelection();
}
