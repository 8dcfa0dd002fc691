#pragma once
// A clock the test sets, installed for the test's lifetime; the previous clock comes back on every
// exit path.

#include "platform/clock.h"

#include <atomic>

class FakeClock : public platform::Clock {
public:
    explicit FakeClock(const QDateTime& now = {}) : now_(now) { previous_ = platform::SetClockOverride(this); }
    ~FakeClock() override { platform::SetClockOverride(previous_); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    QDateTime CurrentLocalDateTime() const override { return now_; }
    qint64 MonotonicMilliseconds() const override { return tick_.load(); }

    void SetNow(const QDateTime& now) { now_ = now; }
    void Advance(qint64 milliseconds) { tick_ += milliseconds; }

private:
    QDateTime now_;
    std::atomic<qint64> tick_{0};
    platform::Clock* previous_ = nullptr;
};
