/*
 * Posted messages are queued as events for one registered receiver, while sent ones run its
 * handler on the interface thread before returning. Both look the receiver up under one mutex, so
 * workers can call in while it is being replaced. The quit flag and exit code are separate atomics
 * that need no lock.
 */
#include "platform/messages.h"

#include "platform/interface_thread.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>

namespace platform {
namespace {
std::mutex receiverMutex;
QPointer<QObject> frameReceiver;
std::atomic<bool> quitPosted{false};
std::atomic<int> quitExitCode{0};
}  // namespace

FrameMessageEvent::FrameMessageEvent(unsigned message, quintptr wParam, qintptr lParam, PayloadDeleter undelivered)
    : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam), undelivered_(undelivered)
{}

FrameMessageEvent::~FrameMessageEvent()
{
    // A zero lParam is skipped, so the deleter never gets null.
    if (undelivered_ && lParam_ != 0)
        undelivered_(lParam_);
}

qintptr FrameMessageEvent::TakeLParam()
{
    // Dropping the deleter hands ownership over: the destructor then frees nothing.
    undelivered_ = nullptr;
    return lParam_;
}

QEvent::Type FrameMessageEvent::eventType()
{
    // Registered once, at first use; static initialization is thread-safe, so any thread may come
    // first.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QObject* SetMainFrameReceiver(QObject* receiver)
{
    std::lock_guard lock(receiverMutex);
    QObject* previous = frameReceiver.data();
    frameReceiver = receiver;
    return previous;
}

QObject* MainFrameReceiver()
{
    std::lock_guard lock(receiverMutex);
    return frameReceiver.data();
}

bool PostFrameMessage(unsigned message, quintptr wParam, qintptr lParam)
{
    // Held across postEvent, so the receiver cannot be swapped between the test and the post.
    std::lock_guard lock(receiverMutex);
    if (!frameReceiver)
        return false;
    QCoreApplication::postEvent(frameReceiver.data(), new FrameMessageEvent(message, wParam, lParam));
    return true;
}

bool PostFrameMessage(unsigned message, quintptr wParam, qintptr lParam, PayloadDeleter undelivered)
{
    // Made before the lock: without a frame the event frees the payload as it goes.
    auto event = std::make_unique<FrameMessageEvent>(message, wParam, lParam, undelivered);
    std::lock_guard lock(receiverMutex);
    if (!frameReceiver)
        return false;
    QCoreApplication::postEvent(frameReceiver.data(), event.release());
    return true;
}

bool SendFrameMessage(unsigned message, quintptr wParam, qintptr lParam)
{
    const auto send = [=] {
        // Looked up when the work runs, not when it was queued. The lock is free again before
        // sendEvent, so the handler can post messages without deadlock.
        QObject* receiver = MainFrameReceiver();
        if (!receiver)
            return 0;
        FrameMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(receiver, &event);
        return 1;
    };
    return RunOnInterfaceThread(send, 0) != 0;
}

void PostQuitMessage(int exitCode)
{
    // Stored before the flag, so a thread that sees the flag finds the code already set.
    quitExitCode = exitCode;
    quitPosted = true;
    // Queued like any posted message. quit() rather than exit(): outside the main loop (a test, or
    // start-up) exit() would make every later event loop of the thread return at once.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

int QuitExitCode()
{
    return quitExitCode;
}

bool QuitMessagePosted()
{
    return quitPosted;
}

void ClearQuitMessage()
{
    quitPosted = false;
    quitExitCode = 0;
}

}  // namespace platform
