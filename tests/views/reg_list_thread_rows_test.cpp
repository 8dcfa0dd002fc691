// Opening and closing threads on a shown folder: the row states and head icons, the rows a thread
// hides and gives back (one model change each), the closed and unread-ignored bits in the ".ctx",
// the walks over hidden replies, the thread commands' states, and the thread property written to
// the ".hdx" without losing a record a store appended meanwhile.
#include "reg_list_reload_fixture.h"

#include "foundation/admin_profile.h"
#include "shell/frame_fakes.h"
#include "shell/operation_manager.h"
#include "views/list/message_list_model.h"
#include "views/reg_list_test_access.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

namespace {

// The test folder's threads, in thread order (item k at order position k):
//   0 A        1 A1 (unread)   2 A1a   3 A2
//   4 B (no replies)
//   5 C        6 C1 (deleted)  -- C's only reply is deleted
//   7 D        8 D1 (marked 3)
constexpr int kDepths[] = {0, 1, 2, 1, 0, 0, 1, 0, 1};
constexpr int kItems = 9;

class ThreadRowsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        inbox = Folder(u"受信"_s);
        std::vector<TestMessage> messages = Messages(kItems);
        for (TestMessage& m : messages)
            m.read = true;
        messages[1].read = false;
        messages[8].mark = 3;
        WriteFolder(inbox, messages);
        ASSERT_EQ(RegListTestAccess::Show(*list, inbox), kItems);
        std::vector<int> order;
        for (int k = 0; k < kItems; ++k) {
            MessageListRecord* record = list->MutableItem(k);
            record->threadDepth = quint8(kDepths[k]);
            record->row = quint32(k);
            record->parentId = kDepths[k] > 0 ? u"<m%1@example.jp>"_s.arg(k - 1) : QString();
            order.push_back(k);
        }
        RegListTestAccess::SetThreadOrder(*list, order);
        // C1 is deleted: its row goes, its item and order position stay.
        list->InvalidateItem(6);
        list->DeleteRow(6);
    }

    std::vector<int> RowItems() const
    {
        std::vector<int> items;
        for (int row = 0; row < list->GetRowCount(); ++row)
            items.push_back(list->RowToItem(row));
        return items;
    }
    // Status character 4 of the item in the ".ctx" as stored.
    QChar StoredReplyState(int item) const { return ReadUtf16Le(inbox).at(item * 7 + 4); }
    void SelectRows(std::initializer_list<int> rows)
    {
        list->selectionModel()->clearSelection();
        for (const int row : rows)
            list->selectionModel()->setCurrentIndex(list->ListModel()->index(row, CRegList::kSubjectColumn),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    const ScopedSetting<int> threads_{ThreadViewFlag, 1};
    QString inbox;
};

TEST_F(ThreadRowsTest, RowStatesAndHeadIconsFollowTheThreads)
{
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
    struct Case {
        const char* name;
        int row;
        int state;
        int icon;  // icon-table entry, -1 none
    };
    const Case open[] = {
        {"open head", 0, CRegList::kOpenHeadRow, CRegList::kOpenHeadEntry},
        {"reply", 1, CRegList::kReplyRow, -1},
        {"head without replies", 4, CRegList::kNotThreadRow, -1},
        {"head whose only reply is deleted", 5, CRegList::kNotThreadRow, -1},
        {"last head", 6, CRegList::kOpenHeadRow, CRegList::kOpenHeadEntry},
        {"outside the rows", 20, CRegList::kNotThreadRow, -1},
    };
    for (const Case& c : open) {
        EXPECT_EQ(list->GetRowThreadState(c.row), c.state) << c.name;
        const int item = list->RowToItem(c.row);
        EXPECT_EQ(list->GetThreadHeadIcon(item), c.icon < 0 ? -1 : CRegList::IconTableEntry(c.icon)) << c.name;
    }

    // Closed: the icon tells of the unread reply, and of the ignored unread.
    list->CloseThread(0);
    list->CloseThread(3);  // D, now at row 3
    EXPECT_EQ(list->GetRowThreadState(0), CRegList::kClosedHeadRow);
    EXPECT_EQ(list->GetThreadHeadIcon(0), CRegList::IconTableEntry(CRegList::kClosedUnreadHeadEntry));
    EXPECT_EQ(list->GetThreadHeadIcon(7), CRegList::IconTableEntry(CRegList::kClosedHeadEntry));
    list->ToggleIgnoreUnread(0);
    list->ToggleIgnoreUnread(3);
    EXPECT_EQ(list->GetThreadHeadIcon(0), CRegList::IconTableEntry(CRegList::kClosedIgnoredUnreadHeadEntry));
    EXPECT_EQ(list->GetThreadHeadIcon(7), CRegList::IconTableEntry(CRegList::kClosedIgnoredHeadEntry));

    // Thread display off: no row is part of a thread.
    const ScopedSetting<int> off(ThreadViewFlag, 0);
    EXPECT_EQ(list->GetRowThreadState(0), CRegList::kNotThreadRow);
    EXPECT_EQ(list->GetThreadHeadRow(2), 2);
}

TEST_F(ThreadRowsTest, HeadRowsItemsAndLastRowsOfAThread)
{
    struct Case {
        const char* name;
        int row;
        int headRow;
        int lastRow;
    };
    const Case cases[] = {
        {"head", 0, 0, 3},   {"reply", 2, 0, 3},    {"last reply", 3, 0, 3},
        {"single", 4, 4, 4}, {"last row", 7, 6, 7}, {"outside", 30, 30, -1},
    };
    for (const Case& c : cases) {
        if (c.row < list->GetRowCount()) {
            EXPECT_EQ(list->GetThreadHeadRow(c.row), c.headRow) << c.name;
        }
        EXPECT_EQ(list->GetThreadLastRow(c.row), c.lastRow) << c.name;
    }
    EXPECT_EQ(list->GetThreadHeadItem(2), 0);
    EXPECT_EQ(list->GetThreadHeadItem(8), 7);
    EXPECT_EQ(list->GetThreadHeadItem(4), 4);
    // A reply whose head was deleted has none.
    list->InvalidateItem(7);
    EXPECT_EQ(list->GetThreadHeadItem(8), -1);
}

TEST_F(ThreadRowsTest, ClosingAndOpeningAThreadIsOneModelChangeAndKeepsTheStatusBit)
{
    QSignalSpy removed(list->ListModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(list->ListModel(), &QAbstractItemModel::rowsInserted);
    list->CloseThread(0);
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 4, 5, 7, 8}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(list->ListModel()->rowCount(), 5);
    EXPECT_EQ(StoredReplyState(0), QChar(u'0' + CRegList::kThreadClosedBit));

    // Closed already, or a head without replies, or the last row: nothing.
    list->CloseThread(0);
    list->CloseThread(1);
    list->CloseThread(4);
    EXPECT_EQ(removed.count(), 1);

    list->OpenThread(0);
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(StoredReplyState(0), u'0');
}

TEST_F(ThreadRowsTest, OpeningKeepsAReplyThatHasARowAlready)
{
    list->CloseThread(0);
    // A reply stored while its thread was closed got a row at the end.
    ASSERT_GE(list->InsertItemRowAt(2, list->GetRowCount(), true), 0);
    list->OpenThread(0);
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 1, 3, 4, 5, 7, 8, 2}));
}

