#include "transport/received_id_store.h"

#include "foundation/temporary_data_folder.h"
#include "platform/file.h"
#include "support/test_files.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "support/stored_bytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class ReceivedIdStore : public ::testing::Test {
protected:
    ReceivedIdStore()
    {
        job.accountIndex = 2;
        job.accountFolder = TheAccountManager().GetAccountFolderPath(2);
        QDir().mkpath(job.accountFolder);
        path = job.accountFolder + u"readuidl.dat"_s;
    }

    int Load()
    {
        ids.assign(3, QString(u"unset"_s));
        times.assign(3, -1);
        return TheReadManager().Load(&job, &ids, &times);
    }

    TemporaryDataFolder data;
    CComInfo job;
    QString path;
    std::vector<QString> ids;
    std::vector<qint64> times;
};

TEST_F(ReceivedIdStore, LinesParseIntoIdsAndTimes)
{
    struct Case {
        QString line;
        QString id;
        qint64 time;
    } cases[] = {
        {u"UIDL-1"_s, u"UIDL-1"_s, 0},
        {u"UIDL-2 1765700000"_s, u"UIDL-2"_s, 1765700000},
        {u"UIDL-3 17657x0000"_s, u"UIDL-3"_s, 0},
        {u"UIDL-4 99999999999999999999999"_s, u"UIDL-4"_s, 0},
        {u"UIDL-5 -12"_s, u"UIDL-5"_s, 0},
        {u"UIDL-6 12 34"_s, u"UIDL-6"_s, 0},
        {u"<a@b> 5"_s, u"<a@b>"_s, 5},
    };
    QByteArray file;
    for (const Case& c : cases)
        file += Utf16(c.line + u"\r\n"_s);
    WriteAll(path, file);
    ASSERT_EQ(Load(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ids[i], cases[i].id) << i;
        EXPECT_EQ(times[i], cases[i].time) << i;
    }
}

TEST_F(ReceivedIdStore, MissingStoreIsEmptyAndAppendCreatesIt)
{
    EXPECT_EQ(Load(), 0);
    EXPECT_TRUE(TheReadManager().Append(&job, nullptr, 0, true, true));
    EXPECT_FALSE(QFile::exists(path));  // nothing to append: nothing written

    const QString added[] = {u"a1"_s, u""_s, u"a2"_s};
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(TheReadManager().Append(&job, added, 3, true, true));
    ASSERT_EQ(Load(), 2);
    EXPECT_EQ(ids[1], u"a2"_s);
    EXPECT_GE(times[0], before);
    EXPECT_LE(times[0], QDateTime::currentSecsSinceEpoch());

    ASSERT_TRUE(TheReadManager().Append(&job, added, 1, true, false));
    EXPECT_EQ(ReadAll(path).right(6), Utf16(u"a1\r\n"_s).right(6));
    ASSERT_EQ(Load(), 3);
    EXPECT_EQ(times[2], 0);

    // Without append the store is replaced.
    ASSERT_TRUE(TheReadManager().Append(&job, added + 2, 1, false, false));
    EXPECT_EQ(ReadAll(path), Utf16(u"a2\r\n"_s));
}

TEST_F(ReceivedIdStore, RewriteDropsBlankedIdsAndWritesOnlyNonzeroTimes)
{
    const QString kept[] = {u"x1"_s, u""_s, u"x3"_s};
    const qint64 when[] = {100, 200, 0};
    ASSERT_TRUE(TheReadManager().Rewrite(&job, kept, when, 3));
    EXPECT_EQ(ReadAll(path), Utf16(u"x1 100\r\nx3\r\n"_s));
    ASSERT_TRUE(TheReadManager().Rewrite(&job, kept, when, 0));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadAll(path), QByteArray());
    EXPECT_EQ(Load(), 0);
}

TEST_F(ReceivedIdStore, AFailedRewriteLeavesTheOldStore)
{
    WriteAll(path, Utf16(u"old 1\r\n"_s));
    platform::FileFaultHook previous
        = platform::SetFileFaultHook([](platform::FileOp op, const QString&) { return op == platform::FileOp::Write; });
    const QString id = u"new"_s;
    EXPECT_FALSE(TheReadManager().Rewrite(&job, &id, nullptr, 1));
    EXPECT_FALSE(TheReadManager().Append(&job, &id, 1, false, false));
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(ReadAll(path), Utf16(u"old 1\r\n"_s));
    EXPECT_EQ(QDir(job.accountFolder).entryList(QDir::Files), QStringList{u"readuidl.dat"_s});
}

