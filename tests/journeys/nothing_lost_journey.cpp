// Nothing lost: what the user left (the folders, the messages, which of them were read) is there
// again after a close and a new start; and a receive killed half-way, then run again, leaves every
// message in the inbox exactly once.
#include "journey.h"

#include "support/child_process.h"
#include "support/dovecot_server.h"

#include <QRegularExpression>

#include <csignal>

namespace {

// The kill comes while the receive is under way: enough mail that it takes a while.
constexpr int kKillMailboxSize = 300;
constexpr int kKillMessageBytes = 30000;
// The periodic receive's first run comes ten seconds after the start.
constexpr int kSecondRunSeconds = 40;
constexpr int kProgramWaitMs = 120000;
// A message on show is marked read after the read delay (three seconds unless set otherwise).
constexpr int kReadLimitMs = 10000;

class NothingLost : public Journey {
protected:
    // Waits until the list no longer shows the row of that subject as unread: a message on show
    // is marked read once the read delay has passed.
    void ExpectMarkedRead(const QString& subject)
    {
        ASSERT_TRUE(user.WaitFor([&] { return !user.UnreadSubjects().contains(subject); },
                                 u"the list to show \""_s + subject + u"\" read"_s, kReadLimitMs))
            << user.UnreadSubjects().join(u", "_s).toStdString();
    }
};

TEST_F(NothingLost, FoldersAndMessagesAreAsLeftAfterARestart)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"Welcome aboard"_s});
    // The user reads two of the five.
    SelectRow(u"Welcome aboard"_s);
    ExpectShown(u"This mailbox lives on a test server"_s);
    SelectRow(u"資料を送ります"_s);
    ExpectShown(u"打ち合わせの日程表を添付します"_s);
    OpenFolder(u"送信"_s);
    const QStringList folders = user.FolderLabels();
    OpenFolder(u"受信"_s);
    const QStringList rows = user.ListRows();
    user.Screenshot(u"nothing_lost_before_close"_s);
    CloseProgram();

    StartProgram();
    EXPECT_EQ(user.FolderLabels(), folders);
    OpenFolder(u"受信"_s);
    ASSERT_TRUE(user.WaitFor([&] { return user.ListRows().size() == rows.size(); }, u"the inbox's rows"_s, 10000));
    EXPECT_EQ(user.ListRows(), rows);
    user.Screenshot(u"nothing_lost_after_restart"_s);
}

// A message is marked read when it stayed on show for the read delay: the user reads two, goes to
// 送信 and back, closes and starts again; the same two are read, the other three not.
TEST_F(NothingLost, ReadStatesAreAsLeftAfterARestart)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"来週の打ち合わせについて"_s, u"Welcome aboard"_s});
    // Reading two of the five leaves three unread: each stays on show until the list marks it read.
    SelectRow(u"Welcome aboard"_s);
    ExpectShown(u"This mailbox lives on a test server"_s);
    ExpectMarkedRead(u"Welcome aboard"_s);
    SelectRow(u"資料を送ります"_s);
    ExpectShown(u"打ち合わせの日程表を添付します"_s);
    ExpectMarkedRead(u"資料を送ります"_s);
    OpenFolder(u"送信"_s);
    const QStringList folders = user.FolderLabels();
    OpenFolder(u"受信"_s);
    const QStringList rows = user.ListRows();
    const QStringList unread = user.UnreadSubjects();
    EXPECT_FALSE(unread.contains(u"Welcome aboard"_s)) << unread.join(u", "_s).toStdString();
    EXPECT_FALSE(unread.contains(u"資料を送ります"_s)) << unread.join(u", "_s).toStdString();
    EXPECT_EQ(unread.size(), 3) << unread.join(u", "_s).toStdString();
    user.Screenshot(u"nothing_lost_read_before_close"_s);
    CloseProgram();

    StartProgram();
    EXPECT_EQ(user.FolderLabels(), folders);
    OpenFolder(u"受信"_s);
    ASSERT_TRUE(user.WaitFor([&] { return user.ListRows().size() == rows.size(); }, u"the inbox's rows"_s, 10000));
    EXPECT_EQ(user.ListRows(), rows);
    EXPECT_EQ(user.UnreadSubjects(), unread);
    user.Screenshot(u"nothing_lost_read_after_restart"_s);
}

