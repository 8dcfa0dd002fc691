// The frame's job starters, the busy test and the job-done handlers.

#include "shell/main_frame.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/account_flags.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

int BeepSoundType = 48;
std::atomic<int> ListImapOperationFlag{0};

namespace {

platform::Seam<FrameServices> frameServicesSeam{"FrameServices"};
platform::Seam<OutboxServices> outboxServicesSeam{"OutboxServices"};

// The words a starter waits on while a macro is recorded or played. They outlive any wait, so
// a wait that ends early (the program is quitting) never leaves a job pointing at a dead word.
std::atomic<int> ReceiveDoneWord{0};
std::atomic<int> SendDoneWord{0};

bool AnyOf(std::initializer_list<bool> flags)
{
    for (bool flag : flags) {
        if (flag)
            return true;
    }
    return false;
}

// A receive of the account would have no server to talk to: a news account without its news
// server, a mail account without its receive server. A web-board account names its board in each
// folder, a plug-in account leaves the server to its module.
bool LacksReceiveServer(int account, int flags)
{
    const CAccountManeger& accounts = TheAccountManager();
    if ((flags & kFlagWebBoard) || accounts.IsPluginAccount(account))
        return false;
    if (flags & kFlagNews) {
        const AccountNewsRecord* news = accounts.NewsRecord(account);
        return news && news->newsServer.trimmed().isEmpty();
    }
    const AccountTableSlot* slot = accounts.Slot(account);
    return slot && slot->receiveServer.trimmed().isEmpty();
}

}  // namespace

FrameServices* SetFrameServices(FrameServices* services)
{
    return frameServicesSeam.Set(services);
}

FrameServices* InstalledFrameServices()
{
    return frameServicesSeam.Installed();
}

int FrameAccountFlags(int accountIndex)
{
    FrameServices* services = InstalledFrameServices();
    return services ? services->AccountFlags(accountIndex) : 0;
}

int FrameCurrentAccount()
{
    FrameServices* services = InstalledFrameServices();
    return services ? services->CurrentAccountIndex() : CurrentAccountIndex;
}

OutboxServices* SetOutboxServices(OutboxServices* services)
{
    return outboxServicesSeam.Set(services);
}

OutboxServices* InstalledOutboxServices()
{
    return outboxServicesSeam.Installed();
}

int IsBusy(int kind)
{
    // A stopped job still winding down: its session no longer counts as communicating, yet its
    // body still works on the folders and the protocol client.
    if (StoppedJobRunningFlag != 0)
        return 1;
    const bool communicating = CommunicatingFlag != 0;
    const bool selective = SelectiveReceiveFlag != 0;
    const bool selection = Pop3SelectionCount() != 0;
    const bool patrol = PatrolReceiveFlag != 0;
    const bool tour = TourReceiveFlag != 0;
    const bool dialing = DialingFlag != 0;
    if (kind == 0 || WorkerThreadSwitch == 0)
        return AnyOf({communicating, selective, selection, patrol, tour, dialing}) ? 1 : 0;
    if (kind == 1) {
        if (AnyOf({selective, selection, patrol, tour, dialing, ReceiveJobFlag != 0}))
            return 1;
        if (SendJobFlag != 0)
            return 0;
        return communicating ? 1 : 0;
    }
    if (kind == 2) {
        if (AnyOf({selective, selection, dialing, SendJobFlag != 0}))
            return 1;
        if (AnyOf({ReceiveJobFlag != 0, patrol, tour}))
            return 0;
        return communicating ? 1 : 0;
    }
    return 1;
}

void CMainFrame::Beep()
{
    if (FrameServices* services = frameServicesSeam.Installed())
        services->Beep(BeepSoundType);
}

void CMainFrame::OnReceiveMail()
{
    FrameServices* services = frameServicesSeam.Installed();
    if (!services)
        return;
    services->RecordOperation(kRecordCommand, ID_RECEIVE_MAIL);
    if (IsBusy(1)) {
        Beep();
        return;
    }
    // The job first: a job that cannot be made must not leave the receive marked as running.
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(services->CurrentAccountIndex());
    if (!job)
        return;
    // Nothing to log on to: the user is told so and given the account's settings, rather than
    // asked a password for no server.
    if (LacksReceiveServer(job->accountIndex, services->AccountFlags(job->accountIndex))) {
        MessageBoxByStringId(AccountInfoMissingStringId, MB_OK | MB_ICONWARNING);
        platform::PostFrameMessage(WM_COMMAND, kAccountSettingsCommand, 0);
        return;
    }
    ReceiveJobFlag = 1;
    job->MarkReceiveJob();
    services->ResetMailManager();
    StartReceiveWithSoundAndIcon(std::move(job));
}

void CMainFrame::OnSendQueued()
{
    FrameServices* services = frameServicesSeam.Installed();
    if (!services)
        return;
    if (ListImapOperationFlag != 0) {
        Beep();
        return;
    }
    commandResult_ = 0;
    services->RecordOperation(kRecordCommand, ID_SEND_QUEUED);
    if (IsBusy(2)) {
        Beep();
        return;
    }
    services->StoreMessageBeingEdited();
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(services->CurrentAccountIndex());
    if (!job)
        return;
    commandResult_ = StartQueuedSend(std::move(job));
}

