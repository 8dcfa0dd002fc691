// Messages of a mapped folder on the server: flag changes, \Deleted marks, copy and move, append
// and UID SEARCH inside a session, and the online operations that run their own session and send
// many UIDs in runs of consecutive values.

#include "transport/imap_client.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/sorting.h"
#include "mail/dot_stuffing.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/com_info.h"
#include "transport/imap_mailbox_names.h"
#include "transport/imap_own_session.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"

#include <span>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAddedFlagsMask = 0xFFFF;
constexpr int kRemovedFlagsShift = 16;

// The UIDs of server ids in ascending numeric order. A server id is the UID itself, or the key
// the inbox's messages carry: the UID, "_" and the mailbox's UIDVALIDITY. A key of another
// UIDVALIDITY than the selected mailbox's names a message the server no longer has under that
// UID: it is left out, so that the message that now holds the number is never touched in its
// place. A text that is not of either form never reaches a command line, where it could stand for
// more than one UID.
QList<QByteArray> SortedUids(const QStringList& uids, const QByteArray& selectedUidValidity)
{
    QStringList numbers;
    for (const QString& serverId : uids) {
        const qsizetype underscore = serverId.indexOf(u'_');
        const QString uid = serverId.first(underscore < 0 ? serverId.size() : underscore);
        if (underscore >= 0 && !selectedUidValidity.isEmpty()
            && QStringView(serverId).sliced(underscore + 1) != QLatin1StringView(selectedUidValidity))
            continue;
        if (IsImapUidText(uid))
            numbers.append(uid);
    }
    SortByNumericValue(std::span<QString>(numbers.data(), size_t(numbers.size())), true);
    QList<QByteArray> sorted;
    sorted.reserve(numbers.size());
    for (const QString& uid : numbers)
        sorted.append(uid.toLatin1());
    return sorted;
}

// "3/4", or "1-3/4" for a run of three from the first.
QString PositionText(int start, int used, int count)
{
    QString text = QString::number(start + 1);
    if (used > 1)
        text += u'-' + QString::number(start + used);
    return text + u'/' + QString::number(count);
}

// Calls step(run, position text) for each run of consecutive UIDs; stops at the first false.
template <typename Step>
bool ForEachUidRun(const QList<QByteArray>& uids, Step&& step)
{
    const int count = int(uids.size());
    for (int start = 0; start < count;) {
        int used = 0;
        const QByteArray run = ImapUidRun(uids, start, count, used);
        if (used < 1 || !step(run, PositionText(start, used, count)))
            return false;
        start += used;
    }
    return true;
}

QByteArray MessageSet(int i, int j)
{
    QByteArray set = QByteArray::number(i + 1);
    if (j >= 0 && j != i)
        set += ':' + QByteArray::number(j + 1);
    return set;
}

QByteArray FlagChange(int mask, bool add)
{
    return (add ? " +FLAGS " : " -FLAGS ") + ImapFlagListText(mask);
}

// The name the status texts show for a folder.
QString DisplayName(const QString& folder)
{
    const QString title = GetPathFileTitle(folder);
    const QString name = ServerNameOfFolderPath(folder, title);
    return name.isEmpty() ? title : name;
}

// The account's server and log-on pair.
struct Server {
    const QString& host;
    int port;
    const QString& user;
    const QString& password;
};

// Copy, or move (the sources marked \Deleted and expunged by CLOSE), in runs with their status.
bool CopyInRuns(CImapManeger& client, CComInfo* job, const Server& server, const QString& sourceFolder,
                const QStringList& uids, const QString& targetFolder, bool move)
{
    ImapOwnSession session(client, job, server.host, server.port, server.user, server.password);
    if (!session.LoggedOn())
        return false;
    if (!client.ImapSelectFolder(sourceFolder))
        return session.Finish(false);
    const QString target = DisplayName(targetFolder);
    const int statusId = move ? ImapMovingStringId : ImapCopyingStringId;
    const bool done = ForEachUidRun(SortedUids(uids, client.SelectedUidValidity()),
                                    [&](const QByteArray& run, const QString& position) {
                                        session.ShowStatus(FormatStringById(statusId, target, position));
                                        return client.ImapCopyUids(job, sourceFolder, run, targetFolder, move);
                                    });
    return session.Finish(done && (!move || client.ImapClose()));
}

}  // namespace

// ---- Flags ----

bool CImapManeger::ImapStoreFlagsByIndex(int i, int j, int mask, bool add)
{
    mask &= permanentFlags_;
    if (mask == 0)
        return true;
    QByteArray reply;
    return ImapStore(MessageSet(i, j) + FlagChange(mask, add), reply);
}

bool CImapManeger::ImapStoreFlagsByUid(QByteArrayView uidSet, int mask, bool add)
{
    mask &= permanentFlags_;
    if (mask == 0)
        return true;
    QByteArray reply;
    return ImapUid("STORE " + uidSet.toByteArray() + FlagChange(mask, add), reply);
}

bool CImapManeger::ImapApplyFlagChangesByIndex(int i, int j, int packed)
{
    if (!ImapStoreFlagsByIndex(i, j, packed & kAddedFlagsMask, true))
        return false;
    return ImapStoreFlagsByIndex(i, j, (packed >> kRemovedFlagsShift) & kAddedFlagsMask, false);
}

