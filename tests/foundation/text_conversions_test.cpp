/*
 * Checks how text files are recognised and converted to Shift_JIS with CR LF, and the smaller
 * helpers for hex digits, widths, numbers, escapes, line prefixes, addresses and sorting. The
 * conversion tests go from single buffers up to whole files, where detection picks the conversion.
 * Much of the behaviour hangs on shared state: the object returned by TextConversionOptions and
 * global settings. Tests that change the options mostly reset them by hand, while the global
 * settings go through ScopedSetting. Helpers that take a pointer and a length must stop at that
 * length, so many cases pass one shorter than the text.
 */
#include "foundation/mailer_settings.h"
#include "foundation/text_conversions.h"
#include "platform/file.h"
#include "support/scoped_setting.h"
#include "text_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Passes the size along with the pointer, so zero bytes inside the sample are examined too.
int Kind(const QByteArray& bytes, int* lineEnd, bool wide = false)
{
    return DetectTextKind(bytes.constData(), bytes.size(), lineEnd, wide);
}

QByteArray EucToSjis(const QByteArray& euc, bool crlf)
{
    // Room for the worst growth, a lone LF or CR that becomes CR LF. The converter returns the
    // length it wrote, to which the buffer is then cut.
    QByteArray out(2 * euc.size() + 2, '\0');
    out.truncate(EucJpToShiftJis(euc.constData(), out.data(), euc.size(), crlf));
    return out;
}

QByteArray KanaToEuc(const QByteArray& sjis, int lineMode)
{
    // A half-width katakana byte grows to two, 0x8E and itself, so the output can be twice as long
    // as the input.
    QByteArray out(2 * sjis.size() + 2, '\0');
    out.truncate(ShiftJisKanaToEuc(sjis.constData(), out.data(), sjis.size(), lineMode));
    return out;
}

}  // namespace

TEST(TextKinds, DetectTable)
{
    // Text without a line end is reported as CR LF, and text without a telling byte as Shift_JIS.
    // Samples with zero bytes need an explicit size, since QByteArray would otherwise stop at the
    // first one; the 9 in the JIS row takes in the eight bytes of text and one zero, and the
    // escape sequence in front of it decides.
    const struct {
        const char* name;
        QByteArray bytes;
        int kind;
        int lineEnd;
    } cases[] = {
        {"Shift_JIS with 0x82", "\x82\xa0\x82\xa2\r\n", TextKindShiftJis, LineEndCrLf},
        {"EUC-JP only", "\xc6\xfc\xcb\xdc\n", TextKindEucJp, LineEndLf},
        {"EUC-JP with SS2", "\x8e\xb6\xc6\xfc", TextKindEucJp, LineEndCrLf},
        {"JIS before zero bytes", QByteArray("\x1b$B0!\x1b(B\0\0", 9), TextKindIso2022Jp, LineEndCrLf},
        {"JIS with $@", "a\x1b$@0!", TextKindIso2022Jp, LineEndCrLf},
        {"only the first ESC counts", "\x1b(Ba\x1b$B0!", TextKindShiftJis, LineEndCrLf},
        {"ESC at the end", "ab\x1b$", TextKindShiftJis, LineEndCrLf},
        {"zero byte", QByteArray("a\0b\0\n\0", 6), TextKindUtf16, LineEndLf},
        {"byte-order mark",
         "\xff\xfe"
         "a",
         TextKindUtf16, LineEndCrLf},
        {"CR alone", "a\rb", TextKindShiftJis, LineEndCr},
        {"the last lone end counts", "a\rb\nc", TextKindShiftJis, LineEndLf},
        {"the first CR LF ends the scan", "a\nb\r\nc\r", TextKindShiftJis, LineEndCrLf},
        {"plain ASCII", "plain", TextKindShiftJis, LineEndCrLf},
        {"one byte", "\xc6", TextKindShiftJis, LineEndCrLf},
    };
    for (const auto& c : cases) {
        // No line end constant is expected to be -1, so a default that was never written would
        // show.
        int lineEnd = -1;
        EXPECT_EQ(Kind(c.bytes, &lineEnd), c.kind) << c.name;
        EXPECT_EQ(lineEnd, c.lineEnd) << c.name;
    }

    int lineEnd = -1;
    const QByteArray wideLf("a\0\n\0b\0", 6);
    EXPECT_EQ(Kind(QByteArray("x\ry", 3) + wideLf, &lineEnd, true), TextKindUtf16);

    // With this option the line end outweighs the bytes: text that looks like EUC-JP counts as
    // Shift_JIS when it has CR LF, and a lone LF leaves it EUC-JP.
    TextConversionOptions().crlfEqualSjis = true;
    EXPECT_EQ(Kind("\xc6\xfc\r\n", &lineEnd), TextKindShiftJis);
    EXPECT_EQ(Kind("\xc6\xfc\xcb\xdc", &lineEnd), TextKindShiftJis) << "no line end counts as CR LF";
    EXPECT_EQ(Kind("\xc6\xfc\n", &lineEnd), TextKindEucJp);
    // The options are shared, so a value left on would change the detection in later tests.
    // EXPECT_EQ does not leave the test on failure, so this line is still reached.
    TextConversionOptions().crlfEqualSjis = false;
}

