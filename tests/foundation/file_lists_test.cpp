/*
 * Checks the routines that turn text into file names and reach the files behind them: cutting off
 * a quoted token, splitting a list of paths, walking a wildcard search, small path edits and
 * reading a range of lines. Text cases run from tables; those that touch the disk build their own
 * QTemporaryDir. The search takes no handle, so FindNextFileInFolder continues what the last
 * FindFirstFileInFolder began.
 */
#include "foundation/file_lists.h"

#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

TEST(FileLists, QuotedTokens)
{
    // The count is in source characters, quotes included: the quoted path has 24 characters and
    // takes 26, and the blank after it is not consumed. Inside quotes a doubled quote stands for
    // one, and quotes may open in mid-token, so ab"c d"e takes 8. A leading blank gives an empty
    // token and 0, and a token stops at 256 characters.
    const struct {
        QString text;
        QString token;
        int consumed;
    } cases[] = {
        {u"/a/b c"_s, u"/a/b"_s, 4},
        {u"\"/home/taro/My Mail/a.eml\" /b"_s, u"/home/taro/My Mail/a.eml"_s, 26},
        {u"\"say \"\"hi\"\"\" x"_s, u"say \"hi\""_s, 12},
        {u"ab\"c d\"e f"_s, u"abc de"_s, 8},
        {u" lead"_s, QString(), 0},
        {QString(300, u'x'), QString(256, u'x'), 256},
    };
    for (const auto& row : cases) {
        QString token;
        int consumed = -1;
        ReadQuotedToken(row.text, &token, &consumed);
        EXPECT_EQ(token, row.token) << row.text.toStdString();
        EXPECT_EQ(consumed, row.consumed) << row.text.toStdString();
    }
}

// Several names count only when every one is an absolute path; otherwise the whole text is one name.
TEST(FileLists, SplitFileList)
{
    // A lone slash does not pass as a path, so the row ending in one stays a single name. Blanks
    // around and between entries are dropped once the text is split.
    const struct {
        QString text;
        QStringList entries;
    } cases[] = {
        {u"/home/a.eml /home/b.eml"_s, {u"/home/a.eml"_s, u"/home/b.eml"_s}},
        {u"  \"/home/My Mail/a.eml\"   /tmp/b.txt "_s, {u"/home/My Mail/a.eml"_s, u"/tmp/b.txt"_s}},
        {u"/home/a.eml word"_s, {u"/home/a.eml word"_s}},
        {u"/home/a.eml /"_s, {u"/home/a.eml /"_s}},
        {u"/home/only one.eml"_s, {u"/home/only one.eml"_s}},
        {u"mailto:taro@example.jp"_s, {u"mailto:taro@example.jp"_s}},
    };
    for (const auto& row : cases) {
        QStringList entries;
        EXPECT_EQ(SplitFileList(row.text, &entries, 50, false), row.entries.size()) << row.text.toStdString();
        EXPECT_EQ(entries, row.entries) << row.text.toStdString();
    }
    // The third argument caps the entries: of three paths the first two are kept, and the result
    // is the number kept.
    QStringList entries;
    EXPECT_EQ(SplitFileList(u"/a /b /c"_s, &entries, 2, false), 2);
    EXPECT_EQ(entries, (QStringList{u"/a"_s, u"/b"_s}));
}

TEST(FileLists, SearchAndNormalise)
{
    QTemporaryDir folder;
    const QString base = folder.path() + u'/';
    WriteAll(base + u"b.eml"_s, "b");
    WriteAll(base + u"a.eml"_s, "a");
    WriteAll(base + u"note.txt"_s, "n");
    ASSERT_TRUE(QDir(base).mkdir(u"dir.eml"_s));

    // The search returns 0 with a path and 1 when nothing is left. The order is by name although
    // b.eml was written first, and dir.eml is left out because it is a folder.
    QStringList found;
    QString path;
    for (int more = FindFirstFileInFolder(base + u"*.eml"_s, &path); more == 0; more = FindNextFileInFolder(&path))
        found << path;
    EXPECT_EQ(found, (QStringList{base + u"a.eml"_s, base + u"b.eml"_s}));
    EXPECT_EQ(FindNextFileInFolder(&path), 1);
    EXPECT_EQ(FindFirstFileInFolder(base + u"*.none"_s, &path), 1);

    // A pattern becomes the file it matches, while a missing file and a relative name come back
    // unchanged. With true as its last argument SplitFileList resolves patterns in its entries
    // too.
    EXPECT_EQ(NormalizeFilePath(base + u"*.txt"_s), base + u"note.txt"_s);
    EXPECT_EQ(NormalizeFilePath(base + u"missing.eml"_s), base + u"missing.eml"_s);
    EXPECT_EQ(NormalizeFilePath(u"relative.eml"_s), u"relative.eml"_s);
    QStringList entries;
    SplitFileList(base + u"*.txt "_s + base + u"b.eml"_s, &entries, 50, true);
    EXPECT_EQ(entries, (QStringList{base + u"note.txt"_s, base + u"b.eml"_s}));

    // The current folder belongs to the whole process, so the old one is put back before the
    // temporary folder is deleted. With true the path names a file, and the folder holding it is
    // entered.
    QString previous;
    ASSERT_TRUE(SetCurrentFolder(base + u"a.eml"_s, true, &previous));
    EXPECT_EQ(QDir::currentPath() + u'/', QDir(base).canonicalPath() + u'/');
    ASSERT_TRUE(SetCurrentFolder(previous, false, nullptr));
}

