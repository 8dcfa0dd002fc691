// UTF-16 text from anywhere (unpaired surrogates included) into the byte encoders: UTF-8, IMAP's
// modified UTF-7, the system code page and ISO-2022-JP; and the small text conversions.
#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/japanese_unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qsizetype units = static_cast<qsizetype>(size / 2);
    auto text16 = std::make_unique<char16_t[]>(units + 1);
    std::memcpy(text16.get(), data, 2 * units);
    const QString text = QStringView(text16.get(), units).toString();

    const auto utf8 = std::make_unique<char[]>(3 * units + 1);
    const qsizetype length = Utf16ToUtf8(text16.get(), static_cast<qsizetype>(size), utf8.get());
    if (units > 0) {
        const QByteArrayView written(utf8.get(), length);
        if (!QUtf8StringView(written).isValidUtf8())
            __builtin_trap();
        // Text without broken surrogates comes back unchanged through another decoder (which
        // drops byte-order marks and noncharacters, so those stay out of the comparison).
        const bool plain = std::none_of(text.begin(), text.end(),
                                        [](QChar c) { return c.unicode() == 0xFEFF || c.unicode() >= 0xFFFE; });
        if (plain && text.isValidUtf16() && QString::fromUtf8(written) != text)
            __builtin_trap();
    }

    const auto utf7 = std::make_unique<char[]>(4 * units + 2);
    EncodeImapUtf7(text16.get(), static_cast<qsizetype>(size), utf7.get());
    DecodeUtf7Buffer(text16.get(), units);

    EncodeIso2022JpString(text);
    EncodeIso2022JpToString(text);
    ConvertSjisToJis(text);
    HalfWidthKanaToFullWidth(text);
    HasNonAsciiRun(text, units % 7);
    int flag = 0;
    FindCrLf(text16.get(), units, &flag);
    NormalizeLineEndsToCrLf(text);
    LfToCrLf(text);
    GetDisplayWidth(text);
    qsizetype count = 0;
    WideToBytesTruncate(text16.get(), units, &count);
    return 0;
}