// How often each test message (by the number in "<interop.N@...>") stands in the folder.
QMap<int, int> CountTestMessages(const QString& folder)
{
    CMailManeger store;
    QMap<int, int> counts;
    const QString index = store.ReadFolderIndex(folder);
    static const QRegularExpression messageId(u"\\nMessage-ID: <interop\\.(\\d+)@"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    for (int n = 0; n < store.CountFolderMessages(folder, nullptr); ++n) {
        const QRegularExpressionMatch match = messageId.match(store.ReadMessageText(folder, n, index));
        ++counts[match.hasMatch() ? match.captured(1).toInt() : 0];
    }
    return counts;
}

TEST_F(NothingLost, AReceiveKilledHalfWayThenRunAgainStoresEveryMessageOnce)
{
    StartMailServers();
    QList<QByteArray> mailbox;
    for (int n = 1; n <= kKillMailboxSize; ++n)
        mailbox << peers::MakeTestMessage(n, kKillMessageBytes);
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, mailbox));
    WriteMailAccount();
    // The receive starts by itself (periodic, at its shortest interval) and keeps the messages on
    // the server, so that the second run must skip what the first one stored.
    EditAccount([](CAccountManeger& accounts, AccountOptions& options) {
        accounts.SetAccountFlag(0, true, kFlagPeriodicReceive | kFlagSkipReceived);
        options.deleteAfterReceive = 0;
    });
    for (const auto& [key, value] : {std::pair{u"TimerReceiving"_s, u"1"_s},
                                     {u"ByBaseTime"_s, u"0"_s},
                                     {u"IntervalMinutes"_s, u"1"_s},
                                     {u"ShorterTMBaseSecFlag"_s, u"1"_s}})
        WriteProfile(u"Mailer"_s, key, value);
    QString inbox;
    {
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
        inbox = TheAccountManager().GetInboxFolderPath(0);
    }
    ASSERT_FALSE(inbox.isEmpty());

    environment.set("QT_QPA_PLATFORM", u"offscreen"_s);
    const QString program = QFileInfo(QStringLiteral(KORVI_PROGRAM)).absoluteFilePath();
    const QStringList arguments{u"/F"_s, base + u"/%DIDAVIREDUZIV%"_s};
    peers::ChildOptions options;
    options.outputFile = home.path() + u"/program.log"_s;
    options.errorFile = options.outputFile;
    QString error;
    {
        peers::ChildProcess first;
        ASSERT_TRUE(first.Start(program, arguments, options, &error)) << error.toStdString();
        // Killed as soon as the receive has stored some of the mail, not all of it.
        ASSERT_TRUE(user.WaitFor([&] { return CMailManeger().CountFolderMessages(inbox, nullptr) > 0; },
                                 u"the first messages to be stored"_s, kProgramWaitMs));
        first.Signal(SIGKILL);
        ASSERT_TRUE(first.WaitForExit(10000));
    }
    const int storedBeforeKill = CMailManeger().CountFolderMessages(inbox, nullptr);
    EXPECT_LT(storedBeforeKill, kKillMailboxSize) << "the receive ended before the kill";

    environment.set("KORVI_CLOSE_AFTER_SECONDS", QString::number(kSecondRunSeconds));
    environment.set("KORVI_DUMP_AT_CLOSE", home.path() + u"/second"_s);
    peers::ChildProcess second;
    ASSERT_TRUE(second.Start(program, arguments, options, &error)) << error.toStdString();
    ASSERT_TRUE(second.WaitForExit(kProgramWaitMs)) << "the second run did not close";
    EXPECT_EQ(second.ExitCode(), 0);

    QMap<int, int> once;
    for (int n = 1; n <= kKillMailboxSize; ++n)
        once[n] = 1;
    EXPECT_EQ(CountTestMessages(inbox), once);
}

}  // namespace
