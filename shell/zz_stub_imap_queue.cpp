// Placeholder bodies until the frame's IMAP4 queue lands; this file goes when it does.
#include "shell/main_frame.h"

void CMainFrame::ProcessPendingImapOperations() {}
void CMainFrame::OnImapKeepAlive() {}
void CMainFrame::OnImapFlagsChanged() {}
