#include "transport/worker_threads.h"

#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "transport/com_info.h"
#include "platform/seam.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

std::atomic<int> SelectiveReceiveFlag{0};
std::atomic<int> PatrolReceiveFlag{0};
std::atomic<int> TourReceiveFlag{0};
std::atomic<int> DialingFlag{0};
std::atomic<int> ReceiveAfterSendFlag{0};
std::atomic<int> FrameOperationFlag{0};
std::atomic<int> SessionEndingFlag{0};
std::atomic<int> ListOperationFlag{0};
std::atomic<unsigned> TimerTickCount{0};
std::atomic<int> RunningJobBodies{0};
std::atomic<int> StoppedJobRunningFlag{0};

namespace {

std::atomic<SelectionCountQuery> InstalledSelectionCount{nullptr};
platform::Seam<JobBodies> jobBodiesSeam{"JobBodies"};

// Workers are plain threads joined by the program, so that their end is visible to the thread
// checker; a thread started outside Qt gets its event dispatcher from InitWorkerThreadState.
struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};
std::mutex WorkersMutex;
std::vector<Worker> Workers;

int AccountFlagsOf(JobBodies* bodies, const CComInfo* job)
{
    return bodies ? bodies->AccountFlags(job->accountIndex) : 0;
}

void JobBodyEnded()
{
    if (--RunningJobBodies == 0)
        StoppedJobRunningFlag = 0;
}

// The last act of a worker: hand the job to the frame. Without a frame (the program is ending)
// nobody else would ever free the job, so the post does.
void PostJobDone(unsigned message, quintptr wParam, CComInfo* job)
{
    JobBodyEnded();
    platform::PostFrameMessage(message, wParam, std::unique_ptr<CComInfo>(job));
}

// Joins the workers that have ended; the caller holds WorkersMutex.
void ReapFinishedWorkers()
{
    for (auto it = Workers.begin(); it != Workers.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = Workers.erase(it);
        } else {
            ++it;
        }
    }
}

