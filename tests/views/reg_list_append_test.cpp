// Messages stored into the shown folder reach the list once, in the right row, growing the arrays
// as needed; the counters in the frame's panes read as the users of the status bar expect.

#include "reg_list_reload_fixture.h"

#include "mail/store_received.h"
#include "platform/messages.h"
#include "resources/string_ids.h"
#include "views/list/list_window_services.h"
#include "views/list/message_list_model.h"

namespace {

class AppendTest : public ListFixture {
protected:
    // The folder on show with the messages in its files.
    void Show(const QString& folder, const std::vector<TestMessage>& messages)
    {
        WriteFolder(folder, messages);
        list->Reload(folder, true);
        ASSERT_EQ(list->ItemCount(), int(messages.size()));
    }
    // The store appended the message to the files and tells the list.
    void Store(const QString& folder, const TestMessage& m, int knownItem = -1)
    {
        list->AppendStoredMessage(folder, StatusLine(m), IndexRecord(m), -1, QString(), QString(), knownItem);
    }
};

TEST_F(AppendTest, AStoredMessageGetsRowZeroNewestFirstElseTheLastRow)
{
    struct Case {
        const char* name;
        int newItemOnTop;
        int threadViewing;
        int expectedRow;  // -1: the last row
    };
    const Case cases[] = {
        {"newest first", 1, 0, 0},
        {"oldest first", 0, 0, -1},
        {"thread display", 1, 1, -1},
    };
    const QString inbox = Folder(u"受信"_s);
    for (const Case& c : cases) {
        NewItemOnTop = c.newItemOnTop;
        ThreadViewing = c.threadViewing;
        Show(inbox, Messages(3));
        Store(inbox, Messages(1, 3).front());
        EXPECT_EQ(list->ItemCount(), 4) << c.name;
        ASSERT_EQ(list->GetRowCount(), 4) << c.name;
        EXPECT_EQ(list->ListModel()->rowCount(), 4) << c.name;
        const int row = c.expectedRow < 0 ? 3 : c.expectedRow;
        EXPECT_EQ(list->RowToItem(row), 3) << c.name;
        EXPECT_EQ(RowSubject(row), u"件名3"_s) << c.name;
        EXPECT_EQ(list->UnreadCount(), 4) << c.name;
    }
}

TEST_F(AppendTest, TheKnownItemIsNotAppendedTwice)
{
    const QString inbox = Folder(u"受信"_s);
    // The list read the folder after the store had appended message 2; then the notice came.
    Show(inbox, Messages(3));
    Store(inbox, Messages(3)[2], 2);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->GetRowCount(), 3);

    // Deleted in the list before the notice came: still the same message, not a new row.
    list->InvalidateItem(2);
    Store(inbox, Messages(3)[2], 2);
    EXPECT_EQ(list->ItemCount(), 3);

    // A different message at that number (the folder was rewritten meanwhile) is appended.
    Store(inbox, Messages(1, 7).front(), 1);
    EXPECT_EQ(list->ItemCount(), 4);
    EXPECT_EQ(list->Items()[3].messageId, u"<m7@example.jp>"_s);
}

TEST_F(AppendTest, AnotherFolderOnlyLosesItsCacheEntryAndTheShownOneNeedsRereading)
{
    const QString inbox = Folder(u"受信"_s);
    const QString other = Folder(u"other"_s);
    Show(inbox, Messages(2));
    Cache(other, Messages(5));
    ASSERT_FALSE(list->RefreshNeeded());

    Store(other, Messages(1, 9).front());
    EXPECT_EQ(list->ListCache()->GetCachedItemCount(other), -1);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_FALSE(list->RefreshNeeded());

    Store(inbox, Messages(1, 9).front());
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_TRUE(list->RefreshNeeded());
}

TEST_F(AppendTest, TheArraysGrowByTheDeltaWithRoomForTheNotice)
{
    const ScopedSetting<int> delta(MlDeltaCount, 100);
    const QString inbox = Folder(u"受信"_s);
    Show(inbox, Messages(1));
    // One status line: (2 bytes * 7) / 7 + 10 = 12 estimated, plus the delta.
    EXPECT_EQ(list->Capacity(), 112);
    // A one-line notice makes room for 7 / 7 + 10 = 11 records.
    int grownAt = -1;
    for (int i = 1; i < 150; ++i) {
        const int before = list->Capacity();
        Store(inbox, Messages(1, i).front());
        if (list->Capacity() != before && grownAt < 0) {
            grownAt = i;
            EXPECT_EQ(list->Capacity(), i + 100 + 11);
        }
    }
    EXPECT_EQ(grownAt, 112 - 10 - 11 + 1);
    EXPECT_EQ(list->ItemCount(), 150);
    EXPECT_EQ(list->GetRowCount(), 150);
    EXPECT_EQ(RowSubject(0), u"件名149"_s);
    EXPECT_EQ(RowSubject(149), u"件名0"_s);
}

