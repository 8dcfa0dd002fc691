/*
 * Classifies and measures single UTF-16 units, and converts text between UTF-16, code page bytes,
 * UTF-8, IMAP's UTF-7 and full-width forms. The width functions build on each other: the
 * full-width test rests on the kana and Latin-1 tests, and the display width adds up the column
 * widths. The raw-buffer encoders write through a pointer without a capacity check, so the caller
 * sizes the output for the worst case, as the QString and QByteArray wrappers do before they
 * truncate to the length written. Nothing here changes shared state.
 */
#include "foundation/char_classes.h"

#include "foundation/base64_utf.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "platform/code_page_932.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kReplacementChar = 0xFFFD;

constexpr std::array<char16_t, 11> kWideLatin1
    = {0x00A2, 0x00A3, 0x00A7, 0x00A8, 0x00AC, 0x00B0, 0x00B1, 0x00B4, 0x00B6, 0x00D7, 0x00F7};

// Full-width form of each half-width katakana U+FF61-U+FF9F; the two sound marks become the
// spacing marks U+309B and U+309C.
constexpr std::array<char16_t, 63> kFullWidthKana
    = {0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
       0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
       0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
       0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
       0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
constexpr char16_t kHalfWidthVoicedMark = 0xFF9E;
constexpr char16_t kHalfWidthSemiVoicedMark = 0xFF9F;

// The letter that a half-width letter and a following sound mark make together, or 0. Only
// letters of the code page are made, so that the text can still be sent in ISO-2022-JP.
char16_t JoinSoundMark(char16_t letter, char16_t mark)
{
    // The index is valid only for U+FF61-U+FF9F; ConvertToFullWidth tests the letter with
    // IsHalfWidthKana before it calls this.
    const char16_t full = kFullWidthKana[letter - 0xFF61];
    const bool kaToTo = letter >= 0xFF76 && letter <= 0xFF84;
    const bool haToHo = letter >= 0xFF8A && letter <= 0xFF8E;
    if (mark == kHalfWidthVoicedMark) {
        // In Unicode the voiced letter follows its plain one directly: U+FF76 maps to U+30AB, and
        // adding 1 gives U+30AC. In the second range the semi-voiced letter comes one further, so
        // U+FF8A with the other mark gives U+30CF + 2 = U+30D1.
        if (kaToTo || haToHo)
            return full + 1;
        // The voiced form of this letter, U+30F4, does not stand next to its plain form U+30A6, so
        // adding 1 would give the wrong letter.
        if (letter == 0xFF73)
            return 0x30F4;
    } else if (mark == kHalfWidthSemiVoicedMark && haToHo) {
        return full + 2;
    }
    return 0;
}

char16_t FullWidthOf(char16_t c)
{
    if (c == u' ')
        return 0x3000;
    // The full-width forms keep the order of ASCII at a fixed distance: 'A' is 0x41, and 0x41 +
    // 0xFEE0 = 0xFF21.
    if (c >= 0x21 && c <= 0x7E)
        return c + 0xFEE0;
    switch (c) {
    case 0x00A2:
        return 0xFFE0;
    case 0x00A3:
        return 0xFFE1;
    case 0x00A5:
        return 0xFFE5;
    case 0x00A6:
        return 0xFFE4;
    case 0x00AC:
        return 0xFFE2;
    case 0x00AF:
        return 0xFFE3;
    case 0xFFE8:
        return 0x2502;
    case 0xFFE9:
        return 0x2190;
    case 0xFFEA:
        return 0x2191;
    case 0xFFEB:
        return 0x2192;
    case 0xFFEC:
        return 0x2193;
    case 0xFFED:
        return 0x25A0;
    case 0xFFEE:
        return 0x25CB;
    default:
        return c;
    }
}

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

template <typename Unit>
bool HasBareLfUnits(const Unit* units, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        // The test for i == 0 comes first so that units[-1] is never read. A CR that ended an
        // earlier buffer is therefore not seen.
        if (units[i] == '\n' && (i == 0 || units[i - 1] != '\r'))
            return true;
    }
    return false;
}