// Expected bytes from Python's euc-jp and cp932 codecs.
TEST(TextKinds, EucJpAndKanaConversions)
{
    // The first pair C6 FC is JIS 46 7C. Row 0x46 gives the lead byte 0x81 + (0x46 - 0x21) / 2 =
    // 0x93, and as the row is even the trail byte is 0x7C + 0x7E = 0xFA. The pairs that start with
    // 0x8E shrink to their second byte.
    EXPECT_EQ(EucToSjis("\xc6\xfc\xcb\xdc\xb8\xec\n\x8e\xb6\x8e\xc5\xc4\xab", false),
              "\x93\xfa\x96{\x8c\xea\n\xb6\xc5\x92\xa9");
    EXPECT_EQ(EucToSjis("a\r\nb", true), "a\r\nb") << "an existing CR LF is not doubled";
    EXPECT_EQ(EucToSjis("a\rb\nc\n\r", true), "a\r\nb\r\nc\r\n\r\n") << "lone CR and LF become CR LF";
    EXPECT_EQ(EucToSjis("ab\xc6", false), "ab") << "a lead byte at the end is dropped";
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(EucToSjis("a\x80\xff"
                        "b\x8e",
                        false),
              "ab")
        << "stray high bytes are dropped";
    EXPECT_EQ(EucToSjis("\xad\xa1", false), "\x87\x40") << "NEC row 13";

    unsigned char pair[2];
    // Row 0x30 gives 0x81 + 15 / 2 = 0x88, and 0x21 + 0x7E = 0x9F for the even row.
    JisCharToShiftJisBasic(0x30, 0x21, pair);
    EXPECT_EQ(pair[0], 0x88);
    EXPECT_EQ(pair[1], 0x9F);
    // Row 0x10 lies below the first JIS row, 0x21. The pair still holds 88 9F from the call above,
    // so the zeros must have been written.
    JisCharToShiftJisBasic(0x10, 0x21, pair);
    EXPECT_EQ(pair[0], 0x00);
    EXPECT_EQ(pair[1], 0x00);

    // A kanji whose trail byte lies in the katakana range is copied whole.
    EXPECT_EQ(KanaToEuc("\x92\xa9\xb1", 0), "\x92\xa9\x8e\xb1");
    // Line mode 0 keeps the line ends as they are, 1 reduces CR LF to CR and 2 reduces it to LF.
    EXPECT_EQ(KanaToEuc("a\r\nb\rc\n", 0), "a\r\nb\rc\n");
    EXPECT_EQ(KanaToEuc("a\r\nb", 1), "a\rb");
    EXPECT_EQ(KanaToEuc("a\r\nb", 2), "a\nb");
}

