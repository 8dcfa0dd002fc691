// Receiving the INBOX: which messages are new (the read store), the server filter, the headers
// fetched ahead, the store of each message and the record of what was stored.
//
// The read store keys a message by UID + "_" + UIDVALIDITY. Beside each key it records
// key + "#" + the message's identity (its Message-ID, else a digest of its header, as POP3 uses
// for servers without UIDL). When the server hands out a new UIDVALIDITY every key goes stale;
// the new messages are then found again by identity among the stale entries, re-keyed and not
// fetched a second time. Stale entries go only after that matching, so a count or a failed
// receive in between loses nothing.
//
// A key is recorded only after its message was stored and the folders it went to were flushed
// to the disk, every kRecordBatch messages and at the end: a cut or stopped receive records
// what it stored and nothing else, so the next one fetches the rest.

#include "transport/imap_client.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_pump.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/imap_mailbox_names.h"
#include "transport/imap_receive_support.h"
#include "transport/imap_response.h"
#include "transport/imap_text.h"
#include "transport/pop3_session.h"
#include "transport/received_id_store.h"
#include "transport/server_filter.h"
#include "transport/transfer_progress.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Stored messages are flushed and recorded at least this often.
constexpr int kRecordBatch = 1000;

}  // namespace

QString ImapIdentityEntry(const QByteArray& key, const QString& identity)
{
    return QString::fromLatin1(key) + u'#' + identity;
}

QString ImapAccountName(const CComInfo* job)
{
    return TheAccountManager().GetAccountName(job->accountIndex);
}

bool ImapFetchesBodies(const CComInfo* job)
{
    return (TheAccountManager().AccountFlags(job->accountIndex) & kFlagImapFetchBodies) != 0;
}

QByteArray ImapTransferForm(const QByteArray& stuffed)
{
    // The message's own last line end is the first half of the end line: the store adds a line
    // end of its own only to a text that has no end line.
    if (stuffed.isEmpty())
        return stuffed;
    return stuffed + (stuffed.endsWith("\r\n") ? QByteArray(".\r\n") : QByteArray("\r\n.\r\n"));
}

// ---- The record of stored messages ----

void ImapStoredRecord::Note(const QString& folder, const QByteArray& key, const QString& identity)
{
    folders_.insert(folder);
    ++pendingMessages_;
    const int slot = job_->accountIndex;
    if (slot >= 0 && slot < CMailManeger::kAccountSlots) {
        const QString used = TheMailManager().LastStoredFolder[slot];
        if (!used.isEmpty())
            folders_.insert(used);
    }
    if (key.isEmpty())
        return;
    pending_.append(QString::fromLatin1(key));
    if (!identity.isEmpty())
        pending_.append(ImapIdentityEntry(key, identity));
}

bool ImapStoredRecord::Commit()
{
    for (const QString& folder : std::as_const(folders_)) {
        if (!folder.isEmpty() && !TheMailManager().FlushFolderFiles(folder))
            return false;
    }
    folders_.clear();
    pendingMessages_ = 0;
    if (pending_.isEmpty())
        return true;
    const bool ok = TheReadManager().Append(job_, pending_.constData(), int(pending_.size()), true, true);
    pending_.clear();
    return ok;
}

// ---- New messages ----

