#pragma once
// A clock that moves on by a step at every reading, installed for the test's lifetime: a wait
// bounded by the program's clock for something that never comes ends after a few readings instead
// of its real length.

#include "platform/clock.h"

#include <atomic>

class SteppingClock : public platform::Clock {
public:
    explicit SteppingClock(qint64 step) : step_(step) { previous_ = platform::SetClockOverride(this); }
    ~SteppingClock() override { platform::SetClockOverride(previous_); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

    QDateTime CurrentLocalDateTime() const override { return {}; }
    qint64 MonotonicMilliseconds() const override { return tick_.fetch_add(step_) + step_; }
    // The latest reading, without moving on.
    qint64 Now() const { return tick_.load(); }

private:
    qint64 step_;
    mutable std::atomic<qint64> tick_{0};
    platform::Clock* previous_ = nullptr;
};
