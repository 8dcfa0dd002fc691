/*
 * Checks how the folder tree lists accounts and folders from disk, in which order, and how its
 * items stay tied to a fixed table of slots. The tests write folders first and then call Open,
 * which fills the tree; folders added later need Rebuild or RefillAndExpand to show up. Levels
 * below the first are filled on expansion, so a folder deeper down is looked up after its parent
 * was expanded. Many tests end with ExpectSlotInvariants, which compares the whole model with the
 * slot table. Account order, display names and the account mode are global settings, which the
 * fixture puts back afterwards.
 */
#include "folder_tree_fixture.h"

#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/receive_services.h"
#include "views/list/list_neighbours.h"

using namespace folder_tree_test;

namespace {

using FolderTreeFilling = FolderTreeFixture;

TEST_F(FolderTreeFilling, AllAccountsModeShowsEveryAccountInOrderWithStandardFoldersFirst)
{
    // Names whose plain order would put them before the standard folders, one differing in case.
    MakeFolder(0, u"Beta"_s);
    // By character code "B" comes before "a", so finding alpha ahead of Beta shows that case is
    // ignored in the order.
    MakeFolder(0, u"alpha"_s);
    Open();
    EXPECT_EQ(Labels(nullptr), (QStringList{u"仕事"_s, u"個人"_s, u"趣味"_s}));
    HTREEITEM account = Child(nullptr, u"仕事"_s);
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(tree->IsItemExpanded(account));
    EXPECT_EQ(Labels(account), (QStringList{u"受信"_s, u"送信"_s, u"ごみ箱"_s, u"alpha"_s, u"Beta"_s, u"アーカイブ"_s,
                                            u"仕事"_s, u"空"_s}));
    // The sent folder shows its level at once: outbox before drafts, then the others.
    MakeFolder(0, u"送信/保管"_s);
    // Both folders are made after the tree was filled, hence the Rebuild. Item handles from before
    // it are not used again; the sent folder is looked up anew.
    MakeFolder(0, u"送信/保管/古い"_s);
    tree->Rebuild();
    HTREEITEM sent = Item(0, u"送信"_s);
    ASSERT_NE(sent, nullptr);
    // By character code "保管" would come first of the three, so the two standard folders are placed
    // ahead by rule.
    EXPECT_EQ(Labels(sent), (QStringList{u"待ち"_s, u"草稿"_s, u"保管"_s}));
    EXPECT_TRUE(tree->IsItemExpanded(sent));
    EXPECT_EQ(tree->OutboxItem(), Item(0, u"送信/待ち"_s));
    EXPECT_EQ(tree->DraftsItem(), Item(0, u"送信/草稿"_s));
    EXPECT_EQ(tree->InboxItem(), Item(0, u"受信"_s));
    EXPECT_EQ(tree->TrashItem(), Item(0, u"ごみ箱"_s));
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeFilling, AccountItemsFollowTheConfiguredOrder)
{
    // The short list leaves the other 46 entries at 0; the loop below fills them so that no
    // account is named twice. Index 2 is an unused account and is skipped, which gives accounts 3,
    // 0 and 1.
    SeamlessAccountArray = {3, 0, 1, 2};
    for (int i = 4; i < 50; ++i)
        SeamlessAccountArray[size_t(i)] = i;
    Open();
    EXPECT_EQ(Labels(nullptr), (QStringList{u"趣味"_s, u"仕事"_s, u"個人"_s}));
    // Only the active account is opened; the others show their level when first expanded.
    HTREEITEM other = Child(nullptr, u"個人"_s);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(tree->IsItemExpanded(other));
    tree->ExpandItem(other);
    EXPECT_EQ(Labels(other), (QStringList{u"受信"_s, u"送信"_s, u"ごみ箱"_s}));
    HTREEITEM otherSent = Item(1, u"送信"_s);
    ASSERT_NE(otherSent, nullptr);
    // Expanding the account also filled the level of its sent folder, without a separate
    // ExpandItem.
    EXPECT_EQ(Labels(otherSent), (QStringList{u"待ち"_s, u"草稿"_s}));
    // The active account's standard items stay the active account's.
    EXPECT_EQ(tree->OutboxItem(), Item(0, u"送信/待ち"_s));
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeFilling, SingleAccountModePutsTheActiveAccountFirstAndTheOthersByIndex)
{
    bSeamlessAccount = 0;
    TheAccountManager().SetDefaultAccountPaths(1);
    MakeFolder(1, u"旅行"_s);
    // Entry 0 names the inbox and entry 1 the sent folder. Sorted by label "A送信" would come first,
    // but the inbox keeps its place.
    DefaultAccountOptions.folderNames[0] = u"Zの受信箱"_s;  // display names do not move standard folders
    DefaultAccountOptions.folderNames[1] = u"A送信"_s;
    Open();
    // Account 1 is active and leads; 0 and 3 follow by index.
    EXPECT_EQ(Labels(nullptr), (QStringList{u"個人"_s, u"仕事"_s, u"趣味"_s}));
    HTREEITEM root = tree->TreeModel()->RootItem();
    EXPECT_TRUE(tree->IsItemExpanded(root));
    EXPECT_EQ(Labels(root), (QStringList{u"Zの受信箱"_s, u"A送信"_s, u"ごみ箱"_s, u"旅行"_s}));
    for (const QString& other : {u"仕事"_s, u"趣味"_s})
        EXPECT_EQ(Child(nullptr, other)->ChildCount(), 0) << other.toStdString();
    // Folder items carry a slot number as data. Account items start far above the slot range, so
    // one number tells the kinds apart.
    EXPECT_GE(Child(nullptr, u"仕事"_s)->data, CFolderTree::kFirstAccountItemData);
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeFilling, SubFoldersShowOnePlaceholderUntilTheFirstExpansion)
{
    Open();
    HTREEITEM work = Item(0, u"仕事"_s);
    ASSERT_NE(work, nullptr);
    // Two folders lie on disk but one child is present, enough to give the item an expand button.
    // The placeholder is a real folder item with its own slot, which is why the slot check also
    // holds for unopened folders.
    ASSERT_EQ(work->ChildCount(), 1);
    EXPECT_FALSE(work->expandedOnce);
    tree->ExpandItem(work);
    EXPECT_TRUE(work->expandedOnce);
    EXPECT_EQ(Labels(work), (QStringList{u"予定"_s, u"報告"_s}));
    // The next level again waits behind a placeholder.
    HTREEITEM plans = Item(0, u"仕事/予定"_s);
    ASSERT_NE(plans, nullptr);
    EXPECT_EQ(Labels(plans), (QStringList{u"来週"_s}));
    EXPECT_EQ(Item(0, u"仕事/報告"_s)->ChildCount(), 0);
    ExpectSlotInvariants(*tree);

    // A folder added later shows after collapsing and expanding only when refilled.
    MakeFolder(0, u"仕事/会議"_s);
    tree->collapse(tree->TreeModel()->IndexOf(work));
    tree->ExpandItem(work);
    // The level was already filled once, so expanding again does not read the disk and "会議" is
    // still absent.
    EXPECT_EQ(work->ChildCount(), 2);
    tree->RefillAndExpand(work, true, true);
    // The refill lists the disk again and sorts the new folder between the other two by character
    // code.
    EXPECT_EQ(Labels(work), (QStringList{u"予定"_s, u"会議"_s, u"報告"_s}));
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeFilling, AFolderWithAnEmptySubDirectoryHasNoExpandButton)
{
    Open();
    HTREEITEM empty = Item(0, u"空"_s);
    ASSERT_NE(empty, nullptr);
    // MakeFolder gives each folder a sub-directory, so this one has a directory with nothing in
    // it. What counts is a folder inside, not the directory.
    EXPECT_EQ(empty->ChildCount(), 0);
    EXPECT_FALSE(tree->TreeModel()->hasChildren(tree->TreeModel()->IndexOf(empty)));
    EXPECT_TRUE(tree->TreeModel()->hasChildren(tree->TreeModel()->IndexOf(Item(0, u"仕事"_s))));
}

TEST_F(FolderTreeFilling, RebuildsKeepSlotsAndItemsTied)
{
    Open();
    tree->ExpandItem(Item(0, u"仕事"_s));
    tree->ExpandItem(Child(nullptr, u"趣味"_s));
    ExpectSlotInvariants(*tree);
    // Kept as a number, because the item itself does not outlive the rebuilds.
    const qintptr firstData = tree->TreeModel()->RootItem()->data;
    // The fixture starts in mode 1, so each pass really switches the mode before rebuilding.
    for (int seamless : {0, 1, 0}) {
        bSeamlessAccount = seamless;
        tree->Rebuild();
        ExpectSlotInvariants(*tree);
        ASSERT_NE(tree->InboxItem(), nullptr);
        EXPECT_EQ(tree->InboxItem(), Item(0, u"受信"_s));
    }
    // Account item data only grows: an item of an earlier filling is never mistaken for a new one.
    EXPECT_GT(tree->TreeModel()->RootItem()->data, firstData);
}

TEST_F(FolderTreeFilling, DeletingItemsFreesTheirSlotsAndForgetsStandardItems)
{
    Open();
    HTREEITEM sent = Item(0, u"送信"_s);
    ASSERT_NE(tree->OutboxItem(), nullptr);
    // The sent item stays while its children go. The remembered outbox and drafts have to be
    // cleared with them, or they would point at deleted items.
    tree->DeleteChildItems(sent);
    EXPECT_EQ(tree->OutboxItem(), nullptr);
    EXPECT_EQ(tree->DraftsItem(), nullptr);
    EXPECT_EQ(tree->FindSlotOfPath(FolderPath(0, u"送信/待ち"_s)), -1);
    tree->DeleteItemAndSlot(Item(0, u"ごみ箱"_s));
    EXPECT_EQ(tree->TrashItem(), nullptr);
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeFilling, FoldersDifferingOnlyInCaseStayApart)
{
    // Needs a file system that tells upper from lower case; elsewhere both names would be one
    // folder.
    MakeFolder(0, u"Box"_s);
    MakeFolder(0, u"Box/a"_s);
    MakeFolder(0, u"box"_s);
    MakeFolder(0, u"box/b"_s);
    Open();
    HTREEITEM upper = Item(0, u"Box"_s);
    HTREEITEM lower = Item(0, u"box"_s);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    // The first three labels are the standard folders. Names equal but for case fall back to
    // character order, so "Box" comes first.
    EXPECT_EQ(Labels(Child(nullptr, u"仕事"_s)).mid(3, 2), (QStringList{u"Box"_s, u"box"_s}));

    // Neither folder was expanded; the paths are found because the placeholders hold slots.
    const int a = tree->FindSlotOfPath(FolderPath(0, u"Box/a"_s));
    const int b = tree->FindSlotOfPath(FolderPath(0, u"box/b"_s));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The slot numbers stay the same and their paths change: "Box/a" becomes "Crate/a", while
    // "box/b" is left alone because case counts.
    tree->RenameSlotPathsBelow(FolderPath(0, u"Box"_s), FolderPath(0, u"Crate"_s));
    EXPECT_EQ(tree->GetSlotPath(a), FolderPath(0, u"Crate/a"_s));
    EXPECT_EQ(tree->GetSlotPath(b), FolderPath(0, u"box/b"_s));

    EXPECT_TRUE(CFolderTree::IsPathInsideFolder(FolderPath(0, u"box/b"_s), FolderPath(0, u"box"_s)));
    EXPECT_FALSE(CFolderTree::IsPathInsideFolder(FolderPath(0, u"box/b"_s), FolderPath(0, u"Box"_s)));
    // "boxes" begins with "box" but is a sibling, so a plain prefix comparison is not enough. A
    // folder counts as inside itself, as the next line shows.
    EXPECT_FALSE(CFolderTree::IsPathInsideFolder(FolderPath(0, u"boxes"_s), FolderPath(0, u"box"_s)));
    EXPECT_TRUE(CFolderTree::IsPathInsideFolder(FolderPath(0, u"box"_s), FolderPath(0, u"box"_s)));
}

TEST_F(FolderTreeFilling, TheLevelStopsWhenEverySlotIsTakenAndTheTreeStaysUsable)
{
    // One folder more than there are slots, made without sub-directories. Four-digit numbers make
    // the order by name the order by number, so f0000 comes first.
    for (int i = 0; i < CFolderTree::kSlotCount + 1; ++i)
        MakeFolderFile(FolderPath(0, u"多数/f%1"_s.arg(i, 4, 10, QChar(u'0'))), 0, 0, false);
    MakeFolder(0, u"多数"_s);
    Open();
    // Opening takes one slot for the placeholder of "多数", so the limit is first reached by
    // expanding it.
    ASSERT_EQ(modal.count(), 0);
    HTREEITEM many = Item(0, u"多数"_s);
    ASSERT_NE(many, nullptr);
    tree->ExpandItem(many);

    ASSERT_EQ(modal.count(), 1);
    EXPECT_EQ(modal.texts().front(), StringTableText(FolderCountLimitStringId));
    EXPECT_EQ(modal.texts().front(),
              u"フォルダの個数が許容最大数を越えています。不要なフォルダを削除後、Korviを再起動してください。"
              u"再起動せずに、このまま使い続けると問題が発生する可能性があります。"_s);
    EXPECT_GT(many->ChildCount(), 1500);
    // The other folders of the tree hold slots too, so part of this level is left out.
    EXPECT_LT(many->ChildCount(), CFolderTree::kSlotCount + 1);
    EXPECT_NE(tree->FindSlotOfPath(FolderPath(0, u"多数/f0000"_s)), -1);
    ExpectSlotInvariants(*tree);

    // Full: the import folder is refused with a beep and nothing is made.
    EXPECT_EQ(tree->EnsureImportFolder(), 0);
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_FALSE(QFileInfo::exists(CFolderTree::MakeImportFolderPath()));
    // One folder fewer and it fits, sorted among the account's level.
    tree->DeleteItemAndSlot(many->Child(0));
    EXPECT_EQ(tree->EnsureImportFolder(), 1);
    EXPECT_TRUE(QFileInfo::exists(CFolderTree::MakeImportFolderPath()));
    EXPECT_NE(Item(0, u"インポート"_s), nullptr);
    // "アーカイブ" sorts before "インポート", so the first four labels are the same as without the new
    // folder.
    EXPECT_EQ(Labels(Child(nullptr, u"仕事"_s)).mid(0, 4),
              (QStringList{u"受信"_s, u"送信"_s, u"ごみ箱"_s, u"アーカイブ"_s}));
    ExpectSlotInvariants(*tree);
}

// The single-account root is listed once at a rebuild: a full account level warns once.
TEST_F(FolderTreeFilling, AFullAccountLevelWarnsOnceInTheSingleAccountMode)
{
    bSeamlessAccount = 0;
    // These alone would fill the table, and the account's standard and own folders come on top, so
    // the level cannot fit.
    for (int i = 0; i < CFolderTree::kSlotCount; ++i)
        MakeFolderFile(FolderPath(0, u"f%1"_s.arg(i, 4, 10, QChar(u'0'))), 0, 0, false);
    Open();
    EXPECT_EQ(modal.count(), 1);
    HTREEITEM root = tree->TreeModel()->RootItem();
    EXPECT_TRUE(tree->IsItemExpanded(root));
    // The root's level takes the slots before any deeper folder does, so its children use up the
    // whole table and the sent folder shows none.
    EXPECT_EQ(root->ChildCount(), CFolderTree::kSlotCount);
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeFilling, ServicesAnswerFromTheTree)
{
    DefaultAccountOptions.folderNames[6] = u"遠隔"_s;
    Open();
    EXPECT_EQ(tree->GetItemFolderPath(Child(nullptr, u"個人"_s), true), AccountFolder(1));
    // With true the result is the directory, with false the status file; an account has no status
    // file, so its path is empty.
    EXPECT_EQ(tree->GetItemFolderPath(Child(nullptr, u"個人"_s), false), QString());
    EXPECT_EQ(tree->GetItemFolderPath(Item(0, u"仕事"_s), true), AccountFolder(0) + u"仕事/"_s);
    EXPECT_EQ(tree->GetItemFolderPath(Item(0, u"仕事"_s), false), FolderPath(0, u"仕事"_s));
    // Asked by account index: 3 is the third item in the tree, and the unused index 2 gives null.
    EXPECT_EQ(tree->GetAccountRootItem(3), Child(nullptr, u"趣味"_s));
    EXPECT_EQ(tree->GetAccountRootItem(2), nullptr);
    // The active account's item does not count as top level here, though the other accounts' items
    // do.
    EXPECT_FALSE(tree->IsTopLevelItem(tree->TreeModel()->RootItem()));
    EXPECT_TRUE(tree->IsTopLevelItem(Child(nullptr, u"趣味"_s)));
    EXPECT_FALSE(tree->IsTopLevelItem(Item(0, u"仕事"_s)));
    EXPECT_EQ(CFolderTree::MakeRemoteFolderPath(), FolderPath(0, u"遠隔"_s));
    EXPECT_EQ(tree->EnsureRemoteFolder(), 1);
    EXPECT_EQ(tree->RemoteItem(), Item(0, u"遠隔"_s));
    // Two null items would also be equal, so the item is checked on its own.
    EXPECT_NE(tree->RemoteItem(), nullptr);

    TheAccountManager().SetReceiveTourAccount(1, true);
    TheAccountManager().SetReceiveTourAccount(3, true);
    TheAccountManager().SetReceiveTourAccount(0, false);
    int accounts[CFolderTree::kMaxAccounts] = {};
    // The result is the number of accounts written to the front of the array; account 0 was
    // switched off and does not appear.
    ASSERT_EQ(tree->GetTourAccountsInTreeOrder(accounts), 2);
    EXPECT_EQ(accounts[0], 1);
    EXPECT_EQ(accounts[1], 3);

    DefaultAccountOptions.folderNames[4] = u"くずかご"_s;
    // The name was changed after filling, so it reaches the existing item through this call,
    // without a rebuild. The inbox has no name set and keeps its folder's name.
    tree->ApplyStandardFolderNames();
    EXPECT_EQ(tree->TrashItem()->label, u"くずかご"_s);
    EXPECT_EQ(tree->InboxItem()->label, u"受信"_s);
}

TEST_F(FolderTreeFilling, TheTreeIsReachableWhileItExists)
{
    Open();
    EXPECT_EQ(TheFolderTree(), tree.get());
    // The receive code reaches the tree for its tour order and account items, and the list for
    // its unread marks.
    EXPECT_TRUE(InstalledReceiveServices().FolderTreeExists());
    TheAccountManager().SetReceiveTourAccount(3, true);
    int accounts[CFolderTree::kMaxAccounts] = {};
    EXPECT_EQ(InstalledReceiveServices().GetTourAccountsInTreeOrder(accounts),
              tree->GetTourAccountsInTreeOrder(accounts));
    EXPECT_TRUE(TheListNeighbours().TreeExists());
    // Ends the registration while the object still exists, so the services must not rely on its
    // deletion.
    tree->OnDestroy();
    EXPECT_EQ(TheFolderTree(), nullptr);
    EXPECT_FALSE(InstalledReceiveServices().FolderTreeExists());
    EXPECT_FALSE(TheListNeighbours().TreeExists());
    // The new tree is registered before the assignment deletes the old one, so the old tree's
    // destruction must not clear the new registration.
    tree = MakeTree();
    EXPECT_EQ(TheFolderTree(), tree.get());
    // Here OnDestroy is not called first; deleting the tree has to end the registration as well.
    tree.reset();
    EXPECT_EQ(TheFolderTree(), nullptr);
}

}  // namespace
