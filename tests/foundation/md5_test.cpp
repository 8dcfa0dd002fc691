#include "foundation/md5.h"
#include "text_printers.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

QByteArray DigestHex(const std::string& input)
{
    MD5Context context;
    MD5Init(context);
    MD5Update(context, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    unsigned char digest[16];
    MD5Final(digest, context);
    return QByteArray(reinterpret_cast<const char*>(digest), 16).toHex();
}

}  // namespace

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesTheRfc1321TestSuite)
{
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigestHex(c.input), QByteArray(c.digest)) << c.input;
        EXPECT_EQ(Md5HexA(QByteArray(c.input)), QByteArray(c.digest)) << c.input;
    }
}

TEST(Md5, UnevenPiecesGiveTheDigestOfOneCall)
{
    const std::string million(1000000, 'a');
    MD5Context context;
    MD5Init(context);
    size_t offset = 0;
    for (size_t piece = 1; offset < million.size(); piece = piece * 7 % 131 + 1) {
        const size_t length = std::min(piece, million.size() - offset);
        MD5Update(context, reinterpret_cast<const unsigned char*>(million.data()) + offset, length);
        offset += length;
    }
    unsigned char digest[16];
    MD5Final(digest, context);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex(), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(DigestHex(million), "7707d6ae4e027c70eea2a935c2296f21");

    const MD5Context zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0) << "the context is cleared";
}

// The scrambler's stored passwords were made from the first n bytes of the UTF-16 storage.
TEST(Md5, Md5HexHashesOnlyTheFirstHalfOfTheUtf16Bytes)
{
    EXPECT_EQ(Md5Hex("ab"), "4144e195f46de78a3623da7364d04f11");    // bytes 'a', 0
    EXPECT_EQ(Md5Hex("abcd"), "aa3a791e273bce9cf4a2a7caa9028b36");  // 'a', 0, 'b', 0
    EXPECT_EQ(Md5Hex("パス"), "02d321ee4ed0f7e44672992333deef72");  // low, high byte of パ
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
}

// The inputs of RFC 1939's APOP example. The digest printed there does not belong to those
// inputs (a known erratum); the expected value is Python's hashlib.md5 of the same bytes. A
// Japanese password is hashed in Shift_JIS.
TEST(Md5, ApopDigestOfTheAnsiText)
{
    EXPECT_EQ(Md5HexOfAnsi("<1896.697170952@dbc.mit.edu>tanstaaf"), "b8282ceea143d14e379abefc8fb0eb8a");
    EXPECT_EQ(Md5HexOfAnsi("<1.2@x>パス"), "57cdd049e43aff7af070422a044d8c43");
}

// RFC 2104's and RFC 2202's vectors, and RFC 2195's CRAM-MD5 example.
TEST(Md5, HmacMd5MatchesThePublishedVectors)
{
    EXPECT_EQ(HmacMd5(QByteArray(16, '\x0b'), "Hi There"), "9294727a3638bb1c13f48ef8158bfc9d");
    EXPECT_EQ(HmacMd5("Jefe", "what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(HmacMd5(QByteArray(16, '\xaa'), QByteArray(50, '\xdd')), "56be34521d144c88dbb8c733f0e8b3f6");
    EXPECT_EQ(HmacMd5(QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");

    EXPECT_EQ(HmacMd5Text("Jefe", "what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(HmacMd5Text("tanstaaftanstaaf", "<1896.697170952@postoffice.reston.mci.net>"),
              "b913a602c7eda7a495b4e6e7334d3890");
    EXPECT_EQ(HmacMd5Text("秘密", "<1.2@x>"), "d2257c544776191626ff4a01e7ddbb2c");
}
