/*
 * Exercises the platform's file layer on real files in a temporary folder: the share rule between
 * opens, the cause a failed open reports, reads and writes, replacement by commit, creation modes,
 * and files parked between uses. The fixture prepares and inspects files through QFile, which
 * stands outside the share rule, so it can look at a file while a File holds it. A File keeps its
 * claim until it is closed or destroyed, so the order of opens and the inner scopes are part of
 * what is tested. The fault hook and the private folder outlive a single File, and the fixtures
 * reset them in TearDown.
 */
#include "platform/file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/test_files.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::File;
using platform::FileError;
using platform::FileOp;
using platform::FileReplacement;

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder
// and can reuse names such as a.ctx. QTemporaryDir deletes the folder with its contents at the
// end.
class FileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // WriteOnly truncates a file that exists, so a second call replaces the content but keeps the
    // inode and the mode. A failed ASSERT returns from this helper only; the calling test goes on.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened gives a text no test stores, so a lost file is not mistaken for
    // an empty one.
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Hidden entries are included so that a leftover temporary file whose name begins with a dot
    // would show up as well.
    QStringList entries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Clearing the hook here covers tests that a failed ASSERT ends early; otherwise their faults
    // would reach the next test.
    void TearDown() override { platform::SetFileFaultHook({}); }

    QTemporaryDir folder;
};

// Fails every operation of one kind on one path, and counts the calls it saw.
struct FailOn {
    FileOp op;
    QString path;
    // The counter belongs to the test and must outlive the hook. It is a pointer because
    // operator() is const and copies of the functor have to share one count.
    int* seen = nullptr;
    bool operator()(FileOp called, const QString& calledPath) const
    {
        // Counts operations of every kind on the path, not just the kind that fails. Paths are
        // compared as text, so another spelling of the same file does not match.
        if (seen && calledPath == path)
            ++*seen;
        return called == op && calledPath == path;
    }
};

}  // namespace