TEST(TextKinds, LineEndHelpers)
{
    // Mixed line ends: CR LF must not double, lone CR and LF expand, LF CR is two breaks.
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"a\r\nb\rc\nd", u"a\r\nb\r\nc\r\nd"},
        {u"\r\n\r\n", u"\r\n\r\n"},
        {u"a\n\rb", u"a\r\n\r\nb"},
        {u"end\r", u"end\r\n"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        // Twice the input covers a text made of lone line ends. The extra element gives the empty
        // case a buffer as well.
        std::vector<char16_t> out(c.in.size() * 2 + 1);
        const qsizetype written = CrLfEveryBreak(c.in.data(), out.data(), qsizetype(c.in.size()));
        EXPECT_EQ(std::u16string(out.data(), size_t(written)), c.out);
    }

    EXPECT_EQ(IndexAfterLastLineEnd(u"ab\r\ncd", 6), 4);
    EXPECT_EQ(IndexAfterLastLineEnd(u"ab\rcd", 5), 3);
    // A lone LF does not count as a line end here, so the result is the whole length, 5, and not
    // 3.
    EXPECT_EQ(IndexAfterLastLineEnd(u"ab\ncd", 5), 5);
    EXPECT_EQ(IndexAfterLastLineEnd(u"", 0), 0);

    char bytes[] = {'a', 0, 'b', 0};
    // The bytes are changed in place and the result tells whether there was a zero, hence false
    // for the second call on the same buffer.
    EXPECT_TRUE(ReplaceZeroBytes(bytes, 4));
    EXPECT_EQ(QByteArray(bytes, 4),
              "a\xff"
              "b\xff");
    EXPECT_FALSE(ReplaceZeroBytes(bytes, 4));
}

TEST(TextKinds, ReadAndConvertFiles)
{
    QTemporaryDir dir;
    // The file is closed when the local QFile goes out of scope, so its bytes are on disk before
    // the caller opens the returned path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // A requested kind of 0 asks for detection, while 3 forces EUC-JP on plain ASCII. The line end
    // reported is the one found in the source (1 for CR LF, 2 for CR, 3 for LF), although the
    // converted text has CR LF.
    const struct {
        const char* name;
        QByteArray bytes;
        int requested;
        QByteArray converted;
        int kind;
        int lineEnd;
    } cases[] = {
        {"euc.txt", "\xc6\xfc\xcb\xdc\n\x8e\xb6\n", 0, "\x93\xfa\x96{\r\n\xb6\r\n", TextKindEucJp, 3},
        {"jis.txt", "\x1b$BF|K\\\x1b(B\r\n", 0, "\x93\xfa\x96{\r\n", TextKindIso2022Jp, 1},
        {"sjis-lf.txt", "\x93\xfa\x96{\na\n", 0, "\x93\xfa\x96{\r\na\r\n", TextKindShiftJis, 3},
        {"sjis-cr.txt", "a\rb", 0, "a\r\nb", TextKindShiftJis, 2},
        {"utf16.txt", QByteArray("\xff\xfe\xe5\x65\x2c\x67\n\0", 8), 0, "\x93\xfa\x96{\r\n", TextKindUtf16, 3},
        {"ascii-as-euc.txt", "ab\r\n", 3, "ab\r\n", TextKindEucJp, 1},
    };
    for (const auto& c : cases) {
        const QString path = write(c.name, c.bytes);
        qsizetype length = -1;
        int kind = 0, lineEnd = 0;
        const ByteBuffer buffer = ReadTextFileConverted(path, c.requested, &length, &kind, &lineEnd);
        // ASSERT leaves the test here, as the next line would use an empty buffer.
        ASSERT_TRUE(buffer) << c.name;
        EXPECT_EQ(QByteArray(buffer.data(), length), c.converted) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(lineEnd, c.lineEnd) << c.name;
    }

    // An empty buffer means both "nothing to convert" and "could not be read", so callers cannot
    // tell the three cases below apart by the buffer.
    qsizetype length = 0;
    int kind = 0, lineEnd = 0;
    EXPECT_FALSE(ReadTextFileConverted(write("sjis-crlf.txt", "\x93\xfa\r\n"), 0, &length, &kind, &lineEnd))
        << "Shift_JIS with CR LF needs nothing";
    EXPECT_FALSE(ReadTextFileConverted(dir.filePath("missing.txt"), 0, &length, &kind, &lineEnd));
    // One byte more than 10 MiB (0xA00000) is refused.
    EXPECT_FALSE(ReadTextFileConverted(write("big.txt", QByteArray(0xA00001, '\n')), 0, &length, &kind, &lineEnd));

    const QString target = dir.filePath("out.txt");
    // Uses the file that the loop above left in the folder.
    EXPECT_TRUE(ConvertTextFile(dir.filePath("euc.txt"), 0, target, &kind, &lineEnd));
    QFile converted(target);
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    EXPECT_EQ(converted.readAll(), "\x93\xfa\x96{\r\n\xb6\r\n");
    // When there is nothing to convert, the target is not created, so the caller has to go on with
    // the source file.
    EXPECT_FALSE(ConvertTextFile(dir.filePath("sjis-crlf.txt"), 0, dir.filePath("none.txt"), &kind, &lineEnd));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.txt")));

    platform::File file;
    ASSERT_TRUE(file.open(dir.filePath("euc.txt"), platform::File::Mode::Read));
    qint64 size = 0;
    EXPECT_TRUE(IsFileSizeConvertible(file, &size));
    // Five bytes up to the first LF, then 8E B6 and the second LF.
    EXPECT_EQ(size, 8);
    // Detection reads from the open file, so the position must be put back for the caller's own
    // reading, which the next read confirms.
    EXPECT_EQ(DetectFileTextKind(file, &lineEnd, false), TextKindEucJp);
    char first = 0;
    EXPECT_EQ(file.read(&first, 1), 1);
    EXPECT_EQ(first, '\xc6') << "back at the start";
}

