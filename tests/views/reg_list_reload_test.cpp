// Showing a folder: items from the list cache or the folder's files, the folder's base order,
// the large-folder warnings, the status repair and the operations that keep the shown list in
// step with the folder's files.

#include "reg_list_reload_fixture.h"

#include "foundation/message_box.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>

namespace {

using ReloadTest = ListFixture;

// Fills a folder's status and index files or the list cache with made-up messages, has the list
// load them with Reload, and compares rows, counters, flags, column titles and message boxes with
// expected values. Where an operation also writes, the status file is read back as text. Settings
// are plain globals assigned before Reload, which takes them in; the fixture's scoped members
// restore them afterwards. Operations on items need a Reload first, because they work on the items
// and rows it leaves in the list.
TEST_F(ReloadTest, ItemsComeFromTheCacheUntilTheFolderIsModified)
{
    const QString inbox = Folder(u"受信"_s);
    WriteFolder(inbox, Messages(3));
    // Files and cache disagree on purpose: three messages from 件名0 against two from 件名10, so both
    // the count and the first subject tell which source was used.
    Cache(inbox, Messages(2, 10));

    list->Reload(inbox, true);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->Items()[0].subject, u"件名10"_s);
    // The spare room is MlDeltaCount, which the fixture sets to 2000.
    EXPECT_EQ(list->Capacity(), 2 + 2000);

    // Marking the folder modified makes the cached records stale; the flag stays up until the next
    // reading Reload, which goes to the files.
    list->NoteFolderModified(inbox, true);
    EXPECT_TRUE(list->RefreshNeeded());
    list->Reload(inbox, true);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->Items()[0].subject, u"件名0"_s);
    EXPECT_FALSE(list->RefreshNeeded());

    // Without reading, the items in memory are shown again whatever the files hold now.
    WriteFolder(inbox, Messages(5));
    list->Reload(inbox, false);
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->GetRowCount(), 3);
    // Messages() makes unread messages, so the unread count equals the item count.
    EXPECT_EQ(list->UnreadCount(), 3);
}

TEST_F(ReloadTest, TheFolderBaseOrderChoosesThreadsAndNewestFirst)
{
    struct Case {
        const char* name;
        int threadViewing;
        int newItemOnTop;
        int saveListSortType;
        int baseOrder;
        int threads;
        int newestFirst;
    };
    // Base order 0 leaves the choice to the settings, 1 is newest first, 2 oldest first and 3
    // threads. The last case turns SaveListSortType off: base order 2 is then ignored and the
    // settings 1 and 1 come through as threads and newest first. Threads by base order raise the
    // newest-first flag even with NewItemOnTop at 0.
    const Case cases[] = {
        {"settings alone", 0, 1, 1, 0, 0, 1},       {"oldest first beats thread viewing", 1, 1, 1, 2, 0, 0},
        {"newest first", 1, 0, 1, 1, 0, 1},         {"threads", 0, 0, 1, 3, 1, 1},
        {"remembered order off", 1, 1, 0, 2, 1, 1},
    };
    const QString inbox = Folder(u"受信"_s);
    WriteFolder(inbox, Messages(4));
    for (const Case& c : cases) {
        ThreadViewing = c.threadViewing;
        NewItemOnTop = c.newItemOnTop;
        SaveListSortType = c.saveListSortType;
        // Must be on disk before Reload, which reads the base order from it.
        WriteFolderProperties(inbox, {.baseOrder = c.baseOrder});
        list->Reload(inbox, true);
        // ThreadViewing and NewItemOnTop are what the user asked for; the two flags are what
        // Reload decided for this folder.
        EXPECT_EQ(ThreadViewFlag, c.threads) << c.name;
        EXPECT_EQ(NewItemOnTopFlag, c.newestFirst) << c.name;
        // Threads put the oldest head first; otherwise the rows are in item order, newest first
        // when asked.
        EXPECT_EQ(RowSubject(0), c.newestFirst && c.threads == 0 ? u"件名3"_s : u"件名0"_s) << c.name;
        EXPECT_EQ(list->SortMarkerKey(), c.threads ? 9 : 0) << c.name;
    }
}

