// Choosing a folder or an account in the folder tree: what the message list shows afterwards and
// how often it reloads, the keyboard delay, the refusal during an IMAP4 operation of the list, the
// account switch of the single-account mode, and opening a folder by path.

#include "folder_tree_fixture.h"

#include "foundation/busy_state.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"
#include "mail/folder_views.h"
#include "mail/list_cache.h"
#include "platform/window_timers.h"
#include "shell/main_frame.h"
#include "support/fake_clock.h"
#include "transport/worker_threads.h"
#include "views/list/list_neighbours.h"
#include "views/list/reg_list.h"
#include "reg_list_test_access.h"

#include <QCoreApplication>
#include <QTest>

#include <utility>
#include <vector>

namespace folder_tree_test {
namespace {

// What the tree tells the panes after it.
class RecordingTreeNeighbours : public TreeNeighbours {
public:
    void UpdateTabBarSelection() override { ++tabBarRefreshes; }
    void UpdateMailWindowTitle() override { ++titleRefreshes; }
    void RequestImapReread(int) override { ++imapRereads; }
    // This answer and the next are set by a test to play a running transfer or patrol; the other
    // methods only record.
    bool TransferRunning() override { return transferRunning; }
    bool PatrolOrOnline() override { return patrolOrOnline; }
    void DispatchPluginEvent(int account, int event) override { pluginEvents.emplace_back(account, event); }

    int tabBarRefreshes = 0;
    int titleRefreshes = 0;
    int imapRereads = 0;
    bool transferRunning = false;
    bool patrolOrOnline = false;
    std::vector<std::pair<int, int>> pluginEvents;
};

// Every reload of the list tells the reading view its folder once: the list of those is the list
// of reloads.
class ReloadRecorder : public ListNeighbours {
public:
    // An empty folder is recorded too. A list holding one empty string therefore means one reload
    // that showed no folder, while an empty list means no reload.
    void SetReadingViewFolder(const QString& folder) override { reloads.append(folder); }
    QStringList reloads;
};

// A status file's records, then an index record for each: what the list reads.
QString IndexText(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        // Records differ in their first number, the subject and the message id. For a count of 3
        // the first numbers are 0, 100 and 200.
        text += QString::number(i * 100) + u"\r\n100\r\nfrom@example.jp\r\nto@example.jp\r\n件名"_s + QString::number(i)
                + u"\r\n1700000000\r\n00\r\n<m"_s + QString::number(i) + u"@example.jp>\x01\x01\r\n"_s;
    }
    return text;
}

// Joins a real message list to the tree, with recorders in place of the neighbours of both. The
// tests drive the tree by call, key, mouse or fake clock and then compare what the recorders and
// the list hold.
class TreeSelection : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        FolderTreeFixture::SetUp();
        // Both recorders are in place before the list and the tree exist, so nothing these report
        // while starting up reaches the real panes. The previous neighbours are kept for TearDown.
        previousTree_ = SetTreeNeighbours(&treeNeighbours);
        previousList_ = SetListNeighbours(&listNeighbours);
        list = std::make_unique<CRegList>();
        ASSERT_EQ(list->OnCreate(), 0);
    }
    void TearDown() override
    {
        // The tree goes before the list it drives, and both go before the neighbours are put back,
        // so whatever they report while closing still finds the recorders.
        tree.reset();
        list.reset();
        SetListNeighbours(previousList_);
        SetTreeNeighbours(previousTree_);
        FolderTreeFixture::TearDown();
    }

    // Opens the tree (which shows the inbox) and forgets that first reload.
    void OpenTree()
    {
        Open();
        ASSERT_NE(tree->InboxItem(), nullptr);
        ASSERT_EQ(tree->SelectedItem(), tree->InboxItem());
        Forget();
    }
    // Clears what has been recorded. The answers transferRunning and patrolOrOnline stay as the
    // test set them, and so does the tab bar count.
    void Forget()
    {
        listNeighbours.reloads.clear();
        treeNeighbours.pluginEvents.clear();
        treeNeighbours.titleRefreshes = 0;
        treeNeighbours.imapRereads = 0;
    }
    void Press(Qt::Key key) { QTest::keyClick(tree.get(), key); }
    // Lets the fake clock run on and delivers what the tree's timers posted.
    void Wait(int milliseconds)
    {
        // The order matters: the clock has to move before a timer is due, and a due timer only
        // posts its message, which the last line delivers at once.
        clock.Advance(milliseconds);
        tree->Timers().FireDueTimers();
        QCoreApplication::sendPostedEvents(tree.get());
    }
    QStringList Reloads() const { return listNeighbours.reloads; }
    // The inbox with count messages.
    void FillInbox(int count)
    {
        const QString inbox = FolderPath(0, u"受信"_s);
        // The folder file and its index must agree on the count. Call this before OpenTree(),
        // which already loads the inbox into the list.
        MakeFolderFile(inbox, count, 0);
        QFile index(GetIndexPath(inbox));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(Utf16(IndexText(count)));
    }

    // The selection delay is on by default here, at 300 ms. Tests that expect a key to act at once
    // switch it off for themselves.
    const ScopedSetting<int> delay_{EnDelaySelchanged, 1};
    const ScopedSetting<int> delayMs_{DelaySelchangedMs, 300};
    const ScopedSetting<int> offHtml_{OffHtmlOnThisAction, 0};
    const ScopedSetting<int> scrollTop_{ScrollToTopPosition, 1};
    // With these two values even the three messages of the small inbox are kept in the list cache,
    // which one test looks up.
    const ScopedSetting<int> cacheCount_{ListCacheCount, 200000};
    const ScopedSetting<int> leastCache_{LeastCacheCount, 1};
    // The three flags are shared by the whole program. They start at 0 and get their former values
    // back, so a test that sets one cannot block the next.
    const ScopedSetting<std::atomic<int>> imapOperation_{ListImapOperationFlag, 0};
    const ScopedSetting<std::atomic<int>> listOperation_{ListOperationFlag, 0};
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch, 0};
    FakeClock clock;
    RecordingTreeNeighbours treeNeighbours;
    ReloadRecorder listNeighbours;
    TreeNeighbours* previousTree_ = nullptr;
    ListNeighbours* previousList_ = nullptr;
    std::unique_ptr<CRegList> list;
};

