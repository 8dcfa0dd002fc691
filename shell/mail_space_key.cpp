#include "shell/mail_space_key.h"

#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "shell/main_frame.h"

bool PostMailWindowSpaceCommand(bool shift, bool control)
{
    if (control)
        return false;
    const int id = shift ? CMainFrame::ID_READ_PREVIOUS_UNREAD : CMainFrame::ID_READ_NEXT_UNREAD;
    return platform::PostFrameMessage(WM_COMMAND, quintptr(id), 0);
}
