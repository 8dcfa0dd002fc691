#pragma once
// The program's one clock: the current local date and time, and a monotonic millisecond tick for
// timers. Everything that depends on the time of day or on elapsed time reads it here, so that a
// test can set the time instead of waiting for it.

#include <QDateTime>
#include <QtGlobal>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime CurrentLocalDateTime() const = 0;
    // Milliseconds from an arbitrary start; never goes back.
    virtual qint64 MonotonicMilliseconds() const = 0;
};

// The installed clock's answers; the system's while none is installed.
QDateTime CurrentLocalDateTime();
qint64 MonotonicMilliseconds();

// Installs a clock (tests); null brings back the system's. Returns the previous one.
Clock* SetClockOverride(Clock* clock);

}  // namespace platform