TEST_F(ReloadTest, ALargeFolderWarnsOncePerFolderChange)
{
    struct Case {
        const char* name;
        int items;
        quint32 lastOffset;
        int communicating;
        int expectedBox;  // 0: none
    };
    // WarningPercentForFolder is 20 in the fixture, so the first warning lies at 20 percent of
    // each hard limit: 10400 of 52000 items, and 20 * 3145728 = 62914560 of 314572800 bytes.
    // Exactly 10400 items is still quiet; the byte cases go one past their limit.
    const Case cases[] = {
        {"at the limit", 10400, 0, 0, 0},
        {"over the item limit", 10500, 0, 0, LargeFolderWarningStringId},
        {"over the hard item limit", 52001, 0, 0, FolderOverLimitWarningStringId},
        {"over the byte limit", 10, 20 * 3145728 + 1, 0, LargeFolderWarningStringId},
        {"over the hard byte limit", 10, 314572801, 0, FolderOverLimitWarningStringId},
        {"while communicating", 10500, 0, 1, 0},
    };
    const QString inbox = Folder(u"受信"_s);
    const QString small = Folder(u"small"_s);
    for (const Case& c : cases) {
        CommunicatingFlag = c.communicating;
        std::vector<TestMessage> messages = Messages(c.items);
        // The last record's offset stands for the folder's size, so ten records can look like 300
        // MB without a file of that size. The item cases set it to 0 to keep the byte limit out of
        // play.
        messages.back().offset = c.lastOffset;
        Cache(inbox, messages);
        // The recorder keeps the boxes of the whole test, so only those after this count belong to
        // the coming Reload.
        const int before = modal.count();
        list->Reload(inbox, true);
        const QStringList shown = modal.texts().mid(before);
        if (c.expectedBox != 0)
            EXPECT_EQ(shown, QStringList{StringTableText(c.expectedBox)}) << c.name;
        else
            EXPECT_TRUE(shown.isEmpty()) << c.name;
        // While communicating no box appears, yet the folder is noted as warned. That is why the
        // second Reload below stays quiet even though the flag is back to 0.
        EXPECT_EQ(list->SizeWarnedFolder(), c.expectedBox != 0 || c.communicating ? inbox : QString()) << c.name;

        // Reloading the folder on show does not warn again.
        CommunicatingFlag = 0;
        Cache(inbox, messages);
        list->Reload(inbox, true);
        EXPECT_EQ(modal.count(), before + shown.size()) << c.name;

        // Coming back from a small folder does.
        Cache(small, Messages(2));
        // Two messages are under both limits, which clears the noted folder, so the next case
        // starts unwarned.
        list->Reload(small, true);
        EXPECT_TRUE(list->SizeWarnedFolder().isEmpty()) << c.name;
    }
}

TEST_F(ReloadTest, SentFoldersTitleTheSenderColumnRecipient)
{
    struct Case {
        const char* name;
        const char16_t* folder;
        int showRecipient;
        int english;
        int title;
    };
    // Either the folder decides, 送信 itself or one below it, or the folder's own showRecipient
    // does, as in the last case, where the inbox gets the recipient title.
    const Case cases[] = {
        {"inbox", u"受信", 0, 0, SenderColumnStringId},
        {"inbox in English", u"受信", 0, 1, EnglishSenderColumnStringId},
        {"sent", u"送信", 0, 0, RecipientColumnStringId},
        {"sent in English", u"送信", 0, 1, EnglishRecipientColumnStringId},
        {"waiting", u"送信/待ち", 0, 0, RecipientColumnStringId},
        {"drafts", u"送信/草稿", 0, 0, RecipientColumnStringId},
        {"folder asks for recipients", u"受信", 1, 0, RecipientColumnStringId},
    };
    for (const Case& c : cases) {
        EngHeaderName = c.english;
        const QString folder = Folder(QString::fromUtf16(c.folder));
        WriteFolderProperties(folder, {.showRecipient = c.showRecipient});
        // No status or index file exists for these folders; the titles are set for an empty list
        // as well.
        list->Reload(folder, true);
        EXPECT_EQ(list->ListModel()->ColumnTitle(CRegList::kSenderColumn), StringTableText(c.title)) << c.name;
        // The date title follows the language alone, so the change to recipients must leave it as
        // it is.
        EXPECT_EQ(list->ListModel()->ColumnTitle(CRegList::kDateColumn),
                  StringTableText(c.english ? EnglishDateColumnStringId : DateColumnStringId))
            << c.name;
    }
}

