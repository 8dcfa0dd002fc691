// A large folder is shown before its records are filled: the rows and counts come at once, a row
// used before the fill ends reads its own message, and the list ends exactly as the whole read
// (ReadFolderItems into an array of the test's) leaves it, however the folder's files end.

#include "reg_list_reload_fixture.h"

#include "mail/folder_files.h"
#include "views/list/list_index_fill.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTimer>

namespace {

class DeferredFillTest : public ListFixture {
protected:
    // More messages than a list reads whole before it is shown.
    static constexpr int kMessages = CRegList::kDeferredFillRecords + 500;

    // The records the whole read gives for the folder, in a fresh list of the test's.
    static std::vector<MessageListRecord> WholeRead(const QString& folder)
    {
        std::vector<MessageListRecord> records(size_t(CRegList::kMaxItems));
        CRegList reader;
        records.resize(size_t(std::max(0, reader.ReadFolderItems(folder, records.data(), CRegList::kMaxItems))));
        return records;
    }

    // The subject of a row as its drawing reads it, without waiting for the fill.
    QString ShownSubject(int row) const
    {
        const int item = list->RowToItem(row);
        return item >= 0 ? list->MutableItem(item)->subject : QString();
    }

    void ExpectWholeRead(const QString& folder)
    {
        const std::vector<MessageListRecord> expected = WholeRead(folder);
        ASSERT_EQ(list->ItemCount(), int(expected.size()));
        const MessageListRecord* items = list->Items();  // waits for the fill
        EXPECT_FALSE(list->IndexFillPending());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(items[i], expected[i]) << "item " << i;
    }
};

TEST_F(DeferredFillTest, TheRowsAndCountsComeBeforeTheFillAndTheNewestRowsAreWhole)
{
    const QString inbox = Folder(u"受信"_s);
    std::vector<TestMessage> messages = Messages(kMessages);
    for (int i = 0; i < kMessages; i += 3)
        messages[size_t(i)].read = true;
    messages[7].mark = 4;
    WriteFolder(inbox, messages);

    list->Reload(inbox, true);
    ASSERT_TRUE(list->IndexFillPending());
    EXPECT_EQ(list->ItemCount(), kMessages);
    EXPECT_EQ(list->GetRowCount(), kMessages);
    EXPECT_EQ(list->UnreadCount(), kMessages - (kMessages + 2) / 3);
    EXPECT_EQ(list->MarkedCount(), 1);
    // Newest first: the first page is the end of the folder, read before the list is shown.
    EXPECT_EQ(ShownSubject(0), u"件名%1"_s.arg(kMessages - 1));
    ASSERT_TRUE(list->IndexFillPending());
    // A row far from it, drawn or used before the fill is done, is its own message.
    const int item = list->RowToItem(kMessages / 2);
    EXPECT_EQ(item, kMessages - 1 - kMessages / 2);
    const MessageListRecord* record = list->MutableItem(item);
    EXPECT_TRUE(list->IndexFillPending());
    EXPECT_EQ(record->subject, u"件名%1"_s.arg(item));
    EXPECT_EQ(record->messageId, u"<m%1@example.jp>"_s.arg(item));
    EXPECT_EQ(record->offset, quint32(item) * 100);
    ExpectWholeRead(inbox);
}

TEST_F(DeferredFillTest, TheFillsEndIsTakenInFromTheEventLoop)
{
    const QString inbox = Folder(u"受信"_s);
    WriteFolder(inbox, Messages(kMessages));
    list->Reload(inbox, true);
    ASSERT_TRUE(list->IndexFillPending());
    // The worker's notice wakes the wait; the timer ends it should the notice never come.
    QTimer wake;
    wake.start(50);
    QElapsedTimer clock;
    clock.start();
    while (list->IndexFillPending() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(list->IndexFillPending());
    ExpectWholeRead(inbox);
}

// However the folder's files end, the list holds what the whole read holds, with either reader.
TEST_F(DeferredFillTest, TheFilledListEqualsTheWholeReadOfDamagedOrGrowingFiles)
{
    const std::vector<TestMessage> messages = Messages(kMessages);
    const QString status = StatusText(messages);
    const QString index = IndexText(messages);
    struct Case {
        const char* name;
        QString status;
        QString index;
    } cases[] = {
        {"whole files", status, index},
        {"index records without status (a store under way)", status, index + IndexText(Messages(3, kMessages))},
        {"status records without index", status + StatusText(Messages(3)), index},
        {"status cut inside a line", status.left(status.size() - 3), index},
        {"status line short of a whole record", status.left(status.size() - 9) + u"11\r\n"_s, index},
        {"index cut inside a group", status, index.left(index.size() - 30)},
        {"index cut inside its last line end", status, index.left(index.size() - 1)},
        {"lines ended by CR alone", status, QString(index).replace(u"\r\n"_s, u"\r"_s)},
        {"an empty index", status, QString()},
    };
    for (const int quick : {0, 1}) {
        const ScopedSetting<int> reader(EnQuickHdxGet, quick);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quick ? " (quick reader)" : " (whole-text reader)"));
            const QString inbox = Folder(u"受信"_s);
            WriteFolder(inbox, c.status, c.index);
            list->Reload(inbox, true);
            ASSERT_NO_FATAL_FAILURE(ExpectWholeRead(inbox));
            list->Reload(Folder(u"空"_s), true);
        }
    }
}

