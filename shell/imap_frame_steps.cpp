// The default IMAP4 steps and views of the frame, the helpers its IMAP4 files share, and the
// IMAP4 defaults of the receive and selective-receive services, which run on the frame.

#include "shell/imap_frame_steps.h"

#include "mail/folder_message_removal.h"
#include "mail/folder_index_text.h"
#include "mail/mail_manager.h"

#include "shell/frame_services.h"
#include "shell/imap_queueing.h"
#include "shell/main_frame.h"
#include "shell/receive_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/imap_client.h"
#include "transport/imap_monitor.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <memory>

namespace {

// Used while the seams below hold nothing, so a caller of the installed steps or views does not
// have to test for null.
ImapFrameSteps DefaultSteps;
ImapFrameViews DefaultViews;
platform::Seam<ImapFrameSteps> imapFrameStepsSeam{"ImapFrameSteps"};
platform::Seam<ImapFrameViews> imapFrameViewsSeam{"ImapFrameViews"};

// The tag prefix of the receive thread's own client, so that its commands stand apart from the
// monitor's in the shared log.
constexpr char kThreadTagPrefix = 'B';

// Runs the call on the monitor's kept session of the account; false when it has none.
template <typename Call>
bool OnSession(int accountIndex, Call call)
{
    // A session obtained here has to be given back with ReleaseSession. Without one the call is
    // not run at all, so whatever it would have written through a reference keeps the caller's
    // value, and the false looks the same as a failed operation.
    CImapManeger* session = TheImapMonitor().GetSession(accountIndex);
    if (!session)
        return false;
    // The result is kept in a local so that the release runs after a failed call as well as after
    // a successful one.
    const bool succeeded = call(*session);
    TheImapMonitor().ReleaseSession(accountIndex);
    return succeeded;
}

}  // namespace

// ---- The default steps: the client and the monitor

bool ImapFrameSteps::ReceiveInbox(CComInfo* job, bool ownClient, const ImapLogOnData& l, int* newCount)
{
    // One body serves both kinds of client. A null newCount selects the real receive, a non-null
    // one the check that only counts. The captures are references, which is fine because the
    // lambda runs before this method returns.
    auto receive = [&](CImapManeger& client) {
        return newCount ? client.ImapCheckInbox(job, l.host, l.port, l.user, l.password, *newCount)
                        : client.ImapReceiveInboxWithLogin(job, l.host, l.port, l.user, l.password);
    };
    if (!ownClient)
        return OnSession(job->accountIndex, receive);
    // This client belongs to the call alone and is destroyed on return, so the monitor's session
    // of the account is neither taken nor released on this path.
    auto client = std::make_unique<CImapManeger>(kThreadTagPrefix);
    return receive(*client);
}

// Works without the monitor: the client ends with the call, so nothing of it is left for
// ReceiveSelected, which makes another and is given the log-on data again.
bool ImapFrameSteps::ListInboxForSelection(CComInfo* job, const ImapLogOnData& l, const QString& folder)
{
    auto client = std::make_unique<CImapManeger>();
    return client->ImapListInboxForSelection(job, l.host, l.port, l.user, l.password, folder);
}

bool ImapFrameSteps::ReceiveSelected(CComInfo* job, const QStringList& chosen, const ImapLogOnData& l)
{
    auto client = std::make_unique<CImapManeger>();
    return client->ImapReceiveSelected(job, chosen, l.host, l.port, l.user, l.password);
}

// The gone flag is written by the client only. With no session it stays as the caller left it, so
// it should be set before the call.
bool ImapFrameSteps::OpenFolder(CComInfo* job, const ImapLogOnData& l, const QString& folder, bool& gone)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapOpenRemoteFolder(job, folder, l.host, l.port, l.user, l.password, gone);
    });
}

bool ImapFrameSteps::RereadFolder(CComInfo* job, const ImapLogOnData& l, const QString& folder)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapRereadRemoteFolder(job, folder, l.host, l.port, l.user, l.password);
    });
}

