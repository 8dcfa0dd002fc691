#include "rules/sorting/store_rules_step.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "mail/account_flags.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"
#include "rules/reject/spam_manager.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

#include <algorithm>

namespace {

// The store kinds: messages stored outside a job, the program's own messages, incoming mail.
constexpr int kStoreKindNoJob = 0;
constexpr int kStoreKindOwn = 1;

// The flags a receiver acts on: keep on the server, delete there, do not count as new.
constexpr int kServerFlags = DistActionLeaveOnServer | DistActionDeleteOnServer | DistActionNoNewMailIcon;

DistResult ApplySet(CDistManeger& store, int set, int headerMask, QStringView text)
{
    // The matcher takes the message as a string of its own: a store without rules copies nothing.
    if (store.count == 0)
        return DistResult();
    return store.ApplyDistRules(set, text.toString(), headerMask);
}

// The rules' result in the store's decision: the folder when the rules move, the mark when they
// give one, read for the mark-read action.
void TakeResult(const DistResult& result, StoreDecision* decision)
{
    if (!result.folder.isEmpty())
        decision->folder = result.folder;
    if (result.mark != 0)
        decision->mark = result.mark;
    if (result.actionFlags & DistActionMarkRead)
        decision->seen = 1;
    decision->ruleHit = result.ruleHit;
    if (result.sound != 0)
        PlayEventSoundOnce(result.sound - 1);
}

// ---- Spam list

// The account kinds the spam list covers: mail accounts other than IMAP4 always, IMAP4 accounts
// with AntiSpamEx 1 or more, news and web-board accounts with 2 or more.
bool SpamListCoversAccount(const CComInfo* job)
{
    const CAccountManeger& accounts = TheAccountManager();
    if (accounts.HasAccountFlag(job->accountIndex, kFlagNews | kFlagWebBoard))
        return AntiSpamEx >= 2;
    if (accounts.HasAccountFlag(job->accountIndex, kFlagImap4))
        return AntiSpamEx >= 1;
    return true;
}

void MoveSpamToTrash(const StoreRulesRequest& request, JobDistStore& store, StoreDecision* decision)
{
    CComInfo* job = request.job;
    CSpamManager& spam = TheSpamManager();
    if (job->trashFolder.isEmpty() || !SpamListCoversAccount(job) || !spam.IsCheckOn(job) || !spam.IsSpam(request.text))
        return;
    decision->folder = job->trashFolder;
    if (SpamDelFromServ != 0)
        store.spamFlags = DistActionDeleteOnServer;
}

// ---- End of the spam list

// Simple sorting, asked when the rules and the spam list left the message where it was bound.
// An IMAP4 account's inbox mirrors the server's and keeps its mail.
void ApplySimpleSorting(const StoreRulesRequest& request, JobDistStore& store, StoreDecision* decision)
{
    // The decision starts at the folder the message is bound for; a rule or the spam list that
    // chose another folder wins, and an address that matches no folder leaves it there.
    if (decision->folder != request.defaultFolder || !store.simpleSorting
        || TheAccountManager().HasAccountFlag(request.job->accountIndex, kFlagImap4))
        return;
    if (QString target = store.simpleSorting->ApplyToMessage(request.text); !target.isEmpty())
        decision->folder = std::move(target);
}

}  // namespace

JobDistStore::JobDistStore(const QByteArray& section)
{
    rules.ClearRules();
    // A section that does not measure leaves the store empty: the job sorts nothing.
    if (CDistManeger::MeasureSection(section) > 0)
        rules.ReadRules(section);
    for (int set = DistSetReceive; set <= DistSetLocal; ++set)
        headerMasks[size_t(set)] = rules.GetNeededHeaderMask(set);
}

JobDistStore& JobDistStoreOf(CComInfo* job)
{
    if (!job->ruleStore) {
        auto store = std::make_unique<JobDistStore>(job->ruleBlocks.sortingRules);
        // ---- Server filter: a section that does not measure leaves the filter at its defaults,
        // which never run, so every message is received.
        if (CWallRuleSet::MeasureSection(job->ruleBlocks.serverFilter) > 0)
            store->wall.ruleSet.Read(job->ruleBlocks.serverFilter);
        store->wallHeaderMask = store->wall.ruleSet.GetNeededHeaderMask();
        // ---- end Server filter
        store->simpleSorting = SimpleSortingSnapshot();
        job->ruleStore = std::move(store);
    }
    return static_cast<JobDistStore&>(*job->ruleStore);
}

// ---- The store's rules step

