// The IMAP4 online operations of the main frame: short server operations on the interface
// thread that keep the current IMAP4 account's folders and its server's mailboxes in step. Each
// makes its own job, runs on the monitor's kept session of the account and deletes the job
// before it returns. An operation asked for while a job runs is refused, or waits in the
// monitor's queue when it is one that may.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "mail/mail_dates.h"
#include "mail/message_export.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/imap_frame_steps.h"
#include "shell/imap_queueing.h"
#include "transport/com_info.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_monitor.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"
#include "transport/worker_threads.h"

#include <memory>

namespace {

// How an operation comes by the log-on pair. The folder and message operations complete an empty
// user name or password from the log-on cache or the prompt, and forget the pair when the server
// refuses the operation; the queueable ones, which may run unattended from the queue, take the
// slot's pair as it is and never ask.
enum class LogOnRule { AskWhenMissing, SlotAsItIs };

// The job, the dial-up step, the log-on data and the client's work of an online operation; the
// job is gone when it returns. False when any step failed or was cancelled.
template <typename Work>
bool RunOnline(CMainFrame& frame, int account, LogOnRule rule, Work work)
{
    FrameServices* services = InstalledFrameServices();
    std::unique_ptr<CComInfo> job = services ? services->NewAccountInfo(account) : nullptr;
    if (!job || !frame.ConnectBeforeJob(job.get()))
        return false;
    ImapLogOnData logOn;
    const bool haveLogOn
        = rule == LogOnRule::AskWhenMissing ? CachedImapLogOn(account, &logOn) : SlotImapLogOn(account, &logOn);
    if (!haveLogOn)
        return false;
    const bool succeeded = work(job.get(), logOn);
    if (!succeeded && rule == LogOnRule::AskWhenMissing)
        ForgetImapLogOn(account);
    return succeeded;
}

// What a folder or message operation does when a job is in the way.
enum class WhenBusy { Silent, Refuse, Beep };

// A folder or message operation: refused while any job runs, else run with a log-on pair that
// the cache or the prompt completes. True on success.
template <typename Work>
bool RunFolderOperation(CMainFrame& frame, int account, WhenBusy whenBusy, Work work)
{
    CSetTheFlag operation(FrameOperationFlag, 1);
    if (IsBusy(0) != 0) {
        if (whenBusy == WhenBusy::Refuse)
            MessageBoxByStringId(NotWhileCommunicatingStringId, MB_OK | MB_ICONWARNING);
        else if (whenBusy == WhenBusy::Beep)
            ImapFrameBeep();
        return false;
    }
    return RunOnline(frame, account, LogOnRule::AskWhenMissing, work);
}

// A queueable operation. While a job of the busy kind runs the request waits in the queue (1)
// when it may, else a beep and 0; a request replayed from the queue never goes back into it.
// Otherwise it runs, and after a success that was not a replay whatever waits is carried out.
template <typename Queue, typename Work>
int RunQueueable(CMainFrame& frame, int account, int busyKind, bool fromQueue, bool mayWait, Queue queue, Work work)
{
    CSetTheFlag operation(FrameOperationFlag, 1);
    if (IsBusy(busyKind) != 0) {
        if (!fromQueue && mayWait && IsOnlineOperationBusy(true) != 0) {
            queue();
            return 1;
        }
        ImapFrameBeep();
        return 0;
    }
    {
        CSetTheFlag talking(ImapOnlineOperationFlag, 1);
        if (!RunOnline(frame, account, LogOnRule::SlotAsItIs, work))
            return 0;
    }
    if (!fromQueue)
        InstalledImapFrameSteps().ProcessPending(frame);
    return 1;
}

// The current account, when the folder lies in it and it is an IMAP4 account; else -1.
int CurrentImapAccountOfFolder(const QString& folder)
{
    const int account = ImapAccountOfFrameFolder(folder);
    return account >= 0 && account == ImapFrameCurrentAccount() ? account : -1;
}

}  // namespace

void CMainFrame::DoImapFolderOperation(const QString& folder)
{
    const int account = folder.isEmpty() ? ImapFrameCurrentAccount() : CurrentImapAccountOfFolder(folder);
    if (!IsImapFrameAccount(account))
        return;
    bool gone = false;
    const bool opened
        = RunFolderOperation(*this, account, WhenBusy::Silent, [&](CComInfo* job, const ImapLogOnData& l) {
              return InstalledImapFrameSteps().OpenFolder(job, l, folder, gone);
          });
    if (!opened || folder.isEmpty())
        return;
    if (gone) {
        // The mailbox was deleted on the server: what is left here is an ordinary local folder.
        WriteImapFolderNoInferiorsFlag(folder, false);
        WriteImapFolderNoSelectFlag(folder, false);
        WriteImapFolderRemoteFlag(folder, false);
        InstalledImapFrameViews().RefreshItemDisplay(folder);
    }
    if (FrameServices* services = InstalledFrameServices())
        services->RefreshMessageListIfSet();
}

