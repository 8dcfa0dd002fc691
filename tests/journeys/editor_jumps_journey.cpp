// Jumps and insertions in a composer: the user pastes a long text, jumps to line 120 with
// ジャンプ from the 編集 menu, inserts the date there with 日付, and puts a string in front of
// every selected line with 文字列, turns a line into full-width forms with 半角 → 全角, and sends
// the message to itself: what comes back is what was converted.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/editor_conversions.h"
#include "editor/view/editor_jumps.h"
#include "editor/view/insert_text_dialog.h"
#include "editor/view/line_no_dialog.h"
#include "editor/view/tesmo_ev_window.h"
#include "support/fake_clock.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

namespace {

using EditorJumps = Journey;

TEST_F(EditorJumps, JumpToALineInsertTheDateAndNumberTheLines)
{
    StartMailServers();
    WriteMailAccount();
    StartProgram();

    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
    ASSERT_NE(composition, nullptr);
    auto* editor = composition->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"the text to take the focus"_s, 5000));
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << u"議事録 %1 行目"_s.arg(i);
    QGuiApplication::clipboard()->setText(lines.join(u"\r\n"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_V, Qt::ControlModifier));
    const auto text = [&] {
        QString all;
        editor->Document().GetWholeText(all);
        return all;
    };
    ASSERT_TRUE(user.WaitFor([&] { return text().contains(u"議事録 150 行目"_s); }, u"the text to be pasted"_s, 5000));

    // ジャンプ to line 120: the caret stands at its start.
    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::number(CLineNoDialog::TextEditId));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, u"120"_s);
    });
    ASSERT_TRUE(user.RunCommand(kJumpCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the jump dialog"_s));
    ASSERT_TRUE(user.WaitFor([&] { return editor->Caret().row == 119; }, u"the caret on line 120"_s, 5000));
    EXPECT_EQ(editor->Caret().column, 0);

    // 日付 puts the date of the clock there.
    {
        const FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 30)));
        ASSERT_TRUE(user.RunCommand(InsertDateCommand));
    }
    ASSERT_TRUE(user.WaitFor([&] { return text().contains(u"26/12/18議事録 120 行目"_s); },
                             u"the date at the start of line 120"_s, 5000))
        << text().mid(text().indexOf(u"議事録 119"_s), 40).toStdString();

    // 文字列 with 行頭 over three selected lines: each gets its own line number.
    editor->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Home, Qt::ControlModifier));
    ASSERT_TRUE(user.PressKey(Qt::Key_Down, Qt::ShiftModifier));
    ASSERT_TRUE(user.PressKey(Qt::Key_Down, Qt::ShiftModifier));
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ShiftModifier));
    user.AnswerNextModal(u"OK"_s, [](QWidget* dialog) {
        auto* position = dialog->findChild<QComboBox*>(QString::number(CInsertTextDialog::PositionComboId));
        auto* edit = dialog->findChild<QLineEdit*>(QString::number(CInsertTextDialog::StringEditId));
        ASSERT_TRUE(position && edit);
        position->setCurrentIndex(CInsertTextDialog::RowStarts);
        edit->selectAll();
        QTest::keyClicks(edit, u"[$l] "_s);
    });
    ASSERT_TRUE(user.RunCommand(InsertStringCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the string dialog"_s));
    ASSERT_TRUE(user.WaitFor(
        [&] { return text().startsWith(u"[1] 議事録 1 行目\r\n[2] 議事録 2 行目\r\n[3] 議事録 3 行目"_s); },
        u"the three lines to be numbered"_s, 5000))
        << text().left(60).toStdString();
    user.Screenshot(u"editor_jumps_numbered_lines"_s);

    // 半角 → 全角 on the third line, selected with Shift+End.
    editor->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Home, Qt::ControlModifier));
    ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ShiftModifier));
    ASSERT_TRUE(user.RunCommand(HalfToFullWidthCommand));
    ASSERT_TRUE(user.WaitFor([&] { return text().contains(u"\r\n［３］　議事録　３　行目\r\n"_s); },
                             u"the third line in full-width forms"_s, 5000))
        << text().left(80).toStdString();
    EXPECT_TRUE(editor->SelectionActive()) << "the converted text stays selected";

    // The message goes to the account's own address with 直ぐ送信 and comes back with the
    // receive: the text that arrives is the text the user converted, line for line.
    const QString sent = text();
    auto* to = composition->findChild<QLineEdit*>(QString::number(kHeaderToField));
    auto* subject = composition->findChild<QLineEdit*>(QString::number(kHeaderSubjectField));
    ASSERT_TRUE(to && subject) << "the composition has no To or subject field";
    QTest::mouseClick(to, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return to->hasFocus(); }, u"the To field to take the focus"_s, 5000));
    ASSERT_TRUE(user.TypeText(servers.account.address));
    ASSERT_TRUE(user.PressKey(Qt::Key_Tab));
    ASSERT_TRUE(user.WaitFor([&] { return subject->hasFocus(); }, u"Tab to reach the subject"_s, 5000));
    const QString mailSubject = u"議事録 全角の行"_s;
    QInputMethodEvent commit;
    commit.setCommitString(mailSubject);
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    ASSERT_EQ(subject->text(), mailSubject);
    const int deliveries = servers.servers.postfix->DeliveryCount();
    ASSERT_TRUE(user.RunCommand(SendNowCommandId));
    ASSERT_TRUE(user.WaitUntilIdle(u"the send to end"_s));
    ASSERT_TRUE(servers.servers.postfix->WaitForDeliveries(deliveries + 1)) << "Postfix delivered nothing";
    ASSERT_TRUE(user.WaitFor([&] { return user.OtherWindowTitles().isEmpty(); }, u"the composition to close"_s, 10000));

    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({mailSubject});
    SelectRow(mailSubject);
    ExpectShown(u"［３］　議事録　３　行目"_s);
    const QString inbox = TheAccountManager().GetInboxFolderPath(0);
    CMailManeger store;
    const QString index = store.ReadFolderIndex(inbox);
    QString body;
    for (int n = 0; n < store.CountFolderMessages(inbox, nullptr); ++n) {
        const QString message = store.ReadMessageText(inbox, n, index);
        if (message.contains(mailSubject))
            body = message.mid(message.indexOf(u"\r\n\r\n"_s) + 4);
    }
    ASSERT_FALSE(body.isEmpty()) << "the received message is not in the inbox";
    const QStringList sentLines = sent.split(u"\r\n"_s);
    const QStringList receivedLines = body.split(u"\r\n"_s);
    ASSERT_GE(receivedLines.size(), sentLines.size()) << body.left(200).toStdString();
    for (qsizetype i = 0; i < sentLines.size(); ++i)
        EXPECT_EQ(receivedLines[i].trimmed(), sentLines[i].trimmed()) << "line " << i + 1;
    user.Screenshot(u"editor_jumps_full_width_received"_s);
    CloseProgram();
}

}  // namespace
