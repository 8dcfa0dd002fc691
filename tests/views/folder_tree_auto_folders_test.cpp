// The folders the tree makes for news groups and boards: their paths with the folder-name
// settings, the limit of automatic folders, names that are no file names, and the order of the
// folders by the subscription and board lists (a folder not listed after every listed one).

#include "folder_tree_fixture.h"

#include "mail/account_flags.h"
#include "transport/news_lists.h"
#include "views/tree/board_lists.h"

#include <memory>

namespace folder_tree_test {
namespace {

class ScriptedBoards final : public BoardListSource {
public:
    ScriptedBoards() { previous_ = SetBoardListSource(this); }
    ~ScriptedBoards() override { SetBoardListSource(previous_); }
    ScriptedBoards(const ScriptedBoards&) = delete;
    ScriptedBoards& operator=(const ScriptedBoards&) = delete;
    QStringList LoadBoardList(int account) override { return account == 0 ? boards : QStringList(); }
    QStringList boards;

private:
    BoardListSource* previous_ = nullptr;
};

class AutoFolders : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        FolderTreeFixture::SetUp();
        TheAccountManager().SetAccountFlag(0, true, kFlagNews | kFlagWebBoard);
    }
    static void Subscribe(const QStringList& groups)
    {
        auto records = std::make_unique<NewsgroupRecords>();
        for (qsizetype i = 0; i < groups.size(); ++i) {
            (*records)[size_t(i)].name = groups[i];
            (*records)[size_t(i)].flags = kGroupSubscribed;
        }
        TheNewsManager().WriteNewsgroupList(0, records->data(), int(groups.size()));
    }
    QStringList NewsLabels() const
    {
        HTREEITEM parent = Item(0, u"NewsGroup"_s);
        return parent ? Labels(parent) : QStringList{u"(no NewsGroup item)"_s};
    }
    const ScopedSetting<QString> newsName_{NewsGroupFolderName, u"NewsGroup"_s};
    const ScopedSetting<QString> boardName_{BbsFolderName, u"BbsGroup"_s};
    const ScopedSetting<int> sortNews_{SortWithNewsg, 0};
    const ScopedSetting<int> sortBoards_{SortWithBbs, 0};
    ScriptedBoards boardList;
};

TEST_F(AutoFolders, PathsFollowTheFolderNameSettings)
{
    const QString account = AccountFolder(0);
    EXPECT_EQ(CFolderTree::MakeNewsGroupFolderPath(0, u"fj.comp"_s), account + u"NewsGroup/fj.comp.ctx"_s);
    EXPECT_EQ(CFolderTree::MakeNewsGroupFolderPath(0, QString()), account + u"NewsGroup"_s);
    EXPECT_EQ(CFolderTree::MakeNewsGroupFolderPath(0, u"../x"_s), QString()) << "a name that leaves the folder";
    EXPECT_EQ(CFolderTree::MakeBoardFolderPath(0, u"雑談"_s), account + u"BbsGroup/雑談.ctx"_s);
    EXPECT_EQ(CFolderTree::MakeBoardFolderPath(0, QString()), account + u"BbsGroup"_s);
    EXPECT_EQ(CFolderTree::MakeNewsGroupFolderPath(kMaxAccounts, u"fj.comp"_s), QString()) << "no account";
    EXPECT_EQ(CFolderTree::MakeBoardFolderPath(kMaxAccounts, u"雑談"_s), QString());
    BbsFolderName.clear();
    EXPECT_EQ(CFolderTree::MakeBoardFolderPath(0, u"雑談"_s), account + u"雑談.ctx"_s);
    EXPECT_EQ(CFolderTree::MakeBoardFolderPath(0, QString()), account);
}

TEST_F(AutoFolders, GroupsAppearAtOnceBelowTheNewsFolderInSubscriptionOrder)
{
    SortWithNewsg = 1;
    Subscribe({u"japan.test"_s, u"fj.comp"_s, u"alt.zz"_s});
    Open();
    ASSERT_EQ(tree->AddNewsGroupFolders({u"japan.test"_s, u" fj.comp "_s, u"alt.zz"_s, u""_s, u"a/b"_s}), 1);
    EXPECT_EQ(NewsLabels(), (QStringList{u"japan.test"_s, u"fj.comp"_s, u"alt.zz"_s}));
    EXPECT_FALSE(QFileInfo::exists(AccountFolder(0) + u"NewsGroup/a"_s));
    // A folder whose group is not subscribed sorts after the listed ones; two such by path.
    ASSERT_EQ(tree->AddNewsGroupFolders({u"zz.unlisted"_s, u"aa.unlisted"_s}), 1);
    EXPECT_EQ(NewsLabels(),
              (QStringList{u"japan.test"_s, u"fj.comp"_s, u"alt.zz"_s, u"aa.unlisted"_s, u"zz.unlisted"_s}));
    // The list changes order: a re-sort follows it.
    Subscribe({u"alt.zz"_s, u"fj.comp"_s, u"japan.test"_s});
    tree->ResortNewsGroupFolders(0);
    EXPECT_EQ(NewsLabels(),
              (QStringList{u"alt.zz"_s, u"fj.comp"_s, u"japan.test"_s, u"aa.unlisted"_s, u"zz.unlisted"_s}));
    // Without the switch, by name.
    SortWithNewsg = 0;
    tree->ResortNewsGroupFolders(0);
    EXPECT_EQ(NewsLabels(),
              (QStringList{u"aa.unlisted"_s, u"alt.zz"_s, u"fj.comp"_s, u"japan.test"_s, u"zz.unlisted"_s}));
    ExpectSlotInvariants(*tree);
}

