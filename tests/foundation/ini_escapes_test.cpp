/*
 * Checks how ini values are stored and read, with backslash escapes that keep line ends and edge
 * blanks alive in a one-line value. The fixture writes small UTF-16 and Shift_JIS files for the
 * tests of the GetProfile functions, while the table tests run UnescapeIniValue and EscapeIniValue
 * without a file.
 */
#include "foundation/ini_escapes.h"
#include "text_printers.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniEscapes : public ::testing::Test {
protected:
    // A UTF-16LE ini file with a byte-order mark, as the program writes its own.
    QString WriteUtf16Ini(const QString& text)
    {
        const QString path = dir.filePath("wide.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xfe");
        // utf16 gives units in the byte order of the machine, so they agree with the FF FE mark on
        // a little-endian one.
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return path;
    }
    QString WriteShiftJisIni(const QString& text)
    {
        const QString path = dir.filePath("ansi.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QStringEncoder encoder("Shift_JIS");
        file.write(encoder.encode(text));
        return path;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(IniEscapes, ReadsValuesWithAndWithoutUnescaping)
{
    const QString ini = WriteUtf16Ini(
        "[Book]\r\nmultiline=a\\nb\r\nempty=\\e\r\nEMPTYCAPS=\\E\r\nblanks=\\s\\s\r\n"
        "edged=\\sx\\s\r\nlong=" + QString(300, 'x') + "\r\nname=日本語\r\n"
        "oldpath=C:\\new\r\nnewpath=C:\\\\new\r\n[Other]\r\nmultiline=other\r\n");
    // Sections and keys match without regard to case: emptycaps finds EMPTYCAPS and book finds
    // [Book]. A value is cut at 255 characters, and a default is unescaped like a stored value.
    const struct {
        const char* key;
        QString escaped;
        QString plain;
    } cases[] = {
        {"multiline", "a\r\nb", "a\\nb"},
        {"empty", "", "\\e"},
        {"emptycaps", "", "\\E"},
        {"blanks", "  ", "\\s\\s"},
        {"edged", " x ", "\\sx\\s"},
        {"long", QString(255, 'x'), QString(255, 'x')},
        {"name", "日本語", "日本語"},
        // Files written before the backslash escape keep reading as they always did.
        {"oldpath", "C:\r\new", "C:\\new"},
        {"newpath", "C:\\new", "C:\\\\new"},
        {"absent", "default\r\n", "default\\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetProfileStringEscaped("Book", c.key, "default\\n", ini, true), c.escaped) << c.key;
        EXPECT_EQ(GetProfileStringEscaped("book", c.key, "default\\n", ini, false), c.plain) << c.key;
    }
    EXPECT_EQ(GetProfileStringEscaped("Book", "x", "fallback", dir.filePath("missing.ini"), true), "fallback");
}

TEST_F(IniEscapes, AnsiFilesAndIntegers)
{
    const QString ini
        = WriteShiftJisIni("[Board]\r\nTitle=掲示板\\nその二\r\nCount=42\r\nNegative=-7\r\nWord=abc\r\nLong="
                           + QString(200, QChar(0x3042)) + "\r\n");
    EXPECT_EQ(GetProfileStringEscAnsi("Board", "Title", "", ini, true), "掲示板\r\nその二");
    EXPECT_EQ(GetProfileStringEscAnsi("Board", "Title", "", ini, false), "掲示板\\nその二");
    EXPECT_EQ(GetProfileStringEscAnsi("Board", "Missing", "既定", ini, true), "既定");
    // 255 bytes are 127 two-byte characters and a cut half.
    EXPECT_EQ(GetProfileStringEscAnsi("Board", "Long", "", ini, true).left(127), QString(127, QChar(0x3042)));

    EXPECT_EQ(GetProfileIntAnsi("Board", "Count", 5, ini), 42);
    EXPECT_EQ(GetProfileIntAnsi("Board", "Negative", 5, ini), -7);
    // A value that is not a number reads as 0; the default 5 is for a missing key.
    EXPECT_EQ(GetProfileIntAnsi("Board", "Word", 5, ini), 0);
    EXPECT_EQ(GetProfileIntAnsi("Board", "Missing", 5, ini), 5);
}

TEST(IniEscapeForm, UnescapeTable)
{
    // The text is scanned from the left: in \\n the two backslashes make one and the n stays a
    // letter, while \\\n makes a backslash and then a line end. Pairs that are no escape, such as
    // \t, and a lone backslash at the end are kept as they are.
    const struct {
        QString stored;
        QString value;
    } cases[] = {
        {"a\\nb", "a\r\nb"},
        {"a\\Nb\\Sc\\Ed",
         "a\r\nb c"
         "d"},
        {"\\\\n", "\\n"},
        {"\\\\\\n", "\\\r\n"},
        {"C:\\temp\\x", "C:\\temp\\x"},
        {"end\\", "end\\"},
        {"\\e", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeIniValue(c.stored), c.value) << c.stored.toStdString();
}

TEST(IniEscapeForm, EscapedValuesReadBackUnchanged)
{
    const QString values[] = {
        "C:\\new\\set", "two\r\nlines", " both edges ", "",          "a\\\\b",   "trailing\\", "\\",
        "\\\\",         "\\e",          "mid  blanks",  "日本\\s語", "a\\\r\nb", "a\\ ",       "\\ x",
    };
    // A raw line end would cut the value short in the file, and blanks at its edges can be trimmed
    // on reading, so neither may appear in the stored form.
    for (const QString& value : values) {
        const QString stored = EscapeIniValue(value);
        EXPECT_FALSE(stored.contains(u'\r') || stored.contains(u'\n')) << value.toStdString();
        EXPECT_FALSE(stored.startsWith(u' ') || stored.endsWith(u' ')) << value.toStdString();
        EXPECT_EQ(UnescapeIniValue(stored), value) << stored.toStdString();
    }
    // Backslashes that start no escape are written as they are, so older readers agree.
    EXPECT_EQ(EscapeIniValue(u"C:\\temp\\x"), "C:\\temp\\x");
    // Here \n would read back as a line end, so this backslash is doubled. In the next case only
    // the blanks at the edges become \s; the inner one stays.
    EXPECT_EQ(EscapeIniValue(u"C:\\new"), "C:\\\\new");
    EXPECT_EQ(EscapeIniValue(u" a b "), "\\sa b\\s");
}
