// Two accounts take part in the send tour, each with a message waiting in its outbox: 巡回して送信
// sends both through Postfix, one account after the other, and leaves both outboxes empty, with
// the worker-thread switch and the automatic hang-up as they were. The mail window's edit
// switches: ON : メール編集 makes the shown message editable, OFF writes it back; このフォルダを
// 開く and この画面レイアウトで表示 go through their dialogs; an administrator lock refuses the
// switches with message 207 and leaves the mode as it was.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/imap_queueing.h"
#include "shell/mode_switches.h"
#include "support/beep_counter.h"
#include "transport/worker_threads.h"
#include "views/message/tesmo_view.h"

#include <QDirIterator>

#include <algorithm>

#include <memory>

namespace {

const QString kWorkAccount = u"仕事用"_s;

class SendTour : public Journey {
protected:
    void StoreWaitingMessage(int account, const QString& subject)
    {
        const QString text = u"From: demo <"_s + servers.account.address + u">\r\nTo: "_s + servers.account.address
                             + u"\r\nSubject: "_s + QString::fromLatin1(peers::DemoEncodedWord(subject))
                             + u"\r\nDate: Mon, 14 Dec 2026 09:12:00 +0900\r\nMIME-Version: 1.0\r\n"_s
                               u"Content-Type: text/plain; charset=ISO-2022-JP\r\n"
                               u"Content-Transfer-Encoding: 7bit\r\n\r\n"_s
                             + QString::fromLatin1(peers::DemoIso2022Jp(u"巡回して送信します。\r\n"_s));
        const std::unique_ptr<CComInfo> job(TheAccountManager().NewAccountInfo(account));
        ASSERT_NE(job, nullptr);
        ASSERT_TRUE(TheMailManager().StoreLocalMessage(
            job.get(), text, TheAccountManager().GetStandardFolderPath(account, 2), 1, nullptr, false));
    }
};

TEST_F(SendTour, EmptiesTheOutboxesOfTwoAccounts)
{
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(AddSecondAccount(kWorkAccount, kFlagSendTour));
    StartProgram();
    ASSERT_TRUE(TheAccountManager().IsAccountUsed(1));
    ASSERT_NO_FATAL_FAILURE(StoreWaitingMessage(0, u"巡回送信 一通目"_s));
    ASSERT_NO_FATAL_FAILURE(StoreWaitingMessage(1, u"巡回送信 二通目"_s));
    ASSERT_EQ(TheAccountManager().CountWaitingMessages(0), 1);
    ASSERT_EQ(TheAccountManager().CountWaitingMessages(1), 1);
    const int workerThreads = WorkerThreadSwitch.load();
    const int autoDisconnect = EnableAutoDisconnectSwitch;

    const int delivered = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_TOUR));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send tour to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(delivered + 2)) << "Postfix did not get both messages";
    EXPECT_EQ(TheAccountManager().CountWaitingMessages(0), 0);
    EXPECT_EQ(TheAccountManager().CountWaitingMessages(1), 0);
    EXPECT_EQ(user.Frame()->CommandResult(), 1);
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
    EXPECT_EQ(EnableAutoDisconnectSwitch, autoDisconnect);
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);

    // Both came back from the mailbox, each once.
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"巡回送信 一通目"_s, u"巡回送信 二通目"_s});
    EXPECT_EQ(user.ListSubjects().count(u"巡回送信 一通目"_s), 1);
    EXPECT_EQ(user.ListSubjects().count(u"巡回送信 二通目"_s), 1);
}

