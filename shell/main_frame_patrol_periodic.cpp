// The patrol and periodic receive commands: the job of the current account, the runs that hand
// the accounts to the receive tours, and the steps after a periodic receive.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/account_flags.h"
#include "mail/store_received.h"
#include "shell/frame_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/smtp_client.h"
#include "transport/worker_threads.h"
#include "platform/seam.h"

namespace {

platform::Seam<PeriodicReceiveServices> periodicReceiveServicesSeam{"PeriodicReceiveServices"};

// A receive command's job: the current account's, with the mail manager reset for it; null when
// none could be made.
std::unique_ptr<CComInfo> CurrentAccountJob(FrameServices& services)
{
    std::unique_ptr<CComInfo> job = services.NewAccountInfo(services.CurrentAccountIndex());
    // Reset only once a job exists, so a failed attempt leaves the mail manager as it was.
    if (job)
        services.ResetMailManager();
    return job;
}

// With several receive jobs at once, one receiving window each would cover the screen: the
// threaded tours run without it and give the setting back at their end.
class ReceivingBoxOffForSimultaneousJobs {
public:
    // The setting is saved in each case but cleared only for threaded runs with at least two jobs:
    // threaded with SimThreadCount 1, or inline with 4, keeps the window.
    explicit ReceivingBoxOffForSimultaneousJobs(bool threaded) : saved_(DisplayReceivingBox)
    {
        if (threaded && SimThreadCount >= 2)
            DisplayReceivingBox = 0;
    }
    // Restores without a condition, so a change made to the setting while the guard lives is lost.
    ~ReceivingBoxOffForSimultaneousJobs() { DisplayReceivingBox = saved_; }
    ReceivingBoxOffForSimultaneousJobs(const ReceivingBoxOffForSimultaneousJobs&) = delete;
    ReceivingBoxOffForSimultaneousJobs& operator=(const ReceivingBoxOffForSimultaneousJobs&) = delete;

private:
    int saved_;
};

}  // namespace

PeriodicReceiveServices* SetPeriodicReceiveServices(PeriodicReceiveServices* services)
{
    return periodicReceiveServicesSeam.Set(services);
}

// Never gives null: with nothing installed, callers get one shared default object and need no test
// of their own.
PeriodicReceiveServices& InstalledPeriodicReceiveServices()
{
    static PeriodicReceiveServices none;
    PeriodicReceiveServices* services = periodicReceiveServicesSeam.Installed();
    return services ? *services : none;
}

// Runs one receive and then up to three follow-ups in fixed order: auto-forwarding, the macro, the
// plug-in notice. The last two depend on what the receive reported, so they can't be moved before
// it.
void CMainFrame::OnPeriodicReceiveTick()
{
    FrameServices* services = InstalledFrameServices();
    PeriodicReceiveServices& followUp = InstalledPeriodicReceiveServices();
    if (!services || !IsPeriodicReceiveAllowedNow(1) || TimerActionFlag != 0 || ListOperationFlag != 0
        || !IsIdleForPeriodicReceive() || AutoForwardRunningFlag != 0)
        return;
    std::unique_ptr<CComInfo> job = CurrentAccountJob(*services);
    if (!job)
        return;
    // Must be built before the job is moved into the receive below, since job is null from then
    // on.
    CSoundRepeatSx sound(job->receivingSoundEvent);
    // Cleared right before the run, so a nonzero value afterwards stands for mail of this run and
    // not of an earlier one.
    NewMailArrivedFlag = 0;
    const int ok = RunPeriodicReceive(std::move(job));

    if (EnAutoFwd != 0) {
        // The tick tests this flag at its start, so another tick arriving during the forwarding
        // gives up.
        CSetTheFlag forwarding(AutoForwardRunningFlag, 0);
        StartAutoForwardSend();
    }
    if (EnableTRMacro != 0 && ok == 1 && !TRMacroName.isEmpty() && FrameOperationFlag == 0) {
        // This leaves the whole tick, but skips nothing that was due: the plug-in step below needs
        // NewMailArrivedFlag as well.
        if (RunTRMacroAlways == 0 && NewMailArrivedFlag == 0)
            return;
        if (!services->MacroRecording() && !services->MacroPlaying()) {
            CSetTheFlag macroStep(TimerActionFlag, 0);
            followUp.RunMacro(TRMacroName);
        }
    }
    if (NewMailArrivedFlag != 0) {
        CSetTheFlag pluginStep(TimerActionFlag, 0);
        followUp.NotifyPluginsOfNewMail();
    }
}

// Works on the account set for forwarding, not the current one, and only with worker threads. News
// and board accounts are refused.
void CMainFrame::StartAutoForwardSend()
{
    if (WorkerThreadSwitch == 0)
        return;
    // Cleared ahead of the refusals below, so each of them leaves 0 as the command's result.
    commandResult_ = 0;
    if (IsBusy(2)) {
        Beep();
        return;
    }
    FrameServices* services = InstalledFrameServices();
    if (!services || (services->AccountFlags(AutoFwdFromAindex) & (kFlagNews | kFlagWebBoard)))
        return;
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(AutoFwdFromAindex);
    if (!job)
        return;
    commandResult_ = StartAutoForward(std::move(job));
}

int CMainFrame::RunPeriodicReceive(std::unique_ptr<CComInfo> job)
{
    const bool threaded = WorkerThreadSwitch != 0;
    // Check-only applies just to inline runs; with worker threads TrOnlyCheck is ignored here. The
    // 0 returned also keeps the tick from running its macro, which asks for 1.
    if (!threaded && TrOnlyCheck != 0) {
        RunPeriodicCheckOnly(std::move(job));
        return 0;
    }
    // Inline the tour runs each account's receive in turn on this thread.
    ReceivingBoxOffForSimultaneousJobs receivingBox(threaded);
    return RunReceiveTourForSelection(std::move(job));
}

int CMainFrame::RunPeriodicCheckOnly(std::unique_ptr<CComInfo> job)
{
    return RunReceiveTourPass(std::move(job));
}

void CMainFrame::OnPatrolReceive()
{
    FrameServices* services = InstalledFrameServices();
    if (!services)
        return;
    services->RecordOperation(kRecordCommand, ID_PATROL_RECEIVE);
    // Tested before the job is made, because making it resets the mail manager, which a running
    // receive may still be using.
    if (IsBusy(1)) {
        Beep();
        return;
    }
    std::unique_ptr<CComInfo> job = CurrentAccountJob(*services);
    if (!job)
        return;
    CSoundRepeatSx sound(job->receivingSoundEvent);
    PatrolReceive(std::move(job));
}

bool CMainFrame::OnUpdatePatrolReceive() const
{
    return TheAccountManager().CountReceiveTourAccounts() > 0 && IsBusy(1) == 0;
}

void CMainFrame::PatrolReceive(std::unique_ptr<CComInfo> job)
{
    // The guard must stand before the tour starts and needs its name: an unnamed temporary would
    // restore the setting at once.
    ReceivingBoxOffForSimultaneousJobs receivingBox(WorkerThreadSwitch != 0);
    RunReceiveTour(std::move(job));
}
