#pragma once
// A data folder with one mail account pointed at a throw-away Dovecot (POP3) and Postfix (SMTP) on
// loopback, for the demo start of the program and for the end-to-end tests that run the program
// on such a folder. Mail sent to the account's own address is delivered into its POP3 mailbox, so
// it comes back on the next receive.
//
// Both servers speak plain POP3 and SMTP to the account (no TLS, no SMTP AUTH): they listen on
// 127.0.0.1 only and live as long as the demo. The password is generated here and written only
// into the account; nothing prints it.
//
// Typical use (as root, for the servers):
//     peers::DemoServers servers;
//     ASSERT_TRUE(servers.Start(&error)) << error;
//     ASSERT_TRUE(peers::WriteDemoDataFolder(base + "/" + LogonUserName(), programPath,
//                                            servers.account, &error)) << error;
//     ... run programPath with /F base + "/%DIDAVIREDUZIV%" ...
//
// Header only: it uses the transport library, which the peer support library does not link.

#include "foundation/data_folder.h"
#include "foundation/program_data_file.h"
#include "platform/iconv_codec.h"
#include "platform/profile.h"
#include "support/pop3_test_account.h"
#include "support/send_test_account.h"
#include "transport/account_file.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace peers {

struct DemoAccount {
    QString accountName = u"デモ"_s;
    QString displayName = u"Demo User"_s;
    QString address = u"demo@example.test"_s;  // its own address, and the one its mailbox receives
    QString user = u"demo"_s;                  // POP3 log-on name
    QString password;
    quint16 pop3Port = 0;  // plain POP3 on 127.0.0.1
    quint16 smtpPort = 0;  // plain SMTP on 127.0.0.1, no AUTH
};

// Text in ISO-2022-JP through the system's converter (not the program's own codecs, which the
// demo is meant to show at work); empty when it cannot be converted.
inline QByteArray DemoIso2022Jp(const QString& text)
{
    platform::IconvCodec codec("ISO-2022-JP", "UTF-8");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    int errorCode = 0;
    if (!codec.isValid()
        || codec.convert(utf8.constData(), size_t(utf8.size()), out, &errorCode) != size_t(utf8.size()))
        return {};
    codec.finish(out);
    return out;
}

// One encoded word of the text in ISO-2022-JP, as Japanese mailers write headers.
inline QByteArray DemoEncodedWord(const QString& text)
{
    return "=?ISO-2022-JP?B?" + DemoIso2022Jp(text).toBase64() + "?=";
}