TEST(TextHelpers, HexDigits)
{
    // Only the low four bits are used: 0xAB gives B.
    EXPECT_EQ(NibbleToHexDigit(0xAB), u'B');
    EXPECT_EQ(NibbleToHexDigit(3), u'3');
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('C'), 12);
    // A character that is no hex digit gives 0, the same as '0', so callers must check the input
    // first if the difference matters.
    EXPECT_EQ(HexDigitValue('g'), 0);
    char16_t pair[2];
    ByteToHexPair(0x3F, pair);
    EXPECT_EQ(std::u16string(pair, 2), u"3F");
    // The digits lie two bytes apart, as in little-endian UTF-16. Written as one literal, \0
    // followed by 1 would be a single octal escape.
    EXPECT_EQ(HexPairToByte("4\0"
                            "1\0"),
              0x41);

    int code = 0, digits = 0;
    EXPECT_TRUE(ParseHexCharCode(u"41z", 3, &code, &digits));
    EXPECT_EQ(code, 0x41);
    EXPECT_EQ(digits, 2);
    // Stops at the first character that is no hex digit and reports how many were used, so a
    // caller knows how far to advance. Without a single digit the result is false.
    EXPECT_TRUE(ParseHexCharCode(u"4G", 2, &code, &digits));
    EXPECT_EQ(code, 4);
    EXPECT_EQ(digits, 1);
    EXPECT_TRUE(ParseHexCharCode(u"41", 1, &code, &digits));
    EXPECT_EQ(digits, 1) << "only the characters left count";
    EXPECT_FALSE(ParseHexCharCode(u"G1", 2, &code, &digits));
    EXPECT_FALSE(ParseHexCharCode(u"", 0, &code, &digits));
    EXPECT_TRUE(ParseHexCharCodeA("fF", 2, &code, &digits));
    EXPECT_EQ(code, 0xFF);

    // An empty text is refused, although it holds no wrong character.
    EXPECT_FALSE(IsAllHexDigits(u""));
    EXPECT_TRUE(IsAllHexDigits(u"0aF9"));
    EXPECT_FALSE(IsAllHexDigits(u"0x1"));
    EXPECT_FALSE(IsAllHexDigitsA(""));
    EXPECT_TRUE(IsAllHexDigitsA("beef"));
}

