// Receiving: RETR, the receive backups, the store, the deletions, and the three sessions that
// receive (all new mail, the heads for select-and-receive, the chosen messages).

#include "transport/pop3_session.h"

#include "foundation/busy_state.h"
#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/account_table.h"
#include "transport/ay_socket.h"
#include "transport/com_info.h"
#include "transport/server_filter.h"
#include "transport/transfer_progress.h"

#include <QFileInfo>
#include <QHash>

#include <climits>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The received ids are flushed and recorded at least this often in a long session.
constexpr int kBatchSize = 1000;
// A message without an announced size starts in a buffer of at most this many bytes.
constexpr qint64 kLargestStartBuffer = 26214400;
constexpr int kReceivedMailStoreKind = 2;

const QString kNoNewMail = u"新着メールはありません"_s;

}  // namespace

bool CPop3Maneger::Session::Retrieve(int number, qsizetype* length, bool* partial)
{
    *length = 0;
    *partial = false;
    // The answers owed to DELEs sent before this RETR come first.
    if (!TakeDeleteReplies())
        return false;
    const bool wasSentAhead = !sentAhead.empty() && sentAhead.front().retrieve && sentAhead.front().number == number;
    if (wasSentAhead) {
        sentAhead.pop_front();
        --retrsAhead;
    }
    if ((!wasSentAhead && !SendCommand("RETR " + QByteArray::number(number))) || !ReadLine(u"Read Server Reply")
        || !ReplyOk())
        return false;
    // "+OK size ..." when the server says the size.
    const QList<QByteArray> items = line.simplified().split(' ');
    bool sized = false;
    qint64 size = items.size() > 1 ? items[1].toLongLong(&sized) : -1;
    if (sized && size > MaxReceiveMailLen) {
        Fail(MessageTooLargeStringId);
        desynchronised = true;  // the message is on its way; the session cannot go on
        return false;
    }
    if (!sized || size < 0) {
        size = messages.size() >= size_t(number) ? messages[size_t(number - 1)].size : -1;
        if (size > kLargestStartBuffer)
            size = kLargestStartBuffer;
        // Neither the reply nor LIST told the size: the buffer starts small and grows within its bound.
        if (size < 0)
            size = 0;
    }
    if (progress) {
        progress->SetCurrent(number - 1);
        progress->SetItemSize(size);
        // Each message shows its count as it starts, however quickly its data then arrives: the
        // running counts during its reads come at most every period.
        const qint64 noneYet = 0;
        progress->ShowReceiving(client.sessionByteCount_, &noneYet);
    }
    if (!ReadData(DataKind::Retr, size, length, partial))
        return false;
    if (*length > MaxReceiveMailLen + 5) {
        Fail(MessageTooLargeStringId);
        return false;
    }
    return true;
}

namespace {

// Journals the message's id with the folder and number of each append the store makes for it,
// before the append writes: a process killed after the append but before the session's own
// record still leaves the id where the next session finds it.
class JournalingAppendObserver final : public FolderAppendObserver {
public:
    explicit JournalingAppendObserver(CPop3Maneger::Session& session) : session_(session) {}
    void AboutToAppend(const QString& folder, int number, const QString& indexRecord) override
    {
        session_.foldersWritten.insert(folder);
        if (session_.appendingId.isEmpty())
            return;
        session_.WriteJournalLine(session_.appendingId, number, folder, IndexRecordDigest(indexRecord));
        session_.appendJournalled = true;
    }

private:
    CPop3Maneger::Session& session_;
};

}  // namespace

void CPop3Maneger::Session::FailStore()
{
    // A full folder takes nothing more, whatever the message: the user must make room.
    const QString fullFolder = TheMailManager().FullFolderOfLastAppend();
    if (!fullFolder.isEmpty())
        Fail(FolderFullStringId, QFileInfo(fullFolder).completeBaseName());
    else
        Fail(StoreFailedStringId);
}

