#include "foundation/string_parsing.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <ctime>

namespace {

struct IntCase {
    const char* name;
    QString text;
    int min;
    int max;
    int defaultValue;
    int expected;
};

TEST(ParseIntInRange, ReadsDecimalAndHexadecimalWithinTheRange)
{
    const std::array cases = {
        IntCase{"hexadecimal", QStringLiteral("0x10"), 0, 100, 5, 16},
        IntCase{"upper-case hex prefix", QStringLiteral("0XfF"), 0, 1000, 5, 255},
        IntCase{"above the range gives the default", QStringLiteral("200"), 0, 100, 5, 5},
        IntCase{"below the range gives the default", QStringLiteral("-1"), 0, 100, 5, 5},
        IntCase{"bounds are inside", QStringLiteral("100"), 0, 100, 5, 100},
        IntCase{"empty range accepts anything", QStringLiteral("123456"), 1, 0, 5, 123456},
        IntCase{"leading zero stays decimal", QStringLiteral("08"), 0, 100, 5, 8},
        IntCase{"leading zeros stay decimal", QStringLiteral("010"), 0, 100, 5, 10},
        IntCase{"nine with a zero", QStringLiteral("09"), 0, 100, 5, 9},
        IntCase{"blanks and sign", QStringLiteral("  -42"), -100, 100, 5, -42},
        IntCase{"trailing text is ignored", QStringLiteral("12abc"), 0, 100, 5, 12},
        IntCase{"no digits read as zero", QStringLiteral("abc"), 0, 100, 5, 0},
        IntCase{"0x without digits reads the zero", QStringLiteral("0x"), 0, 100, 5, 0},
        IntCase{"overflow is clamped", QStringLiteral("99999999999"), 1, 0, 5, 2147483647},
        IntCase{"negative overflow is clamped", QStringLiteral("-99999999999"), 1, 0, 5, -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntInRange(c.text, c.min, c.max, c.defaultValue), c.expected) << c.name;
}

TEST(IsTrueString, OnlyEmptyFalseAndZeroAreFalse)
{
    EXPECT_FALSE(IsTrueString(QString()));
    EXPECT_FALSE(IsTrueString(QStringLiteral("FALSE")));
    EXPECT_FALSE(IsTrueString(QStringLiteral("0")));
    EXPECT_TRUE(IsTrueString(QStringLiteral("false")));  // case-sensitive
    EXPECT_TRUE(IsTrueString(QStringLiteral("00")));
    EXPECT_TRUE(IsTrueString(QStringLiteral("TRUE")));
    EXPECT_EQ(BoolToTrueFalse(true), u"TRUE");
    EXPECT_EQ(BoolToTrueFalse(false), u"FALSE");
    EXPECT_EQ(IntToDecimalString(-15), u"-15");
}

qint64 localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toSecsSinceEpoch();
}

TEST(ParseTimeText, FormsLocalTimeFromThreeOrSixGroups)
{
    EXPECT_EQ(ParseTimeText(QStringLiteral("07/3/5")), localTime(2007, 3, 5));
    EXPECT_EQ(ParseTimeText(QStringLiteral("99/12/31")), localTime(1999, 12, 31));
    EXPECT_EQ(ParseTimeText(QStringLiteral("2007/3/5 10:20:30")), localTime(2007, 3, 5, 10, 20, 30));
    EXPECT_EQ(ParseTimeText(QStringLiteral("２００８年１月２日")), localTime(2008, 1, 2));
}

TEST(ParseTimeText, InvalidTextsGiveTheCurrentTime)
{
    const QString invalid[] = {
        QString(),
        QStringLiteral("2007/13/1"),
        QStringLiteral("2007/3/5 10:61:00"),
        QStringLiteral("2007/3/5 24:00:00"),
        QStringLiteral("2007/3"),
        QStringLiteral("2007/3/5 10:20"),
        QStringLiteral("1969/12/31"),
        QStringLiteral("3001/1/1"),
        QStringLiteral("2007/0/5"),
        QStringLiteral("2007/3/32"),
        QStringLiteral("1 2 3 4 5 6 7 8 9 10 11"),
        QStringLiteral("99999999999999999999/1/1"),
    };
    for (const QString& text : invalid) {
        const qint64 before = std::time(nullptr);
        const qint64 parsed = ParseTimeText(text);
        const qint64 after = std::time(nullptr);
        EXPECT_GE(parsed, before) << text.toStdString();
        EXPECT_LE(parsed, after) << text.toStdString();
    }
}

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

TEST(GetCsvField, QuotedCommasDoNotSeparate)
{
    const QString line = QStringLiteral("a,\"b,c\",d");
    EXPECT_EQ(GetCsvField(line, 0), u"a");
    EXPECT_EQ(GetCsvField(line, 1), u"\"b,c\"");
    EXPECT_EQ(GetCsvField(line, 2), u"d");
    EXPECT_EQ(GetCsvField(line, 3), QString());
    EXPECT_EQ(GetCsvField(line, -1), QString());
    EXPECT_EQ(GetCsvField(QString(), 0), QString());
    EXPECT_EQ(GetCsvField(QStringLiteral("a,,b,"), 1), QString());
    EXPECT_EQ(GetCsvField(QStringLiteral("a,,b,"), 2), u"b");
}

TEST(QuoteFieldIfHasComma, AddsOnlyMissingQuotes)
{
    EXPECT_EQ(QuoteFieldIfHasComma(QStringLiteral("a,b")), u"\"a,b\"");
    EXPECT_EQ(QuoteFieldIfHasComma(QStringLiteral("\"a,b")), u"\"a,b\"");
    EXPECT_EQ(QuoteFieldIfHasComma(QStringLiteral("a,b\"")), u"\"a,b\"");
    EXPECT_EQ(QuoteFieldIfHasComma(QStringLiteral("ab")), u"ab");
}

TEST(JoinWithSeparator, JoinsByteStrings)
{
    const QByteArray parts[] = {"a", "bc", ""};
    EXPECT_EQ(JoinWithSeparator({}, ','), QByteArray());
    EXPECT_EQ(JoinWithSeparator(std::span(parts, 1), ','), QByteArray("a"));
    EXPECT_EQ(JoinWithSeparator(parts, ','), QByteArray("a,bc,"));
}

TEST(GetTextAfterLine, TextAfterTheFirstLineEndFromStart)
{
    const QString text = QStringLiteral("one\r\ntwo\r\nthree");
    EXPECT_EQ(GetTextAfterLine(text, 0), u"two\r\nthree");
    EXPECT_EQ(GetTextAfterLine(text, 4), u"three");
    EXPECT_EQ(GetTextAfterLine(text, 100), QString());
    EXPECT_EQ(GetTextAfterLine(QStringLiteral("one\r\n"), 0), QString());
    EXPECT_EQ(GetTextAfterLine(QStringLiteral("one"), 0), QString());
}

TEST(ReplaceFirstTab, ReplacesOnlyTheFirstTab)
{
    EXPECT_EQ(ReplaceFirstTab(QStringLiteral("a\tb\tc"), QStringLiteral("--")), u"a--b\tc");
    EXPECT_EQ(ReplaceFirstTab(QStringLiteral("abc"), QStringLiteral("--")), u"abc");
}

TEST(ParseNameAndNumber, NameColonAndUpToSevenDigits)
{
    int number = 0;
    EXPECT_EQ(ParseNameAndNumber(QStringLiteral("INBOX:123"), number), u"INBOX");
    EXPECT_EQ(number, 123);
    EXPECT_EQ(ParseNameAndNumber(QStringLiteral("a:b:1234567"), number), u"a:b");
    EXPECT_EQ(number, 1234567);
    const QString refused[] = {QStringLiteral("INBOX:12345678"), QStringLiteral("INBOX:"),
                               QStringLiteral("INBOX"), QStringLiteral(":12"),
                               QStringLiteral("INBOX:12a"), QStringLiteral("INBOX:-1")};
    for (const QString& text : refused) {
        number = 0;
        EXPECT_EQ(ParseNameAndNumber(text, number), QString()) << text.toStdString();
        EXPECT_EQ(number, -1) << text.toStdString();
    }
}

TEST(ExtractHttpSchemeAndHost, StopsAtTheFirstDelimiter)
{
    qsizetype position = -1;
    EXPECT_EQ(ExtractHttpSchemeAndHost(QStringLiteral("see http://host.example/a/b"), position),
              u"http://host.example/");
    EXPECT_EQ(position, 4);
    EXPECT_EQ(ExtractHttpSchemeAndHost(QStringLiteral("http://host.example\"x"), position),
              u"http://host.example");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(ExtractHttpSchemeAndHost(QStringLiteral("x http://host.example"), position), QString());
    EXPECT_EQ(position, 0);
    EXPECT_EQ(ExtractHttpSchemeAndHost(QStringLiteral("https://host/"), position), QString());
    EXPECT_EQ(position, 0);
}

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

TEST(BlankTrimming, BlanksAndIdeographicSpaces)
{
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(QStringLiteral("\u3000ab\u3000")), u"ab");
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(QStringLiteral(" \u3000 a b \u3000\u3000 ")), u"a b");
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(QStringLiteral("a\u3000b")), u"a\u3000b");
    EXPECT_EQ(TrimBlanksAndIdeographicSpaces(QString()), QString());
    EXPECT_EQ(ReplaceEdgeBlanks(QStringLiteral("  a b "), QStringLiteral("&nbsp;")),
              u"&nbsp;&nbsp;a b&nbsp;");
    EXPECT_EQ(ReplaceEdgeBlanks(QStringLiteral("a b"), QStringLiteral("_")), u"a b");
    EXPECT_EQ(ReplaceEdgeBlanks(QStringLiteral("  "), QStringLiteral("_")), u"__");
    EXPECT_EQ(InsertAfterIndent(QStringLiteral("  \u2514Re"), QStringLiteral("X")), u"  \u2514XRe");
    EXPECT_EQ(InsertAfterIndent(QStringLiteral("  Re"), QStringLiteral("X")), u"  XRe");
    EXPECT_EQ(InsertAfterIndent(QStringLiteral("Re"), QStringLiteral("X")), u"XRe");
}

