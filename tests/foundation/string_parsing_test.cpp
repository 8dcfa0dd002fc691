/*
 * Pins down the parsing and formatting helpers: numbers, dates, CSV fields, mail and HTTP header
 * text, HTML, blanks, macro arguments. Each takes text from outside, so much of the checking
 * concerns what comes back when the input is unusable. That answer differs from helper to helper:
 * a default, zero, the current time, an empty string or -1. Most tests are independent tables of
 * input and expected result; the macro test also installs a hook object for its own duration, and
 * the size estimate works on a real temporary file.
 */
#include "foundation/string_parsing.h"

#include "support/scoped_install.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// One row for ParseIntInRange. A min above max, as in 1 and 0, stands for "no range check". The
// name is what a failure prints.
struct IntCase {
    const char* name;
    QString text;
    int min;
    int max;
    int defaultValue;
    int expected;
};

// The default is returned for a number outside the range, not for text without digits, which reads
// as 0 and is then checked like any other value. Overflow is clamped to the int limits. The
// smallest int is written as a subtraction because 2147483648 does not fit an int literal.
TEST(ParseIntInRange, ReadsDecimalAndHexadecimalWithinTheRange)
{
    const std::array cases = {
        IntCase{"hexadecimal", u"0x10"_s, 0, 100, 5, 16},
        IntCase{"upper-case hex prefix", u"0XfF"_s, 0, 1000, 5, 255},
        IntCase{"above the range gives the default", u"200"_s, 0, 100, 5, 5},
        IntCase{"below the range gives the default", u"-1"_s, 0, 100, 5, 5},
        IntCase{"bounds are inside", u"100"_s, 0, 100, 5, 100},
        IntCase{"empty range accepts anything", u"123456"_s, 1, 0, 5, 123456},
        IntCase{"leading zero stays decimal", u"08"_s, 0, 100, 5, 8},
        IntCase{"leading zeros stay decimal", u"010"_s, 0, 100, 5, 10},
        IntCase{"nine with a zero", u"09"_s, 0, 100, 5, 9},
        IntCase{"blanks and sign", u"  -42"_s, -100, 100, 5, -42},
        IntCase{"trailing text is ignored", u"12abc"_s, 0, 100, 5, 12},
        IntCase{"no digits read as zero", u"abc"_s, 0, 100, 5, 0},
        IntCase{"0x without digits reads the zero", u"0x"_s, 0, 100, 5, 0},
        IntCase{"overflow is clamped", u"99999999999"_s, 1, 0, 5, 2147483647},
        IntCase{"negative overflow is clamped", u"-99999999999"_s, 1, 0, 5, -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntInRange(c.text, c.min, c.max, c.defaultValue), c.expected) << c.name;
}

// The comparison is with exact text, not with a value: "00" and lower-case "false" are both true.
// The two strings that BoolToTrueFalse produces read back correctly.
TEST(IsTrueString, OnlyEmptyFalseAndZeroAreFalse)
{
    EXPECT_FALSE(IsTrueString(QString()));
    EXPECT_FALSE(IsTrueString(u"FALSE"_s));
    EXPECT_FALSE(IsTrueString(u"0"_s));
    EXPECT_TRUE(IsTrueString(u"false"_s));  // case-sensitive
    EXPECT_TRUE(IsTrueString(u"00"_s));
    EXPECT_TRUE(IsTrueString(u"TRUE"_s));
    EXPECT_EQ(BoolToTrueFalse(true), u"TRUE");
    EXPECT_EQ(BoolToTrueFalse(false), u"FALSE");
    EXPECT_EQ(IntToDecimalString(-15), u"-15");
}

// Builds the expected value in the zone of the machine that runs the test, so the expectations
// hold in any time zone.
qint64 localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toSecsSinceEpoch();
}

