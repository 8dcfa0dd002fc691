#include "mail/message_list_records.h"

#include "foundation/line_ends.h"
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

// Plain digits are read on a fast path, anything else by the general parser: both must agree with
// what the stored numbers mean, and a damaged number reads as 0.
TEST(MessageListRecords, NumberLinesReadAsStoredAndDamagedOnesAsZero)
{
    struct Case {
        QString line;
        quint32 unsignedValue;
        qint64 signedValue;
    };
    const Case cases[] = {
        {u"0"_s, 0, 0},
        {u"0012"_s, 12, 12},
        {u"4294967295"_s, 4294967295u, 4294967295},
        {u"4294967296"_s, 0, 4294967296},  // beyond an offset's range
        {u"999999999999999999"_s, 0, 999999999999999999},
        {u"9223372036854775807"_s, 0, 9223372036854775807},
        {u"9223372036854775808"_s, 0, 0},  // beyond any stored number
        {u"-5"_s, 0, -5},
        {u"+7"_s, 7, 7},
        {u" 8"_s, 8, 8},
        {u"12a"_s, 0, 0},
        {u"１２"_s, 0, 0},  // full-width digits are no stored number
        {u""_s, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QString index = IndexRecord(c.line, c.line, u"f"_s, u"t"_s, u"s"_s, c.line, u"00"_s, u"<i>\x01\x01"_s);
        MessageListRecord r;
        ASSERT_TRUE(ParseItemFromListText(0, index, u"10000\r\n"_s, &r));
        EXPECT_EQ(r.offset, c.unsignedValue);
        EXPECT_EQ(r.length, c.unsignedValue);
        EXPECT_EQ(r.time, c.signedValue);
    }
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

// Locating the records of an index file read through a small buffer finds the records a whole
// read parses: each located span holds the same record, and the count is that of whole 8-line
// groups (the line count from foundation's own counter), for every way a file's lines may end.
TEST(MessageListRecords, LocatedIndexRecordsAreTheRecordsAWholeReadParses)
{
    const QString three = kIndex0 + kIndex1 + kIndex2;
    // A block of the locator holds 131,072 characters: a text whose CR ends one block and
    // whose LF begins the next.
    QString straddling = kIndex0;
    straddling += QString(131072 - straddling.size() - 1, u'x') + u"\r\n"_s;
    straddling = straddling + u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"_s + kIndex1;
    struct Case {
        const char* name;
        QString text;
        qsizetype maxRecords;
        qsizetype records;
    } cases[] = {
        {"three whole records", three, 100, 3},
        {"at most the records asked for", three, 2, 2},
        {"a group short of 8 lines at the end", three + u"0\r\n10\r\nx\r\n"_s, 100, 3},
        {"the last line without its line end", (kIndex0 + kIndex1).chopped(2), 100, 2},
        {"the last line end cut after its CR", three.left(three.size() - 1), 100, 3},
        {"lines ended by CR alone", QString(three).replace(u"\r\n"_s, u"\r"_s), 100, 3},
        {"an LF inside a line is no line end", QString(kIndex0).replace(u"会議の件"_s, u"会議\nの件"_s), 100, 1},
        {"empty lines", QString(16, u'\r'), 100, 2},
        {"a CR LF across two blocks", straddling, 100, 3},
        {"fewer than 8 lines", u"1\r\n2\r\n"_s, 100, 0},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"受信.hdx"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, QByteArray(reinterpret_cast<const char*>(c.text.utf16()), c.text.size() * 2));
        EXPECT_EQ(std::min(CountTextLines(c.text) / 8, c.maxRecords), c.records);
        const std::vector<qint64> starts = LocateIndexRecords(path, 1 << 20, c.maxRecords);
        ASSERT_EQ(qsizetype(starts.size()), c.records + 1);
        // The whole read: 8 lines a record from the start of the whole text.
        ListTextLines whole(c.text);
        for (qsizetype n = 0; n < c.records; ++n) {
            QStringView lines[8];
            ASSERT_TRUE(TakeIndexLines(whole, lines));
            MessageListRecord expected;
            FillRecordFromIndexLines(lines, &expected);
            MessageListRecord located;
            const QString span = ReadIndexRecords(path, starts, n, n + 1);
            ASSERT_TRUE(FillRecordFromIndexText(span, 0, &located)) << n;
            EXPECT_EQ(located, expected) << n;
        }
    }
}

TEST(MessageListRecords, AnIndexFileThatAWholeReadRefusesHoldsNoRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"受信.hdx"_s);
    const QString one = kIndex0;
    const QByteArray bytes(reinterpret_cast<const char*>(one.utf16()), one.size() * 2);
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype maxChars;
        size_t entries;
    } cases[] = {
        {"one byte", QByteArray("1"), 1000, 1},
        {"empty", QByteArray(), 1000, 1},
        {"beyond the size limit", bytes, one.size() - 1, 1},
        {"at the size limit", bytes, one.size(), 2},
        {"an odd byte after the text", bytes + 'x', one.size() + 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.bytes);
        EXPECT_EQ(LocateIndexRecords(path, c.maxChars, 100).size(), c.entries);
    }
    EXPECT_TRUE(LocateIndexRecords(dir.filePath(u"none.hdx"_s), 1000, 100).empty());
}

}  // namespace
