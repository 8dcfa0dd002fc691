// Sorting 500,000 texts without regard to case: the index sort that moves each text once at the
// end, beside std::sort over the texts themselves with the same comparison.
#include "foundation/sorting.h"
#include "foundation/text_search.h"

#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Folder-, address- and subject-like texts of mixed case, some Japanese, many sharing a start.
QStringList SortInput()
{
    static const QString starts[]
        = {u"Inbox/"_s, u"archive/2026/"_s, u"taro.yamada@example.jp "_s, u"Re: 会議の件 "_s, u"news.group."_s, u""_s};
    std::mt19937 random(20261215);
    QStringList texts;
    texts.reserve(MaxSortEntries);
    for (qsizetype i = 0; i < MaxSortEntries; ++i) {
        QString text = starts[random() % 6];
        const int letters = 4 + int(random() % 12);
        for (int k = 0; k < letters; ++k) {
            const unsigned pick = random() % 64;
            text += pick < 26 ? QChar(u'a' + pick) : pick < 52 ? QChar(u'A' + pick - 26) : QChar(u'0' + pick % 10);
        }
        texts.append(text);
    }
    return texts;
}

const QStringList& Input()
{
    static const QStringList texts = SortInput();
    return texts;
}

// Each round sorts a fresh copy of the input; the copy is not timed.
template <typename Sort>
void SortCopies(benchmark::State& state, Sort sort)
{
    for (auto _ : state) {
        state.PauseTiming();
        QStringList texts = Input();
        texts.detach();
        state.ResumeTiming();
        sort(texts);
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * MaxSortEntries);
}

void BM_SortStringArrayByIndex(benchmark::State& state)
{
    SortCopies(state, [](QStringList& texts) { SortStringArrayByIndex(texts, true); });
}
BENCHMARK(BM_SortStringArrayByIndex)->Unit(benchmark::kMillisecond);

void BM_StdSortSameComparison(benchmark::State& state)
{
    SortCopies(state, [](QStringList& texts) {
        std::sort(texts.begin(), texts.end(),
                  [](const QString& a, const QString& b) { return CompareNoCase(a, b) < 0; });
    });
}
BENCHMARK(BM_StdSortSameComparison)->Unit(benchmark::kMillisecond);

}  // namespace
