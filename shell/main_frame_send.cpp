// The queued-send bodies: one loop sends the waiting messages of an account's outbox by the
// account's kind (SMTP, news, boards, plug-ins), on the send-queue thread or inline.
//
// What the server accepted is noted in the account's send journal before the next message or
// part goes out (transport/send_journal.h), so that a run cut short by a failure or a killed
// process never sends it again: the next run stores its copy and removes it from the outbox.
//
// The outbox is updated on the thread that ran the loop, before the body returns, under the
// store's locks (the outbox services' removal takes them): that is the synchronous hand-over the
// end of a run needs, without waiting for the interface thread. Only the receive after the send
// is posted to the frame, once the outbox has been updated.

#include "shell/main_frame.h"

#include "foundation/diagnostics.h"
#include "foundation/message_pump.h"
#include "platform/messages.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "shell/send_queue_steps.h"
#include "transport/com_info.h"
#include "transport/send_journal.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The plug-ins' event that hands them one outgoing message.
constexpr int kPluginSendEvent = 106;

// Without a news client, board reader or plug-in host: news and plug-ins decline, no board is
// marked.
class DecliningPostServices final : public QueuePostServices {
public:
    bool OpenPostingSession(CComInfo*, CSendProgress*) override { return false; }
    bool PostArticle(CComInfo*, const QByteArray&, CSendProgress*) override { return false; }
    void CloseSession(CComInfo*) override {}
    int LoadBoardList(CComInfo*) override { return 0; }
    bool AnyBoardMarkedForReading() override { return false; }
    bool PostToBoard(CComInfo*, const QByteArray&, CWebProgress*) override { return false; }
    void FreeBoardList() override {}
    int DispatchPluginEvent(int, int, const QByteArray&, CComInfo*) override { return 0; }
};

platform::Seam<QueuePostServices> queuePostServicesSeam{"QueuePostServices"};

QueuePostServices& PostServicesOrDefault()
{
    static DecliningPostServices declining;
    QueuePostServices* services = queuePostServicesSeam.Installed();
    return services ? *services : declining;
}

void ShowItem(QueueRun& run, const QString& item, qint64 bytes)
{
    const bool cut = run.outbox->MoreThanOneRecipient();
    if (run.progress)
        run.progress->SetItem(item, cut, bytes);
    if (run.web)
        run.web->SetTarget(1, cut ? item + u",..."_s : item);
}

// Sends one text (a whole message or a part) over SMTP, opening the session before the first
// text of the run goes out.
bool SendSmtpText(QueueRun& run, const QByteArray& text)
{
    if (!run.sessionOpened) {
        run.sessionOpened = true;
        WriteTraceLog(u"Open Smtp"_s);
        run.outbox->SetOpeningProgress(run.progress.get());
        if (!run.outbox->OpenSession(run.job))
            return false;
        WriteTraceLog(u"Open Smtp Done"_s);
    }
    return run.outbox->SendMessageSplitting(run.job, text, run.progress.get());
}

// One unit (part, or kSendJournalWhole) of the message: skipped when an earlier run had it
// accepted, else built, sent and journalled. False when it did not go out.
bool SendSmtpUnit(QueueRun& run, int index, const QString& item, const QByteArray& identity, int part, StepResult& step)
{
    if (run.journal.WasAccepted(identity, part))
        return true;
    const QByteArray text = run.outbox->BuildOutgoingMessage(run.job, index, part);
    // An empty text is a refused build (a missing attachment was shown): nothing goes out.
    if (text.isEmpty())
        return false;
    ShowItem(run, item, text.size());
    if (!SendSmtpText(run, text))
        return false;
    if (!run.journal.NoteAccepted(identity, part))
        step.journalled = false;
    if (part == kSendJournalWhole)
        step.copy = text;
    return true;
}

}  // namespace

StepResult SmtpStep(QueueRun& run, int index, const QString& item, const QByteArray& identity)
{
    StepResult step;
    // Delivery declined or failed: the run stops before anything of this message goes out.
    if (run.deliverAttachments && !run.outbox->DeliverAttachments(run.job))
        return step;
    const int parts = run.outbox->DivideMessage(index);
    if (parts < 2) {
        if (!SendSmtpUnit(run, index, item, identity, kSendJournalWhole, step))
            return step;
        // A message that an earlier run had accepted is built once more for its copy.
        if (step.copy.isEmpty())
            step.copy = run.outbox->BuildOutgoingMessage(run.job, index, kSendJournalWhole);
    } else {
        for (int part = 0; part < parts; ++part) {
            if (!SendSmtpUnit(run, index, item, identity, part, step))
                return step;
        }
        step.copy = run.outbox->BuildSentCopyOfDivided(run.job, index);
    }
    step.sent = true;
    return step;
}

