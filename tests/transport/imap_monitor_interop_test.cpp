// The IMAP4 monitor's kept sessions against a real Dovecot: one log-on per account however often
// its session is asked for, a NOOP on it at every keep-alive pass, and a NOOP that fails because
// the connection broke logs the session out so that the next operation logs on afresh. (Dovecot's
// stop leaves its open connections served, so the break comes from a cutting proxy.)
#include "transport/imap_monitor.h"

#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "socket_test_server.h"
#include "support/cutting_proxy.h"
#include "support/dovecot_server.h"
#include "support/modal_recorder.h"
#include "support/pop3_test_account.h"
#include "support/scoped_setting.h"
#include "transport/account_table.h"
#include "transport/imap_client.h"
#include "transport/protocol_logs.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CountingHost : public ImapMonitorHost {
public:
    int queueWork = 0;
    void ProcessPendingImapOperations() override { ++queueWork; }
};

class ImapMonitorDovecot : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        if (!peers::DovecotServer::CanRunImap(&error))
            GTEST_SKIP() << error.toStdString();
        ASSERT_TRUE(data.isValid());
        dovecot = std::make_unique<peers::DovecotServer>(peers::DovecotLayout::MaildirSlash);
        ASSERT_TRUE(dovecot->Start(&error)) << error.toStdString();
        account.user = u"keeper"_s;
        account.password = u"secret"_s;
        account.host = u"localhost"_s;
        ASSERT_TRUE(dovecot->AddUser(account.user, account.password));
        ASSERT_TRUE(peers::PreparePop3Account(data.path(), account));
        TheAccountManager().SetDefaultAccountPaths(0);
        TheAccountManager().SetAccountFlag(0, true, kFlagImap4);
        job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        previousHost_ = SetImapMonitorHost(&host);
    }
    void TearDown() override
    {
        monitor.StopAll();
        SetImapMonitorHost(previousHost_);
        TheAccountManager().SetAccountFlag(0, false, kFlagImap4);
        TheAccountManager().Slot(0)->inUse = 0;
    }

    bool LogOn(CImapManeger* session, quint16 port = 0)
    {
        return session
               && session->ImapConnectAndLogin(job.get(), account.host, port ? port : dovecot->ImapPort(), account.user,
                                               account.password, nullptr);
    }
    // Dovecot's log-on lines of the user; its log process writes a moment after the answer.
    int LoginsSeen(int atLeast)
    {
        int count = 0;
        for (int wait = 0; wait < 40; ++wait) {
            count = int(dovecot->LogText().count("imap-login: Info: Login: user=<" + account.user.toUtf8() + ">"));
            if (count >= atLeast)
                break;
            QThread::msleep(50);
        }
        return count;
    }

    sockettest::SocketSettingsScope socketSettings{0, 100};
    const ScopedSetting<int> online{EnImap4Online, 1};
    const ScopedSetting<int> collectLog{CollectLog, 1};
    const ScopedSetting<AccountFolderSet> folderSet{CurrentFolderSet};
    const ScopedSetting<int> accountIndex{CurrentAccountIndex};
    ModalRecorder modals;
    QTemporaryDir data;
    std::unique_ptr<peers::DovecotServer> dovecot;
    peers::Pop3AccountSettings account;
    std::unique_ptr<CComInfo> job;
    CountingHost host;
    ImapMonitorHost* previousHost_ = nullptr;
    CImapMonitor monitor;
};

TEST_F(ImapMonitorDovecot, TheKeptSessionLogsOnOnceAndGetsANoopAtEveryPass)
{
    CImapManeger* session = monitor.GetSession(0);
    ASSERT_TRUE(LogOn(session)) << session->SessionCommandLog().toStdString();
    // The next operation asks for the account's session again and finds it logged on.
    ASSERT_EQ(monitor.GetSession(0), session);
    ASSERT_TRUE(LogOn(session));
    EXPECT_EQ(LoginsSeen(1), 1);

    for (int pass = 1; pass <= 2; ++pass) {
        const QByteArray tagBefore = session->LastTag();
        monitor.KeepAlivePass();
        EXPECT_TRUE(session->SessionCommandLog().contains(u" NOOP"_s)) << session->SessionCommandLog().toStdString();
        EXPECT_NE(session->LastTag(), tagBefore) << "pass " << pass;
        EXPECT_TRUE(session->LoggedOn());
        EXPECT_EQ(host.queueWork, pass);
    }
    EXPECT_EQ(LoginsSeen(1), 1);
}

TEST_F(ImapMonitorDovecot, AFailedNoopLogsOutAndTheNextOperationLogsOnAgain)
{
    peers::CuttingProxy proxy(dovecot->ImapPort());
    ASSERT_TRUE(proxy.Start());
    CImapManeger* session = monitor.GetSession(0);
    ASSERT_TRUE(LogOn(session, proxy.Port())) << session->SessionCommandLog().toStdString();
    // The connection breaks as the server answers the NOOP.
    proxy.CutAfterServerBytes(0);
    monitor.KeepAlivePass();
    EXPECT_EQ(proxy.CutCount(), 1);
    EXPECT_FALSE(session->LoggedOn());
    EXPECT_EQ(host.queueWork, 1) << "the queue work follows a failed pass too";
    // A pass over a logged-out session leaves it alone.
    monitor.KeepAlivePass();
    EXPECT_FALSE(session->LoggedOn());

    ASSERT_EQ(monitor.GetSession(0), session);
    ASSERT_TRUE(LogOn(session, proxy.Port())) << session->SessionCommandLog().toStdString();
    monitor.KeepAlivePass();
    EXPECT_TRUE(session->LoggedOn());
    EXPECT_TRUE(session->SessionCommandLog().contains(u" NOOP"_s));
    EXPECT_EQ(LoginsSeen(2), 2);
}

TEST_F(ImapMonitorDovecot, WithOnlineModeOffEachReleaseLogsOut)
{
    EnImap4Online = 0;
    ASSERT_TRUE(LogOn(monitor.GetSession(0)));
    monitor.ReleaseSession(0);
    EXPECT_FALSE(monitor.HasSession(0));
    ASSERT_TRUE(LogOn(monitor.GetSession(0)));
    monitor.ReleaseSession(0);
    EXPECT_EQ(LoginsSeen(2), 2);
    int loggedOut = 0;
    for (int wait = 0; wait < 40 && loggedOut < 2; ++wait, QThread::msleep(50))
        loggedOut = int(dovecot->LogText().count("Logged out"));
    EXPECT_EQ(loggedOut, 2) << dovecot->LogText().constData();
}

}  // namespace
