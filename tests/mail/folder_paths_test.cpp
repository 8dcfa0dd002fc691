// Companion paths of a folder, moving a folder with its companions, and file sizes.

#include "folder_test_support.h"

#include "mail/folder_paths.h"
#include "support/test_files.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The directory is the status file's path without its extension, and the base name is repeated
// inside it: /d/Inbox.ctx gives /d/Inbox/ and there Inbox.hdx and Inbox.mbx.
TEST(FolderPaths, CompanionsLieInTheFoldersOwnDirectory)
{
    EXPECT_EQ(GetIndexPath(u"/d/Inbox.ctx"_s), u"/d/Inbox/Inbox.hdx"_s);
    EXPECT_EQ(GetMailboxPath(u"/d/Inbox.ctx"_s), u"/d/Inbox/Inbox.mbx"_s);
    QString index, mailbox;
    GetIndexAndMailboxPaths(u"/d/受信/旅行.ctx"_s, index, mailbox);
    EXPECT_EQ(index, u"/d/受信/旅行/旅行.hdx"_s);
    EXPECT_EQ(mailbox, u"/d/受信/旅行/旅行.mbx"_s);
    // The named form replaces the base name but keeps the old directory, which is also the layout
    // the move tests below expect: New.hdx inside Old/.
    GetIndexAndMailboxPathsNamed(u"/d/Inbox.ctx"_s, index, mailbox, u"New"_s);
    EXPECT_EQ(index, u"/d/Inbox/New.hdx"_s);
    EXPECT_EQ(mailbox, u"/d/Inbox/New.mbx"_s);
}

class FolderMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        from = folder.dir() + u"/Old.ctx"_s;
        to = folder.dir() + u"/New.ctx"_s;
        QDir().mkpath(folder.dir() + u"/Old"_s);
        // Each file holds its own old relative path as content, so a test can tell after a move
        // which source a file came from.
        for (const QString& name :
             {u"/Old.ctx"_s, u"/Old/Old.hdx"_s, u"/Old/Old.mbx"_s, u"/Old/Old.pry"_s, u"/Old/Old.ifx"_s})
            WriteAll(folder.dir() + name, name.toUtf8());
    }
    bool Exists(const QString& name) const { return QFile::exists(folder.dir() + name); }

    TestFolder folder;
    QString from, to;
};

TEST_F(FolderMove, MovesEveryCompanionThatExists)
{
    ASSERT_TRUE(MoveMailboxWithCompanions(from, to));
    for (const QString& name :
         {u"/New.ctx"_s, u"/Old/New.hdx"_s, u"/Old/New.mbx"_s, u"/Old/New.pry"_s, u"/Old/New.ifx"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Exists(name));
    }
    // The content still names the old path, so this is the moved index and not a new file under
    // the expected name.
    EXPECT_EQ(ReadAll(folder.dir() + u"/Old/New.hdx"_s), "/Old/Old.hdx");
    EXPECT_FALSE(Exists(u"/Old.ctx"_s));
    EXPECT_FALSE(Exists(u"/Old/New.prx"_s));
    EXPECT_FALSE(Exists(u"/Old/New.thx"_s));
}

TEST_F(FolderMove, AFailedStepPutsTheEarlierOnesBack)
{
    const struct {
        const char* name;
        QString blocker;  // an existing target that makes that step fail
        bool result;
    } cases[] = {
        {"status file exists", u"/New.ctx"_s, false},
        {"index target exists", u"/Old/New.hdx"_s, false},
        {"message file target exists", u"/Old/New.mbx"_s, false},
        {"display file target exists", u"/Old/New.pry"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, since the blocker and the moved files of one case
        // would decide the outcome of the next.
        TestFolder fresh;
        const QString base = fresh.dir();
        QDir().mkpath(base + u"/Old"_s);
        const QStringList oldFiles{u"/Old.ctx"_s, u"/Old/Old.hdx"_s, u"/Old/Old.mbx"_s, u"/Old/Old.pry"_s};
        for (const QString& name : oldFiles)
            WriteAll(base + name, name.toUtf8());
        WriteAll(base + c.blocker, "blocker");
        EXPECT_EQ(MoveMailboxWithCompanions(base + u"/Old.ctx"_s, base + u"/New.ctx"_s), c.result);
        // An existing target keeps its content whether the move as a whole reports failure or
        // success.
        EXPECT_EQ(ReadAll(base + c.blocker), "blocker");
        if (!c.result) {
            // After a failure each old file must be back under its old name with its old content,
            // including those moved before the blocked step.
            for (const QString& name : oldFiles)
                EXPECT_EQ(ReadAll(base + name), name.toUtf8()) << name.toStdString();
        } else {
            EXPECT_TRUE(QFile::exists(base + u"/Old/Old.pry"_s));  // a failed later move stays
            EXPECT_TRUE(QFile::exists(base + u"/Old/New.mbx"_s));
        }
    }
}

TEST(FolderFileSizes, LengthAndWhetherOpened)
{
    TestFolder folder;
    const QString path = folder.dir() + u"/ten.bin"_s;
    WriteAll(path, "0123456789");
    bool opened = false;
    EXPECT_EQ(GetFileSizeAndExists(path, &opened), 10u);
    EXPECT_TRUE(opened);
    EXPECT_EQ(GetFileSizeByPath(path), 10u);
    // Ten bytes make five characters of two bytes each.
    EXPECT_EQ(GetFileLengthInChars(path), 5u);
    // A missing file and an empty one both have length 0; the flag tells them apart.
    EXPECT_EQ(GetFileSizeAndExists(folder.dir() + u"/missing"_s, &opened), 0u);
    EXPECT_FALSE(opened);
    EXPECT_EQ(GetFileSizeByPath(QString()), 0u);
    // Past 4 GiB only the low 32 bits are told.
    QFile large(folder.dir() + u"/large.bin"_s);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // A length of 2^32 + 6 leaves 6 in the low 32 bits. Where the disk refuses so large a file,
    // the check is skipped instead of failing.
    if (large.resize((qint64(1) << 32) + 6)) {
        large.close();
        EXPECT_EQ(GetFileSizeByPath(large.fileName()), 6u);
    }
}

}  // namespace
