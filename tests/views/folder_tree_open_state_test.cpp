/*
 * Checks that the folder tree can write its open folders as text, one path to a line, and open the
 * same folders again from such a text. The text travels through the account options: saving puts
 * it in lastShownFolder, and building the tree reads it back, or reads chosenFolder instead when
 * openFolderKind is 2. Open() already restores, so a test that wants a state at the start sets the
 * mode and the options before it. Limits on the text and the separate texts of several accounts
 * are covered too.
 */
#include "folder_tree_fixture.h"

using namespace folder_tree_test;

namespace {

using FolderTreeOpenState = FolderTreeFixture;

// Puts CRLF after the last path as well. The tests compare whole strings with the tree's text, so
// the final line end counts.
QString Lines(const QStringList& paths)
{
    QString text;
    for (const QString& path : paths)
        text += path + u"\r\n"_s;
    return text;
}

TEST_F(FolderTreeOpenState, OpenFoldersTextRoundTripsThroughARebuild)
{
    bSeamlessAccount = 0;
    Open();
    // The text names the folders that opening has made visible, not the opened ones: 仕事 brings 予定
    // and 報告 into it, 予定 brings 来週.
    tree->ExpandItem(Item(0, u"仕事"_s));
    tree->ExpandItem(Item(0, u"仕事/予定"_s));
    // Visible order; first-level folders and the standard folders below sent stay out.
    const QString expected
        = Lines({FolderPath(0, u"仕事/予定"_s), FolderPath(0, u"仕事/予定/来週"_s), FolderPath(0, u"仕事/報告"_s)});
    EXPECT_EQ(tree->GetOpenFolderPathsText(), expected);

    DefaultAccountOptions.openFolderKind = 1;
    tree->SaveOpenState();
    EXPECT_EQ(DefaultAccountOptions.lastShownFolder, expected);
    tree->Rebuild();
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
    ASSERT_NE(Item(0, u"仕事/予定"_s), nullptr);
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事/予定"_s)));
    EXPECT_EQ(tree->GetOpenFolderPathsText(), expected);
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderTreeOpenState, WhatIsSavedFollowsTheModeAndTheSetting)
{
    bSeamlessAccount = 0;
    Open();
    tree->ExpandItem(Item(0, u"仕事"_s));
    struct Case {
        int kind;
        int saving;
        bool kept;
    };
    // Only mode 1 with saving switched on keeps a text. The other three must empty the field, and
    // the "old" put there before each save tells emptying from leaving it alone.
    for (const Case& c : {Case{1, 1, true}, Case{0, 1, false}, Case{2, 1, false}, Case{1, 0, false}}) {
        DefaultAccountOptions.openFolderKind = c.kind;
        SaveFolderTreeState = c.saving;
        DefaultAccountOptions.lastShownFolder = u"old"_s;
        tree->SaveOpenState();
        EXPECT_EQ(DefaultAccountOptions.lastShownFolder.isEmpty(), !c.kept) << c.kind << " " << c.saving;
    }
    // Destroying the tree saves too.
    DefaultAccountOptions.openFolderKind = 1;
    SaveFolderTreeState = 1;
    // Cleared first, so that the path found below can only come from the destructor.
    DefaultAccountOptions.lastShownFolder.clear();
    tree.reset();
    EXPECT_TRUE(DefaultAccountOptions.lastShownFolder.contains(FolderPath(0, u"仕事/予定"_s)));
}

TEST_F(FolderTreeOpenState, TheCustomTextIsUsedInModeTwo)
{
    bSeamlessAccount = 0;
    DefaultAccountOptions.openFolderKind = 2;
    // The two options differ in effect: 来週 needs 仕事 and 予定 open, 報告 needs only 仕事. An open 予定
    // therefore shows that chosenFolder was the one read.
    DefaultAccountOptions.chosenFolder = Lines({FolderPath(0, u"仕事/予定/来週"_s)});
    DefaultAccountOptions.lastShownFolder = Lines({FolderPath(0, u"仕事/報告"_s)});
    Open();
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事/予定"_s)));
}

TEST_F(FolderTreeOpenState, MoreThanEightHundredLinesBeepAndRestoreNothing)
{
    bSeamlessAccount = 0;
    Open();
    // Exactly the permitted number of lines. Only the first names an existing folder; the missing
    // ones are passed over without a beep.
    QStringList lines(CFolderTree::kMaxOpenStateLines, FolderPath(0, u"無い"_s));
    lines.front() = FolderPath(0, u"仕事/予定"_s);
    tree->RestoreOpenState(Lines(lines));
    EXPECT_EQ(beeps.beeps, 0);
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事"_s)));

    tree->Rebuild();
    // One line over the limit now. The whole text is refused, so even the valid first line opens
    // nothing.
    lines.append(FolderPath(0, u"無い"_s));
    tree->RestoreOpenState(Lines(lines));
    EXPECT_EQ(beeps.beeps, 1);
    EXPECT_FALSE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
}

TEST_F(FolderTreeOpenState, ATextThatWouldGrowTooLongIsStoredEmpty)
{
    bSeamlessAccount = 0;
    const QString longName(70, u'長');  // 210 bytes on disk, under the name limit
    // The names alone come to 600 * 70 = 42000 characters, before the rest of each path.
    for (int i = 0; i < 600; ++i)
        MakeFolderFile(FolderPath(0, u"仕事/%1%2"_s.arg(longName).arg(i)), 0, 0, false);
    Open();
    tree->ExpandItem(Item(0, u"仕事"_s));
    ASSERT_GT(Item(0, u"仕事"_s)->ChildCount(), 600);
    // Too long gives an empty text, not one cut short.
    EXPECT_EQ(tree->GetOpenFolderPathsText(), QString());
    DefaultAccountOptions.openFolderKind = 1;
    tree->SaveOpenState();
    EXPECT_EQ(DefaultAccountOptions.lastShownFolder, QString());
}

TEST_F(FolderTreeOpenState, EachAccountGetsItsOwnStateBackInTheAllAccountsMode)
{
    // Account 1 is not the active one: its state comes from its settings file.
    AccountOptions other;
    other.openFolderKind = 1;
    MakeFolder(1, u"旅行"_s);
    MakeFolder(1, u"旅行/京都"_s);
    MakeFolder(1, u"旅行/京都/寺"_s);
    other.lastShownFolder = Lines({FolderPath(1, u"旅行/京都/寺"_s)});
    {
        // Puts account 1's options in the global only while the file is written; the closing brace
        // brings the active account's back before they are set up below.
        const ScopedSetting<AccountOptions> keep(DefaultAccountOptions, other);
        const QString file = AccountFolder(1) + AccountFileName;
        ASSERT_NE(TheAccountManager().SaveAccountSettingsFile(&file), 0);
    }
    DefaultAccountOptions.openFolderKind = 1;
    DefaultAccountOptions.lastShownFolder = Lines({FolderPath(0, u"仕事/予定"_s)});
    Open();
    HTREEITEM second = Child(nullptr, u"個人"_s);
    EXPECT_TRUE(tree->IsItemExpanded(second));
    ASSERT_NE(Item(1, u"旅行/京都"_s), nullptr);
    EXPECT_TRUE(tree->IsItemExpanded(Item(1, u"旅行/京都"_s)));
    EXPECT_TRUE(tree->IsItemExpanded(Item(0, u"仕事"_s)));
    EXPECT_FALSE(tree->IsItemExpanded(Child(nullptr, u"趣味"_s)));

    // The active account's text is its own subtree, the standard folders below sent included.
    QString text;
    tree->GetAccountOpenStateText(&text, 0);
    EXPECT_EQ(text, Lines({FolderPath(0, u"送信/待ち"_s), FolderPath(0, u"送信/草稿"_s), FolderPath(0, u"仕事/予定"_s),
                           FolderPath(0, u"仕事/報告"_s)}));
    tree->GetAccountOpenStateText(&text, 1);
    EXPECT_TRUE(text.contains(FolderPath(1, u"旅行/京都/寺"_s)));
    EXPECT_FALSE(text.contains(AccountFolder(0)));
    // There is no account 2. The string still holds account 1's text, so the call has to empty it.
    tree->GetAccountOpenStateText(&text, 2);
    EXPECT_EQ(text, QString());

    // Only the active account's part goes into DefaultAccountOptions, although folders of account
    // 1 are open as well.
    tree->SaveOpenState();
    EXPECT_EQ(DefaultAccountOptions.lastShownFolder,
              Lines({FolderPath(0, u"送信/待ち"_s), FolderPath(0, u"送信/草稿"_s), FolderPath(0, u"仕事/予定"_s),
                     FolderPath(0, u"仕事/報告"_s)}));
    ExpectSlotInvariants(*tree);
}

}  // namespace
