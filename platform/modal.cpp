#include "platform/modal.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex hookMutex;
ModalHook installedHook;
MessageBoxRunner installedRunner;
std::function<bool()> stopPredicate;

template <typename T>
T copyUnderLock(const T& value)
{
    std::lock_guard lock(hookMutex);
    return value;
}

bool onInterfaceThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

int runHere(const ModalRequest& request)
{
    if (auto hook = copyUnderLock(installedHook))
        return hook(request);
    if (request.kind == ModalRequest::Kind::Dialog)
        return request.run ? request.run() : IDCANCEL;
    if (auto runner = copyUnderLock(installedRunner))
        return runner(request.text, request.caption, request.flags);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
    return DefaultAnswer(request.flags);
}

// A worker's request and the answer it waits for; shared so that a worker that gave up leaves it
// safely behind.
struct PendingAnswer {
    ModalRequest request;
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    bool abandoned = false;
    int answer = IDCANCEL;
};

// Workers' requests travel in this queue under our own lock; the call posted to the interface
// thread carries nothing, so that no request data is shared through the event queue's internals
// (which the thread checker cannot see into).
std::mutex queueMutex;
std::deque<std::shared_ptr<PendingAnswer>> queuedRequests;

void answerQueuedRequests()
{
    for (;;) {
        std::shared_ptr<PendingAnswer> pending;
        {
            std::lock_guard lock(queueMutex);
            if (queuedRequests.empty())
                return;
            pending = std::move(queuedRequests.front());
            queuedRequests.pop_front();
        }
        {
            std::lock_guard lock(pending->mutex);
            if (pending->abandoned)
                continue;
        }
        const int answer = runHere(pending->request);
        std::lock_guard lock(pending->mutex);
        pending->answer = answer;
        pending->done = true;
        pending->ready.notify_all();
    }
}

}  // namespace

ModalHook SetModalHook(ModalHook hook)
{
    std::lock_guard lock(hookMutex);
    std::swap(installedHook, hook);
    return hook;
}

void SetMessageBoxRunner(MessageBoxRunner runner)
{
    std::lock_guard lock(hookMutex);
    installedRunner = std::move(runner);
}

void SetModalStopPredicate(std::function<bool()> stopRequested)
{
    std::lock_guard lock(hookMutex);
    stopPredicate = std::move(stopRequested);
}

int DefaultAnswer(unsigned flags)
{
    const bool second = (flags & MB_DEFBUTTON2) != 0;
    switch (flags & 0xF) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return second ? IDNO : IDYES;
    default: return IDOK;
    }
}

int RunModal(const ModalRequest& request)
{
    if (onInterfaceThread())
        return runHere(request);

    auto pending = std::make_shared<PendingAnswer>();
    pending->request = request;
    {
        std::lock_guard lock(queueMutex);
        queuedRequests.push_back(pending);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { answerQueuedRequests(); }, Qt::QueuedConnection);

    const auto stop = copyUnderLock(stopPredicate);
    std::unique_lock lock(pending->mutex);
    while (!pending->done) {
        pending->ready.wait_for(lock, std::chrono::milliseconds(50));
        if (!pending->done && stop && stop()) {
            pending->abandoned = true;
            return IDCANCEL;
        }
    }
    return pending->answer;
}

int RunModalDialog(const QString& className, std::function<int()> run)
{
    ModalRequest request;
    request.kind = ModalRequest::Kind::Dialog;
    request.text = className;
    request.run = std::move(run);
    return RunModal(request);
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    ModalRequest request;
    request.kind = ModalRequest::Kind::MessageBox;
    request.text = text;
    request.caption = caption;
    request.flags = flags;
    return RunModal(request);
}

}  // namespace platform
