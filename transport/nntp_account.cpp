// The news client's account-wide operations: receiving the subscribed groups of an account,
// listing their headers for selective reception, fetching chosen articles and the pending bodies
// of marked ones. Each opens and closes its own connection.
//
// The subscribed list is published in the account's NewsReceiveState while a receive runs, so
// that the interface side can mark a group meanwhile; at the end it is written back with the next
// article numbers reached, after a failure too, but never when it could not be read: a list
// written from nothing would lose every subscription.

#include "transport/nntp_client.h"

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "transport/com_info.h"
#include "transport/news_lists.h"
#include "transport/transfer_progress.h"

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString kReceiveDone = u"受信完了"_s;
const QString kNoNewArticles = u"新着メッセージはありません"_s;
const QString kReceivingBodies = u"本文を受信中..."_s;

void ShowStatus(const CComInfo* job, const QString& text)
{
    ShowStatusMessage(text, 0, job->accountIndex);
}

// The list with one ',' behind it, so that every entry ends in one.
QString AuthorListForReceive(const QString& list)
{
    return list.isEmpty() ? QString() : list + u',';
}

// A group name goes into a command line: one with blanks, line ends or control characters would
// change the command.
bool IsSafeGroupName(const QString& group)
{
    for (const QChar c : group) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return !group.isEmpty();
}

// The subscribed list of the account, read for one receive or listing.
struct SubscribedList {
    std::unique_ptr<NewsgroupRecords> records = std::make_unique<NewsgroupRecords>();
    int count = 0;  // -1: the file is there and could not be read

    NewsgroupRecord* data() { return records->data(); }
    NewsgroupRecord& operator[](int i) { return (*records)[size_t(i)]; }
};

// The account's news record and subscribed list for a receive or a listing: 1 to go on; 0 when
// there is nothing to receive (a beep when no group is subscribed); -1 when the account or its
// list cannot be used (with a beep).
int PrepareAccount(const CComInfo* job, SubscribedList& list, const AccountNewsRecord** newsRecord)
{
    CAccountManeger& accounts = TheAccountManager();
    *newsRecord = accounts.NewsRecord(job->accountIndex);
    if (*newsRecord == nullptr || !accounts.IsAccountUsed(job->accountIndex)) {
        NntpFrame().Beep();
        return -1;
    }
    list.count = TheNewsManager().ReadNewsgroupList(job->accountIndex, list.data());
    if (list.count < 0) {
        NntpFrame().Beep();
        return -1;
    }
    if (list.count == 0)
        return 0;
    if (!AnyGroupSubscribed(list.count, list.data())) {
        NntpFrame().Beep();
        return 0;
    }
    return 1;
}

// The records published in the account's NewsReceiveState for as long as it lives; at its end
// they are written back when anyone changed them, and the state is cleared.
class PublishedList {
public:
    PublishedList(int account, SubscribedList& list, bool writeBack)
        : account_(account), list_(list), writeBack_(writeBack), state_(TheNewsManager().ReceiveState(account))
    {
        CCriticSec lock(NewsgroupListLock);
        state_.records = list_.data();
        state_.count = list_.count;
        state_.listChanged = false;
    }
    ~PublishedList()
    {
        state_.watchAuthors.clear();
        state_.ignoreAuthors.clear();
        state_.headersOnly = false;
        {
            CCriticSec lock(NewsgroupListLock);
            if (writeBack_ && (changed_ || state_.listChanged))
                TheNewsManager().WriteNewsgroupList(account_, list_.data(), list_.count);
            state_.records = nullptr;
            state_.count = 0;
            state_.listChanged = false;
        }
        state_.forcedHeadersOnly = false;
    }
    PublishedList(const PublishedList&) = delete;
    PublishedList& operator=(const PublishedList&) = delete;

