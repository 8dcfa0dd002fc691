// The desktop session ends while a receive from Dovecot runs: the session manager's request to
// save reaches the frame, then the process is killed, as the desktop ends the processes of a
// session. Nothing is lost: the next receive leaves every server message in the inbox exactly
// once and the folder reads back whole. The receive runs in the probe program.

#include "foundation/line_ends.h"
#include "mail/folder_files.h"
#include "support/child_process.h"
#include "support/dovecot_server.h"
#include "support/pop3_test_account.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMessages = 400;
// Handed to the probe as its last argument. It must stay well below kMessages, so that the kill
// lands while messages are still to come; the test checks that the count read before the kill is
// at least 40 and below 400.
constexpr int kEndAfter = 40;

// The parameter is the account's keepOnServer setting. SetUp fills a mailbox on a Dovecot of its
// own and prepares the account data folder; the probe processes then work on that same folder, one
// after the other.
class SessionEndDuringReceive : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        QString why;
        // A skip in SetUp also keeps the test body from running.
        if (!peers::DovecotServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dovecot.Start(&why)) << why.toStdString();
        account.user = u"ending"_s;
        account.password = u"Session-End-5"_s;
        account.port = dovecot.Pop3Port();
        account.keepOnServer = GetParam();
        ASSERT_TRUE(dovecot.AddUser(account.user, account.password));
        // The probe is given the path of this file, not the password itself.
        passwordFile = data.filePath(u"password"_s);
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(account.password.toUtf8());
        file.close();
        dataFolder = data.filePath(u"data"_s);
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        ASSERT_TRUE(peers::PreparePop3Account(dataFolder, account));
        // The job is made only to learn the inbox path and is gone when SetUp returns.
        std::unique_ptr<CComInfo> job = peers::MakePop3Job(account);
        ASSERT_NE(job, nullptr);
        inbox = job->inboxFolder;
        QList<QByteArray> messages;
        for (int i = 1; i <= kMessages; ++i)
            messages.append(peers::MakeTestMessage(i, 4096));
        ASSERT_TRUE(dovecot.WriteMailbox(account.user, messages));
    }

    // Each record takes Length * 2 bytes, and the integer division drops a record that is only
    // partly written. A file that does not exist yet has size 0 and counts as no records.
    int StoredRecords() const { return int(QFileInfo(inbox).size() / (FolderStatusRecord::Length * 2)); }

    QString ProbeOutput() const { return data.filePath(u"probe.out"_s); }
    // Empty while the file cannot be opened, so it can be polled before the probe has written
    // anything.
    QByteArray ProbeOutputText() const
    {
        QFile output(ProbeOutput());
        return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
    }

    void StartProbe(peers::ChildProcess& probe, int endAfter)
    {
        // Without this the second run could be judged by the words of the first.
        QFile::remove(ProbeOutput());
        QString error;
        ASSERT_TRUE(probe.Start(QString::fromUtf8(KORVI_SESSION_END_PROBE),
                                QStringList{dataFolder, QString::number(account.port), account.user, passwordFile,
                                            account.keepOnServer ? u"keep"_s : u"delete"_s, QString::number(endAfter)},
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

TEST_P(SessionEndDuringReceive, NothingIsLostAndTheNextReceiveTakesTheRestOnce)
{
    int storedAtKill = 0;
    {
        peers::ChildProcess probe;
        StartProbe(probe, kEndAfter);
        QElapsedTimer clock;
        clock.start();
        // Ends on the words, on the probe's exit or after 60 seconds. The short sleep keeps the
        // kill close to the announcement.
        while (probe.Running() && !ProbeOutputText().contains("session ending") && clock.elapsed() < 60000)
            QThread::usleep(200);
        // Read before the signal goes out, so the receive may store a few more until it dies.
        storedAtKill = StoredRecords();
        // A probe that had already ended by itself would prove nothing about a kill.
        ASSERT_TRUE(probe.Running()) << ProbeOutputText().constData();
        probe.Signal(SIGKILL);
        ASSERT_TRUE(probe.WaitForExit(60000));
        EXPECT_TRUE(probe.EndedBySignal());
        // The frame took the request and said the session may end.
        EXPECT_TRUE(ProbeOutputText().contains("session ending 1 1")) << ProbeOutputText().constData();
    }
    // Ended in the middle of the receive.
    EXPECT_GE(storedAtKill, kEndAfter);
    EXPECT_LT(storedAtKill, kMessages);
    // Killed before QUIT: the server still holds everything.
    EXPECT_EQ(dovecot.MailboxMessageCount(account.user), kMessages);

    peers::ChildProcess next;
    // This run works on the folder the killed one left behind, and it has to end by itself with
    // exit code 0.
    StartProbe(next, 0);
    ASSERT_TRUE(next.WaitForExit(120000));
    EXPECT_EQ(next.ExitCode(), 0) << ProbeOutputText().constData();

    // Message number to the times it is stored. Number 0 collects what is not a test message, and
    // value() gives 0 for a number that is absent.
    const QMap<int, int> stored = peers::CountStoredTestMessages(inbox);
    int missing = 0;
    int twice = 0;
    for (int i = 1; i <= kMessages; ++i) {
        missing += stored.value(i) == 0 ? 1 : 0;
        twice += stored.value(i) > 1 ? 1 : 0;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(stored.value(0), 0);  // nothing but the test messages
    CMailManeger manager;
    // The index is text with LineCount lines to a record, so its record count can be held against
    // the one derived from the inbox file's size.
    const qsizetype indexRecords = CountTextLines(manager.ReadFolderIndex(inbox)) / FolderIndexRecord::LineCount;
    EXPECT_EQ(indexRecords, StoredRecords());
    EXPECT_EQ(StoredRecords(), kMessages);
    // When deleting, 0 also means that the messages stored before the kill were removed from the
    // server, though they were not stored again.
    EXPECT_EQ(dovecot.MailboxMessageCount(account.user), account.keepOnServer ? kMessages : 0);
}

INSTANTIATE_TEST_SUITE_P(Accounts, SessionEndDuringReceive, ::testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "KeepOnServer" : "DeleteAfterReceive");
});

}  // namespace