void SortingRulesStep::DescribeJob(const CComInfo* job, FolderStoreJob* view)
{
    view->accountIndex = job->accountIndex;
    view->sentFolder = job->sentFolder;
    view->waitingFolder = job->outboxFolder;
    view->draftsFolder = job->draftsFolder;
    view->receiveTime = job->receiveTime;
    // The IMAP client keeps the server's key of the message it downloads in the job: its UID (with
    // the mailbox's UIDVALIDITY) and its size on the server. The list finds the message on the
    // server by it.
    view->imapKeyText = job->imapSessionText1;
    view->imapKeyNumber = quint32(std::max(job->imapSessionWords[0], 0));
}

int SortingRulesStep::ReceiveCharsetOfJob(const CComInfo* job)
{
    if (job != nullptr)
        return job->options.receiveCharset;
    // Without a job the current account's setting, which only the interface thread may read.
    return IsMainUiThread() ? DefaultAccountOptions.receiveCharset : -1;
}

bool SortingRulesStep::IsCurrentWaitingFolder(const QString& folder)
{
    return !folder.isEmpty() && folder == CurrentFolderSet.waiting;
}

bool SortingRulesStep::IsWebBoardJob(const CComInfo* job)
{
    return job != nullptr && TheAccountManager().HasAccountFlag(job->accountIndex, kFlagWebBoard);
}

void SortingRulesStep::NoteNewMail(CComInfo* job)
{
    TheAccountManager().SetAccountHasNewMail(job != nullptr ? job->accountIndex : CurrentAccountIndex);
    if (job != nullptr && job->options.newMailSound != 0)
        PlayEventSoundOnce(job->options.newMailSound - 1);
}

void SortingRulesStep::ApplyRules(const StoreRulesRequest& request, StoreDecision* decision)
{
    CComInfo* job = request.job;
    if (request.storeKind == kStoreKindNoJob) {
        // A message stored outside a job into the current account's inbox while a server is
        // talked to: the global rules, which live on the interface thread.
        if (!IsMainUiThread() || CommunicatingFlag == 0 || DefaultAccountOptions.sortReceived == 0
            || request.defaultFolder.isEmpty() || request.defaultFolder != CurrentFolderSet.inbox)
            return;
        CDistManeger& store = GlobalDistManeger();
        TakeResult(ApplySet(store, DistSetReceive, store.GetNeededHeaderMask(DistSetReceive), request.text), decision);
        return;
    }
    if (job == nullptr)
        return;
    if (request.storeKind == kStoreKindOwn) {
        // A copy of a message just sent, by the rules when the account sorts what it sends, then by
        // simple sorting; drafts and waiting messages are the program's own too and stay put.
        if (request.defaultFolder != job->sentFolder)
            return;
        JobDistStore& store = JobDistStoreOf(job);
        store.lastResult = DistResult();
        if (TheAccountManager().HasAccountFlag(job->accountIndex, kFlagSortSent)) {
            store.lastResult = ApplySet(store.rules, DistSetSend, store.headerMasks[DistSetSend], request.text);
            TakeResult(store.lastResult, decision);
        }
        if (EnSmdistSend != 0)
            ApplySimpleSorting(request, store, decision);
        return;
    }
    // Incoming mail bound for the job account's inbox, while its sorting switch is on and the
    // receive talks to its server.
    JobDistStore& store = JobDistStoreOf(job);
    store.lastResult = DistResult();
    store.spamFlags = 0;
    if (job->options.sortReceived != 0 && CommunicatingFlag != 0 && request.defaultFolder == job->inboxFolder) {
        store.lastResult = ApplySet(store.rules, DistSetReceive, store.headerMasks[DistSetReceive], request.text);
        TakeResult(store.lastResult, decision);
    }
    // ---- Spam list: received mail that no sorting rule moved goes to the trash when it is spam.
    if (request.defaultFolder == job->inboxFolder && store.lastResult.folder.isEmpty())
        MoveSpamToTrash(request, store, decision);
    // ---- End of the spam list
    if (request.defaultFolder == job->inboxFolder && EnSmdistRecv != 0)
        ApplySimpleSorting(request, store, decision);
}

void SortingRulesStep::FinishIncomingTarget(const StoreRulesRequest&, StoreDecision*)
{
    // The newsgroup's read state, the IMAP flags and the IMAP folder mapping belong to the news
    // and IMAP clients, which are not built yet; POP3 mail needs nothing here.
}

// ---- Server filter

namespace {

// The job's filter. The job's store is its own cache, filled on the job's thread the first time
// a question is asked, so a const job may fill it.
const CWallManeger* WallOf(const CComInfo* job)
{
    return job != nullptr ? &JobDistStoreOf(const_cast<CComInfo*>(job)).wall : nullptr;
}

}  // namespace