// The demo mailbox: Japanese mail in ISO-2022-JP (one with an attachment, one a reply in the same
// thread) and English mail, addressed to address. CR LF line ends.
inline QList<QByteArray> MakeDemoMessages(const QString& address)
{
    const QByteArray to = address.toUtf8();
    auto japaneseText = [](const QByteArray& headers, const QString& body) {
        return headers
               + "MIME-Version: 1.0\r\n"
                 "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
                 "Content-Transfer-Encoding: 7bit\r\n"
                 "\r\n"
               + DemoIso2022Jp(body);
    };
    QList<QByteArray> messages;

    messages << japaneseText("From: " + DemoEncodedWord(u"山田 太郎"_s) + " <taro.yamada@example.jp>\r\n"
                             "To: " + to + "\r\n"
                             "Subject: " + DemoEncodedWord(u"来週の打ち合わせについて"_s) + "\r\n"
                             "Date: Mon, 14 Dec 2026 09:12:00 +0900\r\n"
                             "Message-ID: <demo.1@example.jp>\r\n",
                             u"デモさん\r\n\r\nお疲れさまです。山田です。\r\n"
                             "来週の打ち合わせは、火曜日の午後二時からでいかがでしょうか。\r\n"
                             "場所は三階の会議室を予約してあります。\r\n\r\nよろしくお願いいたします。\r\n"_s);

    messages << QByteArray("From: Alice Baker <alice.baker@example.org>\r\n"
                           "To: " + to + "\r\n"
                           "Subject: Welcome aboard\r\n"
                           "Date: Mon, 14 Dec 2026 10:30:00 +0900\r\n"
                           "Message-ID: <demo.2@example.org>\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: text/plain; charset=us-ascii\r\n"
                           "Content-Transfer-Encoding: 7bit\r\n"
                           "\r\n"
                           "Hello,\r\n\r\n"
                           "This mailbox lives on a test server on your own machine. Write a message to\r\n"
                           + to + " and it comes back the next time you receive.\r\n\r\n"
                           "Alice\r\n");

    const QByteArray boundary = "----=_demo_boundary_3";
    const QByteArray schedule = "date,time,topic\r\n2026-12-22,14:00,kick-off\r\n2026-12-24,10:00,review\r\n";
    messages << "From: " + DemoEncodedWord(u"佐藤 花子"_s) + " <hanako.sato@example.jp>\r\n"
                "To: " + to + "\r\n"
                "Subject: " + DemoEncodedWord(u"資料を送ります"_s) + "\r\n"
                "Date: Tue, 15 Dec 2026 08:45:00 +0900\r\n"
                "Message-ID: <demo.3@example.jp>\r\n"
                "MIME-Version: 1.0\r\n"
                "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n"
                "\r\n"
                "--" + boundary + "\r\n"
                "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
                "Content-Transfer-Encoding: 7bit\r\n"
                "\r\n"
                + DemoIso2022Jp(u"佐藤です。\r\n打ち合わせの日程表を添付します。ご確認ください。\r\n"_s)
                + "\r\n--" + boundary + "\r\n"
                "Content-Type: text/csv; name=\"" + DemoEncodedWord(u"日程表.csv"_s) + "\"\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"" + DemoEncodedWord(u"日程表.csv"_s) + "\"\r\n"
                "\r\n"
                + schedule.toBase64() + "\r\n"
                "--" + boundary + "--\r\n";

    messages << QByteArray("From: Korvi Builds <builds@example.net>\r\n"
                           "To: " + to + "\r\n"
                           "Subject: Nightly build finished: all tests passed\r\n"
                           "Date: Tue, 15 Dec 2026 23:05:00 +0900\r\n"
                           "Message-ID: <demo.4@example.net>\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: text/plain; charset=us-ascii\r\n"
                           "Content-Transfer-Encoding: 7bit\r\n"
                           "\r\n"
                           "The nightly build finished at 23:04.\r\n\r\n"
                           "  build    ok\r\n"
                           "  tests    ok\r\n"
                           "  package  ok\r\n");

    messages << japaneseText("From: " + DemoEncodedWord(u"鈴木 一郎"_s) + " <ichiro.suzuki@example.jp>\r\n"
                             "To: " + to + "\r\n"
                             "Cc: taro.yamada@example.jp\r\n"
                             "Subject: Re: " + DemoEncodedWord(u"来週の打ち合わせについて"_s) + "\r\n"
                             "Date: Wed, 16 Dec 2026 11:20:00 +0900\r\n"
                             "Message-ID: <demo.5@example.jp>\r\n"
                             "In-Reply-To: <demo.1@example.jp>\r\n"
                             "References: <demo.1@example.jp>\r\n",
                             u"鈴木です。\r\n\r\n> 来週の打ち合わせは、火曜日の午後二時からでいかがでしょうか。\r\n\r\n"
                             "火曜日の午後二時で大丈夫です。資料は前日までに用意します。\r\n"_s);
    return messages;
}

// A password for the demo user: 24 letters and digits from the system's random source.
inline QString MakeDemoPassword()
{
    static const QString alphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"_s;
    QString password;
    for (int i = 0; i < 24; ++i)
        password += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return password;
}

// Dovecot with the demo user, its mailbox seeded with MakeDemoMessages, and Postfix delivering the
// account's address into that mailbox. Needs root; stopped by the destructor.
struct DemoServers {
    DeliveringServers servers;
    DemoAccount account;

    // Fills in account's password (when empty) and ports. False with the reason in error.
    bool Start(QString* error)
    {
        if (account.password.isEmpty())
            account.password = MakeDemoPassword();
        if (!servers.Start({{account.user, account.password, account.address}}, error))
            return false;
        if (!servers.dovecot.WriteMailbox(account.user, MakeDemoMessages(account.address))) {
            *error = u"the demo mailbox could not be written"_s;
            return false;
        }
        account.pop3Port = servers.dovecot.Pop3Port();
        account.smtpPort = servers.postfix->SmtpPort();
        return true;
    }
};

// Puts this process's data-folder paths, account 1 and the current account back as they were.
struct AccountTableGuard {
    DataFolderInputs input = DataFolderInput;
    DataFolderPaths paths = DataFolders;
    AccountTableSlot slot = *TheAccountManager().Slot(0);
    quint32 flags = TheAccountManager().AccountFlags(0);
    int current = CurrentAccountIndex;
    ~AccountTableGuard()
    {
        DataFolderInput = input;
        DataFolders = paths;
        *TheAccountManager().Slot(0) = slot;
        TheAccountManager().SetAccountFlag(0, false, ~quint32(0));
        TheAccountManager().SetAccountFlag(0, true, flags);
        CurrentAccountIndex = current;
    }
};

