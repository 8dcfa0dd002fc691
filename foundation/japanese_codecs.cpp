/*
 * Converts text between Shift_JIS and the encodings ISO-2022-JP and EUC-JP, and guesses which of
 * them a text is in. The templates walk the source, handle escapes and line ends, and pass each
 * two-byte character to a converter given as template argument, which the public buffer functions
 * choose; ShiftJisToEuc has a loop of its own. The buffer functions write without a bounds check
 * and return the length, so the caller must provide the room. The string functions at the end
 * allocate that room themselves, and some ask a detection function first.
 */
#include "foundation/japanese_codecs.h"

#include "foundation/char_classes.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_conversions.h"
#include "platform/code_page_932.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr unsigned char kCrByte = 0x0D;
constexpr unsigned char kLfByte = 0x0A;
constexpr unsigned char kSs2 = 0x8E;

const unsigned char* Bytes(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}
unsigned char* Bytes(char* p)
{
    return reinterpret_cast<unsigned char*>(p);
}

void WritePair(unsigned code, unsigned char* out)
{
    out[0] = static_cast<unsigned char>(code >> 8);
    out[1] = static_cast<unsigned char>(code & 0xFF);
}

using CharConverter = void (*)(unsigned char, unsigned char, unsigned char*);

// Writes the line end at src[i] (CR LF, a lone CR or a lone LF) as CR LF; returns the bytes read.
qsizetype WriteCrLf(const unsigned char* src, qsizetype i, qsizetype n, unsigned char*& out)
{
    *out++ = kCrByte;
    *out++ = kLfByte;
    return src[i] == kCrByte && i + 1 < n && src[i + 1] == kLfByte ? 2 : 1;
}

// Walks the source once, the mode saying how the next byte is read. Designations are tested ahead
// of the mode, so they are recognised within kanji text too, and are consumed without output. The
// line-end test comes first: with crlf set, a CR or LF in kanji mode is not taken as half of a
// pair, and the mode carries on past it. A lone CR or LF then grows to two bytes, so the
// destination needs up to 2n.
template <CharConverter convert>
qsizetype DecodeIso2022Jp(const char* source, char* destination, qsizetype n, bool crlf)
{
    // In Katakana mode a seven-bit code gains 0x80 and becomes the one-byte Shift_JIS form: 0x31
    // gives 0xB1.
    enum class Mode { Ascii, Kanji, Katakana };
    const unsigned char* src = Bytes(source);
    unsigned char* out = Bytes(destination);
    unsigned char* const start = out;
    const bool brokenEscapeEndsKanji = ExtendJisKout != 0;
    Mode mode = Mode::Ascii;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = src[i];
        if (crlf && (b == kCrByte || b == kLfByte)) {
            i += WriteCrLf(src, i, n, out);
        } else if (b == kEsc && IsJisKanjiIn(source + i, n - i)) {
            mode = Mode::Kanji;
            i += 3;
        } else if (b == kEsc && IsJisAsciiIn(source + i, n - i)) {
            mode = Mode::Ascii;
            i += 3;
        } else if (b == kEsc && IsJisKatakanaIn(source + i, n - i)) {
            mode = Mode::Katakana;
            i += 3;
        } else if (mode == Mode::Kanji) {
            // An ESC that starts no known designation: with ExtendJisKout on it is dropped and
            // ASCII follows; otherwise it is read as the first byte of a pair.
            if (b == kEsc && brokenEscapeEndsKanji) {
                mode = Mode::Ascii;
                ++i;
            } else if (n - i >= 2) {
                convert(b, src[i + 1], out);
                out += 2;
                i += 2;
            } else {
                *out++ = b;
                ++i;
            }
        } else if (mode == Mode::Katakana) {
            *out++ = b < 0x80 ? static_cast<unsigned char>(b + 0x80) : b;
            ++i;
        } else {
            *out++ = b;
            ++i;
        }
    }
    return out - start;
}

void WriteEscape(unsigned char first, unsigned char second, unsigned char*& out)
{
    *out++ = kEsc;
    *out++ = first;
    *out++ = second;
}

