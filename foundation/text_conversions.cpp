#include "foundation/text_conversions.h"

#include "foundation/char_classes.h"
#include "foundation/japanese_codecs.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/text_search.h"
#include "platform/code_page_932.h"
#include "platform/file.h"

#include <cstring>

namespace {

// A line ends at LF, or at a CR that no LF follows (CR LF ends after its LF).
bool EndsLineAt(const char16_t* units, qsizetype i, qsizetype size)
{
    return units[i] == u'\n' || (units[i] == u'\r' && (i + 1 == size || units[i + 1] != u'\n'));
}

constexpr qsizetype kDetectWindow = 4096;
constexpr qint64 kMaxConvertibleFile = 0xA00000;
constexpr qsizetype kMaxPrefixedText = 0x500000;

int LineEndOfWideScan(const char* bytes, qsizetype n)
{
    int flag = 0;
    const qsizetype units = n / 2;
    std::vector<char16_t> wide(size_t(units) + 1);
    if (units > 0)
        std::memcpy(wide.data(), bytes, size_t(units) * 2);
    const qsizetype at = FindCrLf(wide.data(), units, &flag);
    if (at < units)
        return LineEndCrLf;
    return flag == 1 ? LineEndCr : flag == 2 ? LineEndLf : LineEndCrLf;
}

bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

template <typename Char>
bool ParseHex(const Char* text, qsizetype left, int* code, int* digits)
{
    if (left < 1)
        return false;
    const int first = HexValue(char16_t(static_cast<std::make_unsigned_t<Char>>(text[0])));
    if (first < 0)
        return false;
    const int second = left >= 2 ? HexValue(char16_t(static_cast<std::make_unsigned_t<Char>>(text[1]))) : -1;
    if (second >= 0) {
        *code = first * 16 + second;
        *digits = 2;
    } else {
        *code = first;
        *digits = 1;
    }
    return true;
}

bool Listed(const QString& list, QChar c)
{
    return list.contains(c);
}

}  // namespace

TextConversionSettings& TextConversionOptions()
{
    static TextConversionSettings settings;
    return settings;
}

// ---- Encodings and line ends ----

int DetectTextKind(const char* bytes, qsizetype n, int* lineEnd, bool wideLineEnd)
{
    *lineEnd = LineEndCrLf;
    if (n < 2)
        return TextKindShiftJis;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);

    int byteLineEnd = LineEndCrLf;
    for (qsizetype i = 0; i < n; ++i) {
        if (b[i] == '\r') {
            if (i + 1 < n && b[i + 1] == '\n') {
                byteLineEnd = LineEndCrLf;
                break;
            }
            byteLineEnd = LineEndCr;
        } else if (b[i] == '\n') {
            byteLineEnd = LineEndLf;
        }
    }
    *lineEnd = wideLineEnd ? LineEndOfWideScan(bytes, n) : byteLineEnd;

    const void* esc = std::memchr(bytes, 0x1B, size_t(n));
    if (esc) {
        const qsizetype at = static_cast<const char*>(esc) - bytes;
        if (at + 2 < n && b[at + 1] == '$' && (b[at + 2] == 'B' || b[at + 2] == '@'))
            return TextKindIso2022Jp;
    }
    if (TextConversionOptions().crlfEqualSjis && byteLineEnd == LineEndCrLf)
        return TextKindShiftJis;
    const bool byteOrderMark = (b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF);
    if (byteOrderMark || std::memchr(bytes, 0, size_t(n))) {
        *lineEnd = LineEndOfWideScan(bytes, n);
        return TextKindUtf16;
    }
    bool high = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (b[i] < 0x80)
            continue;
        if (b[i] < 0x8E || (b[i] >= 0x90 && b[i] <= 0x9F))
            return TextKindShiftJis;
        high = true;
    }
    return high ? TextKindEucJp : TextKindShiftJis;
}

