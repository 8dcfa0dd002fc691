// Jumps and insertions in a composer: the user pastes a long text, jumps to line 120 with
// ジャンプ from the 編集 menu, inserts the date there with 日付, and puts a string in front of
// every selected line with 文字列, and turns a line into full-width forms with 半角 → 全角.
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

    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
    EXPECT_TRUE(user.ModalAnswered(u"the question whether to keep the draft"_s));
}

}  // namespace