TEST_F(FileTest, ReadersShareAFileAndAWriterHasItAlone)
{
    writeFile("a.ctx", "0123");
    struct Case {
        const char* name;
        File::Mode first;
        File::Mode second;
        bool secondOpens;
    };
    const Case cases[] = {
        {"read then read", File::Mode::Read, File::Mode::Read, true},
        {"read then write", File::Mode::Read, File::Mode::OpenReadWrite, false},
        {"read then create", File::Mode::Read, File::Mode::CreateReadWrite, false},
        {"write then read", File::Mode::OpenReadWrite, File::Mode::Read, false},
        {"write then write", File::Mode::OpenReadWrite, File::Mode::OpenReadWrite, false},
        {"create then read", File::Mode::CreateReadWrite, File::Mode::Read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again in each round because a round with a create leaves the file truncated.
        writeFile("a.ctx", "0123");
        File first;
        ASSERT_TRUE(first.open(path("a.ctx"), c.first));
        File second;
        EXPECT_EQ(second.open(path("a.ctx"), c.second), c.secondOpens);
        if (!c.secondOpens) {
            // In "read then write", for example, the first open holds Read, so OpenReadWrite is
            // refused with SharingViolation and the second File stays closed.
            EXPECT_EQ(second.error(), FileError::SharingViolation);
            EXPECT_FALSE(second.isOpen());
        }
        first.close();
        // In the "read then read" row the second reader is still open here, so this is another
        // reader beside it. In the other rows nobody holds the file any more.
        File third;
        EXPECT_TRUE(third.open(path("a.ctx"), c.second)) << "the rule ends when the file is closed";
    }
}

TEST_F(FileTest, ARefusedCreateDoesNotTruncate)
{
    writeFile("a.mbx", "stored mail");
    File reader;
    ASSERT_TRUE(reader.open(path("a.mbx"), File::Mode::Read));
    File writer;
    // The share check has to come before the truncation. A create that truncated first and was
    // refused afterwards would already have destroyed the stored mail.
    EXPECT_FALSE(writer.open(path("a.mbx"), File::Mode::CreateReadWrite));
    EXPECT_EQ(contents("a.mbx"), "stored mail");
}

// One file is reached through a hard link, a symbolic link and a path with "/./" in it. Comparing
// path texts would take these for different files and let a reader in beside the writer.
TEST_F(FileTest, TheShareRuleHoldsForEveryNameOfAFile)
{
    writeFile("a.hdx", "x");
    // A hard link shares the inode and has no target to resolve, so turning paths into canonical
    // form would not reveal that both names mean one file.
    ASSERT_EQ(::link(QFile::encodeName(path("a.hdx")).constData(), QFile::encodeName(path("hard.hdx")).constData()), 0);
    ASSERT_TRUE(QFile::link(path("a.hdx"), path("soft.hdx")));
    File writer;
    ASSERT_TRUE(writer.open(path("a.hdx"), File::Mode::OpenReadWrite));
    File other;
    EXPECT_FALSE(other.open(path("hard.hdx"), File::Mode::Read));
    EXPECT_FALSE(other.open(path("soft.hdx"), File::Mode::Read));
    EXPECT_FALSE(other.open(folder.path() + "/./a.hdx", File::Mode::Read));
}

TEST_F(FileTest, OpenFailuresNameTheirCause)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    // A plain open of a pipe for reading blocks until a writer comes, so a wrong implementation
    // would hang here instead of failing. Mode 0600 allows the owner to read, so the refusal must
    // come from the kind of file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
        File::Mode mode;
        FileError error;
    };
    // The parent folder decides between two of the causes: none.ctx in a folder that exists gives
    // NotFound, while nofolder/a.ctx gives BadPath, even for a create. An empty path counts as
    // BadPath too.
    const Case cases[] = {
        {"missing file", path("none.ctx"), File::Mode::Read, FileError::NotFound},
        {"missing file for writing", path("none.ctx"), File::Mode::OpenReadWrite, FileError::NotFound},
        {"missing folder", path("nofolder/a.ctx"), File::Mode::Read, FileError::BadPath},
        {"create in a missing folder", path("nofolder/a.ctx"), File::Mode::CreateReadWrite, FileError::BadPath},
        {"empty path", QString(), File::Mode::Read, FileError::BadPath},
        {"a folder", path("sub"), File::Mode::Read, FileError::AccessDenied},
        {"a named pipe (must not block)", path("pipe"), File::Mode::Read, FileError::AccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        EXPECT_FALSE(file.open(c.path, c.mode));
        EXPECT_EQ(file.error(), c.error);
        EXPECT_FALSE(file.isOpen());
    }
}

TEST_F(FileTest, AReadOnlyFileRefusesWriting)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    writeFile("ro.ctx", "x");
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro.ctx")).constData(), 0444), 0);
    File file;
    EXPECT_FALSE(file.open(path("ro.ctx"), File::Mode::OpenReadWrite));
    EXPECT_EQ(file.error(), FileError::AccessDenied);
    // The same object is used again on purpose: a failed open must leave it fit for another one.
    EXPECT_TRUE(file.open(path("ro.ctx"), File::Mode::Read));
}

TEST_F(FileTest, SeekReadWriteAndSetLength)
{
    File file;
    ASSERT_TRUE(file.open(path("n.mbx"), File::Mode::CreateReadWrite));
    EXPECT_EQ(file.length(), 0);
    ASSERT_TRUE(file.write("hello world", 11));
    EXPECT_EQ(file.length(), 11);
    // Of the 11 bytes, 5 lie behind position 6, so a request for 16 returns 5 and the next one
    // returns 0. Reaching the end is not an error.
    ASSERT_TRUE(file.seek(6));
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 5) << "a read stops at the end";
    EXPECT_EQ(QByteArray(buffer, 5), "world");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(file.seekToEnd(), 11);
    // The position is at 11 when the file is cut to 5, so shortening must work with the position
    // beyond the new end.
    ASSERT_TRUE(file.setLength(5));
    EXPECT_EQ(file.length(), 5);
    EXPECT_FALSE(file.seek(-1));
    EXPECT_EQ(file.error(), FileError::BadSeek);
    EXPECT_TRUE(file.flushToDisk());
    file.close();
    EXPECT_EQ(contents("n.mbx"), "hello");

    ASSERT_TRUE(file.open(path("n.mbx"), File::Mode::OpenReadWrite));
    EXPECT_EQ(file.length(), 5) << "opening for read and write keeps the content";
    // The object still holds the file for writing from the open above. Opening again must first
    // let go of its own claim, or it would be refused by itself.
    ASSERT_TRUE(file.open(path("n.mbx"), File::Mode::CreateReadWrite));
    EXPECT_EQ(file.length(), 0) << "create truncates";
}