// Any non-digits may stand between the groups, including 年 and 月, and full-width digits are read
// as well. Three groups mean midnight. Two-digit years go to either century: 07 is 2007, 99 is
// 1999.
TEST(ParseTimeText, FormsLocalTimeFromThreeOrSixGroups)
{
    EXPECT_EQ(ParseTimeText(u"07/3/5"_s), localTime(2007, 3, 5));
    EXPECT_EQ(ParseTimeText(u"99/12/31"_s), localTime(1999, 12, 31));
    EXPECT_EQ(ParseTimeText(u"2007/3/5 10:20:30"_s), localTime(2007, 3, 5, 10, 20, 30));
    EXPECT_EQ(ParseTimeText(u"２００８年１月２日"_s), localTime(2008, 1, 2));
}

// The rows cover a wrong number of groups (two, five, eleven), each kind of field outside its
// range, years before 1970 or after 3000, and a number too long for an integer.
TEST(ParseTimeText, InvalidTextsGiveTheCurrentTime)
{
    const QString invalid[] = {
        QString(),
        u"2007/13/1"_s,
        u"2007/3/5 10:61:00"_s,
        u"2007/3/5 24:00:00"_s,
        u"2007/3"_s,
        u"2007/3/5 10:20"_s,
        u"1969/12/31"_s,
        u"3001/1/1"_s,
        u"2007/0/5"_s,
        u"2007/3/32"_s,
        u"1 2 3 4 5 6 7 8 9 10 11"_s,
        u"99999999999999999999/1/1"_s,
    };
    for (const QString& text : invalid) {
        // The clock can tick during the call, so the result is held between two readings instead
        // of being compared with one.
        const qint64 before = std::time(nullptr);
        const qint64 parsed = ParseTimeText(text);
        const qint64 after = std::time(nullptr);
        EXPECT_GE(parsed, before) << text.toStdString();
        EXPECT_LE(parsed, after) << text.toStdString();
    }
}

// 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 is. A month that does
// not exist has 0 days, which a caller must not use as a divisor or an upper limit unchecked.
TEST(DaysInMonth, FollowsTheCalendar)
{
    EXPECT_EQ(DaysInMonth(2008, 2), 29);
    EXPECT_EQ(DaysInMonth(2007, 2), 28);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2007, 4), 30);
    EXPECT_EQ(DaysInMonth(2007, 12), 31);
    EXPECT_EQ(DaysInMonth(2007, 13), 0);
}

// Quotes stay on the returned field. A field that does not exist and a field that is empty both
// compare equal to QString(), so the result alone does not show where the line ends.
TEST(GetCsvField, QuotedCommasDoNotSeparate)
{
    const QString line = u"a,\"b,c\",d"_s;
    EXPECT_EQ(GetCsvField(line, 0), u"a");
    EXPECT_EQ(GetCsvField(line, 1), u"\"b,c\"");
    EXPECT_EQ(GetCsvField(line, 2), u"d");
    EXPECT_EQ(GetCsvField(line, 3), QString());
    EXPECT_EQ(GetCsvField(line, -1), QString());
    EXPECT_EQ(GetCsvField(QString(), 0), QString());
    EXPECT_EQ(GetCsvField(u"a,,b,"_s, 1), QString());
    EXPECT_EQ(GetCsvField(u"a,,b,"_s, 2), u"b");
}

// Each side is checked separately, so text with one quote gains the other. QuoteIfHasComma
// differs: it leaves text with an opening quote untouched.
TEST(QuoteFieldIfHasComma, AddsOnlyMissingQuotes)
{
    EXPECT_EQ(QuoteFieldIfHasComma(u"a,b"_s), u"\"a,b\"");
    EXPECT_EQ(QuoteFieldIfHasComma(u"\"a,b"_s), u"\"a,b\"");
    EXPECT_EQ(QuoteFieldIfHasComma(u"a,b\""_s), u"\"a,b\"");
    EXPECT_EQ(QuoteFieldIfHasComma(u"ab"_s), u"ab");
}

// Separators go between parts, so an empty last part still leaves a trailing comma, and a single
// part gets none.
TEST(JoinWithSeparator, JoinsByteStrings)
{
    const QByteArray parts[] = {"a", "bc", ""};
    EXPECT_EQ(JoinWithSeparator({}, ','), QByteArray());
    EXPECT_EQ(JoinWithSeparator(std::span(parts, 1), ','), QByteArray("a"));
    EXPECT_EQ(JoinWithSeparator(parts, ','), QByteArray("a,bc,"));
}

