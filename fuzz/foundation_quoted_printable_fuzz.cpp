// Quoted-printable decoding of hostile input: never longer than its input, never out of bounds.
#include "foundation/base64_utf.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (DecodeQuotedPrintableA(bytes).size() > bytes.size())
        __builtin_trap();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    if (DecodeQuotedPrintable(text).size() > text.size())
        __builtin_trap();
    return 0;
}
