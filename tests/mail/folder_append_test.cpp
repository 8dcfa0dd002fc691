// Appending messages to a folder: a failed write at any step leaves the folder as it was, a
// broken-off append is put in step by the next one, damaged folders take no message that would
// make them worse, concurrent stores and readers keep the files in step, and a process killed
// while storing loses no message whose store call returned.

#include "folder_test_support.h"

#include "foundation/global_locks.h"
#include "foundation/paths.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "platform/file.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString MakeMessage(const QString& tag)
{
    return u"From: a@example.jp\r\nTo: b@example.jp\r\nSubject: "_s + tag + u"\r\nMessage-Id: <"_s + tag
           + u"@example.jp>\r\nDate: Mon, 14 Dec 2026 09:00:00 +0900\r\n\r\nbody of "_s + tag + u"\r\n.\r\n"_s;
}

const QString kNewRecord = u"10000\r\n"_s;

int Append(CMailManeger& manager, const QString& folder, const QString& text)
{
    return manager.AppendMessageToFolder(nullptr, folder, text, QString(), kNewRecord, 0);
}

// Every status record has its index record and every index record leads to the expected text.
void ExpectFolderHolds(const CMailManeger& manager, const QString& folder, const QStringList& texts)
{
    const QString status = manager.ReadFolderStatus(folder);
    const QString index = manager.ReadFolderIndex(folder);
    ASSERT_EQ(status.size(), texts.size() * 7);
    if (texts.isEmpty())
        return;
    ASSERT_TRUE(manager.IsMessageIndexValid(int(texts.size()) - 1, index));
    EXPECT_FALSE(manager.IsMessageIndexValid(int(texts.size()), index));
    for (int n = 0; n < texts.size(); ++n)
        EXPECT_EQ(manager.ReadMessageText(folder, n, index), texts[n]) << "message " << n;
}

struct FileSnapshot {
    QByteArray status, index, mailbox;
    explicit FileSnapshot(const TestFolder& dir)
        : status(ReadAll(dir.folder())), index(ReadAll(dir.index())), mailbox(ReadAll(dir.mailbox()))
    {}
    bool operator==(const FileSnapshot&) const = default;
};

// Faults for the length of a scope: the operations for which fails(op, path) is true fail as
// on a full disk.
class ScopedFaults {
public:
    explicit ScopedFaults(std::function<bool(platform::FileOp, const QString&)> fails)
    {
        previous_ = platform::SetFileFaultHook(std::move(fails));
    }
    ~ScopedFaults() { platform::SetFileFaultHook(previous_); }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;

private:
    platform::FileFaultHook previous_;
};

TEST(FolderAppend, NumbersFollowTheStatusRecords)
{
    TestFolder dir;
    CMailManeger manager;
    QStringList texts;
    for (int i = 0; i < 5; ++i) {
        texts.append(MakeMessage(u"m"_s + QString::number(i)));
        EXPECT_EQ(Append(manager, dir.folder(), texts.back()), i);
    }
    ExpectFolderHolds(manager, dir.folder(), texts);
    // A second manager (a fresh start of the program) checks the folder once and goes on.
    CMailManeger restarted;
    texts.append(MakeMessage(u"m5"_s));
    EXPECT_EQ(Append(restarted, dir.folder(), texts.back()), 5);
    ExpectFolderHolds(restarted, dir.folder(), texts);
    EXPECT_EQ(Append(manager, QString(), texts.back()), -1);
    EXPECT_EQ(Append(manager, dir.folder(), QString()), -1);
    EXPECT_EQ(manager.AppendMessageToFolder(nullptr, dir.folder(), texts.back(), QString(), u"1000"_s, 0), -1);
}