TEST(GetTextAfterLine, TextAfterTheFirstLineEndFromStart)
{
    const QString text = u"one\r\ntwo\r\nthree"_s;
    EXPECT_EQ(GetTextAfterLine(text, 0), u"two\r\nthree");
    // Index 4 is the line feed of the first line end. The answer is "three", so a lone line feed
    // does not count and the search goes on to the next complete pair.
    EXPECT_EQ(GetTextAfterLine(text, 4), u"three");
    EXPECT_EQ(GetTextAfterLine(text, 100), QString());
    EXPECT_EQ(GetTextAfterLine(u"one\r\n"_s, 0), QString());
    EXPECT_EQ(GetTextAfterLine(u"one"_s, 0), QString());
}

TEST(ReplaceFirstTab, ReplacesOnlyTheFirstTab)
{
    EXPECT_EQ(ReplaceFirstTab(u"a\tb\tc"_s, u"--"_s), u"a--b\tc");
    EXPECT_EQ(ReplaceFirstTab(u"abc"_s, u"--"_s), u"abc");
}

// The split is at the last colon, since "a:b:1234567" gives the name "a:b". Seven digits are the
// limit, which keeps the number well within an int. A refused text gives an empty name and sets
// number to -1, replacing the 0 stored before the call.
TEST(ParseNameAndNumber, NameColonAndUpToSevenDigits)
{
    int number = 0;
    EXPECT_EQ(ParseNameAndNumber(u"INBOX:123"_s, number), u"INBOX");
    EXPECT_EQ(number, 123);
    EXPECT_EQ(ParseNameAndNumber(u"a:b:1234567"_s, number), u"a:b");
    EXPECT_EQ(number, 1234567);
    const QString refused[] = {u"INBOX:12345678"_s, u"INBOX:"_s, u"INBOX"_s, u":12"_s, u"INBOX:12a"_s, u"INBOX:-1"_s};
    for (const QString& text : refused) {
        number = 0;
        EXPECT_EQ(ParseNameAndNumber(text, number), QString()) << text.toStdString();
        EXPECT_EQ(number, -1) << text.toStdString();
    }
}

// A slash that ends the host is part of the result, a quote is not. Without a delimiter after the
// host there is no result. The position is 0 both for a match at the start and for a failure, so
// callers must test the returned text.
TEST(ExtractHttpSchemeAndHost, StopsAtTheFirstDelimiter)
{
    qsizetype position = -1;
    EXPECT_EQ(ExtractHttpSchemeAndHost(u"see http://host.example/a/b"_s, position), u"http://host.example/");
    EXPECT_EQ(position, 4);
    EXPECT_EQ(ExtractHttpSchemeAndHost(u"http://host.example\"x"_s, position), u"http://host.example");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(ExtractHttpSchemeAndHost(u"x http://host.example"_s, position), QString());
    EXPECT_EQ(position, 0);
    EXPECT_EQ(ExtractHttpSchemeAndHost(u"https://host/"_s, position), QString());
    EXPECT_EQ(position, 0);
}

