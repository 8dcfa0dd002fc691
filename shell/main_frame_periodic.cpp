// The one-second tick.

#include "shell/main_frame.h"

void CMainFrame::OnTimerTick(int id)
{
    (void)id;
}
