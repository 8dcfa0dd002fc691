/*
 * Checks the routines that count, convert, clean, cut and find line ends, in byte texts, wide
 * texts and files. The same short inputs are often run through the byte and the wide form, which
 * must agree, and outputs are compared with their terminating and embedded characters. The
 * routines do not share one idea of a line end: some take a lone CR or LF as one and others only
 * CR LF, so each table fixes the rule for its own routine. Generated inputs then check length
 * bounds, and a file fixture checks line ranges by byte offset.
 */
#include "foundation/line_ends.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Takes the length explicitly, because building from the pointer alone would stop at the first
// NUL, and several inputs hold one.
QByteArray Bytes(const char* text, qsizetype n)
{
    return QByteArray(text, n);
}

// Latin-1 turns each byte into exactly one character, so lengths and offsets are the same in the
// byte and the wide form.
QString Wide(const QByteArray& ascii)
{
    return QString::fromLatin1(ascii);
}

// Doubling the size is enough for the worst input, where every byte is a lone CR or LF and becomes
// two. The converter returns the number of bytes written, and only those are kept.
QByteArray NormalizedBytes(const QByteArray& in, qsizetype (*convert)(QByteArrayView, std::span<char>))
{
    std::vector<char> out(size_t(in.size() * 2));
    return QByteArray(out.data(), convert(in, out));
}

}  // namespace

TEST(LineCounts, FollowTheCrRule)
{
    // A line end at the very end of the text starts no further line: "a\r\n" is one line and
    // "a\r\n\r\n" two. A lone CR still counts as one line, and a NUL is an ordinary character.
    struct Case {
        QByteArray text;
        qsizetype lines;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 1},
        {"\r", 1},
        {"a\r\nb", 2},
        {"a\r\n", 1},
        {"\r\n", 1},
        {"a\r\n\r\n", 2},
        {"a\r\nb\r\nc\r\n", 3},
        {Bytes("a\0\r\nb", 5), 2},
    };
    for (const Case& c : cases) {
        // Percent encoding makes control characters visible in the failure trace.
        SCOPED_TRACE(c.text.toPercentEncoding().constData());
        EXPECT_EQ(CountByteLines(c.text), c.lines);
        EXPECT_EQ(CountTextLines(Wide(c.text)), c.lines);
    }
}

