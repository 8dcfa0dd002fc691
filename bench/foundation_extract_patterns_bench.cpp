// ExtractBetweenPatterns over board-like pages of 1 MiB and 10 MiB (UTF-16 units counted as 2
// bytes): rows of tagged cells, every fifth row excluded by a "\*" tail, the cut pieces collected
// up to a large maximum. The time should grow in step with the page.
#include "foundation/tagged_values.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString BoardPage(qsizetype bytes)
{
    const QString rows[] = {
        u"<dt>1 ：名無しさん：2026/12/15(火) 09:00:00 ID:abc</dt><dd> 本日の話題はこちら。 </dd>\r\n"_s,
        u"<dt>2 ：<a href=\"mailto:sage\">名無し</a>：2026/12/15</dt><dd> 返信です&gt;&gt;1 </dd>\r\n"_s,
        u"<dt class=x>3 ：広告 nofollow</dt><dd> 宣伝文 </dd>\r\n"_s,
        u"<dt>4 ：名無しさん：2026/12/15(火) 09:02:10</dt><dd> English text and 日本語 mixed. </dd>\r\n"_s,
        u"<dt>5 ：名無しさん</dt><dd> short </dd>\r\n"_s,
    };
    QString page;
    page.reserve(bytes / 2);
    for (int i = 0; page.size() < bytes / 2; ++i)
        page += rows[i % 5];
    page.truncate(bytes / 2);
    return page;
}

void ExtractFromPage(benchmark::State& state)
{
    const QString page = BoardPage(state.range(0) << 20);
    QStringList pieces;
    for (auto _ : state) {
        const int count = ExtractBetweenPatterns(page.constData(), page.size(), u"<dt", u"</dt>", u"<dt\\*nofollow",
                                                 pieces, 1 << 30, false);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
    state.counters["pieces"] = double(pieces.size());
}
BENCHMARK(ExtractFromPage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
