// Eight receive jobs at once, each on a thread of its own against the same Dovecot, each account
// with rules of its own: every job sorts with its own copy of its account's rules, never with
// another job's nor with the global rules. Run under ThreadSanitizer it must be clean.
#include "rules/sorting/store_rules_step.h"

#include "foundation/scope_guards.h"
#include "mail/store_received.h"
#include "receive_rules_account.h"
#include "support/dovecot_environment.h"
#include "support/modal_recorder.h"
#include "transport/pop3_client.h"
#include "transport/server_filter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;
using namespace receive_rules;

namespace {

constexpr int kJobs = 8;
const QString kPassword = u"Heiretsu-5x8"_s;

// The subject word of fixture n + 1: account k's rule moves fixture k % 6 + 1.
const std::array<QString, 6> kSubjectWords
    = {u"議事録"_s, u"請求書"_s, u"newsletter"_s, u"Server Copy"_s, u"Lunch"_s, u"Ticket"_s};

class ReceiveJobsThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRun(nullptr))
            GTEST_SKIP() << peers::dovecotError.toStdString();
        ASSERT_NE(peers::dovecot, nullptr) << peers::dovecotError.toStdString();
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(UseDataFolder(data_.path()));
        CurrentAccountIndex = 0;
        previousStep_ = SetStoreRulesStep(&step_);
        previousFilter_ = SetServerFilterServices(&filter_);
        previousSwitch_ = WorkerThreadSwitch.exchange(1);
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousStep_);
        SetServerFilterServices(previousFilter_);
        WorkerThreadSwitch = previousSwitch_;
        GlobalDistManeger().ClearRules();
    }

    QTemporaryDir data_;
    SortingRulesStep step_;
    SortingServerFilter filter_;
    StoreRulesStep* previousStep_ = nullptr;
    ServerFilterServices* previousFilter_ = nullptr;
    int previousSwitch_ = 0;
    ModalRecorder modals_;
};

TEST_F(ReceiveJobsThreads, EightJobsSortEachWithItsOwnAccountsRules)
{
    const QList<int> all = {1, 2, 3, 4, 5, 6};
    std::array<std::unique_ptr<CComInfo>, kJobs> jobs;
    std::array<QString, kJobs> sorted;
    std::array<AccountSetup, kJobs> setups;
    for (int k = 0; k < kJobs; ++k) {
        AccountSetup& setup = setups[size_t(k)];
        setup.slot = k;
        setup.user = u"job%1"_s.arg(k + 1);
        setup.password = kPassword;
        setup.port = peers::dovecot->Pop3Port();
        ASSERT_TRUE(peers::dovecot->AddUser(setup.user, setup.password));
        ASSERT_TRUE(peers::dovecot->WriteMailbox(setup.user, Fixtures(all)));
        sorted[size_t(k)] = MakeAccountFolder(k, u"仕分け"_s);
        // Odd accounts also mark their message read. The second rule keeps fixture 6 on the
        // server, unless the first rule took it already (the first matching rule decides).
        const int action = (k % 8 + 1) | (k % 2 ? DistActionMarkRead : 0);
        setup.rules = {Rule(DistItemSubject, kSubjectWords[size_t(k % 6)], action, sorted[size_t(k)]),
                       Rule(DistItemBody, u"至急"_s, DistActionLeaveOnServer)};
        jobs[size_t(k)] = MakeAccountJob(setup);
        ASSERT_NE(jobs[size_t(k)], nullptr);
    }
    // The global rules would send everything elsewhere; no job may use them.
    const QString global = MakeAccountFolder(0, u"global"_s);
    const DistRule everything = Rule(DistItemFrom, u"@"_s, 0, global);
    GlobalDistManeger().ClearRules();
    GlobalDistManeger().ReadRules(CDistManeger::WriteRuleArray(1, &everything));

    std::array<int, kJobs> results{};
    std::latch start(kJobs);
    std::vector<std::thread> threads;
    for (int k = 0; k < kJobs; ++k) {
        threads.emplace_back([&, k] {
            CPop3Maneger client;
            start.arrive_and_wait();
            results[size_t(k)] = client.ReceiveAllMail(jobs[size_t(k)].get(), u"127.0.0.1"_s, setups[size_t(k)].port,
                                                       setups[size_t(k)].user, kPassword);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int k = 0; k < kJobs; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(results[size_t(k)], 1);
        const int moved = k % 6 + 1;
        const QMap<int, Stored> inSorted = FolderContents(sorted[size_t(k)]);
        ASSERT_EQ(inSorted.keys(), QList<int>{moved});
        EXPECT_EQ(inSorted.value(moved).mark, k % 8 + 1);
        EXPECT_EQ(inSorted.value(moved).seen, k % 2);
        QList<int> rest = all;
        rest.removeOne(moved);
        const QMap<int, Stored> inbox = FolderContents(jobs[size_t(k)]->inboxFolder);
        EXPECT_EQ(inbox.keys(), rest);
        for (const Stored& stored : inbox)
            EXPECT_EQ(stored.mark, 0) << stored;
        EXPECT_EQ(OnServer(*peers::dovecot, setups[size_t(k)].user), moved == 6 ? QList<int>{} : QList<int>{6});
    }
    EXPECT_TRUE(FolderContents(global).isEmpty());
}

}  // namespace