// A store keeps the folder's files open between its appends; others in the process change the
// folder meanwhile: another store appends, the status file is rewritten whole (a message marked
// read, the new-mail flag set and cleared). Every append lands after the others' and keeps their
// changes, and the new-mail flag is read as the file holds it.
TEST(FolderAppend, ChangesByOthersBetweenOneStoresAppendsAreKept)
{
    TestFolder dir;
    CMailManeger store;
    CMailManeger other;
    QStringList texts;
    const auto append = [&](CMailManeger& manager, const QString& tag) {
        texts.append(MakeMessage(tag));
        return Append(manager, dir.folder(), texts.back());
    };
    const auto rewriteStatus = [&](qsizetype at, QChar value) {
        QString status = other.ReadFolderStatus(dir.folder());
        status[at] = value;
        return other.WriteFolderStatus(dir.folder(), status);
    };
    ASSERT_EQ(append(store, u"s0"_s), 0);
    ASSERT_EQ(append(store, u"s1"_s), 1);
    EXPECT_FALSE(store.HasFolderNewFlag(dir.folder()));
    ASSERT_EQ(append(other, u"o2"_s), 2);
    ASSERT_EQ(append(store, u"s3"_s), 3);
    ASSERT_TRUE(rewriteStatus(0, u'0'));
    other.SetFolderNewFlag(dir.folder());
    EXPECT_TRUE(store.HasFolderNewFlag(dir.folder()));
    ASSERT_EQ(append(store, u"s4"_s), 4);
    EXPECT_TRUE(store.HasFolderNewFlag(dir.folder()));
    ASSERT_TRUE(rewriteStatus(2, u'0'));
    EXPECT_FALSE(store.HasFolderNewFlag(dir.folder()));
    ASSERT_EQ(append(store, u"s5"_s), 5);
    EXPECT_FALSE(store.HasFolderNewFlag(dir.folder()));
    ExpectFolderHolds(store, dir.folder(), texts);
    EXPECT_EQ(ReadAll(dir.folder()), Utf16Le(u"00000\r\n"_s + kNewRecord.repeated(5)));
}