int CImapManeger::ImapMarkNewByReadStore(CComInfo* job, int n)
{
    readState_ = ReadState{};
    ReadState& state = readState_;
    state.isNew.assign(size_t(n), 1);
    state.uids.assign(size_t(n), QByteArray());
    state.uidTexts.assign(size_t(n), QByteArray());
    std::vector<QString> ids;
    std::vector<qint64> times;
    // A store that cannot be read must not make every message new again.
    if (TheReadManager().Load(job, &ids, &times) < 0)
        return -1;
    std::vector<QByteArray> texts;
    if (!ImapFetchAllUids(n, texts))
        return n;
    state.uidsKnown = true;
    const QString suffix = u'_' + QString::fromLatin1(uidValidityText);
    QSet<QString> known;
    std::vector<QString> current;
    for (const QString& id : ids) {
        const qsizetype hash = id.indexOf(u'#');
        const QStringView key = hash < 0 ? QStringView(id) : QStringView(id).first(hash);
        const qsizetype underscore = key.indexOf(u'_');
        if (underscore <= 0)
            continue;  // not an entry of this kind
        if (!key.endsWith(suffix)) {
            state.staleEntries.insert(id);
            if (hash > 0)
                state.staleKeyOfIdentity.insert(id.sliced(hash + 1), key.toString());
            continue;
        }
        if (hash < 0)
            known.insert(id);
        current.push_back(id);
    }
    QSet<QString> onServer;
    onServer.reserve(n);
    int newCount = 0;
    for (int i = 0; i < n; ++i) {
        QByteArray& text = texts[size_t(i)];
        const qsizetype underscore = text.indexOf('_');
        state.uids[size_t(i)] = underscore > 0 ? text.first(underscore) : QByteArray();
        const QString key = QString::fromLatin1(text);
        onServer.insert(key);
        if (!text.isEmpty() && known.contains(key)) {
            state.isNew[size_t(i)] = 0;
            continue;
        }
        state.uidTexts[size_t(i)] = std::move(text);
        ++newCount;
    }
    // Entries of this UIDVALIDITY whose message left the server.
    QSet<QString> gone;
    for (const QString& id : current) {
        const qsizetype hash = id.indexOf(u'#');
        if (!onServer.contains(hash < 0 ? id : id.first(hash)))
            gone.insert(id);
    }
    if (!gone.isEmpty())
        TheReadManager().Forget(job, gone);
    return newCount;
}

bool CImapManeger::RekeyStaleMessages(CComInfo* job, int n, CRecvProgress* progress)
{
    ReadState& state = readState_;
    if (state.staleEntries.isEmpty())
        return true;
    (void)progress;
    QStringList rekeyed;
    for (int i = 0; i < n && !state.staleKeyOfIdentity.isEmpty(); ++i) {
        const qsizetype k = qsizetype(i) - prefetchBase_;
        if (!state.isNew[size_t(i)] || k < 0 || k >= qsizetype(prefetch_.size()))
            continue;
        const QString identity = CPop3Maneger::Session::IdentityOfHead(prefetch_[size_t(k)].text);
        const auto found = state.staleKeyOfIdentity.find(identity);
        if (identity.isEmpty() || found == state.staleKeyOfIdentity.end())
            continue;
        state.staleKeyOfIdentity.erase(found);
        state.isNew[size_t(i)] = 0;
        QByteArray& key = state.uidTexts[size_t(i)];
        if (!key.isEmpty()) {
            rekeyed.append(QString::fromLatin1(key));
            rekeyed.append(ImapIdentityEntry(key, identity));
            key.clear();
        }
    }
    if (!rekeyed.isEmpty() && !TheReadManager().Append(job, rekeyed.constData(), int(rekeyed.size()), true, true))
        return false;
    // Only once every message has its new key may the old ones go.
    if (state.uidsKnown)
        TheReadManager().Forget(job, state.staleEntries);
    state.staleEntries.clear();
    state.staleKeyOfIdentity.clear();
    return true;
}

// ---- The server filter ----

