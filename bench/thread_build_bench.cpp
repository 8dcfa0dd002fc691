// Threads at 100,000 messages. Four measures, each on the same folder in the same run:
//   * threading without a thread file (the indexed builder's search) against the anchor, the
//     Python reference of the rule (tools/thread_reference.py, timed by Python itself around its
//     build, so that its start-up and file reading are not counted);
//   * loading the thread file against that search;
//   * the reload in thread display to the painted first page, with the thread file in place;
//   * painting a page of rows deep in a thread, tree lines and all.
//
// The folder is written here in the store's own record form: four messages in five answer one of
// the forty before them, and one thread runs 60 deep. KORVI_THREAD_BUILD_BENCH_MESSAGES sets a
// smaller count for quick runs.
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "views/list/reg_list.h"
#include "views/list/thread_builder.h"

#include "message_count.h"
#include "views_folder_messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

#ifndef KORVI_SOURCE_DIR
#define KORVI_SOURCE_DIR "."
#endif

namespace {

constexpr int kFolderMessages = 100000;
constexpr int kDeepChainStart = 1000;
constexpr int kDeepChainLength = 60;
constexpr int kPythonRuns = 3;

struct Bench {
    QTemporaryDir dir;
    QString folder;
    int messages = 0;
    std::unique_ptr<CRegList> list;
};

Bench* bench = nullptr;

// The message message i answers; -1 for a head.
int ParentOf(int i)
{
    if (i > kDeepChainStart && i < kDeepChainStart + kDeepChainLength)
        return i - 1;
    if (i == 0 || i % 5 == 0 || (i >= kDeepChainStart && i < kDeepChainStart + kDeepChainLength))
        return -1;
    const int back = 1 + (i * 7919) % std::min(i, 40);
    const int parent = i - back;
    return parent > kDeepChainStart && parent < kDeepChainStart + kDeepChainLength ? -1 : parent;
}

QString Message(int i)
{
    const qint64 time = 1765000000 + qint64(i) * 61;
    const QString date = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(time + 9 * 3600, QTimeZone::utc()),
                                               u"ddd, dd MMM yyyy HH:mm:ss +0900"_s);
    const int parent = ParentOf(i);
    const QString reply = parent < 0 ? QString() : u"In-Reply-To: <%1.thread@example.jp>\r\n"_s.arg(parent);
    return u"From: 山田 太郎 <taro.yamada@example.co.jp>\r\nTo: hanako@example.jp\r\nSubject: 週報 第%1号\r\nDate: "_s
               .arg(i)
           + date + u"\r\nMessage-ID: <%1.thread@example.jp>\r\n"_s.arg(i) + reply
           + u"MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nMessage %1.\r\n.\r\n"_s.arg(i);
}

bool WriteFolder(const QString& folder, int count)
{
    CMailManeger& manager = TheMailManager();
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);
    QFile status(folder), index(indexPath), mailbox(mailboxPath);
    if (!status.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !index.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !mailbox.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString statusText, indexText, mailboxText;
    qint64 offset = 0;
    for (int i = 0; i < count; ++i) {
        const QString message = Message(i);
        const QString header = message.left(message.indexOf(u"\r\n\r\n"_s) + 2);
        indexText += manager.BuildIndexRecord(nullptr, header, offset, message.size(), 0);
        statusText += manager.BuildStatusRecord(nullptr, folder, 0, 0, 0, true);
        mailboxText += message;
        offset += message.size() * 2;
    }
    const auto write = [](QFile& file, const QString& text) {
        return file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) == text.size() * 2;
    };
    return write(mailbox, mailboxText) && write(index, indexText) && write(status, statusText);
}

