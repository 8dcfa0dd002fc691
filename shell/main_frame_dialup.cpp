// Dial-up around jobs: the connection step before a job, dialling on the interface thread or
// for a worker, the hang-up after a job with its countdown, and the stop and hang-up commands.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "foundation/paths.h"
#include "foundation/program_data_file.h"
#include "foundation/scope_guards.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "shell/frame_messages.h"
#include "shell/frame_services.h"
#include "transport/com_info.h"
#include "transport/dialup.h"
#include "transport/worker_threads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

std::atomic<int> DisconnectRequestFlag{0};

namespace {

// Runs a call on the interface thread, where the dial-up windows live.
template <typename Call>
void OnInterfaceThread(Call call)
{
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
}

// The log-on pair of the dial: a block that does not use the stored pair always asks; a block
// whose pair is incomplete asks too. False when the prompt was cancelled.
bool PrepareDialBlock(DialupBlock& block, DialupWindows* windows)
{
    if (block.specifyCredentials == 0) {
        block.specifyCredentials = 1;
        block.userName.clear();
        block.password.clear();
    }
    if (block.userName.isEmpty() || block.password.isEmpty())
        return windows->AskDialLogOn(&block.userName, &block.password) == IDOK;
    return true;
}

// Waits until the dial window is done, pumping with pump. Esc held down cancels the dial once.
// False when pumping failed (the thread or the program is ending).
template <typename Pump, typename Cancel>
bool WaitForDial(DialupWindows* windows, Pump pump, Cancel cancel)
{
    QEventLoop sleeper;
    QTimer wake;
    wake.start(std::clamp(ComWaitingMs2, 10, 1000));
    bool cancelled = false;
    while (DialDoneFlag == 0) {
        if (!pump())
            return false;
        if (!cancelled && windows->EscapeDown() && DialWindow()) {
            cancel();
            cancelled = true;
            windows->DiscardPendingEscape();
        }
        if (DialDoneFlag != 0)
            break;
        sleeper.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int ActiveConnectionHolds(quintptr handle)
{
    const int count = CountRasConnections();
    const RasConnectionTable table = RasConnectionsSnapshot();
    for (int i = 0; i < std::min(count, table.count); ++i) {
        if (table.handles[i] == handle)
            return 1;
    }
    return 0;
}

int RasConnectionActive(quintptr handle, int resultWhenNone)
{
    if (handle == 0)
        return 0;
    if (CountRasConnections() == 0)
        return resultWhenNone ? 1 : 0;
    return ActiveConnectionHolds(handle);
}

}  // namespace

int DiscardPendingEscape()
{
    DialupWindows* windows = InstalledDialupWindows();
    return windows && windows->DiscardPendingEscape() ? 1 : 0;
}

bool IsOwnDialupConnection()
{
    return DialedByUsFlag != 0 && RasConnectionActive(OwnConnectionHandle, 1) != 0;
}

bool MayHangUpAfterPeriodicReceive()
{
    return TRDiscOnlyByMe == 0 || IsOwnDialupConnection();
}

int CMainFrame::ConnectBeforeJob(CComInfo* job)
{
    ClearStopRequest();
    if (DiskFreeSpaceCheckType == 2 && !CheckDiskFreeSpace(false))
        return 0;
    if (DisconnectWaitWindow.load()) {
        // The job goes on over the connection the countdown was about to end.
        if (IsMainUiThread())
            OnCloseDisconnectWaitWindow();
        else
            platform::PostFrameMessage(WM_CLOSE_DISCONNECT_WAIT, 0, 0);
    }
    if (EnableDialUpConnect != 0 && CountRasConnections() == 0) {
        DialingFlag = 1;
        const int result = DialForJob(job);
        DialingFlag = 0;
        return result;
    }
    return 1;
}

int CMainFrame::DialForJob(CComInfo* job)
{
    if (!IsMainUiThread())
        return DialInWorkerThread(job->dataFile.dialup);
    DialupBlock block;
    job->dataFile.CopyDialupBlock(block);
    if (block.useDialup == 0)
        return 1;
    // Without a dial-up service there is nothing to dial: the job goes straight to its server.
    if (!RasLibrary())
        return 1;
    DialupWindows* windows = InstalledDialupWindows();
    if (!windows || !PrepareDialBlock(block, windows))
        return 0;
    DialDoneFlag = 0;
    DialSuccessFlag = 0;
    if (!windows->OpenDialWindow(block))
        return 0;
    const bool waited = WaitForDial(
        windows, [] { return PumpWaitingMessages(); }, [windows] { windows->CancelDialWindow(); });
    if (!waited) {
        windows->CancelDialWindow();
        return 0;
    }
    if (DialSuccessFlag != 0) {
        DialedByUsFlag = 1;
        return 1;
    }
    return 0;
}

int CMainFrame::DialInWorkerThread(const DialupBlock& dialupBlock)
{
    DialupBlock block = dialupBlock;
    if (block.useDialup == 0)
        return 1;
    if (!RasLibrary())
        return 1;
    DialupWindows* windows = InstalledDialupWindows();
    if (!windows || !PrepareDialBlock(block, windows))
        return 0;
    // A worker thread owns no window: the dial window is made on the interface thread, and the
    // worker waits for its words.
    DialDoneFlag = 0;
    DialSuccessFlag = 0;
    OnInterfaceThread([windows, block] {
        if (!windows->OpenDialWindow(block))
            DialDoneFlag = 1;
    });
    auto cancel = [windows] { OnInterfaceThread([windows] { windows->CancelDialWindow(); }); };
    if (!WaitForDial(
            windows, [] { return PumpThreadMessages(); }, cancel)) {
        cancel();
        return 0;
    }
    if (DialSuccessFlag != 0) {
        DialedByUsFlag = 1;
        return 1;
    }
    return 0;
}

void CMainFrame::HangUpAllConnections()
{
    platform::DialupService* service = RasLibrary();
    if (!service)
        return;
    CCriticSec guard(HangUpLock);
    DialedByUsFlag = 0;
    const quintptr own = OwnConnectionHandle.exchange(0);
    // Only the connection dialled here: other programs' connections are theirs to end.
    if (own == 0 || !ActiveConnectionHolds(own))
        return;
    service->HangUp(own);
    WaitForRasHangUp(own, false);
}

void CMainFrame::ShowDisconnectWaitWindow(int kind, int force)
{
    if (force == 0 && !IsMainUiThread()) {
        platform::PostFrameMessage(WM_SHOW_DISCONNECT_WAIT, static_cast<quintptr>(kind), 0);
        return;
    }
    const bool waiting = (kind == 1 ? TREnDiscWaiting : EnDiscWaiting) != 0;
    const int seconds = kind == 1 ? TRDiscWaitingSec : DiscWaitingSec;
    OnCloseDisconnectWaitWindow();
    DialupWindows* windows = InstalledDialupWindows();
    // Nothing to count down to without a dial-up service.
    if (!waiting || seconds <= 0 || !windows || !RasLibrary()) {
        HangUpAllConnections();
        return;
    }
    windows->OpenDisconnectWaitWindow(seconds);
}

int CMainFrame::IsRasConnectionActive(quintptr handle, int resultWhenNone)
{
    return RasConnectionActive(handle, resultWhenNone);
}

void CMainFrame::EnableStopButtons(int enable)
{
    // Only inline sessions need it: they hold the interface thread, so the bar's update
    // handlers do not run meanwhile.
    if (WorkerThreadSwitch == 0)
        stopButtonsEnabled_ = enable != 0;
}

void CMainFrame::RequestStop(bool hangUp)
{
    DisconnectRequestFlag = hangUp ? 1 : 0;
    StopRequestFlag = 1;
    // The sessions see the stop through the cleared busy state; until their job bodies have
    // returned, the busy test keeps refusing new jobs.
    NoteStopWhileJobsRun();
    EndBusy(true);
}

void CMainFrame::OnAbortTransfer()
{
    RequestStop(false);
}

bool CMainFrame::OnUpdateAbortTransfer() const
{
    return CommunicatingFlag != 0;
}

void CMainFrame::OnDisconnect()
{
    FrameServices* services = InstalledFrameServices();
    if (services)
        services->RecordOperation(kRecordCommand, ID_DISCONNECT);
    if (!(services && services->MacroPlaying())
        && MessageBoxByStringId(HangUpQuestionStringId, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (CommunicatingFlag == 0) {
        HangUpAllConnections();
        return;
    }
    RequestStop(true);
}

bool CMainFrame::OnUpdateDisconnect() const
{
    return DialedByUsFlag != 0 || CommunicatingFlag != 0;
}

void CMainFrame::OnShowDisconnectWaitWindow(int kind)
{
    ShowDisconnectWaitWindow(kind, 1);
}

void CMainFrame::OnCloseDisconnectWaitWindow()
{
    if (DialupWindows* windows = InstalledDialupWindows())
        windows->CloseDisconnectWaitWindow();
    DisconnectWaitWindow = nullptr;
}
