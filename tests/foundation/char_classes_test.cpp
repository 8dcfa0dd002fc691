/*
 * Covers the classification of UTF-16 characters by width and script, column widths and searches,
 * checks on raw bytes, and conversions between encodings, line-end styles and half and full width.
 * The encoders are compared with reference fixtures that hold their data in hexadecimal, and then
 * with hand-made edge cases. Lengths need care: Utf16ToUtf8 and the buffer form of EncodeImapUtf7
 * take the input length in bytes, while DecodeUtf7Buffer and WideToBytesTruncate take it in
 * characters.
 */
#include "foundation/char_classes.h"
#include "japanese_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(CharClasses, CharacterTests)
{
    struct Case {
        char16_t c;
        // The classes overlap: 0x3000 is both blank and full width, and 0xFF71 is half-width kana,
        // a kana letter and a half-width graphic character at once.
        bool blank, fullWidth, halfKana, halfKanaLetter, katakana, hiragana, cjkSymbol, halfGraphic;
    };
    // Many values sit at the edge of a range. Hiragana takes in 0x3041 but not 0x3094, katakana
    // runs from 0x30A1 to 0x30F6 but leaves out 0x30F7, and half-width kana ends at 0xFF9F, after
    // which 0xFFA0 counts as full width.
    const Case cases[] = {
        // c        blank  full   hkana  hletter kata   hira   cjk    halfGraphic
        {u'A', false, false, false, false, false, false, false, true},
        {u' ', true, false, false, false, false, false, false, false},
        {0x3000, true, true, false, false, false, false, false, false},
        {0x00D7, false, true, false, false, false, false, false, false},
        {0x00E9, false, false, false, false, false, false, false, true},
        {0x3042, false, true, false, false, false, true, false, false},
        {0x3041, false, true, false, false, false, true, false, false},
        {0x3094, false, true, false, false, false, false, false, false},
        {0x30A1, false, true, false, false, true, false, false, false},
        {0x30F6, false, true, false, false, true, false, false, false},
        {0x30F7, false, true, false, false, false, false, false, false},
        {0x3001, false, true, false, false, false, false, true, false},
        {0x3013, false, true, false, false, false, false, true, false},
        {0xFF61, false, false, true, false, false, false, false, true},
        {0xFF66, false, false, true, true, false, false, false, true},
        {0xFF71, false, false, true, true, false, false, false, true},
        {0xFF9F, false, false, true, true, false, false, false, true},
        {0xFFA0, false, true, false, false, false, false, false, false},
        {u'\r', false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.c, 16).toStdString());
        EXPECT_EQ(IsBlankChar(c.c), c.blank);
        EXPECT_EQ(IsFullWidthChar(c.c), c.fullWidth);
        EXPECT_EQ(IsHalfWidthKana(c.c), c.halfKana);
        EXPECT_EQ(IsHalfWidthKanaLetter(c.c), c.halfKanaLetter);
        EXPECT_EQ(IsKatakana(c.c), c.katakana);
        EXPECT_EQ(IsHiragana(c.c), c.hiragana);
        EXPECT_EQ(IsCjkSymbol(c.c), c.cjkSymbol);
        EXPECT_EQ(IsHalfWidthGraphicChar(c.c), c.halfGraphic);
    }
    const char16_t wideLatin1[] = {0xA2, 0xA3, 0xA7, 0xA8, 0xAC, 0xB0, 0xB1, 0xB4, 0xB6, 0xD7, 0xF7};
    int wide = 0;
    for (char16_t c = 0; c < 0x100; ++c)
        wide += IsWideLatin1Char(c);
    // The total of 11, together with the loop below over 11 listed characters, proves that the
    // wide ones are exactly those in the list.
    EXPECT_EQ(wide, 11);
    for (char16_t c : wideLatin1)
        EXPECT_TRUE(IsWideLatin1Char(c) && IsFullWidthChar(c));
    EXPECT_TRUE(IsAsciiChar(0x7F));
    EXPECT_FALSE(IsAsciiChar(0x80));
    EXPECT_TRUE(IsNonLatin1Char(0x100));
    EXPECT_FALSE(IsNonLatin1Char(0xFF));
    EXPECT_TRUE(IsFullWidthOrCr(u'\r'));
    EXPECT_FALSE(IsFullWidthOrCr(u'\n'));
}