TEST_F(TreeSelection, AFolderSwitchReloadsTheListOnceInBothModes)
{
    for (const int seamless : {1, 0}) {
        SCOPED_TRACE(seamless);
        // The mode is set before the tree is built, and the tree is destroyed at the end of each
        // pass so that the next one starts afresh in the other mode.
        bSeamlessAccount = seamless;
        OpenTree();
        HTREEITEM archive = Item(0, u"アーカイブ"_s);
        ASSERT_NE(archive, nullptr);

        // Nothing waits here although the keyboard delay is on: a selection made by call shows the
        // folder immediately.
        EXPECT_TRUE(tree->SelectItem(archive));

        EXPECT_EQ(tree->SelectedItem(), archive);
        EXPECT_EQ(Reloads(), QStringList{FolderPath(0, u"アーカイブ"_s)});
        EXPECT_EQ(list->GetFolderPath(), FolderPath(0, u"アーカイブ"_s));
        using Event = std::pair<int, int>;
        EXPECT_EQ(treeNeighbours.pluginEvents, (std::vector<Event>{{0, CFolderTree::kPluginEventFolderSelected}}));
        EXPECT_EQ(treeNeighbours.titleRefreshes, 1);
        EXPECT_EQ(treeNeighbours.imapRereads, 1);
        // The busy flag covers the change only.
        EXPECT_EQ(ListOperationFlag, 0);

        // Selecting it again is no change; a service selecting the inbox shows it once.
        EXPECT_TRUE(tree->SelectItem(archive));
        // Two entries after three selections: archive, archive again, inbox. The repeated one adds
        // none.
        tree->SelectInboxItem();
        EXPECT_EQ(Reloads(), (QStringList{FolderPath(0, u"アーカイブ"_s), FolderPath(0, u"受信"_s)}));
        tree.reset();
    }
}

