// UTF-8 decoding of hostile input (overlong forms, surrogates, truncated sequences); valid input
// must agree with Qt's decoder.
#include "foundation/base64_utf.h"

#include <QStringDecoder>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString bytes = QString::fromLatin1(raw);
    std::vector<char16_t> out(size + 1);
    const qsizetype written = DecodeUtf8(bytes, out.data(), qsizetype(size));
    if (written > qsizetype(size))
        __builtin_trap();
    for (qsizetype capacity : {qsizetype(0), qsizetype(1), qsizetype(size / 2)})
        DecodeUtf8(bytes, out.data(), capacity);
    const QString decoded = DecodeUtf8String(bytes);
    DecodeUtf8ToCodePage(bytes);
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString reference = strict.decode(raw);
    // Where Qt finds well-formed UTF-8 the two decoders agree.
    if (!strict.hasError() && written >= 0 && decoded != reference)
        __builtin_trap();
    return 0;
}
