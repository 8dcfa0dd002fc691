// The message list at 100,000 messages: opening a folder the store filled, from CRegList::Reload
// to the first painted page, from its files and from the list cache; paging to the end (each page
// against a 16 ms frame); 1,000 messages stored into the shown folder; the peak memory of each;
// the open until every record is filled; and, in the same run, the store's own record build of
// the folder (every record parsed at once) as the anchor.
//
// The folder is built once per run through the store's append path (the three files as a
// receive leaves them), in a temporary data folder. KORVI_LIST_BENCH_MESSAGES sets a smaller
// count for quick runs. The list is a real widget on the offscreen platform; a page is painted
// by rendering the widget into an image, which is what a paint of the window does.
#include "foundation/mailer_settings.h"
#include "mail/list_cache.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "platform/modal.h"
#include "views/list/reg_list.h"

#include "message_count.h"
#include "views_folder_messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderMessages = 100000;
constexpr int kAppendedMessages = 1000;
constexpr double kFrameMs = 16.0;

// ---- Memory ----

// The line of /proc/self/status in MiB (VmHWM: the peak resident size; VmRSS: the current one).
double StatusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::char_traits<char>::length(key))) / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double PeakRssMiB()
{
    return StatusMiB("VmHWM:");
}

double CurrentRssMiB()
{
    return StatusMiB("VmRSS:");
}

// With KORVI_BENCH_KEEP_HEAP=1 the allocator keeps what is freed (no mmap, no trim), so that a
// step reuses memory an earlier step touched. Where fresh memory is costly (a page fault in a
// virtual machine can cost tens of microseconds), the times then show the work without the
// faults; the memory counters mean nothing in that mode.
bool keepHeap = false;

void KeepHeapIfAsked()
{
    keepHeap = qEnvironmentVariableIntValue("KORVI_BENCH_KEEP_HEAP") != 0;
    if (keepHeap) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    }
}