TEST(TextHelpers, CharactersAndSearch)
{
    EXPECT_FALSE(ContainsChar(u"a", 0, u'a'));
    EXPECT_TRUE(ContainsChar(u"abc", 3, u'c'));
    // The whole match has to lie within the first n characters: "ca" at index 2 ends at 4, so a
    // limit of 3 misses it.
    EXPECT_EQ(FindWithinFirst(u"abcabc", u"ca", 3), -1);
    EXPECT_EQ(FindWithinFirst(u"abcabc", u"ca", 4), 2);
    EXPECT_EQ(FindWithinFirst(u"abcabc", u"bc", 3), 1);
    EXPECT_TRUE(IsFullWidthAt(u"aあ", 1));
    // The half-width katakana is not ASCII but still counts as half-width.
    EXPECT_FALSE(IsFullWidthAt(u"aｱ", 1));
    EXPECT_TRUE(IsSingleFullWidthDigit(u"１"));
    EXPECT_FALSE(IsSingleFullWidthDigit(u"１２"));
    EXPECT_TRUE(IsSingleFullWidthLetter(u"Ｚ"));
    EXPECT_TRUE(IsSingleFullWidthLetter(u"ｚ"));
    EXPECT_FALSE(IsSingleFullWidthLetter(u"z"));
    EXPECT_TRUE(IsSingleFullWidthAlnum(u"ａ"));
    EXPECT_FALSE(IsSingleFullWidthAlnum(u"あ"));
    EXPECT_EQ(ConvertWidthDefault("A1"), "Ａ１");
}