int CMainFrame::RefreshImapFolderListOnline()
{
    const int account = ImapFrameCurrentAccount();
    if (!IsImapFrameAccount(account))
        return 0;
    return RunFolderOperation(*this, account, WhenBusy::Refuse,
                              [](CComInfo* job, const ImapLogOnData& l) {
                                  return InstalledImapFrameSteps().RefreshFolderList(job, l);
                              })
               ? 1
               : 0;
}

int CMainFrame::CreateImapFolderOnline(const QString& folder, bool asParent, int* result)
{
    const int account = CurrentImapAccountOfFolder(folder);
    if (account < 0)
        return 0;
    int created = 0;
    const bool succeeded
        = RunFolderOperation(*this, account, WhenBusy::Refuse, [&](CComInfo* job, const ImapLogOnData& l) {
              return InstalledImapFrameSteps().CreateFolder(job, l, folder, asParent, created);
          });
    if (result)
        *result = created;
    return succeeded ? 1 : 0;
}

void CMainFrame::DeleteImapFolderOnline(int accountIndex, const QString& folder)
{
    const int account = CurrentImapAccountOfFolder(folder);
    if (account < 0 || account != accountIndex)
        return;
    RunFolderOperation(*this, account, WhenBusy::Refuse, [&](CComInfo* job, const ImapLogOnData& l) {
        return InstalledImapFrameSteps().DeleteFolder(job, l, folder);
    });
}

void CMainFrame::RenameImapFolderOnline(const QString& newPath, const QString& oldPath)
{
    const int account = CurrentImapAccountOfFolder(oldPath);
    if (account < 0 || ImapAccountOfFrameFolder(newPath) != account)
        return;
    RunFolderOperation(*this, account, WhenBusy::Refuse, [&](CComInfo* job, const ImapLogOnData& l) {
        return InstalledImapFrameSteps().RenameFolder(job, l, oldPath, newPath);
    });
}

int CMainFrame::MoveOrCopyImapMessagesOnline(const QString& sourceFolder, const QStringList& uids,
                                             const QString& targetFolder, bool move)
{
    const int account = CurrentImapAccountOfFolder(sourceFolder);
    if (account < 0 || ImapAccountOfFrameFolder(targetFolder) != account
        || sourceFolder.compare(targetFolder, Qt::CaseInsensitive) == 0)
        return 0;
    return RunFolderOperation(*this, account, WhenBusy::Refuse,
                              [&](CComInfo* job, const ImapLogOnData& l) {
                                  return InstalledImapFrameSteps().MoveOrCopyMessages(job, l, sourceFolder, uids,
                                                                                      targetFolder, move);
                              })
               ? 1
               : 0;
}

int CMainFrame::ApplyImapFolderChangeOnline(const QString& folder, const QStringList& uids)
{
    // Deleting messages works in any IMAP4 account's folder, not only the current account's.
    const int account = ImapAccountOfFrameFolder(folder);
    if (account < 0)
        return 0;
    return RunFolderOperation(*this, account, WhenBusy::Beep,
                              [&](CComInfo* job, const ImapLogOnData& l) {
                                  return InstalledImapFrameSteps().DeleteMessages(job, l, folder, uids);
                              })
               ? 1
               : 0;
}

int CMainFrame::DownloadImapBodiesOnline(bool fromQueue, const QString& folder, const QStringList& uids, int placeValue,
                                         const QString& placeText)
{
    const int account = ImapAccountOfFrameFolder(folder);
    if (account < 0 || uids.isEmpty())
        return 0;
    // The queue holds one message's body per record.
    const bool mayWait = uids.size() == 1;
    auto queue = [&] { QueueImapFolderOperation(folder, uids.first(), placeText, placeValue); };
    return RunQueueable(*this, account, 0, fromQueue, mayWait, queue, [&](CComInfo* job, const ImapLogOnData& l) {
        if (!InstalledImapFrameSteps().DownloadBodies(job, l, folder, uids, placeValue, placeText))
            return false;
        InstalledImapFrameViews().RedrawList();
        return true;
    });
}