// A store keeps the folder's files open between its appends. When a file is deleted, replaced by
// a rename over it, or moved away with its folder by the program, the next append must go to the
// file that now has the name, never on into the old one.
TEST(FolderAppend, FilesGoneFromTheirNamesBetweenAppendsAreNotWrittenThrough)
{
    const auto replaceByCopy = [](const QString& path) {
        const QString copy = path + u".new"_s;
        return QFile::copy(path, copy)
               && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0;
    };
    struct Case {
        const char* what;
        std::function<bool(const TestFolder&)> change;
        bool keepsEarlierMessages;
    };
    const Case cases[] = {
        {"all three deleted",
         [](const TestFolder& d) {
             return QFile::remove(d.folder()) && QFile::remove(d.index()) && QFile::remove(d.mailbox());
         },
         false},
        {"each replaced by a copy renamed over it",
         [&](const TestFolder& d) {
             return replaceByCopy(d.folder()) && replaceByCopy(d.index()) && replaceByCopy(d.mailbox());
         },
         true},
        {"moved away by the program",
         [](const TestFolder& d) {
             return MoveFolder(d.dir() + u"/受信"_s, d.dir() + u"/保存"_s)
                    && MoveFileIfTargetAbsent(d.folder(), d.dir() + u"/保存.ctx"_s)
                    && QDir().mkpath(d.dir() + u"/受信"_s);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder dir;
        CMailManeger manager;
        QStringList texts = {MakeMessage(u"m0"_s), MakeMessage(u"m1"_s)};
        ASSERT_EQ(Append(manager, dir.folder(), texts[0]), 0);
        ASSERT_EQ(Append(manager, dir.folder(), texts[1]), 1);
        const QByteArray mailboxBefore = ReadAll(dir.mailbox());
        ASSERT_TRUE(c.change(dir));
        if (!c.keepsEarlierMessages)
            texts.clear();
        texts.append(MakeMessage(u"m2"_s));
        EXPECT_EQ(Append(manager, dir.folder(), texts.back()), texts.size() - 1);
        ExpectFolderHolds(manager, dir.folder(), texts);
        if (QFileInfo::exists(dir.dir() + u"/保存/受信.mbx"_s)) {
            EXPECT_EQ(ReadAll(dir.dir() + u"/保存/受信.mbx"_s), mailboxBefore);
        }
    }
}

TEST(FolderAppend, AFailedStepLeavesTheFolderAsItWas)
{
    using platform::FileOp;
    const struct {
        const char* name;
        FileOp op;
        const char16_t* file;  // the extension of the file that fails
    } cases[] = {
        {"message file not opened", FileOp::Open, u".mbx"}, {"message file full", FileOp::Write, u".mbx"},
        {"index file not opened", FileOp::Open, u".hdx"},   {"index file full", FileOp::Write, u".hdx"},
        {"status file not opened", FileOp::Open, u".ctx"},  {"status file full", FileOp::Write, u".ctx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder dir;
        CMailManeger manager;
        const QStringList texts{MakeMessage(u"one"_s), MakeMessage(u"two"_s)};
        for (const QString& text : texts)
            ASSERT_GE(Append(manager, dir.folder(), text), 0);
        const FileSnapshot before(dir);
        {
            const QString extension = QString::fromUtf16(c.file);
            ScopedFaults faults([&](FileOp op, const QString& path) { return op == c.op && path.endsWith(extension); });
            EXPECT_EQ(Append(manager, dir.folder(), MakeMessage(u"lost"_s)), -1);
        }
        EXPECT_TRUE(FileSnapshot(dir) == before);
        ExpectFolderHolds(manager, dir.folder(), texts);
        EXPECT_EQ(Append(manager, dir.folder(), MakeMessage(u"three"_s)), 2);
        ExpectFolderHolds(manager, dir.folder(), texts + QStringList{MakeMessage(u"three"_s)});
    }
}

TEST(FolderAppend, WhatAFailedCutBackLeavesIsPutInStepByTheNextAppend)
{
    using platform::FileOp;
    const struct {
        const char* name;
        std::function<bool(FileOp, const QString&)> fails;
        bool keptAsMessage;  // the failed message's text and index stayed and it is kept
    } cases[] = {
        {"message file stays longer",
         [](FileOp op, const QString& path) {
             return (op == FileOp::Write && path.endsWith(u".hdx")) || op == FileOp::SetLength;
         },
         false},
        {"index a record ahead",
         [](FileOp op, const QString& path) {
             return (op == FileOp::Write && path.endsWith(u".ctx")) || op == FileOp::SetLength;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder dir;
        CMailManeger manager;
        QStringList texts{MakeMessage(u"one"_s)};
        ASSERT_EQ(Append(manager, dir.folder(), texts[0]), 0);
        {
            ScopedFaults faults(c.fails);
            EXPECT_EQ(Append(manager, dir.folder(), MakeMessage(u"failed"_s)), -1);
        }
        if (c.keptAsMessage)
            texts.append(MakeMessage(u"failed"_s));
        texts.append(MakeMessage(u"next"_s));
        EXPECT_EQ(Append(manager, dir.folder(), texts.back()), texts.size() - 1);
        ExpectFolderHolds(manager, dir.folder(), texts);
    }
}

// A folder of two stored messages, then damaged.
class DamagedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts = {MakeMessage(u"one"_s), MakeMessage(u"two"_s)};
        CMailManeger writer;
        for (const QString& text : texts)
            ASSERT_GE(Append(writer, dir.folder(), text), 0);
    }
    void Cut(const QString& path, qint64 bytesOff)
    {
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() - bytesOff));
    }
    void AppendBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }
    // A store into the damaged folder is refused and leaves every file as it was.
    void ExpectRefused()
    {
        const FileSnapshot before(dir);
        EXPECT_EQ(Append(manager, dir.folder(), MakeMessage(u"three"_s)), -1);
        EXPECT_TRUE(FileSnapshot(dir) == before);
    }

    TestFolder dir;
    CMailManeger manager;
    QStringList texts;
};

TEST_F(DamagedFolder, PartOfAStatusRecordIsCutOff)
{
    AppendBytes(dir.folder(), Utf16Le(u"100"));
    EXPECT_EQ(manager.CountFolderMessages(dir.folder(), nullptr), 2);
    texts.append(MakeMessage(u"three"_s));
    EXPECT_EQ(Append(manager, dir.folder(), texts.back()), 2);
    ExpectFolderHolds(manager, dir.folder(), texts);
}

TEST_F(DamagedFolder, PartOfAnIndexRecordIsCutOff)
{
    AppendBytes(dir.index(), Utf16Le(u"999\r\n10\r\nx\r\n"));
    texts.append(MakeMessage(u"three"_s));
    EXPECT_EQ(Append(manager, dir.folder(), texts.back()), 2);
    ExpectFolderHolds(manager, dir.folder(), texts);
}

TEST_F(DamagedFolder, ATruncatedStatusFileGetsItsMessagesBack)
{
    Cut(dir.folder(), 14 + 6);  // the second record and part of the first
    EXPECT_EQ(manager.CountFolderMessages(dir.folder(), nullptr), 0);
    texts.append(MakeMessage(u"three"_s));
    EXPECT_EQ(Append(manager, dir.folder(), texts.back()), 2);
    ExpectFolderHolds(manager, dir.folder(), texts);
    EXPECT_EQ(manager.ReadFolderStatus(dir.folder()), kNewRecord.repeated(3));
}