// The folder files ask the mail window for the selected folder and a folder's parent; the tree answers.
TEST_F(TreeSelection, TheStoreLearnsTheSelectedFolderAndParentsFromTheTree)
{
    OpenTree();
    FolderViews* views = GetFolderViews();
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->SelectedFolderPath(), FolderPath(0, u"受信"_s));
    ASSERT_EQ(tree->SelectFolderByPath(FolderPath(0, u"仕事/報告"_s), true), 1);
    EXPECT_EQ(views->SelectedFolderPath(), FolderPath(0, u"仕事/報告"_s));
    // The answer for a nested folder is its parent's path. A folder directly below the account has
    // no parent folder, so it gets an empty string and not the account.
    EXPECT_EQ(views->ParentFolderPath(FolderPath(0, u"仕事/報告"_s)), FolderPath(0, u"仕事"_s));
    EXPECT_EQ(views->ParentFolderPath(FolderPath(0, u"仕事"_s)), QString());
    // The views object is asked once more after the tree has gone. It must stay usable then and
    // answer with an empty path, not with the last selection.
    tree.reset();
    EXPECT_EQ(views->SelectedFolderPath(), QString());
}

TEST_F(TreeSelection, LeavingTheShownFolderWritesItsStatusAndKeepsItsItemsInTheListCache)
{
    const QString inbox = FolderPath(0, u"受信"_s);
    ASSERT_NO_FATAL_FAILURE(FillInbox(3));
    OpenTree();
    ASSERT_EQ(list->GetFolderPath(), inbox);
    ASSERT_EQ(list->ItemCount(), 3);
    // Marking a message only makes the status dirty in memory. Leaving the folder is what writes
    // it, so the file is read after the selection has changed.
    RegListTestAccess::MarkRead(*list, 1);
    ASSERT_TRUE(list->StatusDirty());

    ASSERT_TRUE(tree->SelectItem(Item(0, u"アーカイブ"_s)));

    QFile status(inbox);
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray bytes = status.readAll();
    // The second record's read flag: character 1 of the second seven-character line.
    ASSERT_GE(bytes.size(), 7 * 2 * 2);
    // The text is UTF-16, two bytes to a character: (7 + 1) * 2 = 16 is the low byte of character
    // 1 in the second line. Both lines together take 7 * 2 * 2 = 28 bytes, the least size asked
    // for above.
    EXPECT_EQ(bytes.at((7 + 1) * 2), '1');
    // The items stay in the cache under the inbox's path while the list itself already shows the
    // archive.
    EXPECT_EQ(list->ListCache()->GetCachedItemCount(inbox), 3);
}

TEST_F(TreeSelection, NothingMovesWhileTheListRunsAnImapOperation)
{
    // Without the delay a key press would reload at once, so a missing reload can only come from
    // the refusal and not from a timer still waiting.
    const ScopedSetting<int> noDelay(EnDelaySelchanged, 0);
    OpenTree();
    ListImapOperationFlag = 1;

    // Three ways in are refused alike: by call (false), by key, and by path (0).
    EXPECT_FALSE(tree->SelectItem(Item(0, u"アーカイブ"_s)));
    Press(Qt::Key_Down);
    EXPECT_EQ(tree->SelectFolderByPath(FolderPath(0, u"ごみ箱"_s), true), 0);

    EXPECT_EQ(tree->SelectedItem(), tree->InboxItem());
    EXPECT_TRUE(Reloads().isEmpty());

    ListImapOperationFlag = 0;
    // The same key works once the flag is down, which shows that the earlier press failed because
    // of the flag alone.
    Press(Qt::Key_Down);
    EXPECT_NE(tree->SelectedItem(), tree->InboxItem());
    EXPECT_EQ(Reloads().size(), 1);
}

