// A user makes, names, renames and deletes a folder from the folder tree by keyboard: the
// context-menu key opens the tree's menu, 新規フォルダ makes a folder whose name is typed at once,
// F2 renames it (and the sorting rule that names it follows after the question), Delete asks and
// removes its files.
#include "journey.h"

#include "rules/sorting/dist_maneger.h"
#include "views/list/reg_list.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"

namespace {

class Folders : public Journey {
protected:
    bool NeedsServers() const override { return false; }
    CFolderTree* Tree() const { return user.MailWindow() ? user.MailWindow()->Tree() : nullptr; }
    bool Editing() const { return Tree() && Tree()->IsEditingLabel(); }
    QString SelectedLabel() const
    {
        HTREEITEM item = Tree() ? Tree()->SelectedItem() : nullptr;
        return item ? item->label : QString();
    }
};

TEST_F(Folders, MakeNameRenameAndDeleteAFolderByKeyboard)
{
    WriteDemoAccountWithInbox([](const QString&) {});
    StartProgram();
    OpenFolder(u"受信"_s);
    ASSERT_NE(Tree(), nullptr);
    Tree()->setFocus();
    const QString inbox = CurrentFolderSet.inbox;
    const QString inboxDirectory = inbox.chopped(4) + u'/';

    // The context-menu key shows the tree's menu on the inbox; 新規フォルダ makes NewBox01 and
    // opens the label editor on it.
    user.ChooseInNextMenu(u"新規フォルダ"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Menu));
    ASSERT_TRUE(user.MenuChosen(u"the tree's 新規フォルダ"_s));
    ASSERT_TRUE(user.WaitFor([this] { return Editing(); }, u"the label editor to open"_s));
    EXPECT_TRUE(QFileInfo::exists(inboxDirectory + u"NewBox01.ctx"_s));
    EXPECT_EQ(SelectedLabel(), u"NewBox01"_s);
    user.Screenshot(u"folders_new_folder_label"_s);

    // The typed name and Enter: the folder is renamed, its directory with it, and stays selected.
    ASSERT_TRUE(user.TypeText(u"会議資料"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.WaitFor([this] { return !Editing(); }, u"the label editor to close"_s));
    EXPECT_TRUE(QFileInfo(inboxDirectory + u"会議資料.ctx"_s).isFile());
    EXPECT_TRUE(QFileInfo(inboxDirectory + u"会議資料"_s).isDir());
    EXPECT_FALSE(QFileInfo::exists(inboxDirectory + u"NewBox01.ctx"_s));
    EXPECT_EQ(SelectedLabel(), u"会議資料"_s);

    // A sorting rule sends mail there; F2 renames the folder and, after はい, the rule follows.
    CDistManeger& rules = GlobalDistManeger();
    const ScopedSetting<int> ruleCount(rules.count);
    const ScopedSetting<DistRule> firstRule(rules.rules[0]);
    rules.rules[0] = DistRule();
    rules.rules[0].StateWord = 1;
    rules.rules[0].TargetFolder = inboxDirectory + u"会議資料.ctx"_s;
    rules.count = 1;
    Tree()->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_F2));
    ASSERT_TRUE(user.WaitFor([this] { return Editing(); }, u"F2 to open the label editor"_s));
    ASSERT_TRUE(user.TypeText(u"議事録"_s));
    user.AnswerNextModal(u"はい"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.ModalAnswered(u"whether the sorting rules follow the rename"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().last().startsWith(u"変更前のフォルダ名は振り分け設定でも使われています。"_s));
    EXPECT_TRUE(QFileInfo(inboxDirectory + u"議事録.ctx"_s).isFile());
    EXPECT_FALSE(QFileInfo::exists(inboxDirectory + u"会議資料.ctx"_s));
    EXPECT_EQ(rules.rules[0].TargetFolder, inboxDirectory + u"議事録.ctx"_s);
    EXPECT_EQ(SelectedLabel(), u"議事録"_s);

    // Delete asks, and はい removes the folder's file and directory.
    Tree()->setFocus();
    user.AnswerNextModal(u"はい"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_Delete));
    ASSERT_TRUE(user.ModalAnswered(u"the question before the folder is deleted"_s));
    EXPECT_EQ(
        user.AnsweredModalTexts().last(),
        u"議事録 およびそのサブフォルダがすべて削除されますが、よろしいですか？ フォルダ内のメールもすべて削除されます。"_s);
    EXPECT_FALSE(QFileInfo::exists(inboxDirectory + u"議事録.ctx"_s));
    EXPECT_FALSE(QFileInfo::exists(inboxDirectory + u"議事録"_s));
    EXPECT_FALSE(user.FolderLabels().join(u'\n').contains(u"議事録"_s));
    EXPECT_TRUE(QFileInfo::exists(inbox));

    // Tab goes on to the message list, Esc from the tree to the reading view.
    Tree()->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    EXPECT_TRUE(user.WaitFor([this] { return user.MailWindow()->List()->hasFocus(); }, u"Tab to reach the list"_s));
    Tree()->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Escape));
    EXPECT_TRUE(user.WaitFor(
        [this] {
            QWidget* focused = QApplication::focusWidget();
            return focused
                   && (focused == user.MailWindow()->View() || user.MailWindow()->View()->isAncestorOf(focused));
        },
        u"Esc to reach the reading view"_s));
}

}  // namespace