TEST_F(DamagedFolder, StatusRecordsOfAnotherSizeTakeNoMessage)
{
    WriteAll(dir.folder(), Utf16Le(u"1000\r\n1000\r\n1000\r\n"));
    ExpectRefused();
}

TEST_F(DamagedFolder, StatusRecordsBeyondTheIndexTakeNoMessage)
{
    AppendBytes(dir.folder(), Utf16Le(kNewRecord));
    ExpectRefused();
}

TEST_F(DamagedFolder, IndexRecordsBeyondTheMessageFile)
{
    Cut(dir.mailbox(), 20);
    const QString index = manager.ReadFolderIndex(dir.folder());
    EXPECT_EQ(manager.ReadMessageText(dir.folder(), 0, index), texts[0]);
    EXPECT_EQ(manager.ReadMessageText(dir.folder(), 1, index), texts[1].chopped(10));  // what is left
    ExpectRefused();
    QFile::resize(dir.mailbox(), 100);
    EXPECT_EQ(manager.ReadMessageText(dir.folder(), 1, index), QString());  // starts beyond the end
}

TEST_F(DamagedFolder, UnusableIndexOffsetsAndLengths)
{
    const QString index = manager.ReadFolderIndex(dir.folder());
    const struct {
        const char* name;
        int line;
        QString value;
    } cases[] = {
        {"length above the limit", FolderIndexRecord::ByteLength, QString::number(0x3C00000 + 2)},
        {"negative length", FolderIndexRecord::ByteLength, u"-2"_s},
        {"length not a number", FolderIndexRecord::ByteLength, u"x"_s},
        // Offset and length together pass the largest 64-bit number.
        {"offset near the largest number", FolderIndexRecord::Offset, u"9223372036854775800"_s},
        {"the largest offset", FolderIndexRecord::Offset, u"9223372036854775807"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = index.split(u"\r\n"_s);
        lines[c.line] = c.value;
        const QString damaged = lines.join(u"\r\n"_s);
        EXPECT_EQ(manager.ReadMessageText(dir.folder(), 0, damaged), QString());
        EXPECT_EQ(manager.ReadMessageText(dir.folder(), 1, damaged), texts[1]);
        WriteAll(dir.index(), Utf16Le(damaged));
        ExpectRefused();
    }
}

TEST_F(DamagedFolder, FilesOverTheReadingLimitsReadEmptyAndTakeNoMessage)
{
    const struct {
        const char* name;
        QString path;
        qint64 size;
    } cases[] = {
        {"status file", dir.folder(), qint64(kMaxStatusFileChars) * 2 + 14},
        {"index file", dir.index(), qint64(kMaxIndexFileChars) * 2 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray saved = ReadAll(c.path);
        ASSERT_TRUE(QFile::resize(c.path, c.size));  // sparse: no disk space taken
        CMailManeger fresh;
        int unread = -1;
        if (c.path == dir.folder()) {
            EXPECT_EQ(fresh.ReadFolderStatus(dir.folder()), QString());
            EXPECT_EQ(fresh.CountFolderMessages(dir.folder(), &unread), 0);
        } else {
            EXPECT_EQ(fresh.ReadFolderIndex(dir.folder()), QString());
        }
        ExpectRefused();
        EXPECT_EQ(QFileInfo(c.path).size(), c.size);
        WriteAll(c.path, saved);
    }
    texts.append(MakeMessage(u"three"_s));
    EXPECT_EQ(Append(manager, dir.folder(), texts.back()), 2);
    ExpectFolderHolds(manager, dir.folder(), texts);
}

// A stored message's list record holds its offset in 32 bits: a message that would end past
// 4 GiB of ".mbx" is refused with the folder full and every file as it was, while one that
// ends right below is stored where its record points. The ".mbx" is made that long sparse.
TEST(FolderAppend, AMessageThatWouldEndPastFourGiBFindsTheFolderFull)
{
    TestFolder dir;
    CMailManeger manager;
    ASSERT_EQ(Append(manager, dir.folder(), MakeMessage(u"first"_s)), 0);
    const QString fits = MakeMessage(u"fits"_s);
    const qint64 start = kMaxMailboxFileBytes - fits.size() * 2;
    ASSERT_EQ(start, 4294967296 - fits.size() * 2);
    ASSERT_TRUE(QFile::resize(dir.mailbox(), start));
    EXPECT_EQ(Append(manager, dir.folder(), fits), 1);
    EXPECT_TRUE(manager.FullFolderOfLastAppend().isEmpty());
    std::vector<MessageListRecord> records(3);
    ASSERT_EQ(FillListRecords(records, manager.ReadFolderIndex(dir.folder()), manager.ReadFolderStatus(dir.folder())),
              2);
    EXPECT_EQ(records[1].offset, quint32(start));
    EXPECT_EQ(manager.ReadListItemText(dir.folder(), 1, records.data(), 2), fits);

    // (The ".mbx" is compared by its length: read whole it would take 4 GiB of memory.)
    const QByteArray status = ReadAll(dir.folder());
    const QByteArray index = ReadAll(dir.index());
    EXPECT_EQ(Append(manager, dir.folder(), u"From: a@example.jp\r\n\r\n.\r\n"_s), -1);
    EXPECT_EQ(manager.FullFolderOfLastAppend(), dir.folder());
    EXPECT_EQ(ReadAll(dir.folder()), status);
    EXPECT_EQ(ReadAll(dir.index()), index);
    EXPECT_EQ(QFileInfo(dir.mailbox()).size(), kMaxMailboxFileBytes);
    // The next append that succeeds (elsewhere) clears it.
    TestFolder other;
    EXPECT_EQ(Append(manager, other.folder(), fits), 0);
    EXPECT_TRUE(manager.FullFolderOfLastAppend().isEmpty());
}

// What a store killed after the index record of its message leaves (text and index record, no
// status record) is completed on request: the message gets an unread new status record and the
// folder its new-mail state, as the finished store would have given it.
TEST_F(DamagedFolder, AnAppendBrokenOffBeforeItsStatusRecordIsCompleted)
{
    const QString third = MakeMessage(u"three"_s);
    qint64 offset = 0;
    ASSERT_TRUE(manager.WriteMailboxFileLocked(dir.mailbox(), third, true, &offset));
    ASSERT_TRUE(manager.WriteIndexFileLocked(dir.index(),
                                             manager.BuildIndexRecord(nullptr, third, offset, third.size(), 0), true));
    EXPECT_EQ(manager.CountFolderMessages(dir.folder(), nullptr), 2);
    EXPECT_FALSE(manager.HasFolderNewFlag(dir.folder()));

    ASSERT_TRUE(manager.CompleteBrokenAppend(dir.folder()));
    texts.append(third);
    ExpectFolderHolds(manager, dir.folder(), texts);
    EXPECT_TRUE(manager.HasFolderNewFlag(dir.folder()));
    EXPECT_EQ(manager.CountNewMessages(dir.folder()), 3);
    // A folder in step is left alone.
    const FileSnapshot before(dir);
    ASSERT_TRUE(manager.CompleteBrokenAppend(dir.folder()));
    EXPECT_TRUE(FileSnapshot(dir) == before);
}

TEST(FolderAppendThreads, EightWritersAndAReaderKeepTheFilesInStep)
{
    TestFolder dir;
    CMailManeger manager;
    constexpr int kWriters = 8;
    constexpr int kEach = 60;
    std::atomic<bool> done{false};
    std::atomic<int> readerFaults{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            // The status record is appended after the index record: a reader that takes the
            // status text first never sees more status records than index records.
            const QString status = manager.ReadFolderStatus(dir.folder());
            const QString index = manager.ReadFolderIndex(dir.folder());
            const qsizetype records = status.size() / 7;
            if (status.size() % 7 != 0 || (records > 0 && !manager.IsMessageIndexValid(int(records) - 1, index)))
                readerFaults.fetch_add(1);
            reads.fetch_add(1);
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int t = 0; t < kWriters; ++t) {
        writers.emplace_back([&, t] {
            // The mark digit ties each status record to the writer of its message.
            const QString record = manager.BuildStatusRecord(nullptr, dir.folder(), t + 1, 0, 0, false);
            for (int i = 0; i < kEach; ++i) {
                const QString tag = u"w"_s + QString::number(t) + u"-"_s + QString::number(i);
                if (manager.AppendMessageToFolder(nullptr, dir.folder(), MakeMessage(tag), QString(), record, 0) < 0)
                    failures.fetch_add(1);
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(readerFaults.load(), 0);
    EXPECT_GT(reads.load(), 0);

    const QString status = manager.ReadFolderStatus(dir.folder());
    const QString index = manager.ReadFolderIndex(dir.folder());
    ASSERT_EQ(status.size(), kWriters * kEach * 7);
    std::set<QString> seen;
    for (int n = 0; n < kWriters * kEach; ++n) {
        FolderIndexRecord record;
        const QString text = manager.ReadMessageText(dir.folder(), n, index, &record);
        const QString tag = record.lines[FolderIndexRecord::Subject];
        ASSERT_EQ(text, MakeMessage(tag)) << n;
        EXPECT_TRUE(seen.insert(tag).second) << "twice: " << tag.toStdString();
        EXPECT_EQ(status[n * 7 + 3].unicode() - u'1', tag.mid(1, 1).toInt()) << n;
    }
    EXPECT_EQ(seen.size(), size_t(kWriters * kEach));
}

TEST(FolderAppendDurability, AKilledStoreLosesNoMessageWhoseAppendReturned)
{
    TestFolder dir;
    int reported = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            CMailManeger writer;
            for (int i = 0;; ++i) {
                const int number = Append(writer, dir.folder(), MakeMessage(u"k"_s + QString::number(i)));
                if (number < 0 || ::write(pipeEnds[1], &number, sizeof number) != sizeof number)
                    ::_exit(1);
            }
        }
        ::close(pipeEnds[1]);
        // Let the child store a while (a different while each round), then kill it mid-way.
        std::vector<int> numbers;
        const int wanted = 3 + round * 7;
        int number = 0;
        while (int(numbers.size()) < wanted && ::read(pipeEnds[0], &number, sizeof number) == sizeof number)
            numbers.push_back(number);
        ::usleep(useconds_t(50 * (round % 4)));
        ::kill(child, SIGKILL);
        while (::read(pipeEnds[0], &number, sizeof number) == sizeof number)
            numbers.push_back(number);
        ::close(pipeEnds[0]);
        int childStatus = 0;
        ::waitpid(child, &childStatus, 0);
        ASSERT_TRUE(WIFSIGNALED(childStatus));
        ASSERT_FALSE(numbers.empty());

        // Every message whose append returned is whole and in step, and the next append (here)
        // puts whatever the kill broke off in step.
        CMailManeger reader;
        const QString index = reader.ReadFolderIndex(dir.folder());
        const QString status = reader.ReadFolderStatus(dir.folder());
        EXPECT_GE(status.size() / 7, numbers.back() + 1);
        for (const int n : numbers) {
            FolderIndexRecord record;
            const QString text = reader.ReadMessageText(dir.folder(), n, index, &record);
            EXPECT_EQ(text, MakeMessage(record.lines[FolderIndexRecord::Subject])) << n;
            EXPECT_TRUE(record.lines[FolderIndexRecord::Subject].startsWith(u'k'));
        }
        const int next = Append(reader, dir.folder(), MakeMessage(u"after"_s));
        ASSERT_GT(next, numbers.back());
        const QString indexAfter = reader.ReadFolderIndex(dir.folder());
        EXPECT_EQ(reader.ReadFolderStatus(dir.folder()).size(), (next + 1) * 7);
        EXPECT_TRUE(reader.IsMessageIndexValid(next, indexAfter));
        EXPECT_FALSE(reader.IsMessageIndexValid(next + 1, indexAfter));
        for (int n = 0; n <= next; ++n) {
            FolderIndexRecord record;
            const QString text = reader.ReadMessageText(dir.folder(), n, indexAfter, &record);
            EXPECT_EQ(text, MakeMessage(record.lines[FolderIndexRecord::Subject])) << n;
        }
        reported += int(numbers.size());
    }
    EXPECT_GT(reported, 12);
}

TEST(FolderFlush, PutsTheThreeFilesOnTheDisk)
{
    TestFolder dir;
    CMailManeger manager;
    EXPECT_TRUE(manager.FlushFolderFiles(dir.folder()));  // nothing stored yet
    ASSERT_EQ(Append(manager, dir.folder(), MakeMessage(u"one"_s)), 0);
    EXPECT_TRUE(manager.FlushFolderFiles(dir.folder()));
    ScopedFaults faults([](platform::FileOp op, const QString& path) {
        return op == platform::FileOp::Flush && path.endsWith(u".hdx");
    });
    EXPECT_FALSE(manager.FlushFolderFiles(dir.folder()));
}

}  // namespace