int CImapManeger::ImapServerFilterPass(CComInfo* job, int n, CRecvProgress* progress, std::vector<int>& results,
                                       const std::vector<char>& consider, bool log)
{
    results.assign(size_t(n), kServerVerdictReceive);
    const bool filterActive = ServerFilterActiveNow(job);
    const bool rejectOn = RejectListApplies(job);
    auto considered = [&](int i) { return size_t(i) < consider.size() && consider[size_t(i)] != 0; };
    if (!filterActive && !rejectOn) {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += considered(i) ? 1 : 0;
        return count;
    }
    ShowStatus(progress, StringTableText(ImapFilteringStringId));
    const int limitKb = filterActive ? ServerFilterSizeLimitKb(job) : 0;
    std::vector<int> sizes;
    if ((filterActive && ServerFilterHasSizeRule(job)) || limitKb >= 1) {
        if (!ImapFetchAllSizes(n, sizes)) {
            ImapFrame().Beep();
            ImapLog(StringTableText(ImapSizesFailedStringId), false);
            sizes.clear();
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!considered(i))
            continue;
        const qint64 size = size_t(i) < sizes.size() ? sizes[size_t(i)] : -1;
        if (filterActive && limitKb > 0 && size >= 0 && size < qint64(limitKb) * 1024)
            continue;
        ShowStatus(progress, FormatStringById(ImapFilteringCountStringId, QString::number(i + 1), QString::number(n)));
        const qsizetype k = qsizetype(i) - prefetchBase_;
        Fetched fetched;
        const Fetched* header = nullptr;
        if (k >= 0 && k < qsizetype(prefetch_.size())) {
            header = &prefetch_[size_t(k)];
        } else if (ImapFetchHeader(i, fetched)) {
            header = &fetched;
        } else {
            // The pass stops: the rest are fetched as they are, never held back or deleted unread.
            ImapFrame().Beep();
            ImapLog(StringTableText(ImapHeaderFailedStringId), false);
            break;
        }
        if (size_t(i) < readState_.uids.size() && readState_.uids[size_t(i)].isEmpty())
            readState_.uids[size_t(i)] = header->uid;
        if (!header->text.isEmpty())
            results[size_t(i)] = ServerVerdictOfHead(job, header->text, size, rejectOn, filterActive, log);
    }
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += considered(i) && results[size_t(i)] == kServerVerdictReceive ? 1 : 0;
    return count;
}

// ---- Headers fetched ahead, backups, the store ----

bool CImapManeger::ImapPrefetchHeaders(int from, int to, CRecvProgress* progress)
{
    prefetch_.clear();
    prefetchBase_ = from;
    if (to <= from)
        return true;
    if (!ImapFetchHeadersFrom(from, to - from, prefetch_, progress)) {
        prefetch_.clear();
        prefetch_.shrink_to_fit();
        return false;
    }
    return true;
}

QString CImapManeger::ImapBackupReceived(CComInfo* job, const Fetched& message)
{
    if (!backups_)
        backups_ = std::make_shared<ReceiveBackupFiles>();
    return WriteReceiveBackups(job, message.text, backups_.get(), message.plain ? &*message.plain : nullptr);
}

bool CImapManeger::ImapStoreFetched(CComInfo* job, const QByteArray& text, const QString& folder,
                                    const QByteArray& logHeader, bool ruleCopy, int index)
{
    // Flag changes go by UID whatever the index: another session's EXPUNGE renumbers messages.
    (void)index;
    job->imapSessionText2.clear();
    job->imapSessionWords[2] = ruleCopy ? 1 : 0;
    const QString extra = QString::fromLatin1(logHeader);
    const QString* extraHeader = extra.isEmpty() ? nullptr : &extra;
    CMailManeger& manager = TheMailManager();
    const bool stored = ImapFetchesBodies(job) ? manager.StoreReceivedMessage(
                            job, ImapTransferForm(text), folder, kImapStoreKind, extraHeader, nullptr, true, true)
                                               : manager.StoreImapMessage(job, text, folder, extraHeader,
                                                                          kImapStoreKind, kImapHeaderStore);
    const QString destination = job->imapSessionText2;
    job->imapSessionText2.clear();
    job->imapSessionWords[2] = 0;
    if (!stored)
        return false;
    const QByteArray uid = job->imapSessionText1.section(u'_', 0, 0).toLatin1();
    const int changes = job->imapSessionWords[1];
    if (changes != 0 && !uid.isEmpty() && SettleFetchesAhead())
        ImapApplyFlagChangesByUid(uid, changes);
    if (ruleCopy && !destination.isEmpty() && destination != folder && !uid.isEmpty() && SettleFetchesAhead())
        ImapCopyUids(job, folder, uid, destination, Imap4LeaveDistMessage == 0);
    return true;
}

