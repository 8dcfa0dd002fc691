/*
 * Converts a data fork to BinHex text and back. The encoder builds the whole binary stream
 * (header, data, empty resource fork, each with its CRC), run-length encodes it, maps it to
 * six-bit characters and breaks these into lines. The decoder undoes the same layers on demand:
 * BinHexDecode asks a BinHexReader for bytes, which expands runs over groups of four characters.
 * The order of reads in BinHexDecode must therefore mirror the order of appends in BinHexEncode.
 */
#include "mail/binhex.h"

#include "foundation/mailer_settings.h"
#include "platform/code_page_932.h"

#include <array>
#include <new>

namespace {

// The index of a character is its six-bit value; the encoder indexes this string and the decode
// table is its inverse, so the two cannot drift apart.
constexpr char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
constexpr QByteArrayView kBanner = "(This file must be converted with BinHex 4.0)\r\n";
// Only the start of the banner is required when decoding, so texts with a different wording after
// it are accepted.
constexpr QByteArrayView kMarker = "(This file";
constexpr unsigned char kRunMarker = 0x90;
constexpr qsizetype kMaxNameBytes = 60;
constexpr int kFirstLineChars = 63;  // the ":" makes the first line 64 characters long
constexpr int kLineChars = 64;

// Entry i is the CRC register after the byte i has been shifted through it from the top. For i =
// 1, seven shifts bring 0x0100 to 0x8000, and the eighth drops that bit and leaves 0x1021.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[i] = crc;
    }
    return table;
}
constexpr std::array<quint16, 256> kCrcTable = makeCrcTable();

// Characters outside the alphabet hold -1. The table covers codes below 128 only, so a caller has
// to check the range before indexing.
constexpr std::array<signed char, 128> makeDecodeTable()
{
    std::array<signed char, 128> table{};
    for (auto& v : table)
        v = -1;
    // Stops at 64 to leave out the string's closing NUL, which would otherwise be entered as a
    // valid character.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr std::array<signed char, 128> kDecodeTable = makeDecodeTable();

void appendBigEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Run-length form of the stream: 0x90 travels as 0x90 0x00, a run of 3 to 255 equal bytes as the
// byte, 0x90 and the count; runs of 0x90 are not compressed.
QByteArray runLengthEncode(const QByteArray& stream)
{
    QByteArray out;
    out.reserve(stream.size() + stream.size() / 8 + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(stream.constData());
    const qsizetype n = stream.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        // The marker is escaped one at a time and skips the run search, so 90 90 becomes 90 00 90
        // 00.
        if (b == kRunMarker) {
            out.append(char(kRunMarker));
            out.append('\0');
            ++i;
            continue;
        }
        // The count has to fit one byte, so longer runs are split: 300 bytes of 0x41 become 41 90
        // FF 41 90 2D, that is 255 + 45.
        qsizetype run = 1;
        while (i + run < n && run < 255 && p[i + run] == b)
            ++run;
        out.append(char(b));
        // The count is the full length of the run, including the byte just written. A pair is
        // cheaper written out, so its second byte is left to the next pass.
        if (run >= 3) {
            out.append(char(kRunMarker));
            out.append(char(run));
            i += run;
        } else {
            ++i;
        }
    }
    return out;
}

// Three bytes become four characters. A tail of one or two bytes becomes two or three characters
// without padding; the decoder finds the tail's size from the number of characters.
QByteArray sixBitText(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 group = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8) | p[i + 2];
        out.append(kAlphabet[(group >> 18) & 63]);
        out.append(kAlphabet[(group >> 12) & 63]);
        out.append(kAlphabet[(group >> 6) & 63]);
        out.append(kAlphabet[group & 63]);
    }
    if (n - i == 1) {
        out.append(kAlphabet[p[i] >> 2]);
        out.append(kAlphabet[(p[i] & 3) << 4]);
    } else if (n - i == 2) {
        const quint32 group = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8);
        out.append(kAlphabet[(group >> 18) & 63]);
        out.append(kAlphabet[(group >> 12) & 63]);
        out.append(kAlphabet[(group >> 6) & 63]);
    }
    return out;
}

// The decoder's progress through one text: the position, the six-bit group, the pending run and
// the last byte. One per call, never shared.
class BinHexReader {
public:
    // Keeps a pointer to the text, not a copy, so the text must outlive the reader. start is the
    // first position after the opening ":".
    BinHexReader(const unsigned char* text, qsizetype length, qsizetype start)
        : text_(text), length_(length), position_(start)
    {}

