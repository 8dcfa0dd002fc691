// A key press that no entry takes, against a full key table of 200 entries: the lookup every
// press of every frame goes through (the event's key made a key message, then the table's scan),
// against its anchor, the same key event sent to a bare QWidget. Target: under a tenth of the
// anchor and no allocation (the allocations per press are reported as a counter).
#include "platform/virtual_keys.h"
#include "shell/key_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

QApplication& App()
{
    static int argc = 1;
    static char name[] = "shell_key_table_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

CAccTblManeger& FullTable()
{
    static CAccTblManeger table;
    static bool filled = false;
    if (!filled) {
        while (table.Count() > 0)
            table.DeleteKeyEntry(0);
        // Every entry on another key than the one pressed (Q with Ctrl+Shift): the whole table is
        // scanned.
        for (quint32 key = 0; table.Count() < CAccTblManeger::kMaxEntries; ++key) {
            if (key != 'Q')
                table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, key, quint16(key % 4), 33111, {});
        }
        filled = true;
    }
    return table;
}

void BM_KeyTableMiss(benchmark::State& state)
{
    App();
    CAccTblManeger& table = FullTable();
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    const long before = allocations.load();
    for (auto _ : state) {
        const MSG msg = KeyDownMessage(press.key(), press.modifiers());
        benchmark::DoNotOptimize(table.FindTranslatedEntry(msg));
    }
    state.counters["allocs_per_press"]
        = benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
    state.counters["entries"] = table.Count();
}
BENCHMARK(BM_KeyTableMiss);

void BM_AnchorSendEventToBareWidget(benchmark::State& state)
{
    App();
    QWidget widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoreApplication::sendEvent(&widget, &press));
}
BENCHMARK(BM_AnchorSendEventToBareWidget);

}  // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
