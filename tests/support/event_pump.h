#pragma once
// Runs the interface thread's events until done says so: a test's stand-in for the main loop
// while a worker waits for the interface thread.

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>

inline void PumpEventsUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}
