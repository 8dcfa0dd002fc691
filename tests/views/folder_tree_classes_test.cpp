#include "folder_tree_fixture.h"

#include "resources/tree_images_widgets.h"

using namespace folder_tree_test;

namespace {

using FolderTreeClasses = FolderTreeFixture;

struct ImagePair {
    int image;
    int selected;
    bool operator==(const ImagePair&) const = default;
};

void PrintTo(const ImagePair& pair, std::ostream* os)
{
    *os << "(" << pair.image << ", " << pair.selected << ")";
}

ImagePair Images(HTREEITEM item)
{
    return item ? ImagePair{item->image, item->selectedImage} : ImagePair{-1, -1};
}

TEST_F(FolderTreeClasses, UnreadMailBelowAFolderGivesItTheSubFolderImage)
{
    MakeFolder(0, u"仕事/予定/来週"_s, 2, 1);
    MakeFolder(0, u"アーカイブ"_s, 1, 0);
    MakeFolder(0, u"アーカイブ/旧"_s, 1, 0);
    MakeFolder(0, u"空"_s, 0, 3);
    Open();
    EXPECT_EQ(Images(Item(0, u"仕事"_s)), (ImagePair{5, 7}));        // below only
    EXPECT_EQ(Images(Item(0, u"アーカイブ"_s)), (ImagePair{6, 8}));  // itself and below
    EXPECT_EQ(Images(Item(0, u"空"_s)), (ImagePair{0, 1}));          // read messages only
    tree->ExpandItem(Item(0, u"仕事"_s));
    EXPECT_EQ(Images(Item(0, u"仕事/予定"_s)), (ImagePair{5, 7}));
    EXPECT_EQ(Images(Item(0, u"仕事/報告"_s)), (ImagePair{0, 1}));
    tree->ExpandItem(Item(0, u"仕事/予定"_s));
    EXPECT_EQ(Images(Item(0, u"仕事/予定/来週"_s)), (ImagePair{3, 4}));

    // Without it only the folder's own new mail counts.
    ConsiderSubFolderUnread = 0;
    tree->Rebuild();
    EXPECT_EQ(Images(Item(0, u"仕事"_s)), (ImagePair{0, 1}));
    EXPECT_EQ(Images(Item(0, u"アーカイブ"_s)), (ImagePair{3, 4}));
}

TEST_F(FolderTreeClasses, RestingAndTrashFoldersShowUnreadWhileTheyHoldAnyMessage)
{
    // Messages already read: no new-mail flag anywhere.
    for (const QString& folder : {u"送信/待ち"_s, u"送信/草稿"_s, u"ごみ箱"_s, u"受信"_s})
        MakeFolder(0, folder, 0, 2);
    struct Case {
        int resting;
        int trash;
        int outboxClass;
        int trashClass;
    };
    const Case cases[] = {{1, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
    for (const Case& c : cases) {
        EnableRestingMark = c.resting;
        EnableTrashMark = c.trash;
        tree = MakeTree();
        const int first = tree->IconSetFirstImage();
        SCOPED_TRACE(testing::Message() << "resting " << c.resting << " trash " << c.trash);
        EXPECT_EQ(Images(tree->OutboxItem()), (ImagePair{first + 16 + c.outboxClass, first + 20 + c.outboxClass}));
        EXPECT_EQ(Images(tree->DraftsItem()), (ImagePair{first + 24 + c.outboxClass, first + 28 + c.outboxClass}));
        EXPECT_EQ(Images(tree->TrashItem()), (ImagePair{first + 32 + c.trashClass, first + 36 + c.trashClass}));
        // The inbox with read mail only is never marked.
        EXPECT_EQ(Images(tree->InboxItem()), (ImagePair{first, first + 4}));
    }
}

TEST_F(FolderTreeClasses, StandardFoldersOfOtherAccountsUseTheirGroupImages)
{
    MakeFolder(3, u"受信"_s, 1, 0);
    Open();
    tree->ExpandItem(Child(nullptr, u"趣味"_s));
    const int first = tree->IconSetFirstImage();
    EXPECT_EQ(Images(Item(3, u"受信"_s)), (ImagePair{first + 1, first + 5}));
    EXPECT_EQ(Images(Item(3, u"送信"_s)), (ImagePair{first + 8, first + 12}));
}

TEST_F(FolderTreeClasses, ImageListIsLaidOutInItsFixedOrder)
{
    Open();
    const std::vector<QImage>& images = tree->ImageList();
    EXPECT_EQ(tree->IconSetFirstImage(), 19);
    EXPECT_EQ(tree->AccountFrameFirstImage(), CFolderTree::kFirstCustomIconImage);
    EXPECT_EQ(tree->NewMailAccountImage(), tree->AccountFrameFirstImage() + 4);
    EXPECT_EQ(tree->GreyFolderFirstImage(), tree->AccountFrameFirstImage() + 8);
    EXPECT_EQ(tree->RemoteOverlayImage(), tree->GreyFolderFirstImage() + 8);
    ASSERT_EQ(int(images.size()), tree->RemoteOverlayImage() + 1);
    for (const QImage& image : images)
        EXPECT_EQ(image.size(), QSize(16, 16));
    // The pictures keep their meanings apart: unread against plain, group against group.
    EXPECT_NE(images[0], images[3]);
    EXPECT_NE(images[3], images[5]);
    EXPECT_NE(images[5], images[6]);
    for (int group = 1; group < 6; ++group)
        EXPECT_NE(images[size_t(19 + 8 * group)], images[size_t(19)]) << group;
    EXPECT_NE(images[size_t(tree->GreyFolderFirstImage())], images[0]);
    for (int resource : {130, 131, 132, 133, 177, 213, 214, 215, 216, 223, 230, 279, 318, 359, 366, 367, 368, 375})
        EXPECT_FALSE(TreeImageResource(resource).isNull()) << resource;
    EXPECT_TRUE(TreeImageResource(319).isNull());
}

TEST_F(FolderTreeClasses, WithoutUnreadIconsEveryClassLooksPlain)
{
    UseUnreadIcon = 0;
    Open();
    const std::vector<QImage>& images = tree->ImageList();
    EXPECT_EQ(images[3], images[0]);
    EXPECT_EQ(images[8], images[1]);
    EXPECT_EQ(images[size_t(19 + 3)], images[size_t(19)]);
    EXPECT_EQ(images[size_t(19 + 7)], images[size_t(19 + 4)]);
}

TEST_F(FolderTreeClasses, IconClassOfEveryImageRange)
{
    Open();
    const int grey = tree->GreyFolderFirstImage();
    struct Case {
        int image;
        int folderClass;
    };
    const Case cases[] = {
        {0, 0},           {1, 0},        {2, 0},        {3, 1},  {4, 1},  {5, 2},
        {7, 2},           {6, 3},        {8, 3},        {9, 0},  {18, 0},           // account icons
        {19, 0},          {20, 1},       {21, 2},       {22, 3}, {23, 0}, {26, 3},  // inbox group, closed then open
        {19 + 40 + 1, 1}, {19 + 47, 3},                                             // reserved-sending group
        {67, 0},          {67 + 2, 2},   {67 + 5, 1},                               // past the standard images
        {grey, 0},        {grey + 3, 3}, {grey + 6, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree->GetIconClassOfImage(c.image), c.folderClass) << "image " << c.image;
    EXPECT_EQ(tree->GetIconClassOfStandardImage(3), 0);
    EXPECT_EQ(tree->GetIconClassOfStandardImage(19 + 13), 1);
}

TEST_F(FolderTreeClasses, SetItemClassChangesTheImagesOnlyWhenTheClassChanges)
{
    Open();
    const QString path = FolderPath(0, u"アーカイブ"_s);
    EXPECT_EQ(tree->SetItemClass(path, 0), 1);
    EXPECT_EQ(tree->SetItemClass(path, 3), 0);
    EXPECT_EQ(Images(Item(0, u"アーカイブ"_s)), (ImagePair{6, 8}));
    EXPECT_EQ(tree->SetItemClass(path, 3), 1);
    EXPECT_EQ(tree->SetItemClass(FolderPath(0, u"無い"_s), 1), 0);
}

TEST_F(FolderTreeClasses, NewMailMarkOfAnAccountIsCleared)
{
    TheAccountManager().SetAccountHasNewMail(1);
    Open();
    HTREEITEM account = Child(nullptr, u"個人"_s);
    EXPECT_EQ(account->image, tree->NewMailAccountImage());
    tree->ClearNewMailMark(1);
    EXPECT_EQ(Images(account), (ImagePair{CFolderTree::kAccountImage, CFolderTree::kAccountImage}));
    EXPECT_EQ(TheAccountManager().AccountHasNewMail(1), 0);
}

TEST_F(FolderTreeClasses, AccountItemSwingsThroughItsFramesAndRestsOnNewMail)
{
    Open();
    HTREEITEM account = Child(nullptr, u"個人"_s);
    ASSERT_NE(account, nullptr);
    const int first = tree->AccountFrameFirstImage();
    struct Case {
        int frame;
        bool secondHalf;
        int image;
    };
    // Frames outside 0-3 count as frame 0; the second half is the new-mail swing.
    const Case cases[]
        = {{0, false, first}, {3, false, first + 3}, {2, true, first + 6}, {7, false, first}, {-1, true, first + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " second half " << c.secondHalf);
        tree->SetAccountAnimationImage(1, c.frame, c.secondHalf);
        EXPECT_EQ(Images(account), (ImagePair{c.image, c.image}));
    }
    tree->SetAccountNewMailImage(1);
    EXPECT_EQ(Images(account), (ImagePair{tree->NewMailAccountImage(), tree->NewMailAccountImage()}));
    // An account without an item changes nothing.
    tree->SetAccountAnimationImage(7, 1, false);
}

TEST_F(FolderTreeClasses, NewMailStoredInAnAccountShowsOnItsItem)
{
    Open();
    HTREEITEM account = Child(nullptr, u"個人"_s);
    tree->UpdateUnreadMark(FolderPath(1, u"受信"_s));
    EXPECT_EQ(account->image, CFolderTree::kAccountImage);
    TheAccountManager().SetAccountHasNewMail(1);
    tree->UpdateUnreadMark(FolderPath(1, u"受信"_s));
    EXPECT_EQ(account->image, tree->NewMailAccountImage());
}

TEST_F(FolderTreeClasses, ItemValuesNameTheirAccounts)
{
    Open();
    HTREEITEM account = Child(nullptr, u"趣味"_s);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(tree->GetAccountOfItemValue(account->data), 3);
    EXPECT_EQ(tree->GetAccountOfItemValue(CFolderTree::kFirstAccountItemData - 1), -1);
    EXPECT_EQ(tree->GetAccountOfItemValue(0), -1);
    EXPECT_EQ(tree->GetAccountOfItemValue(CFolderTree::kFirstAccountItemData + 5000), -1);
}

TEST_F(FolderTreeClasses, ParentFolderOfAnyAccount)
{
    Open();
    struct Case {
        QString path;
        QString parent;
    };
    const Case cases[] = {
        {QString(), QString()},
        {FolderPath(1, u"受信"_s), QString()},  // a top folder has none
        {FolderPath(3, u"趣味/写真"_s), FolderPath(3, u"趣味"_s)},
        {FolderPath(0, u"仕事/予定/来週"_s), FolderPath(0, u"仕事/予定"_s)},
        {dir_.path() + u"/elsewhere/a/b.ctx"_s, QString()},  // outside every account folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(CFolderTree::GetParentFolderPathAnyAccount(c.path), c.parent);
    }
}

TEST_F(FolderTreeClasses, AccountItemsOpenCloseAndTheLinesAtTheRootFollowTheStyle)
{
    Open();
    HTREEITEM account = Child(nullptr, u"趣味"_s);
    tree->CollapseAccountItem(3);
    EXPECT_FALSE(tree->IsItemExpanded(account));
    tree->ExpandAccountItem(3);
    EXPECT_TRUE(tree->IsItemExpanded(account));
    tree->CollapseAccountItem(3);
    EXPECT_FALSE(tree->IsItemExpanded(account));
    EXPECT_EQ(tree->ScrollAccountItemToTop(3), 1);
    EXPECT_EQ(tree->ScrollAccountItemToTop(7), 0);

    tree->SetTreeStyle(CFolderTree::kLinesAtRoot, false);
    EXPECT_FALSE(tree->rootIsDecorated());
    tree->SetTreeStyle(CFolderTree::kLinesAtRoot, true);
    EXPECT_TRUE(tree->rootIsDecorated());
}

}  // namespace
