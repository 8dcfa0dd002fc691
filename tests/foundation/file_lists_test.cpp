#include "foundation/file_lists.h"

#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FileLists, QuotedTokens)
{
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

    QStringList found;
    QString path;
    for (int more = FindFirstFileInFolder(base + u"*.eml"_s, &path); more == 0; more = FindNextFileInFolder(&path))
        found << path;
    EXPECT_EQ(found, (QStringList{base + u"a.eml"_s, base + u"b.eml"_s}));
    EXPECT_EQ(FindNextFileInFolder(&path), 1);
    EXPECT_EQ(FindFirstFileInFolder(base + u"*.none"_s, &path), 1);

    EXPECT_EQ(NormalizeFilePath(base + u"*.txt"_s), base + u"note.txt"_s);
    EXPECT_EQ(NormalizeFilePath(base + u"missing.eml"_s), base + u"missing.eml"_s);
    EXPECT_EQ(NormalizeFilePath(u"relative.eml"_s), u"relative.eml"_s);
    QStringList entries;
    SplitFileList(base + u"*.txt "_s + base + u"b.eml"_s, &entries, 50, true);
    EXPECT_EQ(entries, (QStringList{base + u"note.txt"_s, base + u"b.eml"_s}));

    QString previous;
    ASSERT_TRUE(SetCurrentFolder(base + u"a.eml"_s, true, &previous));
    EXPECT_EQ(QDir::currentPath() + u'/', QDir(base).canonicalPath() + u'/');
    ASSERT_TRUE(SetCurrentFolder(previous, false, nullptr));
}

TEST(FileLists, SmallPathRoutines)
{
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
