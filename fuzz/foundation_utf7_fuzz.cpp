// UTF-7 decoding of hostile input with small and large output buffers.
#include "foundation/base64_utf.h"

#include <cstdint>
#include <vector>

// Runs the string decoder over the input as Latin-1 and as UTF-16 units, and the buffer decoder
// over the Latin-1 form at several capacities.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    DecodeUtf7String(text);
    for (qsizetype capacity : {qsizetype(0), qsizetype(1), qsizetype(size / 3), qsizetype(size)}) {
        // One spare element keeps the buffer non-empty at capacity 0; the check still uses
        // capacity.
        std::vector<char16_t> out(size_t(capacity) + 1);
        if (DecodeUtf7(text, out.data(), capacity) > capacity)
            __builtin_trap();
    }
    const QString wide = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    DecodeUtf7String(wide);
    return 0;
}