bool ImapFrameSteps::RefreshFolderList(CComInfo* job, const ImapLogOnData& l)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapRefreshRemoteFolderList(job, l.host, l.port, l.user, l.password);
    });
}

// As with OpenFolder, result is untouched when the account has no session; it has meaning only if
// the client call was reached.
bool ImapFrameSteps::CreateFolder(CComInfo* job, const ImapLogOnData& l, const QString& folder, bool asParent,
                                  int& result)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapCreateRemoteFolder(job, l.host, l.port, l.user, l.password, folder, asParent, result);
    });
}

bool ImapFrameSteps::DeleteFolder(CComInfo* job, const ImapLogOnData& l, const QString& folder)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapDeleteRemoteFolder(job, l.host, l.port, l.user, l.password, folder);
    });
}

// Both folders are plain strings side by side, so swapping them would still compile and would ask
// for the reverse rename.
bool ImapFrameSteps::RenameFolder(CComInfo* job, const ImapLogOnData& l, const QString& oldFolder,
                                  const QString& newFolder)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapRenameRemoteFolder(job, l.host, l.port, l.user, l.password, oldFolder, newFolder);
    });
}

// Move and copy take the same arguments and differ only in the client call chosen by the flag, so
// a change to one argument list usually belongs in both.
bool ImapFrameSteps::MoveOrCopyMessages(CComInfo* job, const ImapLogOnData& l, const QString& sourceFolder,
                                        const QStringList& uids, const QString& targetFolder, bool move)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return move
                   ? c.ImapMoveRemoteMessages(job, l.host, l.port, l.user, l.password, sourceFolder, uids, targetFolder)
                   : c.ImapCopyRemoteMessages(job, l.host, l.port, l.user, l.password, sourceFolder, uids,
                                              targetFolder);
    });
}

bool ImapFrameSteps::DeleteMessages(CComInfo* job, const ImapLogOnData& l, const QString& folder,
                                    const QStringList& uids)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapDeleteRemoteMessages(job, l.host, l.port, l.user, l.password, folder, uids);
    });
}

// The place value comes before the place text here, while QueueBodyDownload takes them the other
// way round.
bool ImapFrameSteps::DownloadBodies(CComInfo* job, const ImapLogOnData& l, const QString& folder,
                                    const QStringList& uids, int placeValue, const QString& placeText)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapDownloadBodies(job, folder, uids, l.host, l.port, l.user, l.password, placeValue, placeText);
    });
}

bool ImapFrameSteps::UpdateFlags(CComInfo* job, const ImapLogOnData& l, const QString& folder, const QStringList& uids,
                                 int mask, bool add)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapUpdateRemoteFlags(job, l.host, l.port, l.user, l.password, folder, uids, mask, add);
    });
}

// The mask precedes the message here but follows it in QueueUpload, which also takes a mode.
bool ImapFrameSteps::Append(CComInfo* job, const ImapLogOnData& l, const QString& folder, int mask,
                            const QByteArray& message, int number, int count)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapAppendOnline(job, l.host, l.port, l.user, l.password, folder, mask, message, number, count);
    });
}

bool ImapFrameSteps::UidSearch(CComInfo* job, const ImapLogOnData& l, const QString& folder, const QByteArray& criteria,
                               QByteArray& result)
{
    return OnSession(job->accountIndex, [&](CImapManeger& c) {
        return c.ImapUidSearchOnline(job, l.host, l.port, l.user, l.password, folder, criteria, result);
    });
}

// The four queue methods take neither a job nor log-on data, only the folder and the operation's
// own arguments. They use no session themselves, and their int answer tells whether the operation
// was queued, not whether it was carried out.
int ImapFrameSteps::QueueBodyDownload(const QString& folder, const QString& uidText, const QString& placeText,
                                      int placeValue)
{
    return QueueImapBodyDownload(folder, uidText, placeText, placeValue);
}

int ImapFrameSteps::QueueFlagChange(const QString& folder, const QStringList& uids, int mask, bool add)
{
    return QueueImapFlagChange(folder, uids, mask, add);
}

