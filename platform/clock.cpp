#include "platform/clock.h"

#include <QElapsedTimer>
#include <atomic>

namespace platform {

namespace {

std::atomic<Clock*> installedClock{nullptr};

}  // namespace

QDateTime CurrentLocalDateTime()
{
    if (const Clock* clock = installedClock.load())
        return clock->CurrentLocalDateTime();
    return QDateTime::currentDateTime();
}

qint64 MonotonicMilliseconds()
{
    if (const Clock* clock = installedClock.load())
        return clock->MonotonicMilliseconds();
    static const QElapsedTimer start = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return start.elapsed();
}

Clock* SetClockOverride(Clock* clock)
{
    return installedClock.exchange(clock);
}

}  // namespace platform