TEST_F(ThreadRowsTest, CloseAllAndOpenAllAreOneResetEachAndKeepTheSelectionOnItsHead)
{
    SelectRows({2});
    QSignalSpy reset(list->ListModel(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(list->ListModel(), &QAbstractItemModel::rowsRemoved);
    list->CloseAllThreads();
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 4, 5, 7}));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(StoredReplyState(0), QChar(u'0' + CRegList::kThreadClosedBit));
    EXPECT_EQ(StoredReplyState(7), QChar(u'0' + CRegList::kThreadClosedBit));
    EXPECT_EQ(StoredReplyState(4), u'0');

    // A stray closed bit on a reply goes with open all.
    list->MutableItem(8)->replyState |= CRegList::kThreadClosedBit;
    list->OpenAllThreads();
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(list->RowToItem(list->GetNextSelectedRow(-1)), 0);
    for (const int item : {0, 7, 8})
        EXPECT_EQ(StoredReplyState(item), u'0') << item;
}

TEST_F(ThreadRowsTest, IgnoringUnreadClosesAnOpenThreadAndTogglingAgainLeavesItClosed)
{
    list->ToggleIgnoreUnread(1);  // a reply row: its head's thread
    EXPECT_EQ(list->GetRowThreadState(0), CRegList::kClosedHeadRow);
    EXPECT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(StoredReplyState(0), QChar(u'0' + CRegList::kThreadClosedBit + CRegList::kUnreadIgnoredBit));
    EXPECT_TRUE(list->IsClosedThreadUnreadIgnored(0));
    list->ToggleIgnoreUnread(0);
    EXPECT_EQ(list->GetRowThreadState(0), CRegList::kClosedHeadRow);
    EXPECT_FALSE(list->IsClosedThreadUnreadIgnored(0));
    EXPECT_EQ(StoredReplyState(0), QChar(u'0' + CRegList::kThreadClosedBit));
}