// The best of a few runs of the Python reference's build, in milliseconds; negative when it
// could not run.
double PythonThreadingMs()
{
    double best = -1;
    for (int run = 0; run < kPythonRuns; ++run) {
        QProcess python;
        python.start(u"python3"_s,
                     {QStringLiteral(KORVI_SOURCE_DIR "/tools/thread_reference.py"), bench->folder, u"--time"_s});
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            return -1;
        bool ok = false;
        const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok) * 1000.0;
        if (ok)
            best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// One indexed build over copies of the list's records; the thread file read and written only
// with withFile.
double BuildMs(bool withFile, bool* loaded)
{
    std::vector<MessageListRecord> records(bench->list->Items(), bench->list->Items() + bench->list->ItemCount());
    ThreadBuildOptions options = ThreadBuildOptionsFromSettings(withFile ? bench->folder : QString());
    options.useThreadFile = withFile;
    std::vector<int> order(records.size() + 1);
    QElapsedTimer clock;
    clock.start();
    ThreadBuilder builder(records, options);
    builder.MakeThreadOrderIndexed(order);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (loaded)
        *loaded = builder.ThreadFileLoaded();
    return ms;
}

void BM_ThreadingWithoutFile(benchmark::State& state)
{
    double bestMs = 1e300;
    for (auto _ : state)
        bestMs = std::min(bestMs, BuildMs(false, nullptr));
    const double pythonMs = PythonThreadingMs();
    state.counters["korvi_best_ms"] = bestMs;
    state.counters["python_ms"] = pythonMs;
    if (pythonMs > 0)
        state.counters["python_over_korvi"] = pythonMs / bestMs;
    std::fprintf(stderr, "thread_build_bench: threading %d messages: Korvi %.1f ms, Python reference %.1f ms (%.1fx)\n",
                 bench->messages, bestMs, pythonMs, pythonMs > 0 ? pythonMs / bestMs : 0.0);
}

void BM_LoadingTheThreadFile(benchmark::State& state)
{
    // The search once, so that the file is there.
    bool loaded = false;
    BuildMs(true, &loaded);
    double bestLoad = 1e300;
    for (auto _ : state) {
        bestLoad = std::min(bestLoad, BuildMs(true, &loaded));
        if (!loaded) {
            state.SkipWithError("the thread file was not loaded");
            return;
        }
    }
    // The search's best of as many runs, so that both rows are measured alike.
    double searchMs = 1e300;
    for (int run = 0; run < int(state.iterations()); ++run)
        searchMs = std::min(searchMs, BuildMs(false, nullptr));
    state.counters["load_ms"] = bestLoad;
    state.counters["search_ms"] = searchMs;
    std::fprintf(stderr, "thread_build_bench: thread file loaded in %.1f ms, searched in %.1f ms\n", bestLoad,
                 searchMs);
}

void BM_ReloadInThreadDisplayToPaintedPage(benchmark::State& state)
{
    CRegList& list = *bench->list;
    QImage page(list.size(), QImage::Format_ARGB32_Premultiplied);
    double bestMs = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        list.ClearListCache(true);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        list.Reload(bench->folder, true);
        list.render(&page);
        bestMs = std::min(bestMs, double(clock.nsecsElapsed()) / 1e6);
    }
    if (ThreadViewFlag == 0 || list.ThreadOrder().size() != size_t(bench->messages)) {
        state.SkipWithError("the reload did not show threads");
        return;
    }
    state.counters["best_ms"] = bestMs;
    std::fprintf(stderr, "thread_build_bench: reload in thread display to the painted page %.1f ms\n", bestMs);
}

void BM_PageOfTreeLines(benchmark::State& state)
{
    CRegList& list = *bench->list;
    // The deep thread's rows fill the page.
    int row = 0;
    while (row < list.GetRowCount() && list.RowToItem(row) != kDeepChainStart + kDeepChainLength / 2)
        ++row;
    list.scrollTo(list.model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    QImage page(list.size(), QImage::Format_ARGB32_Premultiplied);
    double bestMs = 1e300;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        list.render(&page);
        bestMs = std::min(bestMs, double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["best_ms"] = bestMs;
    std::fprintf(stderr, "thread_build_bench: a page of tree lines painted in %.2f ms\n", bestMs);
}

BENCHMARK(BM_ThreadingWithoutFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadingTheThreadFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReloadInThreadDisplayToPaintedPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PageOfTreeLines)->Unit(benchmark::kMillisecond)->Iterations(20);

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
    state.messages = MessageCountFromEnvironment("KORVI_THREAD_BUILD_BENCH_MESSAGES", kFolderMessages);
    QDir(state.dir.path()).mkpath(u"受信"_s);
    state.folder = state.dir.path() + u"/受信.ctx"_s;
    if (!WriteFolder(state.folder, state.messages)) {
        std::fprintf(stderr, "thread_build_bench: the folder could not be written\n");
        return 1;
    }
    SaveListSortType = 0;
    ThreadViewing = 1;
    state.list = std::make_unique<CRegList>();
    state.list->resize(1000, 720);
    state.list->OnCreate();
    state.list->show();
    state.list->Reload(state.folder, true);
    state.list->CompleteIndexFill();
    QCoreApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    state.list->OnDestroy();
    state.list.reset();
    bench = nullptr;
    return 0;
}
