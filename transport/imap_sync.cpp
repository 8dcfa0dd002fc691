// Folder synchronisation in online mode: the messages of a mapped server mailbox with UIDs above
// the folder's UidCurrent are appended to the local folder. UidCurrent is written only after the
// folder is on the disk, and only up to the highest UID actually stored.
//
// When the server hands out a new UIDVALIDITY every UID is new again. The messages the folder
// already holds are then recognised by their Message-ID and not appended a second time;
// messages without one cannot be told apart and are appended again.

#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/state_tests.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/imap_folder_state.h"
#include "transport/imap_receive_support.h"
#include "transport/imap_response.h"
#include "transport/transfer_progress.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The Message-IDs of the folder's messages.
QSet<QString> MessageIdsOfFolder(const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    QSet<QString> ids;
    const QString index = manager.ReadFolderIndex(folder);
    const int count = manager.CountFolderMessages(folder, nullptr);
    for (int n = 0; n < count; ++n) {
        // The first position that fails the check ends the walk; the ids gathered so far still
        // count.
        if (!manager.IsMessageIndexValid(n, index))
            break;
        const QString id = manager.ComputeMessageUidl(manager.ReadMessageText(folder, n, index), false);
        // Empty ids stay out of the set, so a fetched message without an id never matches one
        // already held.
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

// Gives 0 for text that is no number or does not fit 32 bits: "120" gives 120, "4294967296" gives
// 0. IMAP UIDs and UIDVALIDITY start at 1, so 0 is free to mean no value.
quint32 UidNumber(QByteArrayView uid)
{
    bool ok = false;
    const qulonglong value = uid.toULongLong(&ok);
    return ok && value <= 0xFFFFFFFFu ? quint32(value) : 0;
}

}  // namespace

// Both entry points end here; bodies chooses between one fetch of all headers and a full fetch per
// message. True also covers a run that found nothing new. A run that breaks off between messages
// still records what it stored, so the next one goes on from there.
bool CImapManeger::SyncFolder(CComInfo* job, const QString& folder, CRecvProgress* progress, bool bodies)
{
    // Remembers that a store error has already been shown, so the end of the run does not add a
    // second message.
    storeFailed_ = false;
    const QString delimiter = delimiterCache != u"ini"_s ? delimiterCache : ImapGetDelimiter();
    if (delimiter.isEmpty()) {
        ImapFrame().Beep();
        return false;
    }
    const QByteArray name = ImapServerNameOfFolder(folder, true);
    if (name.isEmpty())
        return false;
    QByteArray reply;
    if (!ImapSelect(name, reply, nullptr))
        return false;
    const quint32 validity = UidNumber(ImapParseUidValidity(reply));
    const int n = ImapParseExists(reply);
    if (n == 0) {
        ImapShowFolderCount(folder, 0, -1);
        return true;
    }
    // A changed UIDVALIDITY sets last back to 0, so the whole mailbox is looked at: with 7 and
    // UidCurrent 120 stored, a server answering 8 starts from 0, one answering 7 from 120.
    const quint32 storedValidity = ReadImapFolderUidValidity(folder);
    const quint32 last = storedValidity == validity ? ReadImapFolderUidCurrent(folder) : 0;
    // Under a new UIDVALIDITY the folder's messages are known by their Message-ID.
    QSet<QString> held;
    // With 0 stored there is no earlier state to compare, and reading the folder's messages is
    // spared.
    if (storedValidity != 0 && storedValidity != validity)
        held = MessageIdsOfFolder(folder);

    QList<QByteArray> uids;
    // The range starts at last itself, so the answer may repeat that message: with last 120, a
    // list holding just 120 means nothing new.
    const QByteArray lastText = QByteArray::number(last);
    if (!ImapUidFetchUidsFrom(lastText, uids) || uids.isEmpty()
        || (uids.size() == 1 && UidNumber(uids.first()) == last)) {
        ImapShowFolderCount(folder, n, -1);
        return true;
    }
    CMailManeger& manager = TheMailManager();
    const int account = job->accountIndex;
    // Raised only by handle, once a message is stored or found known; it becomes the new
    // UidCurrent.
    quint32 highest = 0;
    int stored = 0;
    bool allDone = true;
    // One message handled: stored unless the folder already holds it.
    auto handle = [&](const Fetched& message, quint32 uid, bool header) {
        job->imapSessionText1 = QString::fromLatin1(message.uid);
        // The size is clamped because the field is an int: 3000000000 bytes is passed on as
        // 2147483647. Body runs pass 0.
        job->imapSessionWords[0] = header ? int(std::min<qint64>(message.size, std::numeric_limits<int>::max())) : 0;
        job->imapSessionFlag = message.flags;
        // Cleared before the store call so that a nonzero value afterwards belongs to this message
        // alone.
        job->imapSessionWords[1] = 0;
        const bool known
            = !held.isEmpty() && held.contains(manager.ComputeMessageUidl(QString::fromLatin1(message.text), true));
        // A known or empty message is not stored but still counts as handled, so its UID can raise
        // highest like that of a stored one.
        if (!message.text.isEmpty() && !known) {
            const bool ok = header ? ImapStoreFetched(job, message.text, folder, QByteArray(), false, -1)
                                   : manager.StoreReceivedMessage(job, ImapTransferForm(message.text), folder,
                                                                  kImapStoreKind, nullptr, nullptr, true, true);
            // Returning before highest is raised keeps a message that was not stored from moving
            // UidCurrent on.
            if (!ok) {
                ImapShowStoreError();
                storeFailed_ = true;
                return false;
            }
            if (!header && job->imapSessionWords[1] != 0)
                ImapApplyFlagChangesByUid(message.uid, job->imapSessionWords[1]);
            ++stored;
        }
        highest = std::max(highest, uid);
        return true;
    };

    if (!bodies) {
        if (progress)
            progress->SetTotals(0, n, ImapAccountName(job));
        std::vector<Fetched> headers;
        if (!ImapUidFetchHeadersFrom(lastText, int(uids.size()), headers, progress)) {
            ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, ImapFrame().DisconnectRequested());
            return false;
        }
        for (size_t k = 0; k < headers.size(); ++k) {
            const quint32 uid = UidNumber(headers[k].uid);
            if (last > 0 && uid <= last)
                continue;
            if (progress && k % kImapSavingStatusEvery == 0)
                ShowStatusMessage(StringTableText(ImapSavingToFolderStringId), 0, account);
            // A cleared CommunicatingFlag stops between two headers; those already stored are
            // still flushed and recorded below.
            if (CommunicatingFlag == 0 || !handle(headers[k], uid, true)) {
                allDone = false;
                break;
            }
        }
    } else {
        if (progress)
            progress->SetTotals(0, n, ImapAccountName(job));
        for (qsizetype k = 0; k < uids.size(); ++k) {
            const quint32 uid = UidNumber(uids[k]);
            if (uid <= last && !(last == 0 && uid == 0))
                continue;
            if (progress)
                progress->SetCurrent(int(k));
            Fetched message;
            if (!ImapUidFetchBody(uids[k], message) || !handle(message, uid, false)) {
                allDone = false;
                break;
            }
        }
    }

    // The folder goes to the disk before its state claims the messages.
    if (stored > 0 && !manager.FlushFolderFiles(folder)) {
        // Leaving before the state is written keeps UidCurrent where it was, so the messages are
        // fetched again next time.
        if (!storeFailed_)
            ImapShowStoreError();
        storeFailed_ = true;
        return false;
    }
    // 0 means no message with a usable UID was handled, so the old state stays.
    if (highest > 0) {
        WriteImapFolderUidCurrent(folder, highest);
        if (storedValidity != validity || storedValidity == 0)
            WriteImapFolderUidValidity(folder, validity);
    }
    if (allDone) {
        const QString done = StringTableText(ImapReceiveDoneStringId);
        if (progress)
            progress->ShowText(done);
        if (stored > 0)
            ShowStatusMessage(done, 0, account);
        else
            ImapShowFolderCount(folder, n, -1);
    } else if (!storeFailed_) {
        ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, ImapFrame().DisconnectRequested());
    }
    return allDone;
}

bool CImapManeger::ImapSyncFolderHeaders(CComInfo* job, const QString& folder, CRecvProgress* progress)
{
    return SyncFolder(job, folder, progress, false);
}

bool CImapManeger::ImapSyncFolder(CComInfo* job, const QString& folder, CRecvProgress* progress)
{
    // The outbox folder gets full messages even when ImapFetchesBodies says no for the job.
    if (!ImapFetchesBodies(job) && !IsOutboxFolder(folder))
        return ImapSyncFolderHeaders(job, folder, progress);
    return SyncFolder(job, folder, progress, true);
}
