// A receive from a real Dovecot sorted by the account's rules: Japanese mail in ISO-2022-JP,
// UTF-8 and Shift_JIS and English mail moved into folders, marked and marked read by the rules
// in the account's settings file, and kept on or deleted from the server as the rules say. The
// result is read in the folder files and in Dovecot's mailbox.
#include "rules/sorting/store_rules_step.h"

#include "foundation/busy_state.h"
#include "mail/store_received.h"
#include "receive_rules_account.h"
#include "support/dovecot_environment.h"
#include "support/modal_recorder.h"
#include "transport/pop3_client.h"
#include "transport/server_filter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace receive_rules;

namespace {

const QString kSortUserPassword = u"Furiwake-9k2"_s;

using peers::dovecot;
using peers::dovecotError;

class ReceiveSorting : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRun(nullptr))
            GTEST_SKIP() << dovecotError.toStdString();
        PrepareReceiveAccount(data_, u"sort"_s, kSortUserPassword, &setup_);
        if (HasFatalFailure())
            return;
        CurrentAccountIndex = 0;
        minutes_ = MakeAccountFolder(0, u"議事録"_s);
        urgent_ = MakeAccountFolder(0, u"至急"_s);
        setup_.rules = {
            Rule(DistItemSubject, u"議事録"_s, 0, minutes_),
            // A send rule and a disabled rule never sort what is received.
            Rule(DistItemSubject, u"Lunch"_s, 0, urgent_, DistSetSend),
            Rule(DistItemFrom, u"bob@"_s, 0, urgent_, DistSetReceive, false),
            Rule(DistItemSubject, u"請求書"_s, 3),
            Rule(DistItemFrom, u"news@example.com"_s, DistActionMarkRead),
            Rule(DistItemSubject, u"server copy"_s, DistActionLeaveOnServer),
            Rule(DistItemBody, u"至急"_s, 2, urgent_),
            Rule(DistItemSubject, u"配信停止"_s, DistActionDeleteOnServer),
            Rule(DistItemSubject, u"定期通知"_s, DistActionNoNewMailIcon),
        };
        previousStep_ = SetStoreRulesStep(&step_);
        previousFilter_ = SetServerFilterServices(&filter_);
        TheAccountManager().ClearAccountHasNewMail(0);
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousStep_);
        SetServerFilterServices(previousFilter_);
    }

    // One receive of all new mail from the mailbox, as the receive body runs it.
    int Receive(const QList<QByteArray>& mailbox)
    {
        EXPECT_TRUE(dovecot->WriteMailbox(setup_.user, mailbox));
        return ReceiveAll(setup_, &inbox_, &protocolLog_);
    }

    QTemporaryDir data_;
    AccountSetup setup_;
    QString minutes_;
    QString urgent_;
    QString inbox_;
    QString protocolLog_;
    SortingRulesStep step_;
    SortingServerFilter filter_;
    StoreRulesStep* previousStep_ = nullptr;
    ServerFilterServices* previousFilter_ = nullptr;
    ModalRecorder modals_;
};

const QString kMinutesSubject = u"定例会議の議事録"_s;
const QString kInvoiceSubject = u"12月分 請求書のご案内"_s;

TEST_F(ReceiveSorting, RulesMoveMarkAndMarkReadJapaneseAndEnglishMail)
{
    setup_.keepOnServer = false;
    ASSERT_EQ(Receive(Fixtures({1, 2, 3, 4, 5, 6})), 1) << protocolLog_.toStdString();

    // The Japanese subject matched in its decoded form, the Japanese word in a Shift_JIS body too.
    EXPECT_EQ(FolderContents(minutes_), (QMap<int, Stored>{{1, {kMinutesSubject, 0, 0}}}));
    EXPECT_EQ(FolderContents(urgent_), (QMap<int, Stored>{{6, {u"Ticket 4711 updated"_s, 0, 2}}}));
    EXPECT_EQ(FolderContents(inbox_), (QMap<int, Stored>{
                                          {2, {kInvoiceSubject, 0, 3}},
                                          {3, {u"Weekly newsletter No. 52"_s, 1, 0}},
                                          {4, {u"Please keep a Server Copy of this"_s, 0, 0}},
                                          {5, {u"Lunch on Friday?"_s, 0, 0}},
                                      }));
    // The account deletes what it receives, except the message a rule leaves on the server.
    EXPECT_EQ(OnServer(*dovecot, setup_.user), QList<int>{4});
    EXPECT_EQ(TheAccountManager().AccountHasNewMail(0), 1);
}

TEST_F(ReceiveSorting, WithTheSortingSwitchOffEverythingStaysInTheInbox)
{
    setup_.sortReceived = false;
    ASSERT_EQ(Receive(Fixtures({1, 3, 4, 6})), 1) << protocolLog_.toStdString();
    const QMap<int, Stored> inbox = FolderContents(inbox_);
    EXPECT_EQ(inbox.keys(), (QList<int>{1, 3, 4, 6}));
    EXPECT_EQ(inbox.value(3).seen, 0);
    EXPECT_EQ(inbox.value(6).mark, 0);
    EXPECT_TRUE(FolderContents(minutes_).isEmpty());
    EXPECT_TRUE(FolderContents(urgent_).isEmpty());
    // No rule keeps anything on the server either.
    EXPECT_TRUE(OnServer(*dovecot, setup_.user).isEmpty());
}

struct ServerCase {
    const char* name;
    bool keepOnServer;
    QList<int> mailbox;
    QList<int> leftOnServer;
    int accountNewMail;
};

class ReceiveSortingServer : public ReceiveSorting, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ReceiveSortingServer, RulesDecideWhatStaysOnTheServer)
{
    const ServerCase& c = GetParam();
    setup_.keepOnServer = c.keepOnServer;
    ASSERT_EQ(Receive(Fixtures(c.mailbox)), 1) << protocolLog_.toStdString();
    // Every message is stored in the inbox whatever happens on the server.
    EXPECT_EQ(FolderContents(inbox_).keys(), c.mailbox);
    EXPECT_EQ(OnServer(*dovecot, setup_.user), c.leftOnServer);
    EXPECT_EQ(TheAccountManager().AccountHasNewMail(0), c.accountNewMail);
}

INSTANTIATE_TEST_SUITE_P(Flags, ReceiveSortingServer,
                         ::testing::Values(
                             // A keeping account deletes what a rule deletes, and keeps the rest.
                             ServerCase{"DeleteInAKeepingAccount", true, {5, 7}, {5}, 1},
                             // A deleting account keeps what a rule keeps.
                             ServerCase{"KeepInADeletingAccount", false, {4, 5}, {4}, 1},
                             // Mail a rule takes out of the new mail does not mark the account.
                             ServerCase{"NoNewMail", true, {8}, {8}, 0},
                             ServerCase{"NewMailBesideNoNewMail", true, {5, 8}, {5, 8}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
