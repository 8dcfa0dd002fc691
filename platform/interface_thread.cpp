#include "platform/interface_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex predicateMutex;
std::function<bool()> stopPredicate;

// A worker's work and the result it waits for; shared so that a worker that gave up leaves it
// safely behind.
struct PendingWork {
    std::function<int()> work;
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    bool abandoned = false;
    int result = 0;
};

// Workers' work travels in this queue under our own lock; the call posted to the interface
// thread carries nothing, so that no work is shared through the event queue's internals (which
// the thread checker cannot see into).
std::mutex queueMutex;
std::deque<std::shared_ptr<PendingWork>> queuedWork;

void runQueuedWork()
{
    for (;;) {
        std::shared_ptr<PendingWork> pending;
        {
            std::lock_guard lock(queueMutex);
            if (queuedWork.empty())
                return;
            pending = std::move(queuedWork.front());
            queuedWork.pop_front();
        }
        {
            std::lock_guard lock(pending->mutex);
            if (pending->abandoned)
                continue;
        }
        const int result = pending->work();
        std::lock_guard lock(pending->mutex);
        pending->result = result;
        pending->done = true;
        pending->ready.notify_all();
    }
}

}  // namespace

bool OnInterfaceThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void SetInterfaceStopPredicate(std::function<bool()> stopRequested)
{
    std::lock_guard lock(predicateMutex);
    stopPredicate = std::move(stopRequested);
}

int RunOnInterfaceThread(std::function<int()> work, int abandonedResult)
{
    if (OnInterfaceThread())
        return work();

    auto pending = std::make_shared<PendingWork>();
    pending->work = std::move(work);
    {
        std::lock_guard lock(queueMutex);
        queuedWork.push_back(pending);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { runQueuedWork(); }, Qt::QueuedConnection);

    std::function<bool()> stop;
    {
        std::lock_guard lock(predicateMutex);
        stop = stopPredicate;
    }
    std::unique_lock lock(pending->mutex);
    while (!pending->done) {
        pending->ready.wait_for(lock, std::chrono::milliseconds(50));
        if (!pending->done && stop && stop()) {
            pending->abandoned = true;
            return abandonedResult;
        }
    }
    return pending->result;
}

}  // namespace platform
