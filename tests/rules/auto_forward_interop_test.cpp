// Auto-forward between real peers: a periodic receive from Dovecot stores mail into a folder on
// the auto-forward list, the store hands it to the queue, and the queued texts go out through the
// program's SMTP session to a Postfix on 127.0.0.1 that delivers into the forward address's
// Dovecot mailbox, where each received message arrives once and whole.

#include "rules/forward/auto_fwd_maneger.h"

#include "foundation/mailer_settings.h"
#include "mail/job_state.h"
#include "mail/parsed_message_record.h"
#include "receive_rules_account.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "support/send_test_account.h"
#include "transport/auto_forward_services.h"
#include "transport/pop3_client.h"
#include "transport/transfer_progress.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace receive_rules;

namespace {

constexpr const char* NeedsRoot = "Postfix and Dovecot run their services as other users and need root";
const peers::MailUser Receiver{u"fwdrecv"_s, u"Tensou-4p8"_s, u"fwdrecv@example.test"_s};

peers::DeliveringServers* servers = nullptr;

// The main window during a periodic receive, with no forwarding run going.
class PeriodicReceiveFrame final : public MailFrameServices {
public:
    bool TimedReceiveRunning() override { return true; }
    bool AutoForwardSending() override { return false; }
    void SaveMessageToRemoteFolder(RemoteFolderSaveRequest*) override {}
    void DeleteRemoteCopiesById(const QString&, const QString&) override {}
};

class AutoForwardEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        servers = new peers::DeliveringServers;
        QString error;
        ASSERT_TRUE(servers->Start({peers::SendTestRecipient, Receiver}, &error)) << error.toStdString();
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
        ASSERT_NE(servers->postfix, nullptr);
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(UseDataFolder(data_.path()));
        ASSERT_TRUE(QDir().mkpath(DataFolders.workFolder));
        setup_.user = Receiver.name;
        setup_.password = Receiver.password;
        setup_.port = servers->dovecot.Pop3Port();
        setup_.sortReceived = false;
        previousFrame_ = SetMailFrameServices(&frame_);
        previousRules_ = SetMailRulesServices(nullptr);
        previousQueue_ = SetAutoForwardQueue(nullptr);
        InstallAutoForward();
        ASSERT_TRUE(servers->postfix->WaitForIdle());
        deliveriesBefore_ = servers->postfix->DeliveryCount();
    }
    void TearDown() override
    {
        if (::geteuid() != 0)
            return;
        CAutoFwdManeger& queue = TheAutoFwdManager();
        for (int i = 0; i < queue.QueuedCount(); ++i)
            queue.DeleteQueuedMessage(i);
        queue.SetQueuedCount(0);
        queue.SetForwardList({});
        SetAutoForwardQueue(previousQueue_);
        SetMailRulesServices(previousRules_);
        SetMailFrameServices(previousFrame_);
    }

    // One periodic receive of the mailbox into the account's inbox; the receive's result.
    int Receive(const QList<QByteArray>& mailbox)
    {
        EXPECT_TRUE(servers->dovecot.WriteMailbox(setup_.user, mailbox));
        std::unique_ptr<CComInfo> job = MakeAccountJob(setup_);
        EXPECT_NE(job, nullptr);
        if (!job)
            return -1;
        inbox_ = job->inboxFolder;
        CPop3Maneger client;
        const int result = client.ReceiveAllMail(job.get(), u"127.0.0.1"_s, setup_.port, setup_.user, setup_.password);
        protocolLog_ = client.SessionProtocolLog();
        return result;
    }

    // Sends every queued text whole to its address (else the default) from account 1, deleting
    // each file after it went out; the number sent.
    int SendQueue()
    {
        AccountTableSlot* slot = TheAccountManager().Slot(0);
        slot->smtpServer = u"127.0.0.1"_s;
        slot->smtpPort = servers->postfix->SmtpPort();
        slot->mailAddress = u"forwarder@example.org"_s;
        for (quint32 flag : {quint32(kFlagPopBeforeSmtp), quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthCramMd5)})
            TheAccountManager().SetAccountFlag(0, false, flag);
        std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(0));
        job->options.smtpSecurity = 0;
        AutoForwardQueue& queue = InstalledAutoForwardQueue();
        AutoForwardSmtp& smtp = InstalledAutoForwardSmtp();
        CSendProgress progress(0, 0);
        if (!smtp.OpenSession(job.get(), slot->smtpServer, slot->smtpPort, &progress))
            return 0;
        const QString sender = TheAccountManager().MakeFromAddressOfInfo(job.get());
        int sent = 0;
        for (int i = 0; i < queue.QueuedCount(); ++i) {
            const QString text = queue.ReadQueuedMessage(i);
            if (text.isEmpty())
                continue;
            auto record = std::make_unique<ParsedMessageRecord>();
            record->toCount = 1;
            record->to[0] = queue.QueuedDestination(i).isEmpty() ? AutoFwdToAdr : queue.QueuedDestination(i);
            if (!smtp.SendMessageSplitting(job.get(), *record, slot->smtpServer, slot->smtpPort, &progress, sender,
                                           text))
                break;
            queue.DeleteQueuedMessage(i);
            ++sent;
        }
        smtp.CloseSession();
        return sent;
    }

    // The Message-IDs of the mail delivered to the user since the test began.
    QStringList DeliveredIds(const QString& user) const
    {
        QStringList ids;
        static const QRegularExpression id(u"rules\\.(\\d+)@example\\.jp"_s);
        for (const QByteArray& message : servers->dovecot.ReadMailbox(user)) {
            const QString header = QString::fromLatin1(message.left(message.indexOf("\n\n")));
            const QRegularExpressionMatch match = id.match(header);
            if (match.hasMatch())
                ids << match.captured(1);
        }
        ids.sort();
        return ids;
    }

    const ScopedSetting<DataFolderPaths> folders_{DataFolders};
    // Every new-mail notice is off: forwarding must not depend on how new mail is announced.
    const ScopedSetting<int> enabled_{EnAutoFwd, 1}, trayCheck_{TrOnlyCheck, 0}, popup_{TRPopupForNewMail, 0},
        jump_{EnNewMailJump, 0}, current_{CurrentAccountIndex, 0};
    const ScopedSetting<QString> toAddress_{AutoFwdToAdr, peers::SendTestRecipient.address};
    QTemporaryDir data_;
    AccountSetup setup_;
    QString inbox_;
    QString protocolLog_;
    PeriodicReceiveFrame frame_;
    MailFrameServices* previousFrame_ = nullptr;
    MailRulesServices* previousRules_ = nullptr;
    AutoForwardQueue* previousQueue_ = nullptr;
    int deliveriesBefore_ = 0;
    ModalRecorder modals_;
};