// A read at a position leaves the file's own position where it was, so that readers of one open
// file need not seek before each read.
TEST_F(FileTest, ReadAtLeavesTheFilesPositionAlone)
{
    writeFile("p.mbx", "hello world");
    File file;
    ASSERT_TRUE(file.open(path("p.mbx"), File::Mode::Read));
    // Starting at 1 makes a moved position visible: readAt(6) returns the 5 bytes up to the end,
    // and the plain read after it must still deliver "ello" from offsets 1 to 4.
    ASSERT_TRUE(file.seek(1));
    char buffer[16] = {};
    EXPECT_EQ(file.readAt(6, buffer, sizeof buffer), 5) << "a read stops at the end";
    EXPECT_EQ(QByteArray(buffer, 5), "world");
    // Offset 11 equals the length and gives 0 bytes without an error, whereas a negative offset
    // gives -1 and BadSeek.
    EXPECT_EQ(file.readAt(11, buffer, sizeof buffer), 0);
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_EQ(QByteArray(buffer, 4), "ello") << "the own position stayed at 1";
    EXPECT_EQ(file.readAt(-1, buffer, 1), -1);
    EXPECT_EQ(file.error(), FileError::BadSeek);
}

TEST_F(FileTest, FaultHookFailsTheChosenOperationOnTheChosenPath)
{
    writeFile("a.mbx", "0123456789");
    writeFile("b.mbx", "0123456789");
    struct Case {
        FileOp op;
        FileError error;
    };
    // The injected error depends on the kind of operation: reads and seeks report Io, the other
    // kinds listed here report DiskFull.
    const Case cases[] = {
        {FileOp::Open, FileError::DiskFull},      {FileOp::Read, FileError::Io},
        {FileOp::Write, FileError::DiskFull},     {FileOp::Seek, FileError::Io},
        {FileOp::SetLength, FileError::DiskFull}, {FileOp::Flush, FileError::DiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        // Installed before the open, because the open itself is the operation to fail in the first
        // row.
        platform::SetFileFaultHook(FailOn{c.op, path("a.mbx")});
        File faulty;
        const bool opened = faulty.open(path("a.mbx"), File::Mode::OpenReadWrite);
        char buffer[4];
        // Starts from the result of the open. In the Open row that is already the failure and the
        // switch is skipped; in the other rows it stays true until the chosen call fails.
        bool succeeded = opened;
        if (opened) {
            switch (c.op) {
            case FileOp::Read:
                succeeded = faulty.read(buffer, 4) >= 0;
                break;
            case FileOp::Write:
                succeeded = faulty.write("abcd", 4);
                break;
            case FileOp::Seek:
                succeeded = faulty.seek(2) && faulty.seekToEnd() >= 0;
                break;
            case FileOp::SetLength:
                succeeded = faulty.setLength(3);
                break;
            case FileOp::Flush:
                succeeded = faulty.flushToDisk();
                break;
            // Reached for kinds without a call of their own here, such as Open, should the table
            // and the hook ever disagree; the result then stays true and the check below fails.
            default:
                break;
            }
        }
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(faulty.error(), c.error);

        File other;  // another path is not touched
        ASSERT_TRUE(other.open(path("b.mbx"), File::Mode::OpenReadWrite));
        EXPECT_EQ(other.read(buffer, 4), 4);
        EXPECT_TRUE(other.write("x", 1));
        EXPECT_TRUE(other.flushToDisk());
    }
    platform::SetFileFaultHook({});
    File healed;
    EXPECT_TRUE(healed.open(path("a.mbx"), File::Mode::Read)) << "an empty hook ends the faults";
}

// A failing write is not all or nothing: of the 7 bytes of "1000000" the first 3 are stored. The
// remaining "100" still looks like a whole number, so a caller cannot recognize the damage from
// the content and must heed the result.
TEST_F(FileTest, AFailedWriteStoresWhatFitsAsAFullDiskWould)
{
    platform::SetFileFaultHook(FailOn{FileOp::Write, path("a.ctx")});
    File file;
    ASSERT_TRUE(file.open(path("a.ctx"), File::Mode::CreateReadWrite));
    EXPECT_FALSE(file.write("1000000", 7));
    EXPECT_EQ(file.error(), FileError::DiskFull);
    file.close();
    EXPECT_EQ(contents("a.ctx"), "100");
}

TEST_F(FileTest, ReplacementCommitsNewContentAndKeepsPermissions)
{
    // 26 bytes are replaced by 3, so writing over the old file without truncating it would leave a
    // tail that the comparison below catches.
    writeFile("a.ctx", "old content that is longer");
    // 0640 is neither the 0600 nor the 0644 that new files get elsewhere in these tests, so it can
    // only be there afterwards if it was carried over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.ctx")).constData(), 0640), 0);
    FileReplacement replacement;
    ASSERT_TRUE(replacement.begin(path("a.ctx")));
    ASSERT_TRUE(replacement.original().isOpen());
    File reader;
    EXPECT_FALSE(reader.open(path("a.ctx"), File::Mode::Read)) << "the file is claimed while it is replaced";
    ASSERT_TRUE(replacement.content().write("new", 3));
    EXPECT_EQ(contents("a.ctx"), "old content that is longer") << "nothing changes before the commit";
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(contents("a.ctx"), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("a.ctx")).constData(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permission, set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), QStringList{"a.ctx"});
    // The replacement object is still in scope, so this shows that the commit ends the claim and
    // not the destructor.
    EXPECT_TRUE(reader.open(path("a.ctx"), File::Mode::Read));
}

