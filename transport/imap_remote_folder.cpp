// Opening, re-reading and downloading the bodies of a remote folder in online mode: each runs
// its own session and hands the messages to the session operations or the mail store.

#include "transport/imap_client.h"

#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/imap_folder_services.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_own_session.h"
#include "transport/imap_receive_support.h"
#include "transport/imap_response.h"
#include "transport/transfer_progress.h"

using namespace Qt::StringLiterals;

namespace {

// The store option of a body that replaces the header stored before it.
constexpr int kReplaceStoredHeader = 1;

}  // namespace

// Logs on, then takes one of four ways: an empty folder name refreshes the folder list, a mailbox
// the server lacks sets gone, the inbox is received or merely counted, and another folder is
// synchronized. gone is only ever set to true here, so the caller must clear it beforehand. A
// missing mailbox still returns true, because the server did answer.
bool CImapManeger::ImapOpenRemoteFolder(CComInfo* job, const QString& folder, const QString& host, int port,
                                        const QString& user, const QString& password, bool& gone)
{
    if (job == nullptr)
        return false;
    ImapWaitCursor cursor;
    const ImapScopedOverride<int> noReceivingBox(DisplayReceivingBox, 0);
    CRecvProgress progress(job->accountIndex);
    if (!ImapConnectAndLogin(job, host, port, user, password, &progress))
        return false;
    bool ok = false;
    if (folder.isEmpty()) {
        ok = ImapRefreshFolderList(job);
    } else {
        bool exists = false;
        // Two answers come back: ok says whether the question could be settled, exists what the
        // answer was. gone may only follow from both, or a failed query would pass for a deleted
        // folder.
        ok = ImapRemoteMailboxExists(folder, exists);
        if (ok && !exists) {
            gone = true;
        } else if (ok && IsInboxFolder(folder)) {
            // With this flag the inbox is selected just for its message count and nothing is
            // received. A SELECT reply without an EXISTS line gives a count of 0.
            if (TheAccountManager().HasAccountFlag(job->accountIndex, kFlagImapNoAutoReceive)) {
                QByteArray reply;
                const QByteArray name = ImapServerNameOfFolder(folder, true);
                ok = !name.isEmpty() && ImapSelect(name, reply, nullptr);
                if (ok)
                    ImapShowFolderCount(folder, ImapParseExists(reply), -1);
            } else {
                ok = ImapReceiveInbox(job, &progress, false);
            }
        } else if (ok) {
            ok = ImapSyncFolder(job, folder, &progress);
        }
    }
    ImapDisconnect(!ok, false);
    return ok;
}

bool CImapManeger::ReadNewMessagesOf(CComInfo* job, const QString& folder)
{
    // The messages belong to this folder already: no sorting rule moves them on.
    const ImapScopedOverride<qint32> noSorting(job->options.sortReceived, 0);
    // Server names are compared, not local ones, and without regard to case, since IMAP treats
    // INBOX that way.
    const bool inbox
        = ImapServerNameOfFolder(folder, false).compare(ImapServerNameOf(u"INBOX"_s).toLatin1(), Qt::CaseInsensitive)
          == 0;
    return inbox ? ImapReceiveInbox(job, nullptr, false) : ImapSyncFolder(job, folder, nullptr);
}

bool CImapManeger::ImapRereadRemoteFolder(CComInfo* job, const QString& folder, const QString& host, int port,
                                          const QString& user, const QString& password)
{
    if (job == nullptr)
        return false;
    ImapWaitCursor cursor;
    if (!ImapConnectAndLogin(job, host, port, user, password, nullptr))
        return false;
    // Without a hierarchy delimiter nothing is read and the session ends as failed.
    const bool ok = !ImapGetDelimiter().isEmpty() && ReadNewMessagesOf(job, folder);
    ImapDisconnect(!ok, false);
    return ok;
}

// Works in the session already open, with folder already selected, because a UID has meaning only
// within the selected mailbox. ImapDownloadBodies sets up both.
bool CImapManeger::ImapDownloadBodyByUid(CComInfo* job, const QString& folder, const QString& uid, int places,
                                         const QString& places2)
{
    // The UID's form is checked before it goes into a command.
    if (job == nullptr || !IsImapUidText(uid))
        return false;
    Fetched message;
    if (!ImapUidFetchBody(uid.toLatin1(), message))
        return false;
    job->imapSessionText1 = QString::fromLatin1(message.uid);
    job->imapSessionWords[0] = 0;
    job->imapSessionFlag = message.flags;
    // Cleared before the store call because it is read back afterwards: a value left from the
    // previous message would change flags on this one.
    job->imapSessionWords[1] = 0;
    // An empty body stores nothing yet counts as success, so a batch goes on with its next UID.
    if (message.text.isEmpty())
        return true;
    bool stored = false;
    {
        const ImapScopedOverride<qint32> noSorting(job->options.sortReceived, 0);
        stored = TheMailManager().StoreMessageAndMarkReadA(job, job->accountIndex, places, places2, folder,
                                                           ImapTransferForm(message.text), kImapStoreKind,
                                                           kReplaceStoredHeader, nullptr);
    }
    if (!stored) {
        ImapShowStoreError();
        return false;
    }
    // The body is stored by now, so the result stays true whatever comes of the flag change.
    if (job->imapSessionWords[1] != 0)
        ImapApplyFlagChangesByUid(message.uid, job->imapSessionWords[1]);
    return true;
}

// One session serves the whole list, and the first failure ends it. With three UIDs and the second
// failing, the first body stays stored and the third is never requested.
bool CImapManeger::ImapDownloadBodies(CComInfo* job, const QString& folder, const QStringList& uids,
                                      const QString& host, int port, const QString& user, const QString& password,
                                      int places, const QString& places2)
{
    ImapOwnSession session(*this, job, host, port, user, password);
    if (!session.LoggedOn())
        return false;
    if (!ImapSelectFolder(folder))
        return session.Finish(false);
    ImapShowWorking(job->accountIndex, true);
    for (const QString& uid : uids) {
        if (!ImapDownloadBodyByUid(job, folder, uid, places, places2))
            return session.Finish(false);
    }
    return session.Finish(true);
}
