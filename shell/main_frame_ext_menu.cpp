// The extended menus opened by key: commands 32969-32988 and the flat bar's 34409-34428, the wait
// for an access key (timer 7), and the pop-up at the point WM_USER+22 carries.

#include "shell/main_frame.h"

#include "extensions/ext_menu_manager.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "shell/ext_bar.h"
#include "shell/frame_bars.h"
#include "shell/frame_messages.h"
#include "shell/key_table.h"
#include "shell/menu_item_texts.h"

#include <QApplication>

#include <algorithm>
#include <limits>

namespace {

// The record-macro command's text follows the recording state.
constexpr quint32 kRecordMacroCommand = 32808;

// The first non-empty of the key table's texts for a command.
QString ExtMenuCommandText(quint32 command)
{
    if (command == kRecordMacroCommand)
        return GetRecordMenuText(true);
    const CAccTblManeger& table = TheAccTblManeger();
    for (QString text :
         {table.GetCommandText(command, true), table.GetCommandTextWithKey(command, false),
          table.GetCommandDisplayText(command, true), table.GetCommandTextWithKey2(command, true, false)}) {
        if (!text.isEmpty())
            return text;
    }
    return GetBuiltinCommandText(int(command));
}

// The composer view with the keyboard focus, in the frame or in a composer window of its own.
QWidget* FocusedComposerView()
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (InstalledCompositionServices().IsComposerView(widget))
            return widget;
    }
    return nullptr;
}

}  // namespace

bool CMainFrame::IsExtMenuKeyCommand(int id)
{
    return (id >= ID_EXT_MENU_KEY_FIRST && id <= ID_EXT_MENU_KEY_LAST)
           || (id >= kFirstFlatExtButton && id < kFirstFlatExtButton + kMaxExtMenus);
}

bool CMainFrame::OnExtMenuKeyCommand(int id)
{
    if (id >= ID_EXT_MENU_KEY_FIRST && id <= ID_EXT_MENU_KEY_LAST) {
        OnExtMenuKey(id);
        return true;
    }
    if (id >= kFirstFlatExtButton && id < kFirstFlatExtButton + kMaxExtMenus) {
        OnFlatExtButton(id);
        return true;
    }
    return false;
}

QPoint CMainFrame::ExtMenuKeyPoint() const
{
    // A composition takes the pop-up at its caret; else the middle of the frame's client area.
    if (QWidget* view = FocusedComposerView()) {
        const QRect caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (caret.isValid())
            return view->mapToGlobal(caret.bottomLeft());
        return view->mapToGlobal(view->rect().center());
    }
    const QWidget* client = centralWidget() ? centralWidget() : this;
    return client->mapToGlobal(client->rect().center());
}

void CMainFrame::OnExtMenuKey(int id)
{
    const int menu = id - ID_EXT_MENU_KEY_FIRST;
    if (menu < 0 || menu >= kMaxExtMenus)
        return;
    keySequence_.pending = 0;
    KillTimer(kKeySequenceTimer);
    const QPoint at = ExtMenuKeyPoint();
    quint32 first = 0;
    const CExtMenuManeger& menus = TheExtMenuManager();
    const quint32 delay = menus.menus[size_t(menu)].delay;
    if (menus.GetItemCountAndFirstCommand(menu, &first) != 1 && delay != 0) {
        keySequence_ = {1, menu, at.x(), at.y()};
        SetTimer(kKeySequenceTimer, int(std::min<quint32>(delay, quint32(std::numeric_limits<int>::max()))));
        return;
    }
    RunExtMenuCommand(menu, at.x(), at.y());
}

bool CMainFrame::TakeKeySequenceKey(bool press, int virtualKey)
{
    if (keySequence_.pending == 0)
        return false;
    if (!press)
        return true;  // releases are swallowed while the sequence waits
    if (virtualKey <= 0 || virtualKey >= 256)
        return true;
    const quint32 command = TheExtMenuManager().FindAccessKeyCommand(keySequence_.firstKeyIndex, quint8(virtualKey));
    if (command == 0)
        return true;  // no beep: the pop-up still comes when the wait ends
    KillTimer(kKeySequenceTimer);
    keySequence_.pending = 0;
    platform::PostFrameMessage(WM_COMMAND, quintptr(command), 0);
    return true;
}

void CMainFrame::OnRunKeyCommand(quintptr menuIndex, qintptr point)
{
    int x = 0;
    int y = 0;
    UnpackFramePoint(point, &x, &y);
    RunExtMenuCommand(int(menuIndex), x, y);
}

int CMainFrame::RunExtMenuCommand(int menuIndex, int x, int y)
{
    if (menuIndex < 0 || menuIndex >= kMaxExtMenus)
        return 0;
    CExtMenuManeger& menus = TheExtMenuManager();
    quint32 first = 0;
    if (menus.GetItemCountAndFirstCommand(menuIndex, &first) == 1) {
        platform::SendFrameMessage(WM_COMMAND, quintptr(first), 0);
        return 1;
    }
    if (!menus.BuildExtMenuPopup(menuIndex, ExtMenuCommandText))
        return 0;
    // With composer windows of their own the active composition owns the pop-up.
    QWidget* owner = this;
    if (EnEditFrame != 0) {
        if (QWidget* view = FocusedComposerView())
            owner = view->window();
    }
    const quint32 command = menus.TrackExtMenuPopup(menuIndex, x, y, owner);
    if (command != 0)
        platform::PostFrameMessage(WM_COMMAND, quintptr(command), 0);
    return 1;
}