    NewsReceiveState& State() { return state_; }
    // The record's next article number, as another thread may look at the records meanwhile.
    void SetNext(int index, ArticleNumber next)
    {
        CCriticSec lock(NewsgroupListLock);
        list_[index].nextArticle = next;
        changed_ = true;
    }
    // The interface side may mark a group meanwhile.
    bool HasFlag(int index, quint32 mask)
    {
        CCriticSec lock(NewsgroupListLock);
        return HasGroupFlag(list_.data(), index, mask);
    }
    bool IsDue(int index)
    {
        CCriticSec lock(NewsgroupListLock);
        return TheNewsManager().IsGroupDueThisRound(list_.data(), index);
    }
    void ClearFlag(int index, quint32 mask)
    {
        CCriticSec lock(NewsgroupListLock);
        SetGroupFlag(list_.data(), index, mask, false);
        changed_ = true;
    }
    void TakeAuthors(const NewsgroupRecord& record)
    {
        state_.watchAuthors = AuthorListForReceive(record.watchAuthors);
        state_.ignoreAuthors = AuthorListForReceive(record.ignoreAuthors);
    }

private:
    int account_;
    SubscribedList& list_;
    bool writeBack_;
    NewsReceiveState& state_;
    bool changed_ = false;
};

}  // namespace

int CNntpManeger::ReceiveMarkedBodies(GroupRun& run)
{
    QStringList ids;
    std::vector<int> recordNumbers;
    if (NewsViews().CollectPendingBodies(run.job->accountIndex, run.folder, &ids, &recordNumbers) <= 0 || ids.isEmpty())
        return 1;
    ShowStatus(run.job, kReceivingBodies);
    std::vector<int> stored;
    return ReceiveBodiesByMessageId(run, ids, &stored, 1, &recordNumbers, 0);
}

int CNntpManeger::ReceiveNewsAccount(CComInfo* job, const QString& group)
{
    if (job == nullptr)
        return 0;
    const int account = job->accountIndex;
    CAccountManeger& accounts = TheAccountManager();
    SubscribedList list;
    const AccountNewsRecord* newsRecord = nullptr;
    const int prepared = PrepareAccount(job, list, &newsRecord);
    if (prepared <= 0) {
        if (account >= 0 && account < kMaxAccounts)
            TheNewsManager().ReceiveState(account).forcedHeadersOnly = false;
        return prepared == 0 ? 1 : 0;
    }

    CNewsProgress progress(0, account, accounts.GetAccountName(account));
    int postingAllowed = 0;
    if (!OpenSession(job, newsRecord->newsServer, newsRecord->nntpPort, &progress, &postingAllowed)) {
        TheNewsManager().ReceiveState(account).forcedHeadersOnly = false;
        return 0;
    }

    bool ok = true;
    int total = 0;
    std::set<QString> storedFolders;
    {
        PublishedList published(account, list, true);
        NewsReceiveState& state = published.State();
        for (int i = 0; i < list.count; ++i) {
            const NewsgroupRecord& record = list[i];
            if (!published.HasFlag(i, kGroupSubscribed))
                continue;
            if (!group.isEmpty() && record.name != group)
                continue;
            if (!published.IsDue(i))
                continue;
            GroupRun run;
            run.job = job;
            run.progress = &progress;
            run.group = record.name;
            run.folder = NewsViews().MakeNewsGroupFolderPath(account, record.name);
            run.next = record.nextArticle;
            // A group that has no folder, or whose name cannot go into a command, is passed by.
            if (run.folder.isEmpty() || !IsSafeGroupName(record.name))
                continue;
            published.TakeAuthors(record);
            const bool headersOnly = published.HasFlag(i, kGroupHeadersOnly);
            state.headersOnly = headersOnly;
            bool groupOk = false;
            if (headersOnly || state.forcedHeadersOnly) {
                groupOk = ReceiveGroupHeaders(run) != 0;
                if (!groupOk && run.overviewUnsupported) {
                    run.next = record.nextArticle;
                    groupOk = WalkGroupHeaders(run) != 0;
                }
            } else {
                groupOk = ReceiveGroupArticles(run) != 0;
            }
            state.headersOnly = false;
            if (run.stored > 0)
                storedFolders.insert(run.folder);
            if (run.next != record.nextArticle)
                published.SetNext(i, run.next);
            if (!groupOk) {
                ok = false;
                break;
            }
            total += run.stored;
            if (EnThreadProperty && GetBodyOfThpHeaderWatched && published.HasFlag(i, kGroupBodiesPending)) {
                run.stored = 0;
                if (ReceiveMarkedBodies(run)) {
                    published.ClearFlag(i, kGroupBodiesPending);
                    if (run.stored > 0)
                        storedFolders.insert(run.folder);
                }
            }
        }

        CMailManeger& manager = TheMailManager();
        if (!ok) {
            ReportError(ReceiveErrorStringId);
        } else if (total > 0) {
            ShowStatus(job, kReceiveDone);
            manager.NoteNewMailArrived(job);
            if (!TRPopupPassNews)
                manager.SetAccountNewMailCount(account, total);
        } else {
            ShowStatus(job, kNoNewArticles);
        }
        CloseSession(job);
        // What was stored is on the disk before the list says it was received.
        for (const QString& folder : storedFolders)
            manager.FlushFolderFiles(folder);
    }
    return ok ? 1 : 0;
}

