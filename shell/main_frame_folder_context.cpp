// The folder-context commands of the frame that have no item of their own in the main menus:
// keys, buttons and macros reach them. Besides them the small frame functions that go with them:
// the busy tests of the periodic receive, the composition look-ups and the dropped files.

#include "shell/main_frame.h"

#include "foundation/admin_profile.h"
#include "foundation/busy_state.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/parsed_message_record.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/imap_queueing.h"
#include "shell/mail_command_targets.h"
#include "shell/this_folder_dialogs.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/dialup.h"
#include "transport/worker_threads.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The range test must come before the array access, since the current account can lie outside the
// table; in that case nothing counts as fixed.
bool DialupFixedForCurrentAccount()
{
    const int account = FrameCurrentAccount();
    return account >= 0 && account < kMaxAccounts && AdminLocks.dialup[account] != 0;
}

// Calls visit for each open composition, from the first, until it returns false.
template <typename Visit>
void ForEachComposer(Visit visit)
{
    FrameMessageTargets& targets = InstalledFrameMessageTargets();
    // The first position without a document ends the walk. The visitor must not close documents,
    // as that would shift the positions still to come.
    for (int position = 0;; ++position) {
        CTesmoDoc* doc = targets.ComposerDocumentAt(position);
        if (!doc || !visit(doc))
            return;
    }
}

}  // namespace

// One nonzero flag is enough. The flags are independent, so a new kind of receiving needs its own
// flag added here.
bool IsReceiveActivityRunning()
{
    return CommunicatingFlag != 0 || SelectiveReceiveFlag != 0 || ImapOnlineOperationFlag != 0 || PatrolReceiveFlag != 0
           || TourReceiveFlag != 0;
}