TEST_F(TreeSelection, AClickGoesTheSameWay)
{
    OpenTree();
    tree->show();
    // The click needs real coordinates, so the window has to be on screen before the item's
    // rectangle is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    const HTREEITEM trash = Item(0, u"ごみ箱"_s);
    const QPoint point = tree->visualRect(tree->TreeModel()->IndexOf(trash)).center();
    ListImapOperationFlag = 1;

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(tree->SelectedItem(), tree->InboxItem());
    // Qt keeps a selection of its own beside the tree's. After a refused click both must still
    // name the inbox, or the highlight would sit on a folder that the list does not show.
    EXPECT_EQ(tree->selectionModel()->selectedIndexes(),
              QModelIndexList{tree->TreeModel()->IndexOf(tree->InboxItem())});
    EXPECT_TRUE(Reloads().isEmpty());

    ListImapOperationFlag = 0;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(tree->SelectedItem(), trash);
    EXPECT_EQ(tree->selectionModel()->selectedIndexes(), QModelIndexList{tree->TreeModel()->IndexOf(trash)});
    // The reload is there without any Wait(), since the delay applies to the keyboard and not to
    // the mouse.
    EXPECT_EQ(Reloads(), QStringList{PathOf(trash)});
}

TEST_F(TreeSelection, ArrowingThroughTenFoldersShowsOnlyTheLastAPauseAfterTheLastPress)
{
    for (int i = 0; i < 10; ++i)
        MakeFolder(0, u"f%1"_s.arg(i));
    OpenTree();

    for (int press = 0; press < 10; ++press) {
        // Each press comes 250 ms after the one before, inside the 300 ms delay, and starts the
        // delay again. That is why nothing is shown during 2.5 seconds of arrowing.
        Press(Qt::Key_Down);
        Wait(250);
    }
    const HTREEITEM last = tree->SelectedItem();
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last, tree->InboxItem());
    EXPECT_TRUE(Reloads().isEmpty());

    // The loop's last Wait gave 250 ms; 49 more make 299 and nothing happens, and the next
    // millisecond reaches 300.
    Wait(49);  // 299 ms after the last press
    EXPECT_TRUE(Reloads().isEmpty());
    Wait(1);
    EXPECT_EQ(Reloads(), QStringList{PathOf(last)});
    // A folder shown after the delay sends no plugin event, unlike one selected by call, but the
    // title is still refreshed, and only once.
    EXPECT_TRUE(treeNeighbours.pluginEvents.empty());
    EXPECT_EQ(treeNeighbours.titleRefreshes, 1);
    EXPECT_FALSE(tree->Timers().IsTimerRunning(CFolderTree::kSelectionDelayTimer));

    // The timer fires once and stops, so more time brings no second reload.
    Wait(1000);
    EXPECT_EQ(Reloads().size(), 1);
}

TEST_F(TreeSelection, TheKeyboardAloneMovesOpensAndCloses)
{
    const ScopedSetting<int> noDelay(EnDelaySelchanged, 0);
    OpenTree();
    ASSERT_TRUE(tree->SelectItem(Item(0, u"仕事"_s)));
    Forget();
    const HTREEITEM work = tree->SelectedItem();
    ASSERT_FALSE(tree->IsItemExpanded(work));

    // Right opens the folder without moving the selection, so the list has nothing new to show.
    Press(Qt::Key_Right);
    EXPECT_TRUE(tree->IsItemExpanded(work));
    // The first opening fills the level: both sub-folders.
    EXPECT_EQ(Labels(Item(0, u"仕事"_s)), (QStringList{u"予定"_s, u"報告"_s}));
    EXPECT_TRUE(Reloads().isEmpty());

    Press(Qt::Key_Down);
    EXPECT_EQ(tree->SelectedItem(), Item(0, u"仕事/予定"_s));
    EXPECT_EQ(Reloads(), QStringList{FolderPath(0, u"仕事/予定"_s)});

    Press(Qt::Key_Left);  // a closed folder: up to its parent
    EXPECT_EQ(tree->SelectedItem(), Item(0, u"仕事"_s));
    Press(Qt::Key_Left);  // an open one closes
    EXPECT_FALSE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
    Press(Qt::Key_Plus);
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
    Press(Qt::Key_Minus);
    EXPECT_FALSE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
    // Six presses, two reloads: only Down and the first Left moved the selection. Opening and
    // closing never touch the list.
    EXPECT_EQ(Reloads(), (QStringList{FolderPath(0, u"仕事/予定"_s), FolderPath(0, u"仕事"_s)}));
}

