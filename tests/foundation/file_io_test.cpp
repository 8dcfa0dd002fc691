/*
 * Exercises the file helpers on real files: whole, head and part reads, text decoding, buffers,
 * whole writes, appends, range replacement and streamed ranges. Each test works in its own
 * temporary folder, prepares files with plain QFile and compares the result byte by byte, so the
 * helpers are not checked against themselves. Failures are produced in two ways: by holding a
 * second platform::File handle on the file, or by a fault hook that makes a chosen file operation
 * fail. After a failure the tests look at the old content, the output arguments and often the
 * folder listing, where a leftover temporary file would show.
 */
#include "foundation/file_io.h"

#include "foundation/global_locks.h"
#include "foundation/scope_guards.h"
#include "platform/file.h"
#include "support/modal_recorder.h"
#include "support/stored_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

using platform::File;
using platform::FileOp;

namespace {

constexpr qint64 MiB = 1048576;

class FileIoTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // WriteOnly truncates, so tests that loop can call this again under the same name to start
    // from known content. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path(name);
    }

    // The marker text keeps a missing file apart from an empty one, which gives an empty array.
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Hidden entries are included so that a temporary file with a leading dot is seen too. The
    // names come sorted, which allows comparison with a fixed list.
    QStringList entries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A file of the given size that takes no room on the disk.
    QString sparseFile(const QString& name, qint64 size) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path(name);
    }

    // The hook is global and the lambdas installed in the tests refer to their local variables.
    // Clearing it here covers a test that leaves early through a failed ASSERT.
    void TearDown() override { platform::SetFileFaultHook({}); }

    QTemporaryDir folder;
    ModalRecorder boxes;
};

// The explicit length keeps NUL bytes inside the data and leaves out the terminator and spare room
// behind it.
QByteArray BytesOf(const ByteBuffer& buffer)
{
    return QByteArray(buffer.data(), buffer.length());
}

}  // namespace

TEST_F(FileIoTest, WholeFileReadHonoursTheLimitExactly)
{
    writeFile("a.ctx", "0123456789");
    const ByteBuffer exact = ReadWholeFileToBuffer(path("a.ctx"), 10, false, false);
    ASSERT_TRUE(exact);
    EXPECT_EQ(BytesOf(exact), "0123456789");
    EXPECT_GE(exact.capacity(), exact.length() + 10) << "10 spare bytes follow the data";
    EXPECT_FALSE(ReadWholeFileToBuffer(path("a.ctx"), 9, false, false));
    EXPECT_EQ(boxes.count(), 0) << "a file over the limit is refused silently";
}

TEST_F(FileIoTest, WholeFileReadAddsATerminatorInTheSpareRoom)
{
    writeFile("a.ctx", QByteArray("a\0b", 3));
    const ByteBuffer buffer = ReadWholeFileToBuffer(path("a.ctx"), 100, true, false);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(BytesOf(buffer), QByteArray("a\0b", 3)) << "a NUL inside is data";
    // Two zero bytes follow the 3 data bytes, at indexes 3 and 4, which is enough to end UTF-16
    // text as well. They are not counted in the length.
    EXPECT_EQ(buffer.data()[3], 0);
    EXPECT_EQ(buffer.data()[4], 0);

    writeFile("empty.ctx", "");
    const ByteBuffer empty = ReadWholeFileToBuffer(path("empty.ctx"), 100, true, false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.length(), 0);
}

TEST_F(FileIoTest, EmptyIfMissingAcceptsOnlyAMissingFile)
{
    const ByteBuffer missing = ReadWholeFileToBuffer(path("none.ctx"), 100, false, true);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.length(), 0);
    EXPECT_EQ(missing.data()[0], 0);
    EXPECT_FALSE(ReadWholeFileToBuffer(path("none.ctx"), 100, false, false));
    EXPECT_FALSE(ReadWholeFileToBuffer(path("nofolder/none.ctx"), 100, false, true))
        << "a missing folder is not a missing file";

    writeFile("locked.ctx", "data");
    // The open read-write handle makes the file present but unreadable for others. The option for
    // missing files must not turn this case into an empty buffer, or a caller would take existing
    // data for none.
    File writer;
    ASSERT_TRUE(writer.open(path("locked.ctx"), File::Mode::OpenReadWrite));
    EXPECT_FALSE(ReadWholeFileToBuffer(path("locked.ctx"), 100, false, true)) << "locked by another writer";
    qint64 size = -1;
    EXPECT_FALSE(ReadFileHeadToBuffer(path("locked.ctx"), 100, &size, false, true));
    EXPECT_TRUE(ReadFileHeadToBuffer(path("none.ctx"), 100, &size, false, true));
    EXPECT_EQ(size, 0);
}