bool CPop3Maneger::Session::StoreMessage(QByteArrayView message, int* flags, const QString& id)
{
    *flags = 0;
    CMailManeger& manager = TheMailManager();
    const QString logField = WriteReceiveBackups(job, message, &backups);
    int ruleHit = 0;
    const QString* extraHeader = NoneLogField == 0 && !logField.isEmpty() ? &logField : nullptr;
    appendingId = id;
    appendJournalled = false;
    JournalingAppendObserver observer(*this);
    const FolderAppendObserverScope observing(&observer);
    const bool stored = manager.StoreReceivedMessage(job, message, job->inboxFolder, kReceivedMailStoreKind,
                                                     extraHeader, &ruleHit, true, true);
    appendingId.clear();
    if (!stored) {
        FailStore();
        return false;
    }
    *flags = StoreFlagsOfRule(job, ruleHit);
    ++storedCount;
    receivedSomething = true;
    return true;
}

void CPop3Maneger::Session::NoteNewMessage(QByteArrayView message, int flags)
{
    CMailManeger& manager = TheMailManager();
    const int account = job->accountIndex;
    if (!newMailNoted && !(DsNewMailIcon != 0 && manager.TestAccountFolder(account)) && !(flags & kStoreNotNew)) {
        newMailNoted = true;
        manager.NoteNewMailArrived(job);
    }
    manager.NoteReceivedMessage(account, QString::fromLatin1(message), true, -1);
}

// ---- Receive all new mail ----

namespace {

enum class ListedAction { Leave, Receive, Delete, DeleteOld };

// What the receive does with listed message i: what the user chose for it when there is a choice,
// else what the server filter and the received ids say (left alone, deleted, old and maybe
// deleted, received).
ListedAction ActionOf(const std::vector<Pop3Message>& messages, int i, const std::vector<int>* actions)
{
    if (actions != nullptr) {
        const int action = (*actions)[size_t(i)];
        if (action == CPop3Maneger::kActionReceive)
            return ListedAction::Receive;
        return action == CPop3Maneger::kActionDelete ? ListedAction::Delete : ListedAction::Leave;
    }
    const Pop3Message& message = messages[size_t(i)];
    if (message.filter == CPop3Maneger::kFilterLeave)
        return ListedAction::Leave;
    if (message.filter == CPop3Maneger::kFilterDelete)
        return ListedAction::Delete;
    if (message.old)
        return message.deleteOld ? ListedAction::DeleteOld : ListedAction::Leave;
    return ListedAction::Receive;
}

}  // namespace

int CPop3Maneger::Session::NextRetrieved(int i, const std::vector<int>* actions) const
{
    for (int next = i + 1; next < int(messages.size()); ++next) {
        switch (ActionOf(messages, next, actions)) {
        case ListedAction::Receive:
            return next;
        case ListedAction::Delete:
        case ListedAction::DeleteOld:
            return -1;
        case ListedAction::Leave:
            break;
        }
    }
    return -1;
}

bool CPop3Maneger::Session::TopUpRetrieves(int i, const std::vector<int>* actions)
{
    int last = i;
    for (auto sent = sentAhead.rbegin(); sent != sentAhead.rend(); ++sent) {
        if (sent->retrieve) {
            last = sent->number - 1;
            break;
        }
    }
    while (retrsAhead < kRetrWindow) {
        const int next = NextRetrieved(last, actions);
        if (next < 0)
            break;
        if (!SendAhead("RETR " + QByteArray::number(next + 1), next + 1, true))
            return false;
        last = next;
    }
    return true;
}