    // The next byte of the stream after six-bit and run-length decoding; false at its end.
    bool next(unsigned char* byte)
    {
        if (repeat_ > 0) {
            --repeat_;
            *byte = last_;
            return true;
        }
        // Loops only for a count of 1, which yields nothing and needs a further byte from the
        // text.
        for (;;) {
            unsigned char b;
            if (!nextRaw(&b))
                return false;
            if (b != kRunMarker) {
                last_ = b;
                *byte = b;
                return true;
            }
            unsigned char count;
            if (!nextRaw(&count))
                return false;
            if (count == 0) {
                // The literal 0x90 also becomes the last byte, so a marker after it repeats 0x90.
                last_ = kRunMarker;
                *byte = kRunMarker;
                return true;
            }
            // The byte before the marker occurs count times in all; it has been given once
            // already, so a count of 1 adds nothing.
            if (count > 1) {
                // One occurrence was given before the marker and one is returned now. For 41 90 05
                // this leaves 3, which makes five in all.
                repeat_ = count - 2;
                *byte = last_;
                return true;
            }
        }
    }

    // Succeeds only with all n bytes. When the stream ends early, crc is unchanged but out may be
    // partly filled.
    bool read(unsigned char* out, qsizetype n, quint16* crc)
    {
        for (qsizetype i = 0; i < n; ++i) {
            if (!next(out + i))
                return false;
        }
        *crc = BinHexCrc(out, n, *crc);
        return true;
    }

private:
    // The next byte of the six-bit text.
    bool nextRaw(unsigned char* byte)
    {
        if (groupLeft_ == 0 && !fillGroup())
            return false;
        *byte = group_[groupSize_ - groupLeft_];
        --groupLeft_;
        return true;
    }

    // Collects up to four characters across line breaks and unpacks them into one byte fewer: 4
    // give 3, 3 give 2, 2 give 1. A short group can only be the last.
    bool fillGroup()
    {
        if (ended_)
            return false;
        int values[4];
        int count = 0;
        while (count < 4 && position_ < length_) {
            const unsigned char c = text_[position_];
            if (c == '\r' || c == '\n') {
                ++position_;
                continue;
            }
            // The range tests come before the table lookup and keep the index inside its 128
            // entries. A foreign character ends the data just as the closing ":" does.
            if (c == ':' || c < 32 || c >= 128 || kDecodeTable[c] < 0) {
                ended_ = true;
                break;
            }
            values[count++] = kDecodeTable[c];
            ++position_;
        }
        if (position_ >= length_)
            ended_ = true;
        // A single leftover character carries six bits, which is not enough for a byte.
        if (count < 2)
            return false;
        quint32 bits = 0;
        // Missing characters count as zero bits, so the bytes of a short group sit at the same
        // positions as in a full one.
        for (int i = 0; i < 4; ++i)
            bits = (bits << 6) | quint32(i < count ? values[i] : 0);
        group_[0] = (bits >> 16) & 0xFF;
        group_[1] = (bits >> 8) & 0xFF;
        group_[2] = bits & 0xFF;
        groupSize_ = count - 1;
        groupLeft_ = groupSize_;
        return true;
    }

    const unsigned char* text_;
    qsizetype length_;
    qsizetype position_;
    bool ended_ = false;
    unsigned char group_[3] = {};
    int groupSize_ = 0;
    int groupLeft_ = 0;
    int repeat_ = 0;
    unsigned char last_ = 0;
};

quint32 bigEndian32(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

}  // namespace