int DetectFileTextKind(platform::File& file, int* lineEnd, bool wideLineEnd)
{
    char head[kDetectWindow];
    file.seek(0);
    const qint64 read = file.read(head, kDetectWindow);
    const int kind = DetectTextKind(head, read > 0 ? qsizetype(read) : 0, lineEnd, wideLineEnd);
    file.seek(0);
    return kind;
}

bool IsFileSizeConvertible(platform::File& file, qint64* length)
{
    const qint64 size = file.length();
    if (length)
        *length = size;
    return size >= 0 && size <= kMaxConvertibleFile;
}

ByteBuffer ReadTextFileConverted(const QString& path, int requestedKind, qsizetype* length, int* kind, int* lineEnd)
{
    if (length)
        *length = 0;
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read))
        return {};
    int detectedLineEnd = LineEndCrLf;
    int textKind = DetectFileTextKind(file, &detectedLineEnd, false);
    if (requestedKind >= TextKindShiftJis && requestedKind <= TextKindEucJp)
        textKind = requestedKind;
    qint64 size = 0;
    if ((textKind == TextKindShiftJis && detectedLineEnd == LineEndCrLf) || !IsFileSizeConvertible(file, &size))
        return {};

    ByteBuffer source = AllocNoThrow(qsizetype(size) + 1);
    if (!source)
        return {};
    const qint64 read = file.read(source.data(), size);
    if (read < 0)
        return {};
    const qsizetype n = qsizetype(read);
    ByteBuffer result = AllocNoThrow(2 * n + 1);
    if (!result)
        return {};
    const bool expand = detectedLineEnd != LineEndCrLf;
    qsizetype written = 0;
    switch (textKind) {
    case TextKindIso2022Jp:
        written = Iso2022JpToShiftJis(source.data(), result.data(), n, expand);
        break;
    case TextKindEucJp:
        written = EucJpToShiftJis(source.data(), result.data(), n, expand);
        break;
    case TextKindUtf16: {
        // A UTF-16 file (either byte order, mark or not) becomes Shift_JIS like the others.
        const auto* b = reinterpret_cast<const unsigned char*>(source.data());
        const bool bigEndian = n >= 2 && b[0] == 0xFE && b[1] == 0xFF;
        QString text(n / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < n / 2; ++i)
            text[i] = QChar(bigEndian ? (b[2 * i] << 8 | b[2 * i + 1]) : (b[2 * i + 1] << 8 | b[2 * i]));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QByteArray shiftJis = MakeAnsiString(text);
        written = ExpandLineEndsToCrLf(shiftJis, result.room());
        break;
    }
    default:
        written = ExpandLineEndsToCrLf(QByteArrayView(source.data(), n), result.room());
        break;
    }
    result.setLength(written);
    if (length)
        *length = written;
    if (kind)
        *kind = textKind;
    if (lineEnd)
        *lineEnd = detectedLineEnd + 1;
    return result;
}

bool ConvertTextFile(const QString& sourcePath, int requestedKind, const QString& targetPath, int* kind, int* lineEnd)
{
    qsizetype length = 0;
    const ByteBuffer converted = ReadTextFileConverted(sourcePath, requestedKind, &length, kind, lineEnd);
    if (!converted)
        return false;
    return WriteBufferToFile(targetPath, QByteArrayView(converted.data(), length), false);
}

void JisCharToShiftJisBasic(unsigned char c1, unsigned char c2, unsigned char* out)
{
    const unsigned code = platform::JisToShiftJisCode(unsigned(c1) << 8 | c2);
    out[0] = static_cast<unsigned char>(code >> 8);
    out[1] = static_cast<unsigned char>(code);
}