namespace {

// The news, board and plug-in steps: the whole message through the kind's transport.
StepResult PostStep(QueueRun& run, int index, const QString& item, const QByteArray& identity)
{
    StepResult step;
    if (run.kind == CMainFrame::QueueKind::Plugin)
        *run.handled = 1;
    if (run.kind == CMainFrame::QueueKind::Board)
        run.outbox->UseAccountSenderForBoard(run.job);
    const QByteArray text = run.outbox->BuildOutgoingMessage(run.job, index, kSendJournalWhole);
    if (text.isEmpty())
        return step;
    step.copy = text;
    if (run.journal.WasAccepted(identity, kSendJournalWhole)) {
        step.sent = true;
        return step;
    }
    ShowItem(run, item, text.size());
    switch (run.kind) {
    case CMainFrame::QueueKind::Nntp:
        if (!run.sessionOpened) {
            run.sessionOpened = true;
            if (!run.post->OpenPostingSession(run.job, run.progress.get()))
                return step;
        }
        step.sent = run.post->PostArticle(run.job, text, run.progress.get());
        break;
    case CMainFrame::QueueKind::Board:
        step.sent = run.post->PostToBoard(run.job, text, run.web.get());
        break;
    case CMainFrame::QueueKind::Plugin:
        *run.handled = run.post->DispatchPluginEvent(run.job->accountIndex, kPluginSendEvent, text, run.job);
        step.sent = *run.handled == 1;
        break;
    case CMainFrame::QueueKind::Smtp:
        break;
    }
    if (step.sent && !run.journal.NoteAccepted(identity, kSendJournalWhole))
        step.journalled = false;
    return step;
}

}  // namespace

void KeepSentCopy(QueueRun& run, int index, const QByteArray& identity, const StepResult& step, QByteArray& marks)
{
    if (run.journal.CopyStored(identity)) {
        marks[index] = 1;
        return;
    }
    const bool stored = run.kind == CMainFrame::QueueKind::Smtp
                            ? run.outbox->SaveMessageToFolder(run.job->sentFolder, step.copy)
                            : run.outbox->StoreLocalCopy(run.job->sentFolder, step.copy);
    if (stored) {
        marks[index] = 1;
        run.journal.NoteCopyStored(identity);
        return;
    }
    if (!run.journal.Active() || identity.isEmpty() || !step.journalled)
        run.outbox->MarkMessageSent(run.job->outboxFolder, index);
}

bool CompletePendingRemoval(QueueRun& run, const QString& folder)
{
    if (!run.journal.HasPendingRemoval())
        return true;
    if (!run.outbox->CompleteRemoval(folder, run.journal.PendingMarks(), run.journal.PendingRemoved()))
        return false;
    run.journal.Finish(run.journal.PendingRemoved());
    return true;
}

void RemoveSentMessages(QueueRun& run, const QString& folder, const QByteArray& marks, const QSet<QByteArray>& removed)
{
    run.journal.NoteRemoval(marks, removed);
    if (run.outbox->DeleteFolderMessages(folder, marks))
        run.journal.Finish(removed);
    run.outbox->PurgeFolder(folder);
}

QueuePostServices* SetQueuePostServices(QueuePostServices* services)
{
    return queuePostServicesSeam.Set(services);
}

QueuePostServices* InstalledQueuePostServices()
{
    return queuePostServicesSeam.Installed();
}

int CMainFrame::SendQueueSmtp(CComInfo* job)
{
    return RunSendQueue(job, QueueKind::Smtp, nullptr, false);
}

int CMainFrame::PostQueueNntp(CComInfo* job)
{
    return RunSendQueue(job, QueueKind::Nntp, nullptr, false);
}

int CMainFrame::PostQueueBoard(CComInfo* job)
{
    return RunSendQueue(job, QueueKind::Board, nullptr, false);
}

int CMainFrame::SendQueuePlugin(CComInfo* job, int* handled)
{
    int word = 0;
    return RunSendQueue(job, QueueKind::Plugin, handled ? handled : &word, false);
}

int CMainFrame::RunInlineSend(CComInfo* job)
{
    return RunSendQueue(job, QueueKind::Smtp, nullptr, true);
}

