// Opening and closing every thread of a list of 100,000 messages (20,000 threads of five), each
// one model reset, against the anchor measured in the same run: the list's model reset of the
// same 100,000 rows as a reload fills them. Each figure is taken to the painted first page (the
// widget rendered into an image). KORVI_THREAD_BENCH_MESSAGES sets a smaller count.
#include "foundation/mailer_settings.h"
#include "views/list/reg_list.h"

#include "message_count.h"
#include "views/reg_list_test_access.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderMessages = 100000;
constexpr int kThreadLength = 5;
constexpr int kDepths[kThreadLength] = {0, 1, 2, 1, 1};

struct Bench {
    std::vector<MessageListRecord> records;
    std::vector<int> order;
    std::unique_ptr<CRegList> list;
    QImage page{1000, 720, QImage::Format_ARGB32_Premultiplied};
};
Bench* bench = nullptr;

void PaintPage()
{
    bench->list->render(&bench->page);
}

void BM_CloseAllThreads(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench->list->OpenAllThreads();
        state.ResumeTiming();
        bench->list->CloseAllThreads();
        PaintPage();
    }
    state.counters["rows"] = bench->list->GetRowCount();
}

void BM_OpenAllThreads(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench->list->CloseAllThreads();
        state.ResumeTiming();
        bench->list->OpenAllThreads();
        PaintPage();
    }
    state.counters["rows"] = bench->list->GetRowCount();
}

// The anchor: the same items given rows afresh, one model reset.
void BM_FolderModelReset(benchmark::State& state)
{
    for (auto _ : state) {
        RegListTestAccess::SetItems(*bench->list, bench->records);
        PaintPage();
    }
    state.counters["rows"] = bench->list->GetRowCount();
}

BENCHMARK(BM_FolderModelReset)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CloseAllThreads)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenAllThreads)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Bench state;
    bench = &state;
    const int messages = MessageCountFromEnvironment("KORVI_THREAD_BENCH_MESSAGES", kFolderMessages);
    for (int k = 0; k < messages; ++k) {
        MessageListRecord record;
        record.valid = 1;
        record.read = 1;
        record.length = 1000;
        record.threadDepth = quint8(kDepths[k % kThreadLength]);
        record.row = decltype(record.row)(k);
        record.subject = u"件名 %1"_s.arg(k / kThreadLength);
        record.from = u"sender@example.jp"_s;
        state.records.push_back(record);
        state.order.push_back(k);
    }
    ThreadViewFlag = 1;
    state.list = std::make_unique<CRegList>();
    state.list->resize(1000, 720);
    state.list->OnCreate();
    RegListTestAccess::SetItems(*state.list, state.records);
    RegListTestAccess::SetThreadOrder(*state.list, state.order);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    state.list.reset();
    return 0;
}