// The body of the delivered message with this fixture number, LF line ends; empty when none.
QByteArray DeliveredBody(const QString& user, int number)
{
    const QByteArray id = "rules." + QByteArray::number(number) + "@example.jp";
    for (QByteArray message : servers->dovecot.ReadMailbox(user)) {
        message.replace("\r\n", "\n");
        const qsizetype end = message.indexOf("\n\n");
        if (end >= 0 && message.left(end).contains(id))
            return message.mid(end + 2).trimmed();
    }
    return {};
}

QByteArray FixtureBody(int number)
{
    QByteArray original = Fixture(number);
    original.replace("\r\n", "\n");
    return original.mid(original.indexOf("\n\n") + 2).trimmed();
}

// Japanese mail (ISO-2022-JP, and Shift_JIS sent as 8-bit) and English mail received into the
// listed inbox arrives at the forward address, each message once, its body byte for byte.
TEST_F(AutoForwardEndToEnd, ReceivedMailInAListedFolderArrivesAtTheForwardAddress)
{
    std::unique_ptr<CComInfo> first = MakeAccountJob(setup_);
    ASSERT_NE(first, nullptr);
    TheAutoFwdManager().SetForwardList({u"0"_s + StripDataFolderPrefix(first->inboxFolder)});

    ASSERT_EQ(Receive(Fixtures({1, 3, 5, 6})), 1) << protocolLog_.toStdString();
    ASSERT_EQ(TheAutoFwdManager().QueuedCount(), 4);

    EXPECT_EQ(SendQueue(), 4);
    ASSERT_TRUE(servers->postfix->WaitForDeliveries(deliveriesBefore_ + 4))
        << servers->postfix->LogText().toStdString();
    ASSERT_TRUE(servers->postfix->WaitForIdle());
    EXPECT_EQ(servers->postfix->DeliveryCount(), deliveriesBefore_ + 4);
    const QString taro = peers::SendTestRecipient.name;
    EXPECT_EQ(DeliveredIds(taro), (QStringList{u"1"_s, u"3"_s, u"5"_s, u"6"_s}));
    for (int n : {1, 6})
        EXPECT_EQ(DeliveredBody(taro, n), FixtureBody(n)) << n;
}

// Mail received into a folder that is not on the list is not queued.
TEST_F(AutoForwardEndToEnd, MailOutsideTheListIsNotQueued)
{
    TheAutoFwdManager().SetForwardList({u"0Account9/Inbox.ctx"_s});
    ASSERT_EQ(Receive(Fixtures({3})), 1) << protocolLog_.toStdString();
    EXPECT_EQ(TheAutoFwdManager().QueuedCount(), 0);
    EXPECT_TRUE(QDir(DataFolders.workFolder).entryList({u"afmsg*"_s}, QDir::Files).isEmpty());
}

}  // namespace
