// The folder commands of the tree on a throw-away data folder: new folder names, renames and their
// refusals (hostile names included), the leftover-directory rule, copies and moves into a folder's
// own sub-folder, and deleting a folder after the question.

#include "folder_tree_fixture.h"

#include "resources/string_ids.h"
#include "rules/sorting/dist_maneger.h"
#include "views/list/reg_list.h"
#include "resources/string_table.h"

#include <QSet>

namespace folder_tree_test {
namespace {

class FolderOperations : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        FolderTreeFixture::SetUp();
        Open();
    }
    // Needs the .ctx ending to ask for a folder's file; without it the question is about the
    // directory of its sub-folders.
    bool Exists(const QString& relative) const { return QFileInfo::exists(AccountFolder(0) + relative); }
    TreeBeepCounter beeps;
    ModalRecorder modals;
};

TEST_F(FolderOperations, NewFolderNamesRunFromOneToNinetyNineThenZero)
{
    QStringList names;
    // The counter outlives a single call and may already have moved on, so the test does not
    // assume which number comes first. It checks that 100 names differ and that the 101st repeats
    // the first.
    for (int i = 0; i < 101; ++i)
        names << CFolderTree::MakeNewFolderName();
    QSet<QString> distinct(names.begin(), names.begin() + 100);
    EXPECT_EQ(distinct.size(), 100);
    EXPECT_TRUE(distinct.contains(u"NewBox00"_s));
    EXPECT_TRUE(distinct.contains(u"NewBox99"_s));
    EXPECT_EQ(names[100], names[0]);
    const qsizetype at99 = names.indexOf(u"NewBox99"_s);
    // NewBox99 is among the first 100 names, so its index is at most 99 and the next entry exists.
    EXPECT_EQ(names[at99 + 1], u"NewBox00"_s);
}

TEST_F(FolderOperations, NewFolderFileSkipsTakenNamesAndFailsWhenAllAreTaken)
{
    const QString directory = AccountFolder(0) + u"空/"_s;
    QString path;
    QString name;
    ASSERT_EQ(CFolderTree::CreateNewFolderFile(directory, &path, &name, true), 1);
    EXPECT_TRUE(QFileInfo(path).isFile());
    // The directory for sub-folders is made together with the file.
    EXPECT_TRUE(QFileInfo(SubDirectoryOf(path)).isDir());
    EXPECT_EQ(path, directory + name + u".ctx"_s);
    // Takes every name from NewBox00 to NewBox99, so it does not matter where the counter stands.
    // The search must then give up with 0 and not go round for ever.
    for (int n = 0; n < 100; ++n)
        MakeFolderFile(directory + u"NewBox"_s + QString::asprintf("%.2d", n) + u".ctx"_s);
    EXPECT_EQ(CFolderTree::CreateNewFolderFile(directory, &path, &name, true), 0);
}

