// Jumps across accounts: with the mark jumps reaching further accounts, the next marked message
// lies in a folder of the second account; the jump makes that account active, opens the folder
// and selects the message, and the previous jump comes back. The Message-Id jump finds a message
// of the second account the same way.
#include "journey.h"

#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "support/beep_counter.h"
#include "support/loopback_ports.h"
#include "support/scoped_setting.h"
#include "support/stored_bytes.h"
#include "support/test_files.h"
#include "transport/worker_threads.h"
#include "views/list/reg_list.h"
#include "views/tree/folder_tree.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

namespace {

const QString kOtherAccount = u"個人"_s;
const QString kFolder = u"旅行"_s;

class Jumps : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(AddSecondAccountWithMarkedMail());
    }

    // The second account's folder 旅行 with one message of mark 3 (status written as the store
    // writes it: UTF-16LE, CRLF, an index of eight lines a message).
    void AddSecondAccountWithMarkedMail()
    {
        const peers::AccountTableGuard guard;
        const AccountTableSlot second = *TheAccountManager().Slot(1);
        ASSERT_NO_FATAL_FAILURE(LoadDataFolderHere());
        CAccountManeger& accounts = TheAccountManager();
        accounts.ResetAccountSlot(1);
        accounts.Slot(1)->accountName = kOtherAccount;
        ASSERT_TRUE(DataFile.SaveDataFile(DataFolders.dataFile, false));
        const QString path = accounts.GetAccountFolderPath(1) + kFolder;
        ASSERT_TRUE(QDir().mkpath(path));
        const QString text
            = u"From: 鈴木 <suzuki@example.jp>\r\nTo: demo@example.jp\r\nSubject: 京都の宿\r\n"
              u"Message-Id: <kyoto@example.jp>\r\n\r\n二泊で予約しました。\r\n"_s;
        const QString index = u"0\r\n"_s + QString::number(text.size() * 2)
                              + u"\r\n鈴木 <suzuki@example.jp>\r\ndemo@example.jp\r\n京都の宿\r\n1704673260\r\n00\r\n"
                                u"<kyoto@example.jp>\x01\x01\r\n"_s;
        ASSERT_NO_FATAL_FAILURE(WriteAll(path + u".ctx"_s, Utf16(u"11030\r\n"_s)));
        ASSERT_NO_FATAL_FAILURE(WriteAll(path + u'/' + kFolder + u".hdx"_s, Utf16(index)));
        ASSERT_NO_FATAL_FAILURE(WriteAll(path + u'/' + kFolder + u".mbx"_s, Utf16(text)));
        *TheAccountManager().Slot(1) = second;
    }

    QString ShownFolder() const
    {
        const CRegList* list = user.MailWindow() ? user.MailWindow()->List() : nullptr;
        return list ? list->GetFolderPath() : QString();
    }

    ScopedSetting<int> markScope{MarkJumpType, 2};
    ScopedSetting<int> idScope{MessageIdJumpType, 2};
    ScopedSetting<int> round{JumpRound, 1};
    ScopedSetting<QString> messageId{JumpMessageId};
};

TEST_F(Jumps, MarkAndIdJumpsReachTheSecondAccount)
{
    StartProgram();
    MarkJumpType = 2;
    MessageIdJumpType = 2;
    OpenFolder(u"受信"_s);
    const int firstAccount = CurrentAccountIndex;

    // The commands reach the frame as their menu items will send them.
    ASSERT_TRUE(user.Frame()->DispatchNavigationCommand(CMainFrame::ID_NEXT_ANY_MARK));
    ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == u"京都の宿"_s; },
                             u"the mark jump to the second account's message"_s, 10000))
        << ShownFolder().toStdString();
    EXPECT_NE(CurrentAccountIndex, firstAccount) << "the second account is active";
    EXPECT_TRUE(ShownFolder().endsWith(kFolder + u".ctx"_s)) << ShownFolder().toStdString();
    ExpectShown(u"二泊で予約しました。"_s);
    user.Screenshot(u"mark_jump_other_account"_s);

    // Back to the first account's inbox, then the Id jump across.
    OpenFolder(peers::DemoAccount().accountName + u"/受信"_s);
    ASSERT_TRUE(user.WaitFor([&] { return CurrentAccountIndex == firstAccount; }, u"the first account again"_s));
    JumpMessageId = u"<kyoto@example.jp>"_s;
    ASSERT_TRUE(user.Frame()->DispatchNavigationCommand(CMainFrame::ID_NEXT_MESSAGE_ID));
    ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == u"京都の宿"_s; },
                             u"the Id jump to the second account's message"_s, 10000))
        << ShownFolder().toStdString();
}

