#pragma once
// The sorting rules where messages are stored: the store's rules step (which folder, mark and
// seen state a received or own message gets), the rules' answer to the receivers about the
// server (keep, delete, not new), and the global store kept in step with the current account's
// settings file.
//
// A job sorts with a store of its own, made from the job's copy of the account's rules on the
// job's thread the first time the job stores a message; only the interface thread uses the
// global store.

#include "mail/store_received.h"
#include "rules/filter/wall_maneger.h"
#include "rules/sorting/dist_maneger.h"
#include "rules/sorting/sm_dist_manager.h"
#include "transport/account_file.h"
#include "transport/com_info.h"
#include "transport/server_filter.h"

// What the rules keep for one job: its rules and what they decided for the message it stored
// last (the receiver asks for the server flags of that decision right after the store).
class JobDistStore final : public JobRuleStore {
public:
    explicit JobDistStore(const QByteArray& section);

    CDistManeger rules;
    // The needed-header mask of each rule set, computed once: the rules do not change while the
    // job runs.
    std::array<int, 3> headerMasks{};
    DistResult lastResult;
    // The server flags the spam list gave the message stored last (0 when it was not spam).
    int spamFlags = 0;

    // ---- Server filter: the job's own filter, from its copy of the account's filter section.
    CWallManeger wall;
    int wallHeaderMask = 0;
    // ---- end Server filter
    // The simple-sorting list as published when the job first stored; null: none loaded.
    std::shared_ptr<const CSmDistManager> simpleSorting;
};

// The job's store, made from job->ruleBlocks.sortingRules and serverFilter on first use.
JobDistStore& JobDistStoreOf(CComInfo* job);

class SortingRulesStep final : public StoreRulesStep {
public:
    void DescribeJob(const CComInfo* job, FolderStoreJob* view) override;
    int ReceiveCharsetOfJob(const CComInfo* job) override;
    bool IsCurrentWaitingFolder(const QString& folder) override;
    bool IsWebBoardJob(const CComInfo* job) override;
    void NoteNewMail(CComInfo* job) override;
    void ApplyRules(const StoreRulesRequest& request, StoreDecision* decision) override;
    void FinishIncomingTarget(const StoreRulesRequest& request, StoreDecision* decision) override;
};

// The rules' part of the receivers' server services: the job's server filter, the reject list
// and the server flags of the sorting rules and the spam list.
class SortingServerFilter final : public ServerFilterServices {
public:
    // ---- Server filter: without a job every answer is the neutral one.
    bool IsActiveNow(const CComInfo* job) override;
    bool HasSizeRule(const CComInfo* job) override;
    int SizeLimitKb(const CComInfo* job) override;
    bool AllowsRejectCheck(const CComInfo* job) override;
    int FilterServerHeaders(CComInfo* job, QByteArrayView header, qint64 size, QString* logText) override;
    void AppendDeletedToLog(CComInfo* job, const QString& text) override;
    // ---- end Server filter
    bool RejectListHasEntries() override;
    bool RejectServerMessage(QByteArrayView header, QString* logText) override;
    void AppendToRejectLog(const QString& text) override;
    int StoreFlagsOfRule(CComInfo* job, int ruleHit) override;
};

// Reads the global store from the current account's blocks when its settings file is loaded and
// writes it back before the file is saved. Nothing is written back until a load filled it: an
// empty store must never replace rules it did not read.
class GlobalRuleStoreSync final : public CurrentAccountRuleStore {
public:
    void RulesLoaded(const AccountRuleBlocks& blocks) override;
    void RulesSaving(AccountRuleBlocks* blocks) override;
    // The settings pages replaced the rules as a whole: they are written back even when the
    // file held none.
    void MarkEdited();

private:
    bool loaded_ = false;
    bool filterLoaded_ = false;
};

GlobalRuleStoreSync& TheGlobalRuleStoreSync();
// The current account's server filter, beside GlobalDistManeger(): read with the account file,
// written back before it is saved, edited by the filter page; interface thread only. The jobs
// keep filtering with their own copies.
CWallRuleSet& GlobalWallRuleSet();

// Installs the three and the account file's measure of the rule section for the whole process
// (again on a second call), and fills the global store from the current account's blocks as they
// are now.
void InstallSortingRules();
