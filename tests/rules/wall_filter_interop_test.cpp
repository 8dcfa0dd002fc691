// The server filter against a real Dovecot: a receive asks the account's filter (read from its
// settings file) about every new message's header and size, and exactly the messages it deletes
// are gone from the mailbox on disk, those it leaves stay there unreceived, and the rest are
// received; deleted ones reach the daily log.
#include "rules/filter/wall_maneger.h"
#include "rules/sorting/store_rules_step.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "receive_rules_account.h"
#include "wall_test_rule.h"
#include "support/dovecot_environment.h"
#include "support/modal_recorder.h"
#include "transport/pop3_client.h"
#include "transport/server_filter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace receive_rules;

namespace {

const QString kWallUserPassword = u"Kabe-7q4"_s;

using peers::dovecot;
using peers::dovecotError;

// What the log holds: its text read as UTF-16, empty when there is none.
QString DailyLog()
{
    bool ok = false;
    const QString text = ReadUnicodeTextFileRaw(CWallManeger::GetDailyLogPath(), 1 << 20, &ok);
    return ok ? text : QString();
}

class ServerFilterReceive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRun(nullptr))
            GTEST_SKIP() << dovecotError.toStdString();
        // The account keeps what it receives on the server, so what is gone there was deleted by
        // the filter alone.
        setup_.keepOnServer = true;
        PrepareReceiveAccount(data_, u"wall"_s, kWallUserPassword, &setup_);
        if (HasFatalFailure())
            return;
        CurrentAccountIndex = 0;
        previousStep_ = SetStoreRulesStep(&step_);
        previousFilter_ = SetServerFilterServices(&filter_);
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousStep_);
        SetServerFilterServices(previousFilter_);
    }

    void UseFilter(std::initializer_list<WallRule> rules, int defaultAction)
    {
        CWallRuleSet set;
        set.SetDefaults();
        set.mode = WallAlways;
        set.defaultAction = defaultAction;
        for (const WallRule& rule : rules)
            set.InsertRule(set.count, rule);
        setup_.serverFilter = set.Write();
    }

    int Receive() { return ReceiveAll(setup_, &inbox_, &protocolLog_); }

    QTemporaryDir data_;
    AccountSetup setup_;
    QString inbox_;
    QString protocolLog_;
    SortingRulesStep step_;
    SortingServerFilter filter_;
    StoreRulesStep* previousStep_ = nullptr;
    ServerFilterServices* previousFilter_ = nullptr;
    ModalRecorder modals_;
};

TEST_F(ServerFilterReceive, DeletesExactlyTheMatchedAndLeavesTheLeftUnreceived)
{
    UseFilter(
        {
            // 7: a Japanese subject, matched in its decoded form.
            WallTestRule(WallDeleteOnServer, DistItemSubject, u"配信停止"_s),
            // 5: left on the server, never received.
            WallTestRule(WallLeaveOnServer, DistItemFrom, u"BOB@example.net"_s),
            // 6: the whole subject, and a size under 1 KB.
            WallTestRule(WallDeleteOnServer, DistItemSubject, u"Ticket 4711 updated"_s, DistOperatorEquals, DistAnd,
                         WallItemSize, u"1"_s),
            // 3: a part of its subject is not equal to the whole of it.
            WallTestRule(WallDeleteOnServer, DistItemSubject, u"Weekly"_s, DistOperatorEquals),
        },
        WallReceive);
    ASSERT_TRUE(dovecot->WriteMailbox(setup_.user, Fixtures({1, 2, 3, 4, 5, 6, 7, 8})));

    ASSERT_EQ(Receive(), 1) << protocolLog_.toStdString();
    EXPECT_EQ(OnServer(*dovecot, setup_.user), (QList<int>{1, 2, 3, 4, 5, 8}));
    EXPECT_EQ(FolderContents(inbox_).keys(), (QList<int>{1, 2, 3, 4, 8}));
    const QString log = DailyLog();
    EXPECT_TRUE(log.contains(u"<rules.6@example.jp>"_s)) << qPrintable(log);
    EXPECT_TRUE(log.contains(u"<rules.7@example.jp>"_s)) << qPrintable(log);
    EXPECT_FALSE(log.contains(u"<rules.5@example.jp>"_s));
    EXPECT_EQ(log.count(WallLogEntryEnd), 2);
    EXPECT_TRUE(log.contains(u"配信停止"_s)) << "the log holds the decoded header";

    // The next receive asks again: the left message stays on the server and out of the inbox.
    ASSERT_EQ(Receive(), 1) << protocolLog_.toStdString();
    EXPECT_EQ(OnServer(*dovecot, setup_.user), (QList<int>{1, 2, 3, 4, 5, 8}));
    EXPECT_EQ(FolderContents(inbox_).keys(), (QList<int>{1, 2, 3, 4, 8}));
    EXPECT_EQ(DailyLog().count(WallLogEntryEnd), 2);
}

// With a default that deletes, a message whose header the filter cannot read is still received
// and kept, while a readable one that no rule saves is deleted.
TEST_F(ServerFilterReceive, AnUnreadableHeaderIsReceivedEvenWhenTheDefaultDeletes)
{
    UseFilter({WallTestRule(WallReceive, DistItemSubject, u"Ticket"_s)}, WallDeleteOnServer);
    const QByteArray unreadable
        = "this first line is no header field\r\n"
          "Message-ID: <rules.99@example.jp>\r\n"
          "\r\n"
          "body\r\n";
    ASSERT_TRUE(dovecot->WriteMailbox(setup_.user, {Fixture(6), Fixture(5), unreadable}));

    ASSERT_EQ(Receive(), 1) << protocolLog_.toStdString();
    EXPECT_EQ(OnServer(*dovecot, setup_.user), (QList<int>{6, 99}));
    EXPECT_EQ(FolderContents(inbox_).size(), 2);
    EXPECT_TRUE(FolderContents(inbox_).contains(6));
}

// A job whose copy of the filter section does not measure runs no filter: its rules, which would
// delete everything, are never read, and every message is received and kept.
TEST_F(ServerFilterReceive, AnUnreadableFilterSectionDeletesNothing)
{
    UseFilter({WallTestRule(WallDeleteOnServer, DistItemFrom, u"@"_s)}, WallDeleteOnServer);
    std::unique_ptr<CComInfo> job = MakeAccountJob(setup_);
    ASSERT_NE(job, nullptr);
    job->ruleBlocks.serverFilter.chop(2);
    inbox_ = job->inboxFolder;
    ASSERT_TRUE(dovecot->WriteMailbox(setup_.user, Fixtures({3, 5})));
    CPop3Maneger client;
    ASSERT_EQ(client.ReceiveAllMail(job.get(), u"127.0.0.1"_s, setup_.port, setup_.user, setup_.password), 1);
    EXPECT_EQ(OnServer(*dovecot, setup_.user), (QList<int>{3, 5}));
    EXPECT_EQ(FolderContents(inbox_).keys(), (QList<int>{3, 5}));
}

}  // namespace
