// The menus as the key table labels them and the right-button menus the user composed, rendered
// offscreen: a mail-window menu with its keys after a tab (Japanese and English items, a key file's
// F5), the list's menu of a stored list with its access keys, the text windows' menu and an extended menu
// opened by key.
#include "shell/key_table.h"
#include "shell/popup_manager.h"
#include "extensions/ext_menu_manager.h"
#include "support/screenshot_support.h"

#include "platform/virtual_keys.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The item carries its command id twice, as data and in its object name, so 33111 gives
// "command-33111".
QAction* AddLabelledItem(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(u"command-"_s + QString::number(id));
    action->setData(id);
    return action;
}

// popup() returns at once, unlike exec(), so the picture can be taken while the menu is open. The
// first item is highlighted; value(0) yields null on a menu without items instead of asserting.
void ShootKeyTableMenu(QMenu* menu, const QString& name)
{
    menu->popup(QPoint(20, 20));
    menu->setActiveAction(menu->actions().value(0));
    Shoot(menu, name);
    menu->hide();
}

}  // namespace

TEST(KeyTableScreenshots, MailMenuWithKeys)
{
    CAccTblManeger& table = TheAccTblManeger();
    // The table is shared by the whole process, so it goes back to its defaults here and again at
    // the end. Keys from another test would otherwise show up in the picture.
    table.ResetToDefaults();
    // VK_F1 + 4 is F5, and 0 means no modifier.
    ASSERT_EQ(table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, VK_F1 + 4, 0, 33111, {}), 1);
    // Modifier 2 is Shift, so this item shows Shift with the delete key.
    ASSERT_EQ(table.AddKeyAssignment(CAccTblManeger::kMenuCommandKey, VK_DELETE, 2, 33131, {}), 1);
    QMainWindow frame;
    QMenu* menu = frame.menuBar()->addMenu(u"メッセージ(&M)"_s);
    AddLabelledItem(menu, 33111, u"メッセージの受信(&R)"_s);
    AddLabelledItem(menu, 33183, u"巡回して受信(&U)"_s);
    menu->addSeparator();
    AddLabelledItem(menu, 33089, u"新規メッセージ(&M)..."_s);
    AddLabelledItem(menu, 33091, u"差出人へ返信(&E)"_s);
    AddLabelledItem(menu, 33092, u"全員へ返信(&A)"_s);
    AddLabelledItem(menu, 33131, u"Delete messages (&D)"_s);
    menu->addSeparator();
    AddLabelledItem(menu, 33777, u"前に戻る(&P)"_s);
    AddLabelledItem(menu, 33776, u"次に進む(&N)"_s);
    // The table must know the menus before it can write key texts into them. It outlives the local
    // frame, so the menus are taken away again right after; the labels are already in the items by
    // then and stay for the picture.
    table.SetMenus(frame.menuBar(), frame.menuBar());
    table.SetMenuKeyTexts(false);
    table.SetMenus(nullptr, nullptr);
    ShootKeyTableMenu(menu, u"key_table_mail_menu"_s);
    table.ResetToDefaults();
}

TEST(KeyTableScreenshots, StoredListMenuWithAccessKeys)
{
    CPopupManeger popups;
    // listIds and listKeys run in parallel by index. The fourth id, the move submenu, gets 'V'; a
    // 0 stands at each separator and at 33170, which has no access key.
    popups.listIds
        = {33091, 33092, CPopupManeger::kSeparator, CPopupManeger::kMoveSubmenuCommand, CPopupManeger::kSeparator,
           33131, 33170};
    popups.listKeys = {'1', '2', 0, 'V', 0, 'X', 0};
    ShootKeyTableMenu(popups.BuildListPopupMenu(nullptr), u"key_table_list_popup_keys"_s);
    // The menu was built with a null argument, so the test deletes it itself.
    delete popups.Menu();
}

TEST(KeyTableScreenshots, EditorMenu)
{
    CPopupManeger popups;
    // One slot for each access key by position: only the fourth and fifth are set here, to X and
    // K.
    popups.editorKeys = {0, 0, 0, 'X', 'K', 0};
    ShootKeyTableMenu(popups.BuildPopupMenu(nullptr), u"key_table_editor_popup"_s);
    delete popups.Menu();
}

TEST(KeyTableScreenshots, ExtendedMenuPopupByKey)
{
    CExtMenuManeger menus;
    menus.menus[0].count = 5;
    // commands, accessKeys and itemTexts share one index. The macro item at index 3 therefore has
    // 'M' as its key and its text in itemTexts[0][3], while command names come from the callback.
    menus.menus[0].commands = {33111, 33091, kExtMenuSeparator, kExtMenuMacroItem, 33131};
    menus.menus[0].accessKeys = {'R', 'E', 0, 'M', 'D'};
    menus.itemTexts[0][3] = u"Greeting macro"_s;
    ASSERT_TRUE(menus.BuildExtMenuPopup(0, [](quint32 command) {
        switch (command) {
        case 33111:
            return u"メッセージの受信"_s;
        case 33091:
            return u"差出人へ返信"_s;
        default:
            return u"Delete messages"_s;
        }
    }));
    QWidget owner;
    // TrackExtMenuPopup returns only after the menu has closed, so the picture has to be arranged
    // beforehand. The zero timer fires inside the menu's own event loop, takes the shot and closes
    // the menu; without that close the call would wait on.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->setActiveAction(menu->actions().value(0));
        Shoot(menu, u"ext_menu_popup"_s);
        menu->close();
    });
    // The menu is closed without a choice, so the result is 0 and not a command id.
    EXPECT_EQ(menus.TrackExtMenuPopup(0, 20, 20, &owner), 0u);
}
