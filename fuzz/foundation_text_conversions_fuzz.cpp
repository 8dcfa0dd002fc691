// Text kind detection, the EUC-JP and kana converters, backslash escapes, URL and address
// measuring and the blank insertion over hostile input.
#include "foundation/mailer_settings.h"
#include "foundation/text_conversions.h"

#include <cstdint>
#include <vector>

using namespace Qt::StringLiterals;

// The first byte supplies option switches; the rest goes through the converters as raw bytes, then
// as UTF-16 units. A returned length past its bound traps, while calls with dropped results are
// only exercised. Options held in globals outlive a run, so they are assigned anew before the
// calls on the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no switch byte, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const uint8_t switches = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);

    int lineEnd = 0;
    DetectTextKind(bytes, n, &lineEnd, (switches & 1) != 0);
    std::vector<char> out(size_t(2 * n + 2));
    if (EucJpToShiftJis(bytes, out.data(), n, (switches & 2) != 0) > 2 * n)
        __builtin_trap();
    // The mode comes from the whole byte, so it overlaps the flag bits: switches 7 gives mode 1.
    if (ShiftJisKanaToEuc(bytes, out.data(), n, switches % 3) > 2 * n)
        __builtin_trap();

    // An odd last byte is dropped, and a leading byte-order mark is consumed, so later bounds use
    // text.size() rather than n / 2.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes), n / 2);
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    TextConversionOptions().unescapeBackslashes = true;
    TextConversionOptions().escapeAnyCode = (switches & 4) != 0;
    UnescapeBackslashSequences(text);
    EnableDbcodeUrl = (switches & 8) != 0;
    RemoveTailDot = (switches & 16) != 0;
    if (MeasureUrlToken(units, text.size()) > text.size())
        __builtin_trap();
    qsizetype start = 0;
    const qsizetype length = FindMailAddressAt(units, text.size(), &start);
    if (length < 0 || start < 0 || start + length > text.size())
        __builtin_trap();
    std::vector<char16_t> wide(size_t(2 * text.size() + 2));
    CrLfEveryBreak(units, wide.data(), text.size());
    IndexAfterLastLineEnd(units, text.size());
    PrefixEveryLine(text, text.size(), u"> "_s);
    PadAfterThis = PadBeforeThis = (switches & 32) != 0;
    PadAfterStr = u",!"_s;
    PadBeforeStr = u"["_s;
    qsizetype caret = text.size() / 2;
    InsertSpaceBetweenWidths(text, (switches & 64) != 0, &caret);
    return 0;
}