// Puts a CR before every LF without one; out must hold twice the units.
template <typename Unit>
qsizetype InsertCrBeforeBareLf(const Unit* units, qsizetype n, Unit* out)
{
    // The previous unit is read from the input, not from the output, so out has to be a separate
    // buffer. A text of nothing but LFs is the worst case and doubles in length.
    Unit* const start = out;
    for (qsizetype i = 0; i < n; ++i) {
        if (units[i] == '\n' && (i == 0 || units[i - 1] != '\r'))
            *out++ = '\r';
        *out++ = units[i];
    }
    return out - start;
}

constexpr char kImapBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

bool IsImapDirectChar(char16_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

// Base64 of the run's UTF-16 big-endian bytes, "," for "/", no padding.
char* WriteImapBase64Run(const char16_t* run, qsizetype units, char* out)
{
    // Bits already written are never cleared; they move up and out of the word. At most 5 bits
    // wait when 8 more arrive, so no more than 13 low bits matter and 32 are ample.
    quint32 bits = 0;
    int bitCount = 0;
    for (qsizetype i = 0; i < units; ++i) {
        for (const int shift : {8, 0}) {
            bits = (bits << 8) | ((run[i] >> shift) & 0xFF);
            bitCount += 8;
            while (bitCount >= 6) {
                bitCount -= 6;
                *out++ = kImapBase64[(bits >> bitCount) & 0x3F];
            }
        }
    }
    // The last 2 or 4 bits are filled up with zeros on the right. U+3042 is the bytes 30 42, which
    // split into 12, 4 and the four bits 0010; these become 001000 = 8, and the run reads "MEI".
    if (bitCount > 0)
        *out++ = kImapBase64[(bits << (6 - bitCount)) & 0x3F];
    return out;
}

}  // namespace

bool IsBlankChar(char16_t c)
{
    return c == 0x20 || c == 0x3000;
}
bool IsNonLatin1Char(char16_t c)
{
    return c > 0xFF;
}
bool IsAsciiChar(char16_t c)
{
    return c < 0x80;
}

qsizetype SkipAsciiBytes(const char* bytes, qsizetype i, qsizetype n)
{
    // The top bit of each byte marks it as non-ASCII. The mask is the same in every byte, so the
    // byte order of the machine does not matter, and memcpy allows any alignment.
    constexpr quint64 kHighBits = 0x8080808080808080ULL;
    for (; i + 8 <= n; i += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes + i, sizeof word);
        // The index stays at the start of the block: with i = 0 and a high byte at 5 the result is
        // 0. The caller has to go on byte by byte from there.
        if ((word & kHighBits) != 0)
            break;
    }
    return i;
}
bool IsHalfWidthKana(char16_t c)
{
    return c >= 0xFF61 && c <= 0xFF9F;
}
bool IsHalfWidthKanaLetter(char16_t c)
{
    return c >= 0xFF66 && c <= 0xFF9F;
}
bool IsKatakana(char16_t c)
{
    return c >= 0x30A1 && c <= 0x30F6;
}
bool IsHiragana(char16_t c)
{
    return c >= 0x3041 && c <= 0x3093;
}
bool IsCjkSymbol(char16_t c)
{
    return c >= 0x3001 && c <= 0x3013;
}

bool IsWideLatin1Char(char16_t c)
{
    return std::find(kWideLatin1.begin(), kWideLatin1.end(), c) != kWideLatin1.end();
}

bool IsFullWidthChar(char16_t c)
{
    // Either half of a surrogate pair is above U+00FF, so each half counts as full width on its
    // own.
    if (c > 0xFF)
        return !IsHalfWidthKana(c);
    return IsWideLatin1Char(c);
}

bool IsFullWidthOrCr(char16_t c)
{
    return c == kCr || IsFullWidthChar(c);
}

bool IsHalfWidthGraphicChar(char16_t c)
{
    // Half-width katakana pass this test as well as ASCII letters, digits and punctuation.
    const QChar ch(c);
    return ch.isPrint() && !ch.isSpace() && !IsFullWidthChar(c);
}

