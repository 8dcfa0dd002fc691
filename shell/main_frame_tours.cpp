// The receive tours of the frame: the patrol receive of the receive-tour accounts and the periodic
// receive of the accounts marked for it, each a run of receive jobs on worker threads, a few at a
// time, that the frame waits for on the interface thread; and the new-mail notice at their end.

#include "shell/main_frame.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/receive_services.h"
#include "shell/sound_manager.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/transfer_progress.h"
#include "transport/worker_threads.h"

#include <algorithm>
#include <memory>

int TourAccountCount = 0;
int TourPositionTable[kMaxAccounts] = {};
int PeriodicAccountCount = 0;
int PeriodicTourPosition = 0;

namespace {

void ResetTourWords()
{
    for (auto& word : TourDoneWords)
        word = 0;
    std::fill(std::begin(TourResultWords), std::end(TourResultWords), 0);
}

}  // namespace

int CMainFrame::RunTourJobs(const TourRun& run, bool* hangUpWish)
{
    ReceiveServices& tree = InstalledReceiveServices();
    FrameServices* services = InstalledFrameServices();
    ResetTourWords();
    const bool counting = run.kind == TourKind::CountingPass;
    const int selectRoot = run.kind == TourKind::Patrol ? AcForTourReceiving : AcForTimerReceiving;
    // The patrol asks after every failed account; the automatic runs may be told not to.
    const bool ask = run.kind == TourKind::Patrol || DoNotOpenErrorBoxForTR == 0;
    // Inline each body has run when its starter returns: one account at a time, so that a failed
    // one is answered before the next starts.
    const int threads = WorkerThreadSwitch != 0 ? std::max(SimThreadCount, 1) : 1;
    const int batch = std::min(threads, run.count);
    int next = 0;
    int running = 0;
    bool ended = false;
    bool quit = false;
    while (!ended) {
        // Start jobs until batch of them run: first a batch at once, then one for each that ends.
        while (running < batch && next < run.count && !ended) {
            const int position = next++;
            const int account = run.accounts[position];
            std::unique_ptr<CComInfo> job = services ? services->NewAccountInfo(account) : nullptr;
            if (!job) {
                TourDoneWords[position] = -1;
                continue;
            }
            job->doneWord = &TourDoneWords[position];
            job->resultWord = &TourResultWords[position];
            job->StartTrayIcon(run.kind == TourKind::Patrol ? 0 : 1);
            *hangUpWish = job->dataFile.ShouldAutoDisconnect();
            if (selectRoot != 0 && !tree.SelectAccountRoot(account)) {
                TourDoneWords[position] = -1;
                continue;
            }
            const bool waitConnected = position == 0 && WaitConnectDone != 0 && SimThreadCount > 1
                                       && !IsPatrolOptionSet(run.dialJob) && !IsPatrolOptionSet(job.get());
            if (waitConnected) {
                TourConnectedWord = 0;
                job->connectedWord = &TourConnectedWord;
            }
            if (run.kind == TourKind::Patrol)
                TourPositionTable[account] = position;
            else if (run.kind == TourKind::Periodic)
                PeriodicTourPosition = position;
            else
                TourPosition = position;
            int* newMailCount = counting ? &TourNewMailCounts[position] : nullptr;
            ++running;
            if (WorkerThreadSwitch == 0) {
                // Inline the body has run when the starter returns, and no job-done message
                // will come: the run takes the result itself.
                TourResultWords[position] = StartReceive(std::move(job), 1, newMailCount, nullptr);
                TourDoneWords[position] = 1;
                continue;
            }
            if (!StartReceive(std::move(job), 1, newMailCount, nullptr)) {
                TourResultWords[position] = 0;
                TourDoneWords[position] = 1;
                continue;
            }
            if (waitConnected && WaitForAccountJob(position))
                ended = true;
        }
        if (ended || running == 0)
            break;

        const int finished = WaitForTourJob(next);
        if (finished < 0) {
            quit = true;
            break;
        }
        --running;
        if (TourResultWords[finished] != 0)
            continue;
        const bool accountsLeft = next < run.count;
        if (threads > 1 || !accountsLeft)
            ended = StopRequestFlag != 0;
        else if (ask)
            ended = MessageBoxByStringId(ContinueWithNextAccountStringId, MB_YESNO | MB_ICONQUESTION) != IDYES;
    }
    // A tour is over only when its jobs are: jobs still running write the tables that the next
    // tour would reuse, and the busy flags must keep other receives out until then. Only the
    // program's end leaves them running.
    while (running > 0 && !quit) {
        if (WaitForTourJob(next) < 0)
            break;
        --running;
    }
    return next;
}

