// The demo start: the data folder it writes reads back through the program's own readers, its
// mailbox reads as written with Python's email package, and the demo program runs a stand-in for
// the program on real servers, passes its environment through, and leaves nothing behind.
#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "platform/profile.h"
#include "support/child_process.h"
#include "support/demo_data_folder.h"
#include "support/modal_recorder.h"
#include "support/scoped_environment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A missing or unreadable file gives the same empty array as an empty file, so a caller that needs
// the file to be there has to check for that itself.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Old content is cut off first, and a short write counts as failure. The file closes on return, so
// another process can read it from then on.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Reads the data folder's account 1 as the program does at start-up; false when the data file is refused.
bool LoadAccountOf(const QString& folder, const QString& programPath)
{
    // These inputs are globals of the test process, so a caller keeps a KeepGlobals alive around
    // this. They must be set before SetUpDataFolders runs, and DataFolders.dataFile is read after
    // it has succeeded.
    DataFolderInput.programFilePath = programPath;
    DataFolderInput.multiUserDataFolder = folder + u'/';
    InstallAccountDataFileSections();
    return SetUpDataFolders() && LoadDataFile(DataFolders.dataFile);
}

// A POP3 session with a bare socket: the message count after USER and PASS, or -1.
int Pop3MessageCount(quint16 port, const QString& user, const QString& password)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, port);
    if (!socket.waitForConnected(5000))
        return -1;
    // Waits up to 5 seconds at a time for a whole line. On a timeout it gives an empty array,
    // which fails each "+OK" check below, so a silent server ends in -1 and not in a hang.
    auto reply = [&socket]() {
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(5000))
                return QByteArray();
        return socket.readLine();
    };
    auto command = [&](const QByteArray& line) {
        socket.write(line + "\r\n");
        return reply();
    };
    // The server speaks first: its greeting has to be read before USER goes out, or each later
    // reply would be taken for the answer to the command after it.
    if (!reply().startsWith("+OK") || !command("USER " + user.toUtf8()).startsWith("+OK"))
        return -1;
    if (!command("PASS " + password.toUtf8()).startsWith("+OK"))
        return -1;
    // "+OK 5 1830" splits into "+OK", "5" and "1830", so the count is the second field.
    const QList<QByteArray> stat = command("STAT").split(' ');
    // POP3 locks the mailbox for the length of a session. Waiting for the reply to QUIT lets the
    // session end before a caller polls again.
    command("QUIT");
    return stat.size() >= 2 && stat[0] == "+OK" ? stat[1].toInt() : -1;
}

bool PortAnswers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, port);
    return socket.waitForConnected(2000);
}

// Copies the globals that LoadAccountOf changes and puts them back at the end of the scope, also
// when an ASSERT leaves the test early. Of the account table it covers slot 0 alone. Declare it
// before the first call that changes them.
struct KeepGlobals {
    DataFolderInputs input = DataFolderInput;
    DataFolderPaths paths = DataFolders;
    AccountTableSlot slot = *TheAccountManager().Slot(0);
    ~KeepGlobals()
    {
        DataFolderInput = input;
        DataFolders = paths;
        *TheAccountManager().Slot(0) = slot;
    }
};

}  // namespace

