// Menus with the tool bars' pictures beside their commands (EnBitmapMenu); Qt draws the items.

#include "shell/main_frame.h"

#include "extensions/menu_tool_manager.h"
#include "foundation/mailer_settings.h"
#include "resources/menu_table.h"
#include "resources/toolbar_images_widgets.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Deeper submenus are left as they are.
constexpr int kMaxOwnerDrawnDepth = 6;
// The menu walk skips ids in this block and in the framework ranges IsFrameworkCommand tests, so
// such commands get no toolbar picture.
constexpr int kFirstSystemCommand = 61440;
constexpr int kMdiFirstChildCommand = 65280;
constexpr int kFirstMarkPopupCommand = 33749;
constexpr int kLastMarkPopupCommand = 33766;
constexpr int kFirstWindowArrangeCommand = 32877;
constexpr int kLastWindowArrangeCommand = 32880;

}  // namespace

// All range ends are inclusive. The mark popup ids count only when includeWindowList is set, which
// the menu walk always does; the final test covers 61440 to 65535.
int IsFrameworkCommand(int id, bool includeWindowList)
{
    if (id >= kFirstRecentFile && id <= kLastRecentFile)
        return 1;
    if (id == kMdiFirstChildCommand || (id >= kFirstWindowArrangeCommand && id <= kLastWindowArrangeCommand))
        return 1;
    if (includeWindowList && id >= kFirstMarkPopupCommand && id <= kLastMarkPopupCommand)
        return 1;
    return id >= kFirstSystemCommand && id <= 0xFFFF ? 1 : 0;
}

void CMainFrame::MakeMenuOwnerDrawn(QMenu* menu, int depth)
{
    if (!menu || depth >= kMaxOwnerDrawnDepth)
        return;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (item->menu()) {
            // Top-level menus enter at depth 0, so levels 0 to 5 are walked and a call at depth 6
            // returns at once. The entry that opens a submenu gets no icon itself.
            MakeMenuOwnerDrawn(item->menu(), depth + 1);
            continue;
        }
        const int id = item->data().toInt();
        // An action without data converts to 0 and is passed over here.
        if (id <= 0 || IsFrameworkCommand(id, true))
            continue;
        bool inEditorTable = false;
        if (FindToolbarCommandImage(quint32(id), inEditorTable) < 0)
            continue;
        const QIcon icon = ToolbarIcon(quint32(id));
        if (!icon.isNull())
            item->setIcon(icon);
    }
}

void CMainFrame::MakeMenusOwnerDrawn()
{
    MakeMenuBarOwnerDrawn(menuBar());
}

void CMainFrame::MakeMenuBarOwnerDrawn(QMenuBar* bar)
{
    // With the setting at 0 nothing is touched, so icons set by an earlier call stay.
    if (EnBitmapMenu == 0 || !bar)
        return;
    for (QAction* top : bar->actions())
        MakeMenuOwnerDrawn(top->menu(), 0);
    bar->update();
}
