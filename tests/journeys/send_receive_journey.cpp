// A user writes a message to themself and leaves it waiting, then chooses 送信後受信: it goes out
// through Postfix and comes back from Dovecot once, and the switches the command holds during its
// two steps are as they were. The account dialog's receive (このアカウントから受信) takes the
// current account. Auto-forwarding cannot be switched on before its address is set; the folder
// repair asks first and leaves the folder's messages listed.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/compose/header_bar_rules.h"
#include "editor/document/tesmo_doc.h"
#include "foundation/busy_state.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/cutting_proxy.h"
#include "support/loopback_ports.h"
#include "transport/worker_threads.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

namespace {

const QString kSubject = u"送受信の確認 round trip"_s;

class SendReceive : public Journey {
protected:
    // 新規作成 to the user's own address, with the subject and text typed, then 待ちへ: the message
    // waits in the outbox and its composition closes.
    void QueueMessageToSelf(const QString& subjectText, const QString& text)
    {
        ASSERT_TRUE(user.RunCommand(kFileNewCommand));
        QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
        ASSERT_NE(composition, nullptr);
        auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
        auto* subject = composition->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
        ASSERT_TRUE(to && subject);
        QTest::mouseClick(to, Qt::LeftButton);
        ASSERT_TRUE(user.WaitFor([&] { return to->hasFocus(); }, u"the To field to take the focus"_s, 5000));
        ASSERT_TRUE(user.TypeText(servers.account.address));
        ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
        ASSERT_TRUE(user.WaitFor([&] { return subject->hasFocus(); }, u"Tab to reach the subject"_s, 5000));
        QInputMethodEvent commit;
        commit.setCommitString(subjectText);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
        ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
        ASSERT_TRUE(user.TypeText(text));
        ASSERT_TRUE(user.ClickToolButton(u"待ちへ"_s));
        ASSERT_TRUE(user.WaitUntilIdle(u"the message to be queued"_s));
        ASSERT_TRUE(
            user.WaitFor([&] { return user.OtherWindowTitles().isEmpty(); }, u"the composition to close"_s, 10000));
    }
};

TEST_F(SendReceive, SendThenReceiveBringsAWaitingMessageBackOnce)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    const int workerThreads = WorkerThreadSwitch.load();
    const int autoDisconnect = EnableAutoDisconnectSwitch;

    // A message to the user's own address, left waiting in the outbox.
    ASSERT_NO_FATAL_FAILURE(QueueMessageToSelf(kSubject, u"自分宛ての確認です。"_s));

    // 送信後受信: sent, then received.
    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_THEN_RECEIVE));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send and the receive to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
    EXPECT_EQ(EnableAutoDisconnectSwitch, autoDisconnect);

    // The delivery may land after the command's receive: the account dialog's receive, with the
    // current account preselected, takes what is left.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_RECEIVE_FROM_ACCOUNT));
    ASSERT_TRUE(user.ModalAnswered(u"the account dialog"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the receive to end"_s));
    OpenFolder(u"受信"_s);
    ExpectListed({kSubject});
    EXPECT_EQ(user.ListSubjects().count(kSubject), 1) << user.ListSubjects().join(u'\n').toStdString();

    // The account dialog's send (このアカウントから送信): the account chosen there sends what waits.
    ASSERT_NO_FATAL_FAILURE(QueueMessageToSelf(u"口座を選んで送信"_s, u"選んだアカウントから送ります。"_s));
    const int beforeChosenSend = servers.servers.postfix->DeliveryCount();
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_FROM_ACCOUNT));
    ASSERT_TRUE(user.ModalAnswered(u"the account dialog of the send"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    EXPECT_TRUE(servers.servers.postfix->WaitForDeliveries(beforeChosenSend + 1)) << "Postfix delivered nothing";

    // 自動転送 without a forwarding address: told what to set first, and it stays off.
    ASSERT_EQ(EnAutoFwd, 0);
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TOGGLE_AUTO_FORWARD));
    ASSERT_TRUE(user.ModalAnswered(u"the auto-forward refusal"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().contains(StringTableText(AutoForwardNotReadyStringId)));
    EXPECT_EQ(EnAutoFwd, 0);

    // フォルダの修復 on the inbox: asked first; the message is still listed afterwards.
    user.AnswerNextModal(u"はい"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_REPAIR_FOLDER));
    ASSERT_TRUE(user.ModalAnswered(u"the repair question"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().contains(StringTableText(RepairFolderQuestionStringId)));
    ASSERT_TRUE(user.WaitUntilIdle(u"the repair to end"_s));
    ExpectListed({kSubject});
}