TEST(CharClasses, WidthsAndPositions)
{
    // A CR takes two columns, so the sum is 1 + 2 + 2 = 5.
    EXPECT_EQ(GetDisplayWidth(QString::fromUtf8("aあ\r")), 5);
    EXPECT_EQ(GetDisplayWidth(QString()), 0);
    EXPECT_EQ(GetDisplayWidth(QString::fromUtf8("ｱｲ×")), 4);
    EXPECT_EQ(CharAdvanceForCr(u'\r'), 2);
    EXPECT_EQ(CharAdvanceForCr(0x3042), 1);
    EXPECT_EQ(GetCharColumnWidth(0x3042), 2);
    // Defaults 13 and 0: 7 * 13 / 10 = 9; never below 1.
    EXPECT_EQ(GetPropAdjustedWidth(7), 9);
    // 0 * 13 / 10 is 0, which is raised to the minimum of 1.
    EXPECT_EQ(GetPropAdjustedWidth(0), 1);

    struct Case {
        const char16_t* text;
        qsizetype index;
        int flag;
    };
    // Only a CR LF pair gives an index inside the text; without one the length comes back. The
    // flag is then 1 for a lone CR and 2 for a lone LF, and the last one seen wins: "a\nb\r" gives
    // 4 and 1. A pair sets it to 0 even after a lone LF, as in "\n\r\n".
    const Case crlf[] = {
        {u"ab\r\ncd", 2, 0}, {u"ab", 2, 0},     {u"a\rb", 3, 1},   {u"a\nb", 3, 2},
        {u"a\nb\r", 4, 1},   {u"a\rb\n", 4, 2}, {u"\n\r\n", 1, 0}, {u"a\r", 2, 1},
    };
    for (const Case& c : crlf) {
        const qsizetype n = std::char_traits<char16_t>::length(c.text);
        // Starting from -1 shows that the flag is written in every case, also when it ends as 0.
        int flag = -1;
        EXPECT_EQ(FindCrLf(c.text, n, &flag), c.index);
        EXPECT_EQ(flag, c.flag);
    }
    EXPECT_EQ(FindCharIndex(u"abcb", u'b'), 1);
    EXPECT_EQ(FindCharIndex(u"abc", u'z'), -1);
    // Only the dots at the end go; the one between a and b stays.
    EXPECT_EQ(LengthWithoutTrailingDots(u"a.b...", 6), 3);
    EXPECT_EQ(LengthWithoutTrailingDots(u"ab", 2), 2);
    EXPECT_EQ(LengthWithoutTrailingDots(u"..", 2), 0);
}

TEST(CharClasses, TextTests)
{
    EXPECT_TRUE(HasBareLf(QByteArray("\nx")));
    EXPECT_TRUE(HasBareLf(QByteArray("a\r\nb\n")));
    EXPECT_FALSE(HasBareLf(QByteArray("a\r\nb\r")));
    EXPECT_TRUE(HasBareLf("a\n", 2));
    // The LF lies beyond the given length and must not be seen.
    EXPECT_FALSE(HasBareLf("a\n", 1));
    EXPECT_TRUE(HasBareLf(u"あ\n"_s));
    EXPECT_FALSE(HasBareLf(u"\r\n"_s));

    EXPECT_TRUE(ContainsControlChar(u"a\tb"));
    EXPECT_FALSE(ContainsControlChar(u"ab "));
    EXPECT_TRUE(HasLeadingOrTrailingBlank(u" a"));
    EXPECT_TRUE(HasLeadingOrTrailingBlank(u"a "));
    // The ideographic space does not count here, although IsBlankChar accepts it.
    EXPECT_FALSE(HasLeadingOrTrailingBlank(u"a\u3000"));
    EXPECT_FALSE(HasLeadingOrTrailingBlank(u""));
    EXPECT_TRUE(ContainsZeroByte("a\0b", 3));
    EXPECT_FALSE(ContainsZeroByte("a\0b", 1));

    EXPECT_FALSE(IsUtf16Buffer("\xFF", 1));
    EXPECT_TRUE(IsUtf16Buffer("\xFF\xFE", 2));
    // There is no byte-order mark here; the zero byte in each pair gives UTF-16 away.
    EXPECT_TRUE(IsUtf16Buffer("a\0b\0", 4));
    EXPECT_FALSE(IsUtf16Buffer("\x88\x9F\r\n", 4));
    // The big-endian mark is not recognised by this test, while DecodeTextBytes below does honour
    // it.
    EXPECT_FALSE(IsUtf16Buffer("\xFE\xFF", 2));

    // The last 0x88 has no trail byte, so only one double-byte character counts and the run of 2
    // is not reached.
    EXPECT_FALSE(HasNonAsciiRun(BytesToString("\x88\x9F\x88", 3), 2));
    EXPECT_TRUE(HasNonAsciiRun(BytesToString("\x88\x9F \x88\x9F", 5), 2));
    // A letter between the characters breaks the run, while the space in the case above does not.
    EXPECT_FALSE(HasNonAsciiRun(BytesToString("\x88\x9Fx\x88\x9F", 5), 2));
    // The trail byte is stepped over unseen, whatever it is.
    EXPECT_TRUE(HasNonAsciiRun(BytesToString("\x88"
                                             "a\x88"
                                             "b",
                                             4),
                               2));
}