int CMainFrame::StartReceiveWithSoundAndIcon(std::unique_ptr<CComInfo> job)
{
    if (WorkerThreadSwitch == 0)
        return RunInlineReceiveWithSoundAndIcon(job.get());
    // The sound and the icon belong to the job, so they last as long as its thread.
    job->StartSoundRepeat(job->receivingSoundEvent);
    job->StartTrayIcon(0);
    return StartReceive(std::move(job), 0, nullptr, nullptr);
}

int CMainFrame::RunInlineReceiveWithSoundAndIcon(CComInfo* job)
{
    CSoundRepeatSx sound(job->receivingSoundEvent);
    CTrayIcon icon(job, 0);
    return RunInlineReceive(job, 0, nullptr, nullptr);
}

int CMainFrame::StartReceive(std::unique_ptr<CComInfo> job, int partOfTour, int* newMailCount, int* forceInline)
{
    if (WorkerThreadSwitch == 0 || forceInline)
        return RunInlineReceive(job.get(), partOfTour, newMailCount, forceInline);

    job->receiveArg1 = partOfTour;
    job->receiveArg2 = newMailCount;
    FrameServices* services = frameServicesSeam.Installed();
    const bool macroActive = services && (services->MacroRecording() || services->MacroPlaying());
    // A job whose done word is taken already belongs to a tour, which waits for it itself:
    // taking the word over would leave the tour waiting for ever.
    if (!macroActive || PatrolReceiveFlag != 0 || job->doneWord)
        return StartJobThread(&ReceiveThreadProc, std::move(job)) ? 1 : 0;
    // A recorded or played macro goes on only once the receive has ended.
    ReceiveDoneWord = 0;
    job->doneWord = &ReceiveDoneWord;
    if (!StartJobThread(&ReceiveThreadProc, std::move(job)))
        return 0;
    WaitUntilFlagSet(ReceiveDoneWord, true);
    return 1;
}

int CMainFrame::RunInlineReceive(CComInfo* job, int partOfTour, int* newMailCount, int* forceInline)
{
    FrameServices* services = frameServicesSeam.Installed();
    if (!services)
        return 0;
    CRunningJobBody running;
    if (partOfTour == 0)
        services->ResetMailManager();
    const int flags = services->AccountFlags(job->accountIndex);
    int result = 0;
    if (flags & kFlagNews) {
        result = services->ReceiveNewsAccountInline(job, partOfTour, newMailCount, forceInline);
    } else if (flags & kFlagWebBoard) {
        result = services->ReceiveBoardAccountInline(job, partOfTour, newMailCount, forceInline);
    } else if (flags & kFlagImap4) {
        result = services->ReceiveImapAccountInline(job, partOfTour, newMailCount, forceInline);
    } else {
        const std::optional<int> session = ReceivePop3Account(job, partOfTour, newMailCount, true);
        if (!session)
            return 0;
        result = *session;
    }
    FinishReceive(job->accountIndex, partOfTour, true);
    return result;
}

int CMainFrame::StartQueuedSend(std::unique_ptr<CComInfo> job)
{
    FrameServices* services = frameServicesSeam.Installed();
    const int flags = services ? services->AccountFlags(job->accountIndex) : 0;
    if (services && (flags & (kFlagNews | kFlagWebBoard)))
        return services->StartQueuedPost(std::move(job));
    return StartSend(std::move(job));
}

int CMainFrame::StartSend(std::unique_ptr<CComInfo> job)
{
    const bool threaded = WorkerThreadSwitch != 0;
    FrameServices* services = frameServicesSeam.Installed();
    auto refuse = [&] {
        Beep();
        return 0;
    };
    if (threaded ? IsBusy(2) != 0 : CommunicatingFlag != 0)
        return refuse();
    if (services && (services->IsRemoteImapFolder(job->sentFolder) || services->IsRemoteImapFolder(job->outboxFolder))
        && !services->CheckImapFolderAccess(job->sentFolder))
        return refuse();
    SendJobFlag = 1;
    job->MarkSendJob();
    if (!threaded)
        return RunInlineSend(job.get());
    return StartSendQueueThread(std::move(job));
}

int CMainFrame::StartSendQueueThread(std::unique_ptr<CComInfo> job)
{
    FrameServices* services = frameServicesSeam.Installed();
    const bool macroActive = services && (services->MacroRecording() || services->MacroPlaying());
    if (!macroActive)
        return StartJobThread(&SendQueueThreadProc, std::move(job)) ? 1 : 0;
    SendDoneWord = 0;
    job->doneWord = &SendDoneWord;
    if (!StartJobThread(&SendQueueThreadProc, std::move(job)))
        return 0;
    WaitUntilFlagSet(SendDoneWord, false);
    return 1;
}

void CMainFrame::OnJobDone(unsigned message, quintptr wParam, std::unique_ptr<CComInfo> job)
{
    if (!job)
        return;
    if (message == WM_SEND_COMPOSED_DONE && job->closeComposer && job->composer) {
        if (FrameServices* services = frameServicesSeam.Installed())
            services->CloseComposer(job->composer);
    }
    // The result first: a waiter that sees the done word must find the result beside it.
    if (message == WM_RECEIVE_DONE && job->resultWord)
        *job->resultWord = static_cast<int>(wParam);
    if (job->doneWord)
        job->doneWord->store(1, std::memory_order_release);
}
