/*
 * Checks the conversion of bytes in a numbered code page to text. UTF-8 is compared with a table
 * of fixed results that includes malformed input, while other code pages are compared with a
 * direct run of IconvCodec, so that a shortcut in DecodeCodePage cannot drift from the real
 * conversion. A page without a conversion must give an empty optional.
 */
#include "platform/iconv_codec.h"

#include <gtest/gtest.h>

#include <cerrno>

using platform::DecodeCodePage;
using platform::IconvCodec;
using platform::IconvNameOfCodePage;

namespace {

// Expected results were made by running glibc's `iconv -f UTF-8 -t UTF-16LE` on each input; an
// input iconv refuses gives one U+FFFD for each byte that starts no valid sequence.
TEST(IconvCodecTest, Utf8DecodesAsTheSystemConversionDoes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::u16string text;
    };
    // The row with a NUL passes its length of 6, because a plain literal would end at the NUL.
    // Some literals are split since a following "A" or "a" would be read as another digit of the
    // hex escape. In "a\xc3(" only the lead byte is replaced and the "(" is kept.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii with controls", QByteArray("a\0b\r\n\x7f", 6), std::u16string(u"a\0b\r\n\x7f", 6)},
        {"two-byte", "\xc2\xa0\xc3\xa9", u"\u00a0\u00e9"},
        {"three-byte edges", "\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbd", u"\ud7ff\ue000\ufffd"},
        {"supplementary", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", u"\U0001F600\U0010FFFF"},
        {"noncharacters pass", "\xef\xbf\xbe\xef\xbf\xbf", u"\ufffe\uffff"},
        {"leading byte order mark is kept",
         "\xef\xbb\xbf"
         "A",
         u"\ufeffA"},
        {"two byte order marks",
         "\xef\xbb\xbf\xef\xbb\xbf"
         "A",
         u"\ufeff\ufeffA"},
        {"byte order mark inside", "A\xef\xbb\xbf", u"A\ufeff"},
        {"lead byte before ascii", "a\xc3(", u"a\ufffd("},
        {"lone continuation",
         "\x80"
         "a\xbf",
         u"\ufffda\ufffd"},
        {"overlong NUL", "\xc0\x80", u"\ufffd\ufffd"},
        {"overlong three-byte", "\xe0\x80\x8f", u"\ufffd\ufffd\ufffd"},
        {"surrogate", "x\xed\xa0\x80y", u"x\ufffd\ufffd\ufffdy"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        {"five-byte form", "\xf8\x88\x80\x80\x80", u"\ufffd\ufffd\ufffd\ufffd\ufffd"},
        {"cut at the end", "ok\xe3\x81", u"ok\ufffd\ufffd"},
        {"valid after invalid", "\xff\xe3\x81\x82", u"\ufffd\u3042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> text = DecodeCodePage(65001, c.bytes);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->toStdU16String(), c.text);
    }
}

// The quick paths must give what iconv itself gives: every byte of Latin-1, and ASCII in each
// code page iconv converts (UTF-7, which refuses some ASCII, is checked apart).
TEST(IconvCodecTest, QuickPathsMatchIconv)
{
    // Produces the reference by calling the codec directly, and insists that it takes in the whole
    // input without an error.
    auto throughIconv = [](int codePage, const QByteArray& bytes) {
        IconvCodec codec("UTF-16LE", IconvNameOfCodePage(codePage));
        EXPECT_TRUE(codec.isValid()) << codePage;
        QByteArray utf16;
        // Starts at a value other than 0, so that a convert which leaves it unset is noticed.
        int error = -1;
        EXPECT_EQ(codec.convert(bytes.constData(), size_t(bytes.size()), utf16, &error), size_t(bytes.size()));
        EXPECT_EQ(error, 0) << codePage;
        // Must come before the length is taken, since finishing may still add output to the
        // buffer. Each UTF-16 unit is two bytes, hence the halved size.
        codec.finish(utf16);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
    };
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.append(char(b));
    EXPECT_EQ(DecodeCodePage(28591, allBytes), throughIconv(28591, allBytes));

    const QByteArray ascii = allBytes.first(128);
    // Every byte is below 0x80, yet escape, shift-out and shift-in switch character sets in a
    // stateful encoding such as ISO-2022-KR. A shortcut that copied them as ASCII would differ
    // from iconv there.
    const QByteArray mailLine = "Subject: +ZeVnLIqe- ~{<:Ky2;S{#,NpJ)l6HK!#~} \x1b$)C\x0e!!\x0f\r\n";
    for (int codePage : {65001, 950,  936,  54936, 51949, 50225, 949,  28592, 28597, 28599, 28605, 874,  1250,
                         1251,  1252, 1253, 1254,  1255,  1256,  1257, 1258,  20866, 21866, 708,   38598}) {
        SCOPED_TRACE(codePage);
        ASSERT_NE(IconvNameOfCodePage(codePage), nullptr);
        EXPECT_EQ(DecodeCodePage(codePage, ascii), throughIconv(codePage, ascii));
        EXPECT_EQ(DecodeCodePage(codePage, mailLine), throughIconv(codePage, mailLine));
    }
    EXPECT_EQ(DecodeCodePage(65000, "+ZeVnLIqe-"), QString::fromUtf16(u"\u65e5\u672c\u8a9e"))
        << "UTF-7 runs still decode";
}

TEST(IconvCodecTest, UnknownCodePageHasNoConversion)
{
    // An empty optional is distinct from empty text, which is the valid result for empty input.
    EXPECT_FALSE(DecodeCodePage(12345, "abc").has_value());
    EXPECT_FALSE(DecodeCodePage(932, "abc").has_value()) << "the Japanese code pages are the program's own";
}

}  // namespace
