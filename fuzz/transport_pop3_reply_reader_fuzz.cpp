// The POP3 reply parser on arbitrary bytes cut into arbitrary reads: the first byte chooses the
// kinds of replies asked for, the next the read sizes. Each reply must come out the same as when
// the bytes arrive in one piece, and nothing may be read or written past the buffers.

#include "transport/pop3_reply_reader.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kLongestLine = 64;

QList<QByteArray> ReadAll(QByteArrayView bytes, quint8 kinds, QByteArrayView readSizes)
{
    QByteArray input(2 * kLongestLine + 1, '\0');
    QByteArray data;
    Pop3ReplyReader reader(input, data, kLongestLine);
    QList<QByteArray> replies;
    qsizetype read = 0;
    for (int i = 0; i < 8; ++i) {
        const bool wantData = (kinds >> i) & 1;
        if (wantData)
            reader.StartData(16, 2048, 16);
        else
            reader.StartLine();
        for (;;) {
            const Pop3ReplyReader::State state = wantData ? reader.TakeData() : reader.TakeLine();
            if (state == Pop3ReplyReader::State::Complete) {
                replies.append((wantData ? reader.Data() : reader.Line()).toByteArray());
                break;
            }
            if (state == Pop3ReplyReader::State::TooLong) {
                replies.append("<too long>");
                return replies;
            }
            if (bytes.isEmpty())
                return replies;
            const qsizetype size
                = readSizes.isEmpty() ? bytes.size() : 1 + quint8(readSizes[read++ % readSizes.size()]);
            const qsizetype taken = reader.Feed(bytes.first(std::min(size, bytes.size())));
            if (taken == 0)
                __builtin_trap();  // room must be there whenever more is asked for
            bytes = bytes.sliced(taken);
        }
    }
    return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArrayView all(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint8 kinds = quint8(all[0]);
    const qsizetype sizesLength = std::min<qsizetype>(quint8(all[1]) % 16, all.size() - 2);
    const QByteArrayView readSizes = all.sliced(2, sizesLength);
    const QByteArrayView bytes = all.sliced(2 + sizesLength);
    if (ReadAll(bytes, kinds, readSizes) != ReadAll(bytes, kinds, {}))
        __builtin_trap();  // the replies must not depend on where the reads end
    return 0;
}