TEST_F(FolderOperations, RenameRefusalsLeaveTheFilesAsTheyAre)
{
    struct Case {
        const char* why;
        QString folder;
        QString text;
        bool beeps;
    };
    // Separators and dot dot would lead out of the folder's directory, and line breaks have no
    // place in a name. Entering the old name again changes nothing, so it returns 0 like a refusal
    // but without the beep.
    const Case cases[] = {
        {"standard folder", u"受信"_s, u"新受信"_s, true},     {"slash", u"アーカイブ"_s, u"a/b"_s, true},
        {"backslash", u"アーカイブ"_s, u"a\\b"_s, true},       {"dot dot", u"アーカイブ"_s, u".."_s, true},
        {"carriage return", u"アーカイブ"_s, u"a\rb"_s, true}, {"line feed", u"アーカイブ"_s, u"a\nb"_s, true},
        {"name taken", u"アーカイブ"_s, u"空"_s, true},        {"same name", u"アーカイブ"_s, u"アーカイブ"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HTREEITEM item = Item(0, c.folder);
        ASSERT_NE(item, nullptr);
        // The beep counter runs on through all rows, so only the difference belongs to this one.
        const int before = beeps.beeps;
        EXPECT_EQ(tree->RenameFolderItem(item, c.text), 0);
        EXPECT_EQ(beeps.beeps - before, c.beeps ? 1 : 0);
        EXPECT_TRUE(Exists(c.folder + u".ctx"_s));
        // The item must still lead to the old file; a new path on it would point to nothing.
        EXPECT_EQ(PathOf(item), FolderPath(0, c.folder));
    }
    EXPECT_TRUE(Exists(u"空.ctx"_s));
}

TEST_F(FolderOperations, RenameMovesFilesAndRewritesSlotPathsBelow)
{
    HTREEITEM work = Item(0, u"仕事"_s);
    ASSERT_NE(work, nullptr);
    // Expanding both levels first gives the tree items below 仕事, whose stored paths have to follow
    // the rename.
    tree->ExpandItem(work);
    tree->ExpandItem(Item(0, u"仕事/予定"_s));
    // A folder whose name only begins with the old name is not touched.
    MakeFolder(0, u"仕事場"_s);
    // The name must match as a whole path part. Replacing it as a mere prefix would turn 仕事場 into
    // 業務場.
    ASSERT_EQ(tree->RenameFolderItem(work, u"業務"_s), 1);
    EXPECT_FALSE(Exists(u"仕事.ctx"_s));
    EXPECT_TRUE(Exists(u"業務.ctx"_s));
    EXPECT_TRUE(Exists(u"業務/予定/来週.ctx"_s));
    EXPECT_TRUE(Exists(u"仕事場.ctx"_s));
    EXPECT_EQ(work->label, u"業務"_s);
    EXPECT_NE(Item(0, u"業務/予定/来週"_s), nullptr);
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderOperations, LeftoverDirectoryGoesOnlyWithoutMailBelow)
{
    const QString empty = FolderPath(0, u"残り"_s);
    QDir().mkpath(AccountFolder(0) + u"残り/下"_s);
    // More than a question: a directory left without its .ctx file, and with no folder file
    // anywhere below, is removed so that the name can be used again.
    EXPECT_EQ(CFolderTree::IsFolderNameFree(empty), 1);
    EXPECT_FALSE(QFileInfo::exists(SubDirectoryOf(empty)));

    const QString withMail = FolderPath(0, u"残骸"_s);
    // The folder file lies a level further down, so looking only at the top of the leftover
    // directory would miss it and lose mail.
    MakeFolderFile(AccountFolder(0) + u"残骸/下/古い.ctx"_s, 1, 0);
    EXPECT_EQ(CFolderTree::IsFolderNameFree(withMail), 0);
    EXPECT_TRUE(QFileInfo::exists(AccountFolder(0) + u"残骸/下/古い.ctx"_s));
}

TEST_F(FolderOperations, CopyAndMoveRefuseTheFolderItselfAndItsOwnSubfolders)
{
    const QString work = FolderPath(0, u"仕事"_s);
    const QString inside = AccountFolder(0) + u"仕事/予定/"_s;
    // The folder's own directory and one below it. A copy placed there could find itself again as
    // part of its source, and a move would take away its own target.
    for (const QString& target : {AccountFolder(0) + u"仕事/"_s, inside}) {
        EXPECT_EQ(CFolderTree::CopyFolderInto(target, work), 0);
        EXPECT_EQ(CFolderTree::MoveFolderInto(target, work), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(inside + u"仕事.ctx"_s));
    EXPECT_TRUE(QFileInfo::exists(work));

    const QString archive = AccountFolder(0) + u"アーカイブ/"_s;
    // Copied before it is moved, because the move takes the source away.
    ASSERT_EQ(CFolderTree::CopyFolderInto(archive, work), 1);
    EXPECT_TRUE(QFileInfo::exists(archive + u"仕事/予定/来週.ctx"_s));
    EXPECT_TRUE(QFileInfo::exists(work));
    const QString emptyDir = AccountFolder(0) + u"空/"_s;
    ASSERT_EQ(CFolderTree::MoveFolderInto(emptyDir, work), 1);
    EXPECT_TRUE(QFileInfo::exists(emptyDir + u"仕事/報告.ctx"_s));
    EXPECT_FALSE(QFileInfo::exists(work));
}

TEST_F(FolderOperations, NewFolderThenNamedByTheLabelEdit)
{
    HTREEITEM inbox = Item(0, u"受信"_s);
    ASSERT_NE(inbox, nullptr);
    tree->SelectItem(inbox);
    // The folder is created on the disk under a provisional name and selected; the label edit that
    // follows is then an ordinary rename.
    tree->CreateNewFolder();
    HTREEITEM created = tree->SelectedItem();
    ASSERT_NE(created, inbox);
    EXPECT_TRUE(tree->IsNewFolderLabel());
    EXPECT_TRUE(created->label.startsWith(u"NewBox"_s));
    EXPECT_TRUE(Exists(u"受信/"_s + created->label + u".ctx"_s));
    // The blank at the end is cut off. The result is 0 although the rename succeeds, so it says
    // nothing about success and the files have to be checked.
    EXPECT_EQ(tree->OnEndLabelEdit(created, u"会議資料 "_s, true), 0);
    EXPECT_FALSE(tree->IsNewFolderLabel());
    EXPECT_TRUE(Exists(u"受信/会議資料.ctx"_s));
    EXPECT_TRUE(QFileInfo(AccountFolder(0) + u"受信/会議資料"_s).isDir());
    // The same item is kept and relabelled, so the selection survives the rename.
    EXPECT_EQ(tree->SelectedItem(), created);
    EXPECT_EQ(created->label, u"会議資料"_s);
    ExpectSlotInvariants(*tree);
}

TEST_F(FolderOperations, EscapeAppliesTheEditorsTextOnlyWhenItIsAName)
{
    HTREEITEM item = Item(0, u"アーカイブ"_s);
    // The last argument false stands for Escape. Blank text and 200 characters are dropped, but a
    // usable name is applied even then, as 保管 shows. All three calls return 0, so only the disk
    // tells them apart.
    EXPECT_EQ(tree->OnEndLabelEdit(item, u"   "_s, false), 0);
    EXPECT_TRUE(Exists(u"アーカイブ.ctx"_s));
    EXPECT_EQ(tree->OnEndLabelEdit(item, QString(200, u'x'), false), 0);
    EXPECT_TRUE(Exists(u"アーカイブ.ctx"_s));
    EXPECT_EQ(tree->OnEndLabelEdit(item, u"保管"_s, false), 0);
    EXPECT_TRUE(Exists(u"保管.ctx"_s));
}

TEST_F(FolderOperations, DeleteAsksThenRemovesTheFolderWithItsSubfolders)
{
    HTREEITEM work = Item(0, u"仕事"_s);
    tree->SelectItem(work);
    modals.queueAnswer(IDNO);
    tree->DeleteSelectedFolder();
    EXPECT_TRUE(Exists(u"仕事.ctx"_s));
    ASSERT_EQ(modals.count(), 1);
    EXPECT_EQ(modals.texts().first(), FormatStringById(DeleteFolderQuestionStringId, u"仕事"_s));
    // MB_DEFBUTTON2 makes the second button the default, so pressing Enter without reading does
    // not delete.
    EXPECT_TRUE(modals.flags().first() & MB_DEFBUTTON2);

    modals.queueAnswer(IDYES);
    tree->DeleteSelectedFolder();
    EXPECT_FALSE(Exists(u"仕事.ctx"_s));
    // The directory with the sub-folders has to go as well; left behind, it would be a leftover
    // without its folder file.
    EXPECT_FALSE(Exists(u"仕事"_s));
    EXPECT_EQ(Item(0, u"仕事"_s), nullptr);
    ExpectSlotInvariants(*tree);

    // A standard folder only beeps.
    tree->SelectItem(Item(0, u"受信"_s));
    const int before = beeps.beeps;
    tree->DeleteSelectedFolder();
    EXPECT_EQ(beeps.beeps, before + 1);
    EXPECT_TRUE(Exists(u"受信.ctx"_s));
}

TEST_F(FolderOperations, TheListLetsGoOfADeletedFolderSoNothingWritesItBack)
{
    CRegList list;
    // The list exists before the selections below, and the check on its path shows that selecting
    // in the tree reaches it.
    ASSERT_EQ(list.OnCreate(), 0);
    HTREEITEM report = Item(0, u"仕事"_s);
    tree->ExpandItem(report);
    tree->SelectItem(Item(0, u"仕事/報告"_s));
    ASSERT_EQ(list.GetFolderPath(), FolderPath(0, u"仕事/報告"_s));
    tree->SelectItem(report);
    modals.queueAnswer(IDYES);
    tree->DeleteSelectedFolder();
    // After the deletion the list may hold neither the deleted folder nor anything below it.
    EXPECT_FALSE(CFolderTree::IsPathInsideFolder(list.GetFolderPath(), FolderPath(0, u"仕事"_s)));
    // Flushing stores what the list holds for its folder. With the old path still set, this would
    // create the deleted files again.
    list.FlushBeforeFolderChange(QString());
    EXPECT_FALSE(Exists(u"仕事.ctx"_s));
    EXPECT_FALSE(Exists(u"仕事"_s));
}

TEST_F(FolderOperations, AnsweringNoKeepsTheSortingRulesOnTheOldFolder)
{
    CDistManeger& rules = GlobalDistManeger();
    // The rules are global, so the count and the first rule are taken into scoped settings before
    // they are changed. A count of 1 then leaves only the rule set here in play.
    const ScopedSetting<int> count(rules.count);
    const ScopedSetting<DistRule> first(rules.rules[0]);
    rules.rules[0] = DistRule();
    rules.rules[0].TargetFolder = FolderPath(0, u"仕事/報告"_s);
    rules.count = 1;
    modals.queueAnswer(IDNO);
    // No refuses just the change of the rule: the rename itself goes through and returns 1.
    ASSERT_EQ(tree->RenameFolderItem(Item(0, u"仕事"_s), u"業務"_s), 1);
    ASSERT_EQ(modals.count(), 1);
    EXPECT_EQ(modals.texts().first(), StringTableText(RenameRuleTargetsQuestionStringId));
    EXPECT_EQ(rules.rules[0].TargetFolder, FolderPath(0, u"仕事/報告"_s));

    // The rule still names 仕事/報告 and nothing below 業務, so renaming back asks nothing, the count
    // stays at 1 and this answer is not used up.
    modals.queueAnswer(IDYES);
    ASSERT_EQ(tree->RenameFolderItem(Item(0, u"業務"_s), u"仕事"_s), 1);
    EXPECT_EQ(modals.count(), 1) << "no rule names 業務";
}

TEST_F(FolderOperations, AnAccountItemsLabelEditRenamesTheAccountInBothModes)
{
    HTREEITEM personal = Child(nullptr, u"個人"_s);
    ASSERT_NE(personal, nullptr);
    EXPECT_EQ(tree->OnEndLabelEdit(personal, u"家族"_s, true), 0);
    EXPECT_EQ(personal->label, u"家族"_s);
    EXPECT_EQ(AccountName(1), u"家族"_s);
    // A name another account has is refused with a beep.
    const int before = beeps.beeps;
    // 仕事 is the name of account 0. Account names must differ, although a folder may well be called
    // the same as an account.
    EXPECT_EQ(tree->OnEndLabelEdit(personal, u"仕事"_s, true), 0);
    EXPECT_EQ(beeps.beeps, before + 1);
    EXPECT_EQ(AccountName(1), u"家族"_s);

    // With this setting at 0 the root item itself stands for account 0, whereas before the
    // accounts were items at the top level. The tree has to be opened again for it, and the item
    // is fetched anew.
    bSeamlessAccount = 0;
    Open();
    HTREEITEM root = tree->TreeModel()->RootItem();
    ASSERT_EQ(root->label, u"仕事"_s);
    EXPECT_EQ(tree->OnEndLabelEdit(root, u"本業"_s, true), 0);
    EXPECT_EQ(root->label, u"本業"_s);
    EXPECT_EQ(AccountName(0), u"本業"_s);
}

}  // namespace
}  // namespace folder_tree_test