TEST_F(TreeSelection, ChoosingAnotherAccountInTheSingleAccountModeMakesItActiveAndShowsItsInbox)
{
    bSeamlessAccount = 0;
    OpenTree();
    HTREEITEM other = Child(nullptr, AccountName(3));
    ASSERT_NE(other, nullptr);

    // Here the choice changes the whole tree: account 3 becomes the root, and the selection ends
    // on its inbox instead of on the item that was chosen. The checks therefore ask the tree for
    // its items again.
    ASSERT_TRUE(tree->SelectItem(other));

    EXPECT_EQ(CurrentAccountIndex, 3);
    EXPECT_EQ(tree->TreeModel()->RootItem()->label, AccountName(3));
    ASSERT_NE(tree->InboxItem(), nullptr);
    EXPECT_EQ(PathOf(tree->InboxItem()), FolderPath(3, u"受信"_s));
    EXPECT_EQ(tree->SelectedItem(), tree->InboxItem());
    // One reload, for the new inbox only; the switch shows neither an empty list nor the old
    // folder on the way.
    EXPECT_EQ(Reloads(), QStringList{FolderPath(3, u"受信"_s)});
    EXPECT_EQ(treeNeighbours.pluginEvents.size(), 1u);
    ExpectSlotInvariants(*tree);

    // Back by index, as the other panes ask for it.
    Forget();
    EXPECT_EQ(tree->SelectAccountRoot(0), 1);
    EXPECT_EQ(CurrentAccountIndex, 0);
    EXPECT_EQ(Reloads(), QStringList{FolderPath(0, u"受信"_s)});
    EXPECT_EQ(tree->SelectAccountRoot(2), 0);  // no such account
    // Asking for the account that is already the root succeeds without a reload, so the count
    // below is still 1 after three calls.
    EXPECT_EQ(tree->SelectAccountRoot(0), 1);  // already the root
    EXPECT_EQ(Reloads().size(), 1);
}

TEST_F(TreeSelection, AnAccountSwitchWaitsForAPatrolToEnd)
{
    bSeamlessAccount = 0;
    OpenTree();
    treeNeighbours.patrolOrOnline = true;

    // The result is true even though the account does not change. Only the beep and the unchanged
    // root tell that the switch was refused.
    ASSERT_TRUE(tree->SelectItem(Child(nullptr, AccountName(1))));

    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_EQ(CurrentAccountIndex, 0);
    EXPECT_EQ(tree->TreeModel()->RootItem()->label, AccountName(0));
    EXPECT_TRUE(Reloads().isEmpty());
}

TEST_F(TreeSelection, InTheAllAccountsModeAFolderOfAnotherAccountMakesThatAccountActive)
{
    OpenTree();
    HTREEITEM trash = Item(1, u"ごみ箱"_s);
    ASSERT_NE(trash, nullptr);

    ASSERT_TRUE(tree->SelectItem(trash));

    EXPECT_EQ(CurrentAccountIndex, 1);
    // The tree's standard folder items follow the active account: TrashItem() now gives the one of
    // account 1.
    EXPECT_EQ(tree->TrashItem(), trash);
    EXPECT_EQ(Reloads(), QStringList{FolderPath(1, u"ごみ箱"_s)});

    // By index: the account item is chosen and the list shows no folder.
    Forget();
    EXPECT_EQ(tree->SelectAccountRoot(3), 1);
    EXPECT_EQ(CurrentAccountIndex, 3);
    // In this mode the account's own item stays selected, whereas the single-account mode goes on
    // to the inbox.
    EXPECT_EQ(tree->SelectedItem(), tree->GetAccountRootItem(3));
    EXPECT_EQ(Reloads(), QStringList{QString()});
    EXPECT_EQ(list->GetFolderPath(), QString());
}

