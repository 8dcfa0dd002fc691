/*
 * Checks the Base64, quoted-printable, UTF-7 and UTF-8 decoders, the Base64 encoders and a
 * byte-swapping helper, mostly through tables of input and expected output. Undecoded bytes often
 * travel in a string with one byte per character, which ByteChars builds. The functions that write
 * into a caller's buffer return a count, and the Base64 and UTF-8 ones report failure as -1. The
 * string wrappers have no such count, so the UTF-8 ones hand back the input bytes when decoding
 * fails.
 */
#include "foundation/base64_utf.h"
#include "text_printers.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Bytes held one per character, as undecoded message text travels.
QString ByteChars(const QByteArray& bytes)
{
    // Latin-1 maps each byte 0x00 to 0xFF to the character of the same number, so nothing is lost.
    // Reading the bytes as UTF-8 here would already decode the sequences under test.
    return QString::fromLatin1(bytes);
}

QByteArray Decode(const QByteArray& input, qsizetype capacity, qsizetype* result)
{
    // At least one byte is allocated so that a capacity of 0 still comes with a real buffer. The
    // decoder is told the true capacity.
    QByteArray out(std::max<qsizetype>(capacity, 1), '\0');
    *result = Base64Decode(reinterpret_cast<const unsigned char*>(input.constData()), input.size(),
                           reinterpret_cast<unsigned char*>(out.data()), capacity);
    // A result of -1 is raised to 0 here, so a failed call yields an empty array while the caller
    // still sees -1 in result.
    return out.left(std::max<qsizetype>(*result, 0));
}

}  // namespace

TEST(Base64, CharValues)
{
    EXPECT_EQ(Base64CharValue('A'), 0);
    EXPECT_EQ(Base64CharValue('z'), 51);
    EXPECT_EQ(Base64CharValue('9'), 61);
    EXPECT_EQ(Base64CharValue('+'), 62);
    EXPECT_EQ(Base64CharValue('/'), 63);
    // Padding has a value of its own, apart from the -2 for characters outside the alphabet, so a
    // decoder can stop at the one and skip the other.
    EXPECT_EQ(Base64CharValue('='), -1);
    // The low byte of 0x141 is 0x41, the letter A, so this value fails if the character is cut to
    // 8 bits before the lookup.
    for (char16_t c : {u'-', u'\r', u' ', u'\0', u'\x80', u'\xff', u'あ', char16_t(0x141)})
        EXPECT_EQ(Base64CharValue(c), -2) << int(c);
}

// Expected encodings from Python's base64 module.
TEST(Base64, EncodeWithAndWithoutLineBreaks)
{
    EXPECT_EQ(EncodeBase64A("abc", false), "YWJj");
    EXPECT_EQ(EncodeBase64A("a", false), "YQ==");
    EXPECT_EQ(EncodeBase64A("ab", false), "YWI=");
    EXPECT_EQ(EncodeBase64A("", true), "");

    // 54 bytes fill exactly one output line: 54 / 3 * 4 = 72 characters.
    QByteArray bytes54;
    for (int i = 0; i < 54; ++i)
        bytes54.append(char(i));
    const QByteArray line = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1";
    ASSERT_EQ(line.size(), 72);
    // A full line gets its CR LF even when nothing follows it. In the next case the short last
    // group "YWJj" gets none.
    EXPECT_EQ(EncodeBase64A(bytes54, true), line + "\r\n");
    EXPECT_EQ(EncodeBase64A(bytes54 + bytes54 + "abc", true), line + "\r\n" + line + "\r\nYWJj");
    EXPECT_EQ(EncodeBase64A(bytes54, false), line);

    EXPECT_EQ(EncodeBase64ToString(reinterpret_cast<const unsigned char*>("\xff\xfe"), 2, false), "//4=");
    // The text is turned into Shift_JIS before encoding: the first group "k/qW" stands for the
    // bytes 93 FA 96, and 93 FA is 日.
    EXPECT_EQ(EncodeBase64Text("日本語テキスト", false), "k/qWe4zqg2WDTINYg2c=");
}

