// The folder-list cache "korvi.fst": the bytes it is written in, when a read cache is trusted, and
// what a listing and an icon-class question take from it, including files that were cut or
// written by someone else.
#include "views/tree/folder_list_cache.h"

#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace folder_list_cache_test {

// Builds cache contents by hand, puts them where the cache belongs and compares what the loading,
// listing and icon functions make of them. The content is UTF-16 text with one line per folder:
// the path below the account folder, a TAB, the icon class, CR and LF. Loading decides whether the
// file as a whole is trusted; the listing and the icon lookup then work on plain text, so their
// tests need no file. Loading also deletes the file, so a test has to write it again before each
// load. The fixture points the global data folder at a temporary directory.
QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two bytes per character in the machine's byte order, without a byte-order mark. The constructor
// copies the bytes, so the result does not depend on the text afterwards.
QByteArray Utf16(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * 2};
}

// Lines of other folders until the text holds at least `chars` characters, then `tail`.
QString PaddedCache(qsizetype chars, const QString& tail = {})
{
    QString text;
    // A line has 24 characters while the number has four digits, so 1024 characters take 43 lines,
    // 1032 in all. The text therefore usually runs a little over the length asked for, and callers
    // that need an exact length trim it.
    for (int i = 0; text.size() + tail.size() < chars; ++i)
        text += u"Account1/pad%1.ctx\t0\r\n"_s.arg(i, 4, 10, QChar(u'0'));
    return text + tail;
}

// The members are built before SetUp overwrites DataFolders, so folders_ receives the value from
// before the test. They are destroyed in reverse order: the temporary directory goes first, the
// settings after it.
class FolderListCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        DataFolders.accountFolder = data_.path() + u"/Account/"_s;
        ASSERT_TRUE(QDir().mkpath(DataFolders.accountFolder));
    }
    // The file is closed on return, so its bytes are on the disk before a load. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void WriteCacheFile(const QByteArray& bytes)
    {
        QFile file(FolderListCachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    const ScopedSetting<int> saving_{EnFolderStateSaving, 1};
    QTemporaryDir data_;
};

TEST_F(FolderListCache, WrittenBytesMatchTheLayout)
{
    const std::vector<FolderListCacheEntry> entries = {{u"Account1/受信.ctx"_s, 0},
                                                       {u"Account1/送信.ctx"_s, 1},
                                                       {u"Account1/受信/ML.ctx"_s, 2},
                                                       {u"Account2/受信.ctx"_s, 3},
                                                       {u"Account2/bad.ctx"_s, 4}};
    // Comparing bytes, not text, also fixes the encoding and the line ends.
    WriteFolderListCache(FolderListCacheText(entries));
    // The fixture comes from tools/write_folder_files.py; the class above 3 is left out.
    EXPECT_EQ(ReadFileBytes(FolderListCachePath()),
              ReadFileBytes(QStringLiteral(KORVI_TEST_DATA "/folder-files/korvi.fst")));
}

TEST_F(FolderListCache, TooLongTextIsWrittenEmpty)
{
    // 1600 folders with paths of 250 characters pass 409,600 characters.
    std::vector<FolderListCacheEntry> entries;
    // Each path has 9 + 236 + 8 = 253 characters, and TAB, class, CR and LF make it a line of 257.
    // 1600 lines come to 411,200 characters, over the limit; the 1000 kept below come to 257,000.
    for (int i = 0; i < 1600; ++i)
        entries.push_back({u"Account1/"_s + QString(236, u'x') + u"%1.ctx"_s.arg(i, 4, 10, QChar(u'0')), 0});
    // Too long a list gives no text at all, not a shortened one that would look complete and lack
    // folders.
    EXPECT_TRUE(FolderListCacheText(entries).isEmpty());
    entries.resize(1000);
    EXPECT_FALSE(FolderListCacheText(entries).isEmpty());
    WriteFolderListCache({});
    EXPECT_EQ(QFile(FolderListCachePath()).size(), 0);
    EXPECT_TRUE(LoadFolderListCache().isEmpty());
}

TEST_F(FolderListCache, TrustNeedsLengthBothWordsAndAWholeLastLine)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool trusted;
    };
    // Cutting these from the left to 1024 characters removes the start of the first line. They are
    // still trusted, so only the end of the text has to be a whole line.
    const QString lower = PaddedCache(1024).toLower();
    const QString upper = PaddedCache(1024).toUpper();
    const QString full = PaddedCache(1024);
    // Exactly 409,600 characters, ending in a whole line.
    const QString padding = PaddedCache(409000);
    // The padding is followed by 598 times y and CR LF, which makes 409,600 characters or 819,200
    // bytes. That line has no TAB and no class, so trust rests on the ending and not on the form
    // of each line.
    const QString largest = padding + QString(409600 - padding.size() - 2, u'y') + u"\r\n"_s;
    // Each refused row breaks one condition: .box is as long as .ctx, so only the word is missing,
    // and chopping 4 bytes removes just the final CR and LF.
    const Case cases[] = {
        {"1023 characters", Utf16(PaddedCache(1023).right(1023)), false},
        {"1024 characters, lower case", Utf16(lower.right(1024)), true},
        {"1024 characters, upper case", Utf16(upper.right(1024)), true},
        {"with a byte-order mark", Utf16(QChar(0xFEFF) + full), true},
        {"without .ctx", Utf16(QString(full).replace(u".ctx"_s, u".box"_s)), false},
        {"cut inside the last line", Utf16(full).chopped(4), false},
        {"819,200 bytes", Utf16(largest), true},
        {"819,201 bytes", Utf16(largest) + 'x', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCacheFile(c.bytes);
        EXPECT_EQ(!LoadFolderListCache().isEmpty(), c.trusted);
        // Holds for refused files too, which is why every round writes the file anew.
        EXPECT_FALSE(QFile::exists(FolderListCachePath())) << "read once, then deleted";
    }
}

