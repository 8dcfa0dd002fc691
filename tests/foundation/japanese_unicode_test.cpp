/*
 * Checks the conversions to UTF-16 and UTF-8, the import of text files into UTF-16 and a few small
 * helpers. The conversion tests compare buffers and strings with reference tables, and the import
 * tests write a file into a temporary folder, read it back converted and then look at the detected
 * encoding and line ends. The global AddBomWord decides whether a byte order mark is written, so a
 * test that clears it sets it to 1 again.
 */
#include "foundation/char_classes.h"
#include "foundation/japanese_unicode.h"
#include "foundation/mailer_settings.h"
#include "japanese_fixtures.h"
#include "support/stored_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The UTF-16 little-endian byte order mark, which the expected results put in front of the text.
const QByteArray kMark("\xFF\xFE");

// Gives each import test its own temporary folder and keeps the two detection results of the
// latest import, so a test can check them after comparing the bytes.
class TextFileImport : public ::testing::Test {
protected:
    // Replaces a file that already exists. The QFile closes when the function returns, so the data
    // is on disk before the path is used.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The converted bytes, or "none" when nothing was converted.
    QByteArray import(const QString& path, int encoding = 0)
    {
        qsizetype length = -1;
        // Both detection results are also filled in when no buffer is returned, and the tests rely
        // on that for files that need no conversion.
        const ByteBuffer buffer = ReadTextFileAsUtf16(path, encoding, &length, &encoding_, &lineEnds_);
        if (!buffer)
            return "none";
        EXPECT_EQ(length, buffer.length());
        // Copies the bytes, because the buffer is gone when the function returns.
        return QByteArray(buffer.data(), length);
    }

    QTemporaryDir dir_;
    // In the tests below 1 is Shift_JIS, 2 ISO-2022-JP, 3 EUC-JP and 4 UTF-16. The start value -1
    // is none of them, so a result that was never written is noticed.
    int encoding_ = -1;
    // 1 stands for CR LF, 2 for CR and 3 for LF.
    int lineEnds_ = -1;
};

}  // namespace

TEST(JapaneseUnicode, LfToCrLf)
{
    EXPECT_EQ(LfToCrLf(u"a\r\nb"_s), u"a\r\nb"_s);
    EXPECT_EQ(LfToCrLf(u"a\nb\n"_s), u"a\r\nb\r\n"_s);
    // A lone CR is not a line end for this function and stays as it is.
    EXPECT_EQ(LfToCrLf(u"\na\rb"_s), u"\r\na\rb"_s);
}

TEST(JapaneseUnicode, IbmExtensionCharacters)
{
    // The circled digit is a vendor character as well, but it comes from NEC row 13 and does not
    // count here.
    EXPECT_FALSE(HasIbmExtensionChars(QString::fromUtf8("漢字とかな①")));
    EXPECT_TRUE(HasIbmExtensionChars(QString::fromUtf8("髙")));   // 0xFB 0xFC
    EXPECT_TRUE(HasIbmExtensionChars(QString::fromUtf8("a﨑")));  // 0xFA 0xB1
    EXPECT_TRUE(HasIbmExtensionChars(QString::fromUtf8("ⅰ")));    // 0xEE 0xEF
    // A trail byte of 0xED (as in ｱ + a lead byte) is not a lead byte.
    EXPECT_FALSE(HasIbmExtensionChars(QString::fromUtf8("ﾝ")));
}

TEST(JapaneseUnicode, ShiftJisToUtf8AgreesWithTheReferenceAndRewritesLineEnds)
{
    for (const QStringList& c : ReadFixture("japanese_conversions.txt")) {
        SCOPED_TRACE(c[0].toStdString());
        const QByteArray sjis = Hex(c[1]);
        // Three bytes of UTF-8 for each input byte is the worst case: a half-width katakana is one
        // byte in Shift_JIS and three in UTF-8.
        QByteArray out(3 * sjis.size(), '\xCC');
        out.truncate(ShiftJisToUtf8(sjis.constData(), out.data(), sjis.size(), 0));
        EXPECT_EQ(HexOf(out), HexOf(Utf16Hex(c[4]).toUtf8()));
    }
    char out[64];
    // Modes 1 and 2 rewrite lone CR and LF too, not just the CR LF pairs, so all three line ends
    // come out alike.
    EXPECT_EQ(QByteArray(out, ShiftJisToUtf8("a\r\nb\rc\nd", out, 8, 1)), QByteArray("a\rb\rc\rd"));
    EXPECT_EQ(QByteArray(out, ShiftJisToUtf8("a\r\nb\rc\nd", out, 8, 2)), QByteArray("a\nb\nc\nd"));
    EXPECT_EQ(QByteArray(out, ShiftJisToUtf8("a\r\nb", out, 4, 0)), QByteArray("a\r\nb"));
    EXPECT_EQ(ShiftJisToUtf8("", out, 0, 0), 0);
}