TEST_F(AutoFolders, TheLimitOfAutomaticFoldersRefusesTheWholeCall)
{
    Open();
    while (tree->CountUsedSlots() < 1200)
        ASSERT_GE(tree->AllocateSlot(FolderPath(0, u"既存/"_s + QString::number(tree->CountUsedSlots()))), 0);
    QStringList groups;
    for (int i = 0; i < 81; ++i)
        groups << u"group"_s + QString::number(i);
    EXPECT_EQ(tree->AddNewsGroupFolders(groups), 0);
    ASSERT_EQ(modal.count(), 1);
    EXPECT_TRUE(modal.texts().first().contains(u"フォルダ自動作成はできません"_s));
    EXPECT_FALSE(QFileInfo::exists(AccountFolder(0) + u"NewsGroup.ctx"_s)) << "nothing made";
    groups.removeLast();
    EXPECT_EQ(tree->AddNewsGroupFolders(groups), 1);
    EXPECT_EQ(modal.count(), 1);
    EXPECT_EQ(QDir(AccountFolder(0) + u"NewsGroup"_s).entryList({u"*.ctx"_s}, QDir::Files).size(), 80);
}

TEST_F(AutoFolders, BoardsGoBelowTheBoardFolderOrDirectlyBelowTheAccount)
{
    SortWithBbs = 1;
    boardList.boards = {u"雑談"_s, u"告知"_s};
    Open();
    ASSERT_EQ(tree->AddBoardFolders({u"告知"_s, u"雑談"_s, u"その他"_s}), 1);
    HTREEITEM parent = Item(0, u"BbsGroup"_s);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(Labels(parent), (QStringList{u"雑談"_s, u"告知"_s, u"その他"_s}));
    EXPECT_EQ(FindBoardRecord(u"告知"_s, boardList.boards), 1);
    EXPECT_EQ(FindBoardRecord(u"無い"_s, boardList.boards), -1);

    // Without a board folder name the account item is their parent, and the re-sort sorts it;
    // the standard folders stay first.
    BbsFolderName.clear();
    ASSERT_EQ(tree->AddBoardFolders({u"告知"_s, u"雑談"_s}), 1);
    EXPECT_TRUE(QFileInfo::exists(FolderPath(0, u"雑談"_s)));
    tree->ResortBoardFolders(0);
    const QStringList top = Labels(tree->GetAccountRootItem(0));
    EXPECT_LT(top.indexOf(u"雑談"_s), top.indexOf(u"告知"_s));
    EXPECT_EQ(top.first(), u"受信"_s);
    ExpectSlotInvariants(*tree);
}

TEST_F(AutoFolders, ListSortsOfPathsAndTheirSwitches)
{
    SortWithNewsg = 1;
    Subscribe({u"b.two"_s, u"a.one"_s});
    const QString news = AccountFolder(0) + u"NewsGroup/"_s;
    QStringList paths{news + u"a.one.ctx"_s, news + u"z.none.ctx"_s, news + u"b.two.ctx"_s};
    CFolderTree::SortNewsGroupFoldersByList(0, &paths);
    EXPECT_EQ(paths, (QStringList{news + u"b.two.ctx"_s, news + u"a.one.ctx"_s, news + u"z.none.ctx"_s}));
    QStringList unchanged{news + u"a.one.ctx"_s, news + u"b.two.ctx"_s};
    SortWithNewsg = 0;
    CFolderTree::SortNewsGroupFoldersByList(0, &unchanged);
    EXPECT_EQ(unchanged.first(), news + u"a.one.ctx"_s) << "switch off";
    SortWithNewsg = 1;
    CFolderTree::SortNewsGroupFoldersByList(1, &unchanged);
    EXPECT_EQ(unchanged.first(), news + u"a.one.ctx"_s) << "no news account";

    SortWithBbs = 1;
    boardList.boards = {u"後"_s, u"前"_s};
    const QString boards = AccountFolder(0) + u"BbsGroup/"_s;
    QStringList boardPaths{boards + u"前.ctx"_s, boards + u"後.ctx"_s};
    CFolderTree::SortBoardFoldersByList(0, &boardPaths);
    EXPECT_EQ(boardPaths.first(), boards + u"後.ctx"_s);
}

}  // namespace
}  // namespace folder_tree_test