// A missing file is no error for begin, unlike for a plain open. A caller that wants the old
// content has to ask original().isOpen() first, since there may be none.
TEST_F(FileTest, ReplacementOfANewFileCreatesIt)
{
    FileReplacement replacement;
    ASSERT_TRUE(replacement.begin(path("new.ctx")));
    EXPECT_FALSE(replacement.original().isOpen());
    ASSERT_TRUE(replacement.content().write("1000000", 7));
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(contents("new.ctx"), "1000000");
    EXPECT_EQ(entries(), QStringList{"new.ctx"});
}

TEST_F(FileTest, ReplacementLeftUncommittedOrFailedLeavesTheFileAsItWas)
{
    const FileOp steps[] = {FileOp::Open, FileOp::Write, FileOp::Flush, FileOp::Rename};
    for (FileOp step : steps) {
        SCOPED_TRACE(int(step));
        writeFile("a.ctx", "old");
        // The hook names the target, although the new content is kept apart from it until the
        // commit. The replacement must therefore report its operations under the target's path, or
        // the Write and Flush faults would not strike.
        platform::SetFileFaultHook(FailOn{step, path("a.ctx")});
        {
            FileReplacement replacement;
            // The chain stops at the first step that fails, so commit is not called after a failed
            // write.
            const bool done = replacement.begin(path("a.ctx")) && replacement.content().write("replacement", 11)
                              && replacement.commit();
            EXPECT_FALSE(done);
        }
        // The replacement has been destroyed by now, with the fault still in force, so its
        // cleaning up must work even while operations on the path fail.
        platform::SetFileFaultHook({});
        EXPECT_EQ(contents("a.ctx"), "old");
        EXPECT_EQ(entries(), QStringList{"a.ctx"}) << "no temporary file stays behind";
    }
    {
        // No fault is involved here: leaving the scope without a commit is enough to discard the
        // new content.
        FileReplacement abandoned;
        ASSERT_TRUE(abandoned.begin(path("a.ctx")));
        ASSERT_TRUE(abandoned.content().write("never", 5));
    }
    EXPECT_EQ(contents("a.ctx"), "old");
    EXPECT_EQ(entries(), QStringList{"a.ctx"});
}

TEST_F(FileTest, ReplacementIsRefusedWhileTheFileIsOpen)
{
    writeFile("a.ctx", "old");
    File reader;
    ASSERT_TRUE(reader.open(path("a.ctx"), File::Mode::Read));
    FileReplacement replacement;
    // An open reader is enough to refuse the replacement, and the refusal must leave no temporary
    // file behind.
    EXPECT_FALSE(replacement.begin(path("a.ctx")));
    EXPECT_EQ(replacement.error(), FileError::SharingViolation);
    EXPECT_EQ(entries(), QStringList{"a.ctx"});
}