TEST_F(ReloadTest, TheRepairAddsStatusLinesForWholeMessagesOnly)
{
    struct Case {
        const char* name;
        int indexLines;
        int answer;  // to the question, when it is asked
        int result;
        int addedLines;
    };
    // An index record takes 8 lines and a status record one. 40 lines are 5 messages against 3
    // status lines, so 2 are added; 24 lines match the 3 exactly; 41 do not divide by 8, so
    // nothing is asked or written. Result 0 means the question was put, whatever the answer, and 1
    // that it was not.
    const Case cases[] = {
        {"two messages missing", 40, IDYES, 0, 2},
        {"declined", 40, IDNO, 0, 0},
        {"a broken last record", 41, IDYES, 1, 0},
        {"in step", 24, IDYES, 1, 0},
    };
    const QString inbox = Folder(u"受信"_s);
    const QString status = StatusText(Messages(3));
    const QStringList indexLines = IndexText(Messages(5)).split(u"\r\n"_s);  // 40 lines and a last empty part
    for (const Case& c : cases) {
        // join() puts no line end after the last line, so it is added here; without it the record
        // would be cut short.
        QString index = indexLines.mid(0, std::min(c.indexLines, 40)).join(u"\r\n"_s) + u"\r\n"_s;
        if (c.indexLines > 40)
            index += u"stray\r\n"_s;
        // Written anew for each case, since an earlier repair has lengthened the status file.
        WriteFolder(inbox, status, index);
        list->Reload(inbox, true);
        const int before = modal.count();
        // An answer is queued only when a question is due, so none is left over for a later case.
        if (c.result == 0)
            modal.queueAnswer(c.answer);
        EXPECT_EQ(list->RepairStatusFile(inbox), c.result) << c.name;
        QString expected = status;
        // The same line StatusLine gives an unread message with mark 0.
        for (int i = 0; i < c.addedLines; ++i)
            expected += u"10000\r\n"_s;
        EXPECT_EQ(ReadUtf16Le(inbox), expected) << c.name;
        const QStringList asked = modal.texts().mid(before);
        if (c.result == 1) {
            EXPECT_TRUE(asked.isEmpty()) << c.name;
        } else {
            ASSERT_FALSE(asked.isEmpty()) << c.name;
            EXPECT_TRUE(asked.front().startsWith(inbox)) << c.name;
        }
        if (c.addedLines > 0) {
            EXPECT_EQ(asked.size(), 2) << c.name;
            EXPECT_EQ(asked.back(), StringTableText(StatusRepairDoneStringId)) << c.name;
            EXPECT_EQ(list->ItemCount(), 5) << c.name;  // the shown folder was read again
        }
    }
}