TEST(DemoDataFolder, TheProgramFindsTheAccountInIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Taken before the writer runs, so it also serves as the record of the earlier values that the
    // checks below compare with.
    const KeepGlobals keep;
    // Nothing is created at this path. Its last part, korvi, is what the names korvi.dat and
    // korvi.ini come from.
    const QString program = dir.filePath(u"bin/korvi"_s);
    const QString folder = dir.filePath(u"taro"_s);
    peers::DemoAccount account;
    account.password = u"s3cret-Pass"_s;
    // No server runs in this test: the ports are plain numbers that must come back unchanged from
    // the data file.
    account.pop3Port = 21110;
    account.smtpPort = 21025;
    ModalRecorder recorder;
    QString error;
    ASSERT_TRUE(peers::WriteDemoDataFolder(folder, program, account, &error)) << qPrintable(error);
    // The writer leaves this process's table and paths as they were.
    EXPECT_EQ(TheAccountManager().Slot(0)->accountName, keep.slot.accountName);
    EXPECT_EQ(TheAccountManager().Slot(0)->password, keep.slot.password);
    EXPECT_EQ(DataFolderInput.multiUserDataFolder, keep.input.multiUserDataFolder);

    // The program's name gives the files' names; the password stands in neither form in the data file.
    const QByteArray dataFile = ReadAll(folder + u"/korvi.dat"_s);
    // ReadAll gives an empty array for a missing file, and the two searches below would then pass
    // without having looked at anything.
    ASSERT_FALSE(dataFile.isEmpty());
    EXPECT_FALSE(dataFile.contains(account.password.toUtf8()));
    // The size counts UTF-16 units of two bytes each: the 11 characters of this password make 22
    // bytes to search for.
    const QByteArray utf16(reinterpret_cast<const char*>(account.password.utf16()), account.password.size() * 2);
    EXPECT_FALSE(dataFile.contains(utf16));
    EXPECT_EQ(platform::GetPrivateProfileInt(u"Settings", u"MultiInstance", 0, folder + u"/korvi.ini"_s), 1);

    // From here on the process's own table and paths hold what was read from the folder, until
    // keep restores them.
    ASSERT_TRUE(LoadAccountOf(folder, program));
    const CAccountManeger& accounts = TheAccountManager();
    ASSERT_TRUE(accounts.IsAccountUsed(0));
    EXPECT_EQ(accounts.CountUsedAccounts(), 1);
    const AccountTableSlot* slot = accounts.Slot(0);
    EXPECT_EQ(slot->receiveServer, u"127.0.0.1"_s);
    EXPECT_EQ(slot->receivePort, 21110);
    EXPECT_EQ(slot->smtpServer, u"127.0.0.1"_s);
    EXPECT_EQ(slot->smtpPort, 21025);
    EXPECT_EQ(slot->userId, u"demo"_s);
    EXPECT_EQ(slot->password, account.password);
    EXPECT_EQ(slot->mailAddress, u"demo@example.test"_s);
    EXPECT_EQ(accounts.GetAccountName(0), u"デモ"_s);
    for (const quint32 flag : {quint32(kFlagApop), quint32(kFlagSkipReceived), quint32(kFlagPopBeforeSmtp),
                               quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthCramMd5), quint32(kFlagImap4)})
        EXPECT_FALSE(accounts.HasAccountFlag(0, flag)) << std::hex << flag;
    EXPECT_TRUE(accounts.HasAccountFlag(0, kFlagMakeMessageId));  // a new account's flags

    AccountOptions options;
    AccountRuleBlocks rules;
    CDataFile dialup;
    EXPECT_EQ(LoadAccountSettingsData(accounts.GetAccountFolderPath(0) + AccountFileName, {options, rules, dialup}),
              AccountFileRead::Loaded);
    EXPECT_EQ(options.receiveSecurity, 0);
    EXPECT_EQ(options.smtpSecurity, 0);
    EXPECT_EQ(options.deleteAfterReceive, 1);
    EXPECT_EQ(recorder.count(), 0);
}

TEST(DemoMessages, ReadAsWrittenByPythonsEmailPackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QByteArray> messages = peers::MakeDemoMessages(u"demo@example.test"_s);
    // Checked before the loop, since the expected lines below are written for exactly these five
    // messages in this order.
    ASSERT_EQ(messages.size(), 5);
    QStringList files;
    for (int i = 0; i < messages.size(); ++i) {
        files << dir.filePath(QString::number(i) + u".eml"_s);
        ASSERT_TRUE(WriteAll(files.last(), messages[i]));
    }
    // Every header and text part decoded, one line per field; attachments by their decoded name and content.
    const QString script
        = uR"(
import sys, email, email.policy
for path in sys.argv[1:]:
    m = email.message_from_binary_file(open(path, 'rb'), policy=email.policy.default)
    print('From:', m['From'].addresses[0].display_name, '|', m['Subject'], '|', m['To'])
    for part in m.walk():
        if part.is_multipart():
            continue
        if part.get_filename():
            print('Attachment:', part.get_filename(), part.get_content().strip().splitlines()[1])
        else:
            print('Text:', part.get_content().strip().splitlines()[0])
)"_s;
    QByteArray output, errors;
    // With -c, Python puts "-c" in sys.argv[0], so the files start at index 1 and are printed in
    // the order of the list.
    ASSERT_TRUE(peers::RunProgram(u"python3"_s, QStringList{u"-c"_s, script} + files, QString(), &output, &errors))
        << errors.constData();
    // Five messages give a From and a Text line each, and the third has an attachment as well, 11
    // lines in all. For the attachment the script prints the second line of its content, for a
    // text part the first.
    const QStringList expected = {
        u"From: 山田 太郎 | 来週の打ち合わせについて | demo@example.test"_s,
        u"Text: デモさん"_s,
        u"From: Alice Baker | Welcome aboard | demo@example.test"_s,
        u"Text: Hello,"_s,
        u"From: 佐藤 花子 | 資料を送ります | demo@example.test"_s,
        u"Text: 佐藤です。"_s,
        u"Attachment: 日程表.csv 2026-12-22,14:00,kick-off"_s,
        u"From: Korvi Builds | Nightly build finished: all tests passed | demo@example.test"_s,
        u"Text: The nightly build finished at 23:04."_s,
        u"From: 鈴木 一郎 | Re: 来週の打ち合わせについて | demo@example.test"_s,
        u"Text: 鈴木です。"_s,
    };
    // Without trimming, the line end after the last line would add an empty twelfth entry.
    EXPECT_EQ(QString::fromUtf8(output).trimmed().split(u'\n'), expected);
}

