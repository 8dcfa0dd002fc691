#pragma once
// The application started for real on a throw-away data folder, for the window tests of the
// application: the data folder, the configuration and the run-time folders live in a temporary
// folder, and the settings the start changes are put back when the fixture ends. With
// withDemoAccount the data folder holds one account whose inbox gets the demo mailbox. Its message
// boxes take the console form unless a test asks for them on the screen.

#include "app/child_frame_window.h"
#include "app/message_box_window.h"
#include "foundation/admin_profile.h"
#include "app/tesmo_app.h"
#include "foundation/data_folder.h"
#include "foundation/frame_settings.h"
#include "foundation/startup_password.h"
#include "mail/mail_manager.h"
#include "support/demo_data_folder.h"
#include "support/modal_recorder.h"
#include "support/scoped_environment.h"
#include "support/scoped_setting.h"
#include "support/transfer_form.h"
#include "transport/account_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

class StartedApp : public ::testing::Test {
protected:
    void StartApp(bool withDemoAccount, MessageBoxForm boxForm = MessageBoxForm::Console)
    {
        ASSERT_TRUE(temp.isValid());
        const QString root = temp.path() + u'/';
        QDir().mkpath(root + u"bin"_s);
        QDir().mkpath(root + u"run"_s);
        QFile::setPermissions(root + u"run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString programPath = root + u"bin/korvi"_s;
        DataFolderInput = DataFolderInputs();
        DataFolderInput.programFilePath = programPath;
        environment.set("XDG_CONFIG_HOME", root + u"config"_s);
        environment.set("XDG_DATA_HOME", root + u"data"_s);
        environment.set("XDG_RUNTIME_DIR", root + u"run"_s);
        const QString dataFolder = root + u"mail/"_s + LogonUserName() + u'/';
        QDir().mkpath(dataFolder);
        if (withDemoAccount) {
            QString error;
            ASSERT_TRUE(peers::WriteDemoDataFolder(dataFolder, programPath, peers::DemoAccount(), &error))
                << error.toStdString();
        }
        app = std::make_unique<CTesmoApp>();
        app->commandLineText = u"/F "_s + root + u"mail/%DIDAVIREDUZIV%"_s;
        if (!commandLineRest.isEmpty())
            app->commandLineText += u' ' + commandLineRest;
        app->consoleMessageBoxes = boxForm == MessageBoxForm::Console;
        ModalRecorder boxes;
        ASSERT_TRUE(app->InitInstance()) << boxes.texts().join(u'\n').toStdString();
        ASSERT_NE(app->mailWindow, nullptr);
        started = true;
    }

    // Stores the demo mailbox into the folder (empty: the first account's inbox) and returns its path.
    QString StoreDemoMail(const QString& folder = {})
    {
        const QString inbox = folder.isEmpty() ? TheAccountManager().GetInboxFolderPath(0) : folder;
        for (const QByteArray& message : peers::MakeDemoMessages(peers::DemoAccount().address)) {
            const QByteArray transfer = TransferForm(message);
            EXPECT_TRUE(
                TheMailManager().StoreReceivedMessage(nullptr, transfer, inbox, 0, nullptr, nullptr, false, false));
        }
        return inbox;
    }

    void TearDown() override
    {
        if (app && started)
            app->ExitInstance();
        app.reset();
    }

    // What the command line holds after the data-folder option.
    QString commandLineRest;
    QTemporaryDir temp;
    ScopedEnvironment environment;
    ScopedSetting<DataFolderInputs> input{DataFolderInput};
    ScopedSetting<DataFolderPaths> folders{DataFolders};
    ScopedSetting<QString> adminFolder{AdminFolder};
    ScopedSetting<AdministrationProfile> profile{AdminProfile};
    ScopedSetting<AdminLockFlags> locks{AdminLocks};
    ScopedSetting<QString> password{StartupPassword};
    ScopedSetting<int> usedCount{UsedCount};
    ScopedSetting<AccountTableSlot> slot0{*TheAccountManager().Slot(0)};
    ScopedSetting<int> currentAccount{CurrentAccountIndex};
    std::unique_ptr<CTesmoApp> app;
    bool started = false;
};