// 送信巡回後に巡回受信 over both accounts: the send tour sends each account's waiting message, then
// the receive tour brings them back, each once; the switches the command holds are as they were.
// While an online IMAP4 operation runs the tour refuses with a beep: nothing goes out, nothing is
// received, and the switches still come back.
TEST_F(SendTour, SendTourThenPatrolOverTwoAccountsRestoresTheSwitches)
{
    StartMailServers();
    WriteMailAccount();
    ASSERT_NO_FATAL_FAILURE(AddSecondAccount(kWorkAccount, kFlagSendTour));
    ASSERT_NO_FATAL_FAILURE(EditAccount([](CAccountManeger& accounts, AccountOptions&) {
        accounts.SetReceiveTourAccount(0, true);
        accounts.SetReceiveTourAccount(1, true);
    }));
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(StoreWaitingMessage(0, u"巡回後受信 一通目"_s));
    ASSERT_NO_FATAL_FAILURE(StoreWaitingMessage(1, u"巡回後受信 二通目"_s));
    const int workerThreads = WorkerThreadSwitch.load();
    const int autoDisconnect = EnableAutoDisconnectSwitch;
    const int delivered = servers.servers.postfix->DeliveryCount();

    {
        const BeepCounter beepCounter;
        const CSetTheFlag onlineOperation(ImapOnlineOperationFlag, 0);
        ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_TOUR_THEN_PATROL));
        ASSERT_TRUE(user.WaitUntilIdle(u"the refused tour to end"_s));
        EXPECT_EQ(beeps, 1);
    }
    EXPECT_EQ(TheAccountManager().CountWaitingMessages(0), 1);
    EXPECT_EQ(TheAccountManager().CountWaitingMessages(1), 1);
    EXPECT_EQ(servers.servers.postfix->DeliveryCount(), delivered);
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
    EXPECT_EQ(EnableAutoDisconnectSwitch, autoDisconnect);
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);

    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_TOUR_THEN_PATROL));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send tour and the receive tour to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(delivered + 2)) << "Postfix did not get both messages";
    EXPECT_EQ(TheAccountManager().CountWaitingMessages(0), 0);
    EXPECT_EQ(TheAccountManager().CountWaitingMessages(1), 0);
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
    EXPECT_EQ(EnableAutoDisconnectSwitch, autoDisconnect);
    EXPECT_EQ(PatrolReceiveFlag.load(), 0);

    // A delivery that lands after the receive tour is taken by one more receive.
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"巡回後受信 一通目"_s, u"巡回後受信 二通目"_s});
    EXPECT_EQ(user.ListSubjects().count(u"巡回後受信 一通目"_s), 1);
    EXPECT_EQ(user.ListSubjects().count(u"巡回後受信 二通目"_s), 1);
}

TEST_F(SendTour, MailWindowSwitchesThisFolderAndThisLayout)
{
    WriteDemoAccountWithInbox(
        [](const QString& inbox) { StoreTextMail(inbox, u"議事録"_s, 10, u"議事録です。\n"_s, "minutes."); });
    StartProgram();
    OpenFolder(u"受信"_s);
    ExpectListed({u"議事録"_s});
    SelectRow(u"議事録"_s);
    CTesmoView* view = user.MailWindow() ? user.MailWindow()->View() : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->IsMailEditMode());

    ASSERT_TRUE(user.RunCommand(ID_MAIL_EDIT_ON));
    EXPECT_TRUE(view->IsMailEditMode());
    // On again stays on: the switch sets, it does not toggle.
    ASSERT_TRUE(user.RunCommand(ID_MAIL_EDIT_ON));
    EXPECT_TRUE(view->IsMailEditMode());
    // Saved on with header editing off; switched off; restored: on again.
    const ScopedSetting<int> headerEdit(EnableHeaderEdit, 0);
    ASSERT_TRUE(user.RunCommand(ID_SAVE_MAIL_HEADER_EDIT));
    ASSERT_TRUE(user.RunCommand(ID_MAIL_EDIT_OFF));
    EXPECT_FALSE(view->IsMailEditMode());
    ASSERT_TRUE(user.RunCommand(ID_RESTORE_MAIL_HEADER_EDIT));
    EXPECT_TRUE(view->IsMailEditMode());
    EXPECT_EQ(EnableHeaderEdit, 0);
    ASSERT_TRUE(user.RunCommand(ID_MAIL_HEADER_EDIT_OFF));
    EXPECT_FALSE(view->IsMailEditMode());

    // このフォルダを開く: the dialog names the selected folder; OK selects it again.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_OPEN_THIS_FOLDER));
    ASSERT_TRUE(user.ModalAnswered(u"the folder dialog"_s));
    ExpectListed({u"議事録"_s});
    // この画面レイアウトで表示: the layout recorded is the one applied, the panes as they were.
    int before[5] = {};
    user.MailWindow()->GetLayout(&before[0], &before[1], &before[2], &before[3], &before[4]);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_THIS_LAYOUT));
    ASSERT_TRUE(user.ModalAnswered(u"the layout dialog"_s));
    int after[5] = {};
    user.MailWindow()->GetLayout(&after[0], &after[1], &after[2], &after[3], &after[4]);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));

    // Forbidden by the administrator: message 207, the mode unchanged.
    const ScopedSetting<int> locked(AdminLocks.mailEdit, 1);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(ID_MAIL_EDIT_ON));
    ASSERT_TRUE(user.ModalAnswered(u"the refusal"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().contains(StringTableText(ForbiddenByAdministratorStringId)));
    EXPECT_FALSE(view->IsMailEditMode());
}

}  // namespace