TEST_F(FileTest, ReplacementThroughALinkReplacesTheLinkedFile)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("real"));
    writeFile("real/a.ctx", "old");
    ASSERT_TRUE(QFile::link(path("real/a.ctx"), path("link.ctx")));
    FileReplacement replacement;
    // Renaming the new content over the link's own path would turn the link into a regular file
    // and leave real/a.ctx old. The link has to be resolved before anything is replaced.
    ASSERT_TRUE(replacement.begin(path("link.ctx")));
    ASSERT_TRUE(replacement.content().write("new", 3));
    ASSERT_TRUE(replacement.commit());
    EXPECT_TRUE(QFileInfo(path("link.ctx")).isSymLink());
    EXPECT_EQ(contents("real/a.ctx"), "new");
}

namespace {

class PrivateFolderTest : public FileTest {
protected:
    // This override hides the fixture's own TearDown, so it must call that one as well to have the
    // fault hook cleared. The private folder is reset because the folder it names is deleted after
    // the test.
    void TearDown() override
    {
        platform::SetPrivateFolder(QString());
        FileTest::TearDown();
    }
};

}  // namespace

TEST_F(PrivateFolderTest, WhatIsCreatedInThePrivateFolderIsTheUsersAlone)
{
    // With umask 022 an ordinary folder gets 0777 less 022, which is 0755, and an ordinary file
    // 0666 less 022, which is 0644. The private modes 0700 and 0600 therefore cannot come from the
    // umask.
    UmaskForTest mask(022);
    // Set before the folder exists and with a trailing slash; neither may keep the folder itself
    // from being created private.
    platform::SetPrivateFolder(path("data/"));
    ASSERT_TRUE(platform::CreateFolder(path("data")));
    ASSERT_TRUE(platform::CreateFolder(path("data/Account")));
    // A sibling whose name begins like the private folder's is not inside it.
    ASSERT_TRUE(platform::CreateFolder(path("data-saved")));
    // The text begins with the private folder's path but leads out of it again, so the expected
    // mode is the ordinary 0755.
    ASSERT_TRUE(platform::CreateFolder(path("data/../outside")));
    // One level is created per call; a missing parent makes it fail.
    EXPECT_FALSE(platform::CreateFolder(path("data/missing/level")));

    File created;
    ASSERT_TRUE(created.open(path("data/Account/new.ctx"), File::Mode::CreateReadWrite));
    created.close();
    FileReplacement replaced;
    // The "./" must not hide that the file lies inside. A replacement that creates its file has to
    // apply the private mode just as a create does.
    ASSERT_TRUE(replaced.begin(path("data/./replaced.dat")));
    ASSERT_TRUE(replaced.content().write("x", 1) && replaced.commit());
    File elsewhere;
    ASSERT_TRUE(elsewhere.open(path("data-saved/attachment.bin"), File::Mode::CreateReadWrite));
    elsewhere.close();
    FileReplacement replacedElsewhere;
    ASSERT_TRUE(replacedElsewhere.begin(path("outside/saved.txt")));
    ASSERT_TRUE(replacedElsewhere.content().write("x", 1) && replacedElsewhere.commit());

    const std::pair<const char*, mode_t> expected[] = {
        {"data", 0700},       {"data/Account", 0700}, {"data/Account/new.ctx", 0600},      {"data/replaced.dat", 0600},
        {"data-saved", 0755}, {"outside", 0755},      {"data-saved/attachment.bin", 0644}, {"outside/saved.txt", 0644},
    };
    for (const auto& [name, mode] : expected)
        EXPECT_EQ(ModeOf(path(name)), mode) << name;
}