// An account's item shows no folder, in both modes: the list lets go of the folder shown before
// (empty, its path too), so that what acts on the list's folder, the IMAP4 reread first, acts on
// the account instead.
TEST_F(TreeSelection, AnAccountItemShowsNoFolderInBothModes)
{
    for (const int seamless : {1, 0}) {
        SCOPED_TRACE(seamless);
        bSeamlessAccount = seamless;
        // Written anew in each pass, before the tree opens and reads it.
        ASSERT_NO_FATAL_FAILURE(FillInbox(3));
        OpenTree();
        ASSERT_EQ(list->GetRowCount(), 3);
        Forget();

        ASSERT_TRUE(tree->SelectItem(tree->GetAccountRootItem(0)));

        EXPECT_EQ(Reloads(), QStringList{QString()});
        EXPECT_EQ(list->GetFolderPath(), QString());
        EXPECT_EQ(list->GetRowCount(), 0);
        // The reread is still asked for although no folder is shown, because it then concerns the
        // account.
        EXPECT_EQ(treeNeighbours.imapRereads, 1);
        // Back on a folder, the list shows it again.
        tree->SelectInboxItem();
        EXPECT_EQ(list->GetFolderPath(), FolderPath(0, u"受信"_s));
        EXPECT_EQ(list->GetRowCount(), 3);
        tree.reset();
    }
}

TEST_F(TreeSelection, SelectFolderByPathOpensTheWayAndSelectsOnlyWhenAsked)
{
    OpenTree();
    const QString nextWeek = FolderPath(0, u"仕事/予定/来週"_s);

    // With false the ancestors are opened but the selection and the list stay where they were; the
    // folder itself only has to exist.
    EXPECT_EQ(tree->SelectFolderByPath(nextWeek, false), 1);
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事/予定"_s)));
    EXPECT_NE(Item(0, u"仕事/予定/来週"_s), nullptr);
    EXPECT_EQ(tree->SelectedItem(), tree->InboxItem());
    EXPECT_TRUE(Reloads().isEmpty());

    EXPECT_EQ(tree->SelectFolderByPath(nextWeek, true), 1);
    EXPECT_EQ(tree->SelectedItem(), Item(0, u"仕事/予定/来週"_s));
    EXPECT_EQ(Reloads(), QStringList{nextWeek});
    EXPECT_EQ(tree->SelectFolderByPath(nextWeek, true), 1);  // already selected
    EXPECT_EQ(Reloads().size(), 1);

    // A missing level: 0, and what was opened stays open.
    tree->collapse(tree->TreeModel()->IndexOf(Item(0, u"仕事/予定"_s)));
    // 仕事 is found and 無い is not, so the walk ends there with 0 and neither selection nor list has
    // moved.
    EXPECT_EQ(tree->SelectFolderByPath(FolderPath(0, u"仕事/無い/何か"_s), true), 0);
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
    EXPECT_EQ(tree->SelectedItem(), Item(0, u"仕事/予定/来週"_s));
    EXPECT_EQ(Reloads().size(), 1);
}

TEST_F(TreeSelection, SelectFolderByPathInTheSingleAccountModeStaysInTheActiveAccount)
{
    bSeamlessAccount = 0;
    OpenTree();

    // A path of another account is refused with and without selecting: this call never switches
    // accounts in this mode.
    EXPECT_EQ(tree->SelectFolderByPath(FolderPath(1, u"ごみ箱"_s), true), 0);
    EXPECT_EQ(tree->SelectFolderByPath(FolderPath(1, u"ごみ箱"_s), false), 0);
    EXPECT_EQ(CurrentAccountIndex, 0);
    EXPECT_EQ(tree->TreeModel()->RootItem()->label, AccountName(0));
    EXPECT_TRUE(Reloads().isEmpty());

    EXPECT_EQ(tree->SelectFolderByPath(FolderPath(0, u"仕事/報告"_s), true), 1);
    EXPECT_EQ(Reloads(), QStringList{FolderPath(0, u"仕事/報告"_s)});
}