TEST_F(ReceivedIdStore, AnAppendCutShortIsClosedBeforeTheNextOne)
{
    // The last append stopped inside a line, in the middle of a character.
    WriteAll(path, Utf16(u"done 5\r\npart"_s) + QByteArray(1, 'x'));
    const QString id = u"next"_s;
    ASSERT_TRUE(TheReadManager().Append(&job, &id, 1, true, false));
    EXPECT_EQ(ReadAll(path), Utf16(u"done 5\r\npart\r\nnext\r\n"_s));
    ASSERT_EQ(Load(), 3);
    EXPECT_EQ(ids[2], u"next"_s);
}

// An account that keeps more than 11,000 messages on the server: every id counts, and taking a
// few out keeps all the others.
TEST_F(ReceivedIdStore, EveryIdIsLoadedPastElevenThousand)
{
    QString text;
    for (int i = 0; i < 12000; ++i)
        text += u"id"_s + QString::number(i) + u" 1\r\n"_s;
    WriteAll(path, Utf16(text));
    ASSERT_EQ(Load(), 12000);
    EXPECT_EQ(ids[11999], u"id11999"_s);
    EXPECT_EQ(times[11999], 1);

    ASSERT_TRUE(TheReadManager().Forget(&job, {u"id0"_s, u"id5000"_s, u"not-there"_s}));
    ASSERT_EQ(Load(), 11998);
    EXPECT_EQ(ids[0], u"id1"_s);
    EXPECT_EQ(ids[11997], u"id11999"_s);
}

TEST_F(ReceivedIdStore, AStoreOverTheOldLimitIsReadWholeNeverAsEmpty)
{
    // 11,000 long ids make about 7 MB, past the 5,632,000 bytes the store once stopped at.
    QString text;
    const QString padding(300, u'k');
    for (int i = 0; i < 11000; ++i)
        text += padding + QString::number(i) + u" 7\r\n"_s;
    WriteAll(path, Utf16(text));
    ASSERT_GT(QFileInfo(path).size(), 5632000);
    ASSERT_EQ(Load(), 11000);
    EXPECT_EQ(ids[10999], padding + u"10999"_s);
    EXPECT_EQ(times[10999], 7);

    // Past the readable size the store is refused, never taken as empty.
    QFile file(path);
    ASSERT_TRUE(file.resize(CReadManeger::kMaxStoreBytes + 2));
    EXPECT_EQ(Load(), -1);
}

// Taking a damaged store for an empty one would receive every kept message again and rewrite
// the store over the damage: text that is not id lines is unreadable (-1). Ids are as the
// program writes them, a blank and a time optional; a UIDL is printable ASCII (RFC 1939), an id
// from a Message-ID may hold 8-bit bytes, read as Latin-1.
TEST_F(ReceivedIdStore, TextThatIsNotIdLinesIsUnreadableNeverEmpty)
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char(i * 37));
    const QByteArray good = Utf16(u"uid-1 1765700000\r\nuid-2\r\n"_s);
    struct Case {
        const char* name;
        QByteArray bytes;
        int count;
    } cases[] = {
        {"zero bytes", QByteArray(4096, 0), -1},
        {"zero bytes after good lines", good + QByteArray(512, 0), -1},
        {"zero bytes inside a time", Utf16(u"uid-1 17657"_s) + QByteArray(8, 0) + Utf16(u"\r\n"_s), -1},
        {"8-bit text in UTF-8", u"受信済み 1\r\n"_s.toUtf8(), -1},
        {"8-bit text in Latin-1", QByteArray("caf\xe9 1\r\n"), -1},
        {"one-byte text", QByteArray("uid-1 1765700000\r\nuid-2\r\n"), -1},
        {"binary", binary, -1},
        {"lone CR and LF inside a line", Utf16(u"a\rb\nc\r\nd"_s), -1},
        {"a line without an id", Utf16(u"uid-1\r\n 1765700000\r\n"_s), -1},
        {"a tab in an id", Utf16(u"uid\t1\r\n"_s), -1},
        {"a character past U+00FF", Utf16(u"uid-\u30421\r\n"_s), -1},
        {"good lines", good, 2},
        {"odd length", Utf16(u"a\r\nb"_s) + QByteArray(1, 'z'), 2},
        {"no line end at all", Utf16(QString(100000, u'q')), 1},
        {"empty lines", Utf16(u"\r\n\r\nx\r\n\r\n"_s), 1},
        {"a CR left by a cut append", Utf16(u"a 1\r\r\nb\r\n"_s), 2},
        {"an 8-bit Message-ID", Utf16(u"<caf\u00e9\u0085@example.com> 5\r\n"_s), 1},
        {"a letter in the time", Utf16(u"a 12 b\r\n"_s), 1},
        {"one byte", QByteArray(1, 'a'), 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.bytes);
        EXPECT_EQ(Load(), c.count) << c.name;
        // Forgetting leaves an unreadable store as it was.
        EXPECT_EQ(TheReadManager().Forget(&job, {u"uid-2"_s}), c.count >= 0) << c.name;
        if (c.count < 0) {
            EXPECT_EQ(ReadAll(path), c.bytes) << c.name;
        }
    }
}

