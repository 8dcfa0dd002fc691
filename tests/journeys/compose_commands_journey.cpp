// The editing commands of a composer: the user writes a text, selects a phrase of it with the
// keyboard and makes it the subject through 編集 > 件名にする, copies a line with the quote mark
// (引用符付きコピー) and pastes it back with the mark (引用符付き貼り付け), then sends. The message
// comes back from the server with the subject and the body as they were put in.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/compose/header_bar_rules.h"
#include "editor/view/tesmo_ev_window.h"
#include "mail/mail_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

using ComposeCommands = Journey;

TEST_F(ComposeCommands, APhraseBecomesTheSubjectAndAQuotedLineIsPastedBack)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = nullptr;
    ASSERT_TRUE(user.WaitFor(
        [&] {
            for (QMdiSubWindow* child : user.Frame()->MdiArea()->subWindowList()) {
                if (!qobject_cast<CChildFrame*>(child))
                    composition = child;
            }
            return composition != nullptr;
        },
        u"the new message to open"_s, 10000));
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    auto* subject = composition->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
    ASSERT_TRUE(to && subject);
    QTest::mouseClick(to, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return to->hasFocus(); }, u"the To field to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(servers.account.address));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.WaitFor([&] { return subject->hasFocus(); }, u"Tab to reach the subject"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"Re: "_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.WaitFor([&] { return qobject_cast<CTesmoEV*>(QApplication::focusWidget()) != nullptr; },
                             u"Tab to reach the text"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"議事録の送付について"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.TypeText(u"Minutes of the meeting"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));

    // The phrase 議事録 on the first line: Ctrl+Home, then three characters with Shift.
    ASSERT_TRUE(user.PressKey(Qt::Key_Home, Qt::ControlModifier));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(user.PressKey(Qt::Key_Right, Qt::ShiftModifier));
    ASSERT_TRUE(user.RunCommand(SubjectFromSelectionCommand));
    ASSERT_TRUE(
        user.WaitFor([&] { return subject->text() == u"Re: 議事録"_s; }, u"the phrase to join the subject"_s, 5000))
        << subject->text().toStdString();

    // The second line with the quote mark, pasted back below the text.
    ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    ASSERT_TRUE(user.PressKey(Qt::Key_Home));
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ShiftModifier));
    ASSERT_TRUE(user.RunCommand(QuotedCopyCommand));
    const QString mark = TheMailManager().GetQuoteMark(0, {});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), mark + u"Minutes of the meeting"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ControlModifier));
    QGuiApplication::clipboard()->setText(u"引用の行"_s);
    ASSERT_TRUE(user.RunCommand(QuotedPasteCommand));
    const QString quotedLine = TheMailManager().GetQuoteMark(0, {}) + u"引用の行"_s;
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTexts().join(u'\n').contains(quotedLine); },
                             u"the quoted paste to be in the text"_s, 5000));
    user.Screenshot(u"compose_commands_before_send"_s);

    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(SendNowCommandId));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"Re: 議事録"_s});
    SelectRow(u"Re: 議事録"_s);
    ExpectShown(u"議事録の送付について"_s);
    ExpectShown(u"Minutes of the meeting"_s);
    ExpectShown(quotedLine);
}

}  // namespace
