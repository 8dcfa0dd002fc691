#include "platform/code_page_932.h"

#include "platform/code_page_932_tables.h"

#include <array>
#include <cstring>

namespace platform {
namespace {

// Row of kDoubleByte for each lead byte, -1 for other bytes.
constexpr std::array<signed char, 256> kLeadRow = [] {
    std::array<signed char, 256> rows{};
    int next = 0;
    for (int b = 0; b < 256; ++b)
        rows[b] = IsCp932LeadByte(static_cast<unsigned char>(b)) ? static_cast<signed char>(next++) : -1;
    return rows;
}();

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

qsizetype Cp932ToUtf16(const unsigned char* src, qsizetype n, char16_t* out)
{
    qsizetype i = 0;
    char16_t* const start = out;
    while (i < n) {
        // Mail text is mostly ASCII: take eight plain bytes at a time.
        if (n - i >= 8) {
            quint64 word;
            std::memcpy(&word, src + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int k = 0; k < 8; ++k)
                    out[k] = src[i + k];
                out += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = src[i];
        if (b < 0x80) {
            *out++ = b;
            ++i;
            continue;
        }
        const int row = kLeadRow[b];
        if (row < 0) {
            *out++ = cp932_tables::kSingleByte[b];
            ++i;
            continue;
        }
        if (i + 1 < n && IsCp932TrailByte(src[i + 1])) {
            const char16_t u = cp932_tables::kDoubleByte[row][src[i + 1]];
            *out++ = u ? u : kCp932DefaultUnicode;
            i += 2;
        } else {
            *out++ = kCp932DefaultUnicode;
            ++i;
        }
    }
    return out - start;
}

qsizetype Utf16ToCp932(const char16_t* src, qsizetype n, unsigned char* out)
{
    unsigned char* const start = out;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
            continue;
        }
        const unsigned code = cp932_tables::kEncodePages[cp932_tables::kEncodePageIndex[u >> 8]][u & 0xFF];
        if (code == 0) {
            if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(src[i + 1]))
                ++i;
            *out++ = kCp932DefaultByte;
        } else if (code < 0x100) {
            *out++ = static_cast<unsigned char>(code);
        } else {
            *out++ = static_cast<unsigned char>(code >> 8);
            *out++ = static_cast<unsigned char>(code & 0xFF);
        }
    }
    return out - start;
}

QString Cp932BytesToString(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    const qsizetype units = Cp932ToUtf16(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                         reinterpret_cast<char16_t*>(text.data()));
    text.truncate(units);
    return text;
}

QByteArray StringToCp932Bytes(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    const qsizetype written = Utf16ToCp932(text.utf16(), text.size(), reinterpret_cast<unsigned char*>(bytes.data()));
    bytes.truncate(written);
    return bytes;
}

unsigned JisToShiftJisCode(unsigned jis)
{
    unsigned high = (jis >> 8) & 0xFF;
    unsigned low = jis & 0xFF;
    if (jis > 0xFFFF || high < 0x21 || high > 0x7E || low < 0x21 || low > 0x7E)
        return 0;
    if (high & 1)
        low += low <= 0x5F ? 0x1F : 0x20;
    else
        low += 0x7E;
    high = ((high - 0x21) >> 1) + 0x81;
    if (high > 0x9F)
        high += 0x40;
    return (high << 8) | low;
}

unsigned ShiftJisToJisCode(unsigned sjis)
{
    unsigned high = (sjis >> 8) & 0xFF;
    unsigned low = sjis & 0xFF;
    if (sjis > 0xFFFF || !IsCp932LeadByte(static_cast<unsigned char>(high))
        || !IsCp932TrailByte(static_cast<unsigned char>(low)))
        return 0;
    high -= high >= 0xE0 ? 0xC1 : 0x81;
    unsigned jis;
    if (low >= 0x9F)
        jis = ((high << 9) + 0x2200) | (low - 0x7E);
    else
        jis = ((high << 9) + 0x2100) | (low - (low <= 0x7E ? 0x1F : 0x20));
    // Lead bytes 0xF0-0xFC lie past row 94 and have no JIS code.
    if (((jis >> 8) & 0xFF) > 0x7E)
        return 0;
    return jis;
}

}  // namespace platform
