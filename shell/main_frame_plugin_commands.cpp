// The frame's plug-in commands: the plug-ins' own command range, the plug-in manager, the menu
// items the plug-ins add before a menu shows, and the new-mail event.

#include "shell/main_frame.h"

#include "extensions/plugin_events.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "platform/seam.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/plugin_host.h"
#include "transport/worker_threads.h"

#include <QAction>
#include <QMenu>

namespace {

// Passes plug-in commands and menu events from the frame to the installed plug-in host, or to a
// default-built one when none is installed. A command id is first tested against the plug-in
// range, then enabled or run through the host. When a menu is about to show, the items left from
// its last showing are cut off before the host gets the event with the menu's pointer; in the
// other order the fresh items would be cut too.
platform::Seam<FramePluginHost> pluginHostSeam{"FramePluginHost"};

}  // namespace

FramePluginHost* SetFramePluginHost(FramePluginHost* host)
{
    return pluginHostSeam.Set(host);
}

FramePluginHost& InstalledFramePluginHost()
{
    static FramePluginHost none;
    FramePluginHost* host = pluginHostSeam.Installed();
    return host ? *host : none;
}

// Cuts the menu from its first plug-in item to its end, so program items placed after that one go
// too. For own, plug-in, plug-in, own the result is 3; a null menu or one without plug-in items
// gives 0.
int TrimDynamicMenuItems(QMenu* menu)
{
    if (!menu)
        return 0;
    const QList<QAction*> actions = menu->actions();
    qsizetype first = -1;
    for (qsizetype i = 0; i < actions.size() && first < 0; ++i) {
        const int id = actions[i]->data().toInt();
        if (id >= kFirstPluginCommand && id <= kLastPluginCommand)
            first = i;
    }
    if (first < 0)
        return 0;
    // The list was copied before the loop, so taking actions off the menu does not shift the
    // indexes.
    for (qsizetype i = first; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        // The plug-ins' items belong to the menu; the program's own are only taken off.
        if (actions[i]->parent() == menu)
            actions[i]->deleteLater();
    }
    return int(actions.size() - first);
}

bool CMainFrame::IsPluginCommand(int id)
{
    return (id >= kFirstPluginCommand && id <= kLastPluginCommand) || id == ID_PLUGIN_MANAGER;
}

bool CMainFrame::OnUpdatePluginCommand(int id) const
{
    FramePluginHost& host = InstalledFramePluginHost();
    if (id == ID_PLUGIN_MANAGER)
        return host.PluginsLoaded();
    // Ids of the range below the first usable one stay disabled; OnPluginCommand only beeps for
    // them.
    return id >= kFirstUsablePluginCommand && host.OwnsCommand(id, FrameCurrentAccount());
}

// True means that the id belonged to the plug-ins, even when the command was refused, so the
// caller need not look further.
bool CMainFrame::OnPluginCommand(int id)
{
    if (!IsPluginCommand(id))
        return false;
    FramePluginHost& host = InstalledFramePluginHost();
    if (id == ID_PLUGIN_MANAGER) {
        if (!host.PluginsLoaded())
            return true;
        // While this flag is set, the periodic receive's due rule keeps restarting its count, so
        // no receive comes due under the dialog.
        CSetTheFlag operation(FrameOperationFlag, 1);
        if (IsBusy(0) != 0) {
            MessageBoxByStringId(NotWhileCommunicatingStringId, MB_OK | MB_ICONINFORMATION);
            return true;
        }
        host.RunManagerDialog();
        return true;
    }
    RecordFrameCommand(id);
    if (id < kFirstUsablePluginCommand) {
        Beep();
        return true;
    }
    host.RunCommand(id);
    return true;
}

void CMainFrame::RaisePluginMenuEvent(QMenu* menu, int kind)
{
    FramePluginHost& host = InstalledFramePluginHost();
    if (!menu || !host.PluginsLoaded())
        return;
    TrimDynamicMenuItems(menu);
    host.DispatchPluginEvent(FrameCurrentAccount(), PluginEventMenuShown, kind, reinterpret_cast<qintptr>(menu));
}

void CMainFrame::RaiseComposerPluginMenuEvent(QMenu* menu, int kind)
{
    FramePluginHost& host = InstalledFramePluginHost();
    if (!menu || !host.PluginsLoaded())
        return;
    TrimDynamicMenuItems(menu);
    const int account = GetActiveComposerAccount();
    host.DispatchPluginEvent(account >= 0 ? account : FrameCurrentAccount(), PluginEventMenuShown, kind,
                             reinterpret_cast<qintptr>(menu));
}