TEST(LineEndConversion, KeepsCrLfAndTurnsLoneCrAndLfIntoCrLf)
{
    // Pairs are read from the left. In "\r\r\n" the first CR stands alone and the rest is a pair,
    // which makes two line ends; "\n\r" is two lone characters and also makes two.
    struct Case {
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {"", ""},
        {"a\r\nb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"\n", "\r\n"},
        {"\r", "\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"a\r\nb\nc\rd\n\re\r\n", "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"},
        {Bytes("\0\n\0", 3), Bytes("\0\r\n\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toPercentEncoding().constData());
        // Expanding used to double every CR LF that was already there; it now keeps it.
        EXPECT_EQ(NormalizedBytes(c.in, &ExpandLineEndsToCrLf), c.out);
        EXPECT_EQ(NormalizedBytes(c.in, &NormalizeLineEndsA), c.out);
        EXPECT_EQ(NormalizeLineEndsString(Wide(c.in)), Wide(c.out));
        std::vector<char16_t> out(size_t(c.in.size() * 2));
        const QString in = Wide(c.in);
        EXPECT_EQ(QStringView(out.data(), NormalizeLineEnds(in, out)), Wide(c.out));
    }
}

TEST(LineEndConversion, NeverWritesPastTheOutputSpan)
{
    // The fifth byte lies outside the span handed over and holds a marker that must survive.
    std::array<char, 5> out{};
    out.fill('#');
    // Three line feeds would need six bytes. Two whole pairs fit into four, and the third is left
    // out.
    EXPECT_EQ(NormalizeLineEndsA("\n\n\n", std::span(out).first(4)), 4);
    EXPECT_EQ(QByteArray(out.data(), 5), "\r\n\r\n#");
}

TEST(LineEndConversion, LfToCrLfBufferConvertsOnlyLoneLfs)
{
    // This conversion looks at line feeds only. One that already follows a CR is left as it is,
    // and so is a lone CR, unlike in the conversion above.
    struct Case {
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {"\nab", "\r\nab"},
        {"a\r\nb\nc", "a\r\nb\r\nc"},
        {"\n\n", "\r\n\r\n"},
        {"a\rb\n", "a\rb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toPercentEncoding().constData());
        // The buffer is handed over to the conversion, so only the returned one may be used
        // afterwards.
        ByteBuffer converted = ConvertLfToCrLfBuffer(CopyToNewBuffer(c.in));
        ASSERT_TRUE(converted);
        EXPECT_EQ(QByteArray(converted.data(), converted.length()), c.out);

        const QString in = Wide(c.in);
        WideBuffer wide = AllocWideNoThrow(in.size());
        std::copy(in.utf16(), in.utf16() + in.size(), wide.data());
        WideBuffer convertedWide = ConvertLfToCrLfWideBuffer(std::move(wide));
        EXPECT_EQ(QStringView(convertedWide.data(), convertedWide.length()), Wide(c.out));
    }
}

TEST(LineEndConversion, LfToCrLfBufferHandsBackTheSameBlockWhenNothingChanges)
{
    for (const QByteArray& text : {QByteArray("a\r\nb"), QByteArray("")}) {
        ByteBuffer buffer = CopyToNewBuffer(text);
        // The address has to be noted before the buffer is moved away. Finding it again in the
        // result proves that nothing was copied.
        const char* block = buffer.data();
        ByteBuffer result = ConvertLfToCrLfBuffer(std::move(buffer));
        EXPECT_EQ(result.data(), block);
        EXPECT_EQ(result.length(), text.size());
    }
}

TEST(LineEndConversion, EnsureEndsWithCrLf)
{
    // A CR that is the whole text is completed to one CR LF, but after other characters it is kept
    // and a full pair follows: "ab\r" becomes "ab\r\r\n". A lone LF does not count as an ending
    // either.
    const std::pair<QString, QString> cases[] = {
        {"", "\r\n"}, {"\r", "\r\n"}, {"ab", "ab\r\n"}, {"ab\r", "ab\r\r\n"}, {"ab\r\n", "ab\r\n"}, {"\n", "\n\r\n"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(EnsureEndsWithCrLf(in), out) << in.toStdString();
}

TEST(LineEndCleaning, DropsLoneCrAndBlanksNul)
{
    // A CR stays only when an LF follows it. A NUL becomes a blank and so keeps its place:
    // "a\rb\0\r" shrinks from five bytes to "ab ".
    struct Case {
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {Bytes("a\rb\0\r", 5), "ab "}, {"a\r\nb", "a\r\nb"}, {"\r\r\n", "\r\n"}, {"\n\r", "\n"}, {"\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toPercentEncoding().constData());
        // Cleaning never lengthens a text, so an output of the input's size is enough. These
        // functions take the output first and the input second.
        std::vector<char> out(size_t(c.in.size()));
        EXPECT_EQ(QByteArray(out.data(), CleanLoneCrAndNulA(out, c.in)), c.out);
        std::vector<char16_t> wideOut(size_t(c.in.size()));
        const QString in = Wide(c.in);
        EXPECT_EQ(QStringView(wideOut.data(), CleanLoneCrAndNul(wideOut, in)), Wide(c.out));
        EXPECT_EQ(CleanLoneCrBuffer(in), Wide(c.out));
    }
    // The string form hands back its input when nothing would be left.
    EXPECT_EQ(CleanLoneCrString("\r"), "\r");
    EXPECT_EQ(CleanLoneCrString(""), "");
    EXPECT_EQ(CleanLoneCrString(Wide(Bytes("a\rb\0", 4))), "ab ");
}

TEST(LineCutting, TextLinesByNumber)
{
    const QString text = "a\r\n\r\nccc\r\nd";
    EXPECT_EQ(GetTextLine(text, 0), "a");
    EXPECT_EQ(GetTextLine(text, 1), "");
    EXPECT_EQ(GetTextLine(text, 2), "ccc");
    EXPECT_EQ(GetTextLine(text, 3), "d");
    EXPECT_EQ(GetTextLine(text, 4), "");
    EXPECT_EQ(GetTextLine(text, -1), "");
    EXPECT_EQ(GetTextLine(u"a\r", 1), "") << "a CR at the very end starts no line";

    std::array<QString, 5> lines;
    // Old contents show that entries beyond the last line found are emptied and not left standing.
    lines.fill("stale");
    EXPECT_EQ(GetTextLines(text, lines, 1), 3);
    EXPECT_EQ(lines, (std::array<QString, 5>{"", "ccc", "d", "", ""}));

    std::array<QString, 2> two;
    // With room for two lines only two are cut, though the text holds four.
    EXPECT_EQ(GetTextLines(text, two, 0), 2);
    EXPECT_EQ(two, (std::array<QString, 2>{"a", ""}));

    lines.fill("stale");
    EXPECT_EQ(GetTextLines(u"a\r\nb\r\n", lines, 2), 0) << "no line after the last CR LF";
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(GetTextLines(u"", lines, 0), 0);

    std::array<QByteArray, 4> byteLines;
    EXPECT_EQ(GetTextLinesA("x\r\ny\r\n", byteLines, 0), 2);
    EXPECT_EQ(byteLines, (std::array<QByteArray, 4>{"x", "y", "", ""}));
}

TEST(LineCutting, NextLineStartTerminatesTheLineInPlace)
{
    // The offsets are a 0, b 1, CR 2, LF 3, c 4, d 5, CR 6, e 7. Each call writes a NUL over the
    // CR that ends the line and returns where the next line starts, so the buffer must be
    // writable.
    std::u16string buffer = u"ab\r\ncd\re";
    std::span<char16_t> span(buffer.data(), buffer.size());
    EXPECT_EQ(NextLineStart(0, span), 4);
    EXPECT_EQ(buffer[2], u'\0');
    EXPECT_EQ(NextLineStart(4, span), 7) << "a lone CR ends a line too";
    EXPECT_EQ(buffer[6], u'\0');
    EXPECT_EQ(NextLineStart(7, span), 8);
    EXPECT_EQ(NextLineStart(8, span), 8);
    // A start beyond the text is brought back to its length, 8.
    EXPECT_EQ(NextLineStart(100, span), 8);
}

TEST(LineCutting, SkipPastLineEnd)
{
    EXPECT_EQ(SkipPastLineEnd("ab\r\ncd", 0), 4);
    // Starting on the LF at 3 means its CR has been passed, so no line end follows and the end of
    // the text, 6, is returned.
    EXPECT_EQ(SkipPastLineEnd("ab\r\ncd", 3), 6);
    EXPECT_EQ(SkipPastLineEnd("ab\r\n", 0), 4);
    EXPECT_EQ(SkipPastLineEnd("ab\rcd", 0), 5);
    EXPECT_EQ(SkipPastLineEnd("", 0), 0);
    EXPECT_EQ(SkipPastLineEnd("a\r\n", 9), 3);
}

TEST(LineCutting, FirstByteLineIsReadInTheSystemCodePage)
{
    // The count is in bytes and includes the line end: two bytes for the one character and two for
    // CR LF make 4.
    qsizetype consumed = 0;
    // Shift_JIS of あ (Python: "あ".encode("cp932")).
    EXPECT_EQ(GetFirstByteLine("\x82\xa0\r\nrest", &consumed), u"あ"_s);
    EXPECT_EQ(consumed, 4);
    EXPECT_EQ(GetFirstByteLine("abc", &consumed), "abc");
    EXPECT_EQ(consumed, 3);
    EXPECT_EQ(GetFirstByteLine("ab\r", &consumed), "ab");
    EXPECT_EQ(consumed, 3) << "never beyond the bytes given";
}

TEST(LineCutting, TruncateAtLineEnd)
{
    // When the first n characters contain a line end, the text is cut behind the last one, so 5
    // characters of "ab\r\ncdef" leave "ab\r\n". Without one it is cut at n. A cut between CR and
    // LF drops the CR too, as in "abcd\r\nx". A text that fits is returned whole.
    struct Case {
        QString text;
        qsizetype n;
        QString out;
    };
    const Case cases[] = {
        {"ab\r\ncdef", 5, "ab\r\n"}, {"abcdefg", 5, "abcde"}, {"abcd\r\nx", 5, "abcd"},
        {"abc", 3, "abc"},           {"abc", 0, ""},          {"a\r\nb\r\ncd", 7, "a\r\nb\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateAtLineEnd(c.text, c.n), c.out) << c.text.toStdString() << " to " << c.n;
}

TEST(LineCutting, FoldedAndLeadingLines)
{
    // Only the first break is removed, together with the blanks and tabs that follow it. No blank
    // is put in its place, so a and b become ab.
    EXPECT_EQ(JoinFirstLineBreak("Subject: a\r\n\t b\r\n c"), "Subject: ab\r\n c");
    EXPECT_EQ(JoinFirstLineBreak("no break"), "no break");

    // A line of blanks goes only when CR LF ends it and something follows. The indentation of the
    // first real line is kept, and so is a text that is nothing but one line end.
    const std::pair<QString, QString> cases[] = {
        {"\r\n\r\n  abc", "  abc"}, {" \t\r\nabc", "abc"},    {"\r\n", "\r\n"},
        {"  abc", "  abc"},         {"\r \nabc", "\r \nabc"}, {"abc\r\n", "abc\r\n"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DropLeadingBlankLines(in), out) << in.toStdString();
}

TEST(LineJoining, HeaderAndBodyGetExactlyOneEmptyLine)
{
    // Line ends already present in the header or at the start of the body count towards the empty
    // line, so none are doubled. A header or body of a single character is joined without adding
    // anything, as the last two rows show.
    struct Case {
        QString header;
        QString body;
        QString out;
    };
    const Case cases[] = {
        {"To: a\r\n\r\n", "\r\nbody", "To: a\r\n\r\nbody"},
        {"To: a\r\n", "body", "To: a\r\n\r\nbody"},
        {"To: a\r\n", "\r\nbody", "To: a\r\n\r\nbody"},
        {"To: a", "body", "To: a\r\n\r\nbody"},
        {"T", "body", "Tbody"},
        {"To: a\r\n", "b", "To: a\r\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinWithBlankLine(c.header, c.body), c.out) << c.header.toStdString() << "|" << c.body.toStdString();
}

TEST(LineFinding, BlankLineStyle)
{
    // Mode 1 finds the first line end and mode 0 the first empty line, that is, two equal line
    // ends in a row. The length is that of the match: 4 for two CR LF, 2 for two LF or two CR.
    // Without a match the length is still set, to 1 in mode 1 and 2 in mode 0.
    struct Case {
        QByteArray text;
        int mode;
        qsizetype at;  // -1: none
        qsizetype length;
    };
    const Case cases[] = {
        {"ab\r\ncd", 1, 2, 2},    {"a\nb\r\nc", 1, 1, 1},      {"a\rb\r\n", 1, 1, 1},   {"abc", 1, -1, 1},
        {"h\r\n\r\nb", 0, 1, 4},  {"h\n\nb\r\n\r\n", 0, 1, 2}, {"h\r\nx\r\r", 0, 4, 2}, {"h\r\n\r\nx\r\r", 0, 1, 4},
        {"abc", 0, -1, 2},        {"\x82\n\nx", 0, -1, 2},  // the first LF is the trail byte of a Shift_JIS character
        {"\x82\nx\n\n", 0, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toPercentEncoding().constData());
        // No row expects this start value, so a length left unset would show up.
        qsizetype length = -7;
        const char* found = FindBlankLineStyle(c.text, c.mode, &length);
        EXPECT_EQ(found ? found - c.text.constData() : -1, c.at);
        EXPECT_EQ(length, c.length);
    }
}

TEST(LineFinding, FirstLineEndOrQuote)
{
    // Only CR LF and the double quote stop the search; the lone CR in "a\rb\"" is passed over and
    // the quote at 3 is found.
    const std::pair<QByteArray, qsizetype> cases[] = {
        {"ab\"c\r\n", 2}, {"ab\r\n\"", 2}, {"a\rb\"", 3}, {"abc", -1}, {"", -1},
    };
    for (const auto& [text, at] : cases) {
        const char* bytes = FindFirstLineEndOrQuoteA(text);
        EXPECT_EQ(bytes ? bytes - text.constData() : -1, at) << text.constData();
        const QString wide = Wide(text);
        const char16_t* found = FindFirstLineEndOrQuote(wide);
        EXPECT_EQ(found ? found - reinterpret_cast<const char16_t*>(wide.utf16()) : -1, at) << text.constData();
    }
    // Bytes step over Shift_JIS characters, but a lead byte before CR stands alone.
    const std::pair<QByteArray, qsizetype> shiftJis[] = {{"\x82\"a\"", 3}, {"\x82\r\n", 1}, {"\x82\xa0\"", 2}};
    // In the first row the lead byte takes the quote behind it as its second half, so the quote at
    // 3 is the first that counts.
    for (const auto& [text, at] : shiftJis) {
        const char* bytes = FindFirstLineEndOrQuoteA(text);
        EXPECT_EQ(bytes ? bytes - text.constData() : -1, at) << text.toHex().constData();
    }
}

TEST(LineRoutines, HostileBuffersNeverReadOrWriteOutOfBounds)
{
    // Run under the address sanitizer this catches any stray access; the checks below are the
    // invariants every input must keep.
    std::vector<QByteArray> inputs = {"", "\r", "\n", Bytes("\0", 1), "\r\r", "\x82\r", "\x82", "\r\n\r", "\"\r"};
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    QRandomGenerator random(1234);
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes(random.bounded(1, 40), '\0');
        // Each byte is drawn from the eight characters of the literal, one of which is a NUL.
        for (char& b : bytes)
            b = "\r\n\0a\"\x82 \t"[random.bounded(8)];
        inputs.push_back(bytes);
    }
    for (const QByteArray& in : inputs) {
        const QString wide = Wide(in);
        const qsizetype n = in.size();
        EXPECT_LE(NormalizedBytes(in, &NormalizeLineEndsA).size(), 2 * n);
        EXPECT_LE(NormalizedBytes(in, &ExpandLineEndsToCrLf).size(), 2 * n);
        std::vector<char> out(static_cast<size_t>(n));
        EXPECT_LE(CleanLoneCrAndNulA(out, in), n);
        EXPECT_LE(CountByteLines(in), n);
        EXPECT_EQ(CountTextLines(wide), CountByteLines(in));
        qsizetype length = 0;
        FindBlankLineStyle(in, 0, &length);
        FindBlankLineStyle(in, 1, &length);
        FindFirstLineEndOrQuoteA(in);
        FindFirstLineEndOrQuote(wide);
        // For the empty input the start is -1, so a negative start has to be accepted as well.
        EXPECT_LE(SkipPastLineEnd(in, n - 1), n);
        std::array<QString, 3> lines;
        for (qsizetype k = 0; k < 4; ++k) {
            GetTextLine(wide, k);
            EXPECT_LE(GetTextLines(wide, lines, k), 3);
        }
        qsizetype consumed = 0;
        GetFirstByteLine(in, &consumed);
        EXPECT_LE(consumed, n);
        JoinFirstLineBreak(wide);
        DropLeadingBlankLines(wide);
        TruncateAtLineEnd(wide, n / 2);
        ByteBuffer converted = ConvertLfToCrLfBuffer(CopyToNewBuffer(in));
        EXPECT_LE(converted.length(), 2 * n);
        std::u16string mutableText(reinterpret_cast<const char16_t*>(wide.utf16()), size_t(n));
        // The loop ends only if every call moves forward. A routine that returned its own start
        // would hang here.
        for (qsizetype pos = 0; pos < n;)
            pos = NextLineStart(pos, {mutableText.data(), mutableText.size()});
    }
}

class LineRangeTest : public ::testing::Test {
protected:
    // Every call replaces the same file, so a path from an earlier call shows the newest contents.
    // The file is closed on return and can then be opened for reading.
    QString write(const QByteArray& bytes)
    {
        const QString path = folder.filePath("lines.mbx");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(LineRangeTest, FindsRangesOfWholeLines)
{
    const QString path = write("l0\r\nl1\r\nl2\r\nl3");
    struct Case {
        qint64 first;
        qint64 count;
        qint64 offset;
        qint64 length;
    };
    const Case cases[] = {
        {0, 2, 0, 8},   {1, 2, 4, 8},  {3, 5, 12, 2},  // the last line has no line end: the range runs to the end
        {2, 100, 8, 6}, {4, 1, 0, 0},                  // no fourth line end
        {0, 0, 0, 0},   {-1, 1, 0, 0}, {1, std::numeric_limits<qint64>::max(), 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
        // The odd start value shows that the offset is set to 0 when nothing is found.
        qint64 offset = -5;
        EXPECT_EQ(FindLineRangeInFile(path, c.first, c.count, &offset), c.length);
        EXPECT_EQ(offset, c.offset);
    }
}

TEST_F(LineRangeTest, AStartAtTheEndOfTheFileIsNotFound)
{
    const QString path = write("l0\r\nl1\r\n");
    qint64 offset = -5;
    EXPECT_EQ(FindLineRangeInFile(path, 2, 1, &offset), 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(FindLineRangeInFile(path, 1, 1, &offset), 4);
    EXPECT_EQ(offset, 4);
}

TEST_F(LineRangeTest, MissingEmptyAndCrEndedFiles)
{
    qint64 offset = -5;
    EXPECT_EQ(FindLineRangeInFile(folder.filePath("none"), 0, 1, &offset), 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(FindLineRangeInFile(write(""), 0, 1, &offset), 0);
    EXPECT_EQ(FindLineRangeInFile(write("ab\r"), 0, 1, &offset), 3);
    EXPECT_EQ(FindLineRangeInFile(write("a\rb\r\nc"), 0, 1, &offset), 5) << "a lone CR ends no line";
}

TEST_F(LineRangeTest, FindsALineEndSplitByTheChunkBorder)
{
    constexpr qint64 Chunk = 1048576;
    // The filler puts the CR on the last byte before the border and the LF on the first byte
    // behind it. The first line is then Chunk + 1 bytes long, and "more" starts 6 bytes after
    // that.
    QByteArray bytes(Chunk - 1, 'x');
    bytes += "\r\ntail\r\nmore";
    const QString path = write(bytes);
    qint64 offset = 0;
    EXPECT_EQ(FindLineRangeInFile(path, 0, 1, &offset), Chunk + 1);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(FindLineRangeInFile(path, 1, 1, &offset), 6);
    EXPECT_EQ(offset, Chunk + 1);
    EXPECT_EQ(FindLineRangeInFile(path, 2, 1, &offset), 4);
    EXPECT_EQ(offset, Chunk + 7);
}

TEST_F(LineRangeTest, ReadsTheRangeWithNulBlanked)
{
    const QString path = write(Bytes("l0\r\nl\0\r\nl2\r\n", 12));
    const ByteBuffer lines = ReadLinesFromFile(path, 1, 1);
    ASSERT_TRUE(lines);
    EXPECT_EQ(QByteArray(lines.data(), lines.length()), "l \r\n");
    // The buffer must have at least 100 bytes to spare behind the lines.
    EXPECT_GE(lines.capacity(), lines.length() + 100);
    EXPECT_FALSE(ReadLinesFromFile(path, 3, 1));
    EXPECT_FALSE(ReadLinesFromFile(folder.filePath("none"), 0, 1));
}