TEST(JapaneseUnicode, AnsiToUtf16MarksAndExpandsLineEnds)
{
    char out[64];
    // The last two arguments expand line ends and leave out the mark. Three bytes give two
    // characters here, which with the mark is 6 bytes.
    EXPECT_EQ(QByteArray(out, AnsiToUtf16("a\x88\x9F", out, 3, false, false)), kMark + Utf16(QString::fromUtf8("a亜")));
    EXPECT_EQ(QByteArray(out, AnsiToUtf16("a\x88\x9F", out, 3, false, true)), Utf16(QString::fromUtf8("a亜")));
    EXPECT_EQ(QByteArray(out, AnsiToUtf16("a\nb\r\nc\r", out, 7, true, true)), Utf16(u"a\r\nb\r\nc\r\n"_s));
    // Empty input gives no output at all, not even the mark.
    EXPECT_EQ(AnsiToUtf16("x", out, 0, true, false), 0);
    AddBomWord = 0;
    // With AddBomWord at 0 the mark is missing although the call did not ask to leave it out.
    EXPECT_EQ(QByteArray(out, AnsiToUtf16("a", out, 1, false, false)), Utf16(u"a"_s));
    AddBomWord = 1;

    // A file made of line ends grows to twice its bytes before conversion and still fits.
    const QByteArray lineEnds(1000, '\n');
    // 1000 LF become 2000 characters, so the result is 4000 bytes and the two of the mark.
    const QByteArray utf16 = ShiftJisToUtf16Buffer(lineEnds.constData(), lineEnds.size(), true, false);
    EXPECT_EQ(utf16, kMark + Utf16(u"\r\n"_s.repeated(1000)));
}

TEST(JapaneseUnicode, BufferAndStringConversionsAgreeWithTheReference)
{
    for (const QStringList& c : ReadFixture("japanese_conversions.txt")) {
        SCOPED_TRACE(c[0].toStdString());
        const QByteArray sjis = Hex(c[1]);
        const QByteArray iso = Hex(c[2]);
        const QByteArray euc = Hex(c[3]);
        const QString text = Utf16Hex(c[4]);
        EXPECT_EQ(ShiftJisToUtf16Buffer(sjis.constData(), sjis.size(), false, false), kMark + Utf16(text));
        EXPECT_EQ(Iso2022JpToUtf16Buffer(iso.constData(), iso.size(), false, true), Utf16(text));
        EXPECT_EQ(EucJpToUtf16Buffer(euc.constData(), euc.size(), false, true), Utf16(text));
        EXPECT_EQ(DecodeIso2022JpToText(BytesToString(iso.constData(), iso.size())), text);
    }
    // Line ends expanded in the Shift_JIS step of the ISO-2022-JP and EUC-JP imports.
    const QByteArray iso("\x1b$B\x30\x21\x1b(B\n");
    EXPECT_EQ(Iso2022JpToUtf16Buffer(iso.constData(), iso.size(), true, true), Utf16(QString::fromUtf8("亜\r\n")));
    EXPECT_EQ(EucJpToUtf16Buffer("\xB0\xA1\r", 3, true, false), kMark + Utf16(QString::fromUtf8("亜\r\n")));

    EXPECT_EQ(ShiftJisBytesToString("", 0), QString());
    EXPECT_EQ(Iso2022JpBytesToString("", 0), QString());
    EXPECT_EQ(EucJpBytesToString("", 0), QString());
}

TEST(JapaneseUnicode, NarrowingKeepsTheLowByte)
{
    // U+3042 keeps its low byte 0x42 and loses the rest, so this suits strings whose characters
    // each hold one byte.
    EXPECT_EQ(NarrowToBytes(QString::fromUtf8("aあ")), QByteArray("a\x42"));
    const char16_t units[] = {0x1FF, 0x80, u'z'};
    // The count of 2 ends the conversion before "z", and 0x1FF is cut to 0xFF.
    EXPECT_EQ(MakeStringAFromWideBuffer(units, 2), QByteArray("\xFF\x80"));
    EXPECT_EQ(EncodeIso2022JpString(QString()), QByteArray());
}

TEST(JapaneseUnicode, FolderWritableProbeLeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(IsFolderWritable(dir.path()));
    EXPECT_TRUE(IsFolderWritable(dir.path() + "/"));
    // The probe must clean up after both calls, with and without the trailing slash.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(IsFolderWritable(dir.path() + "/missing"));
}

TEST(JapaneseUnicode, SpellEngineLoadIsStable)
{
    // The library may or may not be installed where the test runs, so the test accepts either
    // answer and asks that the second call repeats it.
    const bool loaded = LoadSpellEngineLibrary();
    EXPECT_EQ(LoadSpellEngineLibrary(), loaded);
}

