// The reserved send of an account's reserved-sending box against a real Postfix on 127.0.0.1,
// which delivers into the mbox of a throw-away Dovecot user. The fake clock moves past the
// messages' times; what went is read back from Dovecot's mailbox: a plain reservation and a
// periodic message (one body-text file, one attachment) go once; the plain one leaves the box,
// the periodic one stays with its new stamp.
#include "frame_fakes.h"

#include "foundation/account_paths.h"
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "mail/folder_paths.h"
#include "mail/folder_test_support.h"
#include "mail/own_header_fields.h"
#include "platform/file.h"
#include "platform/modal.h"
#include "shell/main_frame.h"
#include "shell/reserved_send_services.h"
#include "support/fake_clock.h"
#include "support/scoped_setting.h"
#include "support/send_test_account.h"
#include "transport/rsv_manager.h"
#include "transport/worker_threads.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class ReservedBodies : public JobBodies {
public:
    int AccountFlags(int) override { return 0; }
    int ReceiveAccount(CComInfo*, int, int*, int*) override { return 1; }
    int SendComposedPlugin(CComInfo*, int*) override { return 0; }
    int PostComposedNntp(CComInfo*) override { return 0; }
    int PostComposedBoard(CComInfo*) override { return 0; }
    int SendComposedSmtp(CComInfo*) override { return 0; }
    int SendQueuePlugin(CComInfo*, int*) override { return 0; }
    int PostQueueNntp(CComInfo*) override { return 0; }
    int PostQueueBoard(CComInfo*) override { return 0; }
    int SendQueueSmtp(CComInfo*) override { return 0; }
    int AutoForwardBody(CComInfo*) override { return 0; }
    int ReservedSendBody(CComInfo* job) override { return result = TheMainFrame()->SendReservedMessages(job); }
    std::atomic<int> result{-1};
};

QDateTime Tokyo(int hour, int minute, int second, int day = 15)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

