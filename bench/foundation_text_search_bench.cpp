// Throughput of the search family on a 1 MiB mail-like text (mixed Japanese and ASCII lines).
// Bytes processed count the whole buffer: 2 bytes per UTF-16 unit, 1 per Shift_JIS byte.
#include "foundation/text_search.h"

#include "mail_like_lines.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype kTextBytes = 1 << 20;

QString MailText()
{
    const QStringList lines = MailLikeLines();
    QString text;
    text.reserve(kTextBytes / 2);
    for (int i = 0; text.size() < kTextBytes / 2; ++i)
        text += lines[i % lines.size()];
    text.truncate(kTextBytes / 2);
    return text;
}

void SearchWide(benchmark::State& state, QStringView pattern, bool first, bool caseSensitive, bool atEnd)
{
    QString text = MailText();
    if (atEnd)
        text.replace(text.size() - pattern.size(), pattern.size(), pattern.toString());
    for (auto _ : state) {
        const QChar* hit = FindInWideBuffer(text.constData(), text.size(), pattern, first, caseSensitive);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_FindInWideBuffer_NoCase_Absent(benchmark::State& state)
{
    SearchWide(state, u"X-Korvi-Status:", true, false, false);
}
BENCHMARK(BM_FindInWideBuffer_NoCase_Absent);

void BM_FindInWideBuffer_NoCase_AtEnd(benchmark::State& state)
{
    SearchWide(state, u"boundary=", true, false, true);
}
BENCHMARK(BM_FindInWideBuffer_NoCase_AtEnd);

// A pattern whose first and last characters are common in the text: many candidates to verify.
void BM_FindInWideBuffer_NoCase_CommonChars(benchmark::State& state)
{
    SearchWide(state, u"the usual placf", true, false, false);
}
BENCHMARK(BM_FindInWideBuffer_NoCase_CommonChars);

// Adversarial: every position passes the screen and the comparison fails only at the end.
void BM_FindInWideBuffer_NoCase_EveryPositionACandidate(benchmark::State& state)
{
    const QString text(kTextBytes / 2, u'a');
    for (auto _ : state) {
        const QChar* hit = FindInWideBuffer(text.constData(), text.size(), u"AAAAbAAAA", true, false);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_FindInWideBuffer_NoCase_EveryPositionACandidate);

void BM_FindInWideBuffer_NoCase_Japanese(benchmark::State& state)
{
    SearchWide(state, u"添付ファイル", true, false, false);
}
BENCHMARK(BM_FindInWideBuffer_NoCase_Japanese);

void BM_FindInWideBuffer_Exact_Absent(benchmark::State& state)
{
    SearchWide(state, u"X-Korvi-Status:", true, true, false);
}
BENCHMARK(BM_FindInWideBuffer_Exact_Absent);

void BM_FindInWideBuffer_NoCase_Last(benchmark::State& state)
{
    SearchWide(state, u"X-Korvi-Status:", false, false, false);
}
BENCHMARK(BM_FindInWideBuffer_NoCase_Last);

void BM_FindInMbcsBuffer_NoCase_Absent(benchmark::State& state)
{
    // Shift_JIS stand-in of the same size: ASCII lines with double-byte characters between them.
    QByteArray bytes;
    bytes.reserve(kTextBytes);
    const QByteArray line = "Subject: \x89\xef\x8b\x63\x82\xcc\x8c\x8f This is the body. \x82\x60\x82\x61\r\n";
    while (bytes.size() < kTextBytes)
        bytes += line;
    bytes.truncate(kTextBytes);
    for (auto _ : state) {
        const char* hit = FindInMbcsBuffer(bytes.constData(), bytes.size(), "X-Korvi-Status:", true, false);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_FindInMbcsBuffer_NoCase_Absent);

}  // namespace
