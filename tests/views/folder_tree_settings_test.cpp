// The folder-tree settings page's exchange with the tree: what it is shown, and what applying it
// changes (a rebuild for a new mode or account order, refused with a beep during a transfer).

#include "folder_tree_fixture.h"

namespace folder_tree_test {
namespace {

// Answers only whether a transfer is running; that is what decides if a new mode or order may be
// applied.
class TransferNeighbours : public TreeNeighbours {
public:
    bool TransferRunning() override { return transferRunning; }
    bool transferRunning = false;
};

class TreeSettings : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        FolderTreeFixture::SetUp();
        previous_ = SetTreeNeighbours(&neighbours);
        // Starts from the plain order, position i holding account i, so that a test can describe
        // its own order by the few positions it changes.
        SeamlessAccountArray = {};
        for (int i = 0; i < 50; ++i)
            SeamlessAccountArray[size_t(i)] = i;
    }
    void TearDown() override
    {
        tree.reset();
        SetTreeNeighbours(previous_);
        FolderTreeFixture::TearDown();
    }
    // The page as the tree fills it.
    void Read()
    {
        // The block, the count and the order are filled here and handed back by Apply(). A test
        // plays the user by changing them in between.
        orderCount = 0;
        tree->GetTreeSettings(&block, &orderCount, order);
    }
    void Apply() { tree->ApplyTreeSettings(block, orderCount, order); }

    const ScopedSetting<int> hideLines_{HideLeftLinkLines, 0};
    const ScopedSetting<int> dragDrop_{EnableFolderDragDrop, 1};
    const ScopedSetting<int> unreadCount_{DispFolderUnreadCount, 0};
    const ScopedSetting<int> unreadIconToSave_{UseUnreadIconToSave, 1};
    const ScopedSetting<int> treeBold_{EnTreeBold, 0};
    TransferNeighbours neighbours;
    TreeNeighbours* previous_ = nullptr;
    FolderTreeSettingsBlock block;
    int orderCount = 0;
    int order[50] = {};
};

TEST_F(TreeSettings, ThePageShowsTheSettingsAndTheUsedAccountsInOrder)
{
    DefaultAccountOptions.openFolderKind = 2;
    DefaultAccountOptions.chosenFolder = u"仕事"_s;
    // Swaps accounts 0 and 3, so the array begins 3, 1, 2, 0. Number 2 is not in use and is left
    // out of what the page gets: 3, 1, 0.
    SeamlessAccountArray[0] = 3;
    SeamlessAccountArray[3] = 0;
    Open();

    Read();

    EXPECT_EQ(block.openStateMode, 2);
    EXPECT_EQ(block.customOpenState, u"仕事"_s);
    EXPECT_EQ(block.seamlessAccount, 1);
    EXPECT_EQ(block.enableFolderDragDrop, 1);
    EXPECT_EQ(block.useUnreadIcon, 1);
    ASSERT_EQ(orderCount, 3);
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{3, 1, 0}));

    // Giving the page back unchanged changes nothing.
    const HTREEITEM root = tree->TreeModel()->RootItem();
    Apply();
    EXPECT_EQ(tree->TreeModel()->RootItem(), root);
}

TEST_F(TreeSettings, ANewModeRebuildsTheTree)
{
    bSeamlessAccount = 0;
    Open();
    ASSERT_EQ(tree->TreeModel()->RootItem()->ChildCount() > 0, true);
    // In the single-account mode only the root has folders below it; the other accounts are bare
    // items.
    ASSERT_EQ(tree->TreeModel()->TopLevelItem(1)->ChildCount(), 0);
    Read();

    block.seamlessAccount = 1;
    Apply();

    EXPECT_EQ(bSeamlessAccount, 1);
    // Kept across the second Apply() below: a rebuild replaces the items but not the model.
    FolderTreeModel* model = tree->TreeModel();
    ASSERT_EQ(model->TopLevelCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(model->TopLevelItem(i)->ChildCount(), 0) << i;
    EXPECT_EQ(tree->SelectedItem(), model->RootItem());
    ExpectSlotInvariants(*tree);

    // And back: the other accounts lose their folders.
    Read();
    block.seamlessAccount = 0;
    Apply();
    EXPECT_EQ(bSeamlessAccount, 0);
    EXPECT_EQ(model->TopLevelItem(1)->ChildCount(), 0);
    ExpectSlotInvariants(*tree);
}

TEST_F(TreeSettings, ANewAccountOrderRebuildsInThatOrder)
{
    Open();
    Read();
    order[0] = 3;
    order[1] = 0;
    order[2] = 1;

    Apply();

    EXPECT_EQ(Labels(nullptr), (QStringList{AccountName(3), AccountName(0), AccountName(1)}));
    // The page's three accounts come first, the unused 2 follows, and from 4 on the positions are
    // as before. No account is lost or doubled.
    EXPECT_EQ((std::vector<int>(SeamlessAccountArray.begin(), SeamlessAccountArray.begin() + 5)),
              (std::vector<int>{3, 0, 1, 2, 4}));
    ExpectSlotInvariants(*tree);
}

TEST_F(TreeSettings, ModeAndOrderStayWhileATransferRuns)
{
    bSeamlessAccount = 0;
    Open();
    const HTREEITEM root = tree->TreeModel()->RootItem();
    Read();
    block.seamlessAccount = 1;
    block.hideLeftLinkLines = 1;
    // The page now asks for 3, 1, 0 as well as for the other mode. Both are refused together, with
    // a single beep.
    order[0] = 3;
    order[2] = 0;
    neighbours.transferRunning = true;

    Apply();

    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_EQ(bSeamlessAccount, 0);
    EXPECT_EQ(SeamlessAccountArray[0], 0);
    EXPECT_EQ(tree->TreeModel()->RootItem(), root);
    // The rest of the page applies.
    EXPECT_EQ(HideLeftLinkLines, 1);
    // The line setting needs no rebuild, so it takes effect in the view even during the transfer.
    EXPECT_FALSE(tree->rootIsDecorated());
}

TEST_F(TreeSettings, TheRestingMarkRedrawsTheOutbox)
{
    MakeFolder(0, u"送信/待ち"_s, 0, 1);
    Open();
    HTREEITEM outbox = tree->OutboxItem();
    ASSERT_NE(outbox, nullptr);
    // The outbox must carry the mark at the start, or the change to class 0 below would prove
    // nothing.
    ASSERT_EQ(tree->GetIconClassOfImage(outbox->image), 1);
    Read();

    block.enableRestingMark = 0;
    Apply();

    EXPECT_EQ(EnableRestingMark, 0);
    // The same item is looked at again: switching the mark off changes its image in place.
    EXPECT_EQ(tree->GetIconClassOfImage(outbox->image), 0);
}

}  // namespace
}  // namespace folder_tree_test
