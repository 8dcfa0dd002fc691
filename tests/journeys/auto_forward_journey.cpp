// Auto-forwarding as a user sets it up: the forward list (自動転送リスト) takes the forwarding
// address and the inbox, 自動転送 switches forwarding on, and periodic receive is turned on. When the
// clock reaches the receive's minute, the message that arrived on the server is received and
// forwarded through Postfix.
#include "journey.h"

#include "foundation/mailer_settings.h"
#include "rules/forward/afwd_dialog.h"
#include "support/fake_clock.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

const QString kForwardedSubject = u"転送される知らせ forwarded notice"_s;

class AutoForward : public Journey {
protected:
    // The messages of the server's mailbox that came through Postfix and name 山田's address.
    int PassedPostfixFromYamada() const
    {
        int count = 0;
        for (const QByteArray& message : servers.servers.dovecot.ReadMailbox(servers.account.user))
            count += message.contains("Received:") && message.contains("yamada@example.jp") ? 1 : 0;
        return count;
    }
};

TEST_F(AutoForward, APeriodicReceiveForwardsTheInboxMailThroughPostfix)
{
    StartMailServers();
    WriteMailAccount();
    // The account takes part in periodic receive, every 15 minutes on the quarter hour.
    EditAccount(
        [](CAccountManeger& accounts, AccountOptions&) { accounts.SetAccountFlag(0, true, kFlagPeriodicReceive); });
    WriteProfile(u"Mailer"_s, u"IntervalMinutes"_s, u"15"_s);
    WriteProfile(u"Mailer"_s, u"ByBaseTime"_s, u"1"_s);
    FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(10, 14, 30)));
    StartProgram();
    const ScopedSetting<int> forwarding(EnAutoFwd);
    const ScopedSetting<int> periodic(TimerReceiving);
    const ScopedSetting<QString> forwardTo(AutoFwdToAdr);
    // What waits on the server now is received before forwarding is set up.
    Receive();
    OpenFolder(u"受信"_s);

    // The forward list: the address typed, the inbox (the folder shown, offered as the list's
    // last line) checked; forwarding itself is left off here.
    const QString address = servers.account.address;
    user.AnswerNextModal(u"OK"_s, [&](QWidget* dialog) {
        auto* to = dialog->findChild<QLineEdit*>(QString::number(CAfwdDialog::ToAddressId));
        auto* list = dialog->findChild<QListWidget*>(QString::number(CAfwdDialog::ListId));
        ASSERT_TRUE(to && list);
        ASSERT_GT(list->count(), 0);
        to->setText(address);
        list->item(list->count() - 1)->setCheckState(Qt::Checked);
    });
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_AUTO_FORWARD_LIST));
    ASSERT_TRUE(user.ModalAnswered(u"the forward list"_s));
    EXPECT_EQ(AutoFwdToAdr, address);
    EXPECT_EQ(EnAutoFwd, 0);

    // 自動転送 now has what it needs: on, without a word.
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TOGGLE_AUTO_FORWARD));
    EXPECT_EQ(EnAutoFwd, 1);
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_TOGGLE_PERIODIC_RECEIVE));
    ASSERT_EQ(TimerReceiving, 1);

    // A message arrives on the server; at 10:15 the one-second tick starts the periodic receive,
    // which brings it in and forwards it.
    const QByteArray notice = "From: Yamada <yamada@example.jp>\nTo: " + address.toLatin1() + "\nSubject: =?UTF-8?B?"
                              + kForwardedSubject.toUtf8().toBase64()
                              + "?=\nDate: Fri, 18 Dec 2026 10:10:00 +0900\nMessage-ID: <forward.1@example.jp>\n"
                                "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n\n"
                              + u"転送の確認です。\n"_s.toUtf8();
    ASSERT_NE(servers.servers.dovecot.AppendMessage(servers.account.user, u"INBOX"_s, notice), 0u);
    const int deliveries = servers.servers.postfix->DeliveryCount();
    const int passedBefore = PassedPostfixFromYamada();
    clock.SetNow(QDateTime(QDate(2026, 12, 18), QTime(10, 15, 0)));
    user.Frame()->OnTimerTick(CMainFrame::kTickTimer);
    ASSERT_TRUE(user.WaitUntilIdle(u"the periodic receive and the forward to end"_s));
    ExpectListed({kForwardedSubject});
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered no forward";
    // The forward is the one new message that passed Postfix and names the original's sender.
    EXPECT_EQ(PassedPostfixFromYamada(), passedBefore + 1);
}

}  // namespace