// A send that cannot reach its server ends the command: the mail waiting on the server is not
// received. 送信巡回後に巡回受信 with no account on either tour does nothing; the switches the command
// holds are back as they were either way.
TEST_F(SendReceive, AFailedSendReceivesNothingAndTheSwitchesComeBack)
{
    StartMailServers();
    // The account's SMTP server is a port nothing listens on.
    servers.account.smtpPort = peers::PickFreeLoopbackPort();
    WriteMailAccount();
    StartProgram();
    const int workerThreads = WorkerThreadSwitch.load();
    const int autoDisconnect = EnableAutoDisconnectSwitch;

    ASSERT_NO_FATAL_FAILURE(QueueMessageToSelf(u"送れない知らせ"_s, u"unsent"_s));

    // The demo mailbox waits on the server; the send fails and the receive never runs.
    user.AnswerNextModal(u"OK"_s);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_THEN_RECEIVE));
    ASSERT_TRUE(user.ModalAnswered(u"the send's error"_s));
    ASSERT_TRUE(user.WaitUntilIdle(u"the failed send to end"_s));
    OpenFolder(u"受信"_s);
    EXPECT_TRUE(user.ListSubjects().isEmpty()) << user.ListSubjects().join(u'\n').toStdString();
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
    EXPECT_EQ(EnableAutoDisconnectSwitch, autoDisconnect);

    // No account is on either tour: nothing is sent or received.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_TOUR_THEN_PATROL));
    ASSERT_TRUE(user.WaitUntilIdle(u"the tours to end"_s));
    EXPECT_TRUE(user.ListSubjects().isEmpty()) << user.ListSubjects().join(u'\n').toStdString();
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
    EXPECT_EQ(EnableAutoDisconnectSwitch, autoDisconnect);
}

// With EnMultiAfterSend on, the send-then-receive command hands the window back once the send
// is done while its receive still runs; off, the command returns only when both have ended. The
// POP3 connection is held at a proxy, so that the receive is surely still running when looked at.
TEST_F(SendReceive, WithMultiAfterSendTheWindowAnswersWhileTheReceiveRuns)
{
    StartMailServers();
    peers::CuttingProxy proxy(servers.account.pop3Port);
    ASSERT_TRUE(proxy.Start());
    servers.account.pop3Port = proxy.Port();
    WriteMailAccount();
    StartProgram();
    const ScopedSetting<int> multiAfterSend(EnMultiAfterSend);
    const int workerThreads = WorkerThreadSwitch.load();

    // Off: both steps run before the command returns.
    EnMultiAfterSend = 0;
    ASSERT_NO_FATAL_FAILURE(QueueMessageToSelf(u"続けて受信"_s, u"一度に送って受ける。"_s));
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_THEN_RECEIVE));
    EXPECT_EQ(ReceiveJobFlag.load(), 0);
    EXPECT_EQ(RunningJobBodies.load(), 0);
    EXPECT_EQ(CommunicatingFlag.load(), 0);
    ASSERT_TRUE(user.WaitUntilIdle(u"the send and the receive to end"_s));

    // On: the receive waits at the proxy while the window goes on answering.
    EnMultiAfterSend = 1;
    ASSERT_NO_FATAL_FAILURE(QueueMessageToSelf(kSubject, u"受信の間も窓は答えます。"_s));
    const int deliveries = servers.servers.postfix->DeliveryCount();
    proxy.Hold(true);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_THEN_RECEIVE));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    bool answered = false;
    QTimer::singleShot(0, user.Frame(), [&answered] { answered = true; });
    EXPECT_TRUE(user.WaitFor([&] { return answered; }, u"the window to answer during the receive"_s, 5000));
    EXPECT_NE(ReceiveJobFlag.load() + RunningJobBodies.load(), 0) << "the receive ended before the proxy let it on";
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
    proxy.Hold(false);
    ASSERT_TRUE(user.WaitUntilIdle(u"the held receive to end"_s));
    OpenFolder(u"受信"_s);
    ExpectListed({kSubject});
    EXPECT_EQ(user.ListSubjects().count(kSubject), 1) << user.ListSubjects().join(u'\n').toStdString();
    EXPECT_EQ(WorkerThreadSwitch.load(), workerThreads);
}

}  // namespace
