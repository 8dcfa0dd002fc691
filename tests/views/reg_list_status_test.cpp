/*
 * Tests how a message list turns its records into the text of the status and index files and
 * writes the status back to disk. The first tests call the static text builders and need no
 * folder. The fixture tests put messages into a temporary folder, show it in a list, change items
 * in memory and flush. A flush needs the shown folder and the dirty flag; it replaces the lines of
 * the items the list has read and keeps lines stored behind them. The worker test stores and
 * flushes at the same time.
 */
#include "views/list/reg_list.h"

#include "foundation/global_locks.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/store_received.h"
#include "platform/profile.h"
#include "reg_list_test_access.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QString ReadUtf16(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    // The count goes in as 16-bit units, half the byte count, so the conversion does not look for
    // a terminator.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

MessageListRecord Record(quint8 valid, quint8 read, quint8 mark = 0, quint8 replyState = 0)
{
    MessageListRecord record;
    record.valid = valid;
    record.read = read;
    record.mark = mark;
    record.replyState = replyState;
    return record;
}

int InfoUnreadCount(const QString& folder)
{
    // The default of -1 keeps a missing entry apart from a stored count of 0.
    return platform::GetPrivateProfileInt(u"Info", u"UnreadCount", -1, GetImapInfoPath(folder));
}

// A throw-away folder written through the receive store, and a list to show it in.
class RegListStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(u"受信"_s);
        QDir(dir_.path()).mkpath(u"保存"_s);
        folder_ = dir_.filePath(u"受信.ctx"_s);
        other_ = dir_.filePath(u"保存.ctx"_s);
        // Both store hooks are global, so the former values are kept here and put back in TearDown
        // for the tests that run later.
        previousRules_ = SetStoreRulesStep(nullptr);
        previousViews_ = SetStoreViewUpdates(nullptr);
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousRules_);
        SetStoreViewUpdates(previousViews_);
    }

    static bool Store(const QString& folder, int n)
    {
        const QByteArray message = "From: a@example.jp\r\nSubject: message " + QByteArray::number(n)
                                   + "\r\nMessage-Id: <" + QByteArray::number(n) + "@example.jp>\r\n\r\nbody\r\n.\r\n";
        return TheMailManager().StoreReceivedMessage(nullptr, message, folder, 2, nullptr, nullptr, true, false);
    }

    // The message ids of the folder's index, one per group of eight lines.
    std::multiset<QString> IndexIds(const QString& folder) const
    {
        const QStringList lines = ReadUtf16(GetIndexPath(folder)).split(u"\r\n"_s);
        std::multiset<QString> ids;
        // The ids stand on the last line of each group: 7, 15, 23 and so on. The empty piece
        // behind the final line break has an index divisible by 8 and is never taken. A multiset
        // keeps duplicates, so a message indexed twice makes the comparison fail.
        for (qsizetype i = 7; i < lines.size(); i += 8)
            ids.insert(lines[i].section(u'\x01', 0, 0));
        return ids;
    }

    // Members are built in order and destroyed in reverse: the switch is set before the list
    // exists, and the list is gone before the temporary directory is removed.
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch, 0};
    QTemporaryDir dir_;
    QString folder_;
    QString other_;
    StoreRulesStep* previousRules_ = nullptr;
    StoreViewUpdates* previousViews_ = nullptr;
    CRegList list_;
};

}  // namespace