TEST(TextHelpers, Numbers)
{
    // INT64_MIN has no positive counterpart in qint64, so a formatter that simply negates negative
    // numbers would fail on that row.
    const struct {
        qint64 value;
        const char* text;
    } commas[] = {
        {1000, "1,000"}, {999, "999"},      {1234567, "1,234,567"},
        {0, "0"},        {-1234, "-1,234"}, {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : commas)
        EXPECT_EQ(FormatNumberWithCommas(c.value), c.text) << c.value;
    EXPECT_EQ(IntToStringPrintf(-42), "-42");
    EXPECT_EQ(FormatFixedDecimal(0.05, 3), "0.050");
    EXPECT_EQ(FormatFixedDecimal(1234.5678, 1), "1234.6");
    // The full number would need 34 characters (31 digits, the point and 2 decimals); the result
    // is limited to 20.
    EXPECT_EQ(FormatFixedDecimal(1e30, 2).size(), 20);
    // 1536 / 1024 = 1.5; one decimal is kept even for 0.
    EXPECT_EQ(FormatSizeInKb(1536), "1.5");
    EXPECT_EQ(FormatSizeInKb(0), "0.0");
}

TEST(TextHelpers, BackslashSequences)
{
    auto& options = TextConversionOptions();
    options.unescapeBackslashes = true;
    // The letters work in either case, and n stands for CR LF. A doubled backslash yields one and
    // is used up, so the n after it stays a letter. The \x4 row expects A followed by the
    // untouched "\x4", as a single hex digit is not converted. Control codes such as 1F stay as
    // typed, while 0D and 0A are converted.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"a\\tb", "a\tb"},
        {"\\A\\B\\F\\V", "\a\b\f\v"},
        {"line\\nnext\\N", "line\r\nnext\r\n"},
        {"\\\\n", "\\n"},
        {"\\x41\\x4", u"A\u0004"_s.replace(u'\u0004', u'\\') + "x4"},
        {"\\x0d\\x0A", "\r\n"},
        {"\\x1F", "\\x1F"},
        {"\\xG", "\\xG"},
        {"\\q", "\\q"},
        {"end\\", "end\\"},
        {"\\xff", u"\u00ff"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeBackslashSequences(c.in), c.out) << c.in.toStdString();

    // Changes which codes are converted: 1F now is, but FF no longer is.
    options.escapeAnyCode = true;
    EXPECT_EQ(UnescapeBackslashSequences("\\x1F"), QString(QChar(0x1F)));
    EXPECT_EQ(UnescapeBackslashSequences("\\xff"), "\\xff");
    options.escapeAnyCode = false;

    // Texts of up to 256 characters are converted: 255 + 2 is one too many and comes back
    // unchanged, 254 + 2 just fits.
    const QString long257 = QString(255, 'a') + "\\t";
    EXPECT_EQ(UnescapeBackslashSequences(long257), long257);
    EXPECT_EQ(UnescapeBackslashSequences(QString(254, 'a') + "\\t"), QString(254, 'a') + "\t");
    options.unescapeBackslashes = false;
    EXPECT_EQ(UnescapeBackslashSequences("a\\tb"), "a\\tb");
}

TEST(TextHelpers, LinesAndControlCharacters)
{
    // Each control character becomes one blank, so the length stays the same. The second argument
    // limits the number of characters taken, and 0 means the whole text.
    EXPECT_EQ(ReplaceControlChars("a\tb\r\n", 0), "a b  ");
    EXPECT_EQ(ReplaceControlChars("a\tb\r\n", 2), "a ");
    EXPECT_EQ(PrefixEveryLine("a\r\nb\nc\rd", 9, "> "), "> a\r\n> b\n> c\r> d");
    EXPECT_EQ(PrefixEveryLine("a\r\n", 3, "> "), "> a\r\n");
    EXPECT_EQ(PrefixEveryLine("a\r\nb", 3, "> "), "> a\r\n") << "only the first n characters";
    EXPECT_EQ(PrefixEveryLine("a\r\nb", 4, ""), "a\r\nb");
    EXPECT_EQ(PrefixEveryLine("", 0, "> "), "> ") << "an empty text is one empty line";
    EXPECT_EQ(PrefixEveryLine("\r\n\r\nx", 5, ">"), ">\r\n>\r\n>x") << "blank lines are quoted too";
    EXPECT_EQ(PrefixEveryLine("a\r", 2, ">"), ">a\r") << "a lone CR at the end ends the last line";
    EXPECT_EQ(PrefixEveryLine("a\r\nb", 2, ">"), ">a\r") << "a CR cut off its LF still ends the line";
    // A text that is too long gives an empty result. With a prefix this cannot be mistaken for an
    // empty text, which gives the prefix itself.
    EXPECT_EQ(PrefixEveryLine(QString(0x500001, 'a'), 0x500001, ">"), "");
    EXPECT_EQ(PrefixEveryLine(QString(0x4FF000, 'a'), 0x4FF000, QString(1000, '>')), "")
        << "the result would be too long";
}

TEST(TextHelpers, BlankBetweenWidths)
{
    // Fixes the settings that the rows depend on; the blocks further down override single ones for
    // their own scope.
    ScopedSetting<int> noDigits(NotApplyToHalfNum, 0), noBefore(NoPadBeforeThis, 1), noAfter(NoPadAfterThis, 1),
        afterZen(DsAfterZenSpace, 1), padAfter(PadAfterThis, 0), padBefore(PadBeforeThis, 0), repeat(PadOnRepeat, 0);
    ScopedSetting<QString> noBeforeList(NoPadBeforeStr, u"（「"_s), noAfterList(NoPadAfterStr, u"）」"_s),
        afterList(PadAfterStr, ",!"), beforeList(PadBeforeStr, "[");

    // The caret moves by the number of blanks inserted at or before it. In "日本abc語" the blanks go
    // in at 2 and 5, so a caret at 6 moves to 8, one at 2 to 3, and one at 1 stays.
    const struct {
        const char* name;
        QString in;
        bool symbols;
        qsizetype caret;
        QString out;
        qsizetype movedCaret;
    } cases[] = {
        {"both sides", "日本abc語", false, 6, "日本 abc 語", 8},
        {"caret before the first blank", "日本abc語", false, 1, "日本 abc 語", 1},
        {"caret at the blank", "日本abc語", false, 2, "日本 abc 語", 3},
        {"ideographic space", u"日本\u3000abc"_s, false, 0, u"日本\u3000abc"_s, 0},
        {"digits", "第1回", false, 0, "第 1 回", 0},
        {"symbols off", "日本!", false, 0, "日本!", 0},
        {"symbols on", "日本!", true, 0, "日本 !", 0},
        {"not before a listed full-width character", "abc（注", false, 0, "abc（注", 0},
        {"before an unlisted one", "abc注", false, 0, "abc 注", 0},
        {"not after a listed full-width character", "」abc", false, 0, "」abc", 0},
        {"not after a character behind U+3000", u"\u3000あa"_s, false, 0, u"\u3000あa"_s, 0},
        {"half-width katakana is half-width but no letter", "あｱ", false, 0, "あｱ", 0},
        {"control characters take no part", "日\tabc", false, 0, "日\tabc", 0},
    };
    for (const auto& c : cases) {
        // A copy, because the row is const and the function moves the caret in place.
        qsizetype caret = c.caret;
        EXPECT_EQ(InsertSpaceBetweenWidths(c.in, c.symbols, &caret), c.out) << c.name;
        EXPECT_EQ(caret, c.movedCaret) << c.name;
    }
    {
        ScopedSetting<int> halfNum(NotApplyToHalfNum, 1);
        EXPECT_EQ(InsertSpaceBetweenWidths("第1回", false, nullptr), "第1回");
    }
    {
        // The lists take effect once these are on: a blank follows , and ! and one precedes [. A
        // run such as "!!" gets its blank after the last character unless PadOnRepeat is set.
        ScopedSetting<int> after(PadAfterThis, 1), before(PadBeforeThis, 1);
        EXPECT_EQ(InsertSpaceBetweenWidths("a,b!!c[d", false, nullptr), "a, b!! c [d");
        ScopedSetting<int> onRepeat(PadOnRepeat, 1);
        EXPECT_EQ(InsertSpaceBetweenWidths("a,b!!c", false, nullptr), "a, b! ! c");
        EXPECT_EQ(InsertSpaceBetweenWidths("a, b", false, nullptr), "a, b") << "no blank next to a blank";
    }
}

TEST(TextHelpers, UrlsAndAddresses)
{
    ScopedSetting<int> tailDot(RemoveTailDot, 1), dbcs(EnableDbcodeUrl, 0);
    auto url = [](const std::u16string& text) { return MeasureUrlToken(text.data(), qsizetype(text.size())); };
    EXPECT_EQ(url(u"http://x.jp/a) tail"), 13);
    EXPECT_EQ(url(u"http://x.jp/a]"), 13);
    EXPECT_EQ(url(u"http://x.jp..."), 11);
    EXPECT_EQ(url(u"http://日本.jp"), 7);
    // A token is never measured longer than 250 characters.
    EXPECT_EQ(url(std::u16string(300, u'a')), 250);
    {
        ScopedSetting<int> on(EnableDbcodeUrl, 1);
        EXPECT_EQ(url(u"http://日本.jp x"), 12);
        EXPECT_EQ(url(u"http://日\u3000x"), 10) << "the character after an accepted one is taken untested";
        EXPECT_EQ(url(u"http://\u3000"), 7);
        EXPECT_EQ(url(u"ab日"), 3) << "never more than the characters examined";
    }
    {
        ScopedSetting<int> off(RemoveTailDot, 0);
        EXPECT_EQ(url(u"http://x.jp..."), 14);
    }

    EXPECT_TRUE(IsMailAddressChar(u'`'));
    EXPECT_TRUE(IsMailAddressChar(u'}'));
    EXPECT_FALSE(IsMailAddressChar(u'"'));
    EXPECT_FALSE(IsMailAddressChar(u'<'));
    EXPECT_FALSE(IsMailAddressChar(u'あ'));

    const std::u16string mail = u"mail: user.name@example.co.jp. end";
    qsizetype start = -1;
    // The position passed in is that of the @ sign; the address is measured in both directions
    // from there. 9 characters before it, the @ and 13 after it make 23, without the full stop
    // that ends the sentence.
    EXPECT_EQ(MeasureMailAddressAt(mail.data(), qsizetype(mail.size()), 15, &start), 23);
    EXPECT_EQ(start, 6);
    const std::u16string quoted = u"to \"john doe\"@example.com>";
    // Inside quotes the blank belongs to the address, so the start goes back to the opening quote
    // at 3.
    EXPECT_EQ(MeasureMailAddressAt(quoted.data(), qsizetype(quoted.size()), 13, &start), 22);
    EXPECT_EQ(start, 3);
    const std::u16string bare = u"x @example";
    // With a blank directly before the @ there is no local part, and the length 0 says so.
    EXPECT_EQ(MeasureMailAddressAt(bare.data(), qsizetype(bare.size()), 2, &start), 0);
    const std::u16string several = u"a @ b, x@y.z";
    // The first @ stands between blanks and is passed over; the search goes on to the one at 8,
    // whose address starts at 7.
    EXPECT_EQ(FindMailAddressAt(several.data(), qsizetype(several.size()), &start), 5);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(FindMailAddressAt(u"none", 4, &start), 0);
}

TEST(TextHelpers, KeysAndSymbols)
{
    EXPECT_TRUE(IsVisibleSymbol(u'!'));
    EXPECT_FALSE(IsVisibleSymbol(u'a'));
    EXPECT_FALSE(IsVisibleSymbol(u' '));
    EXPECT_FALSE(IsVisibleSymbol(u'\x7f'));

    char16_t key = 0;
    // Lower-case letters are refused, so callers have to pass the upper-case form.
    EXPECT_FALSE(ConvertKeyCharacter(u'a', &key));
    EXPECT_TRUE(ConvertKeyCharacter(u'A', &key));
    EXPECT_EQ(key, u'A');
    EXPECT_TRUE(ConvertKeyCharacter(u'7', &key));
    EXPECT_TRUE(ConvertKeyCharacter(u'[', &key));
    EXPECT_EQ(key, u'[');
    auto& table = TextConversionOptions().keyCharacters;
    {
        // Saves the table itself and restores it at the end of the block, so the changed slot does
        // not reach other tests.
        const ScopedSetting keyCharacters(table);
        // Slot 0 is the one that yields a backslash. Once it holds the yen sign, that character
        // produces the backslash, and the backslash itself is no longer found in the table.
        table[0] = u'¥';
        EXPECT_TRUE(ConvertKeyCharacter(u'¥', &key));
        EXPECT_EQ(key, u'\\');
        EXPECT_FALSE(IsKeyTableCharacter('\\'));
        EXPECT_TRUE(IsKeyTableCharacter('@'));
    }

    // An empty key is accepted and three characters are too many. The flag admits letters and
    // digits, but a blank is refused even then.
    EXPECT_TRUE(IsShortSymbolKey(u"", false));
    EXPECT_FALSE(IsShortSymbolKey(u"!!!", false));
    EXPECT_TRUE(IsShortSymbolKey(u"!", false));
    EXPECT_TRUE(IsShortSymbolKey(u"!#", false));
    EXPECT_FALSE(IsShortSymbolKey(u"a", false));
    EXPECT_FALSE(IsShortSymbolKey(u"1", false));
    EXPECT_TRUE(IsShortSymbolKey(u"a1", true));
    EXPECT_FALSE(IsShortSymbolKey(u"! ", true));
}

TEST(TextHelpers, SortStrings)
{
    QString strings[] = {"b", "A", "c", "a"};
    // Case is ignored in the comparison, so "A" and "a" tie; they keep their order here in both
    // directions.
    SortStrings(strings, 4, true);
    EXPECT_EQ(QStringList(std::begin(strings), std::end(strings)), QStringList({"A", "a", "b", "c"}));
    SortStrings(strings, 4, false);
    EXPECT_EQ(QStringList(std::begin(strings), std::end(strings)), QStringList({"c", "b", "A", "a"}));
    QString one[] = {"z"};
    SortStrings(one, 1, true);
    EXPECT_EQ(one[0], "z");

    CSortStringArray array(true);
    array << "b"
          << "a";
    // Compares the entries at 0 and 1 and reports whether it exchanged them, so the second call
    // finds them in order.
    EXPECT_TRUE(array.SwapIfOutOfOrder(0));
    EXPECT_FALSE(array.SwapIfOutOfOrder(0));
}
