// Decoding speed of base64 and quoted-printable message bodies (76-character lines, CR LF).
#include "foundation/base64_utf.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Two body builders produce encoded mail text in memory, and five benchmarks time the decoders of
// base64_utf.h on it. Base64 is measured from bytes into a caller's buffer, from UTF-16 units into
// such a buffer, and through a call that returns its result; quoted-printable from bytes and from
// a QString. Bodies and buffers are built before the timing loop, so only decoding is timed.
// Throughput is counted in encoded characters, not in decoded bytes.
QByteArray RandomBytes(qsizetype n)
{
    // The fixed seed yields the same bytes in each run, which keeps results comparable.
    std::mt19937 random(42);
    QByteArray bytes(n, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

// A body as mail carries it: lines of 76 characters ended by CR LF.
QByteArray Base64Body(qsizetype decodedSize)
{
    const QByteArray encoded = EncodeBase64A(RandomBytes(decodedSize), false);
    QByteArray body;
    // Two bytes of CR LF for 76 characters add one byte in 38.
    body.reserve(encoded.size() + encoded.size() / 38);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        body.append(encoded.mid(i, 76)).append("\r\n");
    return body;
}

// Japanese UTF-8 text in quoted-printable: most bytes escaped, soft line breaks every 76.
QByteArray QuotedPrintableBody(qsizetype decodedSize)
{
    const QByteArray text = QString(u"日本語のメール本文です。Plain ASCII text too.\r\n"_s)
                                .repeated(decodedSize / 60 + 1)
                                .toUtf8()
                                .left(decodedSize);
    QByteArray body;
    qsizetype column = 0;
    for (char c : text) {
        // Where char is signed, 0xE6 would otherwise reach number() as a negative value and print
        // more than two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        // Space, CR and LF lie below 33 and are escaped too, so the text's own line ends become
        // =0D=0A and the only real line breaks are soft ones. The padding turns D into 0D.
        QByteArray piece = (byte >= 33 && byte <= 126 && byte != '=')
                               ? QByteArray(1, c)
                               : "=" + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        // Stopping at 75 leaves the 76th column for the soft break's "=". At column 72 an escape
        // of three still fits; at 73 it moves whole to the next line, so no escape is split.
        if (column + piece.size() > 75) {
            body.append("=\r\n");
            column = 0;
        }
        body.append(piece);
        column += piece.size();
    }
    return body;
}

void Base64DecodeBytes(benchmark::State& state)
{
    const QByteArray body = Base64Body(8 << 20);
    // Base64 turns four characters into at most three bytes, so a buffer of the encoded length is
    // large enough.
    std::vector<unsigned char> out(size_t(body.size()));
    for (auto _ : state) {
        const qsizetype n = Base64Decode(reinterpret_cast<const unsigned char*>(body.constData()), body.size(),
                                         out.data(), qsizetype(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(Base64DecodeBytes)->Unit(benchmark::kMillisecond);

void Base64DecodeWideText(benchmark::State& state)
{
    // Each Latin-1 byte becomes one UTF-16 unit, so size() and the reported rate count characters
    // as in the byte benchmark, though the input takes twice the memory.
    const QString body = QString::fromLatin1(Base64Body(8 << 20));
    std::vector<unsigned char> out(size_t(body.size()));
    for (auto _ : state) {
        const qsizetype n = Base64DecodeWide(reinterpret_cast<const char16_t*>(body.constData()), body.size(),
                                             out.data(), qsizetype(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(Base64DecodeWideText)->Unit(benchmark::kMillisecond);

void Base64DecodeToStringA(benchmark::State& state)
{
    const QByteArray body = Base64Body(8 << 20);
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(DecodeBase64ToStringA(body, &ok));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(Base64DecodeToStringA)->Unit(benchmark::kMillisecond);

void QuotedPrintableDecodeBytes(benchmark::State& state)
{
    const QByteArray body = QuotedPrintableBody(4 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeQuotedPrintableA(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(QuotedPrintableDecodeBytes)->Unit(benchmark::kMillisecond);

void QuotedPrintableDecodeText(benchmark::State& state)
{
    const QString body = QString::fromLatin1(QuotedPrintableBody(4 << 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeQuotedPrintable(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(QuotedPrintableDecodeText)->Unit(benchmark::kMillisecond);

}  // namespace
