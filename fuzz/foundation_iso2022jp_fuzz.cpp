// ISO-2022-JP from outside (mail and news bodies and headers): broken and truncated escapes,
// 8-bit bytes in kanji runs, line ends anywhere.
#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const qsizetype n = static_cast<qsizetype>(size);
    // The first byte picks the broken-escape rule, so both ways are explored.
    ExtendJisKout = data[0] & 1;

    // The decoders never write more than two bytes per input byte.
    const auto shiftJis = std::make_unique<char[]>(2 * n);
    for (const bool crlf : {false, true}) {
        Iso2022JpToShiftJis(bytes, shiftJis.get(), n, crlf);
        Iso2022JpToShiftJisExt(bytes, shiftJis.get(), n, crlf);
    }
    Iso2022JpToUtf16Buffer(bytes, n, true, false);
    Iso2022JpBytesToString(bytes, n);
    DecodeIso2022JpString(QByteArray(bytes, n));
    DecodeJisBytesExt(bytes, n);

    LooksLikeIso2022JpHead(bytes, n);
    LooksLikeIso2022JpBody(bytes, n);
    QByteArray inPlace(bytes, n);
    ConvertJisToSjisExtInPlace(inPlace);
    QString chars = BytesToString(bytes, n);
    ConvertJisToSjisInPlace(chars);
    DecodeIso2022JpToText(BytesToString(bytes, n));
    LooksLikeIso2022JpWideHead(QStringView(chars).utf16(), chars.size());
    ExtendJisKout = 1;
    return 0;
}