class ReservedSendInterop : public ::testing::Test {
protected:
    static constexpr const char* NeedsRoot = "Postfix and Dovecot run their services as other users and need root";
    static inline const QString User = peers::SendTestRecipient.name;
    static inline const QString Recipient = u"Taro <taro@example.test>"_s;
    static inline peers::DeliveringServers* servers = nullptr;

    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        QString error;
        servers = peers::StartSendTestServers(&error);
        ASSERT_NE(servers, nullptr) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete servers;
        servers = nullptr;
    }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << NeedsRoot;
        ASSERT_NE(servers, nullptr);
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(servers->postfix->WaitForIdle());
        deliveriesBefore_ = servers->postfix->DeliveryCount();
        mailboxBefore_ = servers->dovecot.MailboxMessageCount(User);
        ASSERT_TRUE(peers::PrepareSendAccount(data_.path(), servers->postfix->SmtpPort()));
        previousBoxServices_ = SetReservedBoxServices(&boxServices_);
        previousBodies_ = SetJobBodies(&bodies_);
        TimerActionFlag = 0;
        LastPeriodicSendTime = 0;
        TheRsvManager().SetLastRunTime(0, 0);
        TheRsvManager().SetDue(0, -1);
        frame_ = std::make_unique<CMainFrame>();
        WorkerThreadSwitch = 1;
        job_ = peers::MakeSendJob();
        ASSERT_NE(job_, nullptr);
        box_ = GetAccountReserveBoxPath(0);
        ASSERT_TRUE(box_.startsWith(data_.path())) << box_.toStdString();
        ASSERT_TRUE(QDir().mkpath(box_.chopped(4)));
    }
    void TearDown() override
    {
        if (::geteuid() != 0)
            return;
        WaitForJobThreads();
        QCoreApplication::processEvents();
        frame_.reset();
        platform::SetFileFaultHook({});
        SetReservedBoxServices(previousBoxServices_);
        SetJobBodies(previousBodies_);
        WorkerThreadSwitch = 1;
        SendJobFlag = 0;
        LastPeriodicSendTime = 0;
        TheRsvManager().SetDue(0, -1);
        EndBusy(true);
    }

    // Builds a message as the composer leaves it, with the reservation line in its header.
    QString Compose(int token, const QString& body, const QString& reservationLine, const QDateTime& date)
    {
        auto record = std::make_unique<ParsedMessageRecord>();
        record->sender = peers::SendTestSender;
        record->toCount = 1;
        record->to[0] = Recipient;
        record->subject = u"予約テスト %1"_s.arg(token);
        record->body = body;
        const OutgoingAccountSettings settings = OutgoingSettingsOf(job_.get());
        QString text = TheSmtpManager().BuildOutgoingMessage(&settings, *record, QString(), QString());
        static const QRegularExpression dateLine(u"(?m)^Date: [^\r]*\r\n"_s);
        text.remove(dateLine);
        return u"Date: "_s + QLocale::c().toString(date, u"ddd, d MMM yyyy HH:mm:ss"_s) + u" +0900\r\n"_s
               + reservationLine + text;
    }
    bool Store(const QString& text)
    {
        return TheMailManager().StoreLocalMessage(job_.get(), text, box_, 1, nullptr, false);
    }
    void StorePlain(int token, const QDateTime& when)
    {
        ASSERT_TRUE(Store(Compose(token, u"予約した本文です。\r\nsend-test-%1\r\n"_s.arg(token),
                                  u"X-Korvi-SendReserved: 1\r\n"_s, when)));
    }

    // One reserved-send job of account 1 on its thread; the body's result.
    int Run()
    {
        bodies_.result = -1;
        if (frame_->StartReservedSend(peers::MakeSendJob()) != 1)
            return -2;
        PumpUntil([] { return SendJobFlag == 0; }, 60000);
        return bodies_.result;
    }
    QMap<int, int> Delivered(int expected)
    {
        servers->postfix->WaitForDeliveries(deliveriesBefore_ + expected, 20000);
        servers->postfix->WaitForIdle();
        QMap<int, int> counts;
        for (const QByteArray& message : DeliveredMessages()) {
            for (const int token : peers::TestTokensIn(message))
                ++counts[token];
        }
        return counts;
    }
    QList<QByteArray> DeliveredMessages() { return servers->dovecot.ReadMailbox(User).mid(mailboxBefore_); }
    QMap<int, int> Box() const { return peers::CountFolderTestMessages(box_); }
    QMap<int, int> Copies() const { return peers::CountFolderTestMessages(job_->sentFolder); }
    static QMap<int, int> Once(std::initializer_list<int> tokens)
    {
        QMap<int, int> counts;
        for (const int token : tokens)
            counts[token] = 1;
        return counts;
    }

    ScopedTimeZone zone_{"Asia/Tokyo"};
    ScopedSetting<int> interval_{RsvIntSec, 30};
    ScopedSetting<int> onlyModified_{SendOnlyAtModified, 1};
    FakeClock clock_{Tokyo(8, 59, 0)};
    QTemporaryDir data_;
    QTemporaryDir files_;
    std::unique_ptr<CComInfo> job_;
    std::unique_ptr<CMainFrame> frame_;
    QString box_;
    CMailReservedSendServices boxServices_;
    ReservedBodies bodies_;
    int deliveriesBefore_ = 0;
    qsizetype mailboxBefore_ = 0;
    ReservedBoxServices* previousBoxServices_ = nullptr;
    JobBodies* previousBodies_ = nullptr;
};