bool CPop3Maneger::Session::ReceiveListed(const std::vector<int>* actions)
{
    const bool keep = KeepOnServer();
    const bool deleteAfterReceive = job->options.deleteAfterReceive != 0;
    const int count = int(messages.size());
    bool ok = true;
    qint64 total = 0;
    int toReceive = 0;
    for (int i = 0; i < count; ++i) {
        if (ActionOf(messages, i, actions) == ListedAction::Receive) {
            ++toReceive;
            // Sizes come from the server: the sum stops at the largest number instead of wrapping.
            const qint64 size = std::max<qint64>(messages[size_t(i)].size, 0);
            total
                = size > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + size;
        }
    }
    if (progress)
        progress->SetTotals(total, toReceive, TheAccountManager().GetAccountName(job->accountIndex));
    if (toReceive > 1 && !AskPipelining())
        return false;
    for (int i = 0; i < count && ok; ++i) {
        Pop3Message& message = messages[size_t(i)];
        const int number = i + 1;
        const QByteArray numberText = QByteArray::number(number);
        switch (ActionOf(messages, i, actions)) {
        case ListedAction::Leave:
            continue;
        case ListedAction::Delete:
            // A deletion the user chose shows on the progress.
            if (actions != nullptr && progress) {
                progress->SetCurrent(i);
                progress->ShowDeleting();
            }
            ok = Command("DELE " + numberText);
            continue;
        case ListedAction::DeleteOld:
            ok = Command("DELE " + numberText);
            if (ok && !keep)
                deletedRecordedIds.append(message.id);
            continue;
        case ListedAction::Receive:
            break;
        }

        qsizetype length = 0;
        bool partial = false;
        if (!Retrieve(number, &length, &partial)) {
            ok = false;
            break;
        }
        QByteArrayView text = Data(length);
        if (partial) {
            // Only whole lines of what came are kept.
            const qsizetype lastLineEnd = text.lastIndexOf('\n');
            text = text.first(lastLineEnd + 1);
            // Stopped by the user: what came is kept as it is, but the message itself stays on
            // the server and unrecorded, so the whole of it comes next time.
            int flags = 0;
            if (StoreMessage(text, &flags)) {
                NoteStored(QString(), false);
                NoteNewMessage(text, flags);
            }
            stopped = true;
            break;
        }
        QString id = message.id;
        if (id.isEmpty())
            id = IdentityOfHead(text);
        // The next messages are asked for now, so that the server sends them while this one is
        // stored.
        if (pipelining && !TopUpRetrieves(i, actions)) {
            ok = false;
            break;
        }
        int flags = 0;
        if (!StoreMessage(text, &flags, id)) {
            ok = false;
            break;
        }
        const bool deleteIt = deleteAfterReceive ? !(flags & kStoreKeepOnServer)
                                                 : (flags & kStoreDeleteOnServer) && !(flags & kStoreKeepOnServer);
        // A delete account records what it deletes, so that a receive cut off before QUIT deletes
        // the message next time instead of storing it again.
        NoteStored(id, keep || deleteIt);
        NoteNewMessage(text, flags);
        if (deleteIt) {
            if (!keep)
                deletedRecordedIds.append(id);
            // Pipelined, its answer is read in its turn, behind the RETRs already out.
            if (pipelining ? !SendAhead("DELE " + numberText, number, false) : !Command("DELE " + numberText)) {
                ok = false;
                break;
            }
        }
        if (pendingIds.size() >= kBatchSize && !CommitStored()) {
            Fail(StoreFailedStringId);
            flushFailed = true;
            ok = false;
            break;
        }
    }
    return ok;
}

// The common tail: everything stored is on the disk and recorded before QUIT commits deletions.
bool CPop3Maneger::Session::FinishReceive(bool ok)
{
    if (!flushFailed && !CommitStored()) {
        Fail(StoreFailedStringId);
        flushFailed = true;
    }
    if (flushFailed) {
        // The server must not delete what the disk may not hold: no QUIT, the deletions lapse.
        return false;
    }
    if (Quit()) {
        if (!KeepOnServer())
            ForgetDeletedIds();
    } else {
        ok = false;
    }
    return ok && !stopped;
}

