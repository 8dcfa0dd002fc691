// The reserved send: the due messages of an account's reserved-sending box go out over SMTP on
// the reserved-send thread, through the same SMTP step, copy keeping and journal as the queued
// send. Plain reservations leave the box once sent; periodic messages stay with a new stamp.

#include "shell/main_frame.h"

#include "foundation/account_paths.h"
#include "foundation/scope_guards.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "platform/clock.h"
#include "shell/frame_services.h"
#include "shell/reserved_send_services.h"
#include "shell/send_queue_steps.h"
#include "transport/com_info.h"
#include "transport/rsv_manager.h"
#include "transport/smtp_client.h"
#include "transport/worker_threads.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The reservation of one waiting message, as the run decides on it.
struct Reservation {
    // Read in two ways: for a plain reservation it is the due time in seconds, compared with the
    // run's now; for a periodic message a negative value or kRsvNotYetDue holds it back. -1 makes
    // the run pass the message over.
    qint64 result = -1;
    qint64 next = -1;
    qint64 stamp = -1;  // a periodic message's last-sent stamp
    RsvEntryRecord entry;
    bool periodic = false;
};

// Keeps the earliest time seen, with -1 for none yet; negative times are ignored. From -1, the
// times 500, 300 and -1 leave 300.
void TakeEarlier(qint64& next, qint64 time)
{
    if (time >= 0 && (next == -1 || time < next))
        next = time;
}

// Whether a periodic message goes in this run (next is taken in any case).
bool PeriodicMayGo(const Reservation& r, qint64 now)
{
    if (r.result == kRsvNotYetDue || r.result < 0)
        return false;
    // A bound of 0 is open, and both ends belong to the window: a message still goes when now
    // equals its start or end time.
    if ((r.entry.startTime != 0 && now < r.entry.startTime) || (r.entry.endTime != 0 && r.entry.endTime < now))
        return false;
    // One spacing for all accounts, as the last time is a single value. With MinPeriodicMin at 5,
    // 240 seconds since the last periodic run is still too soon and 241 is enough.
    if (LastPeriodicSendTime > 0 && now - LastPeriodicSendTime <= qint64(MinPeriodicMin - 1) * 60)
        return false;
    // Either the general setting or the entry's own condition asks for files changed since the
    // last-sent stamp.
    if ((SendOnlyAtModified != 0 || (r.entry.conditions & kRsvOnlyWhenFilesUpdated))
        && !AreInfoFilesUpdatedSince(r.stamp, r.entry))
        return false;
    return true;
}

// Keeps ReservedSendRunningFlag set for the run.
class ReservedSendRunning {
public:
    ReservedSendRunning() { ReservedSendRunningFlag = 1; }
    ~ReservedSendRunning() { ReservedSendRunningFlag = 0; }
    ReservedSendRunning(const ReservedSendRunning&) = delete;
    ReservedSendRunning& operator=(const ReservedSendRunning&) = delete;
};

}  // namespace