TEST(CharClasses, Utf16ToUtf8AgreesWithTheReference)
{
    for (const QStringList& c : ReadFixture("utf8_encoding.txt")) {
        SCOPED_TRACE(c[0].toStdString());
        const QByteArray utf16 = Hex(c[1]);
        // Three output bytes for each two-byte unit is the upper limit. A surrogate pair needs
        // less, four bytes for its four.
        QByteArray out(3 * utf16.size() / 2, '\xCC');
        out.truncate(Utf16ToUtf8(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size(), out.data()));
        EXPECT_EQ(HexOf(out), HexOf(Hex(c[2])));
    }
}

TEST(CharClasses, Utf16ToUtf8WritesValidUtf8ForBrokenSurrogatesAndOddLengths)
{
    struct Case {
        const char* name;
        std::u16string units;
        QByteArray utf8;
    };
    // Each surrogate without a partner becomes U+FFFD, the bytes EF BF BD, so a reversed pair
    // gives two of them. The proper pair is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Some
    // literals are split because a hex escape would otherwise swallow the "b" after it.
    const Case cases[] = {
        {"lone high surrogate",
         u"a\xD83D"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"lone low surrogate", u"\xDE00", "\xEF\xBF\xBD"},
        {"high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[64];
        const qsizetype n = Utf16ToUtf8(c.units.data(), 2 * c.units.size(), out);
        EXPECT_EQ(HexOf(QByteArray(out, n)), HexOf(c.utf8));
        EXPECT_TRUE(QUtf8StringView(QByteArrayView(out, n)).isValidUtf8());
    }
    char out[8] = {};
    const char16_t a = u'a';
    // A length of one byte is still taken as a whole unit, whereas the 3 below is rounded down to
    // one unit.
    EXPECT_EQ(Utf16ToUtf8(&a, 1, out), 1);
    EXPECT_EQ(out[0], 'a');
    const char16_t two[] = {u'x', u'y'};
    EXPECT_EQ(Utf16ToUtf8(two, 3, out), 1);  // the odd byte is left out
    EXPECT_EQ(Utf16ToUtf8(two, 0, out), 0);
}

TEST(CharClasses, ImapUtf7AgreesWithTheReference)
{
    for (const QStringList& c : ReadFixture("imap_utf7_encoding.txt")) {
        SCOPED_TRACE(c[0].toStdString());
        const QString text = Utf16Hex(c[1]);
        EXPECT_EQ(EncodeImapUtf7(text), Hex(c[2]));
        char out[256];
        const qsizetype n = EncodeImapUtf7(QStringView(text).utf16(), 2 * text.size(), out);
        EXPECT_EQ(QByteArray(out, n), Hex(c[2]));
    }
    // "&" opens an encoded run, so a literal one has to be written as "&-".
    EXPECT_EQ(EncodeImapUtf7(u"a&b"), QByteArray("a&-b"));
    // The bits of 65 E5, filled up with two zero bits, split into 25, 30 and 20, which are Z, e
    // and U. No "=" padding is written.
    EXPECT_EQ(EncodeImapUtf7(u"\u65E5"), QByteArray("&ZeU-"));
    EXPECT_EQ(EncodeImapUtf7(u""), QByteArray());
    // The longest output: one character alone in every run.
    const QString worst = u"\u3042\u3042 "_s.repeated(1) + QString(QChar(0x3042));
    // The text has four characters, so the limit is 4 * 4 + 2 = 18 bytes. The output takes 8 for
    // the first run, 1 for the space and 5 for the last run, 14 in all.
    EXPECT_LE(EncodeImapUtf7(worst).size(), 4 * worst.size() + 2);
}

TEST(CharClasses, Utf7BufferDecoding)
{
    const std::u16string utf7 = u"Hi+AGEAYgBj-!";
    EXPECT_EQ(DecodeUtf7Buffer(utf7.data(), utf7.size()), u"Hiabc!"_s);
    // The length ends the text before the "+", so no run is opened.
    EXPECT_EQ(DecodeUtf7Buffer(utf7.data(), 2), u"Hi"_s);
    // A leading U+FEFF or U+FFFE is a character like any other, not a byte-order mark.
    const char16_t marked[] = {0xFFFE, u'a', 0xFEFF};
    // The expected string is copied through a view because QString::fromUtf16 would interpret a
    // leading byte-order mark.
    EXPECT_EQ(DecodeUtf7Buffer(marked, 3), QStringView(marked, 3).toString());
}

TEST(CharClasses, ByteAndAnsiConversions)
{
    EXPECT_EQ(BytesToString("\x88\x9F", 2), QString(QChar(0x88)) + QChar(0x9F));
    qsizetype count = -1;
    const auto wide = BytesToWideBuffer(
        "\xFF"
        "a",
        2, &count);
    ASSERT_TRUE(wide);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(wide[0], 0xFF);
    EXPECT_EQ(wide[1], u'a');
    // A terminating zero follows the data and is not part of the count.
    EXPECT_EQ(wide[2], 0);
    const char16_t units[] = {0x3042, u'b'};
    const auto narrow = WideToBytesTruncate(units, 2, &count);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(count, 2);
    // Only the low byte of each character survives: 0x3042 becomes 0x42.
    EXPECT_EQ(QByteArray(narrow.get(), 2), QByteArray("\x42"
                                                      "b"));

    // Shift_JIS gives 亜 two bytes but the half-width ｱ only one, B1.
    EXPECT_EQ(MakeAnsiString(QString::fromUtf8("a亜ｱ")), QByteArray("a\x88\x9F\xB1"));
    EXPECT_EQ(AnsiBytesAsString(QString::fromUtf8("亜")), BytesToString("\x88\x9F", 2));
    // The escape sequences that switch to the Japanese set and back to ASCII take three bytes
    // each, which with the two for 亜 makes 8.
    EXPECT_EQ(EncodeIso2022JpToString(QString::fromUtf8("亜")), BytesToString("\x1b$B\x30\x21\x1b(B", 8));

    EXPECT_EQ(DecodeTextBytes("\xFF\xFE\x41\x00", 4), u"A"_s);
    EXPECT_EQ(DecodeTextBytes("\xFE\xFF\x00\x41", 4), u"A"_s);
    // The fifth byte makes no full unit and is left out.
    EXPECT_EQ(DecodeTextBytes("\xFE\xFF\x30\x42\x00", 5), QString::fromUtf8("あ"));
    // Without a byte-order mark these bytes are read as Shift_JIS.
    EXPECT_EQ(DecodeTextBytes("\x88\x9F", 2), QString::fromUtf8("亜"));
    EXPECT_EQ(DecodeTextBytes("", 0), QString());

    // Only a lone LF is completed. The lone CR between b and c stays, unlike in
    // NormalizeCrLfString below.
    EXPECT_EQ(NormalizeLineEndsToCrLf(u"\na\r\nb\rc\n"_s), u"\r\na\r\nb\rc\r\n"_s);
    EXPECT_EQ(NormalizeLineEndsToCrLf(u"a\rb"_s), u"a\rb"_s);
    EXPECT_EQ(NormalizeLineEndsToCrLfA(QByteArray("\n\n")), QByteArray("\r\n\r\n"));
    EXPECT_EQ(PrependByteOrderMark(u"a"_s), QString(QChar(0xFEFF)) + u'a');

    char bytes[] = "a,b,c";
    ReplaceByte(bytes, 5, ',', ';');
    EXPECT_STREQ(bytes, "a;b;c");
    QString text = u"a/b/c"_s;
    ReplaceCharInString(text, u'/', u'\\');
    EXPECT_EQ(text, u"a\\b\\c"_s);
}

TEST(CharClasses, LowerCasingLeavesDoubleByteCharactersAlone)
{
    // 0x83 0x41 is katakana ア: its trail byte is an upper-case A that must stay.
    char text[] = "ABC\x83\x41Z";
    // The size includes the terminating zero, which has to lie within the given length.
    EXPECT_EQ(LowerCaseBytesInPlace(text, sizeof text), text);
    EXPECT_EQ(QByteArray(text), QByteArray("abc\x83\x41z"));
    char unterminated[3] = {'A', 'B', 'C'};
    // Without a terminator in range the call returns null and leaves the bytes as they were.
    EXPECT_EQ(LowerCaseBytesInPlace(unterminated, 3), nullptr);
    EXPECT_EQ(unterminated[0], 'A');
}

TEST(CharClasses, FullWidthConversion)
{
    for (const QStringList& c : ReadFixture("full_width_kana.txt", " ")) {
        const QChar half(char16_t(c[0].toUInt(nullptr, 16)));
        EXPECT_EQ(ConvertToFullWidth(QString(half)), QString(QChar(char16_t(c[1].toUInt(nullptr, 16)))))
            << c[0].toStdString();
    }
    // A voiced or semi-voiced mark merges with the kana before it, so nine half-width characters
    // become five.
    EXPECT_EQ(ConvertToFullWidth(QString::fromUtf8("ｶﾞｷﾞﾊﾟｳﾞﾝ")), QString::fromUtf8("ガギパヴン"));
    // A sound mark that joins nothing stays a spacing mark of its own.
    EXPECT_EQ(ConvertToFullWidth(QString::fromUtf8("ｱﾞﾟ")), QString::fromUtf8("ア゛゜"));
    EXPECT_EQ(ConvertToFullWidth(QString::fromUtf8("ﾜﾞ")), QString::fromUtf8("ワ゛"));
    // Letters and digits move up by 0xFEE0, as from 0x41 to 0xFF21, while the space becomes
    // U+3000.
    EXPECT_EQ(ConvertToFullWidth(u"Ab1 ~"_s), QString::fromUtf8("Ａｂ１　～"));
    EXPECT_EQ(ConvertToFullWidth(QString::fromUtf8("あ漢")), QString::fromUtf8("あ漢"));
    EXPECT_EQ(ConvertToFullWidth(QString()), QString());
}

TEST(CharClasses, NormalizeCrLfStringMakesEveryLoneLineEndAPair)
{
    // The mixed case reads from left to right: the first CR has no LF after it and is completed,
    // the CR LF that follows stays, and the LF CR counts as two separate ends. That makes four
    // line ends in all.
    const struct {
        const char* name;
        QString in, out;
    } cases[] = {
        {"pairs stay", u"a\r\nb\r\n"_s, u"a\r\nb\r\n"_s},
        {"lone LF", u"a\nb\n"_s, u"a\r\nb\r\n"_s},
        {"lone CR", u"a\rb\r"_s, u"a\r\nb\r\n"_s},
        {"mixed", u"a\r\r\nb\n\rc"_s, u"a\r\n\r\nb\r\n\r\nc"_s},
        {"LF CR is two ends", u"\n\r"_s, u"\r\n\r\n"_s},
        {"empty", QString(), QString()},
        {"Japanese text", u"件名\n本文\r"_s, u"件名\r\n本文\r\n"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeCrLfString(c.in), c.out) << c.name;
}