TEST_F(FileIoTest, WideReadCountsCharactersAndDropsATruncatedHalf)
{
    // 5 bytes fit the limit of 3 characters, which is 6 bytes, and 5 / 2 gives 2 whole characters;
    // the lone byte of the third is dropped. With a limit of 2 characters, or 4 bytes, the same
    // file is refused.
    writeFile("a.hdx", QByteArray("a\0b\0c", 5));
    const WideBuffer text = ReadWholeFileToWideBuffer(path("a.hdx"), 3, true, false);
    ASSERT_TRUE(text);
    EXPECT_EQ(QStringView(text.data(), text.length()), QString("ab"));
    EXPECT_FALSE(ReadWholeFileToWideBuffer(path("a.hdx"), 2, false, false)) << "5 bytes are more than 2 characters";
    EXPECT_FALSE(ReadWholeFileToWideBuffer(path("a.hdx"), -1, false, false));
}

TEST_F(FileIoTest, HeadReadTakesTheFirstBytesOfALargerFile)
{
    writeFile("a.mbx", "0123456789");
    qint64 size = -1;
    const ByteBuffer head = ReadFileHeadToBuffer(path("a.mbx"), 4, &size, true, false);
    ASSERT_TRUE(head);
    EXPECT_EQ(BytesOf(head), "0123");
    // The size reported is that of the whole file, not of the 4 bytes read, so a caller can tell
    // that there is more.
    EXPECT_EQ(size, 10);
    EXPECT_EQ(head.data()[4], 0);
    const ByteBuffer whole = ReadFileHeadToBuffer(path("a.mbx"), 40, &size, false, false);
    EXPECT_EQ(BytesOf(whole), "0123456789");

    std::array<char, 4> buffer{};
    EXPECT_EQ(ReadFileHead(path("a.mbx"), buffer), 4);
    EXPECT_EQ(QByteArray(buffer.data(), 4), "0123");
    EXPECT_EQ(ReadFileHead(path("none"), buffer), 0);
    std::array<char16_t, 8> wide{};
    // The room is 8 characters, but 10 bytes make only 5; the count returned is in characters, not
    // bytes.
    EXPECT_EQ(ReadFileHeadWide(path("a.mbx"), wide), 5);
}

TEST_F(FileIoTest, PartReadsStayInsideTheFile)
{
    writeFile("a.mbx", Utf16("0123456789"));
    struct Case {
        qint64 offset;
        qsizetype room;
        qsizetype read;
    };
    // The file has 20 bytes. At offset 16 only 20 - 16 = 4 of the 10 wanted bytes are left, at 19
    // just one. An offset at or past the end, or a negative one, reads 0 bytes.
    const Case cases[] = {
        {4, 6, 6}, {16, 10, 4}, {19, 10, 1}, {20, 10, 0}, {200, 10, 0}, {-2, 10, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.room);
        // One byte more than the span is allocated, as a guard that must keep its '#'. It also
        // keeps the vector from being empty when the room is 0.
        std::vector<char> buffer(size_t(c.room) + 1, '#');
        EXPECT_EQ(ReadFilePart(path("a.mbx"), c.offset, std::span(buffer).first(size_t(c.room))), c.read);
        EXPECT_EQ(buffer.back(), '#') << "nothing past the span";
        EXPECT_EQ(ReadFilePartLocked(path("a.mbx"), c.offset, std::span(buffer).first(size_t(c.room))), c.read);
    }
    std::array<char16_t, 3> wide{};
    // The offset counts bytes while the result counts characters: byte 4 is the start of the third
    // character, so the text begins at "2".
    EXPECT_EQ(ReadFilePartWide(path("a.mbx"), 4, wide), 3);
    EXPECT_EQ(QStringView(wide.data(), 3), QString("234"));
    std::array<char, 1> one{};
    EXPECT_EQ(ReadFilePart(path("none"), 0, one), 0);
}

