#include "mail/move_menu_widgets.h"

#include "mail/move_manager.h"

#include <QAction>

namespace {

void AddItems(QMenu& menu, const CMoveManeger& manager, const std::vector<MoveMenuItem>& items)
{
    for (const MoveMenuItem& item : items) {
        switch (item.kind) {
        case MoveMenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case MoveMenuItem::Kind::Command:
            menu.addAction(item.text)->setObjectName(QString::number(item.command));
            break;
        case MoveMenuItem::Kind::Submenu:
            AddItems(*menu.addMenu(item.text), manager, manager.SubmenuItems(item.group));
            break;
        }
    }
}

}  // namespace

std::unique_ptr<QMenu> MakeMoveMenu(const CMoveManeger& manager, QWidget* parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    AddItems(*menu, manager, manager.PopupItems());
    return menu;
}

// The menu is a window, so this member lives with the windows.
int CMoveManeger::ShowMenu(int x, int y, QWidget* owner)
{
    BuildMenu();
    const std::unique_ptr<QMenu> menu = MakeMoveMenu(*this, owner);
    const QAction* chosen = menu->exec(QPoint(x, y));
    return chosen ? chosen->objectName().toInt() : 0;
}