bool SortingServerFilter::IsActiveNow(const CComInfo* job)
{
    const CWallManeger* wall = WallOf(job);
    return wall != nullptr && wall->ruleSet.IsActiveNow();
}

bool SortingServerFilter::HasSizeRule(const CComInfo* job)
{
    const CWallManeger* wall = WallOf(job);
    return wall != nullptr && wall->ruleSet.HasSizeRule();
}

int SortingServerFilter::SizeLimitKb(const CComInfo* job)
{
    const CWallManeger* wall = WallOf(job);
    return wall != nullptr ? std::max(wall->ruleSet.minimumSizeKb, 0) : 0;
}

bool SortingServerFilter::AllowsRejectCheck(const CComInfo* job)
{
    const CWallManeger* wall = WallOf(job);
    return wall != nullptr && wall->ruleSet.IsScheduledNow();
}

int SortingServerFilter::FilterServerHeaders(CComInfo* job, QByteArrayView header, qint64 size, QString* logText)
{
    if (job == nullptr)
        return WallReceive;
    const JobDistStore& store = JobDistStoreOf(job);
    // A size the receiver does not know (below 0) is 0 to the filter: no size rule matches it.
    return store.wall.FilterServerHeaders(header, std::max<qint64>(size, 0), store.wallHeaderMask, logText,
                                          job->options.receiveCharset);
}

void SortingServerFilter::AppendDeletedToLog(CComInfo* job, const QString& text)
{
    if (job != nullptr)
        JobDistStoreOf(job).wall.AppendDeletedToLog(text);
}

// ---- end Server filter

// ---- The receivers' server flags

int SortingServerFilter::StoreFlagsOfRule(CComInfo* job, int ruleHit)
{
    if (job == nullptr || !job->ruleStore)
        return 0;
    const JobDistStore& store = static_cast<const JobDistStore&>(*job->ruleStore);
    if (store.spamFlags != 0)
        return store.spamFlags;  // spam is stored by no rule
    if (ruleHit == 0)
        return 0;
    const DistResult& last = store.lastResult;
    // In through mode every matching rule added its flags; the decision holds them all.
    return last.ruleHit == ruleHit ? last.actionFlags & kServerFlags : 0;
}

// ---- Reject list

bool SortingServerFilter::RejectListHasEntries()
{
    return TheRejectManager().list.InUse();
}

bool SortingServerFilter::RejectServerMessage(QByteArrayView header, QString* logText)
{
    CRejectManager& reject = TheRejectManager();
    if (!reject.list.InUse() || header.isEmpty())
        return false;
    return reject.FilterServerMessages(TheMailManager().DecodeHeaderPartA(header), logText);
}

void SortingServerFilter::AppendToRejectLog(const QString& text)
{
    if (!text.isEmpty())
        TheRejectManager().AppendToLog(text);
}

// ---- End of the reject list

// ---- The global store and the current account's file

void GlobalRuleStoreSync::RulesLoaded(const AccountRuleBlocks& blocks)
{
    CDistManeger& store = GlobalDistManeger();
    store.ClearRules();
    loaded_ = CDistManeger::MeasureSection(blocks.sortingRules) > 0;
    if (loaded_)
        store.ReadRules(blocks.sortingRules);
    CWallRuleSet& filter = GlobalWallRuleSet();
    filter.SetDefaults();
    filterLoaded_ = CWallRuleSet::MeasureSection(blocks.serverFilter) > 0;
    if (filterLoaded_)
        filter.Read(blocks.serverFilter);
}

void GlobalRuleStoreSync::RulesSaving(AccountRuleBlocks* blocks)
{
    if (loaded_)
        blocks->sortingRules = GlobalDistManeger().WriteRules();
    if (filterLoaded_)
        blocks->serverFilter = GlobalWallRuleSet().Write();
}

void GlobalRuleStoreSync::MarkEdited()
{
    loaded_ = true;
    filterLoaded_ = true;
}

CWallRuleSet& GlobalWallRuleSet()
{
    static CWallRuleSet filter = [] {
        CWallRuleSet set;
        set.SetDefaults();
        return set;
    }();
    return filter;
}

GlobalRuleStoreSync& TheGlobalRuleStoreSync()
{
    static GlobalRuleStoreSync sync;
    return sync;
}

void InstallSortingRules()
{
    static SortingRulesStep step;
    static SortingServerFilter filter;
    GlobalRuleStoreSync& sync = TheGlobalRuleStoreSync();
    SetStoreRulesStep(&step);
    SetServerFilterServices(&filter);
    SetCurrentAccountRuleStore(&sync);
    InstallRuleBlockMeasure();
    sync.RulesLoaded(DefaultAccountRules);
}