TEST(Base64, DecodeTable)
{
    // Padding in the first two places does not end the decoding; its value -1 goes into the bit
    // arithmetic. "Y=Jj" has the values 24, -1, 9 and 35, so the bytes are (24 << 2) | (-1 >> 4) =
    // FF, the low byte of (-1 << 4) | (9 >> 2) = F2, and the low byte of (9 << 6) | 35 = 63.
    const struct {
        const char* name;
        QByteArray input;
        QByteArray expected;
    } cases[] = {
        {"plain", "YWJj", "abc"},
        {"line breaks and blanks are skipped", "YW\r\nJj ZGVm\r\n", "abcdef"},
        {"one padding", "YWI=", "ab"},
        {"two padding", "YQ==", "a"},
        {"stops at padding", "YQ==YWJj", "a"},
        {"incomplete group dropped", "YWJjZA", "abc"},
        {"junk only", "!!!!*", ""},
        {"padding in second place counts as all bits", "Y=Jj", "\xff\xf2\x63"},
        {"padding in first place", "=WJj", "\xfd\x62\x63"},
        {"high bytes are outside the alphabet", "Y\xc3\x81WJj", "abc"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        qsizetype result = 0;
        // The output is never longer than the input, so this capacity keeps the overflow rule out
        // of these cases.
        const QByteArray out = Decode(c.input, c.input.size() + 4, &result);
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(result, c.expected.size()) << c.name;
    }
}

TEST(Base64, DecodeReportsCapacityOverflow)
{
    qsizetype result = 0;
    Decode("YWJj", 2, &result);
    EXPECT_EQ(result, -1);
    Decode("YWJj", 3, &result);
    EXPECT_EQ(result, 3) << "the last byte of a group may fill the capacity";
    Decode("YWJjYWJj", 3, &result);
    // The first group fits exactly, but the call still returns -1 and not the 3 bytes already
    // decoded.
    EXPECT_EQ(result, -1);
    Decode("YQ==", 1, &result);
    EXPECT_EQ(result, -1) << "the capacity test comes before the padding test";
    Decode("YWJj", 0, &result);
    EXPECT_EQ(result, -1);
}

TEST(Base64, WideDecodersAndWrappers)
{
    const std::u16string wide = u"YWJj";
    unsigned char out[8];
    EXPECT_EQ(Base64DecodeWide(wide.data(), 4, out, 8), 3);
    // This variant accepts text whose "=" signs were left off. Base64Decode drops such an
    // incomplete group, as "YWJjZA" giving "abc" shows above.
    EXPECT_EQ(Base64DecodeWidePadded(u"YWI", 3, out, 8), 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), 2), "ab");
    EXPECT_EQ(Base64DecodeWidePadded(u"YQ", 2, out, 8), 1);
    // A character above 0xFF is outside the alphabet for the decoder itself.
    EXPECT_EQ(Base64DecodeWide(u"YWJ\u0141j", 5, out, 8), 3);

    bool ok = false;
    // The result is the UTF-8 bytes of 日本, one per character. Turning them into text is a separate
    // step.
    EXPECT_EQ(DecodeBase64ToString("5pel\r\n5pys", &ok), ByteChars("\xe6\x97\xa5\xe6\x9c\xac"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(DecodeBase64ToStringA(" YWJj\t", &ok), "abc");
    EXPECT_TRUE(ok);

    qsizetype length = -1;
    auto buffer = Base64DecodeToBuffer(reinterpret_cast<const unsigned char*>("YW Jj"), 5, &length);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer.get()), length), "abc");

    // The low 8 bits of each character: U+0159 reads as 'Y'.
    buffer = DecodeBase64TextToBuffer(u"\u0159WJj", 4, &length);
    // The input is narrowed before decoding here, while Base64DecodeWide above skips U+0141, so
    // the two treat characters above 0xFF differently.
    ASSERT_TRUE(buffer);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer.get()), length), "abc");

    auto chars = DecodeBase64ToByteChars(u"//4=", 4, &length);
    ASSERT_TRUE(chars);
    ASSERT_EQ(length, 2);
    // Bytes from 0x80 up must be widened without their sign, or this would read 0xFFFF.
    EXPECT_EQ(chars[0], 0xFF);
    EXPECT_EQ(chars[1], 0xFE);
}

