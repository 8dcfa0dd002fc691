// The tree's lookups for the other panes: a folder's display name and title path from the labels
// the tree shows (standard folders carry the account's names for them), the sent and deep item
// tests, and the listing of a folder with everything below it.

#include "folder_tree_fixture.h"

namespace folder_tree_test {
namespace {

class FolderTreeLookups : public FolderTreeFixture {};

TEST_F(FolderTreeLookups, TitlePathJoinsTheLabelsUpToTheAccount)
{
    // The single-account mode shows the active account's own names for its standard folders.
    bSeamlessAccount = 0;
    DefaultAccountOptions.folderNames[1] = u"送信箱"_s;
    DefaultAccountOptions.folderNames[2] = u"Outbox"_s;
    Open();
    tree->ExpandItem(Item(0, u"送信"_s));
    tree->ExpandItem(Item(0, u"仕事"_s));
    tree->ExpandItem(Item(0, u"仕事/予定"_s));

    const struct {
        const char* name;
        QString path;
        QString expected;
    } cases[] = {
        {"the outbox below the sent folder", FolderPath(0, u"送信/待ち"_s), u"送信箱 - Outbox"_s},
        {"three levels", FolderPath(0, u"仕事/予定/来週"_s), u"仕事 - 予定 - 来週"_s},
        {"a folder directly below the account", FolderPath(0, u"空"_s), u"空"_s},
        {"a path without an item", FolderPath(0, u"無い"_s), {}},
        {"an account folder", AccountFolder(0), {}},
    };
    for (const auto& c : cases) {
        QString text = u"old"_s;
        tree->GetFolderTitlePath(&text, c.path);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST_F(FolderTreeLookups, DisplayNameIsTheLabelOfAStandardFolder)
{
    bSeamlessAccount = 0;
    DefaultAccountOptions.folderNames[0] = u"Inbox"_s;
    Open();
    QString name;
    tree->GetFolderDisplayName(&name, FolderPath(0, u"受信"_s), false);
    EXPECT_EQ(name, u"Inbox"_s);
    tree->GetFolderDisplayName(&name, FolderPath(0, u"アーカイブ"_s), false);
    EXPECT_EQ(name, u"アーカイブ"_s);
    // The flag asks for the file title in the single-account mode only.
    tree->GetFolderDisplayName(&name, FolderPath(0, u"受信"_s), true);
    EXPECT_EQ(name, u"受信"_s);
    bSeamlessAccount = 1;
    tree->GetFolderDisplayName(&name, FolderPath(0, u"受信"_s), true);
    EXPECT_EQ(name, u"Inbox"_s);
}

TEST_F(FolderTreeLookups, SentAndDeepItems)
{
    Open();
    tree->ExpandItem(Item(0, u"送信"_s));
    tree->ExpandItem(Item(0, u"仕事"_s));
    EXPECT_TRUE(tree->IsSentFolderItem(Item(0, u"送信"_s)));
    EXPECT_TRUE(tree->IsSentFolderItem(Item(1, u"送信"_s))) << "another account's sent folder";
    EXPECT_FALSE(tree->IsSentFolderItem(Item(0, u"送信/待ち"_s)));
    EXPECT_FALSE(tree->IsSentFolderItem(tree->GetAccountRootItem(0)));
    EXPECT_FALSE(tree->IsSentFolderItem(nullptr));
    EXPECT_TRUE(tree->IsDeepFolderItem(Item(0, u"仕事/報告"_s)));
    EXPECT_FALSE(tree->IsDeepFolderItem(Item(0, u"仕事"_s)));
    EXPECT_FALSE(tree->IsDeepFolderItem(tree->GetAccountRootItem(0)));
}

TEST_F(FolderTreeLookups, SubfolderPathsWithAndWithoutTheFolderItself)
{
    QStringList paths;
    EXPECT_EQ(CFolderTree::CollectSubfolderPaths(FolderPath(0, u"空"_s), &paths, true), 1);
    EXPECT_EQ(paths, QStringList{FolderPath(0, u"空"_s)});
    EXPECT_EQ(CFolderTree::CollectSubfolderPaths(FolderPath(0, u"空"_s), &paths, false), 0);
    ASSERT_EQ(CFolderTree::CollectSubfolderPaths(FolderPath(0, u"仕事"_s), &paths, true), 4);
    EXPECT_EQ(paths.first(), FolderPath(0, u"仕事"_s));
    QStringList below = paths.mid(1);
    below.sort();
    QStringList expected{FolderPath(0, u"仕事/予定"_s), FolderPath(0, u"仕事/予定/来週"_s),
                         FolderPath(0, u"仕事/報告"_s)};
    expected.sort();
    EXPECT_EQ(below, expected);
}

}  // namespace
}  // namespace folder_tree_test
