// The program itself, run as the user runs it, on a data folder whose account receives from a real
// Dovecot on loopback by the periodic receive at its shortest interval: every message of the
// mailbox lands in the inbox exactly once, the message list shows them (Japanese and English
// subjects), and a second run with the messages still on the server receives none of them again.
#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "platform/profile.h"
#include "support/child_process.h"
#include "support/demo_data_folder.h"
#include "support/scoped_environment.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The periodic receive's shortest interval is ten seconds: the first receive comes then, and the
// close well before the second one is due.
constexpr int kCloseAfterSeconds = 16;
constexpr int kExitWaitMs = 120000;

// Marks account 1 of the demo folder for the periodic receive, keeps what it receives on the server
// (skipping what it received before) and switches the periodic receive on at ten seconds. The inbox's ".ctx" path, or
// empty.
QString PrepareForPeriodicReceive(const QString& folder, const QString& program, QString* error)
{
    const peers::AccountTableGuard guard;
    DataFolderInput.programFilePath = program;
    DataFolderInput.multiUserDataFolder = folder + u'/';
    InstallAccountDataFileSections();
    if (!SetUpDataFolders() || !LoadDataFile(DataFolders.dataFile)) {
        *error = u"the demo data file does not load"_s;
        return {};
    }
    CAccountManeger& accounts = TheAccountManager();
    // Messages stay on the server; the ids of those received keep them from coming twice.
    accounts.SetAccountFlag(0, true, kFlagPeriodicReceive | kFlagSkipReceived);
    if (!DataFile.SaveDataFile(DataFolders.dataFile, false)) {
        *error = u"the data file cannot be written"_s;
        return {};
    }
    AccountOptions options;
    options.deleteAfterReceive = 0;
    options.receiveSecurity = 0;
    options.smtpSecurity = 0;
    AccountRuleBlocks rules;
    CDataFile dialup;
    if (WriteAccountSettingsFile(accounts.GetAccountFolderPath(0) + AccountFileName, {options, rules, dialup}) == 0) {
        *error = u"the account settings cannot be written"_s;
        return {};
    }
    const QString profile = folder + u'/' + QFileInfo(ProgramPathWithExtension(program, u"ini"_s)).fileName();
    for (const auto& [key, value] : {std::pair{u"TimerReceiving"_s, u"1"_s},
                                     {u"ByBaseTime"_s, u"0"_s},
                                     {u"IntervalMinutes"_s, u"1"_s},
                                     {u"ShorterTMBaseSecFlag"_s, u"1"_s}}) {
        if (!platform::WritePrivateProfileString(u"Mailer", key, value, profile)) {
            *error = u"cannot write "_s + profile;
            return {};
        }
    }
    const std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(0));
    if (!job) {
        *error = u"no job for account 1"_s;
        return {};
    }
    return job->inboxFolder;
}

// How often each demo message (by the number in "<demo.N@...>") stands in the folder, read through
// the store; messages of another form count under 0.
QMap<int, int> CountDemoMessages(const QString& folder)
{
    CMailManeger manager;
    QMap<int, int> counts;
    const int stored = manager.CountFolderMessages(folder, nullptr);
    const QString index = manager.ReadFolderIndex(folder);
    static const QRegularExpression messageId(u"\\nMessage-ID: <demo\\.(\\d+)@"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    for (int n = 0; n < stored; ++n) {
        const QRegularExpressionMatch match = messageId.match(manager.ReadMessageText(folder, n, index));
        ++counts[match.hasMatch() ? match.captured(1).toInt() : 0];
    }
    return counts;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!peers::DovecotServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(home_.isValid());
        program_ = QFileInfo(QStringLiteral(KORVI_PROGRAM)).absoluteFilePath();
        base_ = home_.path() + u"/data"_s;
        folder_ = base_ + u'/' + LogonUserName();
        QString error;
        ASSERT_TRUE(servers_.Start(&error)) << error.toStdString();
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder_, program_, servers_.account, &error)) << error.toStdString();
        inbox_ = PrepareForPeriodicReceive(folder_, program_, &error);
        ASSERT_FALSE(inbox_.isEmpty()) << error.toStdString();

        // Nothing of the user's own: the registry, the default data folder and the instance socket
        // live in the test's folder.
        const QString runtime = home_.path() + u"/runtime"_s;
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment_.set("XDG_CONFIG_HOME", home_.path() + u"/config"_s);
        environment_.set("XDG_DATA_HOME", home_.path() + u"/share"_s);
        environment_.set("XDG_RUNTIME_DIR", runtime);
        environment_.set("QT_QPA_PLATFORM", u"offscreen"_s);
        environment_.set("KORVI_CLOSE_AFTER_SECONDS", QString::number(kCloseAfterSeconds));
        // Nor the user's keyring: without a session bus to reach it by, the program keeps the
        // test account's password in the data folder.
        environment_.unset("DBUS_SESSION_BUS_ADDRESS");
        environment_.unset("DISPLAY");
    }

    // Runs the program on the folder until it closes itself; its exit code, or -1.
    int RunProgram(const QString& dumpFolder)
    {
        environment_.set("KORVI_DUMP_AT_CLOSE", dumpFolder);
        peers::ChildProcess program;
        peers::ChildOptions options;
        options.outputFile = home_.path() + u"/program.log"_s;
        options.errorFile = options.outputFile;
        QString error;
        if (!program.Start(program_, {u"/F"_s, base_ + u"/%DIDAVIREDUZIV%"_s}, options, &error)) {
            ADD_FAILURE() << error.toStdString();
            return -1;
        }
        if (!program.WaitForExit(kExitWaitMs)) {
            ADD_FAILURE() << "the program did not close";
            program.Stop(5000);
            return -1;
        }
        return program.ExitCode();
    }

    QString ProgramLog() const
    {
        QFile log(home_.path() + u"/program.log"_s);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir home_;
    peers::DemoServers servers_;
    ScopedEnvironment environment_;
    QString program_;
    QString base_;
    QString folder_;
    QString inbox_;
};

TEST_F(EndToEnd, PeriodicReceiveStoresEachMessageOnceAndTheListShowsThem)
{
    const QMap<int, int> once{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};

    const QString firstDump = home_.path() + u"/first"_s;
    ASSERT_EQ(RunProgram(firstDump), 0) << ProgramLog().toStdString();
    EXPECT_EQ(CountDemoMessages(inbox_), once);
    // Kept on the server: the second run finds them all again and must take none of them.
    EXPECT_EQ(servers_.servers.dovecot.MailboxMessageCount(servers_.account.user), 5);

    QFile rows(firstDump + u"/message_list.txt"_s);
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly)) << "no list dump";
    const QString listed = QString::fromUtf8(rows.readAll());
    for (const QString& subject : {u"来週の打ち合わせについて"_s, u"Welcome aboard"_s, u"資料を送ります"_s,
                                   u"Nightly build finished: all tests passed"_s, u"Re: 来週の打ち合わせについて"_s})
        EXPECT_TRUE(listed.contains(subject)) << subject.toStdString() << " not in\n" << listed.toStdString();
    EXPECT_EQ(listed.count(u'\n'), 5) << listed.toStdString();
    const QImage window(firstDump + u"/main_window.png"_s);
    EXPECT_FALSE(window.isNull());

    ASSERT_EQ(RunProgram(home_.path() + u"/second"_s), 0) << ProgramLog().toStdString();
    EXPECT_EQ(CountDemoMessages(inbox_), once);
}

}  // namespace
