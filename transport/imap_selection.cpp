// Receiving chosen INBOX messages: every header is listed into a folder for the user to pick
// from (the selection list is the POP3 client's, shared), then the chosen ones are downloaded or
// deleted on the server. Entries are matched to messages by UID + "_" + UIDVALIDITY, never by
// message number, which another session's EXPUNGE may have shifted.

#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/com_info.h"
#include "transport/imap_receive_support.h"
#include "transport/pop3_client.h"
#include "transport/pop3_session.h"
#include "transport/transfer_progress.h"

#include <QHash>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both receive paths end here on success, so the progress display and the status message carry the
// same text.
void ShowReceiveDone(CRecvProgress* progress, int account)
{
    const QString done = StringTableText(ImapReceiveDoneStringId);
    progress->ShowText(done);
    ShowStatusMessage(done, 0, account);
}

}  // namespace

// Stores the header of each listed message in folder and gives it a selection entry at the same
// index. An empty INBOX counts as success. A failure or a cancel ends the loop, and the error is
// shown before the disconnect.
bool CImapManeger::ImapListInboxForSelection(CComInfo* job, const QString& host, int port, const QString& user,
                                             const QString& password, const QString& folder)
{
    CPop3Maneger& selection = ThePop3Manager();
    // The count stays 0 until the loop has ended, so a failed login or an empty INBOX leaves no
    // old entries to choose from.
    selection.SetSelectionCount(0);
    const auto progress = std::make_unique<CRecvProgress>(job->accountIndex);
    bool ok = ImapConnectAndLogin(job, host, port, user, password, progress.get());
    int n = 0;
    if (ok)
        ok = SelectInbox(n);
    if (ok && n == 0) {
        ImapShowNoNewMail(progress.get());
    } else if (ok) {
        TheMailManager().NoteNewMailArrived(job);
        // The selection holds the first kMaxListedMessages; the rest wait for the next listing.
        const int listed = std::min(n, CPop3Maneger::kMaxListedMessages);
        std::vector<int> sizes;
        ImapFetchAllSizes(n, sizes);
        // When fewer sizes came back than messages are listed, the remaining entries get size 0.
        for (int i = 0; i < listed; ++i)
            selection.SetSelectionSize(i, size_t(i) < sizes.size() ? sizes[size_t(i)] : 0);
        progress->SetTotals(0, n, ImapAccountName(job));
        readProgressBase = 0;
        int stored = 0;
        for (int i = 0; i < listed; ++i) {
            progress->SetCurrent(i);
            progress->ShowReceiving(readProgressBase, nullptr);
            Fetched header;
            // Without a UID no key can be built, and the entry could not be matched to its message
            // later, so the listing stops.
            if (!ImapFetchHeader(i, header) || header.uid.isEmpty()) {
                ok = false;
                break;
            }
            readProgressBase += header.text.size();
            // UID 57 under validity 1700000000 gives "57_1700000000", the same form
            // ImapDownloadSelected looks up.
            const QByteArray key = header.uid + '_' + uidValidityText;
            job->imapSessionText1 = QString::fromLatin1(key);
            job->imapSessionFlag = header.flags;
            // Cleared before each store, so that a nonzero value afterwards belongs to this
            // message and not to the one before.
            job->imapSessionWords[1] = 0;
            const QString uidLine = u"X-Korvi-Uidl: "_s + QString::fromLatin1(key) + u"\r\n"_s;
            if (!TheMailManager().StoreImapMessage(job, header.text, folder, &uidLine, kImapStoreKind,
                                                   kImapHeaderStore)) {
                ImapShowStoreError();
                ok = false;
                break;
            }
            if (job->imapSessionWords[1] != 0)
                ImapApplyFlagChangesByUid(header.uid, job->imapSessionWords[1]);
            selection.SetSelectionAction(i, CPop3Maneger::kActionNone);
            // Counted before the cancel check, so a header already stored keeps its entry when the
            // user stops here.
            ++stored;
            if (CommunicatingFlag == 0) {
                ok = false;
                break;
            }
        }
        // Set after a failure too: entries 0 to stored - 1 are exactly the headers that were
        // stored.
        selection.SetSelectionCount(stored);
        if (ok && !TheMailManager().FlushFolderFiles(folder))
            ok = false;
        if (ok)
            ShowReceiveDone(progress.get(), job->accountIndex);
    }
    if (!ok)
        ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, ImapFrame().DisconnectRequested());
    ImapDisconnect(!ok, false);
    return ok;
}