TEST_F(ThreadRowsTest, WalksReachTheHiddenRepliesOfAClosedHeadOnly)
{
    EXPECT_EQ(list->CountClosedReplies(0), 0);
    EXPECT_EQ(list->CountClosedReplies(0, false), 3);
    list->CloseAllThreads();  // rows A, B, C, D
    EXPECT_EQ(list->CountClosedReplies(0), 3);
    EXPECT_EQ(list->ClosedThreadLength(0), 300);
    EXPECT_EQ(list->ClosedThreadLength(1), 0);
    EXPECT_TRUE(list->ClosedThreadHasUnread(0));
    EXPECT_FALSE(list->ClosedThreadHasUnread(3));
    EXPECT_TRUE(list->ClosedThreadHasMark(3, 2));
    EXPECT_TRUE(list->ClosedThreadHasMark(3, -1));
    EXPECT_FALSE(list->ClosedThreadHasMark(3, 1));
    EXPECT_FALSE(list->ClosedThreadHasMark(0, -1));
    EXPECT_TRUE(list->ClosedThreadHasOwnId(0, u"<m2@example.jp>"_s));
    EXPECT_FALSE(list->ClosedThreadHasOwnId(0, u"<m0@example.jp>"_s));
    EXPECT_TRUE(list->ClosedThreadHasParentId(3, u"<m7@example.jp>"_s));
    EXPECT_FALSE(list->ClosedThreadHasParentId(3, QString()));

    SelectRows({0, 3});
    EXPECT_TRUE(list->SelectionHasClosedThread());
    EXPECT_EQ(list->SelectedCountWithHidden(), 2 + 3 + 1);

    const int unread = list->UnreadCount();
    list->MarkClosedRepliesUnread(0);
    EXPECT_EQ(list->UnreadCount(), unread + 2);
    list->MarkClosedRepliesRead(0);
    EXPECT_EQ(list->UnreadCount(), unread - 1);
    // Marking the selection unread reaches the hidden replies too.
    list->MarkSelectedUnread();
    EXPECT_EQ(list->Items()[2].read, 0);
    EXPECT_EQ(list->Items()[8].read, 0);
}

TEST_F(ThreadRowsTest, TheSelectionsIndexAndStatusLinesCarryTheHiddenRepliesAfterTheirHead)
{
    list->CloseAllThreads();  // rows A, B, C, D
    SelectRows({0, 3});
    QString index;
    list->BuildIndexTextOfSelection(&index, 1000, false, true);
    const QStringList lines = index.split(u"\r\n"_s);
    // Eight lines a record: A, its replies A1, A11, A2, then D and its reply D1, each 100
    // bytes long at offsets counted on from 1000.
    const int items[] = {0, 1, 2, 3, 7, 8};
    ASSERT_GE(lines.size(), 6 * 8);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(lines[k * 8], QString::number(1000 + 100 * k));
        EXPECT_TRUE(lines[k * 8 + 7].startsWith(u"<m%1@example.jp>"_s.arg(items[k])));
    }
    QString status;
    list->BuildStatusTextOfSelection(&status, false, true);
    EXPECT_EQ(status.count(u"\r\n"_s), 6);
    list->BuildStatusTextOfSelection(&status, false, false);
    EXPECT_EQ(status.count(u"\r\n"_s), 2) << "without the thread flag the heads alone";
}