// After writing a CR at src[i], skips a following LF by lineMode (1: CR alone, else LF alone);
// returns the bytes read after the CR.
qsizetype ApplyLineMode(const unsigned char* src, qsizetype i, qsizetype n, int lineMode, unsigned char* lastWritten)
{
    // Only a CR LF pair is folded; a lone CR or LF passes unchanged. With lineMode 2 the CR
    // already written is overwritten by LF and the LF behind it skipped, so 0D 0A gives 0A.
    if (*lastWritten != kCrByte || lineMode == 0 || i + 1 >= n || src[i + 1] != kLfByte)
        return 0;
    if (lineMode != 1)
        *lastWritten = kLfByte;
    return 1;
}

// Opens a run of two-byte characters with ESC $ B and returns to ASCII with ESC ( B before the
// next single byte and at the end, so line ends stand in ASCII. The escapes cost room: one
// two-byte character followed by one single byte grows from 3 bytes to 9, and n bytes can need 3n
// + 2.
template <CharConverter convert>
qsizetype EncodeIso2022Jp(const char* source, char* destination, qsizetype n, int lineMode)
{
    const unsigned char* src = Bytes(source);
    unsigned char* out = Bytes(destination);
    unsigned char* const start = out;
    bool kanji = false;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = src[i];
        if (platform::IsCp932LeadByte(b) && i + 1 < n) {
            if (!kanji) {
                WriteEscape('$', 'B', out);
                kanji = true;
            }
            convert(b, src[i + 1], out);
            out += 2;
            i += 2;
            continue;
        }
        if (kanji) {
            WriteEscape('(', 'B', out);
            kanji = false;
        }
        *out++ = b;
        i += 1 + ApplyLineMode(src, i, n, lineMode, out - 1);
    }
    if (kanji)
        WriteEscape('(', 'B', out);
    return out - start;
}

// A byte from 0xA1 to 0xFE starts a pair whose bytes lose 0x80 to become JIS: A4 A2 is converted
// as 24 22. High bytes that fit no case, and a lead byte at the very end, are dropped.
template <CharConverter convert>
qsizetype DecodeEucJp(const char* source, char* destination, qsizetype n, bool crlf)
{
    const unsigned char* src = Bytes(source);
    unsigned char* out = Bytes(destination);
    unsigned char* const start = out;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = src[i];
        if (crlf && (b == kCrByte || b == kLfByte)) {
            i += WriteCrLf(src, i, n, out);
        } else if (b < 0x80) {
            *out++ = b;
            ++i;
        } else if (b == kSs2) {
            // The byte behind SS2 is already the Shift_JIS katakana code. If SS2 comes last,
            // nothing is written and i steps past n, which ends the loop.
            if (i + 1 < n)
                *out++ = src[i + 1];
            i += 2;
        } else if (b >= 0xA1 && b <= 0xFE && i + 1 < n) {
            convert(static_cast<unsigned char>(b - 0x80), static_cast<unsigned char>(src[i + 1] - 0x80), out);
            out += 2;
            i += 2;
        } else {
            ++i;
        }
    }
    return out - start;
}

bool IsHighByte(unsigned unit)
{
    return unit >= 0x80;
}
bool IsShiftJisOnlyByte(unsigned unit)
{
    // 0x8E and 0x8F are left out because EUC-JP uses them as prefix bytes.
    return (unit >= 0x80 && unit <= 0x8D) || (unit >= 0x90 && unit <= 0x9F);
}

// One unit from the Shift_JIS-only ranges decides against EUC-JP; otherwise a single unit of 0x80
// or above is enough, and plain ASCII gives false. The answer is a guess: bytes 0xA1 to 0xDF alone
// occur in both encodings and give true.
template <typename Unit>
bool LooksLikeEucJpUnits(const Unit* units, qsizetype n)
{
    if (n < 2)
        return false;
    bool sawHigh = false;
    for (qsizetype i = 0; i < n; ++i) {
        if constexpr (sizeof(Unit) == 1)
            i = SkipAsciiBytes(reinterpret_cast<const char*>(units), i, n);
        if (i >= n)
            break;
        const unsigned unit = units[i];
        if (IsShiftJisOnlyByte(unit))
            return false;
        sawHigh = sawHigh || IsHighByte(unit);
    }
    return sawHigh;
}

