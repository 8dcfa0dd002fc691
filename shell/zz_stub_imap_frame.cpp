// Placeholder bodies until the frame's IMAP4 operations land; this file goes when they do.
#include "shell/main_frame.h"

// Reports no new mail without contacting a server. The count is optional: a null pointer is
// skipped, otherwise it is set to 0 so that the caller does not read a stale value.
int CMainFrame::ReceiveImapAccount(CComInfo*, int, int* newMailCount, int)
{
    if (newMailCount)
        *newMailCount = 0;
    return 0;
}
// Keeps the same rule for the count; the last pointer is not written, so its target keeps the
// caller's value.
int CMainFrame::ReceiveImapAccountInline(CComInfo*, int, int* newMailCount, int*)
{
    if (newMailCount)
        *newMailCount = 0;
    return 0;
}
// The empty bodies from here on let callers of these members link.
void CMainFrame::DoImapFolderOperation(const QString&) {}
int CMainFrame::RefreshImapFolderListOnline() { return 0; }
// The int pointer is not written either, so a caller that reads it must set it first.
int CMainFrame::CreateImapFolderOnline(const QString&, bool, int*) { return 0; }
void CMainFrame::DeleteImapFolderOnline(int, const QString&) {}
void CMainFrame::RenameImapFolderOnline(const QString&, const QString&) {}
int CMainFrame::MoveOrCopyImapMessagesOnline(const QString&, const QStringList&, const QString&, bool) { return 0; }
int CMainFrame::ApplyImapFolderChangeOnline(const QString&, const QStringList&) { return 0; }
int CMainFrame::DownloadImapBodiesOnline(bool, const QString&, const QStringList&, int, const QString&) { return 0; }
int CMainFrame::UpdateImapFlagsOnline(bool, const QString&, const QStringList&, int, bool) { return 0; }
int CMainFrame::AppendImapMessageOnline(bool, const QString&, const QByteArray&, int, int, int, int) { return 0; }
// The QByteArray behind the pointer keeps whatever the caller put there.
int CMainFrame::SearchAndDeleteImapOnline(bool, const QString&, const QByteArray&, QByteArray*, bool) { return 0; }
void CMainFrame::DeleteServerCopies(const QString&, const QString&) {}
void CMainFrame::RequestImapReread(bool) {}
void CMainFrame::RereadImapFolder() {}
void CMainFrame::OnImapReread() {}
void CMainFrame::ResetUnmappedSendingFolders(int) {}
void CMainFrame::ClearEditStatusPanes() {}
void CMainFrame::OnImapOnlineCommand() {}
void CMainFrame::OnImapReconnect() {}
void CMainFrame::OnImapOnlineCommand2(quintptr, const QStringList&) {}
void CMainFrame::OnImapOnlineCommand3(quintptr, const QStringList&) {}