// ---- The receive ----

bool CImapManeger::SelectInbox(int& n)
{
    n = 0;
    const QString delimiter = delimiterCache != u"ini"_s ? delimiterCache : ImapGetDelimiter();
    if (delimiter.isEmpty())
        return false;
    const QString name = ApplyMailDirectory(u"INBOX"_s, delimiter.at(0), mailDirectory_);
    QByteArray reply;
    // The INBOX's name goes out quoted like any other: a mail directory may hold blanks.
    if (!ImapSelect(ImapQuote(EncodeMailboxName(name).toLatin1()), reply, nullptr))
        return false;
    uidValidityText = ImapParseUidValidity(reply);
    n = ImapParseExists(reply);
    return true;
}

bool CImapManeger::ImapReceiveNewMessages(CComInfo* job, int n, CRecvProgress* progress, bool& nothingNew, bool notify)
{
    nothingNew = false;
    storeFailed_ = false;
    readProgressBase = 0;
    if (n <= 0)
        return true;
    CMailManeger& manager = TheMailManager();
    int newCount = ImapMarkNewByReadStore(job, n);
    if (newCount < 0) {
        ImapShowStoreError();
        storeFailed_ = true;
        return false;
    }
    if (n - newCount > ReadCountForWarning)
        job->tooManyReadWarning = 1;
    ReadState& state = readState_;
    const bool bodies = ImapFetchesBodies(job);
    auto freeCache = [this] {
        prefetch_.clear();
        prefetch_.shrink_to_fit();
        prefetchBase_ = 0;
    };
    int firstNew = 0;
    while (firstNew < n && !state.isNew[size_t(firstNew)])
        ++firstNew;
    // Headers come ahead in one reply; in bodies mode only to recognise messages stored under
    // an earlier UIDVALIDITY.
    const bool stale = !state.staleEntries.isEmpty();
    if (newCount > 0 && (!bodies || stale) && !ImapPrefetchHeaders(firstNew, n, progress)) {
        freeCache();
        return false;
    }
    if (stale) {
        if (!RekeyStaleMessages(job, n, progress)) {
            freeCache();
            ImapShowStoreError();
            storeFailed_ = true;
            return false;
        }
        newCount = 0;
        for (const char isNew : state.isNew)
            newCount += isNew ? 1 : 0;
        if (bodies)
            freeCache();
    }
    if (newCount == 0) {
        ImapShowNoNewMail(progress);
        nothingNew = true;
        if (!notify)
            ImapShowFolderCount(job->inboxFolder, n, -1);
        freeCache();
        return true;
    }

    std::vector<int> results;
    const int toFetch = ImapServerFilterPass(job, n, progress, results, state.isNew, true);
    // Deletions go by UID after the fetches: message numbers would shift under another session's
    // EXPUNGE, and a UID names the message the filter judged.
    auto deleteFiltered = [&]() {
        bool marked = false;
        for (int i = 0; i < n; ++i) {
            if (results[size_t(i)] != kServerVerdictDelete || state.uids[size_t(i)].isEmpty())
                continue;
            QByteArray reply;
            if (!ImapUid("STORE " + state.uids[size_t(i)] + " +FLAGS (\\Deleted)", reply))
                return false;
            marked = true;
        }
        return !marked || ImapExpunge();
    };
    if (toFetch == 0) {
        const bool ok = deleteFiltered();
        ImapShowNoNewMail(progress);
        nothingNew = true;
        freeCache();
        return ok;
    }
    if (notify)
        manager.NoteNewMailArrived(job);

    auto wanted = [&](int i) {
        return state.isNew[size_t(i)] && results[size_t(i)] != kServerVerdictLeave
               && results[size_t(i)] != kServerVerdictDelete;
    };
    ImapStoredRecord record(job);
    ClearFetchesAhead();
    batchedBytes_ = 0;
    batchedMessages_ = 0;
    const bool mainThread = IsMainUiThread();
    const int account = job->accountIndex;
    int received = 0;
    int next = 0;  // the next message to send a FETCH for, in bodies mode
    bool allDone = true;
    bool recordFailed = false;
    int i = 0;
    for (; i < n; ++i) {
        if (!wanted(i))
            continue;
        // The user's stop ends the run before the next message, whatever mode fetched it.
        if (CommunicatingFlag == 0) {
            allDone = false;
            break;
        }
        if (progress)
            progress->SetCurrent(i);
        Fetched message;
        bool fetched = false;
        const qsizetype k = qsizetype(i) - prefetchBase_;
        const bool cached = !bodies && k >= 0 && k < qsizetype(prefetch_.size());
        if (bodies) {
            // The next batch goes out while at least one batch's worth is still owed, so that the
            // server is never idle while the store writes.
            next = std::max(next, i);
            const int batchSize = NextBatchSize();
            if (int(queued_.size()) < batchSize && next < n) {
                std::vector<int> batch;
                std::vector<QByteArray> uids;
                for (; int(batch.size()) < batchSize && next < n; ++next) {
                    if (wanted(next)) {
                        batch.push_back(next);
                        uids.push_back(state.uids[size_t(next)]);
                    }
                }
                SendFetchBatch(batch, uids);
            }
            fetched = TakeFetchAhead(i, message, progress);
        } else if (cached) {
            message = std::move(prefetch_[size_t(k)]);
            fetched = true;
        } else {
            fetched = ImapFetchHeader(i, message);
        }
        if (!fetched) {
            allDone = false;
            break;
        }
        if (cached && i % kImapSavingStatusEvery == 0) {
            const QString saving = StringTableText(ImapSavingToFolderStringId);
            if (mainThread || progress == nullptr)
                ShowStatusMessage(saving, 0, account);
            else
                progress->ShowText(saving);
        } else if (!cached && progress) {
            progress->ShowReceiving(readProgressBase, nullptr);
        }
        // The UID the store and the rules' server actions need: the listed one, else the reply's.
        QByteArray& key = state.uidTexts[size_t(i)];
        if (key.isEmpty() && !message.uid.isEmpty() && state.uidsKnown)
            key = message.uid + '_' + uidValidityText;
        job->imapSessionText1 = QString::fromLatin1(key.isEmpty() ? message.uid : key);
        job->imapSessionWords[0] = int(std::min<qint64>(message.size, std::numeric_limits<int>::max()));
        job->imapSessionFlag = message.flags;
        job->imapSessionWords[1] = 0;
        if (message.text.isEmpty())
            continue;
        readProgressBase += message.text.size();
        QByteArray logHeader = ImapBackupReceived(job, message).toLatin1();
        if (NoneLogField != 0)
            logHeader.clear();
        if (!ImapStoreFetched(job, message.text, job->inboxFolder, logHeader, true, i)) {
            ImapShowStoreError();
            storeFailed_ = true;
            allDone = false;
            break;
        }
        record.Note(job->inboxFolder, key, CPop3Maneger::Session::IdentityOfHead(message.text));
        manager.NoteReceivedMessage(account, QString::fromLatin1(message.text), true, -1);
        ++received;
        if (record.PendingMessages() >= kRecordBatch && !record.Commit()) {
            recordFailed = true;
            allDone = false;
            break;
        }
    }
    // What was stored is recorded, stopped or not; a message not stored never is.
    if (!recordFailed && !record.Commit())
        recordFailed = true;
    if (recordFailed) {
        ImapShowStoreError();
        storeFailed_ = true;
    }
    freeCache();
    bool ok = allDone && !recordFailed;
    if (!SettleFetchesAhead())
        ok = false;
    ClearFetchesAhead();
    if (!Broken() && !deleteFiltered())
        ok = false;
    if (notify)
        manager.SetAccountNewMailCount(account, received);
    return ok;
}

