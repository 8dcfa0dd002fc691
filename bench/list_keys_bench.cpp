// The list's navigation over 100,000 rows, each against its anchor in the same run:
// - the next unread when the only unread row is the last one (CRegList::SelectNextUnread from the
//   start, the row then selected and brought into view) against a plain scan of the read bytes of
//   the same records for the first zero: both within a 16 ms frame;
// - selecting every row (CRegList::SelectAllItems, the frame's 34341, with its wait cursor and
//   suppressed counters) against one QItemSelectionModel::select of the whole range: under 50 ms;
// - selecting the unread rows (34339) with every other row unread, the worst case for the ranges.
#include "foundation/mailer_settings.h"
#include "views/list/reg_list.h"

#include "message_count.h"
#include "views/reg_list_test_access.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolderMessages = 100000;

struct Bench {
    std::vector<MessageListRecord> records;
    std::vector<quint8> readBytes;
    std::unique_ptr<CRegList> list;
};
Bench* bench = nullptr;

void ShowRecords(bool alternateUnread)
{
    for (size_t k = 0; k < bench->records.size(); ++k)
        bench->records[k].read = alternateUnread ? quint8(k % 2) : quint8(k + 1 < bench->records.size() ? 1 : 0);
    RegListTestAccess::SetItems(*bench->list, bench->records);
}

void BM_NextUnreadOnlyTheLastOfTheList(benchmark::State& state)
{
    ShowRecords(false);
    for (auto _ : state) {
        const bool found = bench->list->SelectNextUnread(true);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel("frame 16 ms");
}
BENCHMARK(BM_NextUnreadOnlyTheLastOfTheList)->Unit(benchmark::kMillisecond);

void BM_AnchorScanOfTheReadBytes(benchmark::State& state)
{
    bench->readBytes.assign(bench->records.size(), 1);
    bench->readBytes.back() = 0;
    for (auto _ : state) {
        const auto found = std::find(bench->readBytes.begin(), bench->readBytes.end(), quint8(0));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_AnchorScanOfTheReadBytes)->Unit(benchmark::kMillisecond);

void BM_SelectAllRows(benchmark::State& state)
{
    ShowRecords(false);
    for (auto _ : state) {
        bench->list->SelectAllItems();
        state.PauseTiming();
        bench->list->selectionModel()->clearSelection();
        state.ResumeTiming();
    }
    state.SetLabel("target 50 ms");
}
BENCHMARK(BM_SelectAllRows)->Unit(benchmark::kMillisecond);

void BM_AnchorOneSelectOfTheRange(benchmark::State& state)
{
    ShowRecords(false);
    CRegList& list = *bench->list;
    for (auto _ : state) {
        list.selectionModel()->select(
            QItemSelection(list.model()->index(0, 0), list.model()->index(list.GetRowCount() - 1, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        state.PauseTiming();
        list.selectionModel()->clearSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnchorOneSelectOfTheRange)->Unit(benchmark::kMillisecond);

void BM_SelectUnreadRowsEveryOther(benchmark::State& state)
{
    ShowRecords(true);
    for (auto _ : state) {
        bench->list->SelectUnreadItems();
        state.PauseTiming();
        bench->list->selectionModel()->clearSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectUnreadRowsEveryOther)->Unit(benchmark::kMillisecond);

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
    const int messages = MessageCountFromEnvironment("KORVI_LIST_KEYS_BENCH_MESSAGES", kFolderMessages);
    for (int k = 0; k < messages; ++k) {
        MessageListRecord record;
        record.valid = 1;
        record.read = 1;
        record.length = 1000;
        record.subject = u"件名 %1"_s.arg(k);
        record.from = u"sender@example.jp"_s;
        state.records.push_back(record);
    }
    ThreadViewFlag = 0;
    state.list = std::make_unique<CRegList>();
    state.list->resize(1000, 720);
    state.list->show();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    state.list.reset();
    return 0;
}