TEST_F(DeferredFillTest, AMessageOpenedDuringTheFillIsTheOneOnItsRow)
{
    const QString inbox = Folder(u"受信"_s);
    std::vector<TestMessage> messages = Messages(kMessages);
    // Each message 100 bytes (50 characters) at its offset.
    QString mailbox;
    for (int i = 0; i < kMessages; ++i)
        mailbox += u"Subject: %1\r\n"_s.arg(i).leftJustified(50, u'.');
    WriteFolder(inbox, messages);
    ASSERT_TRUE(WriteBytes(GetMailboxPath(inbox), Utf16(mailbox)));

    list->Reload(inbox, true);
    ASSERT_TRUE(list->IndexFillPending());
    const int row = 1234;
    QString text;
    list->ReadRowMessage(&text, row, false);
    EXPECT_EQ(text, u"Subject: %1\r\n"_s.arg(kMessages - 1 - row).leftJustified(50, u'.'));
}

TEST_F(DeferredFillTest, AnotherFolderShownDuringTheFillIsNotTouchedByIt)
{
    const QString inbox = Folder(u"受信"_s);
    const QString other = Folder(u"保存"_s);
    WriteFolder(inbox, Messages(kMessages));
    WriteFolder(other, Messages(3, 50));
    list->Reload(inbox, true);
    ASSERT_TRUE(list->IndexFillPending());
    list->Reload(other, true);
    EXPECT_FALSE(list->IndexFillPending());
    // The dropped fill's notice, when its worker got to post it, finds nothing of its own.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(RowSubject(0), u"件名52"_s);
    ExpectWholeRead(other);
}

TEST_F(DeferredFillTest, TheListCacheTakesWholeRecordsDuringTheFill)
{
    const QString inbox = Folder(u"受信"_s);
    WriteFolder(inbox, Messages(kMessages));
    list->Reload(inbox, true);
    ASSERT_TRUE(list->IndexFillPending());
    list->StoreInListCache();
    const std::vector<MessageListRecord> expected = WholeRead(inbox);
    std::vector<MessageListRecord> cached(expected.size());
    int count = 0;
    ASSERT_TRUE(list->ListCache()->TakeItems(inbox, &count, cached));
    ASSERT_EQ(count, int(expected.size()));
    EXPECT_EQ(cached, expected);
}

// The index rewritten between the first rows' reads and the whole read: the whole read wins, for
// the records read early as for the others.
TEST(ListIndexFill, TheWholeReadWinsOverRecordsReadBeforeARewrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"受信.hdx"_s);
    const int n = 40;
    std::vector<TestMessage> before = Messages(n);
    std::vector<TestMessage> after = Messages(n, 1000);
    ASSERT_TRUE(WriteBytes(path, Utf16(IndexText(before))));
    std::vector<qint64> starts = LocateIndexRecords(path, kMaxIndexFileChars, n);
    ASSERT_EQ(starts.size(), size_t(n + 1));
    std::vector<MessageListRecord> records(n);
    ListIndexFill fill(path, std::move(starts), n);
    fill.FillRange(n - 10, n, records.data());
    EXPECT_EQ(records[n - 1].subject, u"件名%1"_s.arg(n - 1));
    EXPECT_TRUE(fill.IsFilled(n - 10));
    EXPECT_FALSE(fill.IsFilled(n - 11));

    // Other messages in the same places.
    ASSERT_TRUE(WriteBytes(path, Utf16(IndexText(after))));
    fill.Complete(records.data());
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(records[size_t(i)].subject, after[size_t(i)].subject) << i;
        EXPECT_EQ(records[size_t(i)].messageId, after[size_t(i)].id) << i;
    }
}

}  // namespace