// Lays a data folder out at folder (made when missing) as the program at programPath finds it
// when started with a data-folder option naming it: the program data file (programPath's name
// with "dat") holding account 1, that account's settings file and standard folders, and a profile
// (programPath's name with "ini") that lets this instance run beside another one of the same
// user. False with the reason in error. The data-folder paths and the account table of this
// process are restored afterwards.
inline bool WriteDemoDataFolder(const QString& folder, const QString& programPath, const DemoAccount& account,
                                QString* error)
{
    const QString base = QDir(folder).absolutePath() + u'/';
    if (!QDir().mkpath(base)) {
        *error = u"cannot make the folder "_s + base;
        return false;
    }
    const AccountTableGuard restore;

    DataFolderInput.programFilePath = QFileInfo(programPath).absoluteFilePath();
    DataFolderInput.multiUserDataFolder = base;
    if (!SetUpDataFolders()) {
        *error = u"cannot lay the data folder out in "_s + base;
        return false;
    }

    CAccountManeger& accounts = TheAccountManager();
    accounts.ResetAccountSlot(0);
    AccountTableSlot* slot = accounts.Slot(0);
    slot->accountName = account.accountName;
    slot->receiveServer = u"127.0.0.1"_s;
    slot->receivePort = account.pop3Port;
    slot->smtpServer = u"127.0.0.1"_s;
    slot->smtpPort = account.smtpPort;
    slot->userId = account.user;
    slot->password = account.password;
    slot->displayName = account.displayName;
    slot->mailAddress = account.address;
    for (const quint32 flag : {quint32(kFlagApop), quint32(kFlagSkipReceived), quint32(kFlagPopBeforeSmtp),
                               quint32(kFlagSmtpAuthLogin), quint32(kFlagSmtpAuthCramMd5)})
        accounts.SetAccountFlag(0, false, flag);
    CurrentAccountIndex = 0;

    InstallAccountDataFileSections();
    if (!DataFile.SaveDataFile(DataFolders.dataFile, false)) {
        *error = u"cannot write "_s + DataFolders.dataFile;
        return false;
    }

    // Received mail leaves the server: the demo mailbox then holds only what is still to come.
    AccountOptions options;
    options.deleteAfterReceive = 1;
    options.receiveSecurity = 0;
    options.smtpSecurity = 0;
    AccountRuleBlocks rules;
    CDataFile dialup;
    const QString accountFolder = accounts.GetAccountFolderPath(0);
    if (!QDir().mkpath(accountFolder)
        || WriteAccountSettingsFile(accountFolder + AccountFileName, {options, rules, dialup}) == 0) {
        *error = u"cannot write the account settings in "_s + accountFolder;
        return false;
    }
    const std::unique_ptr<CComInfo> job(accounts.NewAccountInfo(0));
    if (!job || !MakeJobFolders(*job)) {
        *error = u"cannot make the account's folders in "_s + accountFolder;
        return false;
    }

    // Another instance of the same user (the user's own mail) must not take this start over.
    const QString profile = base + QFileInfo(ProgramPathWithExtension(programPath, u"ini"_s)).fileName();
    if (!platform::WritePrivateProfileString(u"Settings", u"MultiInstance", u"1", profile)) {
        *error = u"cannot write "_s + profile;
        return false;
    }
    return true;
}

// Lets the account of a demo data folder receive by itself, so that a newcomer sees mail without
// knowing which button receives: the account takes part in the periodic receive, switched on in
// the profile at its shortest interval (its first run ten seconds after the start). False with the
// reason in error. The data-folder paths and the account table of this process are restored.
inline bool SwitchOnDemoReceive(const QString& folder, const QString& programPath, QString* error)
{
    const QString base = QDir(folder).absolutePath() + u'/';
    const AccountTableGuard restore;
    DataFolderInput.programFilePath = QFileInfo(programPath).absoluteFilePath();
    DataFolderInput.multiUserDataFolder = base;
    InstallAccountDataFileSections();
    if (!SetUpDataFolders() || !LoadDataFile(DataFolders.dataFile)) {
        *error = u"the demo data file does not load"_s;
        return false;
    }
    TheAccountManager().SetAccountFlag(0, true, kFlagPeriodicReceive);
    if (!DataFile.SaveDataFile(DataFolders.dataFile, false)) {
        *error = u"cannot write "_s + DataFolders.dataFile;
        return false;
    }
    const QString profile = base + QFileInfo(ProgramPathWithExtension(programPath, u"ini"_s)).fileName();
    for (const auto& [key, value] : {std::pair{u"TimerReceiving"_s, u"1"_s},
                                     {u"ByBaseTime"_s, u"0"_s},
                                     {u"IntervalMinutes"_s, u"1"_s},
                                     {u"ShorterTMBaseSecFlag"_s, u"1"_s}}) {
        if (!platform::WritePrivateProfileString(u"Mailer", key, value, profile)) {
            *error = u"cannot write "_s + profile;
            return false;
        }
    }
    return true;
}

}  // namespace peers