TEST_F(PrivateFolderTest, FilesThatExistKeepTheirModes)
{
    UmaskForTest mask(022);
    writeFile("shared.dat", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared.dat")).constData(), 0644), 0);
    writeFile("group.dat", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("group.dat")).constData(), 0640), 0);
    // Now both files lie inside the private folder, where a new file would get 0600. The create
    // truncates the existing file and the replacement puts new content in its place, yet both
    // modes must survive.
    platform::SetPrivateFolder(folder.path());
    File reopened;
    ASSERT_TRUE(reopened.open(path("shared.dat"), File::Mode::CreateReadWrite));
    reopened.close();
    FileReplacement replaced;
    ASSERT_TRUE(replaced.begin(path("group.dat")));
    ASSERT_TRUE(replaced.content().write("new", 3) && replaced.commit());
    EXPECT_EQ(ModeOf(path("shared.dat")), 0644u);
    EXPECT_EQ(ModeOf(path("group.dat")), 0640u);
}

namespace {

// The device and inode numbers of the file at the path, as a stat of it tells; 0 and 0 when missing.
std::pair<quint64, quint64> FileNumbers(const QString& path)
{
    struct stat info {};
    // A missing file is an ordinary case: AppendParked passes the zeros on to take, which can then
    // create the file.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, 0};
    return {info.st_dev, info.st_ino};
}

// Appends through a parked file taken with what a stat of the path tells now.
bool AppendParked(platform::ParkedFile& parked, const QString& path, const QByteArray& bytes)
{
    const auto [device, inode] = FileNumbers(path);
    // The pointer is borrowed: parked stays the owner, and the pointer must not be used after
    // park().
    File* file = parked.take(path, device, inode);
    // Seeks on every use, because the file may have been opened anew or have grown since the last
    // append.
    const bool ok = file != nullptr && file->seekToEnd() >= 0 && file->write(bytes.data(), bytes.size());
    parked.park();
    return ok;
}

}  // namespace

TEST_F(FileTest, AParkedFileStepsAsideForAnyOtherOpenAndIsOpenedAgainAtItsNextUse)
{
    struct Case {
        const char* name;
        File::Mode other;
    };
    const Case cases[] = {
        {"a reader", File::Mode::Read},
        {"a writer", File::Mode::OpenReadWrite},
        {"a create", File::Mode::CreateReadWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("a.mbx"));
        platform::ParkedFile parked;
        ASSERT_TRUE(AppendParked(parked, path("a.mbx"), "one "));  // created
        ASSERT_TRUE(AppendParked(parked, path("a.mbx"), "two "));
        EXPECT_TRUE(parked.tookParked());
        EXPECT_TRUE(parked.parkedUntouched());
        {
            File other;
            ASSERT_TRUE(other.open(path("a.mbx"), c.other));
            // The other open succeeded although the file was parked, and the parked side can tell
            // afterwards that it was disturbed.
            EXPECT_FALSE(parked.parkedUntouched());
            if (c.other != File::Mode::Read) {
                ASSERT_TRUE(other.seekToEnd() >= 0 && other.write("other ", 6));
            }
            // While the other open lasts the file is theirs alone, as the share rule has it.
            File third;
            EXPECT_EQ(third.open(path("a.mbx"), File::Mode::Read), c.other == File::Mode::Read);
        }
        // The other File is gone by now, so take can open the file again. It counts as a new open,
        // hence tookParked() is false.
        ASSERT_TRUE(AppendParked(parked, path("a.mbx"), "three"));
        EXPECT_FALSE(parked.tookParked());
        // A reader changes nothing, a writer adds "other " after "one two ", and a create empties
        // the file before it writes, so "one two " is lost in that case alone.
        EXPECT_EQ(contents("a.mbx"), c.other == File::Mode::Read            ? QByteArray("one two three")
                                     : c.other == File::Mode::OpenReadWrite ? QByteArray("one two other three")
                                                                            : QByteArray("other three"));
    }
}

TEST_F(FileTest, ATakenFileDoesNotStepAside)
{
    platform::ParkedFile parked;
    ASSERT_TRUE(AppendParked(parked, path("a.hdx"), "x"));
    const auto [device, inode] = FileNumbers(path("a.hdx"));
    // Between take and park the file counts as any open for writing, so the other open is refused
    // instead of pulling the file away from under its user.
    File* taken = parked.take(path("a.hdx"), device, inode);
    ASSERT_NE(taken, nullptr);
    File other;
    EXPECT_FALSE(other.open(path("a.hdx"), File::Mode::Read));
    EXPECT_EQ(other.error(), FileError::SharingViolation);
    EXPECT_TRUE(taken->write("y", 1));
    parked.park();
    EXPECT_TRUE(other.open(path("a.hdx"), File::Mode::Read));
}

