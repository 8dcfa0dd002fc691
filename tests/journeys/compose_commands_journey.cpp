// The editing commands of a composer: the user writes a text, selects a phrase of it with the
// keyboard and makes it the subject through 編集 > 件名にする, copies a line with the quote mark
// (引用符付きコピー) and pastes it back with the mark (引用符付き貼り付け), then sends. The message
// comes back from the server with the subject and the body as they were put in. With an external
// editor set up, 外部エディタの起動 hands the text to it and the Subject button shows the mark.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/compose/ed_tb_ctrl_window.h"
#include "editor/compose/header_bar_rules.h"
#include "editor/view/tesmo_ev_window.h"
#include "mail/mail_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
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

TEST_F(ComposeCommands, TheExternalEditorGetsTheTextAndTheSubjectButtonShowsTheMark)
{
    // The editor is a script that notes its arguments, as a real editor would get them.
    const QString record = base + u"/editor-arguments.txt"_s;
    const QString script = base + u"/record-editor.sh"_s;
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" '"
                   + record.toUtf8() + "'\n");
    }
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    StartMailServers();
    WriteMailAccount();
    WriteProfile(u"Mailer"_s, u"UseExternalEditor"_s, u"1"_s);
    WriteProfile(u"Mailer"_s, u"ExternalEditorPath"_s, script);
    WriteProfile(u"Mailer"_s, u"ExternalEditorParam"_s, u"--wait"_s);
    // Not started with the new message by itself: the command starts it.
    WriteProfile(u"Mailer"_s, u"AutoExternalEditor"_s, u"0"_s);
    StartProgram();

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
    ASSERT_NE(composition, nullptr);
    auto* subjectButton = composition->findChild<CEdTBCtrl*>(QString::number(FlatSubjectButtonId));
    ASSERT_NE(subjectButton, nullptr);
    EXPECT_FALSE(subjectButton->IsMarked());
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    ASSERT_NE(to, nullptr);
    QTest::mouseClick(to, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return to->hasFocus(); }, u"the To field to take the focus"_s, 5000));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.WaitFor([&] { return qobject_cast<CTesmoEV*>(QApplication::focusWidget()) != nullptr; },
                             u"Tab to reach the text"_s, 5000));
    ASSERT_TRUE(user.TypeText(u"外部エディタで続きを書く"_s));

    ASSERT_TRUE(user.RunCommand(ExternalEditorCommand));
    ASSERT_TRUE(user.WaitFor([&] { return QFile::exists(record); }, u"the external editor to start"_s, 10000));
    QFile arguments(record);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    const QStringList given = QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(given.size(), 2) << given.join(u" | "_s).toStdString();
    EXPECT_EQ(given[0], u"--wait"_s);
    EXPECT_TRUE(given[1].endsWith(u".txt"_s)) << given[1].toStdString();
    QFile work(given[1]);
    ASSERT_TRUE(work.open(QIODevice::ReadOnly)) << given[1].toStdString();
    EXPECT_TRUE(QString::fromUtf8(work.readAll()).contains(u"外部エディタで続きを書く"_s));
    EXPECT_TRUE(user.WaitFor([&] { return subjectButton->IsMarked(); }, u"the Subject button's mark"_s, 5000));
    user.Screenshot(u"compose_external_editor_mark"_s);

    // The message was never meant to be kept.
    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
    EXPECT_TRUE(user.ModalAnswered(u"the question to keep the message"_s));
}

}  // namespace