bool CImapManeger::ImapReceiveInbox(CComInfo* job, CRecvProgress* progress, bool notify)
{
    std::unique_ptr<CRecvProgress> own;
    const int savedBox = DisplayReceivingBox;
    if (progress == nullptr) {
        DisplayReceivingBox = 0;
        own = std::make_unique<CRecvProgress>(job->accountIndex);
        progress = own.get();
    }
    int n = 0;
    bool ok = SelectInbox(n);
    bool storeRefused = false;
    if (ok && n == 0) {
        ImapShowNoNewMail(progress);
        if (!notify)
            ImapShowFolderCount(job->inboxFolder, 0, -1);
    } else if (ok) {
        progress->SetTotals(0, n, ImapAccountName(job));
        bool nothingNew = false;
        ok = ImapReceiveNewMessages(job, n, progress, nothingNew, notify);
        storeRefused = !ok && storeFailed_;
        if (ok && !nothingNew) {
            const QString done = StringTableText(ImapReceiveDoneStringId);
            progress->ShowText(done);
            ShowStatusMessage(done, 0, job->accountIndex);
        }
    }
    if (!ok && !storeRefused)
        ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, ImapFrame().DisconnectRequested());
    if (own)
        DisplayReceivingBox = savedBox;
    return ok;
}

bool CImapManeger::ImapReceiveInboxWithLogin(CComInfo* job, const QString& host, int port, const QString& user,
                                             const QString& password)
{
    if (!ImapConnectAndLogin(job, host, port, user, password, nullptr)) {
        ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, ImapFrame().DisconnectRequested());
        ImapDisconnect(true, false);
        return false;
    }
    const bool ok = ImapReceiveInbox(job, nullptr, true);
    ImapDisconnect(!ok, false);
    return ok;
}

