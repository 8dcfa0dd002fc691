// Placeholder bodies until the session operations land; this file goes when they do.
// NOLINTBEGIN
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "transport/imap_client.h"

bool CImapManeger::ImapReceiveInboxWithLogin(CComInfo* job, const QString& host, int port, const QString& user, const QString& password)
{
    return false;
}

bool CImapManeger::ImapReceiveInbox(CComInfo* job, CRecvProgress* progress, bool notify)
{
    return false;
}

// The count is not set to 0 here. A caller that shows it must initialise it and look at the bool
// first.
bool CImapManeger::ImapCheckInbox(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, int& count)
{
    return false;
}

bool CImapManeger::ImapListInboxForSelection(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& folder)
{
    return false;
}

// False is returned for any list of chosen messages, an empty one included.
bool CImapManeger::ImapReceiveSelected(CComInfo* job, const QStringList& chosen, const QString& host, int port, const QString& user, const QString& password)
{
    return false;
}

bool CImapManeger::ImapSyncFolder(CComInfo* job, const QString& folder, CRecvProgress* progress)
{
    return false;
}

// Nothing is written for the text, with or without ruleCopy, and false tells the caller that the
// message was not stored.
bool CImapManeger::ImapStoreFetched(CComInfo* job, const QByteArray& text, const QString& folder, const QByteArray& logHeader, bool ruleCopy, int index)
{
    return false;
}

// With no return value, the caller gets no sign that the counts were not shown.
void CImapManeger::ImapShowFolderCount(const QString& folder, int n, int recent)
{
    
}

// NOLINTEND