TEST_F(ReloadTest, AReplacingCopyTakesTheOldItemsRowAndThreadPlace)
{
    // Oldest first makes row and item numbers equal at the start, which the row checks below rely
    // on.
    NewItemOnTop = 0;
    const QString inbox = Folder(u"受信"_s);
    WriteFolder(inbox, Messages(6));
    list->Reload(inbox, true);
    MessageListRecord* old = list->MutableItem(5);
    old->replyState = 1 | CRegList::kThreadClosedBit;
    old->threadState = 2;
    old->threadDepth = 1;

    // Records() leaves the reply and thread fields alone, so the values found on the copy later
    // can only have come from item 5.
    std::vector<MessageListRecord> copies = Records(Messages(2, 20));
    int placed = 0;
    EXPECT_TRUE(list->ReplaceItemWithRecords(copies.data(), 2, &placed, 5));
    EXPECT_EQ(placed, 2);
    EXPECT_FALSE(list->IsValidItem(5));
    // Item 5 stays in the item array but is no longer valid; the copies are appended as items 6
    // and 7, and row 5 now points to 6.
    EXPECT_EQ(list->RowToItem(5), 6);
    const MessageListRecord& copy = list->Items()[6];
    EXPECT_EQ(copy.subject, u"件名20"_s);
    EXPECT_EQ(copy.replyState, 1 | CRegList::kThreadClosedBit);
    EXPECT_EQ(copy.threadState, 2);
    EXPECT_EQ(copy.threadDepth, 1);
    EXPECT_EQ(list->RowToItem(6), 7);  // the second record gets a new row at the end
    EXPECT_EQ(list->GetRowCount(), 7);
    // Six unread, less the replaced one, plus two copies.
    EXPECT_EQ(list->UnreadCount(), 7);
    EXPECT_EQ(ReadUtf16Le(inbox).mid(5 * 7, 7), u"00000\r\n"_s);  // the old copy is taken out
}

TEST_F(ReloadTest, RemovingByIdTakesOnlyMatchingItems)
{
    NewItemOnTop = 0;
    const QString inbox = Folder(u"受信"_s);
    WriteFolder(inbox, Messages(4));
    list->Reload(inbox, true);
    // The ids are given without the angle brackets that the stored ones have. Item 1 holds m1 and
    // goes; item 2 holds m2, which is not in the list of ids, and stays although its number was
    // given.
    list->RemoveFolderItems(inbox, {u"m1@example.jp"_s, u"m9@example.jp"_s}, {1, 2});
    EXPECT_FALSE(list->IsValidItem(1));
    EXPECT_TRUE(list->IsValidItem(2));
    EXPECT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->UnreadCount(), 3);
    EXPECT_EQ(RowSubject(1), u"件名2"_s);
}

TEST_F(ReloadTest, SelectingByIdComparesTheIdExactly)
{
    const QString inbox = Folder(u"受信"_s);
    std::vector<TestMessage> messages = Messages(3);
    messages[1].id = u"<Mixed.Case@Example.JP>"_s;
    WriteFolder(inbox, messages);
    list->Reload(inbox, true);

    // A difference in case alone is no match: the result is 0 and the selection stays empty.
    EXPECT_EQ(list->SelectItemWithId(1, 0, u"<mixed.case@example.jp>"_s), 0);
    EXPECT_EQ(list->GetSelectedCount(), 0);
    EXPECT_EQ(list->SelectItemWithId(1, 0, u"<Mixed.Case@Example.JP>"_s), 1);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->RowToItem(list->GetNextSelectedRow(-1)), 1);
    // Item 7 lies beyond the three loaded; that gives 0 as well.
    EXPECT_EQ(list->SelectItemWithId(7, 0, u"<m7@example.jp>"_s), 0);
}

TEST_F(ReloadTest, AnEmptyFolderShowsNoRowsAndForgetsTheWarning)
{
    const QString large = Folder(u"large"_s);
    // 10500 items are over the 10400 that the fixture's 20 percent allows, so there is a warning
    // to forget.
    Cache(large, Messages(10500));
    list->Reload(large, true);
    ASSERT_EQ(list->SizeWarnedFolder(), large);

    const QString inbox = Folder(u"受信"_s);
    // Nothing was written for this folder, so an absent file counts as an empty folder.
    list->Reload(inbox, true);
    EXPECT_TRUE(list->SizeWarnedFolder().isEmpty());
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(list->GetRowCount(), 0);
    // Zero is still written to the panes, padded to six and three characters, so the large
    // folder's numbers do not stay on show.
    EXPECT_EQ(Pane(MacroPaneId), u"     0"_s);
    EXPECT_EQ(Pane(ReadOnlyPaneId), u"  0"_s);
}

}  // namespace