bool CImapManeger::ImapCheckInbox(CComInfo* job, const QString& host, int port, const QString& user,
                                  const QString& password, int& count)
{
    count = 0;
    bool ok = ImapConnectAndLogin(job, host, port, user, password, nullptr);
    int n = 0;
    if (ok)
        ok = SelectInbox(n);
    if (ok && n > 0) {
        count = ImapMarkNewByReadStore(job, n);
        ok = count >= 0;
        if (ok && (ServerFilterActiveNow(job) || RejectListApplies(job))) {
            std::vector<int> results;
            count = ImapServerFilterPass(job, n, nullptr, results, readState_.isNew, false);
        }
        // Messages stored under an earlier UIDVALIDITY count as new here: only a receive, which
        // reads their headers, can tell them.
    }
    if (!ok) {
        count = 0;
        ImapShowError(ReceiveErrorStringId, QString(), CommunicatingFlag == 0, ImapFrame().DisconnectRequested());
    } else if (count == 0) {
        ImapShowNoNewMail(nullptr);
    } else {
        TheMailManager().NoteNewMailArrived(job);
    }
    ImapDisconnect(!ok, false);
    return ok;
}

void CImapManeger::ImapShowFolderCount(const QString& folder, int n, int recent)
{
    QString name = ServerNameOfFolderPath(folder, QFileInfo(folder).completeBaseName());
    if (name.isEmpty())
        name = QFileInfo(folder).completeBaseName();
    QString text = FormatStringById(ImapFolderCountStringId, name, QString::number(n));
    if (recent != -1)
        text += u' ' + QString::number(recent) + u" recent"_s;
    ShowStatusMessage(text, 0, job_ != nullptr ? job_->accountIndex : -1);
}
