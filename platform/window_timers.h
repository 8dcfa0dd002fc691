#pragma once
// A window's numbered timers, as the windowing system keeps them: SetTimer starts (or restarts)
// timer id to fire every interval milliseconds until KillTimer; the handler gets the id. Time is
// the program's clock (clock.h), so a test advances its fake clock and calls FireDueTimers instead
// of waiting. The handler runs on the thread that owns the object, from its event loop.

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>

namespace platform {

class WindowTimers : public QObject {
public:
    explicit WindowTimers(std::function<void(int id)> handler, QObject* parent = nullptr);

    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;
    // The interval of a running timer; -1 when it is not running.
    int TimerInterval(int id) const;
    // Runs the handler once for every timer whose time has come, in id order; each then waits its
    // interval again from now. A handler may set or kill any timer.
    void FireDueTimers();

private:
    struct Entry {
        qint64 due = 0;
        int interval = 0;
    };
    // Wakes the event loop when the earliest timer is due.
    void Schedule();

    std::map<int, Entry> timers_;
    QTimer wake_;
    std::function<void(int)> handler_;
};

}  // namespace platform