// Comments nest, so the comma in "(a, (b, c))" is still inside one. A quote or parenthesis that is
// not closed protects nothing, and a comma after it counts as a separator.
TEST(HasAddressSeparatorComma, CommasInQuotesAndCommentsDoNotSeparate)
{
    struct Case {
        const char16_t* text;
        bool expected;
    };
    const Case cases[] = {
        {u"", false},
        {u"a@example.com", false},
        {u"a@example.com, b@example.com", true},
        {u"\"Doe, John\" <j@example.com>", false},
        {u"j@example.com (Doe, John)", false},
        {u"\"Doe, John\" <j@example.com>, \"Roe, Jane\" <r@example.com>", true},
        {u"(a, (b, c)) x@example.com", false},
        {u"\"unclosed, a@example.com", true},
        {u"(unclosed, a@example.com", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasAddressSeparatorComma(QString::fromUtf16(c.text)), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

// Trimming takes ordinary and ideographic spaces in any mixture from both ends and leaves inner
// ones alone. ReplaceEdgeBlanks substitutes blank for blank, and text made up of blanks is not
// counted from both ends: two blanks give "__", not four marks. InsertAfterIndent treats the
// branch mark U+2514 as part of the indent.
TEST(BlankTrimming, BlanksAndIdeographicSpaces)
{
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(u"\u3000ab\u3000"_s), u"ab");
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(u" \u3000 a b \u3000\u3000 "_s), u"a b");
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(u"a\u3000b"_s), u"a\u3000b");
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(QString()), QString());
    EXPECT_EQ(ReplaceEdgeBlanks(u"  a b "_s, u"&nbsp;"_s), u"&nbsp;&nbsp;a b&nbsp;");
    EXPECT_EQ(ReplaceEdgeBlanks(u"a b"_s, u"_"_s), u"a b");
    EXPECT_EQ(ReplaceEdgeBlanks(u"  "_s, u"_"_s), u"__");
    EXPECT_EQ(InsertAfterIndent(u"  \u2514Re"_s, u"X"_s), u"  \u2514XRe");
    EXPECT_EQ(InsertAfterIndent(u"  Re"_s, u"X"_s), u"  XRe");
    EXPECT_EQ(InsertAfterIndent(u"Re"_s, u"X"_s), u"XRe");
}

TEST(CopyTruncatedToBuffer, CutsAndNeverWritesPastTheBuffer)
{
    std::array<QChar, 8> buffer;
    // The filler makes it visible that the terminating NUL was really written.
    buffer.fill(QChar(u'#'));
    EXPECT_EQ(CopyTruncatedToBuffer(buffer, u"abcdef"_s, 3), 3);
    EXPECT_EQ(QString(buffer.data(), 4), u"abc"_s + QChar(0));
    EXPECT_EQ(CopyTruncatedToBuffer(buffer, u"abcdef"_s, 0), 0);
    EXPECT_EQ(buffer[0], QChar(0));
    // The limit of 100 gives way to the buffer's 8 units: 7 characters and the NUL. The returned
    // count leaves the NUL out.
    EXPECT_EQ(CopyTruncatedToBuffer(buffer, u"abcdefghijk"_s, 100), 7);
    EXPECT_EQ(buffer[7], QChar(0));
}

// The second argument drops the source's line ends, so "one" and "two" run together, except inside
// a pre block, where they count. The third trims both kinds of space from the ends. Tag names
// match in any case, as the style block shows. References are decoded once, so a doubly escaped
// less-than sign comes out singly escaped.
TEST(HtmlToPlainText, KeepsPreBlocksAndDecodesReferences)
{
    const QString html
        = u"<html><head><STYLE>p { color: red; }</style></head>\r\n<body>one\r\ntwo<br>three<P>"
          "<pre>a\r\n  b</pre>&lt;x&gt; &amp;lt; &quot;q&quot;&nbsp;&#39;s&#38;</body></html>"_s;
    EXPECT_EQ(HtmlToPlainText(html, true, false), u"onetwo\r\nthree\r\na\r\n  b<x> &lt; \"q\" 's&"_s);
    EXPECT_EQ(HtmlToPlainText(u"a\r\nb<br>c"_s, false, false), u"a\r\nb\r\nc"_s);
    EXPECT_EQ(HtmlToPlainText(u"\u3000 <b>x</b> \u3000"_s, false, true), u"x"_s);
    // An unterminated style block stays (only its tag goes).
    EXPECT_EQ(HtmlToPlainText(u"a<style>unterminated"_s, false, false), u"aunterminated"_s);
    EXPECT_EQ(HtmlToPlainText(QString(), true, true), QString());
}