// Each byte is folded in at the top of the register, which makes the two closing zero bytes
// unnecessary. Passing the previous result as crc continues a sum, as BinHexDecode does for its
// header; no bytes at all return crc unchanged.
quint16 BinHexCrc(const unsigned char* bytes, qsizetype n, quint16 crc)
{
    for (qsizetype i = 0; i < n; ++i)
        crc = quint16((crc << 8) ^ kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

QByteArray BinHexEncode(const char* data, qsizetype length, const QString& name)
{
    // The header stores the length in four bytes, which sets the upper limit.
    if (data == nullptr || length <= 0 || length > 0xFFFFFFFFLL)
        return {};
    try {
        const QByteArray nameBytes = platform::StringToCp932Bytes(name).left(kMaxNameBytes);
        QByteArray stream;
        // 26 is the fixed part: 22 bytes of header with the name's length byte and the CRC, plus
        // two bytes of CRC for each fork.
        stream.reserve(nameBytes.size() + 26 + length);
        stream.append(char(nameBytes.size()));
        stream.append(nameBytes);
        stream.append('\0');            // version
        stream.append("????");          // file type
        stream.append("????");          // creator
        appendBigEndian(stream, 0, 2);  // Finder flags
        appendBigEndian(stream, quint32(length), 4);
        appendBigEndian(stream, 0, 4);  // resource fork length
        // The sum covers everything in the stream so far, starting with the name's length byte, so
        // it has to be taken before the data is appended.
        appendBigEndian(stream, BinHexCrc(reinterpret_cast<const unsigned char*>(stream.constData()), stream.size()),
                        2);
        stream.append(data, length);
        appendBigEndian(stream, BinHexCrc(reinterpret_cast<const unsigned char*>(data), length), 2);
        // The empty resource fork still has its CRC; readers that check it expect the two bytes.
        appendBigEndian(stream, 0, 2);

        const QByteArray text = sixBitText(runLengthEncode(stream));
        QByteArray out;
        out.reserve(kBanner.size() + text.size() + text.size() / kLineChars * 2 + 8);
        out.append(kBanner);
        out.append(':');
        qsizetype lineLeft = kFirstLineChars;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype take = qMin(lineLeft, text.size() - i);
            out.append(text.constData() + i, take);
            i += take;
            lineLeft -= take;
            // The break is written as soon as a line is full. A text of exactly 63 characters
            // therefore puts the closing ":" on a line of its own.
            if (lineLeft == 0) {
                out.append("\r\n");
                lineLeft = kLineChars;
            }
        }
        out.append(":\r\n");
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::unique_ptr<char[]> BinHexDecode(const char* text, qsizetype length, qsizetype* outLength)
{
    *outLength = 0;
    if (text == nullptr || length <= 0)
        return nullptr;
    const QByteArrayView view(text, length);
    if (!view.contains(kMarker))
        return nullptr;
    const qsizetype colon = view.indexOf(':');
    if (colon < 0 || colon + 1 >= length)
        return nullptr;

    BinHexReader reader(reinterpret_cast<const unsigned char*>(text), length, colon + 1);
    unsigned char header[64 + 22];
    quint16 crc = 0;
    // The length byte is read alone because it decides how long the rest of the header is; crc
    // runs on across both reads.
    if (!reader.read(header, 1, &crc))
        return nullptr;
    const qsizetype nameLength = header[0];
    // Name, version, type, creator, flags, data length and resource length.
    if (nameLength > 63 || !reader.read(header + 1, nameLength + 19, &crc))
        return nullptr;
    unsigned char crcBytes[2];
    // The stored CRC bytes are not part of the sum they are compared with, so their own CRC goes
    // into a throwaway.
    quint16 ignored = 0;
    if (!reader.read(crcBytes, 2, &ignored) || crc != ((quint16(crcBytes[0]) << 8) | crcBytes[1]))
        return nullptr;
    // Past the name lie version (1), type (4), creator (4) and flags (2), 11 bytes in all. With a
    // name of 5 bytes the length starts at index 17.
    const quint32 dataLength = bigEndian32(header + 1 + nameLength + 11);
    // Checked before the allocation, since the length is whatever the text claims.
    if (qint64(dataLength) > qint64(MaxReceiveMailLen))
        return nullptr;

    // The extra 100 bytes are not initialized; only the first dataLength bytes hold data.
    std::unique_ptr<char[]> data(new (std::nothrow) char[dataLength + 100]);
    if (!data)
        return nullptr;
    crc = 0;
    auto* out = reinterpret_cast<unsigned char*>(data.get());
    if (!reader.read(out, dataLength, &crc))
        return nullptr;
    // Decoding stops after this check, so a damaged or absent resource fork does not matter. The
    // length is set only now and stays 0 on every failure.
    if (!reader.read(crcBytes, 2, &ignored) || crc != ((quint16(crcBytes[0]) << 8) | crcBytes[1]))
        return nullptr;
    *outLength = dataLength;
    return data;
}

std::unique_ptr<char[]> BinHexDecodeWide(const QString& text, qsizetype* outLength)
{
    const QByteArray bytes = platform::StringToCp932Bytes(text);
    return BinHexDecode(bytes.constData(), bytes.size(), outLength);
}