int CPop3Maneger::ReceiveAllMail(CComInfo* job, const QString& host, int port, const QString& user,
                                 const QString& password)
{
    Session session(*this, job, host, port, user, password);
    int count = 0;
    if (!session.OpenAndStat(&count))
        return 0;
    TheMailManager().SetAccountNewMailCount(job->accountIndex, 0);
    if (count == 0) {
        session.Status(kNoNewMail);
        const bool ok = session.Quit();
        session.End(ok);
        return ok ? 1 : 0;
    }
    // At most kMaxListedMessages take part in one session; the rest wait on the server for the
    // next one, after this one's deletions made room.
    session.messages.assign(size_t(std::min(count, kMaxListedMessages)), Pop3Message{});
    session.serverCount = count;
    if (!session.RecoverJournal()) {
        session.Fail(StoreFailedStringId);
        session.End(false);
        return 0;
    }
    if (!session.FindNewMessages(session.NeedIdentities())) {
        session.End(false);
        return 0;
    }
    session.FilterMessages(nullptr);
    bool ok = !session.desynchronised && session.ReceiveListed(nullptr);
    ok = session.FinishReceive(ok);
    if (session.storedCount == 0 && ok)
        session.Status(kNoNewMail);
    TheMailManager().SetAccountNewMailCount(job->accountIndex, session.storedCount);
    session.End(ok);
    return ok ? 1 : 0;
}

// ---- Select-and-receive ----

int CPop3Maneger::FetchServerList(CComInfo* job, const QString& host, int port, const QString& user,
                                  const QString& password, const QString& folder, CRecvProgress* listProgress)
{
    // Only the client that holds a selection can list for one.
    if (!HasSelection())
        return 0;
    ClearSelection();
    selectionIds_.clear();
    Session session(*this, job, host, port, user, password);
    int count = 0;
    if (!session.OpenAndStat(&count))
        return 0;
    if (count == 0) {
        session.Status(kNoNewMail);
        const bool ok = session.Quit();
        session.End(ok);
        return ok ? 1 : 0;
    }
    TheMailManager().NoteNewMailArrived(job);
    const int listed = std::min(count, kMaxListedMessages);
    session.messages.assign(size_t(listed), Pop3Message{});
    session.serverCount = count;
    bool ok = session.ListSizes();
    if (ok && !session.ListUidls() && !session.uidlRefused)
        ok = false;
    selectionIds_.assign(size_t(listed), QString());
    int done = 0;
    for (int i = 0; ok && i < listed; ++i) {
        selection_[size_t(i)].size = int(std::min<qint64>(session.messages[size_t(i)].size, INT_MAX));
        selection_[size_t(i)].action = kActionNone;
        if (listProgress != nullptr)
            listProgress->SetCurrent(i);
        qsizetype length = 0;
        if (!session.Top(i + 1, job->options.selectiveReceiveLines, &length)) {
            ok = false;
            break;
        }
        const QByteArrayView head = session.Data(length);
        QString id = session.messages[size_t(i)].id;
        if (id.isEmpty())
            id = Session::IdentityOfHead(head);
        selectionIds_[size_t(i)] = id;
        const QByteArray text = "X-Korvi-Uidl: " + id.toLatin1() + "\r\n" + head.toByteArray();
        if (!TheMailManager().StoreReceivedMessage(job, text, folder, 0, nullptr, nullptr, true, false)) {
            session.FailStore();
            ok = false;
            break;
        }
        ++done;
        if (CommunicatingFlag == 0)
            break;  // stopped: what was read is listed
    }
    selectionCount_ = done;
    // The connection stays for the chosen receive; a stopped or failed listing closes it.
    const bool keep = ok && done > 0 && CommunicatingFlag != 0;
    if (!keep)
        session.Quit();
    session.End(ok, keep);
    return ok ? 1 : 0;
}

void CPop3Maneger::TakeKeptConnection(Session& session)
{
    session.ownedSocket = std::move(keptSocket_);
    session.socket = session.ownedSocket.get();
}