// Returns 1 when the run ends without a failure, also when nothing was due, and 0 when a check,
// the connection or an SMTP step fails.
int CMainFrame::SendReservedMessages(CComInfo* job)
{
    ReservedBoxServices* box = InstalledReservedBoxServices();
    if (!box || !job)
        return 1;
    FrameServices* services = InstalledFrameServices();
    if (services && services->IsRemoteImapFolder(job->sentFolder)
        && !services->CheckImapFolderAccess(job->sentFolder)) {
        Beep();
        return 0;
    }
    const int account = job->accountIndex;
    const QString boxPath = GetAccountReserveBoxPath(account);
    OutboxServices& outbox = box->Outbox();
    outbox.BeginRun(job);
    QueueRun run;
    run.job = job;
    run.outbox = &outbox;
    run.deliverAttachments = false;
    run.journal.Load(box->ReservedJournalPath(job));
    // Comes before the box is counted and read, since the loop's indices must match the box as
    // this step leaves it.
    if (!CompletePendingRemoval(run, boxPath))
        return 0;
    int waiting = 0;
    const int count = outbox.CountFolderMessages(boxPath, &waiting);
    if (count <= 0 || waiting <= 0) {
        TheRsvManager().SetDue(account, -1);
        return 1;
    }
    if (!outbox.ReadOutbox(boxPath) || !outbox.IsMessageIndexValid(count - 1) || !box->ReadListRecords(boxPath))
        return 0;
    // One moment serves the whole run: a message falling due while others are being sent waits for
    // the next run, and its time counts towards the next due time.
    const qint64 now = platform::CurrentLocalDateTime().toSecsSinceEpoch();

    job->StartSoundRepeat(job->sendingSoundEvent);
    job->StartTrayIcon(0);
    if (!ConnectBeforeJob(job))
        return 0;
    // One byte per message index, nonzero once a plain message may leave the box.
    QByteArray marks(count, '\0');
    qint64 next = -1;
    const ReservedSendRunning running;

    int result = 1;
    int begun = 0;
    bool periodicSent = false;
    bool allLookedAt = true;
    QHash<QByteArray, int> seen;
    QSet<QByteArray> removed;
    for (int i = 0; i < count; ++i) {
        // After a failed step the remaining messages are not evaluated, so the earliest next time
        // is incomplete and must not be stored.
        if (!result) {
            allLookedAt = false;
            break;
        }
        if (!outbox.IsMessageWaiting(i))
            continue;
        Reservation r;
        r.result = box->EvaluateMessage(i, account, now, &r.next, &r.entry, &r.stamp);
        if (r.result == -1)
            continue;
        r.periodic = r.stamp >= 0;
        if (r.periodic) {
            // Taken before the decision, so that a periodic message held back now still counts for
            // the next due time.
            TakeEarlier(next, r.next);
            if (!PeriodicMayGo(r, now))
                continue;
            periodicSent = true;
        } else if (r.result > now) {
            // With now at 1000, a message due at 1600 only offers 1600 as the next time, while one
            // due at 900 goes out at once.
            TakeEarlier(next, r.result);
            continue;
        }

        // Made with the first message that really goes, so a run with nothing due shows no
        // progress.
        if (!run.progress)
            run.progress = std::make_unique<CSendProgress>(0, account);
        ++begun;
        run.progress->SetCounts(waiting, begun - 1);
        run.progress->ShowItemCount(MakingMessageText);
        QString item;
        outbox.LoadMessageRecord(i, &item);
        // A periodic message goes out again and again: the journal keeps only plain ones.
        const QByteArray identity = r.periodic ? QByteArray() : SendJournalIdentity(outbox.MessageIdentity(i), seen);
        if (r.periodic)
            box->ApplySendingInfoToLoaded(r.entry);
        const StepResult step = SmtpStep(run, i, item, identity);
        // The message gets neither mark nor stamp, so it stays in the box as it was; the check at
        // the top then ends the loop.
        if (!step.sent) {
            result = 0;
            continue;
        }
        if (r.periodic) {
            // No mark is set here, which is what keeps a periodic message in the box.
            outbox.SaveMessageToFolder(job->sentFolder, step.copy);
            box->UpdateStamp(boxPath, i, now);
            continue;
        }
        KeepSentCopy(run, i, identity, step, marks);
        if (marks[i])
            removed.insert(identity);
    }

    TheRsvManager().SetLastRunTime(account, now);
    // Written only after the loop, so that several periodic messages can go in one run without the
    // spacing rule stopping the second.
    if (periodicSent)
        LastPeriodicSendTime = now;
    if (run.sessionOpened)
        outbox.CloseSession(job);
    if (run.progress)
        run.progress->ClearStatusWord();
    run.progress.reset();

    // Runs after a failure too, so that the messages sent before it still leave the box.
    RemoveSentMessages(run, boxPath, marks, removed);
    if (job->dataFile.ShouldAutoDisconnect())
        ShowDisconnectWaitWindow(0, 0);
    // The due time is replaced only when every message was looked at without a failure; -1 then
    // means that nothing is left to wait for.
    if (result == 1 && allLookedAt)
        TheRsvManager().SetDue(account, next);
    return result;
}

// Needs a non-null job and hands its ownership to the thread; 1 means that the thread started, not
// that anything was sent.
int CMainFrame::StartReservedSend(std::unique_ptr<CComInfo> job)
{
    if (WorkerThreadSwitch == 0 || IsBusy(0)) {
        Beep();
        return 0;
    }
    FrameServices* services = InstalledFrameServices();
    if (services && services->IsRemoteImapFolder(job->sentFolder)
        && !services->CheckImapFolderAccess(job->sentFolder)) {
        Beep();
        return 0;
    }
    // Set before the thread starts, so that ReEditSelected already refuses the reserved box when
    // the run begins.
    SendJobFlag = 1;
    job->MarkSendJob();
    return StartJobThread(&ReservedSendThreadProc, std::move(job)) ? 1 : 0;
}

int CMainFrame::StartScheduledSend(int accountIndex)
{
    if (ListOperationFlag != 0) {
        Beep();
        return 0;
    }
    // Cleared first, so that the refusals below do not leave an earlier command's result standing.
    commandResult_ = 0;
    FrameServices* services = InstalledFrameServices();
    if (!services || IsBusy(0))
        return 0;
    services->StoreMessageBeingEdited();
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(accountIndex);
    if (!job || (services->AccountFlags(job->accountIndex) & (kFlagNews | kFlagWebBoard)))
        return 0;
    commandResult_ = StartReservedSend(std::move(job));
    return commandResult_;
}