qsizetype EucJpToShiftJis(const char* src, char* dst, qsizetype n, bool crlf)
{
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    qsizetype written = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = in[i];
        if (crlf && (b == '\r' || b == '\n')) {
            // An existing CR LF is one break; only a lone CR or LF is expanded.
            out[written++] = '\r';
            out[written++] = '\n';
            i += (b == '\r' && i + 1 < n && in[i + 1] == '\n') ? 2 : 1;
        } else if (b < 0x80) {
            out[written++] = b;
            ++i;
        } else if (b == 0x8E) {
            if (i + 1 < n)
                out[written++] = in[i + 1];
            i += 2;
        } else if (b >= 0xA1 && b <= 0xFE && i + 1 < n) {
            JisCharToShiftJisBasic(static_cast<unsigned char>(b - 0x80), static_cast<unsigned char>(in[i + 1] - 0x80),
                                   out + written);
            written += 2;
            i += 2;
        } else {
            ++i;  // a stray high byte, or a lead byte at the very end
        }
    }
    return written;
}

qsizetype ShiftJisKanaToEuc(const char* src, char* dst, qsizetype n, int lineMode)
{
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = in[i];
        if (platform::IsCp932LeadByte(b) && i + 1 < n) {
            // A trail byte may fall in the katakana range; the pair is copied whole.
            out[written++] = b;
            out[written++] = in[++i];
        } else if (b >= 0xA1 && b <= 0xDF) {
            out[written++] = 0x8E;
            out[written++] = b;
        } else if (b == '\r' && i + 1 < n && in[i + 1] == '\n' && lineMode != 0) {
            out[written++] = lineMode == 1 ? '\r' : '\n';
            ++i;
        } else {
            out[written++] = b;
        }
    }
    return written;
}

qsizetype CrLfEveryBreak(const char16_t* in, char16_t* out, qsizetype n)
{
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == u'\r' || in[i] == u'\n') {
            // An existing CR LF is one break, not two; only a lone CR or LF is expanded.
            if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n')
                ++i;
            out[written++] = u'\r';
            out[written++] = u'\n';
        } else {
            out[written++] = in[i];
        }
    }
    return written;
}

qsizetype IndexAfterLastLineEnd(const char16_t* text, qsizetype n)
{
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (text[i] == u'\r')
            return i + 1 < n && text[i + 1] == u'\n' ? i + 2 : i + 1;
    }
    return n;
}

bool ReplaceZeroBytes(char* bytes, qsizetype n)
{
    bool found = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] == 0) {
            bytes[i] = char(0xFF);
            found = true;
        }
    }
    return found;
}

// ---- Characters and digits ----

char16_t NibbleToHexDigit(int value)
{
    return u"0123456789ABCDEF"[value & 0x0F];
}

int HexDigitValue(unsigned char byte)
{
    const int value = HexValue(byte);
    return value < 0 ? 0 : value;
}

void ByteToHexPair(unsigned char byte, char16_t* out)
{
    out[0] = NibbleToHexDigit(byte >> 4);
    out[1] = NibbleToHexDigit(byte);
}

unsigned char HexPairToByte(const char* buffer)
{
    return static_cast<unsigned char>(HexDigitValue(static_cast<unsigned char>(buffer[0])) * 16
                                      + HexDigitValue(static_cast<unsigned char>(buffer[2])));
}

bool ParseHexCharCode(const char16_t* text, qsizetype left, int* code, int* digits)
{
    return ParseHex(text, left, code, digits);
}

bool ParseHexCharCodeA(const char* bytes, qsizetype left, int* code, int* digits)
{
    return ParseHex(bytes, left, code, digits);
}

bool IsAllHexDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return HexValue(c.unicode()) >= 0; });
}

bool IsAllHexDigitsA(QByteArrayView bytes)
{
    return !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return HexValue(static_cast<unsigned char>(c)) >= 0;
    });
}

bool ContainsChar(const char16_t* buffer, qsizetype n, char16_t c)
{
    return n > 0 && std::find(buffer, buffer + n, c) != buffer + n;
}

qsizetype FindWithinFirst(QStringView text, QStringView pattern, qsizetype n)
{
    return text.left(std::max<qsizetype>(n, 0)).indexOf(pattern);
}

bool IsFullWidthAt(const char16_t* buffer, qsizetype index)
{
    return IsFullWidthChar(buffer[index]);
}