int CMainFrame::UpdateImapFlagsOnline(bool fromQueue, const QString& folder, const QStringList& uids, int mask,
                                      bool add)
{
    const int account = ImapAccountOfFrameFolder(folder);
    if (account < 0)
        return 0;
    // Flag changes stay local unless they are to be carried to the server.
    if (EnSetMflag == 0)
        return 1;
    auto queue = [&] { QueueImapMessageOperation(folder, uids, mask, add); };
    return RunQueueable(*this, account, 1, fromQueue, true, queue, [&](CComInfo* job, const ImapLogOnData& l) {
        return InstalledImapFrameSteps().UpdateFlags(job, l, folder, uids, mask, add);
    });
}

int CMainFrame::AppendImapMessageOnline(bool fromQueue, const QString& folder, const QByteArray& message, int mask,
                                        int number, int count, int mode)
{
    const int account = ImapAccountOfFrameFolder(folder);
    if (account < 0)
        return 0;
    auto queue = [&] { QueueImapFlagOperation(folder, message, mask, number, count, mode); };
    return RunQueueable(*this, account, 1, fromQueue, true, queue, [&](CComInfo* job, const ImapLogOnData& l) {
        ImapFrameSteps& steps = InstalledImapFrameSteps();
        if (!steps.Append(job, l, folder, mask, message, number, count))
            return false;
        // The stored copy becomes the server's message: the folder is read again so that its
        // entry carries the UID the server gave it.
        if ((mode == 1 || mode == 2) && steps.RereadFolder(job, l, folder)) {
            ImapFrameViews& views = InstalledImapFrameViews();
            FrameServices* services = InstalledFrameServices();
            if (services && views.ListFolderPath().compare(folder, Qt::CaseInsensitive) == 0)
                services->RefreshMessageListIfSet();
            if (mode == 2)
                views.ReleaseAttachmentsOfDeletedItems(folder);
        }
        return true;
    });
}

int CMainFrame::SearchAndDeleteImapOnline(bool fromQueue, const QString& folder, const QByteArray& criteria,
                                          QByteArray* uidText, bool deleteFound)
{
    const int account = ImapAccountOfFrameFolder(folder);
    if (account < 0)
        return 0;
    auto queue = [&] { QueueImapRenameOperation(folder, criteria, deleteFound); };
    return RunQueueable(*this, account, 1, fromQueue, true, queue, [&](CComInfo* job, const ImapLogOnData& l) {
        ImapFrameSteps& steps = InstalledImapFrameSteps();
        QByteArray found;
        if (!steps.UidSearch(job, l, folder, criteria, found))
            return false;
        if (uidText)
            *uidText = found;
        const QStringList uids = QString::fromLatin1(found).split(u' ', Qt::SkipEmptyParts);
        return !deleteFound || uids.isEmpty() || steps.DeleteMessages(job, l, folder, uids);
    });
}

int CMainFrame::UploadToRemoteFolder(const QString& folder, const QStringList& messages, const QList<int>& rowFlags,
                                     int mode)
{
    const int account = ImapAccountOfFrameFolder(folder);
    if (folder.isEmpty() || messages.isEmpty() || account < 0)
        return 0;
    CSetTheFlag operation(FrameOperationFlag, 1);
    if (IsBusy(1) != 0) {
        ImapFrameBeep();
        return 0;
    }
    const int count = int(messages.size());
    for (int i = 0; i < count; ++i) {
        const int flags = i < rowFlags.size() ? rowFlags[i] : 0;
        const int mask = ((flags & kRowReadFlag) != 0 ? ImapFlagSeen : 0)
                         | ((flags & kRowServerMarkFlag) != 0 ? ImapFlagFlagged : 0);
        // The folder is read again after the last message only. A message the server did not
        // take ends the upload as failed: a move must not delete what the server never stored.
        const int stepMode = i + 1 == count ? mode : 0;
        if (AppendImapMessageOnline(false, folder, messages[i].toLatin1(), mask, i, count, stepMode) == 0)
            return 0;
    }
    return 1;
}

void CMainFrame::DeleteServerCopies(const QString& folder, const QString& messageId)
{
    FrameServices* services = InstalledFrameServices();
    if (!services || !services->IsRemoteImapFolder(folder))
        return;
    if (!services->CheckImapFolderAccess(folder)) {
        Beep();
        return;
    }
    // An empty identity would match every message that carries the header at all. The identity
    // goes into a quoted string of a command line: a line break or any character outside
    // printable ASCII could end the command early or start another, and no identity this program
    // writes has one.
    if (messageId.isEmpty())
        return;
    for (const QChar c : messageId) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return;
    }
    const QString header = QString::fromUtf16(kOwnMessageIdHeader);
    const QByteArray criteria
        = "HEADER " + header.left(header.indexOf(u':')).toLatin1() + ' ' + ImapQuote(messageId.toLatin1());
    SearchAndDeleteImapOnline(false, folder, criteria, nullptr, true);
}
