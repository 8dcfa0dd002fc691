// The selective receive.

#include "shell/main_frame.h"

void CMainFrame::CreateSelectiveReceiveBar()
{
}