bool IsSingleFullWidthDigit(QStringView text)
{
    return text.size() == 1 && text[0] >= u'\uFF10' && text[0] <= u'\uFF19';
}

bool IsSingleFullWidthLetter(QStringView text)
{
    return text.size() == 1
           && ((text[0] >= u'\uFF21' && text[0] <= u'\uFF3A') || (text[0] >= u'\uFF41' && text[0] <= u'\uFF5A'));
}

bool IsSingleFullWidthAlnum(QStringView text)
{
    return IsSingleFullWidthDigit(text) || IsSingleFullWidthLetter(text);
}

QString ConvertWidthDefault(const QString& text)
{
    return ConvertToFullWidth(text);
}

// ---- Numbers ----

QString FormatNumberWithCommas(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -(value + 1) + 1ULL : quint64(value));
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result.append(u',');
        result.append(digits[i]);
    }
    return value < 0 ? u'-' + result : result;
}

QString IntToStringPrintf(int value)
{
    return QString::asprintf("%d", value);
}

QString FormatFixedDecimal(double value, int decimals)
{
    return QString::number(value, 'f', std::clamp(decimals, 0, 17)).left(20);
}

QString FormatSizeInKb(qint64 bytes)
{
    return FormatFixedDecimal(double(bytes) / 1024.0, 1);
}

// ---- Editing helpers ----

QString UnescapeBackslashSequences(const QString& text)
{
    const TextConversionSettings& settings = TextConversionOptions();
    if (!settings.unescapeBackslashes || text.isEmpty() || text.size() > 256)
        return text;
    QString result;
    result.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == n) {
            result.append(c);
            continue;
        }
        const char16_t next = text[i + 1].unicode();
        char16_t control = 0;
        switch (next) {
        case 'a':
        case 'A':
            control = 7;
            break;
        case 'b':
        case 'B':
            control = 8;
            break;
        case 'f':
        case 'F':
            control = 12;
            break;
        case 't':
        case 'T':
            control = 9;
            break;
        case 'v':
        case 'V':
            control = 11;
            break;
        default:
            break;
        }
        if (control) {
            result.append(QChar(control));
            ++i;
        } else if (next == u'n' || next == u'N') {
            result.append(u"\r\n");
            ++i;
        } else if (next == u'\\') {
            result.append(u'\\');
            ++i;
        } else if (next == u'x' || next == u'X') {
            int code = 0, digits = 0;
            const bool parsed = ParseHexCharCode(reinterpret_cast<const char16_t*>(text.constData()) + i + 2, n - i - 2,
                                                 &code, &digits);
            const bool accepted
                = parsed && (settings.escapeAnyCode ? code != 255 : (code >= 32 || code == '\r' || code == '\n'));
            if (accepted) {
                result.append(QChar(char16_t(code)));
                i += 1 + digits;
            } else {
                result.append(c).append(QChar(next));
                ++i;
            }
        } else {
            result.append(c).append(QChar(next));
            ++i;
        }
    }
    return result;
}

QString ReplaceControlChars(const QString& text, qsizetype n)
{
    QString result = n > 0 ? text.left(n) : text;
    for (QChar& c : result) {
        if (c.unicode() < 32)
            c = u' ';
    }
    return result;
}

