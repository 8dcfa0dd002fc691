/*
 * Converts between bytes and base64, and decodes quoted-printable, UTF-7 and UTF-8, for byte
 * arrays and for strings whose characters each stand for one byte. Both base64 input widths go
 * through one decoding loop driven by a lookup table; most convenience functions first drop blanks
 * and control characters, then size a buffer, decode and trim. The UTF-7 decoder uses the same
 * loop for its encoded runs. Core decoders report failure as a negative count, which the wrappers
 * turn into a null result, the unchanged input or its raw bytes. Apart from constant tables there
 * is no shared state.
 */
#include "foundation/base64_utf.h"

#include "foundation/char_classes.h"

#include <array>
#include <cstring>
#include <new>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Alphabet characters map to 0 to 63, '=' to -1 and the rest to -2. Both special values are
// negative, so a single sign test can tell whether a group is made of alphabet characters alone.
constexpr std::array<signed char, 256> MakeValueTable()
{
    std::array<signed char, 256> table{};
    for (auto& v : table)
        v = -2;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    table['='] = -1;
    return table;
}
constexpr std::array<signed char, 256> kValue = MakeValueTable();

template <typename Char>
int ValueOf(Char c)
{
    // A plain char may be signed; without the conversion, bytes from 128 up would give a negative
    // table index.
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    return code < 256 ? kValue[code] : -2;
}

// The decoding loop for both input widths. Whole groups of four alphabet characters take the
// fast path; anything else (characters outside the alphabet, padding, the capacity limit) goes
// through the group-by-group rules.
template <typename Char>
qsizetype DecodeGroups(const Char* in, qsizetype n, unsigned char* out, qsizetype capacity)
{
    if (n < 1)
        return 0;
    qsizetype written = 0;
    qsizetype i = 0;
    int group[4];
    Char groupChars[4];
    int filled = 0;
    while (i < n) {
        // The fast path starts only on a group boundary, as characters already collected in group
        // must come first. With exactly three bytes left, the slower path still takes a full
        // group.
        if (filled == 0 && n - i >= 4 && capacity - written > 3) {
            const int a = ValueOf(in[i]), b = ValueOf(in[i + 1]), c = ValueOf(in[i + 2]), d = ValueOf(in[i + 3]);
            // The OR of the four values is negative as soon as one of them is. "QUJD" gives 16,
            // 20, 9 and 3, joined to 0x414243, the bytes of "ABC".
            if ((a | b | c | d) >= 0) {
                const unsigned bits = (unsigned(a) << 18) | (unsigned(b) << 12) | (unsigned(c) << 6) | unsigned(d);
                out[written] = static_cast<unsigned char>(bits >> 16);
                out[written + 1] = static_cast<unsigned char>(bits >> 8);
                out[written + 2] = static_cast<unsigned char>(bits);
                written += 3;
                i += 4;
                continue;
            }
        }
        const int value = ValueOf(in[i]);
        const Char c = in[i++];
        // Characters outside the alphabet are passed over without an error, so line breaks inside
        // the text do no harm.
        if (value == -2)
            continue;
        groupChars[filled] = c;
        group[filled++] = value;
        if (filled < 4)
            continue;
        filled = 0;
        // A '=' in the first or second place counts as all bits set and does not stop decoding.
        if (written == capacity)
            return -1;
        // Capacity is tested before and after the first two bytes. A padded last group therefore
        // needs one spare byte: "QQ==" yields one byte but fails with a capacity of 1.
        out[written++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
        if (written == capacity)
            return -1;
        // Padding in the third or fourth place ends the decoding; whatever follows in the input is
        // ignored.
        if (groupChars[2] == Char('='))
            return written;
        out[written++] = static_cast<unsigned char>(((group[1] << 4) | (group[2] >> 2)) & 0xFF);
        if (written == capacity)
            return -1;
        if (groupChars[3] == Char('='))
            return written;
        out[written++] = static_cast<unsigned char>(((group[2] << 6) | group[3]) & 0xFF);
    }
    // One to three characters left over without padding are dropped. Base64DecodeWidePadded exists
    // for input that lacks its padding.
    return written;
}

template <typename Char>
QByteArray LowBytesAbove32(const Char* in, qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(in[i]);
        // The test is on the full code, but only the low byte is kept, so wide text becomes one
        // byte per character.
        if (code > 32)
            out[kept++] = static_cast<char>(code & 0xFF);
    }
    bytes.truncate(kept);
    return bytes;
}