// A file renamed over the path, or the path removed, without an open of the parked file: the
// next use writes to the file the path names now, not to the one still open.
TEST_F(FileTest, AParkedFileWhosePathNamesAnotherFileNowIsOpenedAgain)
{
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        QFile::remove(path("a.ctx"));
        platform::ParkedFile parked;
        ASSERT_TRUE(AppendParked(parked, path("a.ctx"), "old "));
        if (replaced) {
            writeFile("new.ctx", "new ");
            // The path now leads to another inode, while the parked file still refers to the old
            // one. An append there would succeed and be lost.
            ASSERT_EQ(
                ::rename(QFile::encodeName(path("new.ctx")).constData(), QFile::encodeName(path("a.ctx")).constData()),
                0);
        } else {
            ASSERT_TRUE(QFile::remove(path("a.ctx")));
        }
        // The helper looks up the numbers anew. The old inode cannot be given to another file
        // while it is held open, so the numbers differ after a rename and are zeros after a
        // removal.
        ASSERT_TRUE(AppendParked(parked, path("a.ctx"), "next"));
        EXPECT_FALSE(parked.tookParked());
        EXPECT_EQ(contents("a.ctx"), replaced ? QByteArray("new next") : QByteArray("next"));
    }
}

TEST_F(FileTest, AFaultHookSeesTheNextOpenOfAParkedFile)
{
    platform::ParkedFile parked;
    ASSERT_TRUE(AppendParked(parked, path("a.mbx"), "x"));
    int seen = 0;
    // Set while the file is parked and open. If the next use went on with the open file, a fault
    // on Open would not strike.
    platform::SetFileFaultHook(FailOn{FileOp::Open, path("a.mbx"), &seen});
    EXPECT_FALSE(AppendParked(parked, path("a.mbx"), "y"));
    EXPECT_EQ(parked.error(), FileError::DiskFull);
    // The counter includes every kind of operation on the path, so 1 means that no seek or write
    // followed the refused open. That is why "y" is missing at the end.
    EXPECT_EQ(seen, 1);
    platform::SetFileFaultHook({});
    EXPECT_TRUE(AppendParked(parked, path("a.mbx"), "z"));
    EXPECT_EQ(contents("a.mbx"), "xz");
}

// A store's worker appends through its parked file while another thread opens the same file: every
// use either finds the file refused to it or writes through a descriptor that is its own, never one
// the stepping aside is about to close.
TEST_F(FileTest, AParkedFileStepsAsideSafelyForAnOpenOnAnotherThread)
{
    constexpr int kRounds = 2000;
    const QString mailbox = path("race.mbx");
    // Created up front, so that the reader cannot meet a missing file and SharingViolation stays
    // the one failure to be expected.
    writeFile("race.mbx", "");
    // Plain integers suffice: only the owner thread changes them, and the test reads them after
    // join().
    int appended = 0;
    int failedWrites = 0;
    int otherErrors = 0;
    std::thread owner([&] {
        platform::ParkedFile parked;
        for (int round = 0; round < kRounds; ++round) {
            File* file = parked.take(mailbox);
            if (file == nullptr) {
                // Adds 1 for an unexpected error and 0 for a refusal, which is a normal outcome
                // while the reader has the file. Nothing was taken, so there is nothing to park.
                otherErrors += parked.error() != FileError::SharingViolation;
                continue;
            }
            if (file->seekToEnd() >= 0 && file->write("x", 1))
                ++appended;
            else
                ++failedWrites;
            parked.park();
        }
    });
    int readerErrors = 0;
    for (int round = 0; round < kRounds; ++round) {
        File reader;
        if (!reader.open(mailbox, File::Mode::Read))
            readerErrors += reader.error() != FileError::SharingViolation;
    }
    owner.join();
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(otherErrors, 0);
    EXPECT_EQ(readerErrors, 0);
    // Each counted append adds one byte to a file that began empty. A write that reported success
    // but went elsewhere would make the size fall short.
    EXPECT_EQ(contents("race.mbx").size(), appended);
}