int GetCharColumnWidth(char16_t c)
{
    return IsFullWidthOrCr(c) ? 2 : 1;
}

int CharAdvanceForCr(char16_t c)
{
    return c == kCr ? 2 : 1;
}

int GetDisplayWidth(QStringView text)
{
    int width = 0;
    for (const QChar c : text)
        width += GetCharColumnWidth(c.unicode());
    return width;
}

int GetPropAdjustedWidth(int averageCharWidth)
{
    // PropAdjustValue counts in tenths: an average of 7 with PropAdjustValue 12 and
    // PropNewAdjustValue 1 gives 9. The second setting may pull the sum to 0 or below, hence the
    // lower limit.
    const int width = averageCharWidth * PropAdjustValue / 10 + PropNewAdjustValue;
    return std::max(width, 1);
}

qsizetype FindCrLf(const char16_t* text, qsizetype n, int* flag)
{
    int seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == kCr) {
            // A CR in the last place counts as a lone one, because its LF could only lie beyond n.
            // For "a", CR, "b", LF the result is 4 with the flag at 2.
            if (i + 1 < n && text[i + 1] == kLf) {
                if (flag)
                    *flag = 0;
                return i;
            }
            seen = 1;
        } else if (text[i] == kLf) {
            seen = 2;
        }
    }
    if (flag)
        *flag = seen;
    return n;
}

qsizetype FindCharIndex(QStringView text, char16_t c)
{
    // Gives -1 when the character is absent, unlike FindCrLf, which gives n.
    return text.indexOf(QChar(c));
}

qsizetype LengthWithoutTrailingDots(const char16_t* buffer, qsizetype n)
{
    while (n > 0 && buffer[n - 1] == u'.')
        --n;
    return n;
}

bool HasBareLf(const char* bytes, qsizetype n)
{
    return HasBareLfUnits(bytes, n);
}
bool HasBareLf(const QByteArray& bytes)
{
    return HasBareLfUnits(bytes.constData(), bytes.size());
}
bool HasBareLf(const QString& text)
{
    return HasBareLfUnits(QStringView(text).utf16(), text.size());
}

bool ContainsControlChar(QStringView text)
{
    // Tab, CR and LF count as control characters here; U+007F does not.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

bool HasLeadingOrTrailingBlank(QStringView text)
{
    // Only U+0020 counts, not the ideographic space that IsBlankChar also accepts. The test for an
    // empty text must come first, as front() and back() need a character.
    return !text.isEmpty() && (text.front() == u' ' || text.back() == u' ');
}

bool ContainsZeroByte(const char* buffer, qsizetype n)
{
    // The length test also keeps a negative n from turning into a huge unsigned size in memchr.
    return n > 0 && std::memchr(buffer, 0, n) != nullptr;
}

bool IsUtf16Buffer(const void* buffer, qsizetype n)
{
    if (n < 2)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // ASCII letters in UTF-16 carry a zero byte ("A" is 41 00), which finds text without a mark. A
    // big-endian mark alone does not count; such text needs a zero byte somewhere.
    return (bytes[0] == 0xFF && bytes[1] == 0xFE) || std::memchr(bytes, 0, n) != nullptr;
}

bool HasNonAsciiRun(QStringView text, qsizetype n)
{
    // Each counted character stands for a pair, so n of them need 2 * n places.
    if (text.size() < 2 * n)
        return false;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ' || c == u'\t')
            continue;
        if (c < 0x80) {
            run = 0;
            continue;
        }
        // With n = 2, the bytes 82 A0 82 A2 count 82 at index 0, step over A0, and reach 2 at
        // index 2.
        if (++run >= n)
            return true;
        ++i;  // the trail byte of the pair
    }
    return false;
}