const char16_t* Utf16Units(const QString& text)
{
    // QChar is a 16-bit unit, so the string's storage can be read directly. The pointer is good
    // only while the string lives unmodified.
    return reinterpret_cast<const char16_t*>(text.constData());
}

const unsigned char* UnsignedBytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

qsizetype EncodedCapacity(qsizetype n, bool lineBreaks)
{
    // An upper bound that callers trim after encoding. For 54 bytes with breaks it gives 72 + 4 =
    // 76, of which 74 are used.
    return 4 * ((n + 2) / 3) + (lineBreaks ? 2 * (n / 54 + 1) : 0);
}

constexpr std::array<signed char, 256> MakeHexTable()
{
    std::array<signed char, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 10; ++i)
        table['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i) {
        table['A' + i] = static_cast<signed char>(10 + i);
        table['a' + i] = static_cast<signed char>(10 + i);
    }
    return table;
}
constexpr std::array<signed char, 256> kHexValue = MakeHexTable();

template <typename Char>
int HexOf(Char c)
{
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    return code < 256 ? kHexValue[code] : -1;
}

// Quoted-printable over either width; Out is QString or QByteArray, the result never longer than
// the input.
template <typename Char, typename Out>
Out DecodeQp(const Char* in, qsizetype n)
{
    Out result(n, Qt::Uninitialized);
    // Char must have the width of Out's elements. The output never overtakes the input, since each
    // step writes at most as many characters as it reads; the rest is cut off at the end.
    Char* const begin = reinterpret_cast<Char*>(result.data());
    Char* out = begin;
    const Char* p = in;
    const Char* const end = in + n;
    while (p < end) {
        const Char c = *p;
        if (c != Char('=')) {
            *out++ = c;
            ++p;
            continue;
        }
        // Tested before the three-character check, because this break is only two characters long
        // and may end the text.
        if (end - p >= 2 && p[1] == Char('\n')) {
            p += 2;  // soft line break of a text with bare LF line ends
            continue;
        }
        if (end - p < 3)
            break;  // '=' with fewer than two characters after it: dropped with them
        // The third character is skipped unseen, on the assumption that it is the line feed.
        if (p[1] == Char('\r')) {
            p += 3;  // soft line break
            continue;
        }
        const int high = HexOf(p[1]), low = HexOf(p[2]);
        // "=41" becomes the single character 0x41. In a QString the result is still one character
        // per byte, so a character set has to be applied afterwards.
        if ((high | low) >= 0) {
            *out++ = static_cast<Char>(high * 16 + low);
        } else {
            // An invalid escape is copied whole and its characters are not looked at again:
            // "=4=41" stays as it is.
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out += 3;
        }
        p += 3;
    }
    result.truncate(out - begin);
    return result;
}

bool IsBase64RunChar(char16_t c)
{
    // '=' is not part of a run, so in UTF-7 text it ends one and is kept as an ordinary character.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

qsizetype DecodeUtf8Chars(const char16_t* in, qsizetype n, char16_t* out, qsizetype capacity)
{
    // Each input unit holds one UTF-8 byte. On -1 the output may already be partly written, so
    // callers must discard it.
    qsizetype written = 0;
    qsizetype i = 0;
    // The bounds test comes first, so a sequence cut off by the end of the input fails instead of
    // reading past it.
    auto continuation = [&](qsizetype at) { return at < n && (in[at] & 0xC0) == 0x80 && in[at] < 0x100; };
    while (i < n) {
        const char16_t b = in[i];
        if (b < 0x80) {
            if (written >= capacity)
                return -1;
            out[written++] = b;
            ++i;
            continue;
        }
        // A unit above 0xFF can't be a byte, which means the text was not UTF-8 held in
        // characters.
        if (b > 0xFF)
            return -1;
        char32_t code;
        int length;
        if ((b & 0xE0) == 0xC0) {
            length = 2;
            code = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            code = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            code = b & 0x07;
        } else {
            // A continuation byte without a lead byte, or a value from 0xF8 up, makes the whole
            // input fail.
            return -1;
        }
        for (int k = 1; k < length; ++k) {
            if (!continuation(i + k))
                return -1;
            code = (code << 6) | (in[i + k] & 0x3F);
        }
        i += length;
        if (code >= 0x10000) {
            if (code > 0x10FFFF || capacity - written < 2)
                return -1;
            // Above 0xFFFF a surrogate pair is needed. 0x1F600 leaves 0xF600, which splits into
            // 0xD83D and 0xDE00.
            code -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            if (written >= capacity)
                return -1;
            out[written++] = static_cast<char16_t>(code);
        }
    }
    return written;
}

QString DecodeUtf8Fallback(const char16_t* chars, qsizetype n)
{
    const qsizetype capacity = 2 * n + 1024;
    std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[size_t(capacity)]);
    if (!buffer)
        return QString(reinterpret_cast<const QChar*>(chars), n);
    const qsizetype written = DecodeUtf8Chars(chars, n, buffer.get(), capacity);
    // Text that is not valid UTF-8 comes back unchanged, so a string already decoded to characters
    // above 0xFF passes through intact.
    if (written < 0)
        return QString(reinterpret_cast<const QChar*>(chars), n);
    return QString(reinterpret_cast<const QChar*>(buffer.get()), written);
}

}  // namespace