// A link to nothing stands for a store that was lost: unreadable, and no append creates a
// store of a few ids behind it.
TEST_F(ReceivedIdStore, ALinkToNothingIsUnreadable)
{
    const QString target = job.accountFolder + u"gone.dat"_s;
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_EQ(Load(), -1);
    const QString id = u"uid-9"_s;
    EXPECT_FALSE(TheReadManager().Append(&job, &id, 1, true, true));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

// An id that would not read back as itself (a blank would split it, a control character make the
// store unreadable) is not written: its message is received again, nothing else is harmed.
TEST_F(ReceivedIdStore, IdsThatCannotBeReadBackAreLeftOut)
{
    const QString added[]
        = {u"ok-1"_s, u"<a b@x>"_s, u"tab\tid"_s, u"nul"_s + QChar(0) + u"id"_s, u"uid-\u3042"_s, u"ok-2"_s};
    const qint64 when[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(TheReadManager().Append(&job, added, 6, true, false));
    ASSERT_EQ(Load(), 2);
    EXPECT_EQ(ids[1], u"ok-2"_s);
    ASSERT_TRUE(TheReadManager().Rewrite(&job, added, when, 6));
    EXPECT_EQ(ReadAll(path), Utf16(u"ok-1 1\r\nok-2 6\r\n"_s));
}

// Two jobs of one account: one takes gone ids out of the store while the other appends. The
// append that comes in the middle of the rewrite waits for it and lands in the new store,
// instead of failing on the file in use or being renamed over.
TEST_F(ReceivedIdStore, AnAppendInTheMiddleOfARewriteWaitsAndIsKept)
{
    WriteAll(path, Utf16(u"old-1\r\ngone-1\r\n"_s));
    const std::thread::id rewriter = std::this_thread::get_id();
    std::atomic<bool> started{false};
    std::promise<bool> appended;
    std::future<bool> appendDone = appended.get_future();
    std::thread other;
    platform::FileFaultHook previous = platform::SetFileFaultHook([&](platform::FileOp op, const QString& named) {
        if (op != platform::FileOp::Write || named != path || std::this_thread::get_id() != rewriter
            || started.exchange(true))
            return false;
        // The rewrite has read the store and is writing the new one: the other job appends now.
        other = std::thread([&] {
            const QString id = u"other-1"_s;
            appended.set_value(TheReadManager().Append(&job, &id, 1, true, false));
        });
        // Long enough for an append that does not wait to be done; one that waits cannot be.
        appendDone.wait_for(std::chrono::milliseconds(300));
        return false;
    });
    const bool forgot = TheReadManager().Forget(&job, {u"gone-1"_s});
    if (other.joinable())
        other.join();
    platform::SetFileFaultHook(previous);
    ASSERT_TRUE(started);
    EXPECT_TRUE(forgot);
    EXPECT_TRUE(appendDone.get());
    EXPECT_EQ(ReadAll(path), Utf16(u"old-1\r\nother-1\r\n"_s));
}

TEST_F(ReceivedIdStore, DeleteStoreIsQuiet)
{
    WriteAll(path, Utf16(u"a\r\n"_s));
    TheReadManager().DeleteStore(2);
    EXPECT_FALSE(QFile::exists(path));
    TheReadManager().DeleteStore(2);
    TheReadManager().DeleteStore(50);

    CComInfo noFolder;
    noFolder.accountFolder.clear();
    const QString id = u"a"_s;
    const qint64 time = 0;
    EXPECT_EQ(TheReadManager().Load(&noFolder, &ids, &times), -1);
    EXPECT_FALSE(TheReadManager().Rewrite(&noFolder, &id, &time, 1));
}

}  // namespace
