// Decoding speed of Japanese mail text: Shift_JIS, ISO-2022-JP and EUC-JP to UTF-16, and the
// byte-level conversions between them. Run the Release build; bytes/s is input bytes.
#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_unicode.h"

#include <benchmark/benchmark.h>

namespace {

// About 1 MiB of a typical Japanese business mail: kanji and kana with ASCII numbers, addresses
// and line ends, in Shift_JIS.
const QByteArray& ShiftJisMail()
{
    // Built on the first call and shared from then on, so the benchmarks and the two derived
    // encodings below start from identical bytes.
    static const QByteArray text = [] {
        const QString paragraph = QString::fromUtf8(
            "件名: 来週の定例会議について (第12回)\r\n"
            "山田様\r\n\r\n"
            "いつもお世話になっております。株式会社サンプルの佐藤です。\r\n"
            "来週の定例会議は、10月15日(火) 14:00から本社3階の第2会議室で行います。\r\n"
            "資料は前日までに sato@example.co.jp 宛にお送りください。\r\n"
            "ご不明な点がございましたら、お気軽にお問い合わせください。\r\n"
            "よろしくお願いいたします。\r\n\r\n");
        const QByteArray once = MakeAnsiString(paragraph);
        QByteArray all;
        // Whole paragraphs are appended and the result is not cut to size, so it ends slightly
        // above 1 MiB but never inside a double-byte character.
        while (all.size() < (1 << 20))
            all += once;
        return all;
    }();
    return text;
}

// Converts the Shift_JIS sample, so the text is the same but the byte count differs: ISO-2022-JP
// adds escape sequences at each switch between ASCII and Japanese.
const QByteArray& Iso2022JpMail()
{
    static const QByteArray text = [] {
        const QByteArray& sjis = ShiftJisMail();
        QByteArray iso(Iso2022JpEncodedCapacity(sjis.size()), Qt::Uninitialized);
        // The converter returns the number of bytes it wrote; trimming to it drops the
        // uninitialized rest of the buffer, which would otherwise be decoded as mail.
        iso.truncate(ShiftJisToIso2022Jp(sjis.constData(), iso.data(), sjis.size(), 0));
        return iso;
    }();
    return text;
}

const QByteArray& EucJpMail()
{
    static const QByteArray text = [] {
        const QByteArray& sjis = ShiftJisMail();
        // Twice the input is enough for the widest growth: a half-width katakana takes one byte in
        // Shift_JIS and two in EUC-JP, while a kanji takes two in both.
        QByteArray euc(2 * sjis.size() + 100, Qt::Uninitialized);
        euc.truncate(ShiftJisToEuc(sjis.constData(), euc.data(), sjis.size(), 0));
        return euc;
    }();
    return text;
}

// Takes the buffer the benchmark really read, so each rate is relative to its own encoding's size
// and not to the output or the Shift_JIS original.
void Finish(benchmark::State& state, const QByteArray& input)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
}

// The result string is created and freed in each iteration, so its allocation is part of the
// measured time, as in the other benchmarks that return a string or buffer.
void ShiftJisToUtf16String(benchmark::State& state)
{
    const QByteArray& input = ShiftJisMail();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShiftJisBytesToString(input.constData(), input.size()));
    Finish(state, input);
}
BENCHMARK(ShiftJisToUtf16String);

void ShiftJisToUtf16FileBuffer(benchmark::State& state)
{
    const QByteArray& input = ShiftJisMail();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShiftJisToUtf16Buffer(input.constData(), input.size(), false, false));
    Finish(state, input);
}
BENCHMARK(ShiftJisToUtf16FileBuffer);

void Iso2022JpToUtf16String(benchmark::State& state)
{
    const QByteArray& input = Iso2022JpMail();
    for (auto _ : state)
        benchmark::DoNotOptimize(Iso2022JpBytesToString(input.constData(), input.size()));
    Finish(state, input);
}
BENCHMARK(Iso2022JpToUtf16String);

void Iso2022JpToUtf16FileBuffer(benchmark::State& state)
{
    const QByteArray& input = Iso2022JpMail();
    for (auto _ : state)
        benchmark::DoNotOptimize(Iso2022JpToUtf16Buffer(input.constData(), input.size(), true, false));
    Finish(state, input);
}
BENCHMARK(Iso2022JpToUtf16FileBuffer);

void EucJpToUtf16String(benchmark::State& state)
{
    const QByteArray& input = EucJpMail();
    for (auto _ : state)
        benchmark::DoNotOptimize(EucJpBytesToString(input.constData(), input.size()));
    Finish(state, input);
}
BENCHMARK(EucJpToUtf16String);

void Iso2022JpToShiftJisBytes(benchmark::State& state)
{
    const QByteArray& input = Iso2022JpMail();
    // Allocated once outside the loop and overwritten each round, so the byte-level conversions
    // are timed without any allocation.
    QByteArray out(2 * input.size() + 100, Qt::Uninitialized);
    for (auto _ : state)
        benchmark::DoNotOptimize(Iso2022JpToShiftJisExt(input.constData(), out.data(), input.size(), false));
    Finish(state, input);
}
BENCHMARK(Iso2022JpToShiftJisBytes);

void ShiftJisToIso2022JpBytes(benchmark::State& state)
{
    const QByteArray& input = ShiftJisMail();
    QByteArray out(Iso2022JpEncodedCapacity(input.size()), Qt::Uninitialized);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShiftJisToIso2022Jp(input.constData(), out.data(), input.size(), 0));
    Finish(state, input);
}
BENCHMARK(ShiftJisToIso2022JpBytes);

void Utf16ToShiftJisString(benchmark::State& state)
{
    // Decoded from the Shift_JIS sample before timing starts, so the loop measures only the way
    // back.
    const QString text = ShiftJisBytesToString(ShiftJisMail().constData(), ShiftJisMail().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeAnsiString(text));
    // Finish is not used because the input is a QString: its size counts UTF-16 units, two bytes
    // each.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size() * 2);
}
BENCHMARK(Utf16ToShiftJisString);

}  // namespace