// The value is trimmed on both sides. The blank line that ends the header must be present, or
// nothing is returned, and a Location line after it belongs to the body and is ignored. A header
// with a line of 2100 characters before the field gives nothing either.
TEST(GetLocationHeader, ValueOfTheRedirectField)
{
    EXPECT_EQ(GetLocationHeader(u"HTTP/1.0 302 Found\r\nLocation:  http://h/x \r\n\r\nbody"_s), u"http://h/x"_s);
    // Bare line ends and a field name in small letters, as some servers send them.
    EXPECT_EQ(GetLocationHeader(u"HTTP/1.0 302 Found\nlocation: /y\n\nbody"_s), u"/y"_s);
    EXPECT_EQ(GetLocationHeader(u"HTTP/1.0 302 Found\r\nLocation: /y\r\n"_s), QString());
    EXPECT_EQ(GetLocationHeader(u"HTTP/1.0 200 OK\r\n\r\nLocation: /y\r\n"_s), QString());
    EXPECT_EQ(GetLocationHeader(u"HTTP/1.0 302\r\n"_s + QString(2100, u'x') + u"\r\nLocation: /y\r\n\r\n"_s),
              QString());
}

// A line end that closes the buffer does not make an empty last line: the line before it is
// returned, without its line end.
TEST(GetLastLineOfBytes, LastLineInTheSystemCodePage)
{
    // "テスト" in Shift_JIS (83 65 83 58 83 67), checked with Python's cp932 codec.
    const QByteArray bytes = QByteArray("first\r\n") + QByteArray::fromHex("836583588367") + "\r\n";
    EXPECT_EQ(GetLastLineOfBytes(bytes.constData(), bytes.size()), u"テスト"_s);
    // Without another line end the whole buffer is the line.
    EXPECT_EQ(GetLastLineOfBytes("only\r\n", 6), u"only\r\n"_s);
    EXPECT_EQ(GetLastLineOfBytes("a\r\nb\r\nc", 7), u"c"_s);
    EXPECT_EQ(GetLastLineOfBytes("whole", 5), u"whole"_s);
    EXPECT_EQ(GetLastLineOfBytes(nullptr, 0), QString());
}

// The results fit a length divided by 7, plus 10: 70 characters give 20, and a 700-byte file gives
// 110. With the flag set the text is a path, and an empty path or a file that does not exist
// counts as length 0, which gives 10.
TEST(EstimateCountFromLength, TextLengthOrFileSize)
{
    EXPECT_EQ(EstimateCountFromLength(QString(70, u'x'), false), 20);
    EXPECT_EQ(EstimateCountFromLength(QString(), true), 10);
    QTemporaryDir dir;
    const QString path = dir.path() + u"/a.ctx"_s;
    EXPECT_EQ(EstimateCountFromLength(path, true), 10);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(700, 'x'));
    // Closing flushes the buffered bytes; until then the size on disk could still be 0.
    file.close();
    EXPECT_EQ(EstimateCountFromLength(path, true), 110);
}

// The last argument says whether another argument follows and so whether " , " is appended.
// Escaping is left to the installed hooks and applies with and without surrounding quotes.
TEST(MacroArguments, SeparatorsAndInstalledEscaper)
{
    EXPECT_EQ(MacroArgInt(12), u"12 , ");
    EXPECT_EQ(MacroArgBool(false), u"FALSE , ");
    struct QuoteEscaper final : MacroLanguageHooks {
        // replace changes a string in place, so it works on a copy of the const argument.
        QString EscapeText(const QString& text) const override { return QString(text).replace(u'"', u"\\\""_s); }
    } hooks;
    // Declared after hooks and therefore destroyed before it, so the object outlives this guard.
    const ScopedInstall installed(SetMacroLanguageHooks, &hooks);
    EXPECT_EQ(MacroArgQuotedString(u"a\"b"_s, true), u"\"a\\\"b\" , ");
    EXPECT_EQ(MacroArgQuotedString(u"ab"_s, false), u"\"ab\"");
    EXPECT_EQ(MacroArgString(u"a\"b"_s, false), u"a\\\"b");
    MacroFontRecord font;
    EXPECT_FALSE(MacroArgumentsToFontRecord({}, font));
    EXPECT_EQ(FontRecordToMacroArguments(font), QString());
}

}  // namespace