TEST_F(FileIoTest, LockedPartReadsWaitForTheMailboxFileLock)
{
    writeFile("a.mbx", "0123");
    std::atomic<int> done{0};
    // Declared outside the block so that join comes after the lock is released; joining while the
    // lock is held would wait forever.
    std::thread reader;
    {
        CCriticSec appending(MailboxFileLock);
        // Checked before the thread starts, since leaving the test with a thread that was not
        // joined would end the process.
        ASSERT_TRUE(appending.Entered());
        reader = std::thread([&] {
            std::array<char, 4> bytes{};
            std::array<char16_t, 2> wide{};
            done += ReadFilePartLocked(path("a.mbx"), 0, bytes) == 4;
            done += ReadFilePartWide(path("a.mbx"), 0, wide) == 2;
        });
        // The wait cannot cause a false failure: if the thread is slow to start, the count is
        // still 0. It only gives a read that ignores the lock time to show itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(done, 0) << "no part is read while the file is being changed";
    }
    reader.join();
    EXPECT_EQ(done, 2);
}

TEST_F(FileIoTest, UnicodeTextFileAndItsByteOrderMark)
{
    bool ok = false;
    writeFile("bom.txt", "\xFF\xFE");
    EXPECT_EQ(ReadUnicodeTextFile(path("bom.txt"), 100, &ok, true), QString(QChar(0xFEFF))) << "too short to strip";
    EXPECT_TRUE(ok);
    writeFile("text.txt", "\xFF\xFE" + Utf16("ab"));
    EXPECT_EQ(ReadUnicodeTextFile(path("text.txt"), 100, &ok, true), "ab");
    EXPECT_EQ(ReadUnicodeTextFile(path("text.txt"), 100, &ok, false), QString(QChar(0xFEFF)) + "ab");
    EXPECT_EQ(ReadUnicodeTextFileRaw(path("text.txt"), 100, &ok), QString(QChar(0xFEFF)) + "ab");
    // The limit counts bytes: the mark and two characters take 2 + 4 = 6, one more than allowed.
    // An empty result alone does not tell failure from an empty file, so callers need the flag.
    EXPECT_EQ(ReadUnicodeTextFile(path("text.txt"), 5, &ok, true), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadUnicodeTextFile(path("none.txt"), 100, &ok, true), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadTextFileToStringA(path("text.txt"), 100, &ok), "\xFF\xFE" + Utf16("ab"));
    EXPECT_TRUE(ok);
}

TEST_F(FileIoTest, AutoDetectedTextGetsCrLfLineEnds)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool stripBom;
        QString text;
    };
    // Line feeds alone become CR LF, while the CR LF already in the first case is not doubled. In
    // the case without a mark the bytes are 0A 00 61 00, and the zero bytes mark it as UTF-16.
    const Case cases[] = {
        // Shift_JIS of 日本語 (Python: "日本語".encode("cp932")).
        {"shift_jis with LF", "\x93\xfa\x96\x7b\x8c\xea\nx\r\ny", false, u"日本語\r\nx\r\ny"_s},
        {"utf-16 with mark", "\xFF\xFE" + Utf16("a\nb"), true, "a\r\nb"},
        {"utf-16 keeping the mark", "\xFF\xFE" + Utf16("a"), false, QString(QChar(0xFEFF)) + "a"},
        {"utf-16 without mark (a zero byte)", Utf16("\na"), true, "\r\na"},
        {"ascii", "plain\n", true, "plain\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("t.txt", c.bytes);
        bool ok = false;
        EXPECT_EQ(ReadTextFileAutoDetect(path("t.txt"), 100, &ok, c.stripBom), c.text);
        EXPECT_TRUE(ok);
    }
    // Starts as true here, and as false in the loop above, so the value checked must come from the
    // call.
    bool ok = true;
    EXPECT_EQ(ReadTextFileAutoDetect(path("none.txt"), 100, &ok, true), "");
    EXPECT_FALSE(ok);
}

TEST_F(FileIoTest, TextFileLinesBlankControlCharacters)
{
    // The file has four lines but the array has room for three, so "d" is left out and the count
    // is 3. The empty second line keeps its place, and the tab and the 01 character each turn into
    // a space.
    writeFile("list.txt", Utf16("a\tb\r\n\r\nc\x01\r\nd"));
    std::array<QString, 3> lines;
    lines.fill("stale");
    EXPECT_EQ(ReadTextFileLines(path("list.txt"), lines, 100), 3);
    EXPECT_EQ(lines, (std::array<QString, 3>{"a b", "", "c "}));
    // Filled again because a refused file must clear every entry, not leave the texts of an
    // earlier read in place.
    lines.fill("stale");
    EXPECT_EQ(ReadTextFileLines(path("list.txt"), lines, 5), 0) << "longer than the limit";
    EXPECT_EQ(lines, (std::array<QString, 3>{}));
}