QString PrefixEveryLine(const QString& text, qsizetype n, const QString& prefix)
{
    if (prefix.isEmpty())
        return text;
    const qsizetype size = std::clamp<qsizetype>(n, 0, text.size());
    if (size > kMaxPrefixedText)
        return QString();
    const char16_t* source = reinterpret_cast<const char16_t*>(text.utf16());
    // Quoting a long message is one count and one copy: no per-character appends, which cost
    // several times the copy itself on a text of megabytes.
    qsizetype lineEnds = 0;
    for (qsizetype i = 0; i < size; ++i)
        lineEnds += EndsLineAt(source, i, size) ? 1 : 0;
    if (size + (lineEnds + 10) * prefix.size() + 1024 >= kMaxPrefixedText + 1)
        return QString();
    // The last line end gets no prefix when nothing follows it.
    const qsizetype prefixes = 1 + lineEnds - (size > 0 && EndsLineAt(source, size - 1, size) ? 1 : 0);
    QString result(size + prefixes * prefix.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const char16_t* mark = reinterpret_cast<const char16_t*>(prefix.utf16());
    const std::size_t markBytes = std::size_t(prefix.size()) * sizeof(char16_t);
    std::memcpy(out, mark, markBytes);
    out += prefix.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!EndsLineAt(source, i, size) || i + 1 == size)
            continue;
        const qsizetype lineUnits = i + 1 - lineStart;
        std::memcpy(out, source + lineStart, std::size_t(lineUnits) * sizeof(char16_t));
        out += lineUnits;
        std::memcpy(out, mark, markBytes);
        out += prefix.size();
        lineStart = i + 1;
    }
    std::memcpy(out, source + lineStart, std::size_t(size - lineStart) * sizeof(char16_t));
    return result;
}

QString InsertSpaceBetweenWidths(const QString& text, bool allowSymbols, qsizetype* caret)
{
    qsizetype newCaret = caret ? *caret : 0;
    auto halfWidthTakesPart = [&](char16_t h) {
        if (NotApplyToHalfNum && IsAsciiDigit(h))
            return false;
        return allowSymbols ? (h >= 33 && h < 127) : (IsAsciiLetterOrDigit(h) || h == u'_');
    };
    auto betweenWidths = [&](const QString& in, qsizetype i) {
        const char16_t a = in[i - 1].unicode(), b = in[i].unicode();
        if (a < 33 || b < 33)
            return false;
        const bool aFull = IsFullWidthChar(a), bFull = IsFullWidthChar(b);
        if (aFull == bFull)
            return false;
        const char16_t full = aFull ? a : b, half = aFull ? b : a;
        if (full == 0x3000 || !halfWidthTakesPart(half))
            return false;
        if (bFull && NoPadBeforeThis && Listed(NoPadBeforeStr, QChar(b)))
            return false;
        if (aFull && NoPadAfterThis && Listed(NoPadAfterStr, QChar(a)))
            return false;
        if (aFull && DsAfterZenSpace && i >= 2 && in[i - 2] == QChar(0x3000))
            return false;
        return true;
    };
    auto afterListed = [&](const QString& in, qsizetype i) {
        const QChar a = in[i - 1], b = in[i];
        if (b.unicode() < 33 || !Listed(PadAfterStr, a))
            return false;
        return PadOnRepeat || !Listed(PadAfterStr, b);
    };
    auto beforeListed = [&](const QString& in, qsizetype i) {
        const QChar a = in[i - 1], b = in[i];
        if (a.unicode() < 33 || !Listed(PadBeforeStr, b))
            return false;
        return PadOnRepeat || !Listed(PadBeforeStr, a);
    };

    // One pass: every blank goes in before position i of the input; those before the caret move it.
    auto pass = [&](const QString& in, auto wantsBlank) {
        QString out;
        out.reserve(in.size() + in.size() / 2 + 16);
        qsizetype caretIn = newCaret;
        for (qsizetype i = 0; i < in.size(); ++i) {
            if (i > 0 && wantsBlank(in, i)) {
                out.append(u' ');
                if (i <= caretIn)
                    ++newCaret;
            }
            out.append(in[i]);
        }
        return out;
    };

    QString result = pass(text, betweenWidths);
    if (PadAfterThis)
        result = pass(result, afterListed);
    if (PadBeforeThis)
        result = pass(result, beforeListed);
    if (caret)
        *caret = newCaret;
    return result;
}

// ---- URL, address and key characters ----

qsizetype MeasureUrlToken(const char16_t* text, qsizetype n)
{
    const qsizetype limit = std::min<qsizetype>(n, 250);
    qsizetype i = 0;
    while (i < limit) {
        const char16_t c = text[i];
        if (c < 33 || c == u'"' || c == u'<' || c == u'>' || c == u'}' || c == u')' || c == u']')
            break;
        if (c > 127) {
            if (c == 0x3000 || !EnableDbcodeUrl)
                break;
            i = std::min(i + 2, limit);
            continue;
        }
        ++i;
    }
    return RemoveTailDot ? LengthWithoutTrailingDots(text, i) : i;
}