TEST(FileLists, SmallPathRoutines)
{
    // The number is a length to search within: the first 6 characters of /a/b/c have their last
    // separator at 4, the first 4 at 2.
    EXPECT_EQ(LastBackslashIndex(u"/a/b/c", 6), 4);
    EXPECT_EQ(LastBackslashIndex(u"/a/b/c", 4), 2);
    EXPECT_EQ(LastBackslashIndex(u"abc", 3), -1);
    EXPECT_EQ(ToForwardSlashes(u"C:\\Mail\\a.eml"_s), u"C:/Mail/a.eml"_s);
    EXPECT_EQ(FixDoubleBackslashAfterDrive(u"//home/a"_s), u"/home/a"_s);
    EXPECT_EQ(FixDoubleBackslashAfterDrive(u"/home//a"_s), u"/home//a"_s);
    EXPECT_EQ(Unquote(u"\"a b\""_s), u"a b"_s);
    EXPECT_EQ(Unquote(u"\"\"x\"\""_s), u"\"x\""_s);
    EXPECT_EQ(Unquote(u"plain"_s), u"plain"_s);

    QTemporaryDir folder;
    const QString from = folder.filePath(u"from.txt"_s), to = folder.filePath(u"to.txt"_s);
    WriteAll(from, "1");
    WriteAll(to, "2");
    EXPECT_FALSE(RenameFileIfTargetMissing(from, to));
    EXPECT_EQ(ReadAll(to), "2");
    EXPECT_TRUE(RemoveFileQuietly(to));
    EXPECT_TRUE(RemoveFileQuietly(to));
    EXPECT_TRUE(RenameFileIfTargetMissing(from, to));
    EXPECT_EQ(ReadAll(to), "1");
    EXPECT_FALSE(PathExists(from));
}

}  // namespace

namespace {

// Lines are counted from 0; the range keeps each line's end, and what lies past the end is not
// made up. Devices and folders are refused rather than read without end.
TEST(FileLists, LineRangesOfAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"lines.mbx"_s);
    QByteArray text;
    for (int i = 0; i < 600; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    // No line end, and a NUL inside (past the head that tells a byte text from a UTF-16 one).
    text += QByteArray("last\0line", 9);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const struct {
        const char* name;
        qint64 first;
        qint64 count;
        QString expected;
    } rows[] = {
        {"the first line", 0, 1, u"line 0\r\n"_s},
        {"two in the middle", 149, 2, u"line 149\r\nline 150\r\n"_s},
        {"the unended last line, its NUL a blank", 599, 5, u"line 599\r\nlast line"_s},
        {"past the end", 700, 10, QString()},
        {"no lines", 5, 0, QString()},
    };
    for (const auto& row : rows) {
        const std::optional<QString> got = ReadFileLineRange(path, row.first, row.count);
        // An empty range is still a value; an empty optional means refusal, as for a folder, a
        // device or a negative first line.
        ASSERT_TRUE(got.has_value()) << row.name;
        EXPECT_EQ(*got, row.expected) << row.name;
    }
    EXPECT_EQ(ReadFileLineRange(path, 0, 1000)->size(), text.size()) << "the whole file, one character a byte";
    EXPECT_FALSE(ReadFileLineRange(dir.filePath(u"missing"_s), 0, 1));
    EXPECT_FALSE(ReadFileLineRange(dir.path(), 0, 1)) << "a folder";
    EXPECT_FALSE(ReadFileLineRange(u"/dev/zero"_s, 0, 1)) << "a device never ends";
    EXPECT_FALSE(ReadFileLineRange(path, -1, 1));

    // Lines on both sides of the reader's piece boundaries (a file of several pieces).
    const QString big = dir.filePath(u"big.mbx"_s);
    QByteArray many;
    for (int i = 0; i < 200000; ++i)
        many += "line " + QByteArray::number(i) + "\r\n";
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(many);
    }
    const QList<QByteArray> all = many.split('\n');
    for (const qint64 first : {qint64(87000), qint64(120000), qint64(199999)}) {
        QString expected;
        for (qint64 i = first; i < std::min<qint64>(first + 3000, 200000); ++i)
            expected += QString::fromLatin1(all[i] + '\n');
        EXPECT_EQ(*ReadFileLineRange(big, first, 3000), expected) << first;
    }

    // A message file is UTF-16: 上 (U+4E0A) carries a 0x0A byte that ends no line.
    const QString wide = dir.filePath(u"wide.mbx"_s);
    const QString wideText = u"Subject: 上期の会議\r\n本文の一行目\r\n上へ\r\n最後"_s;
    {
        QFile file(wide);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The low byte goes first and no byte-order mark is written, so the reader has to
        // recognise UTF-16 from the content.
        for (const QChar unit : wideText) {
            const char16_t u = unit.unicode();
            file.putChar(char(u & 0xFF));
            file.putChar(char(u >> 8));
        }
    }
    EXPECT_EQ(*ReadFileLineRange(wide, 0, 1), u"Subject: 上期の会議\r\n"_s);
    EXPECT_EQ(*ReadFileLineRange(wide, 2, 5), u"上へ\r\n最後"_s);
}

}  // namespace