// A folder nested depth levels deep opens its ancestors only as far as the chain of 30 entries
// reaches: with 30 ancestors the last of them stays closed.
TEST_F(TreeSelection, TheWayToAFolderIsThirtyEntriesLong)
{
    struct Case {
        int depth;
        bool lastAncestorOpen;
    };
    // At depth 30 the chain holds 29 ancestors and the folder itself, so the last ancestor is
    // opened. At depth 31 it is full after 30 ancestors; the 30th takes the folder's place at the
    // end and stays closed, yet the result is still 1.
    for (const Case c : {Case{30, true}, Case{31, false}}) {
        SCOPED_TRACE(c.depth);
        QString relative = u"深"_s;
        QStringList levels{relative};
        for (int level = 2; level <= c.depth; ++level) {
            relative += u"/d%1"_s.arg(level);
            levels.append(relative);
        }
        // From the outermost level inwards, so that each folder's parent is there before it.
        for (const QString& level : levels)
            MakeFolder(0, level);
        OpenTree();

        EXPECT_EQ(tree->SelectFolderByPath(FolderPath(0, relative), false), 1);
        // Covers the ancestors before the last one: indexes 0 to 27 for depth 30, 0 to 28 for
        // depth 31. The last, at depth - 2, is checked separately.
        for (int level = 0; level + 2 < c.depth; ++level)
            EXPECT_TRUE(tree->IsItemExpanded(Item(0, levels[level]))) << level;
        EXPECT_EQ(tree->IsItemExpanded(Item(0, levels[c.depth - 2])), c.lastAncestorOpen);
        tree.reset();
        // A folder is a file with a directory of the same name beside it for its sub-folders. Both
        // have to go, or the next pass would start with the old chain.
        QDir(AccountFolder(0) + u"深"_s).removeRecursively();
        QFile::remove(FolderPath(0, u"深"_s));
    }
}

TEST(FolderTreeSplitFolderPath, GivesTheAncestorsThenThePathItself)
{
    const ScopedSetting<DataFolderPaths> folders(DataFolders);
    // The split works on the text of the path against this folder, so none of the paths below has
    // to exist on disk.
    DataFolders.accountFolder = u"/data/Account/"_s;
    const QString account = u"/data/Account/Account2/"_s;
    struct Case {
        const char* name;
        QString path;
        int max;
        QStringList expected;
    };
    // The chain starts below the account's own folder, and each ancestor is given as its .ctx
    // file. A maximum cuts from the inner end: a/b/c with 2 gives a and a/b. A path that is not
    // below an account gives none.
    const Case cases[] = {
        {"outbox", account + u"送信/待ち.ctx"_s, 30, {account + u"送信.ctx"_s, account + u"送信/待ち.ctx"_s}},
        {"top folder", account + u"受信.ctx"_s, 30, {account + u"受信.ctx"_s}},
        {"cut at max", account + u"a/b/c.ctx"_s, 2, {account + u"a.ctx"_s, account + u"a/b.ctx"_s}},
        {"max 0", account + u"受信.ctx"_s, 0, {}},
        {"the accounts folder", u"/data/Account/"_s, 30, {}},
        {"outside the data folder", u"/elsewhere/Account2/受信.ctx"_s, 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with an old entry to show that the list is replaced, also where the result is 0.
        QStringList out{u"stale"_s};
        EXPECT_EQ(CFolderTree::SplitFolderPath(c.path, &out, c.max), c.expected.size());
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
}  // namespace folder_tree_test