void CPop3Maneger::ResumeOnKeptConnection(Session& session, int chosen, std::vector<int>* actions)
{
    TakeKeptConnection(session);
    if (receiveBuffer_.isEmpty())
        receiveBuffer_.resize(qsizetype(std::max(Pop3RcvBufferKb, 4)) * 1024 + 1);
    BeginBusy();
    session.busy = true;
    session.connected = true;
    session.progress = std::make_unique<CRecvProgress>(session.job->accountIndex);
    actions->resize(size_t(chosen));
    session.messages.assign(size_t(chosen), Pop3Message{});
    for (int i = 0; i < chosen; ++i) {
        (*actions)[size_t(i)] = selection_[size_t(i)].action;
        session.messages[size_t(i)].size = selection_[size_t(i)].size;
        if (size_t(i) < selectionIds_.size())
            session.messages[size_t(i)].id = selectionIds_[size_t(i)];
    }
}

bool CPop3Maneger::MatchChosenByIdentity(Session& session, const QStringList& chosenUidls, int chosen, int count,
                                         std::vector<int>* actions)
{
    const int listed = std::min(count, kMaxListedMessages);
    session.messages.assign(size_t(listed), Pop3Message{});
    session.serverCount = count;
    bool ok = true;
    if (!session.ListUidls()) {
        if (!session.uidlRefused || !session.ComputeIdentitiesWithTop())
            ok = false;
    }
    actions->assign(size_t(listed), kActionNone);
    QHash<QString, int> chosenIndex;
    for (int i = 0; i < std::min<int>(chosen, int(chosenUidls.size())); ++i)
        chosenIndex.insert(chosenUidls.at(i), i);
    for (int j = 0; ok && j < listed; ++j) {
        const auto found = chosenIndex.constFind(session.messages[size_t(j)].id);
        if (found != chosenIndex.constEnd() && !session.messages[size_t(j)].id.isEmpty())
            (*actions)[size_t(j)] = selection_[size_t(*found)].action;
    }
    return ok;
}

int CPop3Maneger::ReceiveChosenMail(CComInfo* job, const QStringList* chosenUidls, const QString& host, int port,
                                    const QString& user, const QString& password)
{
    const int chosen = selectionCount_;
    if (chosen == 0) {
        keptSocket_.reset();
        return 1;
    }
    bool anyAction = false;
    for (int i = 0; i < chosen; ++i)
        anyAction = anyAction || selection_[size_t(i)].action != kActionNone;

    Session session(*this, job, host, port, user, password);
    std::vector<int> actions;
    bool ok = true;
    if (chosenUidls == nullptr) {
        // On the connection the listing kept: entry i is message i + 1.
        if (!anyAction || !keptSocket_) {
            if (keptSocket_ && !anyAction) {
                TakeKeptConnection(session);
                session.Quit();
                session.ownedSocket.reset();
            }
            ClearSelection();
            return anyAction ? 0 : 1;
        }
        ResumeOnKeptConnection(session, chosen, &actions);
    } else {
        keptSocket_.reset();
        if (!anyAction) {
            ClearSelection();
            return 1;
        }
        if (!session.Open(session.ConnectingText())) {
            session.End(false);
            ClearSelection();
            return 0;
        }
    }
    session.Status(StringTableText(PreparingReceiveStringId));
    int count = 0;
    qint64 size = 0;
    ok = session.Stat(&count, &size);
    if (ok && chosenUidls != nullptr) {
        // A new connection: match the server's messages to the chosen entries by identity.
        ok = MatchChosenByIdentity(session, *chosenUidls, chosen, count, &actions);
    } else if (ok) {
        // Messages the server no longer has are not asked for.
        if (int(actions.size()) > count) {
            actions.resize(size_t(count));
            session.messages.resize(size_t(count));
        }
    }
    if (ok)
        ok = session.ReceiveListed(&actions);
    ok = session.FinishReceive(ok);
    TheMailManager().SetAccountNewMailCount(job->accountIndex, session.storedCount);
    session.End(ok);
    ClearSelection();
    selectionIds_.clear();
    return ok ? 1 : 0;
}