template <typename Work>
bool StartThread(Work work)
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(WorkersMutex);
    ReapFinishedWorkers();
    try {
        Workers.push_back(Worker{std::thread([work, finished] {
                                     work();
                                     finished->store(true);
                                 }),
                                 finished});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace

void NoteStopWhileJobsRun()
{
    // Set first and withdrawn when nothing runs: a body that ends meanwhile clears it itself.
    StoppedJobRunningFlag = 1;
    if (RunningJobBodies == 0)
        StoppedJobRunningFlag = 0;
}

CRunningJobBody::CRunningJobBody()
{
    ++RunningJobBodies;
}

CRunningJobBody::~CRunningJobBody()
{
    JobBodyEnded();
}

void SetPop3SelectionCountQuery(SelectionCountQuery query)
{
    InstalledSelectionCount = query;
}

int Pop3SelectionCount()
{
    SelectionCountQuery query = InstalledSelectionCount.load();
    return query ? query() : 0;
}

JobBodies* SetJobBodies(JobBodies* bodies)
{
    return jobBodiesSeam.Set(bodies);
}

JobBodies* InstalledJobBodies()
{
    return jobBodiesSeam.Installed();
}

void InitWorkerThreadState()
{
    // Sockets are notified through the thread's event dispatcher; a thread without one gets it
    // here, before its first socket exists.
    if (!QAbstractEventDispatcher::instance()) {
        QEventLoop makesDispatcher;
    }
}

unsigned ReceiveThreadProc(CComInfo* job)
{
    InitWorkerThreadState();
    JobBodies* bodies = jobBodiesSeam.Installed();
    int result = 0;
    if (bodies) {
        if (EnSpecialFuncForIme != 0)
            bodies->BringMainWindowToFront();
        result = bodies->ReceiveAccount(job, job->receiveArg1, job->receiveArg2, nullptr);
    }
    PostJobDone(WM_RECEIVE_DONE, static_cast<quintptr>(result), job);
    return 0;
}

unsigned SendThreadProc(CComInfo* job)
{
    InitWorkerThreadState();
    JobBodies* bodies = jobBodiesSeam.Installed();
    if (bodies && job->composer) {
        const int flags = AccountFlagsOf(bodies, job);
        int handled = 0;
        if (flags & kFlagPlugin)
            bodies->SendComposedPlugin(job, &handled);
        if (!(flags & kFlagPlugin) || !handled) {
            if (flags & kFlagNews)
                bodies->PostComposedNntp(job);
            else if (flags & kFlagWebBoard)
                bodies->PostComposedBoard(job);
            else
                bodies->SendComposedSmtp(job);
        }
    }
    PostJobDone(WM_SEND_COMPOSED_DONE, 0, job);
    return 0;
}

unsigned SendQueueThreadProc(CComInfo* job)
{
    InitWorkerThreadState();
    JobBodies* bodies = jobBodiesSeam.Installed();
    if (bodies) {
        const int flags = AccountFlagsOf(bodies, job);
        int handled = 0;
        if (flags & kFlagPlugin)
            bodies->SendQueuePlugin(job, &handled);
        if (!handled) {
            if (flags & kFlagNews)
                bodies->PostQueueNntp(job);
            else if (flags & kFlagWebBoard)
                bodies->PostQueueBoard(job);
            else
                bodies->SendQueueSmtp(job);
        }
    }
    PostJobDone(WM_SEND_QUEUE_DONE, 0, job);
    return 0;
}

unsigned AutoForwardThreadProc(CComInfo* job)
{
    InitWorkerThreadState();
    JobBodies* bodies = jobBodiesSeam.Installed();
    if (bodies && !(AccountFlagsOf(bodies, job) & (kFlagNews | kFlagWebBoard)))
        bodies->AutoForwardBody(job);
    PostJobDone(WM_SEND_QUEUE_DONE, 0, job);
    return 0;
}

unsigned ReservedSendThreadProc(CComInfo* job)
{
    InitWorkerThreadState();
    if (JobBodies* bodies = jobBodiesSeam.Installed())
        bodies->ReservedSendBody(job);
    PostJobDone(WM_SEND_QUEUE_DONE, 0, job);
    return 0;
}

unsigned BoardFetchThreadProc(BoardFetchTable* table)
{
    InitWorkerThreadState();
    for (;;) {
        const int slot = table->TakeNextBoardFetchSlot();
        if (slot < 0)
            break;
        table->StoreSlotResult(slot, 1, 0, 0, 0);
        if (table->IsSlotMarked(slot)) {
            int a = 0, b = 0, c = 0;
            const int result = table->FetchBoardSlot(slot, &a, &b, &c);
            table->StoreSlotResult(slot, result, a, b, c);
        }
        // Whichever thread finishes the last slot ends the fetch for all of them.
        if (table->FinishBoardFetchSlot(slot))
            break;
    }
    return 0;
}

bool StartJobThread(JobThreadProc proc, std::unique_ptr<CComInfo> job)
{
    // Counted before the thread exists, so that the job is running from the starter's view.
    ++RunningJobBodies;
    CComInfo* const handedOver = job.get();
    if (!StartThread([proc, handedOver] { proc(handedOver); })) {
        JobBodyEnded();
        return false;
    }
    // From here the thread owns the job, and may already have freed it.
    job.release();
    return true;
}

bool StartBoardFetchThread(BoardFetchTable* table)
{
    return StartThread([table] { BoardFetchThreadProc(table); });
}

void WaitForJobThreads()
{
    for (;;) {
        std::vector<Worker> running;
        {
            std::lock_guard lock(WorkersMutex);
            running.swap(Workers);
        }
        if (running.empty())
            return;
        for (Worker& worker : running)
            worker.thread.join();
    }
}
