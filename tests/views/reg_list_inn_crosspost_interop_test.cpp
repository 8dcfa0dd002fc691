// Cross-posted news against a real INN on loopback: one article posted to two groups is received
// into both group folders; read in the list of one group, its copy in the other group's folder is
// read too (with EnCrossPostRead on), and with the switch off it stays unread.
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "mail/job_state.h"
#include "mail/mail_manager.h"
#include "support/inn_environment.h"
#include "support/news_test_account.h"
#include "support/scoped_setting.h"
#include "support/shown_transfer_texts.h"
#include "transport/account_table.h"
#include "transport/nntp_client.h"
#include "views/list/message_list_model.h"
#include "views/list/reg_list.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

using peers::inn;

// What the program's transport tells the store while the list reads: slot 0 is a news account.
// Installed only for the reading, after the receive.
class NewsSlotZero final : public MailTransportServices {
public:
    // Installs itself on construction and keeps the services that were there before, which the
    // destructor puts back. Objects of this kind must therefore end in the reverse order of their
    // creation, as locals do.
    NewsSlotZero() { previous_ = SetMailTransportServices(this); }
    ~NewsSlotZero() override { SetMailTransportServices(previous_); }
    int AccountFlags(int accountIndex) override { return accountIndex == 0 ? int(kFlagNews) : 0; }

    // The rest are neutral answers: no IMAP, no spam handling, no server move, and each folder
    // belongs to slot 0.
    QString MakeFromAddress() override { return {}; }
    bool IsAccountSlotInUse(int accountIndex) override { return accountIndex == 0; }
    void AddReceivedMessageRecord(const QString&, const QString&, const QString&, int, const QString&) override {}
    void ResetReceivedMessageRecords(bool) override {}
    int AccountIndexOfFolder(const QString&) override { return 0; }
    bool IsImapAccount(int) override { return false; }
    bool IsRemoteImapFolder(const QString&) override { return false; }
    bool IsSelectableImapFolder(const QString&) override { return false; }
    int UploadMessageToImapFolder(CComInfo*, const QString&, const QString&) override { return 0; }
    bool IsNewsOrBoardJob(const CComInfo*) override { return true; }
    bool IsImapJob(const CComInfo*) override { return false; }
    int ImapServerFlags(const CComInfo*) override { return 0; }
    void SetImapFlagChanges(CComInfo*, int) override {}
    int JobMarkNumber(const CComInfo*) override { return 0; }
    QString JobReceiveFolder(const CComInfo*) override { return {}; }
    bool ServerMoveOn(const CComInfo*) override { return false; }
    void SetServerMoveFolder(CComInfo*, const QString&) override {}
    bool SpamSwitchOn(const CComInfo*) override { return false; }
    QString SpamMarkText(const CComInfo*) override { return {}; }

private:
    // Not owned; only held to be put back.
    MailTransportServices* previous_ = nullptr;
};

