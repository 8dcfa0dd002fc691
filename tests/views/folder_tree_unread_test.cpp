// The folder tree's unread marks after messages change: the walk up the ancestors with sub-folder
// marks on, the plain read/unread pair with them off, and the parent paths the walk follows.

#include "folder_tree_fixture.h"

namespace folder_tree_test {
namespace {

class TreeUnreadMarks : public FolderTreeFixture {
protected:
    int ClassOf(int account, const QString& relative) const
    {
        HTREEITEM item = Item(account, relative);
        return item ? tree->GetIconClassOfImage(item->image) : -1;
    }
    std::pair<int, int> Images(int account, const QString& relative) const
    {
        HTREEITEM item = Item(account, relative);
        return item ? std::pair{item->image, item->selectedImage} : std::pair{-1, -1};
    }
};

// A store into a folder asks only for that folder's own flag: what lies below it is known from the
// last listing until a folder below is announced. Announcing one makes every folder above list
// again, whatever the order of stores and reads.
TEST_F(TreeUnreadMarks, WhatLiesBelowAFolderIsListedAgainOnlyAfterAFolderBelowChanged)
{
    Open();
    ASSERT_EQ(tree->SelectFolderByPath(FolderPath(0, u"仕事/予定/来週"_s), false), 1);
    ASSERT_EQ(ClassOf(0, u"仕事"_s), 0);

    // A store into "仕事" itself.
    MakeFolder(0, u"仕事"_s, 1, 0);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事"_s));
    EXPECT_EQ(ClassOf(0, u"仕事"_s), 1);

    // A store two levels below: both folders above learn of it.
    MakeFolder(0, u"仕事/予定/来週"_s, 2, 0);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事/予定/来週"_s));
    EXPECT_EQ(ClassOf(0, u"仕事/予定"_s), 2);
    EXPECT_EQ(ClassOf(0, u"仕事"_s), 3);

    // Another store into "仕事" keeps what is below it.
    tree->UpdateUnreadMark(FolderPath(0, u"仕事"_s));
    EXPECT_EQ(ClassOf(0, u"仕事"_s), 3);

    // Reading "仕事" and then the folder below: each time the classes a listing gives.
    MakeFolder(0, u"仕事"_s, 0, 1);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事"_s));
    EXPECT_EQ(ClassOf(0, u"仕事"_s), 2);
    MakeFolder(0, u"仕事/予定/来週"_s, 0, 2);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事/予定/来週"_s));
    EXPECT_EQ(ClassOf(0, u"仕事/予定"_s), 0);
    EXPECT_EQ(ClassOf(0, u"仕事"_s), 0);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事"_s));
    EXPECT_EQ(ClassOf(0, u"仕事"_s), 0);
}

TEST_F(TreeUnreadMarks, ReadingTheLastUnreadOfASubFolderResetsAncestorsUpToTheFirstUnchanged)
{
    MakeFolder(0, u"仕事/予定/来週/月曜"_s, 1, 0);
    MakeFolder(0, u"仕事/予定/他"_s, 1, 0);
    Open();
    ASSERT_EQ(tree->SelectFolderByPath(FolderPath(0, u"仕事/予定/来週/月曜"_s), false), 1);
    ASSERT_EQ(ClassOf(0, u"仕事/予定/来週/月曜"_s), 1);
    ASSERT_EQ(ClassOf(0, u"仕事/予定/来週"_s), 2);
    ASSERT_EQ(ClassOf(0, u"仕事/予定"_s), 2);
    ASSERT_EQ(ClassOf(0, u"仕事"_s), 2);
    // A wrong picture above the folder that stays unchanged: a walk that went on would mend it.
    tree->TreeModel()->SetImages(Item(0, u"仕事"_s), 0, 1);

    MakeFolder(0, u"仕事/予定/来週/月曜"_s, 0, 1);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事/予定/来週/月曜"_s));

    EXPECT_EQ(ClassOf(0, u"仕事/予定/来週/月曜"_s), 0);
    EXPECT_EQ(ClassOf(0, u"仕事/予定/来週"_s), 0);
    EXPECT_EQ(ClassOf(0, u"仕事/予定"_s), 2);
    EXPECT_EQ(Images(0, u"仕事"_s), (std::pair{0, 1}));

    // The last unread below "仕事" goes: the walk reaches it again.
    MakeFolder(0, u"仕事/予定/他"_s, 0, 1);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事/予定/他"_s));
    EXPECT_EQ(ClassOf(0, u"仕事/予定"_s), 0);
    EXPECT_EQ(ClassOf(0, u"仕事"_s), 0);
}

// The walk up skips listing the sub-folders of the folders above one with its new flag set; each
// item must still end in the class a full listing gives. A resting folder's mark is no new flag,
// and a linked directory is not followed by the listing: neither may mark the folders above.
TEST_F(TreeUnreadMarks, ClassesAfterAStoreBelowAreThoseAListingGives)
{
    const QString elsewhere = dir_.path() + u"/elsewhere"_s;
    MakeFolderFile(elsewhere + u"/奥.ctx"_s);
    MakeFolderFile(FolderPath(0, u"アーカイブ/リンク"_s), 0, 0, false);
    ASSERT_TRUE(QFile::link(elsewhere, AccountFolder(0) + u"アーカイブ/リンク"_s));
    struct Case {
        const char* name;
        QString stored;  // gets a message: unread with the new flag, or (resting) read
        bool resting;
        QString shown;      // selected first, so that the items on the way exist
        QStringList above;  // the folders whose classes are checked, the stored one first
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"leaf three levels down",
         u"仕事/予定/来週/月曜"_s,
         false,
         u"仕事/予定/来週/月曜"_s,
         {u"仕事/予定/来週/月曜"_s, u"仕事/予定/来週"_s, u"仕事/予定"_s, u"仕事"_s},
         {1, 2, 2, 2}},
        {"resting folder", u"送信/草稿"_s, true, u"送信/草稿"_s, {u"送信/草稿"_s, u"送信"_s}, {1, 0}},
        {"behind a linked directory",
         u"アーカイブ/リンク/奥"_s,
         false,
         u"アーカイブ/リンク"_s,
         {u"アーカイブ/リンク"_s, u"アーカイブ"_s},
         {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFolderFile(FolderPath(0, c.stored), 0, c.resting ? 0 : 1, false);
        Open();
        ASSERT_EQ(tree->SelectFolderByPath(FolderPath(0, c.shown), false), 1);
        for (const QString& folder : c.above)
            ASSERT_EQ(ClassOf(0, folder), 0) << folder.toStdString();
        if (c.resting)
            MakeFolder(0, c.stored, 0, 2);
        else
            MakeFolderFile(FolderPath(0, c.stored), 1, 0, false);
        tree->UpdateUnreadMark(FolderPath(0, c.stored));
        for (size_t i = 0; i < size_t(c.above.size()); ++i) {
            const QString& folder = c.above[qsizetype(i)];
            SCOPED_TRACE(folder.toStdString());
            EXPECT_EQ(ClassOf(0, folder), tree->GetFolderClass(FolderPath(0, folder)));
            EXPECT_EQ(ClassOf(0, folder), c.expected[i]);
        }
    }
}

TEST_F(TreeUnreadMarks, WithoutSubFolderMarksOnlyTheFolderItselfCounts)
{
    const ScopedSetting<int> off(ConsiderSubFolderUnread, 0);
    Open();
    ASSERT_EQ(tree->SelectFolderByPath(FolderPath(0, u"仕事/予定/来週"_s), false), 1);
    const QString archive = u"アーカイブ"_s;

    MakeFolder(0, archive, 2, 0);
    tree->UpdateUnreadMark(FolderPath(0, archive));
    EXPECT_EQ(Images(0, archive), (std::pair{3, 4}));
    MakeFolder(0, archive, 0, 2);
    tree->UpdateUnreadMark(FolderPath(0, archive));
    EXPECT_EQ(Images(0, archive), (std::pair{0, 1}));

    // A sub-folder's unread mail leaves its parents alone; a parent still showing the pair of the
    // other mode gets the plain one.
    tree->TreeModel()->SetImages(Item(0, u"仕事"_s), 5, 7);
    MakeFolder(0, u"仕事/予定/来週"_s, 1, 0);
    tree->UpdateUnreadMark(FolderPath(0, u"仕事/予定/来週"_s));
    EXPECT_EQ(Images(0, u"仕事/予定/来週"_s), (std::pair{3, 4}));
    EXPECT_EQ(Images(0, u"仕事/予定"_s), (std::pair{0, 1}));
    tree->UpdateUnreadMark(FolderPath(0, u"仕事"_s));
    EXPECT_EQ(Images(0, u"仕事"_s), (std::pair{0, 1}));

    // The inbox keeps its own pictures, in their unread form.
    MakeFolder(0, u"受信"_s, 1, 0);
    tree->UpdateUnreadMark(FolderPath(0, u"受信"_s));
    int image = -1;
    int selected = -1;
    tree->GetClassImages(1, &image, &selected, FolderPath(0, u"受信"_s));
    EXPECT_EQ(Images(0, u"受信"_s), (std::pair{image, selected}));
    EXPECT_NE(image, 3);
}

TEST_F(TreeUnreadMarks, ParentFolderPaths)
{
    struct Case {
        const char* name;
        int seamless;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {"sub-folder", 0, FolderPath(0, u"仕事/予定/来週"_s), FolderPath(0, u"仕事/予定"_s)},
        {"top folder", 0, FolderPath(0, u"仕事"_s), QString()},
        {"another account, single mode", 0, FolderPath(1, u"送信/待ち"_s), QString()},
        {"another account, all accounts", 1, FolderPath(1, u"送信/待ち"_s), FolderPath(1, u"送信"_s)},
        {"top folder of another account", 1, FolderPath(3, u"受信"_s), QString()},
        {"outside every account", 1, DataFolders.dataFolder + u"x/y.ctx"_s, QString()},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bSeamlessAccount = c.seamless;
        EXPECT_EQ(tree->GetParentFolderPath(c.path), c.expected);
    }
}

}  // namespace
}  // namespace folder_tree_test