int Base64CharValue(char16_t c)
{
    // Gives 0 to 63 for the alphabet, -1 for '=' and -2 for other characters.
    return ValueOf(c);
}

qsizetype Base64Encode(const unsigned char* bytes, qsizetype n, char* out, bool lineBreaks)
{
    // The output size is not checked: the caller provides at least EncodedCapacity characters, and
    // no terminator is written.
    qsizetype written = 0;
    qsizetype i = 0;
    qsizetype sinceBreak = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned bits = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
        out[written++] = kAlphabet[bits >> 18];
        out[written++] = kAlphabet[(bits >> 12) & 0x3F];
        out[written++] = kAlphabet[(bits >> 6) & 0x3F];
        out[written++] = kAlphabet[bits & 0x3F];
        sinceBreak += 3;
        // 54 bytes make a line of 72 characters. The break follows each full line, even the last,
        // so input of exactly 54 bytes ends with one.
        if (lineBreaks && sinceBreak == 54) {
            out[written++] = '\r';
            out[written++] = '\n';
            sinceBreak = 0;
        }
    }
    if (i < n) {
        // One or two bytes remain, and missing bits count as zero. The single byte 0x41 becomes
        // "QQ==", while two bytes give three characters and one '='.
        const unsigned bits = (unsigned(bytes[i]) << 16) | (i + 1 < n ? unsigned(bytes[i + 1]) << 8 : 0u);
        out[written++] = kAlphabet[bits >> 18];
        out[written++] = kAlphabet[(bits >> 12) & 0x3F];
        out[written++] = i + 1 < n ? kAlphabet[(bits >> 6) & 0x3F] : '=';
        out[written++] = '=';
    }
    return written;
}

qsizetype Base64Decode(const unsigned char* bytes, qsizetype n, unsigned char* out, qsizetype capacity)
{
    return DecodeGroups(bytes, n, out, capacity);
}

qsizetype Base64DecodeWide(const char16_t* chars, qsizetype n, unsigned char* out, qsizetype capacity)
{
    return DecodeGroups(chars, n, out, capacity);
}

qsizetype Base64DecodeWidePadded(const char16_t* chars, qsizetype n, unsigned char* out, qsizetype capacity)
{
    if (n < 1)
        return 0;
    std::u16string padded(chars, size_t(n));
    // "QUI" gets one '=' and decodes to "AB"; a length divisible by four gets none. The count is
    // taken from n, so characters that the decoder skips would upset it.
    padded.append(size_t((4 - n % 4) % 4), u'=');
    return DecodeGroups(padded.data(), qsizetype(padded.size()), out, capacity);
}

namespace {

// The bytes of base64 text of either width; a null array, and ok false, when it does not decode.
template <typename Char>
QByteArray DecodeBase64Units(const Char* units, qsizetype n, bool* ok)
{
    const QByteArray input = LowBytesAbove32(units, n);
    QByteArray decoded(input.size(), Qt::Uninitialized);
    // The cleaned input's length is enough as capacity, since four characters give at most three
    // bytes.
    const qsizetype written = Base64Decode(UnsignedBytes(input), input.size(),
                                           reinterpret_cast<unsigned char*>(decoded.data()), input.size());
    if (ok)
        *ok = written >= 0;
    if (written < 0)
        return QByteArray();
    decoded.truncate(written);
    return decoded;
}

}  // namespace