class InnCrossPost : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!inn)
            GTEST_SKIP() << peers::innError.toStdString();
        // The current time in milliseconds goes into the group names, the user and the Message-ID,
        // so tests sharing one server do not meet each other's groups or articles.
        tag_ = u"cp%1"_s.arg(QDateTime::currentMSecsSinceEpoch());
        first_ = u"korvi.cross.a"_s + tag_;
        second_ = u"korvi.cross.b"_s + tag_;
        settings_.user = u"reader"_s + tag_;
        settings_.password = u"pass "_s + tag_;
        settings_.port = inn->ReaderPort();
        ASSERT_TRUE(inn->AddUser(settings_.user, settings_.password));
        QString error;
        ASSERT_TRUE(inn->CreateGroup(first_, true, &error)) << error.toStdString();
        ASSERT_TRUE(inn->CreateGroup(second_, true, &error)) << error.toStdString();
        ASSERT_TRUE(data_.isValid());
        job_ = peers::PrepareNewsAccount(data_.path(), settings_);
        ASSERT_NE(job_, nullptr);
        // The account must exist before its flag can be set, and it is marked as a news account
        // before the groups are subscribed.
        TheAccountManager().SetAccountFlag(0, true, kFlagNews);
        peers::SubscribeNewsGroups({first_, second_});
    }

    // One article to both groups, through the reader as a user posts it.
    void PostCrossPosted(const QByteArray& name)
    {
        // One article with one Message-ID names both groups in its Newsgroups line, separated by a
        // comma; that makes it a cross-post and not two articles. The last line, a single dot, is
        // the end mark of an NNTP posting and belongs to the data handed over here.
        const QByteArray article = "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro.yamada@example.net>\r\n"
                                   "Newsgroups: " + first_.toUtf8() + "," + second_.toUtf8() + "\r\n"
                                   "Subject: =?UTF-8?B?" + u"両方のグループへ"_s.toUtf8().toBase64() + "?=\r\n"
                                   "Date: Wed, 01 May 2024 09:00:00 +0900\r\n"
                                   "Message-ID: <" + name + "." + tag_.toUtf8() + "@example.net>\r\n"
                                   "MIME-Version: 1.0\r\n"
                                   "Content-Type: text/plain; charset=UTF-8\r\n"
                                   "Content-Transfer-Encoding: 8bit\r\n"
                                   "\r\n"
                                   "二つのグループに投稿します。\r\n"
                                   ".\r\n";
        CNntpManeger poster;
        int posting = 0;
        // The ASSERTs return from this helper only, not from the test, so the tests call the
        // helpers through ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(poster.OpenSession(job_.get(), settings_.host, settings_.port, nullptr, &posting), 1)
            << poster.Logs().ProtocolText().toStdString();
        ASSERT_EQ(poster.PostArticle(job_.get(), nullptr, article), 1) << poster.Logs().ProtocolText().toStdString();
        poster.CloseSession(job_.get());
    }

    void Receive()
    {
        // A single call receives for the whole account, so both subscribed groups are filled by
        // it.
        CNntpManeger client;
        ASSERT_EQ(client.ReceiveNewsAccount(job_.get()), 1) << client.Logs().ProtocolText().toStdString();
    }

    // The read state of every article of the group's folder: "1" read, "0" unread.
    static QString ReadStates(const QString& group)
    {
        const QString status = TheMailManager().ReadFolderStatus(peers::NewsGroupFolder(group));
        QString states;
        // The status text has seven characters for each article, with the read state as the
        // second: a text of 14 characters is read at positions 1 and 8. An empty status gives an
        // empty string, so a comparison with \"0\" also proves that exactly one article arrived.
        for (qsizetype at = 0; at + 1 < status.size(); at += 7)
            states += status[at + 1];
        return states;
    }

    // The first group's list: its only article shown and read as reading it marks it.
    void ReadInFirstGroup()
    {
        // Declared before the list, so it is still installed while the list is destroyed and is
        // taken out when the function returns.
        const NewsSlotZero transport;
        CRegList list;
        list.OnCreate();
        list.Reload(peers::NewsGroupFolder(first_), true);
        ASSERT_EQ(list.GetRowCount(), 1);
        list.selectionModel()->setCurrentIndex(list.ListModel()->index(0, CRegList::kSubjectColumn),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The article is shown before it is marked. The count of 2 then confirms that the list
        // knows both groups of the article; without that, a copy left unread in the other group
        // would say nothing about the switch.
        list.ShowSelection(true);
        ASSERT_EQ(list.NewsgroupCount(), 2);
        list.MarkSelectedRead(true);
        list.OnDestroy();
    }

    QString tag_;
    QString first_;
    QString second_;
    peers::NewsAccountSettings settings_;
    QTemporaryDir data_;
    // Declared after data_, so the job is destroyed before the temporary folder is removed.
    std::unique_ptr<CComInfo> job_;
    ShownTransferTexts shown_;
    const ScopedSetting<std::atomic<int>> workerThreads_{WorkerThreadSwitch, 0};
    const ScopedSetting<std::atomic<int>> communicating_{CommunicatingFlag, 1};
    const ScopedSetting<int> enableWaiting_{EnableWaitingTime2, 1}, waitingMs_{ComWaitingMs2, 100};
    const ScopedSetting<int> retry_{RetrySocketRcv, 1}, hostFirst_{UseReceiveHostFirst, 1};
    const ScopedSetting<int> authFirst_{NntpAuthFirst, 0}, nextForPosition_{UseNextForPos, 1};
    const ScopedSetting<int> statFirst_{NntpStatFirst, 1};
    const ScopedSetting<int> zeroType_{NewsZeroType, 0}, zeroCount_{NewsZeroArtCount, 100};
    const ScopedSetting<QString> groupFolderName_{NewsGroupFolderName, u"NewsGroup"_s};
    const ScopedSetting<int> viewing_{ThreadViewing, 0}, threadView_{ThreadViewFlag, 0}, sortKey_{CurrentSortKey, 0};
    // On for each test unless its body assigns another value; the fixture is built anew for every
    // test, so such a change does not reach the next one.
    const ScopedSetting<int> crossPost_{EnCrossPostRead, 1};
    const ScopedSetting<int> header_{RegulateViewHeader, 1};
    // Reading marks the article read when its wait is over, as MarkSelectedRead does it.
    const ScopedSetting<int> readWait_{ReadWaitingSec, 600}, activeAccount_{ActiveAccountIndex, 0};
};

TEST_F(InnCrossPost, AnArticleReadInOneGroupIsReadInTheOther)
{
    ASSERT_NO_FATAL_FAILURE(PostCrossPosted("both"));
    ASSERT_NO_FATAL_FAILURE(Receive());
    // Both copies must start unread, or the read states checked at the end would prove nothing.
    ASSERT_EQ(ReadStates(first_), u"0"_s);
    ASSERT_EQ(ReadStates(second_), u"0"_s);

    ASSERT_NO_FATAL_FAILURE(ReadInFirstGroup());
    EXPECT_EQ(ReadStates(first_), u"1"_s);
    EXPECT_EQ(ReadStates(second_), u"1"_s);
}

TEST_F(InnCrossPost, WithTheSwitchOffTheOtherCopyStaysUnread)
{
    EnCrossPostRead = 0;
    ASSERT_NO_FATAL_FAILURE(PostCrossPosted("off"));
    ASSERT_NO_FATAL_FAILURE(Receive());
    ASSERT_NO_FATAL_FAILURE(ReadInFirstGroup());
    // Shows that the marking itself worked, so the copy still unread in the second group is due to
    // the switch and not to a reading that failed.
    EXPECT_EQ(ReadStates(first_), u"1"_s);
    EXPECT_EQ(ReadStates(second_), u"0"_s);
}

}  // namespace