bool CImapManeger::ImapApplyFlagChangesByUid(QByteArrayView uidSet, int packed)
{
    if (!ImapStoreFlagsByUid(uidSet, packed & kAddedFlagsMask, true))
        return false;
    return ImapStoreFlagsByUid(uidSet, (packed >> kRemovedFlagsShift) & kAddedFlagsMask, false);
}

bool CImapManeger::ImapStoreDeletedByIndex(int i)
{
    QByteArray reply;
    return ImapStore(MessageSet(i, -1) + FlagChange(ImapFlagDeleted, true), reply);
}

bool CImapManeger::ImapStoreDeletedByUid(QByteArrayView uidSet)
{
    QByteArray reply;
    return ImapUid("STORE " + uidSet.toByteArray() + FlagChange(ImapFlagDeleted, true), reply);
}

// ---- Copy, append, search ----

bool CImapManeger::ImapCopyUids(CComInfo* job, const QString& sourceFolder, QByteArrayView uidSet,
                                const QString& targetFolder, bool move)
{
    if (ImapGetDelimiter().isEmpty())
        return false;
    const QByteArray target = ImapServerNameOfFolder(targetFolder, true);
    QByteArray reply;
    if (target.isEmpty() || !ImapUid("COPY " + uidSet.toByteArray() + ' ' + target, reply))
        return false;
    if (Imap4GetCopiedMessage != 0) {
        const bool downloaded = job != nullptr && ReadNewMessagesOf(job, targetFolder);
        if (!downloaded || !ImapSelectFolder(sourceFolder))
            return false;
    }
    return !move || ImapStoreDeletedByUid(uidSet);
}

bool CImapManeger::ImapAppendMessage(QByteArrayView serverName, int flagMask, QByteArrayView message, bool undoDots)
{
    QByteArray args = serverName.toByteArray();
    if (flagMask != 0)
        args += ' ' + ImapFlagListText(flagMask);
    // The literal counts bytes: a message of 8-bit text arrives as it was stored.
    args += ' '
            + ImapMakeLiteral(undoDots ? UndoDotStuffingA(message.toByteArray(), false) : message.toByteArray(),
                              nonSyncLiterals_);
    QByteArray reply;
    return ImapSendLiteralCommand(ImapCmdAppend, reply, args);
}

bool CImapManeger::ImapUidSearch(QByteArrayView criteria, QByteArray& result)
{
    QByteArray reply;
    if (!ImapUid("SEARCH " + criteria.toByteArray(), reply))
        return false;
    result = ImapParseSearchResult(reply);
    return true;
}

// ---- With their own session ----

bool CImapManeger::ImapDeleteRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user,
                                            const QString& password, const QString& folder, const QStringList& uids)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    if (!ImapSelectFolder(folder))
        return session.Finish(false);
    const bool marked
        = ForEachUidRun(SortedUids(uids, SelectedUidValidity()), [&](const QByteArray& run, const QString& position) {
              session.ShowStatus(FormatStringById(ImapDeletingStringId, position));
              return ImapStoreDeletedByUid(run);
          });
    // CLOSE expunges what was marked.
    return session.Finish(marked && ImapClose());
}

bool CImapManeger::ImapUpdateRemoteFlags(CComInfo* job, const QString& host, int port, const QString& user,
                                         const QString& password, const QString& folder, const QStringList& uids,
                                         int mask, bool add)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    if (!ImapSelectFolder(folder))
        return session.Finish(false);
    return session.Finish(
        ForEachUidRun(SortedUids(uids, SelectedUidValidity()), [&](const QByteArray& run, const QString& position) {
            session.ShowStatus(position);
            return ImapStoreFlagsByUid(run, mask, add);
        }));
}

bool CImapManeger::ImapMoveRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user,
                                          const QString& password, const QString& sourceFolder, const QStringList& uids,
                                          const QString& targetFolder)
{
    return CopyInRuns(*this, job, {host, port, user, password}, sourceFolder, uids, targetFolder, true);
}

bool CImapManeger::ImapCopyRemoteMessages(CComInfo* job, const QString& host, int port, const QString& user,
                                          const QString& password, const QString& sourceFolder, const QStringList& uids,
                                          const QString& targetFolder)
{
    return CopyInRuns(*this, job, {host, port, user, password}, sourceFolder, uids, targetFolder, false);
}

bool CImapManeger::ImapAppendOnline(CComInfo* job, const QString& host, int port, const QString& user,
                                    const QString& password, const QString& folder, int flagMask,
                                    const QByteArray& message, int i, int n)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    const QByteArray name = ImapFolderToServerName(folder, true);
    if (name.isEmpty())
        return false;
    const QString position = n > 1 ? QString::number(i + 1) + u'/' + QString::number(n) : QString();
    session.ShowStatus(FormatStringById(ImapSavingStringId, DisplayName(folder), position));
    return session.Finish(ImapAppendMessage(name, flagMask, message, true));
}

bool CImapManeger::ImapUidSearchOnline(CComInfo* job, const QString& host, int port, const QString& user,
                                       const QString& password, const QString& folder, const QByteArray& criteria,
                                       QByteArray& result)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    if (!ImapSelectFolder(folder))
        return session.Finish(false);
    session.ShowStatus(StringTableText(ImapSearchingStringId));
    return session.Finish(ImapUidSearch(criteria, result));
}
