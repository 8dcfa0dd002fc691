// The moves to folders and accounts with new mail, read from the folders on disk: folders in the
// order the tree shows them, folders whose display properties exempt them, the single-account
// mode that never wraps past the last account, and the all-accounts mode that walks the
// top-level items in their order.

#include "folder_tree_fixture.h"

#include "views/list/pry_manager.h"

namespace folder_tree_test {
namespace {

class UnreadJumps : public FolderTreeFixture {
protected:
    void Exempt(int account, const QString& relative)
    {
        CPryManeger pry;
        FolderDisplayProps record;
        record.Flags = kPryFlagNoOutsideUnreadJump;
        ASSERT_EQ(pry.Save(FolderPath(account, relative), &record), 1);
    }
    static void MakeCurrent(int account)
    {
        TheAccountManager().SelectCurrentAccount(account);
        CurrentAccountIndex = account;
    }
    const ScopedSetting<int> pass_{EnPassUnread, 1};
    const ScopedSetting<int> round_{JumpRound, 1};
};

TEST_F(UnreadJumps, NextAndPreviousFolderInTreeOrder)
{
    // Tree order of the first account: 受信, 送信 (待ち, 草稿), ごみ箱, then アーカイブ, 仕事 (報告,
    // 予定 (来週)), 空.
    MakeFolder(0, u"ごみ箱"_s, 1, 0);
    MakeFolder(0, u"仕事/報告"_s, 2, 0);
    MakeFolder(0, u"空"_s, 1, 0);
    MakeFolder(0, u"送信/草稿"_s, 1, 0);
    Exempt(0, u"送信/草稿"_s);
    Open();
    ASSERT_TRUE(tree->SelectFolderByPath(FolderPath(0, u"受信"_s), true));
    struct Row {
        const char* name;
        QString select;
        bool forward;
        bool fromEdge;
        QString found;
    };
    const Row rows[] = {
        {"the exempt draft box is passed over", u"受信"_s, true, false, u"ごみ箱"_s},
        {"after the trash", u"ごみ箱"_s, true, false, u"仕事/報告"_s},
        {"after the report", u"仕事/報告"_s, true, false, u"空"_s},
        {"the last folder selected: nothing, even with unread mail before it", u"空"_s, true, false, QString()},
        {"from the first", u"空"_s, true, true, u"ごみ箱"_s},
        {"backward", u"空"_s, false, false, u"仕事/報告"_s},
        {"backward from the first selected folder: nothing", u"受信"_s, false, false, QString()},
        {"backward from the last", u"受信"_s, false, true, u"空"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(tree->SelectFolderByPath(FolderPath(0, row.select), true));
        const QString found
            = row.forward ? tree->FindNextUnreadFolder(row.fromEdge) : tree->FindPreviousUnreadFolder(row.fromEdge);
        EXPECT_EQ(found, row.found.isEmpty() ? QString() : FolderPath(0, row.found));
    }
    // With EnPassUnread off the exempt folder counts again.
    const ScopedSetting<int> off{EnPassUnread, 0};
    ASSERT_TRUE(tree->SelectFolderByPath(FolderPath(0, u"受信"_s), true));
    EXPECT_EQ(tree->FindNextUnreadFolder(false), FolderPath(0, u"送信/草稿"_s));
}

TEST_F(UnreadJumps, AccountsWithNewMail)
{
    MakeFolder(0, u"仕事/予定/来週"_s, 1, 0);
    MakeFolder(3, u"ごみ箱"_s, 1, 0);
    Exempt(3, u"ごみ箱"_s);
    Open();
    EXPECT_EQ(tree->AccountHasNewMailFolder(0), 1);
    EXPECT_EQ(tree->AccountHasNewMailFolder(1), 0);
    EXPECT_EQ(tree->AccountHasNewMailFolder(3), 0) << "only an exempt folder holds new mail";
    EXPECT_EQ(tree->AccountHasNewMailFolder(2), 0) << "no account";
    QStringList paths;
    EXPECT_EQ(tree->CollectFolderPathsOfAccount(1, &paths), 5);
    ASSERT_TRUE(tree->SelectFolderByPath(FolderPath(0, u"受信"_s), true));
    EXPECT_EQ(tree->CollectFolderPathsOfAccount(-1, &paths), 1);
    EXPECT_EQ(paths, QStringList{FolderPath(0, u"受信"_s)});
}

TEST_F(UnreadJumps, SingleAccountModeNeverWrapsPastTheLastAccount)
{
    const ScopedSetting<int> single{bSeamlessAccount, 0};
    AccountTableSlot* last = TheAccountManager().Slot(49);
    last->inUse = 1;
    last->accountName = u"最後"_s;
    for (const QString& standard : {u"受信"_s, u"送信"_s, u"送信/待ち"_s, u"送信/草稿"_s, u"ごみ箱"_s})
        MakeFolder(49, standard);
    MakeFolder(0, u"受信"_s, 1, 0);
    MakeFolder(3, u"受信"_s, 1, 0);
    MakeCurrent(49);
    Open();
    EXPECT_EQ(tree->FindNextAccountWithNewMail(), -1);
    EXPECT_EQ(tree->FindPreviousAccountWithNewMail(), 3);
    MakeCurrent(1);
    EXPECT_EQ(tree->FindNextAccountWithNewMail(), 3);
    EXPECT_EQ(tree->FindPreviousAccountWithNewMail(), 0);
    MakeCurrent(0);
    EXPECT_EQ(tree->FindPreviousAccountWithNewMail(), -1);
}

TEST_F(UnreadJumps, AllAccountsModeWalksTheTopLevelItems)
{
    // The tree shows 趣味 (3), 仕事 (0), 個人 (1).
    SeamlessAccountArray.fill(-1);
    SeamlessAccountArray[0] = 3;
    SeamlessAccountArray[1] = 0;
    SeamlessAccountArray[2] = 1;
    MakeFolder(3, u"受信"_s, 1, 0);
    Open();
    std::array<int, 50> roots{};
    ASSERT_EQ(tree->GetAccountIndexesOfRoots(roots.data()), 3);
    EXPECT_EQ((std::vector<int>(roots.begin(), roots.begin() + 3)), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(tree->GetNextAccountInTree(3), 0);
    EXPECT_EQ(tree->GetNextAccountInTree(1), -1);
    EXPECT_EQ(tree->GetPreviousAccountInTree(3), -1);
    EXPECT_EQ(tree->GetPreviousAccountInTree(1), 0);
    EXPECT_EQ(tree->GetFirstAccountInTree(), 3);
    EXPECT_EQ(tree->GetLastAccountInTree(), 1);

    MakeCurrent(0);
    EXPECT_EQ(tree->FindPreviousAccountWithNewMail(), 3);
    EXPECT_EQ(tree->FindNextAccountWithNewMail(), 3) << "round to the first item";
    {
        const ScopedSetting<int> noRound{JumpRound, 0};
        EXPECT_EQ(tree->FindNextAccountWithNewMail(), -1);
    }
    // The current account is found by the round only when it is the first item.
    MakeCurrent(3);
    EXPECT_EQ(tree->FindNextAccountWithNewMail(), 3);
    MakeFolder(3, u"受信"_s, 0, 1);
    EXPECT_EQ(tree->FindNextAccountWithNewMail(), -1);
    EXPECT_EQ(tree->FindPreviousAccountWithNewMail(), -1);
}

}  // namespace
}  // namespace folder_tree_test
