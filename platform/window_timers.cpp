/*
 * Runs many numbered timers on one single-shot QTimer. Each entry stores its next due time, and
 * every change to the set calls Schedule, which aims the QTimer at the earliest. When it fires,
 * FireDueTimers calls the handler for the due ids and schedules again.
 */
#include "platform/window_timers.h"

#include "platform/clock.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace platform {

WindowTimers::WindowTimers(std::function<void(int id)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler))
{
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, &WindowTimers::FireDueTimers);
}

void WindowTimers::SetTimer(int id, int milliseconds)
{
    const int interval = std::max(milliseconds, 0);
    timers_[id] = Entry{MonotonicMilliseconds() + interval, interval};
    Schedule();
}

void WindowTimers::KillTimer(int id)
{
    timers_.erase(id);
    Schedule();
}

bool WindowTimers::IsTimerRunning(int id) const
{
    return timers_.contains(id);
}

int WindowTimers::TimerInterval(int id) const
{
    const auto found = timers_.find(id);
    return found == timers_.end() ? -1 : found->second.interval;
}

void WindowTimers::FireDueTimers()
{
    const qint64 now = MonotonicMilliseconds();
    // Ids are collected first because a handler may add or erase entries, which could upset a
    // running iteration.
    std::vector<int> due;
    for (const auto& [id, entry] : timers_) {
        if (entry.due <= now)
            due.push_back(id);
    }
    for (const int id : due) {
        // An earlier handler may have killed or restarted this one.
        auto found = timers_.find(id);
        if (found == timers_.end() || found->second.due > now)
            continue;
        // Set before the handler runs, so its own SetTimer or KillTimer has the last word. Missed
        // ticks are not made up: interval 100, due at 1000, fired at 1350, is next due at 1450.
        found->second.due = now + found->second.interval;
        handler_(id);
    }
    Schedule();
}

void WindowTimers::Schedule()
{
    if (timers_.empty()) {
        wake_.stop();
        return;
    }
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const auto& [id, entry] : timers_)
        earliest = std::min(earliest, entry.due);
    // An overdue timer waits 0; a wait too long for int is cut, and the early wake-up just
    // schedules again.
    const qint64 wait = std::clamp<qint64>(earliest - MonotonicMilliseconds(), 0, std::numeric_limits<int>::max());
    wake_.start(int(wait));
}

}  // namespace platform