TEST(CopyTruncatedToBuffer, CutsAndNeverWritesPastTheBuffer)
{
    std::array<QChar, 8> buffer;
    buffer.fill(QChar(u'#'));
    EXPECT_EQ(CopyTruncatedToBuffer(buffer, QStringLiteral("abcdef"), 3), 3);
    EXPECT_EQ(QString(buffer.data(), 4), QStringLiteral("abc") + QChar(0));
    EXPECT_EQ(CopyTruncatedToBuffer(buffer, QStringLiteral("abcdef"), 0), 0);
    EXPECT_EQ(buffer[0], QChar(0));
    EXPECT_EQ(CopyTruncatedToBuffer(buffer, QStringLiteral("abcdefghijk"), 100), 7);
    EXPECT_EQ(buffer[7], QChar(0));
}

TEST(HtmlToPlainText, KeepsPreBlocksAndDecodesReferences)
{
    const QString html = QStringLiteral(
        "<html><head><STYLE>p { color: red; }</style></head>\r\n<body>one\r\ntwo<br>three<P>"
        "<pre>a\r\n  b</pre>&lt;x&gt; &amp;lt; &quot;q&quot;&nbsp;&#39;s&#38;</body></html>");
    EXPECT_EQ(HtmlToPlainText(html, true, false),
              QStringLiteral("onetwo\r\nthree\r\na\r\n  b<x> &lt; \"q\" 's&"));
    EXPECT_EQ(HtmlToPlainText(QStringLiteral("a\r\nb<br>c"), false, false), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(HtmlToPlainText(QStringLiteral("\u3000 <b>x</b> \u3000"), false, true), QStringLiteral("x"));
    // An unterminated style block stays (only its tag goes).
    EXPECT_EQ(HtmlToPlainText(QStringLiteral("a<style>unterminated"), false, false), QStringLiteral("aunterminated"));
    EXPECT_EQ(HtmlToPlainText(QString(), true, true), QString());
}

TEST(GetLocationHeader, ValueOfTheRedirectField)
{
    EXPECT_EQ(GetLocationHeader(QStringLiteral("HTTP/1.0 302 Found\r\nLocation:  http://h/x \r\n\r\nbody")),
              QStringLiteral("http://h/x"));
    // Bare line ends and a field name in small letters, as some servers send them.
    EXPECT_EQ(GetLocationHeader(QStringLiteral("HTTP/1.0 302 Found\nlocation: /y\n\nbody")), QStringLiteral("/y"));
    EXPECT_EQ(GetLocationHeader(QStringLiteral("HTTP/1.0 302 Found\r\nLocation: /y\r\n")), QString());
    EXPECT_EQ(GetLocationHeader(QStringLiteral("HTTP/1.0 200 OK\r\n\r\nLocation: /y\r\n")), QString());
    EXPECT_EQ(GetLocationHeader(QStringLiteral("HTTP/1.0 302\r\n") + QString(2100, u'x')
                                + QStringLiteral("\r\nLocation: /y\r\n\r\n")),
              QString());
}

TEST(GetLastLineOfBytes, LastLineInTheSystemCodePage)
{
    // "テスト" in Shift_JIS (83 65 83 58 83 67), checked with Python's cp932 codec.
    const QByteArray bytes = QByteArray("first\r\n") + QByteArray::fromHex("836583588367") + "\r\n";
    EXPECT_EQ(GetLastLineOfBytes(bytes.constData(), bytes.size()), QStringLiteral("テスト"));
    // Without another line end the whole buffer is the line.
    EXPECT_EQ(GetLastLineOfBytes("only\r\n", 6), QStringLiteral("only\r\n"));
    EXPECT_EQ(GetLastLineOfBytes("a\r\nb\r\nc", 7), QStringLiteral("c"));
    EXPECT_EQ(GetLastLineOfBytes("whole", 5), QStringLiteral("whole"));
    EXPECT_EQ(GetLastLineOfBytes(nullptr, 0), QString());
}

TEST(EstimateCountFromLength, TextLengthOrFileSize)
{
    EXPECT_EQ(EstimateCountFromLength(QString(70, u'x'), false), 20);
    EXPECT_EQ(EstimateCountFromLength(QString(), true), 10);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.ctx");
    EXPECT_EQ(EstimateCountFromLength(path, true), 10);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(700, 'x'));
    file.close();
    EXPECT_EQ(EstimateCountFromLength(path, true), 110);
}

TEST(MacroArguments, SeparatorsAndInstalledEscaper)
{
    EXPECT_EQ(MacroArgInt(12), u"12 , ");
    EXPECT_EQ(MacroArgBool(false), u"FALSE , ");
    MacroLanguageHooks hooks;
    hooks.escapeText = [](const QString& text) { return QString(text).replace(u'"', QStringLiteral("\\\"")); };
    const MacroLanguageHooks previous = SetMacroLanguageHooks(hooks);
    EXPECT_EQ(MacroArgQuotedString(QStringLiteral("a\"b"), true), u"\"a\\\"b\" , ");
    EXPECT_EQ(MacroArgQuotedString(QStringLiteral("ab"), false), u"\"ab\"");
    EXPECT_EQ(MacroArgString(QStringLiteral("a\"b"), false), u"a\\\"b");
    MacroFontRecord font;
    EXPECT_FALSE(MacroArgumentsToFontRecord({}, font));
    EXPECT_EQ(FontRecordToMacroArguments(font), QString());
    SetMacroLanguageHooks(previous);
}

}  // namespace