int CNntpManeger::ListHeadersForSelection(CComInfo* job, const QString& folder, const QString& group, int* count)
{
    if (count != nullptr)
        *count = 0;
    if (job == nullptr)
        return 0;
    const int account = job->accountIndex;
    CAccountManeger& accounts = TheAccountManager();
    SubscribedList list;
    const AccountNewsRecord* newsRecord = nullptr;
    const int prepared = PrepareAccount(job, list, &newsRecord);
    if (prepared <= 0)
        return prepared == 0 ? 1 : 0;

    CNewsProgress progress(0, account, accounts.GetAccountName(account));
    int postingAllowed = 0;
    if (!OpenSession(job, newsRecord->newsServer, newsRecord->nntpPort, &progress, &postingAllowed))
        return 0;

    bool ok = true;
    int listed = 0;
    {
        PublishedList published(account, list, false);
        for (int i = 0; i < list.count; ++i) {
            const NewsgroupRecord& record = list[i];
            if (!published.HasFlag(i, kGroupSubscribed) || (!group.isEmpty() && record.name != group)
                || !IsSafeGroupName(record.name))
                continue;
            published.TakeAuthors(record);
            GroupRun run;
            run.job = job;
            run.progress = &progress;
            run.group = record.name;
            run.folder = folder;
            bool groupOk = ListGroupHeaders(run) != 0;
            if (!groupOk && run.overviewUnsupported)
                groupOk = WalkGroupHeadersForSelection(run) != 0;
            listed += run.stored;
            if (!groupOk) {
                ok = false;
                break;
            }
        }
        if (!ok)
            ReportError(ReceiveErrorStringId);
        else
            ShowStatus(job, listed > 0 ? kReceiveDone : kNoNewArticles);
        CloseSession(job);
        if (listed > 0)
            TheMailManager().FlushFolderFiles(folder);
    }
    if (count != nullptr)
        *count = listed;
    return ok ? 1 : 0;
}

int CNntpManeger::ReceiveArticleBodies(CComInfo* job, const QString& group, const QStringList& ids,
                                       std::vector<int>* stored, int mode, const std::vector<int>* recordNumbers,
                                       int value)
{
    if (stored != nullptr)
        stored->assign(size_t(ids.size()), 0);
    if (ids.size() < 1 || ids.size() > kNntpMaxBodyIds) {
        NntpFrame().Beep();
        return 0;
    }
    if (job == nullptr || !IsSafeGroupName(group)
        || (mode == 1 && (recordNumbers == nullptr || recordNumbers->size() < size_t(ids.size()))))
        return 0;
    const int account = job->accountIndex;
    CAccountManeger& accounts = TheAccountManager();
    const AccountNewsRecord* newsRecord = accounts.NewsRecord(account);
    const QString folder = NewsViews().MakeNewsGroupFolderPath(account, group);
    if (newsRecord == nullptr || !accounts.IsAccountUsed(account) || folder.isEmpty()) {
        NntpFrame().Beep();
        return 0;
    }
    CNewsProgress progress(0, account, accounts.GetAccountName(account));
    int postingAllowed = 0;
    if (!OpenSession(job, newsRecord->newsServer, newsRecord->nntpPort, &progress, &postingAllowed))
        return 0;
    GroupRun run;
    run.job = job;
    run.progress = &progress;
    run.group = group;
    run.folder = folder;
    std::vector<int> flags;
    const bool ok = ReceiveBodiesByMessageId(run, ids, &flags, mode, recordNumbers, value) != 0;
    if (!ok)
        ReportError(ReceiveErrorStringId);
    else
        ShowStatus(job, run.stored > 0 ? kReceiveDone : kNoNewArticles);
    CloseSession(job);
    if (run.stored > 0)
        TheMailManager().FlushFolderFiles(folder);
    if (stored != nullptr)
        *stored = flags;
    return run.stored;
}
