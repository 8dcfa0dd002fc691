#include "transport/received_id_store.h"

#include "foundation/temporary_data_folder.h"
#include "platform/file.h"
#include "support/test_files.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "stored_bytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

namespace {

class ReceivedIdStore : public ::testing::Test {
protected:
    ReceivedIdStore()
    {
        job.accountIndex = 2;
        job.accountFolder = TheAccountManager().GetAccountFolderPath(2);
        QDir().mkpath(job.accountFolder);
        path = job.accountFolder + u"readuidl.dat"_qs;
    }

    int Load()
    {
        ids.assign(CReadManeger::kMaxEntries, QString(u"unset"_qs));
        times.assign(CReadManeger::kMaxEntries, -1);
        return TheReadManager().Load(&job, ids.data(), times.data());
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
        {u"UIDL-1"_qs, u"UIDL-1"_qs, 0},
        {u"UIDL-2 1765700000"_qs, u"UIDL-2"_qs, 1765700000},
        {u"UIDL-3 17657x0000"_qs, u"UIDL-3"_qs, 0},
        {u"UIDL-4 99999999999999999999999"_qs, u"UIDL-4"_qs, 0},
        {u"UIDL-5 -12"_qs, u"UIDL-5"_qs, 0},
        {u"UIDL-6 12 34"_qs, u"UIDL-6"_qs, 0},
        {u"<a@b> 5"_qs, u"<a@b>"_qs, 5},
    };
    QByteArray file;
    for (const Case& c : cases)
        file += Utf16(c.line + u"\r\n"_qs);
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

    const QString added[] = {u"a1"_qs, u""_qs, u"a2"_qs};
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(TheReadManager().Append(&job, added, 3, true, true));
    ASSERT_EQ(Load(), 2);
    EXPECT_EQ(ids[1], u"a2"_qs);
    EXPECT_GE(times[0], before);
    EXPECT_LE(times[0], QDateTime::currentSecsSinceEpoch());

    ASSERT_TRUE(TheReadManager().Append(&job, added, 1, true, false));
    EXPECT_EQ(ReadAll(path).right(6), Utf16(u"a1\r\n"_qs).right(6));
    ASSERT_EQ(Load(), 3);
    EXPECT_EQ(times[2], 0);

    // Without append the store is replaced.
    ASSERT_TRUE(TheReadManager().Append(&job, added + 2, 1, false, false));
    EXPECT_EQ(ReadAll(path), Utf16(u"a2\r\n"_qs));
}

TEST_F(ReceivedIdStore, RewriteDropsBlankedIdsAndWritesOnlyNonzeroTimes)
{
    const QString kept[] = {u"x1"_qs, u""_qs, u"x3"_qs};
    const qint64 when[] = {100, 200, 0};
    ASSERT_TRUE(TheReadManager().Rewrite(&job, kept, when, 3));
    EXPECT_EQ(ReadAll(path), Utf16(u"x1 100\r\nx3\r\n"_qs));
    ASSERT_TRUE(TheReadManager().Rewrite(&job, kept, when, 0));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadAll(path), QByteArray());
    EXPECT_EQ(Load(), 0);
}

TEST_F(ReceivedIdStore, AFailedRewriteLeavesTheOldStore)
{
    WriteAll(path, Utf16(u"old 1\r\n"_qs));
    platform::FileFaultHook previous = platform::SetFileFaultHook(
        [](platform::FileOp op, const QString&) { return op == platform::FileOp::Write; });
    const QString id = u"new"_qs;
    EXPECT_FALSE(TheReadManager().Rewrite(&job, &id, nullptr, 1));
    EXPECT_FALSE(TheReadManager().Append(&job, &id, 1, false, false));
    platform::SetFileFaultHook(previous);
    EXPECT_EQ(ReadAll(path), Utf16(u"old 1\r\n"_qs));
    EXPECT_EQ(QDir(job.accountFolder).entryList(QDir::Files), QStringList{u"readuidl.dat"_qs});
}

TEST_F(ReceivedIdStore, AnAppendCutShortIsClosedBeforeTheNextOne)
{
    // The last append stopped inside a line, in the middle of a character.
    WriteAll(path, Utf16(u"done 5\r\npart"_qs) + QByteArray(1, 'x'));
    const QString id = u"next"_qs;
    ASSERT_TRUE(TheReadManager().Append(&job, &id, 1, true, false));
    EXPECT_EQ(ReadAll(path), Utf16(u"done 5\r\npart\r\nnext\r\n"_qs));
    ASSERT_EQ(Load(), 3);
    EXPECT_EQ(ids[2], u"next"_qs);
}

TEST_F(ReceivedIdStore, OnlyTheFirst11000LinesAreLoaded)
{
    QString text;
    for (int i = 0; i < 11005; ++i)
        text += u"id"_qs + QString::number(i) + u" 1\r\n"_qs;
    WriteAll(path, Utf16(text));
    ASSERT_EQ(Load(), 11000);
    EXPECT_EQ(ids[10999], u"id10999"_qs);
}

TEST_F(ReceivedIdStore, AStoreOverTheOldLimitIsReadWholeNeverAsEmpty)
{
    // 11,000 long ids make about 7 MB, past the 5,632,000 bytes the store once stopped at.
    QString text;
    const QString padding(300, u'k');
    for (int i = 0; i < 11000; ++i)
        text += padding + QString::number(i) + u" 7\r\n"_qs;
    WriteAll(path, Utf16(text));
    ASSERT_GT(QFileInfo(path).size(), 5632000);
    ASSERT_EQ(Load(), 11000);
    EXPECT_EQ(ids[10999], padding + u"10999"_qs);
    EXPECT_EQ(times[10999], 7);

    // Past the readable size the store is refused, never taken as empty.
    QFile file(path);
    ASSERT_TRUE(file.resize(CReadManeger::kMaxStoreBytes + 2));
    EXPECT_EQ(Load(), -1);
}

TEST_F(ReceivedIdStore, HostileContentLoadsWithoutCrashing)
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char(i * 37));
    struct Case {
        const char* name;
        QByteArray bytes;
        int count;
    } cases[] = {
        {"odd length", Utf16(u"a\r\nb"_qs) + QByteArray(1, 'z'), 2},
        {"no line end at all", Utf16(QString(100000, u'q')), 1},
        {"lone CR and LF", Utf16(u"a\rb\nc\r\nd"_qs), 2},
        {"empty lines", Utf16(u"\r\n\r\nx\r\n\r\n"_qs), 1},
        {"binary", binary, -2},  // any count, no crash
        {"one byte", QByteArray(1, 'a'), 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.bytes);
        const int count = Load();
        if (c.count != -2) {
            EXPECT_EQ(count, c.count) << c.name;
        }
        EXPECT_GE(count, 0) << c.name;
    }
}

TEST_F(ReceivedIdStore, DeleteStoreIsQuiet)
{
    WriteAll(path, Utf16(u"a\r\n"_qs));
    TheReadManager().DeleteStore(2);
    EXPECT_FALSE(QFile::exists(path));
    TheReadManager().DeleteStore(2);
    TheReadManager().DeleteStore(50);

    CComInfo noFolder;
    noFolder.accountFolder.clear();
    QString id;
    qint64 time = 0;
    EXPECT_EQ(TheReadManager().Load(&noFolder, &id, &time), -1);
    EXPECT_FALSE(TheReadManager().Rewrite(&noFolder, &id, &time, 1));
}

}  // namespace