// Looks at the first ESC in the window only; true when the two units after it, inside the
// window, are one of the accepted designations.
template <typename Unit>
bool FirstEscapeIs(const Unit* units, qsizetype n, bool anyDesignation)
{
    for (qsizetype i = 0; i < n; ++i) {
        if constexpr (sizeof(Unit) == 1) {
            const void* esc = n > i ? std::memchr(units + i, kEsc, size_t(n - i)) : nullptr;
            if (!esc)
                return false;
            i = static_cast<const Unit*>(esc) - units;
        }
        if (units[i] != kEsc)
            continue;
        // A designation cut by the window's end counts as none; the search does not go on to a
        // later ESC.
        if (n - i < 3)
            return false;
        const unsigned a = units[i + 1];
        const unsigned b = units[i + 2];
        if (a == '$' && (b == 'B' || b == '@'))
            return true;
        return anyDesignation && a == '(' && (b == 'B' || b == 'J' || b == 'I');
    }
    return false;
}

}  // namespace

// left is tested first, so that p[1] and p[2] are read only when three bytes remain.
bool IsJisKanjiIn(const char* p, qsizetype left)
{
    return left >= 3 && Bytes(p)[0] == kEsc && p[1] == '$' && (p[2] == 'B' || p[2] == '@');
}

bool IsJisAsciiIn(const char* p, qsizetype left)
{
    return left >= 3 && Bytes(p)[0] == kEsc && p[1] == '(' && (p[2] == 'J' || p[2] == 'B');
}

bool IsJisKatakanaIn(const char* p, qsizetype left)
{
    return left >= 3 && Bytes(p)[0] == kEsc && p[1] == '(' && p[2] == 'I';
}

// Computes the pair without a table. Two JIS rows share one lead byte, the odd row taking the
// lower trail bytes, and trails skip 0x7F. For 79 21, 0x58 / 2 + 0x81 is 0xAD, plus 0x40 is 0xED,
// and 0x21 + 0x1F is 0x40: ED 40.
void JisExtCharToShiftJis(unsigned char c1, unsigned char c2, unsigned char* out)
{
    unsigned s1 = (c1 - 0x21) / 2 + 0x81;
    if (s1 >= 0x9E)
        s1 += 0x40;
    unsigned s2 = (c1 & 1) ? c2 + 0x1F : c2 + 0x7D;
    if (s2 >= 0x7F)
        s2 += 1;
    out[0] = static_cast<unsigned char>(s1);
    out[1] = static_cast<unsigned char>(s2);
}

// The two ranges are the JIS forms of ED40 to EEFC and FA40 to FC4B and are computed; the rest is
// looked up. A code without a counterpart becomes two blanks, which keeps the output at two bytes
// per pair.
void JisCharToShiftJis(unsigned char c1, unsigned char c2, unsigned char* out)
{
    const unsigned jis = (c1 << 8) | c2;
    if ((jis >= 0x7921 && jis <= 0x7C7E) || (jis >= 0x9321 && jis <= 0x972C)) {
        JisExtCharToShiftJis(c1, c2, out);
        return;
    }
    const unsigned sjis = platform::JisToShiftJisCode(jis);
    WritePair(sjis ? sjis : 0x2020, out);
}

// The lead gives the odd row; a trail that is 0x9E or above once the gap at 0x7F is closed belongs
// to the even row after it. FA 40 gives 93 21; EE FC gives 0x7B + 1 and 0xFB - 0x7D, so 7C 7E.
void ShiftJisCharToJisArith(unsigned char s1, unsigned char s2, unsigned char* out)
{
    const unsigned char row = static_cast<unsigned char>(s1 < 0xA0 ? s1 - 0x71 : s1 - 0xB1);
    unsigned char j1 = static_cast<unsigned char>(2 * row + 1);
    const unsigned t = s2 >= 0x7F ? s2 - 1u : s2;
    unsigned char j2;
    if (t >= 0x9E) {
        ++j1;
        j2 = static_cast<unsigned char>(t - 0x7D);
    } else {
        j2 = static_cast<unsigned char>(t - 0x1F);
    }
    out[0] = j1;
    out[1] = j2;
}

