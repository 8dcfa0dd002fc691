// The reject and spam lists in a receive from a real Dovecot: the reject list deletes on the
// server exactly the messages it matches (and they are never received), and the spam list stores
// in the trash only mail that is spam, with Japanese mail from unknown senders kept out of it. The
// result is read in the folder files, the reject log and Dovecot's mailbox.
#include "rules/reject/spam_manager.h"
#include "rules/sorting/store_rules_step.h"

#include "foundation/mailer_settings.h"
#include "mail/store_received.h"
#include "fake_spam_book.h"
#include "receive_rules_account.h"
#include "support/dovecot_environment.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/pop3_client.h"
#include "transport/server_filter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace receive_rules;

namespace {

const QString kRejectUserPassword = u"Kotowari-7q"_s;

using peers::dovecot;
using peers::dovecotError;

// A plain message numbered like the fixtures, UTF-8 in its Subject and body.
QByteArray Message(int number, const char* from, const char* subject, const char* body = "Hello.\r\n")
{
    return QByteArray("From: ") + from + "\r\nTo: taro@example.jp\r\nSubject: =?utf-8?b?"
           + QByteArray(subject).toBase64() + "?=\r\nDate: Mon, 14 Dec 2026 10:00:00 +0900\r\nMessage-ID: <rules."
           + QByteArray::number(number)
           + "@example.jp>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
             "Content-Transfer-Encoding: 8bit\r\n\r\n"
           + body;
}

SpamRule Entry(int item, const QString& text)
{
    return SpamRule{item, text, 0};
}

void Fill(SpamRuleList* list, std::initializer_list<SpamRule> rules)
{
    list->Reset(0);
    for (const SpamRule& rule : rules)
        list->Append(rule);
}

class ReceiveRejectSpam : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!peers::DovecotServer::CanRun(nullptr))
            GTEST_SKIP() << dovecotError.toStdString();
        setup_.keepOnServer = true;  // what is not deleted on purpose stays on the server
        PrepareReceiveAccount(data_, u"reject"_s, kRejectUserPassword, &setup_);
        if (HasFatalFailure())
            return;
        CurrentAccountIndex = 0;
        previousStep_ = SetStoreRulesStep(&step_);
        previousFilter_ = SetServerFilterServices(&filter_);
        book_.addresses = {u"suzuki@example.jp"_s, u"hanako@example.org"_s};
        previousBook_ = SetSpamAddressBook(&book_);
        RejectMode = 0;
        SpmMode = 0;
        SpamCheckAdrb = 0;
        SpamNotJa = 1;
        SpamAllEq = 1;
        SpamCharsJa = 2;
        SpamDelFromServ = 0;
    }
    void TearDown() override
    {
        SetStoreRulesStep(previousStep_);
        SetServerFilterServices(previousFilter_);
        SetSpamAddressBook(previousBook_);
        TheRejectManager().ResetEntries(0);
        TheSpamManager().ResetEntries(0);
    }

    int Receive(const QList<QByteArray>& mailbox)
    {
        const ReceiveRun run = ReceiveMailbox(*dovecot, setup_, mailbox);
        inbox_ = run.inbox;
        trash_ = run.trash;
        protocolLog_ = run.protocolLog;
        return run.result;
    }

    const ScopedSetting<int> rejectMode_{RejectMode}, spmMode_{SpmMode}, checkAdrb_{SpamCheckAdrb}, notJa_{SpamNotJa},
        allEq_{SpamAllEq}, charsJa_{SpamCharsJa}, delFromServ_{SpamDelFromServ};
    QTemporaryDir data_;
    AccountSetup setup_;
    QString inbox_;
    QString trash_;
    QString protocolLog_;
    SortingRulesStep step_;
    SortingServerFilter filter_;
    FakeSpamBook book_;
    StoreRulesStep* previousStep_ = nullptr;
    ServerFilterServices* previousFilter_ = nullptr;
    SpamAddressBook* previousBook_ = nullptr;
    ModalRecorder modals_;
};