// The stand-in for the program records its arguments, one environment switch and a copy of the
// data folder, then waits for the test's word and ends with exit code 3.
TEST(DemoStart, RunsTheProgramOnLiveServersAndLeavesNothingBehind)
{
    QString why;
    if (!peers::DovecotServer::CanRun(&why))
        GTEST_SKIP() << qPrintable(why);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.path();
    // The name matters: LoadAccountOf later takes this path as the program's, and the data file's
    // name follows from it.
    const QString standIn = dir.filePath(u"korvi"_s);
    // %1 is the one place marker that arg() finds here, as %s and %DIDAVIREDUZIV% have no digit
    // after the percent sign. The script puts the user's name in for the placeholder itself, and
    // touches "started" last, so that file's presence means the records and the copy are complete.
    ASSERT_TRUE(WriteAll(standIn, QStringLiteral(R"(#!/bin/sh
out='%1'
printf '%s\n' "$@" > "$out/arguments"
printf '%s\n' "$KORVI_CLOSE_AFTER_SECONDS" > "$out/environment"
folder=$(printf '%s' "$2" | sed "s/%DIDAVIREDUZIV%/$(id -un)/")
cp -r "$folder" "$out/data" && touch "$out/started"
while [ ! -e "$out/go" ]; do sleep 0.05; done
exit 3
)")
                                      .arg(out)
                                      .toUtf8()));
    // A newly written file has no execute permission, and the demo refuses a program that cannot
    // be run.
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ScopedEnvironment environment;
    environment.set("KORVI_CLOSE_AFTER_SECONDS", u"7"_s);
    environment.unset("SUDO_UID");  // the stand-in writes into this test's folder, as this user
    peers::ChildProcess demo;
    ASSERT_TRUE(demo.Start(QStringLiteral(KORVI_DEMO_PROGRAM), {standIn, u"extra"_s},
                           {.outputFile = out + u"/demo.log"_s, .errorFile = out + u"/demo.log"_s}, &why))
        << qPrintable(why);
    // A demo that ends early also ends the wait, so a failed start does not cost the full minute
    // and its log is shown at once.
    const QDeadlineTimer started(60000);
    while (!QFile::exists(out + u"/started"_s) && demo.Running() && !started.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(out + u"/started"_s)) << ReadAll(out + u"/demo.log"_s).constData();

    const QStringList arguments = QString::fromUtf8(ReadAll(out + u"/arguments"_s)).trimmed().split(u'\n');
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[0], u"/F"_s);
    EXPECT_TRUE(arguments[1].endsWith(u"/%DIDAVIREDUZIV%"_s)) << qPrintable(arguments[1]);
    EXPECT_EQ(arguments[2], u"extra"_s);
    EXPECT_EQ(ReadAll(out + u"/environment"_s), "7\n");
    // Drops the last part of the path: /tmp/korvi-demo-abc/%DIDAVIREDUZIV% becomes
    // /tmp/korvi-demo-abc, the folder that must be gone at the end.
    const QString throwAway = arguments[1].section(u'/', 0, -2);
    EXPECT_TRUE(QFileInfo(throwAway).isDir());

    // The account in the folder reaches the seeded mailbox, and what is sent to its address comes back.
    const KeepGlobals keep;
    ModalRecorder recorder;
    ASSERT_TRUE(LoadAccountOf(out + u"/data"_s, standIn));
    const AccountTableSlot account = *TheAccountManager().Slot(0);
    ASSERT_FALSE(account.password.isEmpty());
    EXPECT_FALSE(ReadAll(out + u"/demo.log"_s).contains(account.password.toUtf8()));
    const auto pop3Port = quint16(account.receivePort);
    const auto smtpPort = quint16(account.smtpPort);
    EXPECT_EQ(Pop3MessageCount(pop3Port, account.userId, account.password), 5);
    const QByteArray address = account.mailAddress.toUtf8();
    ASSERT_TRUE(peers::SendWithPlainSocket(
        smtpPort, address, address, "From: " + address + "\r\nTo: " + address + "\r\nSubject: back\r\n\r\nhello\r\n"));
    const QDeadlineTimer delivered(20000);
    int count = 0;
    // The server may accept a message before it is in the mailbox, so the count is polled. A
    // failed session gives -1, which is below 6 too and leads to another try.
    while ((count = Pop3MessageCount(pop3Port, account.userId, account.password)) < 6 && !delivered.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(count, 6);

    ASSERT_TRUE(WriteAll(out + u"/go"_s, QByteArray()));
    ASSERT_TRUE(demo.WaitForExit(30000));
    EXPECT_EQ(demo.ExitCode(), 3);
    EXPECT_FALSE(QFileInfo::exists(throwAway));
    EXPECT_FALSE(PortAnswers(pop3Port));
    EXPECT_FALSE(PortAnswers(smtpPort));
}
