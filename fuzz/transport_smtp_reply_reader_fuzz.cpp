// The SMTP reply parser on arbitrary bytes cut into arbitrary reads: the first byte chooses the
// read sizes. The replies and what each leaves to the next must not depend on where the reads
// end, and a reply never takes a byte past its final line.

#include "transport/smtp_client.h"
#include "transport/smtp_reply_reader.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

QList<QByteArray> ReadAll(QByteArrayView bytes, QByteArrayView readSizes)
{
    QList<QByteArray> replies;
    SmtpReplyReader reader;
    qsizetype read = 0;
    qsizetype replyStart = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype size = readSizes.isEmpty() ? bytes.size() : 1 + quint8(readSizes[read++ % readSizes.size()]);
        at += reader.Feed(bytes.sliced(at, std::min(size, bytes.size() - at)));
        if (reader.Current() == SmtpReplyReader::State::TooLong) {
            replies.append("<too long>");
            return replies;
        }
        if (reader.Current() == SmtpReplyReader::State::Complete) {
            // The reply ends where the whole-buffer search says it does.
            if (CSmtpSession::FindReplyEnd(bytes.sliced(replyStart)) != at - replyStart)
                __builtin_trap();
            replies.append(reader.Kept().toByteArray());
            reader = SmtpReplyReader();
            replyStart = at;
        }
    }
    return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView all(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype sizesLength = std::min<qsizetype>(quint8(all[0]) % 16, all.size() - 1);
    const QByteArrayView readSizes = all.sliced(1, sizesLength);
    const QByteArrayView bytes = all.sliced(1 + sizesLength);
    if (ReadAll(bytes, readSizes) != ReadAll(bytes, {}))
        __builtin_trap();
    return 0;
}