qsizetype Utf16ToUtf8(const char16_t* src, qsizetype lengthInBytes, char* dst)
{
    if (lengthInBytes < 1)
        return 0;
    if (lengthInBytes == 1) {
        std::memcpy(dst, src, 1);
        return 1;
    }
    const qsizetype units = lengthInBytes / 2;
    auto* out = reinterpret_cast<unsigned char*>(dst);
    for (qsizetype i = 0; i < units; ++i) {
        char32_t c = src[i];
        if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(src[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80. A
            // pair uses 4 bytes for two units, so three bytes per unit remain enough.
            c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacementChar;
        }
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return reinterpret_cast<char*>(out) - dst;
}

qsizetype EncodeImapUtf7(const char16_t* src, qsizetype lengthInBytes, char* dst)
{
    if (lengthInBytes < 1)
        return 0;
    if (lengthInBytes == 1) {
        std::memcpy(dst, src, 1);
        return 1;
    }
    const qsizetype units = lengthInBytes / 2;
    char* out = dst;
    qsizetype i = 0;
    while (i < units) {
        const char16_t c = src[i];
        // This has to come before the direct test, which '&' would pass too; written alone it
        // would read as the start of a base64 run.
        if (c == u'&') {
            *out++ = '&';
            *out++ = '-';
            ++i;
        } else if (IsImapDirectChar(c)) {
            *out++ = static_cast<char>(c);
            ++i;
        } else {
            // Neighbouring characters outside the direct range share one run, since the bits of
            // one unit continue into the next. With U+3042 last, "a&" and that character become
            // "a&-&MEI-".
            qsizetype end = i;
            while (end < units && !IsImapDirectChar(src[end]))
                ++end;
            *out++ = '&';
            out = WriteImapBase64Run(src + i, end - i, out);
            *out++ = '-';
            i = end;
        }
    }
    return out - dst;
}

QByteArray EncodeImapUtf7(QStringView text)
{
    // A single encoded unit is the costliest: '&', three base64 characters and '-' make 5, within
    // 4 * 1 + 2 = 6.
    QByteArray encoded(4 * text.size() + 2, Qt::Uninitialized);
    encoded.truncate(EncodeImapUtf7(QStringView(text).utf16(), 2 * text.size(), encoded.data()));
    return encoded;
}

QString DecodeUtf7Buffer(const char16_t* buffer, qsizetype n)
{
    // QStringView, not QString::fromUtf16, which would take a leading U+FEFF or U+FFFE as a byte-order mark.
    return DecodeUtf7String(QStringView(buffer, std::max<qsizetype>(n, 0)).toString());
}

QString BytesToString(const char* bytes, qsizetype n)
{
    return QString::fromLatin1(bytes, n);
}

std::unique_ptr<char16_t[]> BytesToWideBuffer(const char* bytes, qsizetype n, qsizetype* count)
{
    // The trailing parentheses set the whole buffer to zero, so the copied text is followed by
    // zero units and can be read as a terminated string.
    std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[n + 100]());
    if (!buffer)
        return nullptr;
    // Without the cast to unsigned char, a byte such as 0x82 would be sign-extended to 0xFF82
    // where char is signed.
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = static_cast<unsigned char>(bytes[i]);
    if (count)
        *count = n;
    return buffer;
}

std::unique_ptr<char[]> WideToBytesTruncate(const char16_t* text, qsizetype n, qsizetype* count)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[n + 100]());
    if (!buffer)
        return nullptr;
    // This reverses BytesToWideBuffer for units up to U+00FF; higher ones lose their upper byte,
    // so U+3042 becomes 0x42.
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = static_cast<char>(text[i] & 0xFF);
    if (count)
        *count = n;
    return buffer;
}

QByteArray MakeAnsiString(QStringView text)
{
    return platform::StringToCp932Bytes(text);
}

QString AnsiBytesAsString(QStringView text)
{
    // The result is longer than the text when it has double-byte characters: U+3042 is 82 A0 in
    // Shift_JIS and comes back as the two characters U+0082 and U+00A0.
    const QByteArray bytes = MakeAnsiString(text);
    return BytesToString(bytes.constData(), bytes.size());
}

