/*
 * Handles waiting Qt events in the middle of long work and builds timed and flag waits on top of
 * that. Pumping goes through pumpThread, except in PumpOneMessage, which runs its own event loop;
 * pumpInterfaceThread wraps it with the shared MessagePumpActive flag and posts the quit message
 * again. A request to end makes a pump return false, and the timed and flag waits pass that on to
 * their callers. The event filter further down discards user input during the two pumps meant for
 * long loops.
 */
#include "foundation/message_pump.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "platform/messages.h"
#include "platform/seam.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace {

std::atomic<IdleProcessing> idleProcessing{nullptr};
platform::Seam<DialUpStatusQuery> dialUpStatusQuerySeam{"DialUpStatusQuery"};

constexpr qint64 RasHangUpLimitMs = 3000;
// A timed wait on the event loop wakes at least this often, so that a worker notices a request to
// end without an event.
constexpr int LongestSleepMs = 50;

bool onInterfaceThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool threadAskedToEnd()
{
    if (onInterfaceThread())
        return platform::QuitMessagePosted();
    return QThread::currentThread()->isInterruptionRequested();
}

void runIdleProcessing()
{
    if (!onInterfaceThread())
        return;
    if (IdleProcessing idle = idleProcessing.load()) {
        // The first false ends the round: a function that returns true for 0 and 1 and false for 2
        // is called three times. One that never returned false would keep the pump from returning.
        for (long count = 0; idle(count); ++count) {
        }
    }
}

// Processes the calling thread's events. The event loop object gives a worker thread started
// outside Qt an event dispatcher of its own.
bool pumpThread(QEventLoop::ProcessEventsFlags flags)
{
    if (threadAskedToEnd())
        return false;
    QEventLoop loop;
    loop.processEvents(flags);
    if (threadAskedToEnd())
        return false;
    runIdleProcessing();
    return true;
}

bool pumpInterfaceThread(QEventLoop::ProcessEventsFlags flags)
{
    // A nested pump finds 1 here and puts 1 back, so its return does not clear the flag for the
    // outer pump still running.
    const int before = MessagePumpActive.exchange(1);
    const bool pumped = pumpThread(flags);
    // A scope that cleared the flag meanwhile keeps it clear.
    if (MessagePumpActive != 0)
        MessagePumpActive = before;
    if (!pumped) {
        platform::PostQuitMessage(1);
        return false;
    }
    return true;
}

bool pumpHere(QEventLoop::ProcessEventsFlags flags)
{
    return IsMainUiThread() ? pumpInterfaceThread(flags) : pumpThread(flags);
}

// Pumps, sleeping on the event loop, until done() or pumping fails; a repeating timer of period
// wakeMs makes the sleep return regularly even when no event arrives.
template <typename Done>
bool pumpUntil(Done done, int wakeMs, bool interfaceThread)
{
    // Must exist before the timer starts: a QTimer needs the thread's event dispatcher, which a
    // thread started outside Qt may not have yet.
    QEventLoop ensureDispatcher;
    QTimer wake;
    wake.start(wakeMs);
    auto pump = [interfaceThread](QEventLoop::ProcessEventsFlags flags) {
        return interfaceThread ? pumpInterfaceThread(flags) : pumpThread(flags);
    };
    for (;;) {
        // The first pump does not block, so a condition that already holds is found without
        // sleeping. As done() is asked only after a successful pump, a request to end wins over a
        // condition met at the same time.
        if (!pump(QEventLoop::AllEvents))
            return false;
        if (done())
            return true;
        if (!pump(QEventLoop::WaitForMoreEvents))
            return false;
        if (done())
            return true;
    }
}

}  // namespace

bool PumpThreadMessages()
{
    return pumpThread(QEventLoop::AllEvents);
}

bool PumpWaitingMessages()
{
    return pumpInterfaceThread(QEventLoop::AllEvents);
}

bool WaitSecondsPumping(int seconds)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = qint64(seconds) * 1000;
    if (!pumpHere(QEventLoop::AllEvents))
        return false;
    if (clock.elapsed() >= limitMs)
        return true;

    QEventLoop ensureDispatcher;
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
        const qint64 remaining = limitMs - clock.elapsed();
        if (remaining <= 0)
            return true;
        // With 1 second asked for and 300 ms gone the timer gets 50 ms; with 980 ms gone it gets
        // the remaining 20 ms, so the last sleep ends near the limit.
        wake.start(int(std::min<qint64>(remaining, LongestSleepMs)));
        if (!pumpHere(QEventLoop::WaitForMoreEvents))
            return false;
    }
}

bool WaitUntilFlagSet(const std::atomic<int>& flag, bool /*receiveKind*/)
{
    // Setting an atomic posts no event, so the ComWaitingMs2 timer is what makes the sleeping loop
    // look at the flag again.
    return pumpUntil([&flag] { return flag.load() != 0; }, ComWaitingMs2, true);
}

bool WaitUntilFlagSetInThread(const std::atomic<int>& flag)
{
    return pumpUntil([&flag] { return flag.load() != 0; }, ComWaitingMs2, false);
}

void SetIdleProcessing(IdleProcessing idle)
{
    idleProcessing = idle;
}

void SetDialUpStatusQuery(DialUpStatusQuery* query)
{
    dialUpStatusQuerySeam.Set(query);
}

void WaitForRasHangUp(quintptr connection, bool pump)
{
    DialUpStatusQuery* query = dialUpStatusQuerySeam.Installed();
    if (!query)
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < RasHangUpLimitMs) {
        // Only this error ends the wait early; a status of 0 or another error number leads to the
        // next poll until the time limit.
        if (query->GetConnectStatus(connection) == ErrorInvalidHandle)
            return;
        std::this_thread::yield();
        if (pump)
            PumpWaitingMessages();
    }
}

bool IsMainUiThread()
{
    if (WorkerThreadSwitch == 0)
        return true;
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QObject* GetMainWindow()
{
    return platform::MainFrameReceiver();
}

namespace {

// While it lives, the interface thread's user input is eaten on delivery; everything else
// (painting, timers, posted frame messages) goes through.
class UserInputDropper : public QObject {
public:
    UserInputDropper()
    {
        if (auto* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~UserInputDropper() override
    {
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        // Returning true stops an event before its receiver sees it. Qt delivers shortcuts as
        // events of their own, so dropping KeyPress alone would still let shortcut commands run.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
            return true;
        default:
            return false;
        }
    }
};

}  // namespace

bool PumpOneMessage()
{
    // Asked before sleeping, since the wait below could otherwise block until some further event
    // came.
    if (threadAskedToEnd())
        return false;
    const UserInputDropper dropInput;
    QEventLoop loop;
    loop.processEvents(QEventLoop::WaitForMoreEvents);
    return !threadAskedToEnd();
}

bool PumpAllMessages()
{
    // Lives until the function returns, so input is also dropped if the idle processing handles
    // events itself.
    const UserInputDropper dropInput;
    return pumpInterfaceThread(QEventLoop::AllEvents);
}