TEST_F(ReceiveRejectSpam, RejectListDeletesOnTheServerOnlyWhatMatches)
{
    CRejectManager& reject = TheRejectManager();
    // The Japanese entry matches the decoded ISO-2022-JP Subject of fixture 1; "LUNCH" matches 5
    // in other letter case; the news sender matches 3; the last entry matches nothing.
    Fill(&reject.list, {Entry(SpamItemSubject, u"議事録"_s), Entry(SpamItemSubject, u"LUNCH"_s),
                        Entry(SpamItemFrom, u"news@example.com"_s), Entry(SpamItemMailer, u"NoSuchMailer"_s)});
    ASSERT_EQ(Receive(Fixtures({1, 2, 3, 4, 5, 6})), 1) << protocolLog_.toStdString();

    EXPECT_EQ(OnServer(*dovecot, setup_.user), (QList<int>{2, 4, 6}));
    EXPECT_EQ(FolderContents(inbox_).keys(), (QList<int>{2, 4, 6}));
    EXPECT_EQ(reject.list.entries[0].hitCount, 1);
    EXPECT_EQ(reject.list.entries[1].hitCount, 1);
    EXPECT_EQ(reject.list.entries[2].hitCount, 1);
    EXPECT_EQ(reject.list.entries[3].hitCount, 0);

    // The log holds the three headers, the last deleted first, each closed by the separator.
    QFile logFile(CRejectManager::LogPath());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = logFile.readAll();
    const QString log(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    EXPECT_EQ(log.count(u"\r\n.\r\n"_s), 3);
    EXPECT_LT(log.indexOf(u"Lunch on Friday?"_s), log.indexOf(u"news@example.com"_s));
    EXPECT_LT(log.indexOf(u"news@example.com"_s), log.indexOf(u"suzuki@example.jp"_s));
}

TEST_F(ReceiveRejectSpam, RejectListSwitchedOffDeletesNothing)
{
    RejectMode = 2;
    Fill(&TheRejectManager().list, {Entry(SpamItemSubject, u"Lunch"_s)});
    ASSERT_EQ(Receive(Fixtures({4, 5})), 1) << protocolLog_.toStdString();
    EXPECT_EQ(OnServer(*dovecot, setup_.user), (QList<int>{4, 5}));
    EXPECT_EQ(FolderContents(inbox_).keys(), (QList<int>{4, 5}));
    EXPECT_EQ(TheRejectManager().list.entries[0].hitCount, 0);
}

TEST_F(ReceiveRejectSpam, SpamGoesToTheTrashOnlyWhenItIsSpam)
{
    SpamCheckAdrb = 1;
    SpamDelFromServ = 1;
    Fill(&TheSpamManager().list, {Entry(SpamItemLast, u"unsubscribe here"_s)});
    const QString urgent = MakeAccountFolder(0, u"至急"_s);
    setup_.rules = {Rule(DistItemSubject, u"Lunch"_s, 0, urgent)};
    const QList<QByteArray> mailbox = {
        Fixture(1),  // Japanese, known sender
        Fixture(3),  // English subject, unknown sender, Japanese in a base64 Shift_JIS body
        Fixture(4),  // English, known sender
        Fixture(5),  // English, unknown sender, but a sorting rule moves it
        Fixture(6),  // English subject, unknown sender, Japanese body
        Message(101, "Stranger <stranger@example.com>", "日本"),  // a two-character Japanese subject
        Message(102, "Stranger <stranger@example.com>", "Cheap watches"),
        Message(103, "Hanako <hanako@example.org>", "Offer", "To unsubscribe here, reply.\r\n"),  // the list entry
    };
    ASSERT_EQ(Receive(mailbox), 1) << protocolLog_.toStdString();

    EXPECT_EQ(FolderContents(trash_).keys(), (QList<int>{102, 103}));
    EXPECT_EQ(FolderContents(inbox_).keys(), (QList<int>{1, 3, 4, 6, 101}));
    EXPECT_EQ(FolderContents(urgent).keys(), (QList<int>{5}));
    // The account keeps mail on the server; the spam in the trash is deleted there.
    EXPECT_EQ(OnServer(*dovecot, setup_.user), (QList<int>{1, 3, 4, 5, 6, 101}));
    EXPECT_EQ(TheSpamManager().list.entries[0].hitCount, 1);
}

struct OffCase {
    const char* name;
    int spmMode;
    bool sortReceived;
};

class ReceiveSpamOff : public ReceiveRejectSpam, public ::testing::WithParamInterface<OffCase> {};

TEST_P(ReceiveSpamOff, SpamListOutOfUseLeavesEverythingInTheInbox)
{
    SpamCheckAdrb = 1;
    SpmMode = GetParam().spmMode;
    setup_.sortReceived = GetParam().sortReceived;
    ASSERT_EQ(Receive({Fixture(4), Message(102, "Stranger <stranger@example.com>", "Cheap watches")}), 1)
        << protocolLog_.toStdString();
    EXPECT_TRUE(FolderContents(trash_).isEmpty());
    EXPECT_EQ(FolderContents(inbox_).keys(), (QList<int>{4, 102}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ReceiveSpamOff,
                         ::testing::Values(OffCase{"ModeOff", 2, true}, OffCase{"SortingModeWithSortingOff", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
