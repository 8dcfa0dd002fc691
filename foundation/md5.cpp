/*
 * Computes MD5 and HMAC-MD5 digests and returns them as 32 lowercase hex characters. A context
 * carries the bit count, the four state words and a partly filled 64-byte block between calls, so
 * a message can arrive in pieces of any size. The order is MD5Init, then any number of MD5Update
 * calls, then MD5Final, which zeroes the context. The QString functions differ in how they turn
 * text into octets, so the same text can give different digests.
 */
#include "foundation/md5.h"

#include "foundation/char_classes.h"

#include <cstring>

namespace {

// Per-round shift amounts and the sine-table constants of RFC 1321.
constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie in 1..31, because a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t RotateLeft(uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

// Builds little-endian words byte by byte, so neither the host's byte order nor the alignment of
// the input matters.
void Decode(uint32_t* output, const unsigned char* input, size_t words)
{
    for (size_t i = 0; i < words; ++i)
        output[i] = uint32_t(input[4 * i]) | (uint32_t(input[4 * i + 1]) << 8) | (uint32_t(input[4 * i + 2]) << 16)
                    | (uint32_t(input[4 * i + 3]) << 24);
}

void Encode(unsigned char* output, const uint32_t* input, size_t words)
{
    for (size_t i = 0; i < words; ++i) {
        output[4 * i] = static_cast<unsigned char>(input[i]);
        output[4 * i + 1] = static_cast<unsigned char>(input[i] >> 8);
        output[4 * i + 2] = static_cast<unsigned char>(input[i] >> 16);
        output[4 * i + 3] = static_cast<unsigned char>(input[i] >> 24);
    }
}

void Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t x[16];
    Decode(x, block, 16);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned round = i / 16;
        uint32_t f;
        unsigned k;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // The odd multipliers make each round use all 16 words once, in a different order: i =
            // 16, 17 picks words 1, 6.
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const uint32_t rotated = RotateLeft(a + f + x[k] + kSine[i], kShift[round][i % 4]);
        // The order matters: each variable is read before it is overwritten, and b, already copied
        // to c, is changed last.
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}

// Writes exactly 32 characters without a terminator, so callers must pass the length on.
void ToHex(const unsigned char digest[16], char out[32])
{
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
}

void Digest(const unsigned char* bytes, size_t length, unsigned char digest[16])
{
    MD5Context context;
    MD5Init(context);
    MD5Update(context, bytes, length);
    MD5Final(digest, context);
}

QByteArray HexOfDigest(const unsigned char* bytes, size_t length)
{
    unsigned char digest[16];
    Digest(bytes, length, digest);
    char hex[32];
    ToHex(digest, hex);
    return QByteArray(hex, 32);
}

const unsigned char* OctetsOf(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

}  // namespace

void MD5Init(MD5Context& context)
{
    context.count[0] = context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void MD5Update(MD5Context& context, const unsigned char* input, size_t length)
{
    // Bytes already waiting in the buffer: after 70 bytes the count is 560 bits, which gives index
    // 6.
    size_t index = (context.count[0] >> 3) & 0x3F;
    // Joining both halves carries an overflow of the low word into the high one.
    const uint64_t bits = (uint64_t(context.count[1]) << 32 | context.count[0]) + uint64_t(length) * 8;
    context.count[0] = static_cast<uint32_t>(bits);
    context.count[1] = static_cast<uint32_t>(bits >> 32);

    const size_t partLength = 64 - index;
    size_t i = 0;
    // Tops up the waiting block first, then hashes whole blocks straight from the input. With
    // index 6 and length 130, 58 bytes complete the buffer, 64 are hashed directly and 8 are kept.
    if (length >= partLength) {
        std::memcpy(&context.buffer[index], input, partLength);
        Transform(context.state, context.buffer);
        for (i = partLength; i + 63 < length; i += 64)
            Transform(context.state, &input[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&context.buffer[index], &input[i], length - i);
}

void MD5Final(unsigned char digest[16], MD5Context& context)
{
    unsigned char bits[8];
    // The length must be taken before padding, since MD5Update counts the padding too.
    Encode(bits, context.count, 2);
    static const unsigned char kPadding[64] = {0x80};
    const size_t index = (context.count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. At least one byte is added:
    // index 55 gives 1, index 56 gives 64, the size of kPadding.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bits, 8);
    Encode(digest, context.state, 4);
    std::memset(&context, 0, sizeof context);
}

QString Md5Hex(const QString& text)
{
    // n bytes of the 2n-byte UTF-16 storage: see the header.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    // Each character gives its low byte, then its high byte, until n bytes are filled: "abcd"
    // hashes 61 00 62 00, and "abc" hashes 61 00 62.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i / 2).unicode();
        bytes[i] = static_cast<char>(i % 2 == 0 ? unit & 0xFF : unit >> 8);
    }
    return QString::fromLatin1(HexOfDigest(OctetsOf(bytes), size_t(bytes.size())));
}

QByteArray Md5HexA(const QByteArray& bytes)
{
    return HexOfDigest(OctetsOf(bytes), size_t(bytes.size()));
}

QString Md5HexOfAnsi(const QString& text)
{
    return QString::fromLatin1(Md5HexA(MakeAnsiString(text)));
}

QByteArray HmacMd5(const QByteArray& key, const QByteArray& data)
{
    // A key over 64 bytes is replaced by its 16-byte digest; shorter keys keep the zero fill
    // behind them.
    unsigned char keyBlock[64] = {};
    if (key.size() > 64)
        Digest(OctetsOf(key), size_t(key.size()), keyBlock);
    else
        std::memcpy(keyBlock, key.constData(), size_t(key.size()));

    unsigned char innerPad[64], outerPad[64];
    for (int i = 0; i < 64; ++i) {
        innerPad[i] = keyBlock[i] ^ 0x36;
        outerPad[i] = keyBlock[i] ^ 0x5C;
    }
    unsigned char innerDigest[16], digest[16];
    MD5Context context;
    MD5Init(context);
    MD5Update(context, innerPad, 64);
    MD5Update(context, OctetsOf(data), size_t(data.size()));
    MD5Final(innerDigest, context);
    // MD5Final has zeroed the context, so the outer pass needs fresh starting values.
    MD5Init(context);
    MD5Update(context, outerPad, 64);
    MD5Update(context, innerDigest, 16);
    MD5Final(digest, context);
    char hex[32];
    ToHex(digest, hex);
    return QByteArray(hex, 32);
}

// The key goes through MakeAnsiString, but the data keeps only the low byte of each UTF-16 unit:
// U+0141 is hashed as 0x41.
QString HmacMd5Text(const QString& key, const QString& data)
{
    QByteArray dataBytes(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        dataBytes[i] = static_cast<char>(data.at(i).unicode() & 0xFF);
    return QString::fromLatin1(HmacMd5(MakeAnsiString(key), dataBytes));
}