// Looks at the first attachment only. The result keeps its trailing separator, so a file name can
// be appended directly; it is empty without attachments or when the path has no folder part.
QString GetFirstAttachmentFolder(const ParsedMessageRecord& record)
{
    if (record.attachmentCount < 1 || record.attachmentPaths[0].isEmpty())
        return {};
    const QString& path = record.attachmentPaths[0];
    // Both kinds of separator count and the later one wins: in/x\a.txt gives in/x\. A separator
    // that does not occur yields -1 and so loses the comparison.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

void SetActiveComposerPaneView(QWidget* view)
{
    if (view)
        InstalledMailCommandTargets().MakeActiveComposerPane(view);
}

// The flags are tested first, so the message list is asked only when neither a tour receive nor a
// frame operation is under way.
bool CMainFrame::IsIdleForPeriodicReceive() const
{
    if (TourReceiveFlag != 0 || FrameOperationFlag != 0)
        return false;
    // Without a message list the list's busy test answers false.
    return !InstalledPeriodicReceiveServices().MessageListBusy();
}

// The ids here must match the cases of OnFolderContextCommand, or a command would be claimed
// without being run.
bool CMainFrame::IsFolderContextCommand(int id)
{
    switch (id) {
    case ID_SEND_TOUR:
    case ID_DIALUP_CONNECT:
    case ID_SWITCH_TO_MAILER:
    case ID_CLOSE_ALL_VIEWS:
    case ID_OPEN_THIS_FOLDER:
    case ID_THIS_LAYOUT:
        return true;
    default:
        return false;
    }
}

bool CMainFrame::OnFolderContextCommand(int id)
{
    switch (id) {
    case ID_SEND_TOUR:
        OnPatrolSend();
        return true;
    case ID_DIALUP_CONNECT:
        OnDialupConnect();
        return true;
    case ID_SWITCH_TO_MAILER:
        OnSwitchToMailer();
        return true;
    case ID_CLOSE_ALL_VIEWS:
        OnCloseAllViews();
        return true;
    case ID_OPEN_THIS_FOLDER:
        OnOpenThisFolder();
        return true;
    case ID_THIS_LAYOUT:
        OnThisLayout();
        return true;
    default:
        return false;
    }
}

// Commands without a condition of their own fall to the default and stay enabled; their handlers
// make the remaining tests when they run.
bool CMainFrame::OnUpdateFolderContextCommand(int id) const
{
    switch (id) {
    // Needs both an account that takes part in the send tour and mail waiting in one of those
    // accounts.
    case ID_SEND_TOUR:
        return TheAccountManager().CountSendTourAccounts() >= 1
               && TheAccountManager().AnySendTourAccountWithWaitingMail();
    case ID_CLOSE_ALL_VIEWS:
        return HasPlainFileDocument();
    case ID_OPEN_THIS_FOLDER: {
        FrameServices* services = InstalledFrameServices();
        if (services && services->MacroPlaying())
            return true;
        return InstalledMailCommandTargets().TreeSelectedFolderPath().has_value();
    }
    default:
        return true;
    }
}

void CMainFrame::OnDialupConnect()
{
    // The administrator's lock is tested before anything else, so a locked user sees the message
    // and no account choice.
    if (DialupFixedForCurrentAccount()) {
        MessageBoxByStringId(ForbiddenByAdministratorStringId, MB_OK | MB_ICONWARNING);
        return;
    }
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    // The account used last is handed in. A negative answer ends the command before
    // ConnectAccountIndex changes, so the remembered account survives it.
    const int account = ChooseCommandAccount(ID_DIALUP_CONNECT, ConnectAccountIndex, 0);
    if (account < 0)
        return;
    ConnectAccountIndex = account;
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(account);
    if (!job)
        return;
    // Declared after job, the icon is destroyed before it; the icon holds a plain pointer to the
    // job, so this order must stay. It lasts until the connecting below returns.
    CTrayIcon icon(job.get(), 0);
    ConnectBeforeJob(job.get());
}

void CMainFrame::ActivateMdiChild(QMdiSubWindow* frame)
{
    if (frame && mdiArea_)
        mdiArea_->setActiveSubWindow(frame);
}

void CMainFrame::OnSwitchToMailer()
{
    // Recorded before the tests, so a macro gets the command even when the mail window is already
    // in front.
    RecordFrameCommand(ID_SWITCH_TO_MAILER);
    QMdiSubWindow* mail = InstalledMailCommandTargets().MailWindowFrame();
    if (!mail || !mdiArea_ || mdiArea_->activeSubWindow() == mail)
        return;
    ActivateMdiChild(mail);
}

// The walk stops at the first plain file, because the visitor returns false as soon as one is
// found. With no composition open the answer is false.
bool CMainFrame::HasPlainFileDocument() const
{
    bool found = false;
    ForEachComposer([&](CTesmoDoc* doc) {
        found = InstalledMailCommandTargets().IsPlainFileComposer(doc);
        return !found;
    });
    return found;
}

// Not the opposite of HasPlainFileDocument: with a file and a message both open, the two are true,
// and with nothing open, both are false.
bool CMainFrame::HasNonFileComposer() const
{
    bool found = false;
    ForEachComposer([&](CTesmoDoc* doc) {
        found = !InstalledMailCommandTargets().IsPlainFileComposer(doc);
        return !found;
    });
    return found;
}

// Closes only the compositions that are plain files; messages being written stay open.
void CMainFrame::OnCloseAllViews()
{
    if (!HasPlainFileDocument())
        return;
    MailCommandTargets& targets = InstalledMailCommandTargets();
    // The setting is 0 only while the files are closed and is put back at the end, also after a
    // cancelled prompt. A return added in between would leave the user's setting changed.
    const int savedSetting = CloseUntitledWithoutPrompt;
    CloseUntitledWithoutPrompt = 0;
    // Collected first: closing a document changes the positions of the ones after it.
    std::vector<CTesmoDoc*> files;
    ForEachComposer([&](CTesmoDoc* doc) {
        if (targets.IsPlainFileComposer(doc))
            files.push_back(doc);
        // Unlike the two searches above, this visitor goes on to the last composition, so that all
        // files are collected.
        return true;
    });
    for (CTesmoDoc* doc : files) {
        // A false answer ends the loop, so the files after that one stay open.
        if (!targets.CloseComposerWithPrompt(doc))
            break;
    }
    CloseUntitledWithoutPrompt = savedSetting;
}

void CMainFrame::OnOpenThisFolder()
{
    // While an IMAP operation of the list runs, the folder is not changed; the command is refused
    // before anything is stored or asked.
    if (ListImapOperationFlag != 0) {
        Beep();
        return;
    }
    MailCommandTargets& targets = InstalledMailCommandTargets();
    const std::optional<QString> selected = targets.TreeSelectedFolderPath();
    if (!selected)
        return;
    // The edited message is stored before the dialog opens and before the selection moves to
    // another folder, so it is stored even if the user then cancels.
    targets.StoreMessageBeingEdited();
    CThisFolder dialog(this);
    FrameServices* services = InstalledFrameServices();
    if (services && services->MacroPlaying()) {
        // A played path may be relative to the data folder.
        if (!dialog.ReadMacroParameter(services->MacroParameter()))
            return;
        if (QDir::isRelativePath(dialog.folderPath))
            dialog.folderPath = DataFolders.baseFolder + dialog.folderPath;
    } else {
        // The dialog starts from the folder selected in the tree, so accepting it unchanged opens
        // that same folder.
        dialog.folderPath = *selected;
        const int account = TheAccountManager().GetAccountIndexOfFolder(*selected);
        dialog.accountName = TheAccountManager().GetAccountName(account);
        dialog.displayPath = TheAccountManager().MakeFolderDisplayPathFromFull(*selected);
        if (dialog.DoModal() != IDOK)
            return;
    }
    // Recorded only once the path is settled, so a cancelled dialog or an unreadable macro
    // parameter leaves no record. The parameter carries the path for a later playback.
    RecordFrameCommand(ID_OPEN_THIS_FOLDER, dialog.WriteMacroParameter());
    const QString path = dialog.folderPath;
    // The selection moves in two steps, first to the root of the account owning the path, then to
    // the folder itself. A path that belongs to no account skips the first step and can still be
    // selected by the second.
    const int folderAccount = TheAccountManager().GetAccountIndexOfFolder(path);
    if (folderAccount >= 0 && folderAccount < kMaxAccounts)
        targets.SelectAccountRoot(folderAccount);
    // A path naming an account folder leaves the account's root selected.
    if (path.right(4).compare(u".ctx"_s, Qt::CaseInsensitive) == 0 && !targets.SelectFolderByPath(path))
        Beep();
}

void CMainFrame::OnThisLayout()
{
    MailCommandTargets& targets = InstalledMailCommandTargets();
    CThisLayoutDialog dialog(this);
    // The current layout is read into the dialog first, so the user starts from what is on the
    // screen. If it cannot be read, the command ends without a dialog or a record.
    if (!targets.GetMailWindowLayout(&dialog.layout))
        return;
    FrameServices* services = InstalledFrameServices();
    if (services && services->MacroPlaying()) {
        // A playing macro supplies the values in place of the dialog; a parameter that cannot be
        // read ends the command with the layout unchanged.
        if (!dialog.ReadMacroParameter(services->MacroParameter()))
            return;
    } else if (dialog.DoModal() != IDOK) {
        return;
    }
    RecordFrameCommand(ID_THIS_LAYOUT, dialog.WriteMacroParameter());
    targets.SetMailWindowLayout(dialog.layout);
}

namespace {

// Links to anything but local files are left out. An empty list thus means that the drag holds
// nothing for the frame, and both event handlers then leave it to QMainWindow.
QStringList DroppedLocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting here is what lets Qt deliver the drop later; dropEvent applies the same test, so
    // the two agree on what the frame takes.
    if (!DroppedLocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedLocalFiles(event->mimeData());
    if (paths.isEmpty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    // The modifier keys held at the moment of the drop go along, as OnDropFiles chooses by them
    // between attaching and opening.
    OnDropFiles(paths, event->modifiers());
    event->acceptProposedAction();
}

// Returns false, with a beep, only when there is no active composition. Paths beyond
// kMaxFilesPerDrop are left out without notice, and the result is still true.
bool CMainFrame::AddDroppedFilesToComposer(const QStringList& paths)
{
    QWidget* view = GetActiveComposerView();
    if (!view) {
        Beep();
        return false;
    }
    // Each path whole: one cut at a length limit could name another file.
    InstalledMailCommandTargets().AddComposerAttachments(view, paths.mid(0, kMaxFilesPerDrop));
    return true;
}

void CMainFrame::UpdateComposerWrapColumns()
{
    InstalledMailCommandTargets().ReapplyComposerWrapColumns();
}