int ImapFrameSteps::QueueUpload(const QString& folder, const QByteArray& message, int mask, int number, int count,
                                int mode)
{
    return QueueImapUpload(folder, message, mask, number, count, mode);
}

int ImapFrameSteps::QueueSearchDelete(const QString& folder, const QByteArray& criteria, bool deleteFound)
{
    return QueueImapSearchDelete(folder, criteria, deleteFound);
}

// Hands control back to the frame that was passed in, so the steps need not look up the main frame
// themselves.
void ImapFrameSteps::ProcessPending(CMainFrame& frame)
{
    frame.ProcessPendingImapOperations();
}

ImapFrameSteps* SetImapFrameSteps(ImapFrameSteps* steps)
{
    return imapFrameStepsSeam.Set(steps);
}

// Looked up anew on each call, so steps installed in between are used from the next operation on.
ImapFrameSteps& InstalledImapFrameSteps()
{
    ImapFrameSteps* steps = imapFrameStepsSeam.Installed();
    return steps ? *steps : DefaultSteps;
}

// ---- The default views

QString ImapFrameViews::ListFolderPath()
{
    return InstalledAutoForwardListServices().ListFolderPath();
}

bool ImapFrameViews::ListExists()
{
    return InstalledFrameMessageTargets().ListExists();
}

bool ImapFrameViews::ListHasMessages()
{
    // Goes through the virtual ListFolderPath, so a view that overrides only the path also changes
    // which folder is counted here. An empty path answers false before the store is asked.
    const QString folder = ListFolderPath();
    return !folder.isEmpty() && TheMailManager().CountFolderMessages(folder, nullptr) > 0;
}

bool ImapFrameViews::MoveAllToTrash(const QString& folder)
{
    AccountFolderSet set;
    const int account = TheAccountManager().GetAccountIndexOfFolder(folder);
    // The order of the tests matters: a negative account is rejected before its folders are looked
    // up, and set.trash is read only after the lookup succeeded. An account with no trash path
    // fails here, before anything is copied.
    if (account < 0 || !TheAccountManager().GetStandardFolderPaths(account, &set) || set.trash.isEmpty())
        return false;
    CMailManeger& store = TheMailManager();
    // Status, index and count are read once before the copying, so that n means the same message
    // throughout the loop.
    const QString status = store.ReadFolderStatus(folder);
    const FolderIndexText index(store.ReadFolderIndex(folder));
    const int count = store.CountFolderMessages(folder, nullptr);
    // Every copy first: a message leaves the folder only once all are safe in the trash.
    for (int n = 0; n < count; ++n) {
        // A failed copy ends the work with the source folder untouched, but earlier copies stay in
        // the trash: with 5 messages and a failure at n = 3, messages 0, 1 and 2 are then in both
        // places.
        if (!store.CopyMessagesToFolder(folder, status, index, n, set.trash))
            return false;
    }
    // One mark byte for each message, 1 meaning remove: a count of 3 gives three bytes of 1, so
    // the whole folder is marked. The size must match the count used for the copies, or the marks
    // would not cover the same messages.
    return RemoveMarkedFolderMessages(folder, QByteArray(count, 1));
}

bool ImapFrameViews::PurgeDeletedMessages(const QString& folder)
{
    InstalledFrameMessageTargets().PurgeDeletedMessages(folder);
    return true;
}

void ImapFrameViews::RedrawList()
{
    InstalledSelectiveReceiveServices().RedrawList();
}

ImapFrameViews* SetImapFrameViews(ImapFrameViews* views)
{
    return imapFrameViewsSeam.Set(views);
}

ImapFrameViews& InstalledImapFrameViews()
{
    ImapFrameViews* views = imapFrameViewsSeam.Installed();
    return views ? *views : DefaultViews;
}

// ---- Shared helpers

int ImapFrameAccountFlags(int accountIndex)
{
    // With no services the flags are 0, so IsImapFrameAccount then says no for every account.
    FrameServices* services = InstalledFrameServices();
    return services ? services->AccountFlags(accountIndex) : 0;
}

