/*
 * Checks the conversion between code page 932 bytes and QString in both directions, and the
 * arithmetic between JIS and Shift_JIS codes. Neither direction reports an error: input without a
 * counterpart turns into a replacement character, and the code functions return 0.
 */
#include "platform/code_page_932.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace platform;

TEST(CodePage932, BrokenPairsBecomeTheDefaultCharacterWithoutSwallowingLineEnds)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // A lead byte without a valid trail byte is replaced alone and the next byte is read afresh,
    // so "\x88\r\n" keeps its CR LF. An unassigned pair with a valid trail byte, such as 0x88
    // 0x40, is used up whole.
    const Case cases[] = {
        {"lead byte at the end", "a\x88", u"a\u30FB"_s},
        {"lead byte before a line end", "\x88\r\n", u"\u30FB\r\n"_s},
        {"lead byte before a blank", "\x88 x", u"\u30FB x"_s},
        {"trail byte 0x7F is not a trail byte", "\x88\x7F", u"\u30FB\x7F"_s},
        {"unassigned pair", "\x88\x40", u"\u30FB"_s},
        {"user-defined area", "\xF0\x40", u"\uE000"_s},
        {"single bytes outside ASCII", "\x80\xA0\xFD\xFE\xFF", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"_s},
        {"half-width katakana", "\xA1\xDF", u"\uFF61\uFF9F"_s},
        {"eight ASCII bytes then a pair", "abcdefgh\x88\x9F", u"abcdefgh\u4E9C"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932BytesToString(c.bytes), c.text);
    }
}

TEST(CodePage932, UnmappableCharactersBecomeOneQuestionMark)
{
    EXPECT_EQ(StringToCp932Bytes(u"a\u00E9b"), QByteArray("a?b"));
    EXPECT_EQ(StringToCp932Bytes(u"\U0001F600"), QByteArray("?"));
    // Half a surrogate pair gives one "?", just as the full pair above does.
    EXPECT_EQ(StringToCp932Bytes(QStringView(u"\xD83D", 1)), QByteArray("?"));
    // One-way mappings: the JIS forms of these characters travel as their code page 932 codes.
    EXPECT_EQ(StringToCp932Bytes(u"\u301C\u2016\u2212\u00A2\u00A3\u00AC"),
              QByteArray("\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA"));
}

TEST(CodePage932, JisArithmetic)
{
    // Both bytes of a JIS code must lie in 0x21 to 0x7E; 0x2120 and 0x7F21 each miss by one.
    EXPECT_EQ(JisToShiftJisCode(0x2121), 0x8140u);
    EXPECT_EQ(JisToShiftJisCode(0x3021), 0x889Fu);
    EXPECT_EQ(JisToShiftJisCode(0x7E7E), 0xEFFCu);
    EXPECT_EQ(JisToShiftJisCode(0x2120), 0u);
    EXPECT_EQ(JisToShiftJisCode(0x7F21), 0u);
    EXPECT_EQ(ShiftJisToJisCode(0x889F), 0x3021u);
    EXPECT_EQ(ShiftJisToJisCode(0xEFFC), 0x7E7Eu);
    EXPECT_EQ(ShiftJisToJisCode(0xF040), 0u);
    EXPECT_EQ(ShiftJisToJisCode(0x887F), 0u);
    EXPECT_EQ(ShiftJisToJisCode(0x4142), 0u);
}
