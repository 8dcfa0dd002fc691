// Sorting the message list at 100,000 messages by subject, sender and date, and by mark and unread
// state (newest first among equals): from the sort to the
// painted first page (the whole widget rendered into an image, which is what a paint of the
// window does). In the same run, the anchor: Python's sorted() over the same keys (the subject and
// the sender folded, the time as tie-break, the same rules as the list's), timed by Python itself
// inside a python3 child so that its start-up is not counted; the keys reach it through a file.
//
// The folder is tests/support/large_folder.h's (the store's own three files), in a temporary data
// folder. KORVI_LIST_SORT_BENCH_MESSAGES sets a smaller count for quick runs.
#include "foundation/mailer_settings.h"
#include "views/list/reg_list.h"

#include "message_count.h"
#include "support/large_folder.h"
#include "views_folder_messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderMessages = 100000;
constexpr int kPythonRuns = 5;

// The same orders as the list's keys 1, 3 and 5: a folded text (or nothing) first, then the time
// (older first), then the file order. argv: the keys file, the order's name; prints milliseconds.
constexpr const char* kPythonSort = R"(
import sys, time
rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[1], encoding='utf-8')]
subjects = [r[0] for r in rows]
senders = [r[1] for r in rows]
times = [int(r[2]) for r in rows]
marks = [int(r[3]) for r in rows]
reads = [int(r[4]) for r in rows]
n = len(rows)
def strip(text):
    return text[1:] if text[:1] in ('"', '<', '(') else text
start = time.perf_counter()
if sys.argv[2] == 'subject':
    order = sorted(range(n), key=lambda i: (subjects[i].lower(), times[i], i))
elif sys.argv[2] == 'sender':
    order = sorted(range(n), key=lambda i: (strip(senders[i]).lower(), times[i], i))
elif sys.argv[2] == 'mark':
    order = sorted(range(n), key=lambda i: (marks[i] if marks[i] else 100, -times[i], i))
elif sys.argv[2] == 'unread':
    order = sorted(range(n), key=lambda i: (reads[i], -times[i], i))
else:
    order = sorted(range(n), key=lambda i: (times[i], i))
print((time.perf_counter() - start) * 1000.0)
)";

struct Bench {
    QTemporaryDir dir;
    QString folder;
    QString keysFile;
    int messages = 0;
    std::unique_ptr<CRegList> list;
};

Bench* bench = nullptr;

// The keys file: subject, sender, time, mark and read state of every item, as the list holds them.
bool WriteKeys(const CRegList& list, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text;
    for (int item = 0; item < list.ItemCount(); ++item) {
        const MessageListRecord& record = list.Items()[item];
        text += record.subject.toUtf8() + '\t' + record.from.toUtf8() + '\t' + QByteArray::number(record.time) + '\t'
                + QByteArray::number(record.mark) + '\t' + QByteArray::number(record.read != 0 ? 1 : 0) + '\n';
    }
    return file.write(text) == text.size();
}

// The fastest of a few Python runs, in milliseconds; negative when Python could not run.
double PythonSortMs(const char* order)
{
    double best = -1;
    for (int run = 0; run < kPythonRuns; ++run) {
        QProcess python;
        python.start(u"python3"_s,
                     {u"-c"_s, QString::fromUtf8(kPythonSort), bench->keysFile, QString::fromUtf8(order)});
        if (!python.waitForFinished(120000) || python.exitCode() != 0)
            return -1;
        bool ok = false;
        const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok);
        if (ok)
            best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Timed: SortList with the key and the paint of the first page. Untimed before each: the file
// order, so that every sort starts from the same rows.
void SortToPaintedPage(benchmark::State& state, int key, const char* pythonOrder)
{
    CRegList& list = *bench->list;
    QImage page(list.size(), QImage::Format_ARGB32_Premultiplied);
    double bestMs = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        CurrentSortKey = 0;
        list.SortList(0);
        list.render(&page);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        CurrentSortKey = key;
        list.SortList(key);
        list.render(&page);
        bestMs = std::min(bestMs, double(clock.nsecsElapsed()) / 1e6);
    }
    if (list.GetRowCount() != bench->messages) {
        state.SkipWithError("the list does not show every message");
        return;
    }
    const double pythonMs = PythonSortMs(pythonOrder);
    state.counters["korvi_best_ms"] = bestMs;
    state.counters["python_sorted_ms"] = pythonMs;
    if (pythonMs > 0)
        state.counters["python_over_korvi"] = pythonMs / bestMs;
    std::fprintf(stderr, "list_sort_bench: %s: Korvi %.1f ms to the painted page, Python sorted %.1f ms (%.1fx)\n",
                 pythonOrder, bestMs, pythonMs, pythonMs > 0 ? pythonMs / bestMs : 0.0);
}

void BM_SortBySubject(benchmark::State& state)
{
    SortToPaintedPage(state, 1, "subject");
}
void BM_SortBySender(benchmark::State& state)
{
    SortToPaintedPage(state, 3, "sender");
}
void BM_SortByDate(benchmark::State& state)
{
    SortToPaintedPage(state, 5, "date");
}
void BM_SortByMark(benchmark::State& state)
{
    SortToPaintedPage(state, kSortByMarkKey, "mark");
}
void BM_SortByUnread(benchmark::State& state)
{
    SortToPaintedPage(state, kSortByUnreadKey, "unread");
}
BENCHMARK(BM_SortBySubject)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortBySender)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortByMark)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortByUnread)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::atomic<int> boxesAnswered{0};
    bench_folder::PrepareViewsBenchmarkSettings(boxesAnswered);
    Bench state;
    bench = &state;
    state.messages = MessageCountFromEnvironment("KORVI_LIST_SORT_BENCH_MESSAGES", kFolderMessages);
    QDir(state.dir.path()).mkpath(u"受信"_s);
    state.folder = state.dir.path() + u"/受信.ctx"_s;
    state.keysFile = state.dir.path() + u"/keys.tsv"_s;
    if (!large_folder::Write(state.folder, state.messages)) {
        std::fprintf(stderr, "list_sort_bench: the folder could not be written\n");
        return 1;
    }
    // The sort run remembers nothing in the folder.
    SaveListSortType = 0;
    state.list = std::make_unique<CRegList>();
    state.list->resize(1000, 720);
    state.list->OnCreate();
    state.list->show();
    state.list->Reload(state.folder, true);
    state.list->CompleteIndexFill();
    QCoreApplication::processEvents();
    // The folder's messages carry no marks: marks 1 .. 8 and none, spread over them.
    for (int item = 0; item < state.list->ItemCount(); ++item)
        state.list->MutableItem(item)->mark = quint8((item * 7) % 9);
    if (!WriteKeys(*state.list, state.keysFile)) {
        std::fprintf(stderr, "list_sort_bench: the keys file could not be written\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    state.list->OnDestroy();
    state.list.reset();
    bench = nullptr;
    return 0;
}
