// Shift_JIS (and other system code page bytes) from outside: every decoder and encoder that takes
// them, each writing into a buffer of exactly the documented size.
#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_unicode.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const qsizetype n = static_cast<qsizetype>(size);

    const QString text = ShiftJisBytesToString(bytes, n);
    if (text.size() > n)
        __builtin_trap();
    // Whatever decodes, encodes back within two bytes a unit.
    if (MakeAnsiString(text).size() > 2 * text.size())
        __builtin_trap();

    ShiftJisToUtf16Buffer(bytes, n, true, false);
    DecodeTextBytes(bytes, n);
    HasIbmExtensionChars(text);

    const auto iso = std::make_unique<char[]>(Iso2022JpEncodedCapacity(n));
    for (int lineMode = 0; lineMode < 3; ++lineMode) {
        const qsizetype length = ShiftJisToIso2022Jp(bytes, iso.get(), n, lineMode);
        ShiftJisToIso2022JpExt(bytes, iso.get(), n, lineMode);
        // What the encoder wrote decodes without complaint.
        Iso2022JpBytesToString(iso.get(), length);
    }
    const auto euc = std::make_unique<char[]>(2 * n + 100);
    ShiftJisToEuc(bytes, euc.get(), n, 1);

    const auto utf8 = std::make_unique<char[]>(3 * n + 1);
    for (int lineMode = 0; lineMode < 3; ++lineMode) {
        const qsizetype length = ShiftJisToUtf8(bytes, utf8.get(), n, lineMode);
        if (!QUtf8StringView(QByteArrayView(utf8.get(), length)).isValidUtf8())
            __builtin_trap();
    }

    auto terminated = std::make_unique<char[]>(size + 1);
    std::memcpy(terminated.get(), data, size);
    terminated[size] = 0;
    LowerCaseBytesInPlace(terminated.get(), n + 1);
    return 0;
}