// Past the most items a list holds the message stays out, the diagnostics say so, and the next
// reload of the folder shows the same rows.
TEST_F(AppendTest, PastTheCapNothingIsAppendedAndAReloadShowsTheSame)
{
    const ScopedSetting<int> moreErrors(MoreErrorInfo, 1);
    const QString inbox = Folder(u"受信"_s);
    std::vector<TestMessage> messages = Messages(CRegList::kMaxItems);
    Cache(inbox, messages);
    list->Reload(inbox, true);
    ASSERT_EQ(list->ItemCount(), CRegList::kMaxItems);
    ASSERT_EQ(list->Capacity(), CRegList::kMaxItems);
    const int boxesBefore = modal.count();  // the large-folder warning

    const TestMessage extra = Messages(1, CRegList::kMaxItems).front();
    messages.push_back(extra);
    WriteFolder(inbox, messages);
    Store(inbox, extra);
    EXPECT_EQ(list->ItemCount(), CRegList::kMaxItems);
    EXPECT_EQ(list->GetRowCount(), CRegList::kMaxItems);
    EXPECT_EQ(modal.texts().mid(boxesBefore), QStringList({u"Error Mail List 2"_s, u"Error Mail List 3"_s}));
    EXPECT_TRUE(list->RefreshNeeded());
    const QString shownTop = RowSubject(0);

    list->Reload(inbox, true);
    EXPECT_EQ(list->ItemCount(), CRegList::kMaxItems);
    EXPECT_EQ(RowSubject(0), shownTop);
    EXPECT_EQ(list->Items()[CRegList::kMaxItems - 1].subject, messages[CRegList::kMaxItems - 1].subject);
}

TEST_F(AppendTest, CounterTextsAreCentredInTheirPanes)
{
    struct Case {
        const char* name;
        int messages;
        int unread;
        int marked;
        int dispMarkCount;
        bool focusFirst;
        int workerThreads;
        const char* unreadText;
        const char* positionText;
        const char* markedText;  // null: the pane is left alone
    };
    const Case cases[] = {
        {"one digit", 9, 7, 3, 1, false, 0, "  7", "     9", "  3"},
        {"focused row", 1234, 0, 0, 1, true, 0, "  0", "   1/1234", "  0"},
        {"five digits", 12345, 12345, 12, 1, false, 0, "12345", "   12345", " 12"},
        {"marked with !", 100, 100, 5, 2, false, 0, " 100", "    100", " !5"},
        {"marked count off", 100, 100, 5, 0, false, 0, " 100", "    100", nullptr},
        {"posted in worker-thread mode", 1234, 7, 0, 1, true, 1, "  7", "   1/1234", "  0"},
    };
    const QString inbox = Folder(u"受信"_s);
    for (const Case& c : cases) {
        const ScopedSetting<int> dispMarkCount(DispMarkCount, c.dispMarkCount);
        WorkerThreadSwitch = c.workerThreads;
        frame->SetPaneTextNow(OverwritePaneId, u"-"_s);
        std::vector<TestMessage> messages = Messages(c.messages);
        for (int i = 0; i < c.messages; ++i) {
            messages[size_t(i)].read = i >= c.unread;
            messages[size_t(i)].mark = i < c.marked ? 1 : 0;
        }
        Cache(inbox, messages);
        list->Reload(inbox, true);
        if (c.focusFirst)
            list->setCurrentIndex(list->ListModel()->index(0, CRegList::kSubjectColumn));
        QCoreApplication::processEvents();
        EXPECT_EQ(Pane(ReadOnlyPaneId), QString::fromUtf8(c.unreadText)) << c.name;
        EXPECT_EQ(Pane(MacroPaneId), QString::fromUtf8(c.positionText)) << c.name;
        EXPECT_EQ(Pane(OverwritePaneId), c.markedText ? QString::fromUtf8(c.markedText) : u"-"_s) << c.name;
    }
}

TEST_F(AppendTest, TheWaitingFolderTotalIsTheWaitingCount)
{
    const ScopedSetting<std::atomic<int>> waiting(WaitingMessageCount, 0);
    const QString outbox = Folder(u"送信/待ち"_s);
    Cache(outbox, Messages(4));
    list->Reload(outbox, true);
    EXPECT_EQ(WaitingMessageCount.load(), 4);
}

// A store on a worker posts its notice; the frame hands it to the list behind the store's
// interface, and the new row is there once the frame has run its queue.
TEST_F(AppendTest, TheFrameForwardsAPostedNoticeToTheList)
{
    const ListWindowServicesScope services(list.get());
    const QString inbox = Folder(u"受信"_s);
    Show(inbox, Messages(2));
    const TestMessage stored = Messages(1, 2).front();
    ASSERT_TRUE(PostMessageStored(inbox, StatusLine(stored), IndexRecord(stored), -1, QString(), QString(), 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(RowSubject(0), u"件名2"_s);
    EXPECT_TRUE(neighbours.treeMarks.contains(inbox));

    // The same notice again names the item the list now holds.
    ASSERT_TRUE(PostMessageStored(inbox, StatusLine(stored), IndexRecord(stored), -1, QString(), QString(), 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->ItemCount(), 3);
}

}  // namespace
