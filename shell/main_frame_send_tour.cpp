// The send tour: the waiting messages of every account that takes part in it go out, one account
// after the other in the folder tree's order, each send inline on the interface thread so that a
// failed account is answered before the next one starts.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/imap_queueing.h"
#include "shell/receive_services.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/worker_threads.h"

#include <algorithm>
#include <memory>

namespace {

bool SendTourHasWork()
{
    const CAccountManeger& accounts = TheAccountManager();
    return accounts.CountSendTourAccounts() >= 1 && accounts.AnySendTourAccountWithWaitingMail();
}

// Puts a switch back as it was on every way out of the tour.
class SavedSwitch {
public:
    SavedSwitch(int& word, int during) : word_(word), saved_(word) { word_ = during; }
    ~SavedSwitch() { word_ = saved_; }
    SavedSwitch(const SavedSwitch&) = delete;
    SavedSwitch& operator=(const SavedSwitch&) = delete;

private:
    int& word_;
    int saved_;
};

}  // namespace

void CMainFrame::OnPatrolSend()
{
    RecordFrameCommand(ID_SEND_TOUR);
    commandResult_ = 0;
    if (!SendTourHasWork()) {
        commandResult_ = 1;
        return;
    }
    // Every send of the tour runs inline; the switch comes back whatever the tour's end.
    const int threads = WorkerThreadSwitch.exchange(0);
    commandResult_ = RunSendTour();
    WorkerThreadSwitch = threads;
}

int CMainFrame::RunSendTour()
{
    if (PatrolReceiveFlag != 0 || CommunicatingFlag != 0 || ImapOnlineOperationFlag != 0) {
        Beep();
        return 0;
    }
    ReceiveServices& tree = InstalledReceiveServices();
    FrameServices* services = InstalledFrameServices();
    if (!services || !tree.FolderTreeExists())
        return 0;
    std::unique_ptr<CComInfo> job = services->NewAccountInfo(services->CurrentAccountIndex());
    if (!job)
        return 0;
    int accounts[kMaxAccounts] = {};
    {
        CSoundRepeatSx sound(job->sendingSoundEvent);
        CTrayIcon icon(job.get(), 0);
        if (!ConnectBeforeJob(job.get()))
            return 0;
    }
    const int n = std::clamp(tree.CollectSendTourAccounts(accounts), 0, kMaxAccounts);
    if (n == 0)
        return StartQueuedSend(std::move(job));
    job.reset();

    bool hangUpWish = false;
    bool endedEarly = false;
    {
        // No hang-up between accounts; the receive commands stay out while the tour runs.
        SavedSwitch noHangUp(EnableAutoDisconnectSwitch, 0);
        CSetTheFlag tourRuns(PatrolReceiveFlag, 0);
        TourPosition = 0;
        TourSize = n;
        for (int position = 0; position < n && !endedEarly; ++position) {
            const int account = accounts[position];
            if (TheAccountManager().CountWaitingMessages(account) < 1)
                continue;
            std::unique_ptr<CComInfo> accountJob = services->NewAccountInfo(account);
            if (!accountJob)
                continue;
            if (AcForTourSending != 0 && !tree.SelectAccountRoot(account))
                continue;
            TourPosition = position;
            hangUpWish = accountJob->dataFile.ShouldAutoDisconnect();
            const int sent = StartQueuedSend(std::move(accountJob));
            const bool accountsFollow = position + 1 < n;
            // A periodic receive may be told to go on without asking.
            const bool ask = DoNotOpenErrorBoxForTR == 0 || TourReceiveFlag == 0;
            if (sent != 1 && accountsFollow && ask)
                endedEarly = MessageBoxByStringId(ContinueWithNextAccountStringId, MB_YESNO | MB_ICONQUESTION) != IDYES;
        }
    }
    if (hangUpWish)
        ShowDisconnectWaitWindow(0, 0);
    PatrolReceiveFlag = 0;
    TourSize = 0;
    if (endedEarly)
        return 0;
    if (AcForTourSending != 0)
        tree.SelectAccountRoot(accounts[0]);
    return 1;
}
