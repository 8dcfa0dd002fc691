#include "mail/message_list_records.h"

#include "support/test_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One message's 8 index lines, written from the record layout (CR LF after every line).
QString IndexRecord(const QString& offset, const QString& length, const QString& from, const QString& to,
                    const QString& subject, const QString& time, const QString& flags, const QString& ids)
{
    return QStringList{offset, length, from, to, subject, time, flags, ids}.join(u"\r\n"_s) + u"\r\n"_s;
}

const QString kIndex0
    = IndexRecord(u"0"_s, u"1234"_s, u"山田 太郎 <taro@example.jp>"_s,
                  u"hana@example.jp\x01INBOX\x01"
                  u"42"_s,
                  u"会議の件"_s, u"1700000000"_s, u"13"_s, u"<a@example.jp>\x01<parent@example.jp>\x01"_s);
const QString kIndex1
    = IndexRecord(u"1234"_s, u"88"_s, u""_s, u""_s, u""_s, u"-86400"_s, u"0?"_s, u"<b@example.jp>\x01\x01"_s);
const QString kIndex2 = IndexRecord(u"1322"_s, u"10"_s, u"x"_s, u"y"_s, u"z"_s, u""_s, u"1"_s, u""_s);

// Status records: unread/new, read/seen with mark 8 and "forwarded" with bit 0x40 on the digit,
// and one whose reply character is no digit at all.
const QString kStatus
    = u"1000\x31\r\n"
      u"0118\x72\r\n"
      u"1103x\r\n"_s;

TEST(MessageListRecords, ParsesEveryFieldOfTheRecordLayout)
{
    const QString index = kIndex0 + kIndex1 + kIndex2;

    MessageListRecord r;
    ASSERT_TRUE(ParseItemFromListText(0, index, kStatus, &r));
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(r.length, 1234u);
    EXPECT_EQ(r.from, u"山田 太郎 <taro@example.jp>"_s);
    EXPECT_EQ(r.recipients,
              u"hana@example.jp\x01INBOX\x01"
              u"42"_s);
    EXPECT_EQ(r.subject, u"会議の件"_s);
    EXPECT_EQ(r.time, 1700000000);
    EXPECT_EQ(r.attachment, 1);
    EXPECT_EQ(r.threadState, 3);
    EXPECT_EQ(r.read, 0);
    EXPECT_EQ(r.replyState, 1);
    EXPECT_EQ(r.messageId, u"<a@example.jp>"_s);
    EXPECT_EQ(r.parentId, u"<parent@example.jp>"_s);
    EXPECT_EQ(r.mark, 0);

    ASSERT_TRUE(ParseItemFromListText(1, index, kStatus, &r));
    EXPECT_EQ(r.valid, 0);
    EXPECT_EQ(r.read, 1);
    EXPECT_EQ(r.mark, 8);
    EXPECT_EQ(r.replyState, 2 | 0x40);  // 'r' is '2' with bit 0x40
    EXPECT_EQ(r.time, -86400);
    EXPECT_EQ(r.threadState, 0x3F & 0x0F);  // low four bits of '?'
    EXPECT_TRUE(r.from.isEmpty());
    EXPECT_EQ(r.messageId, u"<b@example.jp>"_s);
    EXPECT_TRUE(r.parentId.isEmpty());

    ASSERT_TRUE(ParseItemFromListText(2, index, kStatus, &r));
    EXPECT_EQ(r.replyState, 0x40);  // 'x' is no digit: only its high bits are kept
    EXPECT_EQ(r.time, 0);           // empty time line
    EXPECT_EQ(r.threadState, 0);    // line 7 of one character
    EXPECT_TRUE(r.messageId.isEmpty());
}

TEST(MessageListRecords, RefusesIndexTextsThatDoNotCoverTheRecord)
{
    const QString twoRecords = kIndex0 + kIndex1;
    struct Case {
        const char* name;
        QString index;
        qsizetype n;
    } cases[] = {
        {"empty index", QString(), 0},
        {"line count not a multiple of 8", twoRecords + u"extra\r\n"_s, 0},
        {"last line missing", twoRecords.left(twoRecords.lastIndexOf(u"\r\n"_s, twoRecords.size() - 3) + 2), 0},
        {"number past the last record", twoRecords, 2},
        {"negative number", twoRecords, -1},
    };
    for (const auto& c : cases) {
        MessageListRecord r;
        r.subject = u"untouched"_s;
        EXPECT_FALSE(ParseItemFromListText(c.n, c.index, kStatus, &r)) << c.name;
        EXPECT_EQ(r.subject, u"untouched"_s) << c.name;
    }
}

TEST(MessageListRecords, MissingStatusReadsAsZeros)
{
    MessageListRecord r;
    ASSERT_TRUE(ParseItemFromListText(0, kIndex0, u"10"_s, &r));
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.read, 0);
    EXPECT_EQ(r.mark, 0);
    EXPECT_EQ(r.replyState, 0);
    ASSERT_TRUE(ParseItemFromListText(0, kIndex0, QString(), &r));
    EXPECT_EQ(r.valid, 0);
    EXPECT_EQ(r.length, 1234u);
}

TEST(MessageListRecords, BulkFillMatchesOneByOneParse)
{
    const QString index = kIndex0 + kIndex1 + kIndex2;
    std::vector<MessageListRecord> items(5);
    ASSERT_EQ(FillListRecords(items, index, kStatus), 3);
    for (int n = 0; n < 3; ++n) {
        MessageListRecord r;
        ASSERT_TRUE(ParseItemFromListText(n, index, kStatus, &r));
        EXPECT_EQ(items[n], r) << n;
    }
    // Limited by the array, and nothing for a broken index.
    std::vector<MessageListRecord> two(2);
    EXPECT_EQ(FillListRecords(two, index, kStatus), 2);
    EXPECT_EQ(FillListRecords(items, index + u"x"_s, kStatus), 0);
    // An index record whose status record is not written yet is not listed.
    EXPECT_EQ(FillListRecords(items, index, kStatus.left(14)), 2);
    EXPECT_EQ(FillListRecords(items, index, kStatus.left(20)), 2);
}

TEST(MessageListRecords, HolderCapacityComesFromTheStatusLength)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ctx = dir.filePath(u"受信.ctx"_s);
    WriteAll(ctx, QByteArray(28 * 7, '0'));  // 98 characters, 196 bytes
    const QString huge = dir.filePath(u"huge.ctx"_s);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 32));  // sparse; far beyond what a status file may hold
    }
    struct Case {
        const char* name;
        QString textOrPath;
        bool isPath;
        int capacity;
    } cases[] = {
        {"text of 14 characters", u"1000000\r\n0000\r\n"_s.left(14), false, 12},
        {"empty text", QString(), false, 10},
        {"file of 196 bytes", ctx, true, 196 / 7 + 10},
        {"missing file", dir.filePath(u"none.ctx"_s), true, 10},
        {"oversized file is bounded", huge, true, 0xA00000 / 7 + 10},
    };
    for (const auto& c : cases) {
        CMlistManager holder(c.textOrPath, c.isPath);
        EXPECT_EQ(holder.Capacity(), c.capacity) << c.name;
        ASSERT_EQ(qsizetype(holder.Records().size()), qsizetype(c.capacity)) << c.name;
        EXPECT_EQ(holder.Records()[0], MessageListRecord()) << c.name;
    }
}

}  // namespace
