// Placeholder bodies until the frame's IMAP4 queue lands; this file goes when it does.
#include "shell/main_frame.h"

void CMainFrame::ProcessPendingImapOperations() {}
void CMainFrame::OnImapKeepAlive() {}
void CMainFrame::OnImapFlagsChanged() {}

#include "shell/imap_queueing.h"
std::atomic<int> ImapOnlineOperationFlag{0};
std::atomic<int> ImapRereadHoldFlag{0};
std::atomic<int> ImapRereadSkipFlag{0};
int QueueImapBodyDownload(const QString&, const QString&, const QString&, int) { return 0; }
int QueueImapFlagChange(const QString&, const QStringList&, int, bool) { return 0; }
int QueueImapUpload(const QString&, const QByteArray&, int, int, int, int) { return 0; }
int QueueImapSearchDelete(const QString&, const QByteArray&, bool) { return 0; }
