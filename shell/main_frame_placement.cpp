// The frame's placement: shown at start where "WindowPos" keeps it, kept at the close for the
// settings save, which writes it only when the frame was not minimised.

#include "shell/main_frame.h"

#include "foundation/frame_settings.h"
#include "shell/frame_shutdown_services.h"

WindowPlacement SavedWindowPlacement;

namespace {

// The show commands of a placement.
constexpr quint32 kShowHide = 0;
constexpr quint32 kShowNormal = 1;
constexpr quint32 kShowMinimized = 2;
constexpr quint32 kShowMaximized = 3;
constexpr quint32 kMinimize = 6;
constexpr quint32 kForceMinimize = 11;

bool IsMinimizingCommand(quint32 command)
{
    return command == kShowMinimized || command == kMinimize || command == kShowMinNoActive
           || command == kForceMinimize;
}

void ShowWithCommand(QMainWindow& frame, quint32 command, bool restoreToMaximized)
{
    if (command == kShowHide) {
        frame.hide();
        return;
    }
    if (command == kShowMaximized) {
        frame.showMaximized();
        return;
    }
    if (IsMinimizingCommand(command)) {
        frame.setWindowState(restoreToMaximized ? Qt::WindowMinimized | Qt::WindowMaximized : Qt::WindowMinimized);
        frame.show();
        return;
    }
    frame.showNormal();
}

}  // namespace

bool SaveFramePlacement(const QString& profilePath)
{
    if (SavedWindowPlacement.flags == kPlacementNotSaved)
        return false;
    return SaveWindowPlacement(SavedWindowPlacement, profilePath);
}

void CMainFrame::ShowAtStart(int showCommand)
{
    startShowCommand_ = showCommand;
    WindowPlacement placement;
    if (!LoadWindowPlacement(placement, SettingsProfilePath)) {
        ShowWithCommand(*this, showCommand == int(kShowNormal) ? kShowMaximized : quint32(showCommand), false);
        return;
    }
    if (showCommand != int(kShowNormal))
        placement.showCommand = quint32(showCommand);
    setGeometry(placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top);
    ShowWithCommand(*this, placement.showCommand, (placement.flags & kPlacementRestoreToMaximized) != 0);
}

void CMainFrame::KeepPlacementAtClose()
{
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    WindowPlacement placement;
    placement.length = WindowPlacement::kLength;
    placement.showCommand = isMinimized() ? kShowMinimized : isMaximized() ? kShowMaximized : kShowNormal;
    placement.minX = placement.minY = placement.maxX = placement.maxY = -1;
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    // A frame minimised at the close keeps nothing: the next start uses the placement of an
    // earlier exit.
    placement.flags = isMinimized() ? kPlacementNotSaved : isMaximized() ? kPlacementRestoreToMaximized : 0;
    SavedWindowPlacement = placement;
}