TEST(QuotedPrintable, DecodeTable)
{
    // An "=" that starts neither an escape nor a soft line break stays when at least two
    // characters follow it and is dropped when fewer do. "=XY=4" shows both: the first stays, and
    // the last goes together with its "4".
    const struct {
        const char* name;
        QByteArray input;
        QByteArray expected;
    } cases[] = {
        {"escape", "a=3Db", "a=b"},
        {"lower-case digits", "=e3=81=82", "\xe3\x81\x82"},
        {"soft line break", "abc=\r\ndef", "abcdef"},
        {"invalid escape stays", "=XY=4", "=XY"},
        {"one invalid digit stays", "=4G!", "=4G!"},
        {"equals at the end dropped", "ab=", "ab"},
        {"equals and one character at the end dropped", "ab=4", "ab"},
        {"soft line break after a bare LF", "abc=\ndef", "abcdef"},
        {"soft line break after a bare LF at the end", "ab=\n", "ab"},
        {"blank before the line end is no soft break", "a= \r\nb", "a= \r\nb"},
        {"nothing to do", "plain text\r\n", "plain text\r\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeQuotedPrintableA(c.input), c.expected) << c.name;
        EXPECT_EQ(DecodeQuotedPrintable(ByteChars(c.input)), ByteChars(c.expected)) << c.name;
    }
}

// Texts written with LF line ends decode as their CR LF twins do (expected values from Python's
// quopri module).
TEST(QuotedPrintable, LfLineEndsDecodeAsCrLfOnes)
{
    const struct {
        const char* name;
        QByteArray crlfInput;
        QByteArray crlfExpected;
    } cases[] = {
        {"soft break joins a UTF-8 word", "=E3=81=93=E3=82=93=\r\n=E3=81=AB=E3=81=A1=E3=81=AF\r\n",
         "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\r\n"},
        {"escape, soft break, empty line", "a=3D\r\nb=\r\n\r\nc", "a=\r\nb\r\nc"},
        {"soft break at the very end", "tail=\r\n", "tail"},
        {"hard line ends only", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
    };
    for (const auto& c : cases) {
        QByteArray lfInput = c.crlfInput;
        QByteArray lfExpected = c.crlfExpected;
        // Input and expectation are changed alike, so the comparison also proves that hard line
        // ends pass through unconverted.
        lfInput.replace("\r\n", "\n");
        lfExpected.replace("\r\n", "\n");
        EXPECT_EQ(DecodeQuotedPrintableA(c.crlfInput), c.crlfExpected) << c.name;
        EXPECT_EQ(DecodeQuotedPrintableA(lfInput), lfExpected) << c.name;
        EXPECT_EQ(DecodeQuotedPrintable(ByteChars(lfInput)), ByteChars(lfExpected)) << c.name;
    }
}

// Expected values from Python's utf-7 codec.
TEST(Utf7, DecodeTable)
{
    // A run between "+" and "-" is Base64 of big-endian UTF-16: "AGEAYgBj" gives 00 61 00 62 00
    // 63, which is "abc". The closing minus is swallowed, while any other character that ends a
    // run is kept.
    const struct {
        const char* name;
        QString input;
        QString expected;
    } cases[] = {
        {"plus minus", "1 +- 1", "1 + 1"},
        {"run with minus", "Hi+AGEAYgBj-", "Hiabc"},
        {"Japanese", "+ZeVnLA-", "日本"},
        {"run ends without minus", "A+ImIDkQ.", u"A\u2262\u0391."_s},
        {"run to the end", "x+AH4", "x~"},
        {"no plus", "plain", "plain"},
        {"plus last", "abc+", "abc"},
        {"lone plus", "+", ""},
        {"odd byte count drops the half character", "+AGE-z", "az"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUtf7String(c.input), c.expected) << c.name;

    // The full text would need nine characters. Only the upper limit is checked, not how much is
    // written.
    char16_t small[2];
    EXPECT_LE(DecodeUtf7("abcdef+AGEAYgBj-", small, 2), 2) << "never past the capacity";
}

// Expected values from Python's utf-8 codec.
TEST(Utf8, DecodeTable)
{
    const struct {
        const char* name;
        QByteArray input;
        QString expected;
        // Counted in UTF-16 units, not characters: U+1F600 followed by "!" makes 3.
        qsizetype count;
    } cases[] = {
        {"ascii", "abc", "abc", 3},
        {"hiragana", "\xe3\x81\x82", u"\u3042"_s, 1},
        {"two bytes", "\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"_s, 3},
        {"outside the BMP to a surrogate pair", "\xf0\x9f\x98\x80!", u"\U0001F600!"_s, 3},
        {"highest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"_s, 2},
        {"overlong forms are accepted", "\xc0\xaf\xe0\x80\xaf", "//", 2},
        {"encoded surrogate passes through", "\xed\xa0\x80", QString(QChar(0xD800)), 1},
        {"empty", "", "", 0},
    };
    for (const auto& c : cases) {
        const QString input = ByteChars(c.input);
        // The extra element gives data() something to point to when the input is empty. Otherwise
        // the input length is enough, since four bytes become at most two units.
        std::vector<char16_t> out(size_t(input.size()) + 1);
        EXPECT_EQ(DecodeUtf8(input, out.data(), input.size()), c.count) << c.name;
        EXPECT_EQ(DecodeUtf8String(input), c.expected) << c.name;
    }
}

TEST(Utf8, InvalidInputFails)
{
    // F4 90 80 80 would be 0x110000, one past the F4 8F BF BF (0x10FFFF) that the table above
    // accepts.
    const QByteArray invalid[] = {
        "\x80",
        "a\xbf",
        "\xc3",
        "\xe3\x81",
        "\xe3\x81z",
        "\xf0\x9f\x98",
        "\xf8\x88\x80\x80\x80",
        "\xff",
        "\xf4\x90\x80\x80" /* above U+10FFFF */,
        "\xf7\xbf\xbf\xbf",
    };
    for (const QByteArray& bytes : invalid) {
        const QString input = ByteChars(bytes);
        std::vector<char16_t> out(size_t(input.size()) + 1);
        EXPECT_EQ(DecodeUtf8(input, out.data(), input.size()), -1) << bytes.toHex().constData();
        // One bad byte gives up the whole text: "a\xbf" comes back with both characters, not as
        // "a".
        EXPECT_EQ(DecodeUtf8String(input), input) << "falls back to the input";
    }
    // A character above 0xFF is no byte.
    std::vector<char16_t> out(4);
    EXPECT_EQ(DecodeUtf8(u"a\u3042"_s, out.data(), 4), -1);
    // Output past the capacity.
    EXPECT_EQ(DecodeUtf8("abc", out.data(), 2), -1);
    // This character needs a surrogate pair, and a capacity of 1 must not leave half of it as a
    // success.
    EXPECT_EQ(DecodeUtf8(ByteChars("\xf0\x9f\x98\x80"), out.data(), 1), -1);
}

TEST(Utf8, BufferAndCodePageWrappers)
{
    const QString bytes = ByteChars("\xe6\x97\xa5\xe6\x9c\xac");
    // The length counts characters that each hold one byte, so 3 covers just the first of the two
    // encoded characters.
    EXPECT_EQ(DecodeUtf8Buffer(reinterpret_cast<const char16_t*>(bytes.constData()), 3), "日");
    EXPECT_EQ(DecodeUtf8ToCodePage(bytes), "\x93\xfa\x96\x7b");    // Shift_JIS of 日本
    EXPECT_EQ(DecodeUtf8ToCodePage(ByteChars("a\xff")), "a\xff");  // failure: bytes as they came
}

TEST(SwapBytePairs, SwapsEachPairAndLeavesAnOddByte)
{
    unsigned char bytes[] = {0x30, 0x42, 0x00, 0x61, 0x7f};
    SwapBytePairs(bytes, 5);
    // The length is given because the data holds a zero byte, at which a plain literal would end.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(bytes), 5), QByteArray("\x42\x30\x61\x00\x7f", 5));
}