// A status line has five characters: valid, read, folder flag, mark, reply state. The folder flag
// stands on the first line alone and is 1 when some valid record is unread. Here record 2 is
// unread, so record 0 becomes 11100 although it is read itself.
TEST(RegListStatusText, LinesFollowTheRecordsAndTheFolderFlagTellsOfUnreadMail)
{
    const MessageListRecord records[] = {
        Record(1, 1),                                      // read
        Record(0, 0, 2, 1),                                // deleted, would be unread
        Record(1, 0, 8, 2 | CRegList::kThreadClosedBit),   // unread, marked, forwarded, closed
        Record(1, 1, 9, 7 | CRegList::kUnreadIgnoredBit),  // unknown mark and kind: none
        Record(1, 1, 3, 4),
    };
    // The reply state is a single character: the digit of the kind with the closed or ignored bit
    // added to its code. An unknown kind falls back to 0 but keeps its bit.
    const QString closedForwarded = QString(QChar(u'2' + CRegList::kThreadClosedBit));
    const QString ignoredNone = QString(QChar(u'0' + CRegList::kUnreadIgnoredBit));
    struct Case {
        const char* name;
        int count;
        bool includeDeleted, folderFlag;
        QString expected;
    };
    const Case cases[] = {
        {"all with the flag", 5, true, true,
         u"11100\r\n00021\r\n1008"_s + closedForwarded + u"\r\n1100"_s + ignoredNone + u"\r\n11034\r\n"_s},
        {"deleted left out", 5, false, true,
         u"11100\r\n1008"_s + closedForwarded + u"\r\n1100"_s + ignoredNone + u"\r\n11034\r\n"_s},
        {"no flag asked", 1, true, false, u"11000\r\n"_s},
        {"deleted unread is no unread mail", 2, true, true, u"11000\r\n00021\r\n"_s},
        {"none", 0, true, true, u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old content has to be replaced, not appended to; the case with no records must leave
        // an empty text.
        QString text = u"old"_s;
        CRegList::BuildStatusText(&text, records, c.count, c.includeDeleted, c.folderFlag);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(RegListStatusText, IndexLinesReadBackAsTheRecord)
{
    MessageListRecord record = Record(1, 0);
    record.offset = 5000;
    record.length = 320;
    record.from = u"山田 <yamada@example.jp>"_s;
    // The literal is split because a hex escape takes every hex digit that follows: "\x0112" would
    // be one character instead of \x01 and "12".
    record.recipients
        = u"to@example.jp\x01key\x01"
          u"12"_s;
    record.subject = u"会議の件"_s;
    record.time = -1;
    record.attachment = 1;
    record.threadState = 2;
    record.messageId = u"<m@x>"_s;
    record.parentId = u"<p@x>"_s;

    // The second argument is subtracted from the offset: 5000 - 1000 gives 4000. Attachment 1 and
    // thread state 2 share the seventh line as "12".
    const QString text = CRegList::BuildIndexText(record, 1000, false, true);
    EXPECT_EQ(text,
              u"4000\r\n320\r\n山田 <yamada@example.jp>\r\nto@example.jp\x01key\x01"
              u"12\r\n会議の件\r\n-1\r\n12\r\n"
              u"<m@x>\x01<p@x>\x01\r\n"_s);
    MessageListRecord parsed;
    ASSERT_EQ(CRegList::ParseFolderTexts(text, u"10000\r\n", &parsed, 1), 1);
    // The text held the reduced offset, so the record is brought to 4000 before the two are
    // compared as a whole.
    record.offset = 4000;
    EXPECT_EQ(parsed, record);

    // With the third argument true the given number is written as the offset itself, and nothing
    // is subtracted.
    EXPECT_TRUE(CRegList::BuildIndexText(record, 777, true, true).startsWith(u"777\r\n320\r\n"_s));
    EXPECT_EQ(CRegList::BuildIndexText(record, 4001, false, true), QString());  // negative offset
    record.valid = 0;
    EXPECT_EQ(CRegList::BuildIndexText(record, 0, false, true), QString());
    // The last argument decides about invalid records: true gives an empty text, as just above,
    // and false writes the lines all the same.
    EXPECT_TRUE(CRegList::BuildIndexText(record, 0, false, false).startsWith(u"4000\r\n"_s));
    record.attachment = 0;
    record.threadState = 0;
    EXPECT_EQ(CRegList::BuildIndexText(record, 0, false, false).split(u"\r\n"_s)[6], u"00"_s);
}

TEST_F(RegListStatusTest, FlushWritesReadFlagsAndKeepsLinesStoredAfterTheFolderWasRead)
{
    for (int n = 0; n < 10; ++n)
        ASSERT_TRUE(Store(folder_, n));
    ASSERT_EQ(RegListTestAccess::Show(list_, folder_), 10);
    for (int n = 10; n < 12; ++n)
        ASSERT_TRUE(Store(folder_, n));
    // A status line is seven units long with its line break, so the two late messages start at 70.
    const QString storedTail = ReadUtf16(folder_).mid(10 * 7);
    ASSERT_EQ(storedTail, u"10000\r\n10000\r\n"_s);

    for (int item = 0; item < 10; ++item)
        RegListTestAccess::MarkRead(list_, item);
    ASSERT_EQ(list_.FlushBeforeFolderChange(folder_), 1);
    EXPECT_FALSE(list_.StatusDirty());
    // The list's ten read; the two it has not shown yet unchanged, and still unread mail for the
    // folder flag and the unread count.
    EXPECT_EQ(ReadUtf16(folder_), u"11100\r\n"_s + u"11000\r\n"_s.repeated(9) + storedTail);
    EXPECT_EQ(InfoUnreadCount(folder_), 2);
}

TEST_F(RegListStatusTest, FlushWritesOnlyTheShownFolderAndOnlyWhenDirty)
{
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(Store(folder_, n));
    ASSERT_EQ(RegListTestAccess::Show(list_, folder_), 3);
    const QString before = ReadUtf16(folder_);
    // MutableItem does not set the dirty flag, so the flush below has nothing to do: it reports
    // success and leaves the file alone.
    list_.MutableItem(1)->read = 1;  // changed without the dirty flag

    EXPECT_EQ(list_.FlushBeforeFolderChange(folder_), 1);
    EXPECT_EQ(ReadUtf16(folder_), before);
    list_.SetStatusDirty(true);
    // Another folder than the shown one also counts as success, but no file is created for it and
    // the pending change stays dirty.
    EXPECT_EQ(list_.FlushBeforeFolderChange(other_), 1);
    EXPECT_EQ(list_.WriteStatusFile(other_), 1);
    EXPECT_EQ(ReadUtf16(folder_), before);
    EXPECT_FALSE(QFile::exists(other_));
    EXPECT_TRUE(list_.StatusDirty());

    // An empty path flushes the shown folder, whose name is compared without regard to case.
    EXPECT_EQ(list_.FlushBeforeFolderChange(QString()), 1);
    EXPECT_EQ(ReadUtf16(folder_).mid(7, 7), u"11000\r\n"_s);
    list_.MutableItem(2)->mark = 4;
    list_.SetStatusDirty(true);
    EXPECT_EQ(list_.FlushBeforeFolderChange(folder_.toUpper()), 1);
    EXPECT_EQ(ReadUtf16(folder_).mid(14, 7), u"10040\r\n"_s);
}

TEST_F(RegListStatusTest, AFailedWriteKeepsTheDirtyFlagAndTheNextFlushWrites)
{
    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(Store(folder_, n));
    ASSERT_EQ(RegListTestAccess::Show(list_, folder_), 2);
    RegListTestAccess::MarkRead(list_, 0);

    // A directory where the status file was: nothing can be written over it.
    ASSERT_TRUE(QFile::remove(folder_));
    ASSERT_TRUE(QDir().mkdir(folder_));
    EXPECT_EQ(list_.FlushBeforeFolderChange(folder_), 0);
    EXPECT_TRUE(list_.StatusDirty());

    // With the directory gone there is no status file at all, so the next flush has to create it
    // from the two records in memory.
    ASSERT_TRUE(QDir().rmdir(folder_));
    EXPECT_EQ(list_.FlushBeforeFolderChange(folder_), 1);
    EXPECT_FALSE(list_.StatusDirty());
    EXPECT_EQ(ReadUtf16(folder_), u"11100\r\n10000\r\n"_s);
    EXPECT_EQ(InfoUnreadCount(folder_), 1);
}

// A receive stores into the folder on a worker thread while the list shows it and writes its
// status back again and again: every message keeps exactly one status line, in the order of the
// index, and the list's read flags are not lost. The folders are large, so that a status write
// takes long enough for a store to fall inside it were the folder not locked.
TEST_F(RegListStatusTest, StatusWritesAndAWorkersStoresKeepEveryMessageOnce)
{
    constexpr int kShown = 20000;
    constexpr int kStoredMeanwhile = 40;
    constexpr int kTotal = kShown + kStoredMeanwhile;
    QString index;
    for (int n = 0; n < kShown; ++n)
        index += u"0\r\n0\r\na@example.jp\r\n\r\nmessage\r\n0\r\n00\r\n<%1@example.jp>\x01\x01\r\n"_s.arg(n);
    for (const QString& folder : {folder_, other_}) {
        WriteAll(folder, Utf16(u"10000\r\n"_s.repeated(kShown)));
        WriteAll(GetIndexPath(folder), Utf16(index));
    }
    // The capacity is passed because the default of 1000 would not hold the 20000 items.
    ASSERT_EQ(RegListTestAccess::Show(list_, folder_, kTotal), kShown);
    std::vector<MessageListRecord> otherRecords(kShown);
    // The second folder is read into a separate buffer, so the list goes on holding the items of
    // the first.
    ASSERT_EQ(list_.ReadFolderItems(other_, otherRecords.data(), kShown), kShown);
    for (MessageListRecord& record : otherRecords)
        record.mark = 2;
    RegListTestAccess::MarkRead(list_, 1);
    RegListTestAccess::MarkRead(list_, 3);

    WorkerThreadSwitch = 1;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int n = kShown; n < kTotal; ++n) {
            Store(folder_, n);
            Store(other_, n);
        }
        done = true;
    });
    // Writes go on until one pair has begun after the worker's last store.
    int writes = 0;
    for (bool finished = false; !finished || writes < 2;) {
        // The flag is sampled before the two writes. Once it reads true, the whole pair runs after
        // the last store, and the loop may end if at least two pairs were written.
        finished = done;
        // A successful flush clears the flag, so without this the later rounds would write
        // nothing.
        list_.SetStatusDirty(true);
        EXPECT_EQ(list_.FlushBeforeFolderChange(folder_), 1);
        EXPECT_EQ(list_.WriteStatusFileOf(other_, otherRecords.data(), kShown), 1);
        ++writes;
    }
    worker.join();
    list_.SetStatusDirty(true);
    ASSERT_EQ(list_.FlushBeforeFolderChange(QString()), 1);

    std::multiset<QString> expectedIds;
    for (int n = 0; n < kTotal; ++n)
        expectedIds.insert(u"<%1@example.jp>"_s.arg(n));
    const QString status = ReadUtf16(folder_);
    ASSERT_EQ(status.size(), kTotal * 7);
    // Items 1 and 3 were marked read; item 0 is unread and carries the folder flag, hence 10100.
    // That leaves 20040 - 2 = 20038 unread.
    EXPECT_EQ(status.left(5 * 7), u"10100\r\n11000\r\n10000\r\n11000\r\n10000\r\n"_s);
    EXPECT_EQ(status.mid(5 * 7), u"10000\r\n"_s.repeated(kTotal - 5));
    EXPECT_EQ(InfoUnreadCount(folder_), kTotal - 2);
    EXPECT_EQ(IndexIds(folder_), expectedIds);

    const QString otherStatus = ReadUtf16(other_);
    ASSERT_EQ(otherStatus.size(), kTotal * 7);
    // The buffer's mark 2 appears on the 20000 lines it covers, while the 40 lines behind them
    // keep the form the store gave them.
    EXPECT_EQ(otherStatus.left(kShown * 7), u"10120\r\n"_s + u"10020\r\n"_s.repeated(kShown - 1));
    EXPECT_EQ(otherStatus.mid(kShown * 7), u"10000\r\n"_s.repeated(kStoredMeanwhile));
    EXPECT_EQ(InfoUnreadCount(other_), kTotal);
    EXPECT_EQ(IndexIds(other_), expectedIds);
}

TEST_F(RegListStatusTest, ValidStatusOfAPurgedFolderHoldsOnlyListedMessages)
{
    const MessageListRecord records[] = {Record(0, 1), Record(1, 1, 1), Record(0, 0), Record(1, 0)};
    // Six old lines of another width lie in the file. Unlike a flush, this write keeps nothing
    // behind its own lines: two valid records leave two lines.
    WriteAll(other_, Utf16(u"1000000\r\n"_s.repeated(6)));
    EXPECT_EQ(list_.WriteValidStatusFileOf(other_, records, 4), 1);
    EXPECT_EQ(ReadUtf16(other_), u"11110\r\n10000\r\n"_s);
}