QString DecodeBase64ToString(const QString& text, bool* ok)
{
    const QByteArray decoded = DecodeBase64Units(Utf16Units(text), text.size(), ok);
    // Latin-1 maps each byte to the character of the same code, so the string still holds bytes,
    // in the form that DecodeUtf8String expects.
    return decoded.isNull() ? QString() : QString::fromLatin1(decoded);
}

QByteArray DecodeBase64ToStringA(const QByteArray& bytes, bool* ok)
{
    return DecodeBase64Units(bytes.constData(), bytes.size(), ok);
}

std::unique_ptr<unsigned char[]> Base64DecodeToBuffer(const unsigned char* bytes, qsizetype n, qsizetype* outLength)
{
    // Cleared first, so every failure leaves a length of 0 beside the null pointer.
    if (outLength)
        *outLength = 0;
    const QByteArray input = LowBytesAbove32(reinterpret_cast<const char*>(bytes), n);
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[size_t(n) + 100]);
    if (!out)
        return nullptr;
    // The decoder is told n, not the larger allocation, so the extra bytes stay unwritten. The
    // caller owns the buffer and must go by outLength.
    const qsizetype written = Base64Decode(UnsignedBytes(input), input.size(), out.get(), n);
    if (written < 0)
        return nullptr;
    if (outLength)
        *outLength = written;
    return out;
}