TEST_F(FileIoTest, BuffersFromTextAndBytes)
{
    // Only the low byte of each character is kept: the second one is U+3042, which leaves 42. This
    // is no character set conversion, so text outside Latin-1 is lost. The capacity is at least
    // the 2 bytes plus 10 spare.
    const ByteBuffer low = TextToByteBuffer(u"aあ"_s);
    ASSERT_TRUE(low);
    EXPECT_EQ(BytesOf(low), QByteArray("a\x42"));
    EXPECT_GE(low.capacity(), 12);
    EXPECT_FALSE(TextToByteBuffer(QString()));
    const ByteBuffer copy = CopyToNewBuffer(QByteArray("xyz"));
    EXPECT_EQ(BytesOf(copy), "xyz");
    // 3 bytes of data and 10 spare.
    EXPECT_EQ(copy.capacity(), 13);
    const WideBuffer wide = AllocWideNoThrow(4);
    EXPECT_EQ(wide.length(), 4);
    EXPECT_EQ(wide.capacity(), 4);
}

TEST_F(FileIoTest, FailedAllocationShowsTheOutOfMemoryBoxOnce)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers stop the process on an impossible allocation";
#endif
    // Neither half the address range nor a negative size can be allocated. Each of the three calls
    // returns an empty buffer and shows one box, hence the count of 3.
    EXPECT_FALSE(AllocNoThrow(std::numeric_limits<qsizetype>::max() / 2));
    EXPECT_FALSE(AllocWideNoThrow(std::numeric_limits<qsizetype>::max() / 2));
    EXPECT_FALSE(AllocNoThrow(-1));
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"メモリ不足です。"_s));
}

