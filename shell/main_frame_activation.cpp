// The program's activation: coming back from another program, the compositions take back what
// the external and HTML editors wrote into their work files meanwhile.

#include "shell/main_frame.h"

#include "foundation/mailer_settings.h"
#include "shell/frame_shutdown_services.h"

void CMainFrame::OnActivateApp(bool active)
{
    applicationActive_ = active ? 1 : 0;
    if (!active)
        return;
    TakeBackExternalEdits();
    TakeBackHtmlEdits();
}

void CMainFrame::TakeBackExternalEdits()
{
    if (UseExternalEditor != 0 && !ExternalEditorPath.isEmpty())
        InstalledFrameCompositionServices().TakeBackEditorFiles(false);
}

void CMainFrame::TakeBackHtmlEdits()
{
    if (UseHtmlEditor != 0 && !HtmlEditorPath.isEmpty())
        InstalledFrameCompositionServices().TakeBackEditorFiles(true);
}
