// The status bar's pane texts against a plain QLabel set and repainted every time (the anchor),
// with half the texts repeats and with none; and the tab bar's Rebuild of 20 list entries and 100 compositions
// against 121 QTabBar::addTab calls.

#include "foundation/data_folder.h"
#include "shell/atab_manager.h"
#include "shell/tab_bar.h"
#include "shell/tesmo_status_bar.h"
#include "transport/account_table.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTexts = 100000;

// Half the texts repeat the one before, as a counter pane's texts do while nothing changes.
QStringList PaneTexts()
{
    QStringList texts;
    for (int i = 0; i < kTexts; ++i)
        texts << QString::number(i / 2) + u"/200"_s;
    return texts;
}

// Every text differs from the one before: each is painted, the cost to set against the anchor's.
QStringList PaintedTexts()
{
    QStringList texts;
    for (int i = 0; i < kTexts; ++i)
        texts << QString::number(i) + u"/200"_s;
    return texts;
}

void PaneTextsOf(benchmark::State& state, const QStringList& texts)
{
    QMainWindow window;
    auto* bar = new CTesmoStatusBar(&window);
    window.setStatusBar(bar);
    const int panes[] = {0, 59149, 59145};
    bar->SetIndicators(panes);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (const QString& text : texts)
            bar->SetPaneTextAndUpdate(1, text);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_PaneTexts(benchmark::State& state)
{
    PaneTextsOf(state, PaneTexts());
}

void BM_PaneTextsAllPainted(benchmark::State& state)
{
    PaneTextsOf(state, PaintedTexts());
}

void BM_QLabelSetTextRepaint(benchmark::State& state)
{
    const QStringList texts = PaneTexts();
    QMainWindow window;
    auto* label = new QLabel(&window);
    window.setCentralWidget(label);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (const QString& text : texts) {
            label->setText(text);
            label->repaint();
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_TabBarRebuild(benchmark::State& state)
{
    DataFolders.accountFolder = u"/nowhere/data/"_s;
    TheAccountManager().Slot(0)->inUse = 1;
    TheAccountManager().Slot(0)->accountName = u"仕事"_s;
    CAtabManeger& list = TheAtabManager();
    list.count = kMaxTabEntries;
    for (int i = 0; i < kMaxTabEntries; ++i)
        list.path[size_t(i)] = u"Account1/"_s;
    std::vector<CompositionTab> documents;
    for (int i = 0; i < kMaxCompositionTabs; ++i)
        documents.push_back({u"見積書の件 %1"_s.arg(i), i % 3 == 0, i % 7 == 0});
    CTabBar bar(u"タブ"_s, nullptr);
    bar.resize(1200, 30);
    bar.show();
    for (auto _ : state) {
        bar.Rebuild(u"仕事"_s, 0, documents);
        QCoreApplication::processEvents();
    }
}

void BM_QTabBarAddTab(benchmark::State& state)
{
    QTabBar bar;
    bar.resize(1200, 30);
    bar.show();
    for (auto _ : state) {
        while (bar.count() > 0)
            bar.removeTab(bar.count() - 1);
        for (int i = 0; i < 1 + kMaxTabEntries + kMaxCompositionTabs; ++i)
            bar.addTab(u"見積書の件 %1"_s.arg(i));
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_PaneTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneTextsAllPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QLabelSetTextRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabBarRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTabBarAddTab)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
