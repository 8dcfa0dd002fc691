// The folder tree's own windows, opened by keyboard as a user does: menu 174 from the
// context-menu key, the label editor from F2, and the two questions about the IMAP4 server.

#include "folder_tree_fixture.h"

#include "foundation/message_box.h"
#include "mail/account_flags.h"
#include "transport/imap_response.h"
#include "resources/string_ids.h"
#include "support/screenshot_support.h"
#include "views/dialogs/folder_dialogs.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace folder_tree_test {
namespace {

// Each test starts with a shown tree of fixed size, 仕事 selected and the focus on the tree, so that
// keys act on that folder and the pictures have the same frame.
class FolderTreeScreenshots : public FolderTreeFixture {
protected:
    void SetUp() override
    {
        FolderTreeFixture::SetUp();
        Open();
        tree->resize(320, 420);
        tree->show();
        tree->SelectItem(Item(0, u"仕事"_s));
        tree->setFocus();
        Pump();
    }
};

TEST_F(FolderTreeScreenshots, ContextMenuFromTheMenuKey)
{
    bool shot = false;
    // The key press does not return while the menu is open, so the work is queued beforehand and
    // runs inside the menu's own event loop. Closing the menu at the end lets the key press
    // return.
    QTimer::singleShot(50, [&] {
        QMenu* menu = tree->OpenContextMenu();
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        EXPECT_EQ(texts.first(), u"新規メッセージ(&M)..."_s);
        EXPECT_TRUE(texts.contains(u"移動メニューへ追加(&S)..."_s));
        EXPECT_EQ(texts.last(), u"IMAP4サーバーから再読込み(&E)"_s);
        // Highlights one command for the picture; the action is found by its object name, not by
        // its text.
        menu->setActiveAction(menu->findChild<QAction*>(u"command-33128"_s));
        Shoot(menu, u"folder_tree_menu_174"_s);
        shot = true;
        menu->close();
    });
    QTest::keyClick(tree.get(), Qt::Key_Menu);
    // A failed ASSERT inside the lambda leaves only the lambda. The flag makes sure that the
    // picture was really reached.
    EXPECT_TRUE(shot);
}

TEST_F(FolderTreeScreenshots, LabelEditorFromF2)
{
    QTest::keyClick(tree.get(), Qt::Key_F2);
    Pump();
    ASSERT_TRUE(tree->IsEditingLabel());
    // The editor is reached through the focus, which also proves that typing would go to it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->insert(u"週次報告書"_s);
    Pump();
    Shoot(tree.get(), u"folder_tree_label_editor"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// An account that is both IMAP4 and news: the server's mailboxes with the remote mark, the level
// the server cannot select grey, and the news groups below NewsGroup.
TEST_F(FolderTreeScreenshots, ServerMailboxesAndNewsGroups)
{
    const ScopedSetting<QString> newsFolder{NewsGroupFolderName, u"NewsGroup"_s};
    // The account needs both kinds at once, since the two calls below add server mailboxes and
    // news groups to the same tree.
    TheAccountManager().SetAccountFlag(0, true, kFlagImap4 | kFlagNews);
    const QStringList mailboxes{FolderPath(0, u"プロジェクト"_s), FolderPath(0, u"プロジェクト/進行中"_s),
                                FolderPath(0, u"Archive"_s)};
    // The attributes match the mailboxes by position: the first, プロジェクト, cannot be selected, the
    // other two are ordinary. The result 1 means success, not a count.
    ASSERT_EQ(tree->CreateImapFoldersFromList(mailboxes, 0, {ImapListNoSelect, 0, 0}), 1);
    ASSERT_EQ(tree->AddNewsGroupFolders({u"fj.comp.lang.c++"_s, u"japan.mail"_s}), 1);
    tree->ExpandItem(Item(0, u"プロジェクト"_s));
    tree->ExpandItem(Item(0, u"NewsGroup"_s));
    tree->resize(320, 520);
    Pump();
    // Grey images start at GreyFolderFirstImage, so the comparison holds whichever grey picture
    // the folder has. The remote mark is a separate overlay.
    EXPECT_GE(Item(0, u"プロジェクト"_s)->image, tree->GreyFolderFirstImage());
    EXPECT_EQ(Item(0, u"Archive"_s)->overlay, 1);
    Shoot(tree.get(), u"folder_tree_server_and_news_folders"_s);
}

TEST_F(FolderTreeScreenshots, NewFolderDialog)
{
    CNewFolderDialog dialog;
    // Set before DoModal, because the picture is taken while that call is still running.
    dialog.serverChoice = CNewFolderDialog::kCreateNode;
    ShootModal(u"new_folder_dialog"_s, [&] { dialog.DoModal(); });
}

TEST_F(FolderTreeScreenshots, RemoveFolderDialog)
{
    CRemoveFolderDialog dialog;
    // The question is put together by the caller from the string resource and the folder's name;
    // the dialog is only handed the finished text.
    dialog.question = FormatStringById(DeleteFolderQuestionStringId, u"Project Notes 2024"_s);
    dialog.removeOnServer = 1;
    ShootModal(u"remove_folder_dialog"_s, [&] { dialog.DoModal(); });
}

}  // namespace
}  // namespace folder_tree_test