int ImapFrameCurrentAccount()
{
    FrameServices* services = InstalledFrameServices();
    // Without services the global index is the answer, so callers still get the program's own idea
    // of the current account.
    return services ? services->CurrentAccountIndex() : CurrentAccountIndex;
}

bool IsImapFrameAccount(int accountIndex)
{
    // The index is tested first, so a negative one is never passed to the services. Other flag
    // bits may be set beside the IMAP4 one.
    return accountIndex >= 0 && (ImapFrameAccountFlags(accountIndex) & kFlagImap4) != 0;
}

int ImapAccountOfFrameFolder(const QString& folder)
{
    if (folder.isEmpty())
        return -1;
    // A negative index from the lookup needs no test here, as IsImapFrameAccount refuses it; an
    // unowned folder and one of a non-IMAP4 account both give -1.
    const int account = TheAccountManager().GetAccountIndexOfFolder(folder);
    return IsImapFrameAccount(account) ? account : -1;
}

bool SlotImapLogOn(int accountIndex, ImapLogOnData* logOn)
{
    const AccountTableSlot* slot = TheAccountManager().Slot(accountIndex);
    // Nothing has been written to logOn at this point, so it keeps its former contents when the
    // slot does not exist.
    if (!slot)
        return false;
    logOn->host = slot->receiveServer;
    logOn->port = slot->receivePort;
    logOn->user = slot->userId;
    logOn->password = slot->password;
    return true;
}

bool CachedImapLogOn(int accountIndex, ImapLogOnData* logOn)
{
    // The slot has to be read first, because the second call works on the user and password it put
    // into logOn. When that second call fails, logOn already holds the slot's values, so a caller
    // must go by the result and not by the contents.
    return SlotImapLogOn(accountIndex, logOn) && GetCachedLogonOrAsk(accountIndex, &logOn->user, &logOn->password);
}

void ForgetImapLogOn(int accountIndex)
{
    // Two empty strings overwrite the pair kept for the session.
    TheAccountManager().SetSessionLogon(accountIndex, QString(), QString());
}

void ImapFrameBeep()
{
    if (FrameServices* services = InstalledFrameServices())
        services->Beep(BeepSoundType);
}

// ---- The IMAP4 defaults of the receive services: the frame's receive body, and the chosen
// messages on a client made for them.

int ReceiveServices::ReceiveImapAccount(CComInfo* job, int partOfTour, int* newMailCount, int forceInline)
{
    CMainFrame* frame = TheMainFrame();
    if (frame)
        return frame->ReceiveImapAccount(job, partOfTour, newMailCount, forceInline);
    // With no main frame nothing is received, and the count is cleared so that the caller does not
    // read an old number. The pointer is optional.
    if (newMailCount)
        *newMailCount = 0;
    return 0;
}

int ReceiveServices::ReceiveChosenImapMessages(CComInfo* job, const QStringList* chosenUidls, const QString& host,
                                               int port, const QString& user, const QString& password)
{
    // Only a null list is turned away here; an empty one still goes on to the installed steps.
    if (!chosenUidls)
        return 0;
    // The braces fill ImapLogOnData by position: host, port, user, password. Reordering its
    // members could exchange user and password without a compile error. Going through the
    // installed steps lets a test's replacement see this call too.
    return InstalledImapFrameSteps().ReceiveSelected(job, *chosenUidls, {host, port, user, password}) ? 1 : 0;
}

// ---- The IMAP4 defaults of the selective receive

bool SelectiveReceiveServices::ImapFolderOperationRunning()
{
    // Either flag alone is enough to report a running operation.
    return FrameOperationFlag != 0 || ImapOnlineOperationFlag != 0;
}

int SelectiveReceiveServices::ImapListInboxForSelection(CComInfo* job, const QString& host, int port,
                                                        const QString& user, const QString& password,
                                                        const QString& folder)
{
    // The folder is not part of the log-on data and follows it as an argument of its own; the bool
    // becomes the 1 or 0 this interface returns.
    return InstalledImapFrameSteps().ListInboxForSelection(job, {host, port, user, password}, folder) ? 1 : 0;
}