bool IsMailAddressChar(char16_t c)
{
    return IsAsciiLetterOrDigit(c) || (c < 128 && c != 0 && std::strchr("`@._-=!#$%&'*+~/?^{|}[]", char(c)));
}

qsizetype MeasureMailAddressAt(const char16_t* text, qsizetype n, qsizetype atIndex, qsizetype* start)
{
    if (start)
        *start = atIndex;
    if (atIndex < 0 || atIndex >= n)
        return 0;
    qsizetype first = atIndex;
    if (atIndex > 0 && text[atIndex - 1] == u'"') {
        // A quoted local part: back to the quotation mark that opens it.
        for (qsizetype j = atIndex - 2; j >= 0; --j) {
            if (text[j] == u'"') {
                first = j;
                break;
            }
        }
    } else {
        while (first > 0 && IsMailAddressChar(text[first - 1]))
            --first;
    }
    qsizetype end = atIndex + 1;
    while (end < n && IsMailAddressChar(text[end]))
        ++end;
    if (first == atIndex || end == atIndex + 1)
        return 0;
    qsizetype length = end - first;
    if (RemoveTailDot)
        length = LengthWithoutTrailingDots(text + first, length);
    if (start)
        *start = first;
    return length;
}

qsizetype FindMailAddressAt(const char16_t* text, qsizetype n, qsizetype* start)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'@')
            continue;
        const qsizetype length = MeasureMailAddressAt(text, n, i, start);
        if (length > 0)
            return length;
    }
    if (start)
        *start = 0;
    return 0;
}

bool IsVisibleSymbol(char16_t c)
{
    return c >= 33 && c <= 126 && !IsAsciiLetterOrDigit(c);
}

bool ConvertKeyCharacter(char16_t c, char16_t* key)
{
    if ((c >= u'A' && c <= u'Z') || IsAsciiDigit(c)) {
        *key = c;
        return true;
    }
    static constexpr char16_t kKeys[6] = {u'\\', u'@', u']', u'[', u'>', u'<'};
    const auto& table = TextConversionOptions().keyCharacters;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == c) {
            *key = kKeys[i];
            return true;
        }
    }
    return false;
}

bool IsKeyTableCharacter(unsigned char byte)
{
    const auto& table = TextConversionOptions().keyCharacters;
    return std::find(table.begin(), table.end(), char16_t(byte)) != table.end();
}

bool IsShortSymbolKey(QStringView text, bool allowDigitsAndLetters)
{
    if (text.isEmpty())
        return true;
    if (text.size() > 2)
        return false;
    const char16_t chars[2] = {text[0].unicode(), text.size() == 2 ? text[1].unicode() : u'!'};
    for (char16_t c : chars) {
        if (c < 33)
            return false;
        if (!allowDigitsAndLetters && (IsAsciiDigit(c) || c >= 64))
            return false;
    }
    return true;
}

// ---- Sorting ----

bool CSortStringArray::SwapIfOutOfOrder(qsizetype i)
{
    const int order = CompareNoCase(at(i), at(i + 1));
    if (ascending ? order > 0 : order < 0) {
        swapItemsAt(i, i + 1);
        return true;
    }
    return false;
}

void CSortStringArray::Sort()
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (qsizetype i = 0; i + 1 < size(); ++i)
            swapped = SwapIfOutOfOrder(i) || swapped;
    }
}

void SortStrings(QString* strings, qsizetype n, bool ascending)
{
    if (n < 2)
        return;
    CSortStringArray array(ascending);
    for (qsizetype i = 0; i < n; ++i)
        array.append(strings[i]);
    array.Sort();
    for (qsizetype i = 0; i < n; ++i)
        strings[i] = array[i];
}