std::unique_ptr<unsigned char[]> DecodeBase64TextToBuffer(const char16_t* chars, qsizetype n, qsizetype* outLength)
{
    // Narrowed to low bytes here; blanks and control characters are removed in the next function.
    QByteArray low(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        low[i] = static_cast<char>(chars[i] & 0xFF);
    return Base64DecodeToBuffer(UnsignedBytes(low), n, outLength);
}

std::unique_ptr<char16_t[]> DecodeBase64ToByteChars(const char16_t* chars, qsizetype n, qsizetype* outLength)
{
    if (outLength)
        *outLength = 0;
    const QByteArray input = LowBytesAbove32(chars, n);
    QByteArray decoded(input.size(), Qt::Uninitialized);
    const qsizetype written = Base64Decode(UnsignedBytes(input), input.size(),
                                           reinterpret_cast<unsigned char*>(decoded.data()), input.size());
    if (written < 0)
        return nullptr;
    std::unique_ptr<char16_t[]> out(new (std::nothrow) char16_t[size_t(written) + 1]);
    if (!out)
        return nullptr;
    for (qsizetype i = 0; i < written; ++i)
        out[i] = static_cast<unsigned char>(decoded[i]);
    if (outLength)
        *outLength = written;
    return out;
}

QString EncodeBase64ToString(const unsigned char* bytes, qsizetype n, bool lineBreaks)
{
    QByteArray encoded(EncodedCapacity(n, lineBreaks), Qt::Uninitialized);
    encoded.truncate(Base64Encode(bytes, n, encoded.data(), lineBreaks));
    return QString::fromLatin1(encoded);
}

QByteArray EncodeBase64A(const QByteArray& bytes, bool lineBreaks)
{
    QByteArray encoded(EncodedCapacity(bytes.size(), lineBreaks), Qt::Uninitialized);
    encoded.truncate(Base64Encode(UnsignedBytes(bytes), bytes.size(), encoded.data(), lineBreaks));
    return encoded;
}

QString EncodeBase64Text(const QString& text, bool lineBreaks)
{
    // What gets encoded is the byte form that MakeAnsiString returns, not the UTF-16 units of the
    // text.
    return QString::fromLatin1(EncodeBase64A(MakeAnsiString(text), lineBreaks));
}

QString DecodeQuotedPrintable(const QString& text)
{
    if (text.isEmpty())
        return text;
    return DecodeQp<char16_t, QString>(Utf16Units(text), text.size());
}

QByteArray DecodeQuotedPrintableA(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return bytes;
    return DecodeQp<char, QByteArray>(bytes.constData(), bytes.size());
}

qsizetype DecodeUtf7(const QString& text, char16_t* out, qsizetype capacity)
{
    const char16_t* in = Utf16Units(text);
    const qsizetype n = text.size();
    qsizetype pos = 0;
    qsizetype written = 0;
    auto copy = [&](qsizetype from, qsizetype count) {
        // Copies are cut to the remaining room, so plain text that doesn't fit is shortened
        // without an error.
        count = std::min(count, capacity - written);
        if (count > 0) {
            std::memcpy(out + written, in + from, size_t(count) * sizeof(char16_t));
            written += count;
        }
    };
    std::unique_ptr<unsigned char[]> bytes;
    while (true) {
        const qsizetype plus = text.indexOf(u'+', pos);
        // Ends the loop when no '+' is left or too little follows for a sequence; the rest is
        // copied after the loop.
        if (plus < 0 || n - pos < 2)
            break;
        copy(pos, plus - pos);
        pos = plus + 1;
        // "+-" is the escape for a plus sign itself.
        if (pos < n && in[pos] == u'-') {
            if (written < capacity)
                out[written++] = u'+';
            pos += 1;
            continue;
        }
        qsizetype end = pos;
        while (end < n && IsBase64RunChar(in[end]))
            ++end;
        if (end > pos) {
            // Room is counted in bytes, two for each free output unit, so a decoded run can't
            // write past capacity.
            const qsizetype room = (capacity - written) * 2;
            // Allocated at the first run and reused for later ones, as no run is longer than the
            // text.
            if (!bytes)
                bytes.reset(new (std::nothrow) unsigned char[size_t(n) + 4]);
            const qsizetype decoded
                = bytes ? Base64DecodeWidePadded(in + pos, end - pos, bytes.get(), std::min(room, n + 4)) : -1;
            // In "+AOQ-" the run "AOQ" decodes to the bytes 0x00 and 0xE4, which form the one
            // character 0xE4.
            if (decoded >= 0) {
                // The run carries big-endian UTF-16; an odd last byte is not a character.
                for (qsizetype k = 0; k + 1 < decoded; k += 2)
                    out[written++] = static_cast<char16_t>((bytes[k] << 8) | bytes[k + 1]);
            } else {
                // When decoding fails or memory is lacking, the run's own characters are kept,
                // without the plus.
                copy(pos, end - pos);
            }
        }
        pos = end;
        if (pos >= n)
            return written;
        // Only a '-' is swallowed as the end of a run; another character stays and is copied as
        // text in the next round.
        if (in[pos] == u'-')
            ++pos;
    }
    // A lone '+' at the very end starts nothing and is dropped.
    if (pos < n && !(n - pos == 1 && in[pos] == u'+'))
        copy(pos, n - pos);
    return written;
}

qsizetype DecodeUtf8(const QString& bytes, char16_t* out, qsizetype capacity)
{
    return DecodeUtf8Chars(Utf16Units(bytes), bytes.size(), out, capacity);
}

QString DecodeUtf7String(const QString& text)
{
    // Decoded text is never longer than its UTF-7 form, so the cutting in DecodeUtf7 doesn't occur
    // here.
    const qsizetype capacity = 2 * text.size() + 1024;
    std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[size_t(capacity)]);
    if (!buffer)
        return text;
    const qsizetype written = DecodeUtf7(text, buffer.get(), capacity);
    return QString(reinterpret_cast<const QChar*>(buffer.get()), written);
}

QString DecodeUtf8String(const QString& bytes)
{
    return DecodeUtf8Fallback(Utf16Units(bytes), bytes.size());
}

QString DecodeUtf8Buffer(const char16_t* chars, qsizetype n)
{
    return DecodeUtf8Fallback(chars, n);
}

QByteArray DecodeUtf8ToCodePage(const QString& bytes)
{
    std::unique_ptr<char16_t[]> buffer(new (std::nothrow) char16_t[size_t(bytes.size()) + 1]);
    // As many units as input bytes are enough: two or three bytes become one unit and four become
    // two.
    const qsizetype written
        = buffer ? DecodeUtf8Chars(Utf16Units(bytes), bytes.size(), buffer.get(), bytes.size()) : -1;
    if (written < 0) {
        // Input that isn't UTF-8 is taken as bytes already in their final form and returned by its
        // low bytes.
        QByteArray raw(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            raw[i] = static_cast<char>(bytes.at(i).unicode() & 0xFF);
        return raw;
    }
    return MakeAnsiString(QString(reinterpret_cast<const QChar*>(buffer.get()), written));
}

void SwapBytePairs(unsigned char* bytes, qsizetype n)
{
    // Works in place, turning UTF-16 from one byte order to the other; an odd last byte stays
    // where it is.
    for (qsizetype i = 0; i + 1 < n; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}