TEST_F(ThreadRowsTest, ThreadCommandsRecordThemselvesThroughTheFramesOneRecorder)
{
    FakeFrameServices services;
    FrameServices* const previous = SetFrameServices(&services);
    const ScopedSetting<int> threadChange(EnableThreadChange, 0);
    AdminLockFlags unlocked;
    unlocked.threadEdit = 0;
    const ScopedSetting<AdminLockFlags> locks(AdminLocks, unlocked);
    SelectRows({0});
    list->OnThreadCommand(CRegList::ID_SELECT_THREAD);
    list->OnThreadCommand(CRegList::ID_THREAD_CHANGE_ON);
    SetFrameServices(previous);
    EXPECT_EQ(services.Calls(), (QStringList{u"record 513 34492"_s, u"record 512 34676"_s}));
    EXPECT_EQ(EnableThreadChange, 1);
    // With no services installed a record goes nowhere.
    COperationManeger::RecordOperation(kRecordListCommand, CRegList::ID_SELECT_THREAD);
}

TEST_F(ThreadRowsTest, ThreadCommandsAreDisabledAndDoNothingWithoutThreadDisplay)
{
    SelectRows({0});
    const ScopedSetting<int> off(ThreadViewFlag, 0);
    for (int id = CRegList::ID_OPEN_ALL_THREADS; id <= CRegList::ID_THREAD_LAST; ++id) {
        bool checked = true;
        EXPECT_FALSE(list->IsThreadCommandEnabled(id, &checked)) << id;
        EXPECT_TRUE(list->OnThreadCommand(id)) << id;
    }
    EXPECT_EQ(RowItems(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
}

TEST_F(ThreadRowsTest, ThreadCommandsMoveInsideTheThread)
{
    bool checked = false;
    SelectRows({2});
    EXPECT_TRUE(list->IsThreadCommandEnabled(CRegList::ID_THREAD_HEAD, &checked));
    EXPECT_FALSE(list->IsThreadCommandEnabled(CRegList::ID_OPEN_THREAD, &checked));
    list->OnThreadCommand(CRegList::ID_THREAD_LAST);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 3);
    list->OnThreadCommand(CRegList::ID_THREAD_HEAD);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    list->OnThreadCommand(CRegList::ID_SELECT_THREAD);
    EXPECT_EQ(list->GetSelectedCount(), 4);
    SelectRows({1});
    list->OnThreadCommand(CRegList::ID_CLOSE_THREAD);
    EXPECT_EQ(list->GetRowThreadState(0), CRegList::kClosedHeadRow);
    EXPECT_EQ(list->GetNextSelectedRow(-1), 0);
    EXPECT_TRUE(list->IsThreadCommandEnabled(CRegList::ID_IGNORE_THREAD_UNREAD, &checked));
    EXPECT_FALSE(checked);
    list->OnThreadCommand(CRegList::ID_IGNORE_THREAD_UNREAD);
    EXPECT_TRUE(list->IsThreadCommandEnabled(CRegList::ID_IGNORE_THREAD_UNREAD, &checked));
    EXPECT_TRUE(checked);
    list->OnThreadCommand(CRegList::ID_OPEN_THREAD);
    EXPECT_EQ(list->GetRowCount(), 8);
}

// 34498 on a selection whose focused row is already ignored clears the property on every selected
// row and on the replies a selected closed head hides.
TEST_F(ThreadRowsTest, IgnoreTogglesThePropertyOfTheSelectionAndTheHiddenReplies)
{
    const ScopedSetting<int> properties(EnThreadProperty, 1);
    list->CloseThread(0);  // rows A, B, C, D, D1
    SelectRows({1, 0});
    bool checked = true;
    EXPECT_TRUE(list->IsThreadCommandEnabled(CRegList::ID_IGNORE_THREAD, &checked));
    EXPECT_FALSE(checked);
    list->OnThreadCommand(CRegList::ID_IGNORE_THREAD);
    for (const int item : {0, 1, 2, 3, 4})
        EXPECT_EQ(list->Items()[item].threadState, kThreadPropertyIgnored) << item;
    EXPECT_EQ(list->Items()[7].threadState, 0);
    // The property is the second character of index line 7.
    const QStringList lines = ReadUtf16Le(GetIndexPath(inbox)).split(u"\r\n"_s);
    EXPECT_EQ(lines.at(6), u"01"_s);
    EXPECT_EQ(lines.at(8 * 7 + 6), u"00"_s);

    EXPECT_TRUE(list->IsThreadCommandEnabled(CRegList::ID_IGNORE_THREAD, &checked));
    EXPECT_TRUE(checked);
    list->OnThreadCommand(CRegList::ID_IGNORE_THREAD);
    for (const int item : {0, 1, 2, 3, 4})
        EXPECT_EQ(list->Items()[item].threadState, 0) << item;

    list->OnThreadCommand(CRegList::ID_WATCH_THREAD);
    EXPECT_EQ(list->Items()[2].threadState, kThreadPropertyWatched);
    EXPECT_EQ(list->GetFocusedThreadProperty(), kThreadPropertyWatched);
}

// A store appended a message to the shown folder and its notice has not reached the list yet: the
// property's rewrite of the ".hdx" keeps that message's record.
TEST_F(ThreadRowsTest, ThePropertyRewriteKeepsARecordAStoreAppendedMeanwhile)
{
    const ScopedSetting<int> properties(EnThreadProperty, 1);
    const TestMessage stored = Messages(1, kItems).front();
    {
        QFile index(GetIndexPath(inbox));
        ASSERT_TRUE(index.open(QIODevice::Append));
        index.write(Utf16(IndexRecord(stored)));
        QFile status(inbox);
        ASSERT_TRUE(status.open(QIODevice::Append));
        status.write(Utf16(StatusLine(stored)));
    }
    SelectRows({4});
    list->OnThreadCommand(CRegList::ID_WATCH_THREAD);
    const QString index = ReadUtf16Le(GetIndexPath(inbox));
    EXPECT_TRUE(index.endsWith(IndexRecord(stored)));
    EXPECT_EQ(index.split(u"\r\n"_s).size(), 8 * (kItems + 1) + 1);

    // The notice comes afterwards and the record reads back whole.
    list->AppendStoredMessage(inbox, StatusLine(stored), IndexRecord(stored), -1, QString(), QString(), -1);
    EXPECT_EQ(list->ItemCount(), kItems + 1);
    CRegList reread;
    EXPECT_EQ(RegListTestAccess::Show(reread, inbox), kItems + 1);
    EXPECT_EQ(reread.Items()[kItems].subject, stored.subject);
    EXPECT_EQ(reread.Items()[4].threadState, kThreadPropertyWatched);
}

}  // namespace