TEST_F(FolderListCache, SwitchedOffLeavesTheFileAlone)
{
    const ScopedSetting<int> off{EnFolderStateSaving, 0};
    // Long enough and well formed, so only the setting can be the reason that nothing is loaded.
    WriteCacheFile(Utf16(PaddedCache(2000)));
    EXPECT_TRUE(LoadFolderListCache().isEmpty());
    EXPECT_TRUE(QFile::exists(FolderListCachePath()));
    WriteFolderListCache(PaddedCache(2000));
    EXPECT_FALSE(QFile::exists(FolderListCachePath())) << "closing with the setting off removes it";
}

TEST_F(FolderListCache, ListingTakesOneLevel)
{
    // Account1/ also occurs in the middle of the fourth line, which must not match: the directory
    // counts only at the start of a line, and nothing deeper than one level is taken.
    const QString cache
        = u"Account1/受信.ctx\t0\r\nAccount1/受信/sub.ctx\t2\r\nAccount1/送信.ctx\t1\r\n"
          u"Account1/x/Account1/deep.ctx\t0\r\nAccount2/受信.ctx\t0\r\n"_s;
    const QString accounts = DataFolderPath();
    struct Case {
        QString directory;
        QStringList expected;
    };
    const Case cases[] = {
        {u"Account1/"_s, {accounts + u"Account1/受信.ctx"_s, accounts + u"Account1/送信.ctx"_s}},
        {u"Account1/受信/"_s, {accounts + u"Account1/受信/sub.ctx"_s}},
        {u"account1/"_s, {}},  // names on the disk differ by case
        {u"Account3/"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory.toStdString());
        QStringList listed;
        EXPECT_EQ(ListFolderFilesInCacheText(cache, c.directory, &listed, kFolderListingCapacity), c.expected.size());
        EXPECT_EQ(listed, c.expected);
    }
    QStringList listed;
    // Two files would match, so a capacity of 20 cannot be a number of files; it bounds the room
    // the listing takes up.
    EXPECT_EQ(ListFolderFilesInCacheText(cache, u"Account1/"_s, &listed, 20), kCacheListingTooSmall);
}

TEST_F(FolderListCache, HostileLinesMakeTheDiskListed)
{
    struct Case {
        const char* name;
        QString cache;
    };
    // Each text holds a single line in the directory asked for, with one thing wrong with it.
    const Case cases[] = {
        {"parent part", u"Account1/../../etc/x.ctx\t0\r\n"_s},
        {"current part", u"Account1/./x.ctx\t0\r\n"_s},
        {"empty part", u"Account1//x.ctx\t0\r\n"_s},
        {"not a folder file", u"Account1/x.txt\t0\r\n"_s},
        {"no TAB", u"Account1/x.ctx 0\r\n"_s},
        {"no CR", u"Account1/x.ctx\t0"_s},
        {"control character", u"Account1/x\n.ctx\t0\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList listed;
        // Not 0, which is the answer for a directory without folders, as for Account3/ above. The
        // separate value lets the caller go to the disk instead.
        EXPECT_EQ(ListFolderFilesInCacheText(c.cache, u"Account1/"_s, &listed, kFolderListingCapacity),
                  kCacheListingUnusable);
    }
}

TEST_F(FolderListCache, IconClassFromWholeLinesOnly)
{
    // Account1/a.ctx appears only as the tail of a longer path, and class 9 is outside 0 to 3, so
    // both give -1, the same answer as for a folder that is not there.
    const QString cache = u"Account1/受信.ctx\t2\r\nAccount2/Account1/a.ctx\t3\r\nAccount1/b.ctx\t9\r\n"_s;
    EXPECT_EQ(IconClassInCacheText(cache, u"Account1/受信.ctx"_s), 2);
    EXPECT_EQ(IconClassInCacheText(cache, u"Account1/a.ctx"_s), -1);
    EXPECT_EQ(IconClassInCacheText(cache, u"Account1/b.ctx"_s), -1);
    EXPECT_EQ(IconClassInCacheText(cache, u"account1/受信.ctx"_s), -1);
    EXPECT_EQ(IconClassInCacheText(cache, u"Account1/none.ctx"_s), -1);
    EXPECT_EQ(IconClassInCacheText({}, u"Account1/受信.ctx"_s), -1);
}

}  // namespace folder_list_cache_test