// Writing "5" to clear_refs restarts the peak from the current size, so that the peak read after
// a step belongs to that step.
void ResetPeakRss()
{
    if (!keepHeap)
        malloc_trim(0);  // what earlier steps freed goes back to the system first
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- The folder ----

using namespace bench_folder;

// The big folder and an empty one to show in between, in one temporary data folder, built once.
struct BenchFolders {
    QTemporaryDir dir;
    QString big;
    QString empty;
    int messages = 0;
    int stored = 0;
    double buildSeconds = 0;

    BenchFolders()
    {
        messages = MessageCountFromEnvironment("KORVI_LIST_BENCH_MESSAGES", kFolderMessages);
        QDir().mkpath(dir.path() + u"/受信"_s);
        QDir().mkpath(dir.path() + u"/ゴミ箱"_s);
        big = dir.path() + u"/受信.ctx"_s;
        empty = dir.path() + u"/ゴミ箱.ctx"_s;
        QFile(empty).open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        stored = AppendFolderMessages(big, 0, messages);
        buildSeconds = double(clock.nsecsElapsed()) / 1e9;
        std::fprintf(stderr, "views_list_bench: stored %d messages into the folder in %.1f s\n", stored, buildSeconds);
    }

    // A copy of the big folder's three files under another name; its ".ctx" path, empty on failure.
    QString CopyOfBig(const QString& name) const
    {
        const QString base = dir.path() + u"/"_s + name;
        QDir().mkpath(base);
        const QString source = dir.path() + u"/受信/受信"_s;
        const QString target = base + u"/"_s + name;
        bool ok = QFile::copy(big, base + u".ctx"_s);
        ok = QFile::copy(source + u".hdx"_s, target + u".hdx"_s) && ok;
        ok = QFile::copy(source + u".mbx"_s, target + u".mbx"_s) && ok;
        return ok ? base + u".ctx"_s : QString();
    }
};

BenchFolders& Folders()
{
    static BenchFolders folders;
    return folders;
}

// ---- The list ----

CRegList* theList = nullptr;
std::atomic<int> boxesAnswered{0};

// Shows another (empty) folder, so that the next reload of the big one is a folder change, as
// when the user comes back to it from the tree.
void ShowEmptyFolder(CRegList& list)
{
    list.Reload(Folders().empty, true);
}

bool CheckRows(benchmark::State& state, const CRegList& list, int expected)
{
    if (list.GetRowCount() == expected)
        return true;
    state.SkipWithError(
        ("the list shows " + std::to_string(list.GetRowCount()) + " rows, not " + std::to_string(expected)).c_str());
    return false;
}

// Timed: the reload of the big folder and the paint of its first page (the whole widget: the
// header and the visible rows). Untimed before each: another folder shown; with fromCache the
// big folder's records are in the list cache, otherwise the cache does not hold it.
void OpenBigFolder(benchmark::State& state, bool fromCache)
{
    BenchFolders& folders = Folders();
    CRegList& list = *theList;
    QImage page(list.size(), QImage::Format_ARGB32_Premultiplied);
    // Once untimed, so that every timed open finds the same (the fonts and glyphs of the first
    // page, the allocator's state).
    list.Reload(folders.big, true);
    list.render(&page);
    if (fromCache)
        list.StoreInListCache();
    double peak = 0, before = 0, reloadMs = 0, paintMs = 0;
    for (auto _ : state) {
        ShowEmptyFolder(list);
        if (!fromCache)
            list.ClearListCache(false);
        else if (list.ListCache() == nullptr || list.ListCache()->GetCachedItemCount(folders.big) <= 0) {
            state.SkipWithError("the list cache does not hold the folder");
            break;
        }
        ResetPeakRss();
        before = CurrentRssMiB();
        QElapsedTimer clock;
        clock.start();
        list.Reload(folders.big, true);
        const qint64 reloadNs = clock.nsecsElapsed();
        list.render(&page);
        const qint64 totalNs = clock.nsecsElapsed();
        state.SetIterationTime(double(totalNs) / 1e9);
        peak = std::max(peak, PeakRssMiB());
        reloadMs = double(reloadNs) / 1e6;
        paintMs = double(totalNs - reloadNs) / 1e6;
        if (!CheckRows(state, list, folders.stored))
            break;
    }
    state.counters["rows"] = list.GetRowCount();
    state.counters["reload_ms"] = reloadMs;
    state.counters["paint_ms"] = paintMs;
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["peak_growth_MiB"] = peak - before;
}

void BM_OpenFolderFromFiles(benchmark::State& state)
{
    OpenBigFolder(state, false);
}
BENCHMARK(BM_OpenFolderFromFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_OpenFolderFromListCache(benchmark::State& state)
{
    OpenBigFolder(state, true);
}
BENCHMARK(BM_OpenFolderFromListCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The whole of the open from the files: the reload, the first page painted, and the fill of every
// record after it (which runs on a worker while the user already sees the list), until the list
// holds every record whole. fill_ms: the part after the first paint.
void BM_OpenFolderFromFilesUntilFilled(benchmark::State& state)
{
    BenchFolders& folders = Folders();
    CRegList& list = *theList;
    QImage page(list.size(), QImage::Format_ARGB32_Premultiplied);
    list.Reload(folders.big, true);
    list.render(&page);
    list.CompleteIndexFill();
    double firstPaintMs = 0, fillMs = 0;
    for (auto _ : state) {
        ShowEmptyFolder(list);
        list.ClearListCache(false);
        QElapsedTimer clock;
        clock.start();
        list.Reload(folders.big, true);
        list.render(&page);
        const qint64 paintedNs = clock.nsecsElapsed();
        list.CompleteIndexFill();
        const qint64 totalNs = clock.nsecsElapsed();
        state.SetIterationTime(double(totalNs) / 1e9);
        firstPaintMs = double(paintedNs) / 1e6;
        fillMs = double(totalNs - paintedNs) / 1e6;
        if (!CheckRows(state, list, folders.stored))
            break;
    }
    state.counters["first_paint_ms"] = firstPaintMs;
    state.counters["fill_ms"] = fillMs;
}
BENCHMARK(BM_OpenFolderFromFilesUntilFilled)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Paging from the top to the end, each page painted (the viewport, where the rows are): by the
// scroll bar (a page per step), and by Page Down keys, which also move the focus and update the
// position counter. Time per page and the slowest page, against a 16 ms frame.
void PageToEnd(benchmark::State& state, bool byKeys)
{
    BenchFolders& folders = Folders();
    CRegList& list = *theList;
    QImage canvas(list.size(), QImage::Format_ARGB32_Premultiplied);
    list.Reload(folders.big, true);
    list.render(&canvas);      // lays the rows out
    list.CompleteIndexFill();  // paging measures paging, not the fill after the open
    if (!CheckRows(state, list, folders.stored))
        return;
    QImage viewport(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list.verticalScrollBar();
    int pages = 0;
    double worstMs = 0;
    qint64 totalNs = 0;
    int overFrame = 0;
    std::vector<double> pageMs;
    for (auto _ : state) {
        bar->setValue(0);
        list.setCurrentIndex(list.model()->index(0, CRegList::kSubjectColumn));
        list.viewport()->render(&viewport);
        pages = 0;
        worstMs = 0;
        overFrame = 0;
        pageMs.clear();
        QElapsedTimer clock;
        clock.start();
        const int lastRow = list.GetRowCount() - 1;
        while (byKeys ? list.currentIndex().row() < lastRow : bar->value() < bar->maximum()) {
            const qint64 start = clock.nsecsElapsed();
            if (byKeys) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
                QApplication::sendEvent(&list, &key);
            } else {
                bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
            }
            list.viewport()->render(&viewport);
            const double ms = double(clock.nsecsElapsed() - start) / 1e6;
            pageMs.push_back(ms);
            worstMs = std::max(worstMs, ms);
            overFrame += ms > kFrameMs ? 1 : 0;
            if (++pages > list.GetRowCount())
                break;  // no progress: a fault, not a figure
        }
        totalNs = clock.nsecsElapsed();
        state.SetIterationTime(double(totalNs) / 1e9);
    }
    state.counters["pages"] = pages;
    state.counters["rows_per_page"] = bar->pageStep();
    state.counters["ms_per_page"] = pages > 0 ? double(totalNs) / 1e6 / pages : 0;
    std::sort(pageMs.begin(), pageMs.end());
    state.counters["median_page_ms"] = pageMs.empty() ? 0 : pageMs[pageMs.size() / 2];
    state.counters["worst_page_ms"] = worstMs;
    state.counters["pages_over_16ms"] = overFrame;
}

void BM_PageToEndByScrollBar(benchmark::State& state)
{
    PageToEnd(state, false);
}
BENCHMARK(BM_PageToEndByScrollBar)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PageToEndByPageDownKey(benchmark::State& state)
{
    PageToEnd(state, true);
}
BENCHMARK(BM_PageToEndByPageDownKey)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The anchor: the store's own build of the folder's records (holder sized from the status file,
// both files read whole, every record parsed), on the same folder in the same run.
void BM_StoreRecordBuildOfFolder(benchmark::State& state)
{
    BenchFolders& folders = Folders();
    CMailManeger& manager = TheMailManager();
    double peak = 0, before = 0, readMs = 0, fillMs = 0;
    qsizetype filled = 0;
    {
        // Once untimed, as the opens do.
        CMlistManager holder(folders.big, true);
        filled = FillListRecords(holder.Records(), manager.ReadFolderIndex(folders.big),
                                 manager.ReadFolderStatus(folders.big));
    }
    for (auto _ : state) {
        ResetPeakRss();
        before = CurrentRssMiB();
        QElapsedTimer clock;
        clock.start();
        auto holder = std::make_unique<CMlistManager>(folders.big, true);
        auto statusText = std::make_unique<QString>(manager.ReadFolderStatus(folders.big));
        auto indexText = std::make_unique<QString>(manager.ReadFolderIndex(folders.big));
        const qint64 readNs = clock.nsecsElapsed();
        filled = FillListRecords(holder->Records(), *indexText, *statusText);
        benchmark::DoNotOptimize(filled);
        const qint64 totalNs = clock.nsecsElapsed();
        state.SetIterationTime(double(totalNs) / 1e9);
        peak = std::max(peak, PeakRssMiB());
        readMs = double(readNs) / 1e6;
        fillMs = double(totalNs - readNs) / 1e6;
    }
    state.counters["records"] = double(filled);
    state.counters["read_ms"] = readMs;
    state.counters["fill_ms"] = fillMs;
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["peak_growth_MiB"] = peak - before;
}
BENCHMARK(BM_StoreRecordBuildOfFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// 1,000 messages stored into the shown folder (a copy of the big one), each handed to the list
// as the store's notice does; timed: the list's part. The store's append and one paint at the
// end are counters beside it.
void BM_AppendStoredMessagesToShownFolder(benchmark::State& state)
{
    BenchFolders& folders = Folders();
    CRegList& list = *theList;
    CMailManeger& manager = TheMailManager();
    const MessageParts parts;
    QImage page(list.size(), QImage::Format_ARGB32_Premultiplied);
    double storeMs = 0, paintMs = 0, peak = 0, before = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = folders.CopyOfBig(u"append%1"_s.arg(round++));
        if (folder.isEmpty()) {
            state.SkipWithError("the folder could not be copied");
            break;
        }
        list.Reload(folder, true);
        list.render(&page);
        const int rowsBefore = list.GetRowCount();
        ResetPeakRss();
        before = CurrentRssMiB();
        qint64 storeNs = 0;
        state.ResumeTiming();
        for (int i = 0; i < kAppendedMessages; ++i) {
            state.PauseTiming();
            QElapsedTimer storeClock;
            storeClock.start();
            const int n = folders.messages + i;
            const QString status = FolderStatusRecordOf(manager, folder, n);
            QString index;
            const int number
                = manager.AppendMessageToFolder(nullptr, folder, FolderMessage(parts, n), QString(), status, 0, &index);
            storeNs += storeClock.nsecsElapsed();
            state.ResumeTiming();
            if (number >= 0)
                list.AppendStoredMessage(folder, status, index, -1, QString(), QString(), -1);
        }
        state.PauseTiming();
        QElapsedTimer paintClock;
        paintClock.start();
        list.render(&page);
        paintMs = double(paintClock.nsecsElapsed()) / 1e6;
        peak = std::max(peak, PeakRssMiB());
        storeMs = double(storeNs) / 1e6;
        if (!CheckRows(state, list, rowsBefore + kAppendedMessages))
            break;
        ShowEmptyFolder(list);
        state.ResumeTiming();
    }
    state.counters["list_us_per_message"] = benchmark::Counter(
        double(kAppendedMessages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["store_ms"] = storeMs;
    state.counters["paint_ms"] = paintMs;
    state.counters["peak_growth_MiB"] = peak - before;
}
BENCHMARK(BM_AppendStoredMessagesToShownFolder)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

// A QApplication on the offscreen platform (the list is a widget), the settings at their
// defaults with a list cache large enough for the folder, and message boxes (the large-folder
// warning) answered without a window.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepHeapIfAsked();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PrepareViewsBenchmarkSettings(boxesAnswered);
    auto list = std::make_unique<CRegList>();
    list->resize(1000, 720);
    list->OnCreate();
    list->show();
    QCoreApplication::processEvents();
    theList = list.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "views_list_bench: %d message boxes answered\n", boxesAnswered.load());
    list->OnDestroy();
    theList = nullptr;
    list.reset();
    return 0;
}
