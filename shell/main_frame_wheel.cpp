// The mouse wheel that no window under the pointer took: it scrolls the active composition.

#include "shell/main_frame.h"

#include "foundation/frame_settings.h"
#include "shell/frame_bars.h"

#include <QWheelEvent>
#include <cstdlib>

int CMainFrame::OnMouseWheelRoll(int delta)
{
    QWidget* view = GetActiveComposerView();
    if (!view)
        return 0;
    const int notches = delta / kWheelDelta;
    if (notches == 0)
        return 0;
    if (!InstalledCompositionServices().IsComposerViewInEditMode(view))
        return 1;
    // Upward for a positive delta.
    const int lines = std::abs(notches) * WheelLineCount;
    InstalledCompositionServices().ScrollComposerView(view, delta > 0 ? -lines : lines);
    return 1;
}

void CMainFrame::wheelEvent(QWheelEvent* event)
{
    if (OnMouseWheelRoll(event->angleDelta().y()) != 0)
        event->accept();
    else
        QMainWindow::wheelEvent(event);
}
