// EUC-JP from outside: stray SS2 and SS3 bytes, lone lead bytes, Shift_JIS posing as EUC-JP.
#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/japanese_mail_text.h"
#include "foundation/japanese_unicode.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const qsizetype n = static_cast<qsizetype>(size);

    // Room for two output bytes per input byte and one more, so the buffer is not empty for empty
    // input.
    const auto shiftJis = std::make_unique<char[]>(2 * n + 1);
    for (const bool crlf : {false, true})
        EucJpToShiftJisExt(bytes, shiftJis.get(), n, crlf);
    EucJpToUtf16Buffer(bytes, n, true, false);
    EucJpBytesToString(bytes, n);
    DecodeEucBytesExt(bytes, n);
    DecodeEucStringA(QByteArray(bytes, n));
    DecodeMbcsBufferEucAware(bytes, n);
    LooksLikeEucJpText(bytes, n);

    // From here the same bytes go through the functions that take a QString.
    QString chars = BytesToString(bytes, n);
    DecodeEucIfDetected(chars);
    DecodeEucString(chars);
    // The first half of chars as the calls above left it, giving the pair two related texts of
    // different length.
    QString other = chars.left(chars.size() / 2);
    ConvertEucPair(other, chars);
    return 0;
}
