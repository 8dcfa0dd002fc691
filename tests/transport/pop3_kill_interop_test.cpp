// A receive killed with SIGKILL at many moments, again and again, then run to its end: every
// message of the server is in the inbox, none lost and (once the client notes a message ahead of
// its store) none twice, with the account keeping mail on the server and with
// delete-after-receive. The receive runs in the probe program against a real Dovecot; the kill
// points are times after its start and numbers of messages it stored in the run, and, for the
// last message of a session, each file write it makes.
#include "foundation/line_ends.h"
#include "mail/folder_files.h"
#include "support/child_process.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMailboxMessages = 600;

struct KillPoint {
    int afterMs;      // kill this long after the start, or
    int afterStored;  // once the run stored this many messages (then afterMs is the longest wait)
};

// Spread over the log-on, the listing, the first messages, the middle and the end; a kill on a
// stored count lands right after the store wrote the message's status record.
const KillPoint kKillPoints[] = {{0, 0},       {15, 0},    {60, 0},      {20000, 1}, {20000, 2},  {20000, 37},
                                 {20000, 150}, {20000, 3}, {20000, 200}, {20000, 1}, {20000, 100}};

// A Dovecot with the test user, and the probe's data folder and inbox.
class Pop3KillFixture : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        QString why;
        if (!peers::DovecotServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dovecot.Start(&why)) << why.toStdString();
        account.user = u"killed"_s;
        account.password = u"kill-9-secret"_s;
        account.port = dovecot.Pop3Port();
        account.keepOnServer = GetParam();
        ASSERT_TRUE(dovecot.AddUser(account.user, account.password));
        passwordFile = data.filePath(u"password"_s);
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(account.password.toUtf8());
        UseDataFolder(u"data"_s);
    }

    // The server holds test messages 1 to count, and nothing else.
    void FillMailbox(int count)
    {
        QList<QByteArray> messages;
        for (int i = 1; i <= count; ++i)
            messages.append(peers::MakeTestMessage(i, 4096));
        ASSERT_TRUE(dovecot.WriteMailbox(account.user, messages));
    }

    // The probe stores into a data folder of this name; inbox is its receive folder, as the same
    // account set-up names it.
    void UseDataFolder(const QString& name)
    {
        dataFolder = data.filePath(name);
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        ASSERT_TRUE(peers::PreparePop3Account(dataFolder, account));
        std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        inbox = job->inboxFolder;
    }

    int StoredRecords() const { return int(QFileInfo(inbox).size() / (FolderStatusRecord::Length * 2)); }

    QString ProbeOutput() const { return data.filePath(u"probe.out"_s); }

    QByteArray ProbeOutputText() const
    {
        QFile output(ProbeOutput());
        return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
    }

    void StartProbe(peers::ChildProcess& probe, const QStringList& killPoint = {})
    {
        QFile::remove(ProbeOutput());
        QString error;
        ASSERT_TRUE(probe.Start(QString::fromUtf8(KORVI_POP3_RECEIVE_PROBE),
                                QStringList{dataFolder, QString::number(account.port), account.user, passwordFile,
                                            account.keepOnServer ? u"keep"_s : u"delete"_s}
                                    + killPoint,
                                {.outputFile = ProbeOutput(), .errorFile = ProbeOutput()}, &error))
            << error.toStdString();
    }

    peers::DovecotServer dovecot;
    peers::Pop3AccountSettings account;
    QTemporaryDir data;
    QString passwordFile;
    QString dataFolder;
    QString inbox;
};

class Pop3Kill : public Pop3KillFixture {
protected:
    void SetUp() override
    {
        Pop3KillFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            FillMailbox(kMailboxMessages);
    }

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
            *runs += u"kill at %1 ms / %2 stored: %3 stored in the run, %4 twice so far\n"_s.arg(point.afterMs)
                         .arg(point.afterStored)
                         .arg(StoredRecords() - before)
                         .arg(twice);
        }
        EXPECT_GE(kills, 5);
        peers::ChildProcess probe;
        StartProbe(probe);
        EXPECT_TRUE(probe.WaitForExit(120000));
        EXPECT_EQ(probe.ExitCode(), 0) << ProbeOutputText().constData();
        EXPECT_EQ(dovecot.MailboxMessageCount(account.user), account.keepOnServer ? kMailboxMessages : 0);
        return peers::CountStoredTestMessages(inbox);
    }
};

TEST_P(Pop3Kill, NoMessageIsLostWhereverTheReceiveIsKilled)
{
    QString runs;
    const QMap<int, int> stored = KillAtEveryPointThenFinish(&runs);
    int missing = 0;
    for (int i = 1; i <= kMailboxMessages; ++i)
        missing += stored.value(i) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0) << runs.toStdString();
    EXPECT_EQ(stored.value(0), 0);  // nothing but the test messages
}

TEST_P(Pop3Kill, NoMessageIsStoredTwiceWhereverTheReceiveIsKilled)
{
    QString runs;
    const QMap<int, int> stored = KillAtEveryPointThenFinish(&runs);
    int twice = 0;
    for (int i = 1; i <= kMailboxMessages; ++i)
        twice += stored.value(i) > 1 ? 1 : 0;
    EXPECT_EQ(twice, 0) << runs.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Accounts, Pop3Kill, ::testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "KeepOnServer" : "DeleteAfterReceive");
});

// The last message of a session is the one no later append of the same session repairs: a
// receive killed at each file write it makes (its text, its journal line, its index record, its
// status record, the received-id store, the emptying of the journal), then run again, leaves
// every server message in the inbox once, with as many status records as index records, and
// the server's copies deleted only when the account deletes and the message is whole.
using Pop3KillAtWrite = Pop3KillFixture;

TEST_P(Pop3KillAtWrite, EveryWriteOfTheLastMessageLeavesTheFolderWholeAfterTheNextReceive)
{
    constexpr int kLast = 3;
    const QString points[] = {u"mbx"_s, u"journal"_s, u"hdx"_s, u"ctx"_s, u"ids"_s, u"journal-cut"_s};
    CMailManeger manager;
    for (const QString& point : points) {
        SCOPED_TRACE(point.toStdString());
        UseDataFolder(u"data-"_s + point);
        FillMailbox(kLast);
        {
            peers::ChildProcess killed;
            StartProbe(killed, {point, QString::number(kLast)});
            ASSERT_TRUE(killed.WaitForExit(60000));
            // Every point lies on the way of a receive of three new messages.
            EXPECT_TRUE(killed.EndedBySignal()) << ProbeOutputText().constData();
        }
        // Killed before QUIT: the server deleted nothing yet.
        EXPECT_EQ(dovecot.MailboxMessageCount(account.user), kLast);

        peers::ChildProcess again;
        StartProbe(again);
        ASSERT_TRUE(again.WaitForExit(60000));
        EXPECT_EQ(again.ExitCode(), 0) << ProbeOutputText().constData();

        const QMap<int, int> stored = peers::CountStoredTestMessages(inbox);
        for (int i = 1; i <= kLast; ++i)
            EXPECT_EQ(stored.value(i), 1) << "message " << i;
        EXPECT_EQ(stored.value(0), 0);
        const qsizetype indexRecords = CountTextLines(manager.ReadFolderIndex(inbox)) / FolderIndexRecord::LineCount;
        EXPECT_EQ(indexRecords, StoredRecords());
        EXPECT_EQ(dovecot.MailboxMessageCount(account.user), account.keepOnServer ? kLast : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, Pop3KillAtWrite, ::testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "KeepOnServer" : "DeleteAfterReceive");
});

}  // namespace