TEST_F(ThreadRowsTest, TheThreadEditingSwitchIsRefusedWhileTheAdministratorFixesIt)
{
    const ScopedSetting<int> viewing(ThreadViewing, 1);
    const ScopedSetting<int> editing(EnableThreadChange, 0);
    // Every fixed flag as the administration profile starts them: thread editing fixed.
    const ScopedSetting<AdminLockFlags> locks(AdminLocks, AdminLockFlags{});
    bool checked = true;
    EXPECT_FALSE(list->IsThreadCommandEnabled(CRegList::ID_THREAD_CHANGE_ON, &checked));
    EXPECT_TRUE(list->OnThreadCommand(CRegList::ID_THREAD_CHANGE_ON));
    EXPECT_EQ(EnableThreadChange, 0);
    ASSERT_EQ(modal.count(), 1);
    EXPECT_EQ(modal.texts().at(0), u"本コマンドは、管理者により使用が禁止されています。"_s);

    AdminLocks.threadEdit = 0;
    EXPECT_TRUE(list->IsThreadCommandEnabled(CRegList::ID_THREAD_CHANGE_ON, &checked));
    EXPECT_FALSE(checked);
    list->OnThreadCommand(CRegList::ID_THREAD_CHANGE_ON);
    EXPECT_EQ(EnableThreadChange, 1);
    EXPECT_TRUE(list->IsThreadCommandEnabled(CRegList::ID_THREAD_CHANGE_ON, &checked));
    EXPECT_TRUE(checked);
    list->OnThreadCommand(CRegList::ID_THREAD_CHANGE_OFF);
    EXPECT_EQ(EnableThreadChange, 0);
    EXPECT_EQ(modal.count(), 1);
}