TEST_F(FileIoTest, AttachmentSizedReadsStopAtTheSetting)
{
    // The limit is inclusive: 30 MiB is read whole, and one byte more is refused without a box.
    const ByteBuffer block = ReadFileToGlobalMemory(sparseFile("exact.bin", 30 * MiB));
    ASSERT_TRUE(block);
    EXPECT_EQ(block.length(), 30 * MiB);
    EXPECT_FALSE(ReadFileToGlobalMemory(sparseFile("over.bin", 30 * MiB + 1)));
    EXPECT_FALSE(ReadFileToGlobalMemory(path("none.bin")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FileIoTest, CopyThroughMemory)
{
    writeFile("src.bin", QByteArray("a\0b", 3));
    EXPECT_TRUE(CopyFileThroughMemory(path("dst.bin"), path("src.bin")));
    EXPECT_EQ(contents("dst.bin"), QByteArray("a\0b", 3));
    // An empty source counts as a failure, just like a missing or an oversized one, and no empty
    // target is left behind for it.
    writeFile("empty.bin", "");
    EXPECT_FALSE(CopyFileThroughMemory(path("dst2.bin"), path("empty.bin")));
    EXPECT_FALSE(CopyFileThroughMemory(path("dst3.bin"), path("none.bin")));
    EXPECT_FALSE(CopyFileThroughMemory(path("dst4.bin"), sparseFile("big.bin", 30 * MiB + 1)));
    EXPECT_FALSE(QFile::exists(path("dst2.bin")));
    EXPECT_FALSE(QFile::exists(path("dst4.bin")));
}

TEST_F(FileIoTest, WholeWriteReplacesTheContentExactly)
{
    writeFile("a.ctx", "a much longer old content");
    qint64 oldLength = -1;
    EXPECT_TRUE(WriteBufferToFile(path("a.ctx"), "new", false, &oldLength));
    EXPECT_EQ(contents("a.ctx"), "new");
    // Replacing reports 0, not the 25 bytes that were there; only an append gives the length
    // before the write.
    EXPECT_EQ(oldLength, 0);
    EXPECT_TRUE(WriteWideBufferToFile(path("b.ctx"), u"1000000\r\n", false));
    EXPECT_EQ(contents("b.ctx"), Utf16("1000000\r\n"));
    EXPECT_TRUE(WriteBufferToFile(path("a.ctx"), "", false));
    EXPECT_EQ(contents("a.ctx"), "");
    EXPECT_FALSE(WriteBufferToFile(path("nofolder/a.ctx"), "x", false, &oldLength));
    EXPECT_EQ(entries(), QStringList({"a.ctx", "b.ctx"}));
}

TEST_F(FileIoTest, WholeWriteKeepsPermissions)
{
    writeFile("a.ctx", "old");
    // A mode narrower than the usual one for new files, so that a replacement made with default
    // permissions would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.ctx")).constData(), 0600), 0);
    ASSERT_TRUE(WriteBufferToFile(path("a.ctx"), "new", false));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("a.ctx")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(FileIoTest, AppendReportsTheOldLength)
{
    qint64 oldLength = -1;
    EXPECT_TRUE(WriteBufferToFile(path("a.mbx"), "first", true, &oldLength));
    EXPECT_EQ(oldLength, 0) << "a missing file is created";
    EXPECT_TRUE(WriteBufferToFile(path("a.mbx"), "second", true, &oldLength));
    EXPECT_EQ(oldLength, 5);
    // The old length is in bytes: 5 + 6 = 11 before this call. The one wide character then adds 2,
    // which makes the 13 bytes compared below.
    EXPECT_TRUE(WriteWideBufferToFile(path("a.mbx"), u"x", true, &oldLength));
    EXPECT_EQ(oldLength, 11);
    EXPECT_EQ(contents("a.mbx"), QByteArray("firstsecondx\0", 13));
}

TEST_F(FileIoTest, WritesAreRefusedWhileAnotherHandleHasTheFile)
{
    writeFile("a.ctx", "0123456789");
    File reader;
    // Even a handle opened only for reading keeps out a whole write, an append and a range
    // replacement.
    ASSERT_TRUE(reader.open(path("a.ctx"), File::Mode::Read));
    qint64 oldLength = -1;
    EXPECT_FALSE(WriteBufferToFile(path("a.ctx"), "new", false, &oldLength));
    EXPECT_FALSE(WriteBufferToFile(path("a.ctx"), "more", true, &oldLength));
    EXPECT_FALSE(ReplaceFileRange(path("a.ctx"), 100, 0, 1, "x"));
    EXPECT_EQ(oldLength, -1) << "the old length is left alone on failure";
    reader.close();
    EXPECT_EQ(contents("a.ctx"), "0123456789");
    EXPECT_EQ(entries(), QStringList{"a.ctx"});
}

TEST_F(FileIoTest, AFailedWholeWriteLeavesTheOldFile)
{
    // Each round breaks one step of the replacement, from opening to the final rename. Whichever
    // step fails, the old file must be complete and nothing else may be in the folder.
    for (FileOp step : {FileOp::Open, FileOp::Write, FileOp::Flush, FileOp::Rename}) {
        SCOPED_TRACE(int(step));
        writeFile("a.ctx", "1000000\r\n0000000\r\n");
        // Returning true makes the operation fail. The comparison is with the target's path, so
        // steps done on a temporary file are expected to be reported under that path as well.
        platform::SetFileFaultHook([&](FileOp op, const QString& p) { return op == step && p == path("a.ctx"); });
        qint64 oldLength = -1;
        EXPECT_FALSE(WriteBufferToFile(path("a.ctx"), "0000000\r\n", false, &oldLength));
        platform::SetFileFaultHook({});
        EXPECT_EQ(oldLength, -1);
        EXPECT_EQ(contents("a.ctx"), "1000000\r\n0000000\r\n");
        EXPECT_EQ(entries(), QStringList{"a.ctx"});
    }
}

TEST_F(FileIoTest, AFailedAppendLeavesNoPartialRecord)
{
    writeFile("a.ctx", "1000000\r\n");
    // No path is compared here, so the fault hits both the existing file and the one that the
    // append creates.
    platform::SetFileFaultHook([&](FileOp op, const QString&) { return op == FileOp::Write; });
    qint64 oldLength = -1;
    EXPECT_FALSE(WriteBufferToFile(path("a.ctx"), "0000000\r\n", true, &oldLength));
    EXPECT_FALSE(WriteBufferToFile(path("new.ctx"), "0000000\r\n", true, &oldLength));
    platform::SetFileFaultHook({});
    EXPECT_EQ(oldLength, -1);
    EXPECT_EQ(contents("a.ctx"), "1000000\r\n");
    // The new file does exist, since a missing one would read as the marker text. It was created
    // before the write failed and stays behind empty.
    EXPECT_EQ(contents("new.ctx"), "");
}

TEST_F(FileIoTest, UnsyncedOverwriteReplacesInPlaceWithoutAnySync)
{
    int flushes = 0;
    // The hook serves only as a counter: returning false lets each operation go on.
    platform::SetFileFaultHook([&](FileOp op, const QString&) {
        flushes += op == FileOp::Flush;
        return false;
    });
    // Longer than the new content, so that an overwrite without truncation would leave a visible
    // tail.
    writeFile("Backup01.eml", "a much longer old content");
    EXPECT_TRUE(OverwriteFileUnsynced(path("Backup01.eml"), "new"));
    EXPECT_TRUE(OverwriteFileUnsynced(path("Backup02.eml"), QByteArray("a\0b", 3)));
    EXPECT_FALSE(OverwriteFileUnsynced(path("nofolder/a.eml"), "x"));
    platform::SetFileFaultHook({});
    EXPECT_EQ(flushes, 0);
    EXPECT_EQ(contents("Backup01.eml"), "new");
    EXPECT_EQ(contents("Backup02.eml"), QByteArray("a\0b", 3));
    EXPECT_TRUE(OverwriteFileUnsynced(path("Backup01.eml"), ""));
    EXPECT_EQ(contents("Backup01.eml"), "");
    EXPECT_EQ(entries(), QStringList({"Backup01.eml", "Backup02.eml"})) << "no temporary file is left";
}

TEST_F(FileIoTest, ReplaceFileRangeMovesTheTail)
{
    struct Case {
        const char* name;
        qint64 offset;
        qint64 oldLength;
        QByteArray newBytes;
        qint64 maxSize;
        bool result;
        QByteArray after;
    };
    // The size limit applies to the result: 10 - 0 + 1 = 11 just fits into 11, while two inserted
    // bytes give 12 and are refused. The range must lie inside the file: offset 10 is allowed with
    // length 0, but 8 + 3 = 11 goes past the end. A refused call leaves the content as it was.
    const Case cases[] = {
        {"shorter", 2, 3, "ab", 100, true, "01ab56789"},
        {"longer", 2, 1, "abcd", 100, true, "01abcd3456789"},
        {"same length", 0, 2, "xy", 100, true, "xy23456789"},
        {"delete", 8, 2, "", 100, true, "01234567"},
        {"insert at the end", 10, 0, "x", 100, true, "0123456789x"},
        {"the whole file", 0, 10, "n", 100, true, "n"},
        {"result just fits", 0, 0, "a", 11, true, "a0123456789"},
        {"result too large", 0, 0, "ab", 11, false, "0123456789"},
        {"range beyond the end", 8, 3, "x", 100, false, "0123456789"},
        {"offset beyond the end", 11, 0, "x", 100, false, "0123456789"},
        {"negative offset", -1, 1, "x", 100, false, "0123456789"},
        {"negative length", 2, -1, "x", 100, false, "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("a.mbx", "0123456789");
        EXPECT_EQ(ReplaceFileRange(path("a.mbx"), c.maxSize, c.offset, c.oldLength, c.newBytes), c.result);
        EXPECT_EQ(contents("a.mbx"), c.after);
        EXPECT_EQ(entries(), QStringList{"a.mbx"});
    }
    EXPECT_FALSE(ReplaceFileRange(path("none.mbx"), 100, 0, 0, "x"));
    EXPECT_FALSE(QFile::exists(path("none.mbx")));
}

TEST_F(FileIoTest, ReplaceFileRangeInAFileLargerThanItsCopyChunk)
{
    QByteArray original(3 * MiB + 17, '\0');
    // The pattern repeats after 23 bytes, which does not divide a power of two, so a chunk written
    // at a place shifted by such a size would not match.
    for (qsizetype i = 0; i < original.size(); ++i)
        original[i] = char('a' + i % 23);
    writeFile("big.mbx", original);
    // Starts 5 bytes before a MiB boundary, so the 100 removed bytes lie across it. With 8 bytes
    // put in, the tail moves 92 bytes towards the start.
    const qint64 offset = 2 * MiB - 5;
    ASSERT_TRUE(ReplaceFileRange(path("big.mbx"), 10 * MiB, offset, 100, "REPLACED"));
    QByteArray expected = original;
    expected.replace(offset, 100, "REPLACED");
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of content.
    EXPECT_TRUE(contents("big.mbx") == expected);
}

TEST_F(FileIoTest, AFailedRangeReplacementLeavesTheFile)
{
    // Read and Seek join the steps of a whole write here, because the unchanged parts around the
    // range have to be copied from the old file.
    for (FileOp step : {FileOp::Open, FileOp::Read, FileOp::Seek, FileOp::Write, FileOp::Flush, FileOp::Rename}) {
        SCOPED_TRACE(int(step));
        writeFile("a.mbx", "0123456789");
        platform::SetFileFaultHook([&](FileOp op, const QString& p) { return op == step && p == path("a.mbx"); });
        EXPECT_FALSE(ReplaceFileRange(path("a.mbx"), 100, 2, 3, "abcdef"));
        platform::SetFileFaultHook({});
        EXPECT_EQ(contents("a.mbx"), "0123456789");
        EXPECT_EQ(entries(), QStringList{"a.mbx"});
    }
}

// The ranges' bytes arrive in order and whole, in pieces of at most the piece size, whether they
// follow each other, lie a little apart inside one read window, or far apart across windows.
TEST_F(FileIoTest, FileRangesArriveInOrderAcrossReadWindows)
{
    QByteArray original(3 * MiB + 101, '\0');
    // The letters also shift by 3 with each MiB, which helps to show bytes taken from the right
    // position in the wrong MiB.
    for (qsizetype i = 0; i < original.size(); ++i)
        original[i] = char('a' + i % 23 + (i / MiB) * 3);
    writeFile("ranges.mbx", original);
    // The straddling range starts 4 bytes before the 1 MiB mark and ends 5 after it. In the
    // backwards case the first range ends exactly at the end of the file, and the last one ends
    // where the first began.
    const struct {
        const char* name;
        std::vector<FileByteRange> ranges;
    } cases[] = {
        {"none", {}},
        {"following each other", {{0, 10}, {10, 5}, {15, MiB}}},
        {"small gaps", {{3, 7}, {20, 1}, {22, 100}, {500, 2}}},
        {"across a window's end", {{MiB - 4, 9}, {MiB + 10, 3}}},
        {"far apart and backwards", {{3 * MiB, 101}, {5, 5}, {2 * MiB - 1, MiB + 1}}},
        {"larger than a piece", {{1, 2 * MiB + 7}}},
        {"empty ranges", {{4, 0}, {7, 3}, {9, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File source;
        ASSERT_TRUE(source.open(path("ranges.mbx"), File::Mode::Read));
        // Joined in the order of the list, not of the offsets, so ranges that go backwards must
        // not be sorted on the way.
        QByteArray expected, got;
        for (const FileByteRange& range : c.ranges)
            expected += original.mid(range.offset, range.length);
        bool piecesFit = true;
        EXPECT_TRUE(ReadFileRanges(source, c.ranges, [&](QByteArrayView piece) {
            // Requiring a size above 0 means that an empty range makes no call at all.
            piecesFit = piecesFit && piece.size() > 0 && piece.size() <= kFileRangePieceBytes;
            got += piece;
            return true;
        }));
        EXPECT_TRUE(piecesFit);
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
    }
}

TEST_F(FileIoTest, FileRangesFailPastTheEndAndWhenPutRefuses)
{
    writeFile("short.mbx", "0123456789");
    // The file is opened anew for each call, so no read position carries over from the one before.
    const auto read = [&](std::vector<FileByteRange> ranges, bool accept) {
        File source;
        EXPECT_TRUE(source.open(path("short.mbx"), File::Mode::Read));
        return ReadFileRanges(source, ranges, [&](QByteArrayView) { return accept; });
    };
    EXPECT_TRUE(read({{0, 10}}, true));
    // 5 + 6 = 11 is one past the 10 bytes, and a range that is only partly there fails instead of
    // being shortened.
    EXPECT_FALSE(read({{5, 6}}, true));
    EXPECT_FALSE(read({{10, 1}}, true));
    EXPECT_FALSE(read({{-1, 2}}, true));
    // The range itself is valid; the failure comes from the callback, whose false result has to
    // reach the caller.
    EXPECT_FALSE(read({{0, 4}}, false));
}
