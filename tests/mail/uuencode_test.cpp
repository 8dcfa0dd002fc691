/*
 * Checks the uuencode functions against blocks written out by hand and against a block made by
 * sharutils. Small wrappers turn the pointer-and-length interface into QByteArray values, so the
 * tests can compare whole results. The encoder is held to an exact layout, while the decoder is
 * also given irregular blocks, some of which it must accept and some refuse. The single-line
 * functions are tested directly at their length limits.
 */
#include "mail/uuencode.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// An EXPECT is used because gtest's ASSERT macros need a function returning void. If the file
// can't be opened, the test is marked failed and goes on with an empty array.
QByteArray readUuencodeFixture(const char* name)
{
    QFile file(QString::fromUtf8(KORVI_TEST_DATA "/uuencode/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The returned array is empty both for a null result and for a length of zero; ok tells whether
// the decoder returned any data pointer.
QByteArray uudecode(const QByteArray& text, bool* ok = nullptr)
{
    qsizetype length = -1;
    const auto data = UuDecode(text.constData(), text.size(), &length);
    if (ok)
        *ok = data != nullptr;
    // The explicit length keeps zero bytes inside the data, and the array takes its own copy
    // before the decoder's buffer goes away.
    return data ? QByteArray(data.get(), length) : QByteArray();
}

QByteArray encode(const QByteArray& data, const char* name = "f.bin")
{
    return UuEncode(data.constData(), data.size(), name);
}

}  // namespace

TEST(Uuencode, MatchesTheSharutilsEncoder)
{
    const QByteArray payload = readUuencodeFixture("payload.bin");
    QByteArray ours = encode(payload, "sample.bin");
    // sharutils writes the file's mode and LF line ends; the lines themselves are the same.
    ours.replace("begin 666 ", "begin 644 ");
    ours.replace("\r\n", "\n");
    EXPECT_EQ(ours, readUuencodeFixture("sample-sharutils.uue"));
}

TEST(Uuencode, DecodesTheSharutilsBlock)
{
    EXPECT_EQ(uudecode(readUuencodeFixture("sample-sharutils.uue")), readUuencodeFixture("payload.bin"));
    QByteArray crlf = readUuencodeFixture("sample-sharutils.uue");
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(uudecode(crlf), readUuencodeFixture("payload.bin"));
    qsizetype length = 0;
    const auto wide = UuDecodeWide(QString::fromLatin1(crlf), &length);
    ASSERT_TRUE(wide);
    EXPECT_EQ(QByteArray(wide.get(), length), readUuencodeFixture("payload.bin"));
}

TEST(Uuencode, EncodedLayout)
{
    // A line opens with its byte count plus 32, so three bytes give "#" (35). The 24 bits of "Cat"
    // split into 16, 54, 5 and 52, and adding 32 to each gives "0V%T".
    const struct {
        const char* name;
        QByteArray data;
        QByteArray block;
    } cases[] = {
        {"nothing", QByteArray(), "begin 666 f.bin\r\n`\r\nend\r\n"},
        // "Cat" is the classic example: 0x43 0x61 0x74 gives "0V%T".
        {"three letters", "Cat", "begin 666 f.bin\r\n#0V%T\r\n`\r\nend\r\n"},
        // Zero bytes are written as "`", never as blanks.
        {"zero bytes", QByteArray(3, '\0'), "begin 666 f.bin\r\n#````\r\n`\r\nend\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode(c.data), c.block) << c.name;

    // 45 bytes fill exactly one line, 60 characters at four for every three bytes, so the closing
    // "`" line must follow at once. Splitting at LF leaves the CR on each line.
    const QByteArray full = encode(QByteArray(45, 'x'));
    const QList<QByteArray> lines = full.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith('M'));   // 45 + 32
    EXPECT_EQ(lines[1].size(), 1 + 60 + 1);  // with its CR
    EXPECT_EQ(lines[2], "`\r");
    EXPECT_EQ(lines[3], "end\r");

    // A final line of 14 bytes begins with "." (14 + 32): the assembly dot-stuffs later.
    EXPECT_EQ(UuEncodeLine(reinterpret_cast<const unsigned char*>("fourteen bytes"), 14).at(0), '.');
    // 46 bytes are one too many for a line: the result is empty, not cut to 45.
    EXPECT_TRUE(UuEncodeLine(reinterpret_cast<const unsigned char*>(QByteArray(46, 'x').constData()), 46).isEmpty());
    EXPECT_EQ(UuEncodeLine(nullptr, 0), "`");
}

TEST(Uuencode, RoundTripsEveryLength)
{
    QByteArray data;
    // The data holds n bytes in round n, because a byte is added only after the check. Up to 140
    // this covers each remainder of three and the line changes after 45, 90 and 135 bytes.
    for (int n = 0; n <= 140; ++n) {
        EXPECT_EQ(uudecode(encode(data)), data) << n;
        data.append(char((n * 37 + 11) & 0xFF));
    }
}

TEST(Uuencode, LenientDecoding)
{
    // In the last row "M" claims 45 bytes on a line of five characters, so the count drops to 5:
    // "Cat" and two zero bytes.
    const struct {
        const char* name;
        QByteArray text;
        QByteArray data;
    } cases[] = {
        {"capitals and another mode", "BEGIN 600 a\r\n#0V%T\r\n`\r\nend\r\n", "Cat"},
        {"indented begin line", "text before\r\n  \tbegin 644 a\r\n#0V%T\r\nend\r\n", "Cat"},
        {"end without the empty line", "begin 644 a\r\n#0V%T\r\nend\r\n", "Cat"},
        {"no end line at all", "begin 644 a\r\n#0V%T\r\n", "Cat"},
        {"blanks for zero values", "begin 644 a\r\n#    \r\nend\r\n", QByteArray(3, '\0')},
        {"damaged line ends the data", "begin 644 a\r\n#0V%T\r\n\r\n#0V%T\r\nend\r\n", "Cat"},
        // The count is cut to the line's length; the missing characters count as blanks.
        {"line count beyond the line", "begin 644 a\r\nM0V%T\r\nend\r\n", QByteArray("Cat\0\0", 5)},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(uudecode(c.text, &ok), c.data) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST(Uuencode, NoBlockDecodesToNothing)
{
    // The decoder must return null for these, not an empty or partial result. The last row is
    // refused for its number of lines although it has a begin line.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"no begin line", "#0V%T\r\nend\r\n"},
        {"begin is the last line", "text\r\nbegin 644 a"},
        {"begin without its blank", "begin644 a\r\n#0V%T\r\nend\r\n"},
        {"too many lines", QByteArray("begin 644 a\r\n") + QByteArray(307200, '\n')},
    };
    for (const auto& c : cases) {
        bool ok = true;
        uudecode(c.text, &ok);
        EXPECT_FALSE(ok) << c.name;
    }
}

TEST(Uuencode, LineDecoder)
{
    unsigned char out[kUuLineCapacity];
    EXPECT_EQ(UuDecodeLine("#0V%T", out), 3);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(out), 3), "Cat");
    EXPECT_EQ(UuDecodeLine("`", out), 0);
    EXPECT_EQ(UuDecodeLine("", out), 0);
    // A line of 256 characters is refused outright, while the 255 below are still decoded. There
    // "_" (95) stands for 95 - 32 = 63 bytes.
    EXPECT_EQ(UuDecodeLine(QByteArray(256, 'M'), out), 0);
    // A length character for 63 bytes on a long line stays within the capacity.
    EXPECT_EQ(UuDecodeLine(QByteArray(255, '_'), out), 63);
}