TEST_F(TextFileImport, Utf16WithCrLfIsLeftAloneAndWithLfIsConverted)
{
    const QString text = QString::fromUtf8("一行目\r\n二行目\r\n");
    // This file already has the form the import produces, so there is nothing to convert, but the
    // encoding is still reported.
    EXPECT_EQ(import(write("crlf.txt", kMark + Utf16(text))), "none");
    EXPECT_EQ(encoding_, 4);
    EXPECT_EQ(import(write("lf.txt", kMark + Utf16(QString::fromUtf8("一行目\n二行目\n")))), kMark + Utf16(text));
    EXPECT_EQ(encoding_, 4);
    EXPECT_EQ(lineEnds_, 3);
    // Big-endian text is turned into the little-endian form the editor reads.
    QByteArray bigEndian("\xFE\xFF");
    // Writes the high byte first, so CR becomes 0x00 0x0D. The text has CR LF already, which means
    // the byte order alone is the reason for the conversion.
    for (const QChar c : text)
        bigEndian += char(c.unicode() >> 8), bigEndian += char(c.unicode() & 0xFF);
    EXPECT_EQ(import(write("be.txt", bigEndian)), kMark + Utf16(text));
}

TEST_F(TextFileImport, JapaneseEncodingsImportWithCrLfAndMark)
{
    const QByteArray expected = kMark + Utf16(QString::fromUtf8("亜\r\nｱ\r\n"));
    EXPECT_EQ(import(write("sjis.txt", "\x88\x9F\n\xB1\n")), expected);
    EXPECT_EQ(encoding_, 1);
    EXPECT_EQ(lineEnds_, 3);
    // ESC ( B comes before the second CR because katakana mode would turn the CR into 0x8D. Inside
    // that mode "1" is 0x31 with the high bit set, 0xB1.
    EXPECT_EQ(import(write("jis.txt", "\x1b$B\x30\x21\x1b(B\r\x1b(I1\x1b(B\r")), expected);
    EXPECT_EQ(encoding_, 2);
    EXPECT_EQ(lineEnds_, 2);
    EXPECT_EQ(import(write("euc.txt", "\xB0\xA1\r\n\x8E\xB1\r\n")), expected);
    EXPECT_EQ(encoding_, 3);
    EXPECT_EQ(lineEnds_, 1);
    // A requested encoding wins over the detected one.
    EXPECT_EQ(import(write("forced.txt", "\xB0\xA1\r\n"), 1), kMark + Utf16(QString::fromUtf8("ｰ｡\r\n")));
    // The encoding reported is the one that was used, not the EUC-JP that detection finds for
    // these bytes.
    EXPECT_EQ(encoding_, 1);

    AddBomWord = 0;
    EXPECT_EQ(import(write("nomark.txt", "a\n")), Utf16(u"a\r\n"_s));
    AddBomWord = 1;
}

TEST_F(TextFileImport, LargeAndMissingFilesAreNotConverted)
{
    // A file that cannot be read gives no buffer, and the results are reported as UTF-16 with CR
    // LF.
    EXPECT_EQ(import(dir_.filePath("missing.txt")), "none");
    EXPECT_EQ(encoding_, 4);
    EXPECT_EQ(lineEnds_, 1);
    EXPECT_EQ(import(write("big.txt", QByteArray(11 * 1024 * 1024, 'a'))), "none");
    // With its LF this file is exactly 10 * 1024 * 1024 bytes, a size that is still accepted.
    EXPECT_NE(import(write("limit.txt", QByteArray(10 * 1024 * 1024 - 1, 'a') + "\n")), "none");
}

TEST_F(TextFileImport, ConvertWritesTheTarget)
{
    const QString target = dir_.filePath("out.txt");
    // The old file has 39 bytes and the new content 10, so any old bytes left at the end would
    // make the comparison fail.
    write("out.txt", "old content that is longer than the new");
    int encoding = 0;
    int lineEnds = 0;
    EXPECT_TRUE(ConvertTextFileToUtf16(write("in.txt", "a\nb"), 0, target, &encoding, &lineEnds));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kMark + Utf16(u"a\r\nb"_s));
    EXPECT_EQ(lineEnds, 3);
    // When the source needs no conversion the function returns false and does not create the
    // target, so the caller has to go on with the source file.
    EXPECT_FALSE(ConvertTextFileToUtf16(write("ready.txt", kMark + Utf16(u"a\r\n"_s)), 0, dir_.filePath("none.txt"),
                                        &encoding, &lineEnds));
    EXPECT_FALSE(QFile::exists(dir_.filePath("none.txt")));
}