void SjisCharToJis(unsigned char s1, unsigned char s2, unsigned char* out)
{
    WritePair(platform::ShiftJisToJisCode((s1 << 8) | s2), out);
}

// Tests the ranges of JisCharToShiftJis from the Shift_JIS side. The two tests must stay matched,
// or characters in them no longer survive a round trip.
void ShiftJisCharToJisExt(unsigned char s1, unsigned char s2, unsigned char* out)
{
    const unsigned sjis = (s1 << 8) | s2;
    if ((sjis >= 0xED40 && sjis <= 0xEEFC) || (sjis >= 0xFA40 && sjis <= 0xFC4B)) {
        ShiftJisCharToJisArith(s1, s2, out);
        return;
    }
    const unsigned jis = platform::ShiftJisToJisCode(sjis);
    WritePair(jis ? jis : 0x2020, out);
}

qsizetype Iso2022JpToShiftJis(const char* src, char* dst, qsizetype n, bool crlf)
{
    return DecodeIso2022Jp<JisCharToShiftJisBasic>(src, dst, n, crlf);
}

qsizetype Iso2022JpToShiftJisExt(const char* src, char* dst, qsizetype n, bool crlf)
{
    return DecodeIso2022Jp<JisCharToShiftJis>(src, dst, n, crlf);
}

qsizetype ShiftJisToIso2022Jp(const char* src, char* dst, qsizetype n, int lineMode)
{
    return EncodeIso2022Jp<SjisCharToJis>(src, dst, n, lineMode);
}

qsizetype ShiftJisToIso2022JpExt(const char* src, char* dst, qsizetype n, int lineMode)
{
    return EncodeIso2022Jp<ShiftJisCharToJisExt>(src, dst, n, lineMode);
}

qsizetype EucJpToShiftJisExt(const char* src, char* dst, qsizetype n, bool crlf)
{
    return DecodeEucJp<JisCharToShiftJis>(src, dst, n, crlf);
}

// A two-byte character goes through JIS and gains 0x80 in both bytes: 82 A0, then 24 22, then A4
// A2. A half-width katakana gets SS2 in front, B1 becoming 8E B1, so the destination needs up to
// 2n bytes.
qsizetype ShiftJisToEuc(const char* source, char* destination, qsizetype n, int lineMode)
{
    const unsigned char* src = Bytes(source);
    unsigned char* out = Bytes(destination);
    unsigned char* const start = out;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = src[i];
        if (platform::IsCp932LeadByte(b) && i + 1 < n) {
            SjisCharToJis(b, src[i + 1], out);
            out[0] = static_cast<unsigned char>(out[0] + 0x80);
            out[1] = static_cast<unsigned char>(out[1] + 0x80);
            out += 2;
            i += 2;
            continue;
        }
        if (b >= 0xA1 && b <= 0xDF)
            *out++ = kSs2;
        *out++ = b;
        i += 1 + ApplyLineMode(src, i, n, lineMode, out - 1);
    }
    return out - start;
}

bool LooksLikeEucJp(const char* bytes, qsizetype n)
{
    return LooksLikeEucJpUnits(Bytes(bytes), n);
}

// A text whose first high byte lies beyond these 8192 bytes is not taken as EUC-JP.
bool LooksLikeEucJpHead(const char* bytes, qsizetype n)
{
    return LooksLikeEucJp(bytes, std::min<qsizetype>(n, 8192));
}

bool LooksLikeEucJpText(const char* bytes, qsizetype n)
{
    return LooksLikeEucJp(bytes, std::min<qsizetype>(n, 32768));
}

bool LooksLikeEucJpWide(const char16_t* units, qsizetype n)
{
    return LooksLikeEucJpUnits(units, n);
}

bool LooksLikeEucJpWideHead(const char16_t* units, qsizetype n)
{
    return LooksLikeEucJpWide(units, std::min<qsizetype>(n, 8192));
}

bool LooksLikeIso2022JpHead(const char* bytes, qsizetype n)
{
    return FirstEscapeIs(Bytes(bytes), std::min<qsizetype>(n, 4096), false);
}