QString EncodeIso2022JpToString(QStringView text)
{
    const QByteArray bytes = MakeAnsiString(text);
    QByteArray encoded(Iso2022JpEncodedCapacity(bytes.size()), Qt::Uninitialized);
    // The converter works on Shift_JIS bytes, so the text passes through the code page first, and
    // the output buffer is sized from the byte count, not the character count.
    const qsizetype length = ShiftJisToIso2022Jp(bytes.constData(), encoded.data(), bytes.size(), 0);
    return BytesToString(encoded.constData(), length);
}

QString ConvertToFullWidth(const QString& text)
{
    QString wide;
    wide.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!IsHalfWidthKana(c)) {
            wide.append(QChar(FullWidthOf(c)));
            continue;
        }
        // At the end of the text 0 stands in for the next character; it matches neither sound
        // mark, so nothing is joined.
        const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
        // U+FF76 U+FF9E becomes the single U+30AC, and the extra step skips the mark. A mark that
        // cannot join its predecessor gets its own turn and becomes U+309B or U+309C.
        if (const char16_t joined = JoinSoundMark(c, next)) {
            wide.append(QChar(joined));
            ++i;
        } else {
            wide.append(QChar(kFullWidthKana[c - 0xFF61]));
        }
    }
    return wide;
}

QString DecodeTextBytes(const char* bytes, qsizetype n)
{
    if (n <= 0)
        return {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    const bool littleEndian = n >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const bool bigEndian = n >= 2 && data[0] == 0xFE && data[1] == 0xFF;
    if (!littleEndian && !bigEndian)
        return platform::Cp932BytesToString(QByteArrayView(bytes, n));
    // The mark itself is left out of the text, and the division drops an odd last byte: 7 bytes
    // give (7 - 2) / 2 = 2 units.
    const qsizetype units = (n - 2) / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char* pair = data + 2 + 2 * i;
        text[i] = QChar(littleEndian ? qFromLittleEndian<quint16>(pair) : qFromBigEndian<quint16>(pair));
    }
    return text;
}

QString NormalizeLineEndsToCrLf(const QString& text)
{
    if (!HasBareLf(text))
        return text;
    // Twice the length covers a text of bare LFs only; truncate then cuts the string to what was
    // written.
    QString normalized(2 * text.size(), Qt::Uninitialized);
    normalized.truncate(
        InsertCrBeforeBareLf(QStringView(text).utf16(), text.size(), reinterpret_cast<char16_t*>(normalized.data())));
    return normalized;
}

QByteArray NormalizeLineEndsToCrLfA(const QByteArray& bytes)
{
    if (!HasBareLf(bytes))
        return bytes;
    QByteArray normalized(2 * bytes.size(), Qt::Uninitialized);
    normalized.truncate(InsertCrBeforeBareLf(bytes.constData(), bytes.size(), normalized.data()));
    return normalized;
}

QString NormalizeCrLfString(const QString& text)
{
    QString normalized;
    normalized.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            normalized += u"\r\n";
            // The LF of an existing pair is skipped, or it would produce a second line end. CR CR
            // LF therefore gives two pairs, one for the lone CR and one for the real pair.
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            normalized += u"\r\n";
        } else {
            normalized += c;
        }
    }
    return normalized;
}

QString PrependByteOrderMark(const QString& text)
{
    return QChar(kByteOrderMark) + text;
}

void ReplaceByte(char* buffer, qsizetype n, char from, char to)
{
    std::replace(buffer, buffer + n, from, to);
}

void ReplaceCharInString(QString& text, QChar from, QChar to)
{
    text.replace(from, to);
}

char* LowerCaseBytesInPlace(char* buffer, qsizetype size)
{
    // The loop below stops only at a NUL, so one must be known to lie within size before it
    // starts.
    if (!buffer || size <= 0 || !std::memchr(buffer, 0, size))
        return nullptr;
    for (char* p = buffer; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        // A trail byte can have the value of a capital letter: in 83 41 the 41 would turn into 61
        // and make another character. The test of p[1] keeps a lead byte just before the NUL from
        // carrying the loop past the end.
        if (platform::IsCp932LeadByte(b) && p[1]) {
            ++p;
            continue;
        }
        if (b >= 'A' && b <= 'Z')
            *p = static_cast<char>(b + ('a' - 'A'));
    }
    return buffer;
}