TEST_F(ReservedSendInterop, PlainAndPeriodicMessagesGoOnceTheirTimesHavePassed)
{
    // The periodic message's body-text file (UTF-16 with its mark) and its attachment.
    const QString bodyFile = files_.filePath(u"今日の数字.txt"_s);
    {
        QFile file(bodyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString contents = u"\uFEFF売上 42 件\r\nsend-test-2\r\n"_s;
        file.write(reinterpret_cast<const char*>(contents.utf16()), contents.size() * 2);
    }
    const QString attachment = files_.filePath(u"report.csv"_s);
    {
        QFile file(attachment);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("day,count\r\n2026-12-15,42\r\n");
    }
    // The frame asks the box itself whether a reservation waits, not the due table, which knows
    // nothing of it yet.
    EXPECT_EQ(frame_->HasPendingReservedMessage(0), 0);
    StorePlain(1, Tokyo(9, 0, 0));
    EXPECT_EQ(TheRsvManager().DueTime(0), -1);
    EXPECT_EQ(frame_->HasPendingReservedMessage(0), 1);
    const QString periodicBody
        = u"// Start Korvi Sending Info\r\n[送信日時]\r\n毎日 9:00\r\n[本文用テキストファイル]\r\n"_s + bodyFile
          + u"\r\n[添付ファイル]\r\n"_s + attachment
          + u"\r\n// End Korvi Sending Info\r\n\r\n本日の集計です。\r\n#1#\r\n"_s;
    ASSERT_TRUE(Store(Compose(2, periodicBody, MakeSendReservedLine(0), Tokyo(8, 0, 0))));
    // A received message that carried the reservation field, moved into the box: the store
    // renamed its field, so it is never sent.
    const QString received = TheMailManager().RenameForeignOwnFields(
        Compose(3, u"外部からのメール\r\nsend-test-3\r\n"_s, u"X-Korvi-SendReserved: 1\r\n"_s, Tokyo(8, 0, 0)));
    ASSERT_TRUE(Store(received));
    // The periodic message's token comes only from its body-text file.
    ASSERT_EQ(Box(), Once({1, 3}));

    // Before the times: nothing goes, and the account wakes up at 9:00.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(TheRsvManager().DueTime(0), Tokyo(9, 0, 0).toSecsSinceEpoch());
    EXPECT_EQ(Box(), Once({1, 3}));

    clock_.SetNow(Tokyo(9, 0, 10));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Delivered(2), Once({1, 2}));
    EXPECT_EQ(Box(), Once({3}));
    EXPECT_EQ(Copies(), Once({1, 2}));
    EXPECT_EQ(TheRsvManager().DueTime(0), Tokyo(9, 0, 0, 16).toSecsSinceEpoch());

    // The periodic message went with the file's text in place of its tag, without its block,
    // and with the attachment; it stays in the box stamped with the run's time.
    QByteArray periodic;
    for (const QByteArray& message : DeliveredMessages()) {
        if (message.contains("send-test-2"))
            periodic = message;
    }
    ASSERT_FALSE(periodic.isEmpty());
    EXPECT_FALSE(periodic.contains("Korvi Sending Info"));
    EXPECT_FALSE(periodic.contains("X-Korvi-SendReserved"));
    EXPECT_TRUE(periodic.contains("report.csv"));
    EXPECT_TRUE(periodic.contains(QByteArray("day,count\r\n2026-12-15,42\r\n").toBase64().left(16)));
    const QString index = TheMailManager().ReadFolderIndex(box_);
    QString stamped;
    ASSERT_EQ(TheMailManager().CountFolderMessages(box_, nullptr), 2);
    for (int n = 0; n < 2; ++n) {
        const QString text = TheMailManager().ReadMessageText(box_, n, index);
        if (GetReservedSendStamp(text) >= 0)
            stamped = text;
    }
    EXPECT_EQ(GetReservedSendStamp(stamped), Tokyo(9, 0, 10).toSecsSinceEpoch());

    // A later check within the same minutes sends nothing again.
    clock_.SetNow(Tokyo(9, 0, 40));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Delivered(2), Once({1, 2}));
    EXPECT_EQ(Box(), Once({3}));
}

// The sent folder cannot take the copy: the plain reservation went, stays in the box, and the
// next run stores its copy without sending it again.
TEST_F(ReservedSendInterop, PlainReservationWhoseCopyFailedIsNotSentAgain)
{
    StorePlain(4, Tokyo(8, 30, 0));
    const QString sentBase = job_->sentFolder.chopped(4);
    platform::SetFileFaultHook([sentBase](platform::FileOp op, const QString& path) {
        return op == platform::FileOp::Write && path.startsWith(sentBase);
    });
    EXPECT_EQ(Run(), 1);
    platform::SetFileFaultHook({});
    EXPECT_EQ(Delivered(1), Once({4}));
    EXPECT_TRUE(Copies().isEmpty());

    clock_.SetNow(Tokyo(9, 5, 0));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Delivered(1), Once({4}));
    EXPECT_EQ(Copies(), Once({4}));
    EXPECT_TRUE(Box().isEmpty());
    EXPECT_EQ(TheRsvManager().DueTime(0), -1);
    EXPECT_EQ(frame_->HasPendingReservedMessage(0), 0);
}

}  // namespace
