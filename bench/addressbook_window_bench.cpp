// The address-book window with 50 books of 500 entries each: the command to the first painted
// list, switching between two full books in the tree (each switch should stay under 16 ms, one
// frame), and Ctrl+S writing all 50 books. Each is set against a Python script doing the plain
// file work of the same step on the same files (reading the books, reading the two books, writing
// the 50 books), timed inside the child so that its start-up is not counted.
#include "addressbook/adr_frame_window.h"
#include "addressbook/adr_list_widgets.h"
#include "addressbook/adr_maneger.h"
#include "addressbook/adr_tree_widgets.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "platform/modal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBooks = 50;
constexpr int kEntriesPerBook = 500;
constexpr int kPythonRuns = 3;

QString BookName(int n)
{
    return u"取引先%1"_s.arg(n, 2, 10, QChar(u'0'));
}

bool WriteBooks()
{
    for (int n = 0; n < kBooks; ++n) {
        AddressBookRecord book;
        book.name = BookName(n);
        for (int i = 0; i < kEntriesPerBook; ++i) {
            book.display[size_t(i)] = i % 2 ? u"山田 太郎%1"_s.arg(i) : u"Yamada Hanako %1"_s.arg(i);
            book.address[size_t(i)] = u"user%1.book%2@example.co.jp"_s.arg(i).arg(n);
            book.memo[size_t(i)] = u"$#2$#営業部\t03-1234-%1"_s.arg(i, 4, 10, QChar(u'0'));
        }
        book.count = kEntriesPerBook;
        if (!CAdrManeger::WriteAddressBookFile(book))
            return false;
    }
    return true;
}

// The Python side: argv[1] the folder, argv[2] the step; prints milliseconds.
constexpr char kPythonSteps[] = R"(
import glob, os, sys, time
folder, step = sys.argv[1], sys.argv[2]
paths = sorted(glob.glob(os.path.join(folder, '*.adr')))
def read(path):
    lines = open(path, 'rb').read().decode('utf-16-le').split('\r\n')
    return [lines[i:i + 3] for i in range(0, len(lines) - 2, 3)]
start = time.perf_counter()
if step == 'open':
    books = [read(p) for p in paths]
    first = sorted(books[0], key=lambda e: e[0].lower())
elif step == 'switch':
    for p in paths[:2]:
        rows = sorted(read(p), key=lambda e: e[0].lower())
else:
    books = [read(p) for p in paths]
    start = time.perf_counter()
    for p, entries in zip(paths, books):
        text = ''.join(e[0] + '\r\n' + e[1] + '\r\n' + e[2] + '\r\n' for e in entries)
        tmp = p + '.tmp'
        with open(tmp, 'wb') as f:
            f.write(text.encode('utf-16-le'))
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, p)
print((time.perf_counter() - start) * 1000)
)";

QString folderPath;

double PythonMs(const char* step)
{
    double best = -1;
    for (int run = 0; run < kPythonRuns; ++run) {
        QProcess python;
        python.start(u"python3"_s, {u"-c"_s, QString::fromUtf8(kPythonSteps), folderPath, QString::fromUtf8(step)});
        if (!python.waitForFinished(120000) || python.exitCode() != 0)
            return -1;
        bool ok = false;
        const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok);
        if (ok)
            best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

void Report(benchmark::State& state, const char* step, double bestMs)
{
    const double pythonMs = PythonMs(step);
    state.counters["korvi_best_ms"] = bestMs;
    state.counters["python_ms"] = pythonMs;
    if (pythonMs > 0 && bestMs > 0)
        state.counters["python_over_korvi"] = pythonMs / bestMs;
    std::printf("%s: korvi %.2f ms, python %.2f ms (%.1fx)\n", step, bestMs, pythonMs,
                pythonMs > 0 && bestMs > 0 ? pythonMs / bestMs : 0.0);
}

void ClosePlain(CAdrFrame* frame)
{
    frame->Books().modified = false;
    frame->close();
    QApplication::processEvents();
}

// Timed: the window made, its books read, the list filled and painted once.
void BM_CommandToFirstPaintedList(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CAdrFrame* frame = CAdrFrame::OpenForEditing(nullptr);
        frame->ListView()->viewport()->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        best = std::min(best, ms);
        state.PauseTiming();
        ClosePlain(frame);
        state.ResumeTiming();
    }
    Report(state, "open", best);
}

// Timed: one book then the other selected in the tree, each list filled, sorted and painted.
void BM_SwitchTwoFullBooks(benchmark::State& state)
{
    CAdrFrame* frame = CAdrFrame::OpenForEditing(nullptr);
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < 2; ++n) {
            frame->Tree()->Select(BookName(n), {}, true);
            frame->ListView()->viewport()->repaint();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        best = std::min(best, ms);
    }
    if (frame->List()->rowCount() != kEntriesPerBook)
        state.SkipWithError("the book's list is not full");
    ClosePlain(frame);
    state.counters["per_switch_ms"] = best / 2;
    Report(state, "switch", best);
}

// Timed: Ctrl+S with every book written (each file replaced whole).
void BM_SaveAllFiftyBooks(benchmark::State& state)
{
    CAdrFrame* frame = CAdrFrame::OpenForEditing(nullptr);
    double best = 1e9;
    for (auto _ : state) {
        frame->MarkModified();
        QElapsedTimer timer;
        timer.start();
        if (!frame->Save())
            state.SkipWithError("a book was not written");
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        best = std::min(best, ms);
    }
    ClosePlain(frame);
    Report(state, "save", best);
}

BENCHMARK(BM_CommandToFirstPaintedList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SwitchTwoFullBooks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_SaveAllFiftyBooks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir folder;
    DataFolders.addressFolder = folder.path() + u"/Address/"_s;
    folderPath = DataFolders.addressFolder;
    QDir().mkpath(DataFolders.addressFolder);
    platform::SetModalHook(
        [](const platform::ModalRequest& request) { return platform::DefaultAnswer(request.flags); });
    if (!WriteBooks()) {
        std::fprintf(stderr, "addressbook_window_bench: the books could not be written\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
