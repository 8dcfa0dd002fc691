#pragma once
// What every journey shares: a throw-away home (configuration, data and run-time folders), the
// real servers on loopback, the data folder with its account, and the program itself started in
// this process exactly as its main starts it, driven through its main window by UserDriver. The
// steps below are the ones a user takes; a journey reads as a list of them.

#include "app/child_frame_window.h"
#include "app/program_session.h"
#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/program_data_file.h"
#include "foundation/startup_password.h"
#include "mail/account_flags.h"
#include "mail/mail_manager.h"
#include "platform/profile.h"
#include "rules/sorting/dist_maneger.h"
#include "shell/main_frame.h"
#include "support/demo_data_folder.h"
#include "support/list_corpus.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/scoped_time_zone.h"
#include "support/user_driver.h"
#include "transport/account_file.h"
#include "transport/account_table.h"
#include "transport/com_info.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class Journey : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (NeedsServers() && !peers::DovecotServer::CanRun(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(home.isValid());
        const QString root = home.path() + u'/';
        programPath = root + u"bin/korvi"_s;
        base = root + u"mail"_s;
        folder = base + u'/' + LogonUserName();
        ASSERT_TRUE(QDir().mkpath(root + u"bin"_s));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(root + u"run"_s));
        QFile::setPermissions(root + u"run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.set("XDG_CONFIG_HOME", root + u"config"_s);
        environment.set("XDG_DATA_HOME", root + u"share"_s);
        environment.set("XDG_RUNTIME_DIR", root + u"run"_s);
        // Nor the user's keyring: without a session bus the program keeps the password in the data
        // folder.
        environment.unset("DBUS_SESSION_BUS_ADDRESS");
        DataFolderInput = DataFolderInputs();
        DataFolderInput.programFilePath = programPath;
    }

    // The journeys run against real servers, which need root; a journey that needs none says so.
    virtual bool NeedsServers() const { return true; }

    void TearDown() override
    {
        if (session)
            CloseProgram();
        // An account a journey made stays in this process's table otherwise.
        for (int i = 1; i < kMaxAccounts; ++i)
            TheAccountManager().Slot(i)->inUse = 0;
    }

    // ---- the world around the program ----

    // Dovecot (POP3) with the demo mailbox, and Postfix delivering the account's address into it.
    void StartMailServers()
    {
        QString error;
        ASSERT_TRUE(servers.Start(&error)) << error.toStdString();
    }

    // The data folder with account 1 on the mail servers (POP3 receive, SMTP send).
    void WriteMailAccount()
    {
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, servers.account, &error)) << error.toStdString();
    }

    // Loads the data folder, lets change alter account 1 and its settings file, and saves both, as
    // the account sheet would have.
    void EditAccount(const std::function<void(CAccountManeger&, AccountOptions&)>& change)
    {
        const peers::AccountTableGuard guard;
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        CAccountManeger& accounts = TheAccountManager();
        const QString settings = accounts.GetAccountFolderPath(0) + AccountFileName;
        AccountOptions options;
        AccountRuleBlocks rules;
        CDataFile dialup;
        ASSERT_EQ(LoadAccountSettingsData(settings, {options, rules, dialup}), AccountFileRead::Loaded);
        change(accounts, options);
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        ASSERT_NE(WriteAccountSettingsFile(settings, {options, rules, dialup}), 0);
    }

    // A receive rule of the account: mail whose subject contains pattern goes into the folder of
    // that name, made here. The rule editor is not there yet: the rule goes in through the rules'
    // own store.
    void WriteSubjectRule(const QString& folderName, const QString& pattern)
    {
        const peers::AccountTableGuard guard;
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
        const QString accountFolder = TheAccountManager().GetAccountFolderPath(0);
        // A folder is its ".ctx" file (with the folder of its messages beside it).
        ASSERT_TRUE(QDir().mkpath(accountFolder + folderName));
        QFile folderFile(accountFolder + folderName + u".ctx"_s);
        ASSERT_TRUE(folderFile.open(QIODevice::WriteOnly));
        folderFile.close();
        DistRule rule;
        rule.StateWord = 1 | (DistSetReceive << 16);
        rule.TargetFolder = accountFolder + folderName + u".ctx"_s;
        rule.Item1 = DistItemSubject;
        rule.Pattern1 = pattern;
        ASSERT_TRUE(CDistManeger::WriteRulesOfAccount(0, 1, &rule));
    }

    // The data folder with the demo account (no servers); fill is given the account's inbox
    // ("受信.ctx") while the data folder is loaded in this process, to store messages there as a
    // receive would before the program starts.
    void WriteDemoAccountWithInbox(const std::function<void(const QString& inbox)>& fill)
    {
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        const peers::AccountTableGuard guard;
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        fill(TheAccountManager().GetAccountFolderPath(0) + u"受信.ctx"_s);
    }

    // A second account on the same servers, named name, its folder a copy of the first one's;
    // both accounts get the flags.
    void AddSecondAccount(const QString& name, quint32 flagsOfBoth)
    {
        const peers::AccountTableGuard guard;
        const AccountTableSlot second = *TheAccountManager().Slot(1);
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        CAccountManeger& accounts = TheAccountManager();
        *accounts.Slot(1) = *accounts.Slot(0);
        accounts.Slot(1)->accountName = name;
        accounts.SetAccountFlag(1, true, accounts.AccountFlags(0));
        accounts.SetAccountFlag(0, true, flagsOfBoth);
        accounts.SetAccountFlag(1, true, flagsOfBoth);
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        ASSERT_TRUE(CopyFolderTree(accounts.GetAccountFolderPath(0), accounts.GetAccountFolderPath(1)));
        *TheAccountManager().Slot(1) = second;
    }
    static bool CopyFolderTree(const QString& from, const QString& to)
    {
        QDirIterator walk(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        if (!QDir().mkpath(to))
            return false;
        while (walk.hasNext()) {
            const QString path = walk.next();
            const QString target = to + u'/' + QDir(from).relativeFilePath(path);
            if (walk.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
                return false;
        }
        return true;
    }

    // Loads the data folder into this process's tables (an AccountTableGuard puts them back).
    void LoadDataFolderHere()
    {
        DataFolderInput.programFilePath = programPath;
        DataFolderInput.multiUserDataFolder = folder + u'/';
        InstallAccountDataFileSections();
        ASSERT_TRUE(SetUpDataFolders() && LoadDataFile(DataFolders.dataFile));
    }

    // A folder of account 1 (its ".ctx" file and the folder of its messages), made while the data
    // folder is loaded in this process; path gets its ".ctx" path.
    static void MakeFolderOfAccount(const QString& name, QString* path)
    {
        const QString account = TheAccountManager().GetAccountFolderPath(0);
        *path = account + name + u".ctx"_s;
        QFile folder(*path);
        ASSERT_TRUE(folder.open(QIODevice::WriteOnly));
        folder.close();
        ASSERT_TRUE(QDir().mkpath(account + name));
    }

    // A [Mailer] (or other) setting of the program's profile beside the data.
    void WriteProfile(const QString& section, const QString& key, const QString& value)
    {
        const QString profile = folder + u'/' + QFileInfo(ProgramPathWithExtension(programPath, u"ini"_s)).fileName();
        ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, profile));
    }

    // ---- the program ----

    // Starts the program on the data folder as "korvi /F <folder>" does.
    void StartProgram()
    {
        session = std::make_unique<ProgramSession>(u"/F "_s + base + u"/%DIDAVIREDUZIV%"_s);
        ASSERT_TRUE(session->Start()) << "the program did not start";
        ASSERT_NE(user.Frame(), nullptr) << "the program started without a main window";
        user.Frame()->show();
        QApplication::setActiveWindow(user.Frame());
        QApplication::processEvents();
    }

    // Closes the main window as the user does with its close box, then lets the program end.
    void CloseProgram()
    {
        if (CMainFrame* frame = user.Frame())
            frame->close();
        QApplication::processEvents();
        const int exitCode = session->End();
        session.reset();
        EXPECT_EQ(exitCode, 0);
    }

    // ---- steps ----

    // メッセージの受信, then the wait for the session to end and its results to be shown.
    void Receive()
    {
        ASSERT_TRUE(user.RunCommand(CMainFrame::ID_RECEIVE_MAIL));
        ASSERT_TRUE(user.WaitUntilIdle(u"the receive to end"_s));
    }
    void OpenFolder(const QString& name) { ASSERT_TRUE(user.OpenFolder(name)); }
    void SelectRow(const QString& subject) { ASSERT_TRUE(user.SelectRow(subject)); }
    // Waits until the list shows a row with each of the subjects.
    void ExpectListed(const QStringList& subjects)
    {
        ASSERT_TRUE(user.WaitFor(
            [&] {
                const QStringList shown = user.ListSubjects();
                for (const QString& subject : subjects) {
                    if (!shown.contains(subject))
                        return false;
                }
                return true;
            },
            u"the list to show "_s + subjects.join(u", "_s), 10000))
            << user.ListRows().join(u'\n').toStdString();
    }
    // Waits until a window other than the mail window is open in the frame (a composition) and
    // hands it back; null (a failure) when none came up.
    QMdiSubWindow* WaitForComposition(const QString& what)
    {
        QMdiSubWindow* composition = nullptr;
        const bool opened = user.WaitFor(
            [&] {
                for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList()) {
                    if (!qobject_cast<CChildFrame*>(child))
                        composition = child;
                }
                return composition != nullptr;
            },
            what, 10000);
        return opened ? composition : nullptr;
    }
    // A plain text message from 山田 to the demo account, stored into the folder as a POP3 receive
    // stores it (before the program starts); its id "<" idPrefix, a running number, "@example.jp>".
    static void StoreTextMail(const QString& folderPath, const QString& subject, int hour, const QString& body,
                              const QByteArray& idPrefix)
    {
        static int number = 0;
        const QByteArray message = "From: =?UTF-8?B?" + u"山田"_s.toUtf8().toBase64()
                                   + "?= <yamada@example.jp>\nTo: demo@example.test\nSubject: =?UTF-8?B?"
                                   + subject.toUtf8().toBase64() + "?=\nDate: Mon, 01 Jan 2024 "
                                   + QByteArray::number(hour) + ":00:00 +0900\nMessage-ID: <" + idPrefix
                                   + QByteArray::number(++number)
                                   + "@example.jp>\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                                     "Content-Transfer-Encoding: 8bit\n\n"
                                   + body.toUtf8();
        int ruleHit = -1;
        ASSERT_TRUE(TheMailManager().StoreReceivedMessage(nullptr, list_corpus::Pop3Transfer(message), folderPath, 2,
                                                          nullptr, &ruleHit, true, false));
    }
    // Waits until the reading view shows the text.
    void ExpectShown(const QString& text)
    {
        ASSERT_TRUE(user.WaitFor([&] { return user.ViewText().contains(text); },
                                 u"the reading view to show \""_s + text + u'"', 10000))
            << user.ViewText().toStdString();
    }

    QTemporaryDir home;
    // The user lives where the mail is written: dates show as their senders wrote them.
    ScopedTimeZone timeZone{"Asia/Tokyo"};
    ScopedEnvironment environment;
    QString programPath;
    QString base;
    QString folder;
    peers::DemoServers servers;
    std::unique_ptr<ProgramSession> session;
    UserDriver user;

    // The program's globals that a start changes, put back for the next journey in this process.
    ScopedSetting<DataFolderInputs> input{DataFolderInput};
    ScopedSetting<DataFolderPaths> folders{DataFolders};
    ScopedSetting<QString> adminFolder{AdminFolder};
    ScopedSetting<AdministrationProfile> profile{AdminProfile};
    ScopedSetting<AdminLockFlags> locks{AdminLocks};
    ScopedSetting<QString> password{StartupPassword};
    ScopedSetting<int> usedCount{UsedCount};
    ScopedSetting<AccountTableSlot> slot0{*TheAccountManager().Slot(0)};
    ScopedSetting<int> currentAccount{CurrentAccountIndex};
};
