/*
 * Walks the flat table once with a stack of open menus, adding each entry to the innermost one.
 */
#include "resources/menu_table_widgets.h"

#include <QAction>
#include <QMenu>

#include <vector>

using namespace Qt::StringLiterals;

void FillMenuFromTable(QMenu& menu, std::span<const MenuEntry> table,
                       const std::function<void(QAction&, const MenuEntry&)>& shape)
{
    // The caller's menu stays at the bottom; Qt gives each submenu to its parent menu, so plain
    // pointers suffice.
    std::vector<QMenu*> open{&menu};
    for (const MenuEntry& entry : table) {
        QMenu* current = open.back();
        switch (entry.kind) {
        case MenuEntryKind::Popup:
            open.push_back(current->addMenu(QString::fromUtf16(entry.text)));
            break;
        case MenuEntryKind::End:
            // A surplus End is ignored, which keeps back() valid.
            if (open.size() > 1)
                open.pop_back();
            break;
        case MenuEntryKind::Separator:
            current->addSeparator();
            break;
        case MenuEntryKind::Command: {
            QAction* action = current->addAction(QString::fromUtf16(entry.text));
            action->setData(entry.id);
            action->setObjectName(u"command-"_s + QString::number(entry.id));
            // Runs after id and name are set, so it can read or replace them; calling an empty
            // std::function would throw.
            if (shape)
                shape(*action, entry);
            break;
        }
        case MenuEntryKind::RecentFiles:
        case MenuEntryKind::WindowList:
            break;
        }
    }
}