bool LooksLikeIso2022JpBody(const char* bytes, qsizetype n)
{
    return FirstEscapeIs(Bytes(bytes), std::min<qsizetype>(n, 32768), false);
}

bool LooksLikeIso2022JpWideHead(const char16_t* units, qsizetype n)
{
    return FirstEscapeIs(units, std::min<qsizetype>(n, 4096), false);
}

bool LooksLikeIso2022Jp(const QByteArray& bytes)
{
    return FirstEscapeIs(Bytes(bytes.constData()), std::min<qsizetype>(bytes.size(), 4096), true);
}

bool LooksLikeIso2022JpText(const QString& text)
{
    return FirstEscapeIs(QStringView(text).utf16(), std::min<qsizetype>(text.size(), 4096), true);
}

bool HasHalfWidthKatakana(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F; });
}

// Without crlf the decoder writes no more bytes than it reads, so the buffer has room to spare. A
// failed allocation gives an empty string, as empty input does.
QString DecodeIso2022JpString(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    std::unique_ptr<char[]> work(new (std::nothrow) char[2 * bytes.size() + 100]);
    if (!work)
        return {};
    const qsizetype length = Iso2022JpToShiftJis(bytes.constData(), work.get(), bytes.size(), false);
    return platform::Cp932BytesToString(QByteArrayView(work.get(), length));
}

QString DecodeEucIfDetected(const QString& text)
{
    if (text.size() < 2 || !LooksLikeEucJpWideHead(QStringView(text).utf16(), text.size()))
        return text;
    return DecodeEucString(text);
}

void ConvertEucLikeText(QString& text)
{
    if (ViewByEuc)
        text = DecodeEucIfDetected(text);
}

// Converts without testing the encoding, which is left to the caller. If the buffer cannot be
// allocated, the text comes back unchanged.
QString DecodeEucString(const QString& text)
{
    if (text.size() < 2)
        return text;
    const QByteArray bytes = NarrowToBytes(text);
    std::unique_ptr<char[]> work(new (std::nothrow) char[2 * bytes.size() + 100]);
    if (!work)
        return text;
    const qsizetype length = EucJpToShiftJis(bytes.constData(), work.get(), bytes.size(), false);
    return BytesToString(work.get(), length);
}

QByteArray DecodeEucStringA(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return bytes;
    QByteArray converted(2 * bytes.size() + 100, Qt::Uninitialized);
    converted.truncate(EucJpToShiftJisExt(bytes.constData(), converted.data(), bytes.size(), false));
    return converted;
}

// When EUC-JP is not detected, or the buffer cannot be allocated, the original bytes are read as
// code page 932.
QString DecodeMbcsBufferEucAware(const char* bytes, qsizetype n)
{
    if (n <= 0)
        return {};
    if (!LooksLikeEucJpHead(bytes, n))
        return platform::Cp932BytesToString(QByteArrayView(bytes, n));
    std::unique_ptr<char[]> work(new (std::nothrow) char[2 * n + 100]);
    if (!work)
        return platform::Cp932BytesToString(QByteArrayView(bytes, n));
    const qsizetype length = EucJpToShiftJis(bytes, work.get(), n, false);
    return platform::Cp932BytesToString(QByteArrayView(work.get(), length));
}

// Empty input gives an array that is empty but not null. A half-width katakana becomes two bytes,
// hence the 2n.
QByteArray ShiftJisToEucString(const char* bytes, qsizetype n, int lineMode)
{
    if (n <= 0)
        return QByteArray("");
    QByteArray converted(2 * n + 1024, Qt::Uninitialized);
    converted.truncate(ShiftJisToEuc(bytes, converted.data(), n, lineMode));
    return converted;
}

QString ConvertKanaBytesString(const char* bytes, qsizetype n, int lineMode)
{
    if (n <= 0)
        return {};
    QByteArray converted(2 * n + 1024, Qt::Uninitialized);
    const qsizetype length = ShiftJisKanaToEuc(bytes, converted.data(), n, lineMode);
    return BytesToString(converted.constData(), length);
}
