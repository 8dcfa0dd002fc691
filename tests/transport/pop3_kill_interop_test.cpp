// A receive killed with SIGKILL at many moments, again and again, then run to its end: every
// message of the server is in the inbox, none lost and (once the client notes a message ahead of
// its store) none twice, with the account keeping mail on the server and with
// delete-after-receive. The receive runs in the probe program against a real Dovecot; the kill
// points are times after its start and numbers of messages it stored in the run.
#include "mail/folder_files.h"
#include "support/child_process.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

constexpr int kMessages = 600;

struct KillPoint {
    int afterMs;      // kill this long after the start, or
    int afterStored;  // once the run stored this many messages (then afterMs is the longest wait)
};

// Spread over the log-on, the listing, the first messages, the middle and the end; a kill on a
// stored count lands right after the store wrote the message's status record.
const KillPoint kKillPoints[] = {{0, 0},      {15, 0},      {60, 0},     {20000, 1},   {20000, 2},
                                 {20000, 37}, {20000, 150}, {20000, 3},  {20000, 200}, {20000, 1},
                                 {20000, 100}};

class Pop3Kill : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        QString why;
        if (!peers::DovecotServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dovecot.Start(&why)) << why.toStdString();
        account.user = QStringLiteral("killed");
        account.password = QStringLiteral("kill-9-secret");
        account.port = dovecot.Pop3Port();
        account.keepOnServer = GetParam();
        ASSERT_TRUE(dovecot.AddUser(account.user, account.password));
        QList<QByteArray> messages;
        for (int i = 1; i <= kMessages; ++i)
            messages.append(peers::MakeTestMessage(i, 4096));
        ASSERT_TRUE(dovecot.WriteMailbox(account.user, messages));
        passwordFile = data.filePath(QStringLiteral("password"));
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(account.password.toUtf8());
        // The inbox the probe will store into, as the same account set-up names it.
        ASSERT_TRUE(peers::PreparePop3Account(data.filePath(QStringLiteral("data")), account));
        std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        inbox = job->inboxFolder;
    }

    int StoredRecords() const
    {
        return int(QFileInfo(inbox).size() / (FolderStatusRecord::Length * 2));
    }

    QString ProbeOutput() const { return data.filePath(QStringLiteral("probe.out")); }

    void StartProbe(peers::ChildProcess& probe)
    {
        QFile::remove(ProbeOutput());
        QString error;
        ASSERT_TRUE(probe.Start(QStringLiteral(KORVI_POP3_RECEIVE_PROBE),
                                {data.filePath(QStringLiteral("data")), QString::number(account.port), account.user,
                                 passwordFile, account.keepOnServer ? QStringLiteral("keep") : QStringLiteral("delete")},
                                {.outputFile = ProbeOutput(), .errorFile = ProbeOutput()}, &error))
            << error.toStdString();
    }

    peers::DovecotServer dovecot;
    peers::Pop3AccountSettings account;
    QTemporaryDir data;
    QString passwordFile;
    QString inbox;

    // Runs the probe once per kill point, killing it there, then once to its end; returns what
    // stands in the inbox afterwards, and in runs what each run did.
    QMap<int, int> KillAtEveryPointThenFinish(QString* runs)
    {
        int kills = 0;
        for (const KillPoint& point : kKillPoints) {
            const int before = StoredRecords();
            peers::ChildProcess probe;
            StartProbe(probe);
            QElapsedTimer clock;
            clock.start();
            while (probe.Running() && clock.elapsed() < point.afterMs
                   && (point.afterStored == 0 || StoredRecords() - before < point.afterStored))
                QThread::usleep(200);
            if (probe.Running()) {
                probe.Signal(SIGKILL);
                ++kills;
            }
            EXPECT_TRUE(probe.WaitForExit(60000));
            int twice = 0;
            for (const int times : peers::CountStoredTestMessages(inbox))
                twice += times > 1 ? 1 : 0;
            *runs += QStringLiteral("kill at %1 ms / %2 stored: %3 stored in the run, %4 twice so far\n")
                         .arg(point.afterMs)
                         .arg(point.afterStored)
                         .arg(StoredRecords() - before)
                         .arg(twice);
        }
        EXPECT_GE(kills, 5);
        peers::ChildProcess probe;
        StartProbe(probe);
        EXPECT_TRUE(probe.WaitForExit(120000));
        QFile output(ProbeOutput());
        output.open(QIODevice::ReadOnly);
        EXPECT_EQ(probe.ExitCode(), 0) << output.readAll().constData();
        EXPECT_EQ(dovecot.MailboxMessageCount(account.user), account.keepOnServer ? kMessages : 0);
        return peers::CountStoredTestMessages(inbox);
    }
};

TEST_P(Pop3Kill, NoMessageIsLostWhereverTheReceiveIsKilled)
{
    QString runs;
    const QMap<int, int> stored = KillAtEveryPointThenFinish(&runs);
    int missing = 0;
    for (int i = 1; i <= kMessages; ++i)
        missing += stored.value(i) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0) << runs.toStdString();
    EXPECT_EQ(stored.value(0), 0);  // nothing but the test messages
}

TEST_P(Pop3Kill, NoMessageIsStoredTwiceWhereverTheReceiveIsKilled)
{
    QString runs;
    const QMap<int, int> stored = KillAtEveryPointThenFinish(&runs);
    int twice = 0;
    for (int i = 1; i <= kMessages; ++i)
        twice += stored.value(i) > 1 ? 1 : 0;
    EXPECT_EQ(twice, 0) << runs.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Accounts, Pop3Kill, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "KeepOnServer" : "DeleteAfterReceive"); });

}  // namespace
