// Placeholder bodies until the folder operations land; this file goes when they do.
// NOLINTBEGIN
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "transport/imap_client.h"

// Returns false at once and leaves gone as the caller set it. The other bool methods below treat
// their reference arguments the same way, so a caller must initialise such a variable before the
// call and test the return value first.
bool CImapManeger::ImapOpenRemoteFolder(CComInfo* job, const QString& folder, const QString& host, int port, const QString& user, const QString& password, bool& gone)
{
    return false;
}

bool CImapManeger::ImapRereadRemoteFolder(CComInfo* job, const QString& folder, const QString& host, int port, const QString& user, const QString& password)
{
    return false;
}

// No body is fetched for the uids given. An empty list and a full one both give false, so the
// result does not tell them apart.
bool CImapManeger::ImapDownloadBodies(CComInfo* job, const QString& folder, const QStringList& uids, const QString& host, int port, const QString& user, const QString& password, int places, const QString& places2)
{
    return false;
}

// Gives a null QByteArray whether or not quote is set: isEmpty() and isNull() both hold, and not
// even a pair of quotes is returned. A caller that builds a command from the result must test for
// empty first.
QByteArray CImapManeger::ImapServerNameOfFolder(const QString& folder, bool quote)
{
    return {};
}

QByteArray CImapManeger::ImapSpecialServerName(int kind)
{
    return {};
}

// The name does not come back unchanged: the result is a null QString for any input, so it cannot
// stand in for the argument.
QString CImapManeger::ImapServerNameOf(const QString& name)
{
    return {};
}

// The opposite direction of ImapServerNameOf, with the same null result. Converting a name there
// and back therefore yields an empty string, not the name that went in.
QString CImapManeger::ImapLocalNameOfServerName(const QString& serverName)
{
    return {};
}

QByteArray CImapManeger::ImapFolderToServerName(const QString& folder, bool quote)
{
    return {};
}

// The delimiter is an empty string here, so code that takes its first character must check the
// length before it indexes.
QString CImapManeger::ImapGetDelimiter()
{
    return {};
}

bool CImapManeger::ImapRefreshFolderList(CComInfo* job)
{
    return false;
}

// False comes back without any folder being looked up or created, so a caller cannot count on the
// special folders existing after the call.
bool CImapManeger::ImapEnsureSpecialFolders(CComInfo* job)
{
    return false;
}

bool CImapManeger::ImapEnsureRemoteFolder(CComInfo* job, const QString& folder)
{
    return false;
}

bool CImapManeger::ImapCreateMailbox(const QString& folder, bool asParent)
{
    return false;
}

bool CImapManeger::ImapDeleteFolderMailbox(const QString& folder)
{
    return false;
}

bool CImapManeger::ImapRenameFolderMailbox(const QString& oldFolder, const QString& newFolder)
{
    return false;
}

// Two answers are kept apart: the return value tells whether the question could be answered,
// exists carries the answer. With false returned, exists still holds the caller's own value and
// means nothing.
bool CImapManeger::ImapNameIsListed(QByteArrayView name, bool& exists)
{
    return false;
}

bool CImapManeger::ImapRemoteMailboxExists(const QString& folder, bool& exists)
{
    return false;
}

// No bit of flags is cleared or set. A variable that held 4 before the call still holds 4 after
// it, next to a false result.
bool CImapManeger::ImapGetMailboxFlags(const QString& folder, int& flags)
{
    return false;
}

bool CImapManeger::ImapSelectFolder(const QString& folder)
{
    return false;
}

// Neither folder changes, whatever move says, so a false result leaves the messages where they
// were.
bool CImapManeger::ImapCopyUids(CComInfo* job, const QString& sourceFolder, QByteArrayView uidSet, const QString& targetFolder, bool move)
{
    return false;
}

bool CImapManeger::ImapAppendMessage(QByteArrayView serverName, int flagMask, QByteArrayView message, bool undoDots)
{
    return false;
}

// The result buffer is not emptied. A buffer reused from an earlier search keeps its old bytes, so
// read it only after a true return.
bool CImapManeger::ImapUidSearch(QByteArrayView criteria, QByteArray& result)
{
    return false;
}

bool CImapManeger::ImapApplyFlagChangesByIndex(int i, int j, int packed)
{
    return false;
}

bool CImapManeger::ImapApplyFlagChangesByUid(QByteArrayView uidSet, int packed)
{
    return false;
}

bool CImapManeger::ImapStoreFlagsByIndex(int i, int j, int mask, bool add)
{
    return false;
}

bool CImapManeger::ImapStoreFlagsByUid(QByteArrayView uidSet, int mask, bool add)
{
    return false;
}

bool CImapManeger::ImapStoreDeletedByIndex(int i)
{
    return false;
}

bool CImapManeger::ImapStoreDeletedByUid(QByteArrayView uidSet)
{
    return false;
}

// There are two outputs, the bool and result. Only the bool is set here; result stays as passed
// in.
bool CImapManeger::ImapCreateRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& folder, bool asParent, int& result)
{
    return false;
}

bool CImapManeger::ImapDeleteRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& folder)
{
    return false;
}

bool CImapManeger::ImapRenameRemoteFolder(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& oldFolder, const QString& newFolder)
{
    return false;
}

bool CImapManeger::ImapRefreshRemoteFolderList(CComInfo* job, const QString& host, int port, const QString& user, const QString& password)
{
    return false;
}

bool CImapManeger::ImapDeleteRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& folder, const QStringList& uids)
{
    return false;
}

bool CImapManeger::ImapUpdateRemoteFlags(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& folder, const QStringList& uids, int mask, bool add)
{
    return false;
}

bool CImapManeger::ImapMoveRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& sourceFolder, const QStringList& uids, const QString& targetFolder)
{
    return false;
}

bool CImapManeger::ImapCopyRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& sourceFolder, const QStringList& uids, const QString& targetFolder)
{
    return false;
}

bool CImapManeger::ImapAppendOnline(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& folder, int flagMask, const QByteArray& message, int i, int n)
{
    return false;
}

// Follows the same rule as ImapUidSearch: result is neither cleared nor filled when false is
// returned.
bool CImapManeger::ImapUidSearchOnline(CComInfo* job, const QString& host, int port, const QString& user, const QString& password, const QString& folder, const QByteArray& criteria, QByteArray& result)
{
    return false;
}

// NOLINTEND