bool CMainFrame::TourMayStart()
{
    if (IsBusy(1)) {
        Beep();
        return false;
    }
    return InstalledFrameServices() && InstalledReceiveServices().FolderTreeExists();
}

void CMainFrame::HangUpAfterPeriodicTour(bool hangUpWish)
{
    if (PriorTRDisc == 0 && hangUpWish)
        ShowDisconnectWaitWindow(0, 0);
    else if (TrAutoDisconnect != 0 && EnableAutoDisconnectSwitch != 0 && MayHangUpAfterPeriodicReceive())
        ShowDisconnectWaitWindow(1, 0);
}

void CMainFrame::ReselectTourAccount(int accountIndex)
{
    ReceiveServices& tree = InstalledReceiveServices();
    tree.SetWaitCursor(true);
    tree.SelectAccountRoot(accountIndex);
    tree.SetWaitCursor(false);
}

void CMainFrame::RunReceiveTour(std::unique_ptr<CComInfo> job)
{
    if (!TourMayStart())
        return;
    ReceiveServices& tree = InstalledReceiveServices();
    auto icon = std::make_unique<CTrayIcon>(job.get(), 0);
    if (!ConnectBeforeJob(job.get()))
        return;
    ++PatrolCount;
    int accounts[kMaxAccounts] = {};
    const int n = std::clamp(tree.GetTourAccountsInTreeOrder(accounts), 0, kMaxAccounts);
    if (n == 0) {
        StartReceive(std::move(job), 0, nullptr, nullptr);
        return;
    }
    icon.reset();
    // Set from here until the tour's end, whichever way it ends.
    CSetTheFlag patrolRuns(PatrolReceiveFlag, 0);
    std::fill(TourPositionTable, TourPositionTable + kMaxAccounts, 0);
    TourAccountCount = n;
    bool hangUpWish = job->dataFile.ShouldAutoDisconnect();
    const int reached = RunTourJobs(TourRun{TourKind::Patrol, accounts, n, job.get()}, &hangUpWish);

    if (hangUpWish)
        ShowDisconnectWaitWindow(0, 0);
    NotifyNewMail(accounts, reached);
    PatrolReceiveFlag = 0;
    job.reset();
    if (reached >= n && AcForTourReceiving != 0)
        ReselectTourAccount(accounts[0]);
}

int CMainFrame::RunReceiveTourForSelection(std::unique_ptr<CComInfo> job)
{
    if (TrOnlyCheck != 0)
        return RunReceiveTourPass(std::move(job));
    if (!TourMayStart())
        return 0;
    ReceiveServices& tree = InstalledReceiveServices();
    int accounts[kMaxAccounts] = {};
    const int n = std::clamp(tree.GetSecondTourAccountsInTreeOrder(accounts), 0, kMaxAccounts);
    if (n == 0)
        return 1;
    auto icon = std::make_unique<CTrayIcon>(job.get(), 0);
    // Set from here until the tour's end, whichever way it ends; the flag scope outlives it.
    CImapMflag imapFlags;
    CSetTheFlag tourRuns(TourReceiveFlag, 0);
    if (!ConnectBeforeJob(job.get()))
        return 0;
    ++PeriodicCount;
    PeriodicAccountCount = n;
    bool hangUpWish = job->dataFile.ShouldAutoDisconnect();
    icon.reset();
    const int reached = RunTourJobs(TourRun{TourKind::Periodic, accounts, n, job.get()}, &hangUpWish);

    HangUpAfterPeriodicTour(hangUpWish);
    NotifyNewMail(accounts, reached);
    TourReceiveFlag = 0;
    job.reset();
    if (reached >= n && AcForTimerReceiving != 0)
        ReselectTourAccount(accounts[0]);
    return reached >= n ? 1 : 0;
}

int CMainFrame::NotifyNewMail(const int* accounts, int count)
{
    const bool periodic = TourReceiveFlag != 0;
    const int enabled = periodic ? TRPopupForNewMail : EnNewMailPopup;
    if (enabled == 0 || !accounts)
        return 0;
    // A periodic receive may announce itself only when it played the qualifying sound.
    if (periodic && TRPopupSound != 0 && !TheSoundManager().NewMailSoundPlayed())
        return 0;
    const bool anyNewMail = std::any_of(accounts, accounts + std::max(count, 0), [](int account) {
        return account >= 0 && account < kMaxAccounts && TheMailManager().GetAccountNewMailCount(account) > 0;
    });
    return anyNewMail ? ShowNewMailPopup(accounts, count) : 0;
}