// In the all-accounts mode a click on another account's folder makes that account the active one
// and shows the folder; the window title's path of a folder joins its labels with " - ".
TEST_F(Jumps, AFolderOfAnotherAccountMakesThatAccountActive)
{
    StartProgram();
    OpenFolder(u"受信"_s);
    const int firstAccount = CurrentAccountIndex;
    ASSERT_TRUE(user.ExpandFolder(kOtherAccount));
    OpenFolder(kOtherAccount + u'/' + kFolder);
    ASSERT_TRUE(user.WaitFor([&] { return user.SelectedSubject() == u"京都の宿"_s || !user.ListSubjects().isEmpty(); },
                             u"the other account's folder in the list"_s, 10000))
        << ShownFolder().toStdString();
    EXPECT_NE(CurrentAccountIndex, firstAccount);
    EXPECT_EQ(TheAccountManager().GetAccountName(CurrentAccountIndex), kOtherAccount);
    EXPECT_TRUE(ShownFolder().endsWith(kFolder + u".ctx"_s)) << ShownFolder().toStdString();
    EXPECT_EQ(user.ListSubjects(), QStringList{u"京都の宿"_s});

    CFolderTree* tree = user.MailWindow() ? user.MailWindow()->Tree() : nullptr;
    ASSERT_NE(tree, nullptr);
    // The sent folder lists its folders from the start.
    QString title;
    tree->GetFolderTitlePath(&title,
                             TheAccountManager().GetAccountFolderPath(CurrentAccountIndex) + u"送信/待ち.ctx"_s);
    EXPECT_EQ(title, u"送信 - 待ち"_s);
}

// While a patrol receive runs, a click on another account's folder only beeps: the active account
// and the list stay as they were. The receive server here takes the connection and never greets, so
// the patrol runs until the user stops it; the patrol's command returns only then, so the click is
// made from inside it, as the user's would come.
TEST_F(Jumps, DuringAPatrolReceiveAnotherAccountsFolderOnlyBeeps)
{
    QTcpServer silent;
    const quint16 port = peers::PickFreeLoopbackPort();
    ASSERT_TRUE(port != 0 && silent.listen(QHostAddress::LocalHost, port)) << port;
    ASSERT_NO_FATAL_FAILURE(EditAccount([port](CAccountManeger& accounts, AccountOptions&) {
        accounts.Slot(0)->receivePort = port;
        accounts.Slot(0)->password = u"secret"_s;
        accounts.SetReceiveTourAccount(0, true);
        accounts.SetReceiveTourAccount(1, false);
    }));
    StartProgram();
    OpenFolder(u"受信"_s);
    const int firstAccount = CurrentAccountIndex;
    const QString inbox = ShownFolder();
    ASSERT_TRUE(user.ExpandFolder(kOtherAccount));

    const BeepCounter beepCounter;
    bool clicked = false;
    QTimer whilePatrolRuns;
    whilePatrolRuns.setInterval(20);
    QObject::connect(&whilePatrolRuns, &QTimer::timeout, [&] {
        if (PatrolReceiveFlag == 0 || CommunicatingFlag == 0)
            return;
        whilePatrolRuns.stop();
        EXPECT_TRUE(user.OpenFolder(kOtherAccount + u'/' + kFolder));
        clicked = true;
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(CurrentAccountIndex, firstAccount);
        EXPECT_EQ(ShownFolder(), inbox);
        user.Screenshot(u"patrol_refuses_account_switch"_s);
        EXPECT_TRUE(user.RunCommand(CMainFrame::ID_ABORT_TRANSFER));
    });
    whilePatrolRuns.start();
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_PATROL_RECEIVE));
    ASSERT_TRUE(user.WaitUntilIdle(u"the stopped patrol to end"_s));
    EXPECT_TRUE(clicked) << "the patrol ended before the click";
    EXPECT_EQ(PatrolReceiveFlag, 0);
    EXPECT_EQ(CurrentAccountIndex, firstAccount);
}

}  // namespace