int CMainFrame::RunSendQueue(CComInfo* job, QueueKind kind, int* handled, bool inlineRun)
{
    OutboxServices* outbox = InstalledOutboxServices();
    if (!outbox || !job)
        return 0;
    std::optional<CRunningJobBody> running;
    if (inlineRun)
        running.emplace();
    FrameServices* services = InstalledFrameServices();
    // The inline starter asked already, before it marked the job.
    if (kind == QueueKind::Smtp && !inlineRun && services
        && (services->IsRemoteImapFolder(job->sentFolder) || services->IsRemoteImapFolder(job->outboxFolder))
        && !services->CheckImapFolderAccess(job->sentFolder)) {
        Beep();
        return 0;
    }
    outbox->BeginRun(job);
    QueueRun run;
    run.journal.Load(outbox->SendJournalPath(job));
    // An outbox update that an earlier run was cut off in is completed first; an outbox whose
    // state cannot be told is not sent from.
    run.outbox = outbox;
    if (!CompletePendingRemoval(run, job->outboxFolder))
        return 0;
    int waiting = 0;
    const int count = outbox->CountFolderMessages(job->outboxFolder, &waiting);
    if (waiting <= 0 || count <= 0)
        return 1;
    if (!outbox->ReadOutbox(job->outboxFolder) || !outbox->IsMessageIndexValid(count - 1))
        return 0;

    run.job = job;
    run.kind = kind;
    run.outbox = outbox;
    run.post = &PostServicesOrDefault();
    run.handled = handled;
    if (kind == QueueKind::Board) {
        const int boards = run.post->LoadBoardList(job);
        const bool marked = boards > 0 && run.post->AnyBoardMarkedForReading();
        if (!marked) {
            if (boards > 0)
                Beep();
            run.post->FreeBoardList();
            return 1;
        }
    }

    std::optional<CSoundRepeatSx> sound;
    std::optional<CTrayIcon> icon;
    if (inlineRun) {
        sound.emplace(job->sendingSoundEvent);
        icon.emplace(job, 0);
    } else {
        job->StartSoundRepeat(job->sendingSoundEvent);
        job->StartTrayIcon(0);
    }
    if (!ConnectBeforeJob(job)) {
        if (kind == QueueKind::Board)
            run.post->FreeBoardList();
        return 0;
    }

    QByteArray marks(count, '\0');
    WriteTraceLog(u"ProgressSendDialog"_s);
    if (kind == QueueKind::Smtp)
        run.progress = std::make_unique<CSendProgress>(0, job->accountIndex);
    else if (kind == QueueKind::Nntp)
        run.progress = std::make_unique<CNewsProgress>(0, job->accountIndex, QString());
    else if (kind == QueueKind::Board)
        run.web = std::make_unique<CWebProgress>(job->accountIndex);
    WriteTraceLog(u"ProgressSendDialog Done"_s);

    int result = 1;
    int begun = 0;
    QHash<QByteArray, int> seen;
    QSet<QByteArray> removed;
    for (int i = 0; i < count && result; ++i) {
        if (!outbox->IsMessageWaiting(i))
            continue;
        ++begun;
        if (run.progress) {
            run.progress->SetCounts(waiting, begun - 1);
            run.progress->ShowItemCount(MakingMessageText);
        } else if (run.web) {
            run.web->SetCounts(waiting, begun - 1);
            run.web->ShowItemCount(MakingMessageText);
        }
        WriteTraceLog(u"Make Message Done"_s);
        QString item;
        outbox->LoadMessageRecord(i, &item);
        const QByteArray identity = SendJournalIdentity(outbox->MessageIdentity(i), seen);
        const StepResult step
            = kind == QueueKind::Smtp ? SmtpStep(run, i, item, identity) : PostStep(run, i, item, identity);
        if (!step.sent) {
            result = 0;
            break;
        }
        KeepSentCopy(run, i, identity, step, marks);
        if (marks[i])
            removed.insert(identity);
    }
    if (begun > 0) {
        if (kind == QueueKind::Smtp)
            outbox->CloseSession(job);
        else if (kind == QueueKind::Nntp)
            run.post->CloseSession(job);
    }
    if (run.progress)
        run.progress->ClearStatusWord();
    run.progress.reset();
    run.web.reset();
    if (kind == QueueKind::Board)
        run.post->FreeBoardList();

    // A plug-in that declined after sending some messages hands back only the rest: those it
    // sent leave the outbox, or the ordinary kind would send them again.
    const bool declined = kind == QueueKind::Plugin && *handled == 0;
    if (!declined || marks.contains('\1')) {
        RemoveSentMessages(run, job->outboxFolder, marks, removed);
    }

    const bool receiveKind = kind == QueueKind::Smtp || kind == QueueKind::Nntp;
    if (!receiveKind || job->receiveAfterSend == 0) {
        if (job->dataFile.ShouldAutoDisconnect())
            ShowDisconnectWaitWindow(0, 0);
        return result;
    }
    if (!inlineRun) {
        platform::SendFrameMessage(WM_RECEIVE_AFTER_SEND, quintptr(job->accountIndex), 0);
        return result;
    }
    icon.reset();
    PumpWaitingMessages();
    ReceiveAfterSendFlag = 1;
    const int received = RunInlineReceiveWithSoundAndIcon(job);
    ReceiveAfterSendFlag = 0;
    return received;
}

void CMainFrame::OnReceiveAfterSend(int accountIndex)
{
    FrameServices* services = InstalledFrameServices();
    if (!services || IsBusy(1))
        return;
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(accountIndex);
    if (!job)
        return;
    ReceiveJobFlag = 1;
    job->MarkReceiveJob();
    ReceiveAfterSendFlag = 1;
    StartReceiveWithSoundAndIcon(std::move(job));
    ReceiveAfterSendFlag = 0;
}