// Fetches the keys of all n messages, looks each up among the chosen ones and carries out the
// action of the matching selection entry. Deletions are only marked in the loop; the record is
// committed after it, and the expunge comes last.
bool CImapManeger::ImapDownloadSelected(CComInfo* job, int n, const QStringList& chosen, CRecvProgress* progress,
                                        int& downloaded)
{
    downloaded = 0;
    storeFailed_ = false;
    CPop3Maneger& selection = ThePop3Manager();
    std::vector<QByteArray> texts;
    if (!ImapFetchAllUids(n, texts))
        return false;
    QHash<QString, int> position;
    // The smaller count keeps both lists in range: 5 entries and 3 chosen keys give 3 lookups.
    // Position k must mean the same message in both.
    const int count = std::min<int>(selection.SelectionCount(), int(chosen.size()));
    for (int k = 0; k < count; ++k)
        position.insert(chosen.at(k), k);
    CMailManeger& manager = TheMailManager();
    ImapStoredRecord record(job);
    bool ok = true;
    bool marked = false;
    readProgressBase = 0;
    for (int i = 0; i < n && ok; ++i) {
        const QByteArray& key = texts[size_t(i)];
        // An empty key is never looked up, so a message without a UID cannot match an empty chosen
        // text.
        const auto found = key.isEmpty() ? position.constEnd() : position.constFind(QString::fromLatin1(key));
        if (found == position.constEnd())
            continue;
        // "57_1700000000" has its "_" at index 2, which leaves "57" for the UID commands.
        const QByteArray uid = key.first(key.indexOf('_'));
        const int action = selection.SelectionAction(*found);
        if (action == CPop3Maneger::kActionDelete) {
            QByteArray reply;
            // This only sets the flag. Expunging here would renumber the later messages while i is
            // still used to fetch them.
            ok = ImapUid("STORE " + uid + " +FLAGS (\\Deleted)", reply);
            // Stays true once one STORE has succeeded, so a later failure does not cancel the
            // expunge of messages already marked.
            marked = marked || ok;
            continue;
        }
        if (action != CPop3Maneger::kActionReceive)
            continue;
        if (progress)
            progress->SetCurrent(i);
        Fetched message;
        if (!ImapFetchBody(i, message)) {
            ok = false;
            break;
        }
        job->imapSessionText1 = QString::fromLatin1(key);
        job->imapSessionFlag = message.flags;
        job->imapSessionWords[0] = 0;
        job->imapSessionWords[1] = 0;
        readProgressBase += message.text.size();
        if (progress)
            progress->ShowReceiving(readProgressBase, nullptr);
        // The backup call runs whatever NoneLogField holds; that setting only drops the returned
        // text, and an empty text is passed on as nullptr.
        QString logHeader = ImapBackupReceived(job, message);
        if (NoneLogField != 0)
            logHeader.clear();
        if (!manager.StoreReceivedMessage(job, message.text, job->inboxFolder, kImapStoreKind,
                                          logHeader.isEmpty() ? nullptr : &logHeader, nullptr, true, true)) {
            ImapShowStoreError();
            // Tells ImapReceiveSelected that the store error has been shown, so it does not add a
            // general receive error.
            storeFailed_ = true;
            ok = false;
            break;
        }
        if (job->imapSessionWords[1] != 0)
            ImapApplyFlagChangesByUid(uid, job->imapSessionWords[1]);
        manager.NoteReceivedMessage(job->accountIndex, QString::fromLatin1(message.text), true, -1);
        // Noted only after the store succeeded, so a message that failed to store is not recorded
        // as received.
        record.Note(job->inboxFolder, key, CPop3Maneger::Session::IdentityOfHead(message.text));
        ++downloaded;
    }
    // Runs after a failed loop as well, so the messages stored before the failure are still
    // recorded.
    if (!record.Commit()) {
        if (!storeFailed_)
            ImapShowStoreError();
        storeFailed_ = true;
        ok = false;
    }
    if (marked && !Broken() && !ImapExpunge())
        ok = false;
    manager.SetAccountNewMailCount(job->accountIndex, downloaded);
    return ok;
}

// Carries out the actions set on the selection list. The list is cleared once the work has been
// tried, whether it succeeded or not, so another attempt needs a new listing.
bool CImapManeger::ImapReceiveSelected(CComInfo* job, const QStringList& chosen, const QString& host, int port,
                                       const QString& user, const QString& password)
{
    if (chosen.isEmpty())
        return false;
    CPop3Maneger& selection = ThePop3Manager();
    bool anyAction = false;
    for (int k = 0; k < selection.SelectionCount(); ++k)
        anyAction = anyAction || selection.SelectionAction(k) != CPop3Maneger::kActionNone;
    // With no action set there is nothing to do on the server, so this succeeds without
    // connecting.
    if (!anyAction) {
        selection.SetSelectionCount(0);
        return true;
    }
    const auto progress = std::make_unique<CRecvProgress>(job->accountIndex);
    bool ok = ImapConnectAndLogin(job, host, port, user, password, progress.get());
    if (ok)
        progress->ShowText(StringTableText(PreparingReceiveStringId));
    int n = 0;
    if (ok)
        ok = SelectInbox(n);
    // Reset here too, because ImapDownloadSelected may not run; a value left from an earlier call
    // would hide a login error.
    storeFailed_ = false;
    if (ok && n == 0) {
        ImapShowNoNewMail(progress.get());
    } else if (ok) {
        int downloaded = 0;
        ok = ImapDownloadSelected(job, n, chosen, progress.get(), downloaded);
        if (ok)
            ShowReceiveDone(progress.get(), job->accountIndex);
    }
    if (!ok && !storeFailed_)
        ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, ImapFrame().DisconnectRequested());
    // Must come after ImapDownloadSelected, which reads the count and the actions from the
    // selection.
    selection.SetSelectionCount(0);
    ImapDisconnect(!ok, false);
    return ok;
}
