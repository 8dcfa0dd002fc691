#pragma once
// Timing key presses from the key event to the painted rows, one press at a time, for the
// editor's benchmarks and their QPlainTextEdit anchors: a round of typed characters, each taken
// back by Backspace; the median, the worst press, the presses over a 16 ms frame and the worst
// press in the thread's own CPU time (on a shared machine the worst wall-clock press is mostly
// the time the thread waited for a core). KORVI_KEYS_BENCH_ROUNDS sets the rounds (default 100).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

inline constexpr double kFrameMs = 16.0;

struct Press {
    Qt::Key key;
    QString text;
};

// A round: each press and the Backspace that takes it back.
inline const std::vector<Press>& Round()
{
    static const std::vector<Press> round{
        {Qt::Key_A, QStringLiteral("a")},        {Qt::Key_Backspace, QStringLiteral("\b")},
        {Qt::Key_unknown, QStringLiteral("あ")}, {Qt::Key_Backspace, QStringLiteral("\b")},
        {Qt::Key_Return, QStringLiteral("\r")},  {Qt::Key_Backspace, QStringLiteral("\b")},
    };
    return round;
}

inline int Rounds()
{
    const int asked = qEnvironmentVariableIntValue("KORVI_KEYS_BENCH_ROUNDS");
    return asked > 0 ? asked : 100;
}

inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct PressTimes {
    std::vector<double> ms;
    double worstCpuMs = 0;
    double Median()
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    int OverFrame() const
    {
        return int(std::count_if(ms.begin(), ms.end(), [](double t) { return t > kFrameMs; }));
    }
};

// Sends the round's presses to widget rounds times, repainting viewport after each, as the
// windowing system delivers a key and then paints what it asked for.
inline PressTimes PressRounds(QWidget& widget, QWidget& viewport)
{
    PressTimes times;
    QElapsedTimer clock;
    for (int r = 0; r < Rounds(); ++r) {
        for (const Press& press : Round()) {
            clock.start();
            const double cpuStart = ThreadCpuMs();
            QKeyEvent event(QEvent::KeyPress, press.key, Qt::NoModifier, press.text);
            QApplication::sendEvent(&widget, &event);
            viewport.repaint();
            times.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            times.worstCpuMs = std::max(times.worstCpuMs, ThreadCpuMs() - cpuStart);
        }
    }
    return times;
}

inline void Report(benchmark::State& state, const char* side, PressTimes& times)
{
    const std::string name(side);
    state.counters[name + "_median_ms"] = times.Median();
    state.counters[name + "_worst_ms"] = times.Worst();
    state.counters[name + "_over_16ms"] = times.OverFrame();
    state.counters[name + "_worst_cpu_ms"] = times.worstCpuMs;
}
