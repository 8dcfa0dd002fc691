// Two compositions beside the mail window: "上下に２個並べて表示" puts the mail window on top and
// the compositions below it; "すべて送信待ちへ" queues both at once and closes them; the queued
// messages go out and Postfix delivers both.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "app/queue_all_command.h"
#include "app/window_arrangement.h"
#include "editor/compose/header_bar_rules.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

using QueueAll = Journey;

TEST_F(QueueAll, TwoCompositionsTiledBelowTheMailWindowAreQueuedAtOnceAndDelivered)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();
    const QStringList subjects = {u"見積書の件"_s, u"Meeting on Friday"_s};
    for (int i = 0; i < subjects.size(); ++i) {
        ASSERT_TRUE(user.RunCommand(kFileNewCommand));
        ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().size() == i + 1; },
                                 u"composition "_s + QString::number(i + 1) + u" to open"_s));
        QMdiSubWindow* composition = user.Frame()->MdiArea()->activeSubWindow();
        ASSERT_NE(composition, nullptr);
        auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
        auto* subject = composition->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
        ASSERT_TRUE(to && subject);
        to->setFocus();
        QTest::keyClicks(to, servers.account.address);
        subject->setFocus();
        // The subject as an input method commits it.
        QInputMethodEvent commit;
        commit.setCommitString(subjects[i]);
        QApplication::sendEvent(subject, &commit);
        ASSERT_EQ(subject->text(), subjects[i]);
    }
    ASSERT_TRUE(user.RunCommand(kTileAboveComposersCommand));
    QMdiSubWindow* mail = nullptr;
    QList<QMdiSubWindow*> compositions;
    for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList()) {
        if (qobject_cast<CChildFrame*>(child))
            mail = child;
        else
            compositions.append(child);
    }
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(compositions.size(), 2);
    EXPECT_EQ(mail->geometry().top(), 0);
    for (QMdiSubWindow* composition : compositions) {
        EXPECT_GE(composition->geometry().top(), mail->geometry().bottom()) << "a composition overlaps the mail window";
        EXPECT_EQ(composition->width(), mail->width());
    }
    user.Screenshot(u"queue_all_tiled"_s);

    // Back in a composition, every one goes to the outbox and closes.
    user.Frame()->MdiArea()->setActiveSubWindow(compositions.first());
    ASSERT_TRUE(user.RunCommand(kQueueAllCompositionsCommand));
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().isEmpty(); }, u"both compositions to close"_s))
        << user.OtherWindowTitles().join(u'\n').toStdString();

    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(CMainFrame::ID_SEND_QUEUED));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 2)) << "Postfix did not deliver both";
    // The server holds both; the English subject reads as it was typed.
    const QList<QByteArray> held = servers.servers.dovecot.ReadMailbox(servers.account.user);
    int found = 0;
    for (const QByteArray& message : held)
        found += message.contains("Subject: Meeting on Friday") ? 1 : 0;
    EXPECT_EQ(found, 1);
}

}  // namespace
