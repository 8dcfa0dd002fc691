// The IMAP4 requests that reach the main frame: the reread of the list's folder or of the
// account's folder list, and the handlers of the messages that the list, the tree and the
// account settings post to the frame; also the status panes the frame empties at creation.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_messages.h"
#include "shell/imap_frame_steps.h"
#include "shell/imap_queueing.h"
#include "transport/account_table.h"
#include "transport/imap_folder_state.h"
#include "transport/received_id_store.h"
#include "transport/worker_threads.h"

namespace {

// The current account is an IMAP4 account.
bool IsCurrentFolderImap()
{
    return IsImapFrameAccount(ImapFrameCurrentAccount());
}

// The account of the folder the list shows, or the current account when it shows none.
int AccountOfShownFolder(const QString& folder)
{
    return folder.isEmpty() ? ImapFrameCurrentAccount() : TheAccountManager().GetAccountIndexOfFolder(folder);
}

}  // namespace

void CMainFrame::RequestImapReread(bool accountLevel)
{
    if (EnImap4Online == 0)
        return;
    int skip = 1;
    if (ImapRereadSkipFlag.compare_exchange_strong(skip, 0))
        return;
    SetStatusText(QString());
    const QString folder = InstalledImapFrameViews().ListFolderPath();
    if (!IsImapFrameAccount(AccountOfShownFolder(folder)))
        return;
    if (!folder.isEmpty())
        platform::PostFrameMessage(WM_IMAP_REREAD, 0, 0);
    else if (accountLevel)
        platform::PostFrameMessage(WM_IMAP_RECONNECT, 0, 0);
}

void CMainFrame::OnImapReread()
{
    ImapFrameViews& views = InstalledImapFrameViews();
    if (!IsCurrentFolderImap() || !views.ListExists() || IsBusy(0) != 0 || EnImap4Online == 0)
        return;
    const QString folder = views.ListFolderPath();
    if (folder.isEmpty())
        RequestImapReread(true);
    else if (IsSelectableRemoteImapFolder(folder))
        RereadImapFolder();
}

bool CMainFrame::OnUpdateImapReread() const
{
    ImapFrameViews& views = InstalledImapFrameViews();
    if (!IsCurrentFolderImap() || !views.ListExists() || IsBusy(0) != 0 || EnImap4Online == 0)
        return false;
    const QString folder = views.ListFolderPath();
    return folder.isEmpty() || IsSelectableRemoteImapFolder(folder);
}

void CMainFrame::RereadImapFolder()
{
    CSetTheFlag operation(FrameOperationFlag, 1);
    if (IsBusy(0) != 0)
        return;
    ImapFrameViews& views = InstalledImapFrameViews();
    const QString folder = views.ListFolderPath();
    const int account = ImapAccountOfFrameFolder(folder);
    // The trash is where the messages of a reread go: it is never emptied this way itself.
    if (account < 0 || IsImapAccountTrashFolder(folder))
        return;
    CSetTheFlag hold(ImapRereadHoldFlag, 0);
    if (views.ListHasMessages()) {
        if (MessageBoxByStringId(RereadMovesToTrashStringId, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!views.MoveAllToTrash(folder)) {
            Beep();
            return;
        }
    }
    if (!views.PurgeDeletedMessages(folder)) {
        Beep();
        return;
    }
    // Nothing fetched under no UIDVALIDITY: the next synchronisation reads the whole mailbox.
    WriteImapFolderUidCurrent(folder, 0);
    WriteImapFolderUidValidity(folder, 0);
    if (IsInboxFolder(folder)) {
        // The INBOX is read by the receive, which skips what the read store lists.
        TheReadManager().DeleteStore(account);
        OnReceiveMail();
    } else {
        RequestImapReread(false);
    }
}

void CMainFrame::RequestImapRefresh(int accountIndex)
{
    if (EnImap4Online != 0)
        platform::PostFrameMessage(WM_IMAP_RECONNECT, 0, 0);
    else
        ResetImapStandardFolders(accountIndex);
}

int CMainFrame::QueueImapFolderOperation(const QString& folder, const QString& uidText, const QString& placeText,
                                         int placeValue)
{
    return InstalledImapFrameSteps().QueueBodyDownload(folder, uidText, placeText, placeValue);
}

int CMainFrame::QueueImapMessageOperation(const QString& folder, const QStringList& uids, int mask, bool add)
{
    return InstalledImapFrameSteps().QueueFlagChange(folder, uids, mask, add);
}

int CMainFrame::QueueImapFlagOperation(const QString& folder, const QByteArray& message, int mask, int number,
                                       int count, int mode)
{
    return InstalledImapFrameSteps().QueueUpload(folder, message, mask, number, count, mode);
}

int CMainFrame::QueueImapRenameOperation(const QString& folder, const QByteArray& criteria, bool deleteFound)
{
    return InstalledImapFrameSteps().QueueSearchDelete(folder, criteria, deleteFound);
}

void CMainFrame::RefreshCurrentImapAccount()
{
    if (EnImap4Online != 0 && IsCurrentFolderImap())
        platform::PostFrameMessage(WM_IMAP_RECONNECT, 0, 0);
}

void CMainFrame::ResetUnmappedSendingFolders(int accountIndex)
{
    CAccountManeger& accounts = TheAccountManager();
    AccountFolderSet set;
    if (!IsImapFrameAccount(accountIndex) || !accounts.GetStandardFolderPaths(accountIndex, &set))
        return;
    const struct {
        const QString& path;
        quint32 serverOption;
    } sending[] = {{set.drafts, kImapDraftsOption}, {set.waiting, kImapWaitingOption}, {set.sent, kImapSentOption}};
    for (const auto& folder : sending) {
        if (accounts.HasAccountOption(accountIndex, folder.serverOption))
            continue;
        WriteImapFolderRemoteFlag(folder.path, false);
        InstalledImapFrameViews().RefreshItemDisplay(folder.path);
    }
}

void CMainFrame::ClearEditStatusPanes()
{
    for (int pane : {OverwritePaneId, ReadOnlyPaneId, MacroPaneId})
        SetPaneTextById(pane, QString());
}

void CMainFrame::OnImapOnlineCommand()
{
    if (IsBusy(0) != 0)
        return;
    const QString folder = InstalledImapFrameViews().ListFolderPath();
    // The sending folders that no server mailbox mirrors stay local.
    if (!folder.isEmpty() && IsLocalSendingFolder(folder))
        return;
    if (IsImapFrameAccount(AccountOfShownFolder(folder)))
        DoImapFolderOperation(folder);
}

void CMainFrame::OnImapReconnect()
{
    const int account = ImapFrameCurrentAccount();
    ResetUnmappedSendingFolders(account);
    if (IsBusy(0) == 0 && IsImapFrameAccount(account))
        RefreshImapFolderListOnline();
}

void CMainFrame::OnImapOnlineCommand2(quintptr placeValue, const QStringList& texts)
{
    if (texts.size() < 3)
        return;
    DownloadImapBodiesOnline(false, texts[0], QStringList{texts[1]}, int(placeValue), texts[2]);
}

void CMainFrame::OnImapOnlineCommand3(quintptr flagWord, const QStringList& texts)
{
    if (texts.size() < 2)
        return;
    const int mask = int(flagWord & (kImapAddFlagsBit - 1));
    const bool add = (flagWord & kImapAddFlagsBit) != 0;
    UpdateImapFlagsOnline(false, texts[0], QStringList{texts[1]}, mask, add);
}
