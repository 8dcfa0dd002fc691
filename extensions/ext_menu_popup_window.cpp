// The extended menu's pop-up on the screen: a plain menu of the built rows whose choice is
// returned, so that the caller decides where the command goes (the main frame or a composer).

#include "extensions/ext_menu_manager.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

quint32 CExtMenuManeger::TrackExtMenuPopup(int m, int x, int y, QWidget* owner)
{
    if (m < 0 || m >= kMaxExtMenus || popup.empty())
        return 0;
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("ExtMenuPopup"));
    for (const ExtMenuPopupItem& item : popup) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setData(item.command);
    }
    const QAction* chosen = menu.exec(QPoint(x, y));
    return chosen ? chosen->data().toUInt() : 0;
}
