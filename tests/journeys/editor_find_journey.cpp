// Find and replace in a composer: the user writes a text, opens 文字列の置換 from the 編集 menu,
// types the word and its replacement into the dialog and presses すべてを置換; the count comes in
// a message box, and Undo brings the words back one replacement at a time. Ctrl+F leads into the
// edit bar's find box, whose text Enter, Alt+N and Alt+P find; a word found nowhere beeps and
// still joins the box's history. A line mark set on the caret's line
// is found again from another line.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/editor_find.h"
#include "editor/view/fr_dialog_window.h"
#include "editor/view/tesmo_ev_window.h"
#include "shell/main_frame.h"
#include "support/beep_counter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

namespace {

using EditorFind = Journey;

CFRDialog* OpenFindDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CFRDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST_F(EditorFind, ReplaceAllInAComposerIsCountedAndUndoneStepByStep)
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
    ASSERT_TRUE(user.TypeText(u"テストの結果、テストを再テスト"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.TypeText(u"以上"_s));
    const auto text = [&] {
        QString all;
        editor->Document().GetWholeText(all);
        return all;
    };

    ASSERT_TRUE(user.RunCommand(ReplaceDialogCommand));
    ASSERT_TRUE(user.WaitFor([] { return OpenFindDialog() != nullptr; }, u"文字列の置換 to open"_s, 5000));
    CFRDialog* dialog = OpenFindDialog();
    EXPECT_EQ(dialog->windowTitle(), u"文字列の置換"_s);
    auto* find = dialog->findChild<QComboBox*>(QString::number(CFRDialog::FindComboId));
    auto* replace = dialog->findChild<QComboBox*>(QString::number(CFRDialog::ReplaceComboId));
    ASSERT_TRUE(find && replace);
    QApplication::setActiveWindow(dialog);
    QTest::mouseClick(find->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(
        user.WaitFor([&] { return find->lineEdit()->hasFocus(); }, u"置換前の文字列 to take the focus"_s, 5000));
    find->lineEdit()->selectAll();
    ASSERT_TRUE(user.TypeText(u"テスト"_s));
    QTest::mouseClick(replace->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(
        user.WaitFor([&] { return replace->lineEdit()->hasFocus(); }, u"置換後の文字列 to take the focus"_s, 5000));
    replace->lineEdit()->selectAll();
    ASSERT_TRUE(user.TypeText(u"試験"_s));
    user.AnswerNextModal(u"OK"_s);
    auto* replaceAll = dialog->findChild<QPushButton*>(QString::number(CFRDialog::ReplaceAllId));
    ASSERT_NE(replaceAll, nullptr);
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return text().startsWith(u"試験の結果、試験を再試験\r\n以上"_s); },
                             u"the three words to be replaced"_s, 5000))
        << text().toStdString();
    ASSERT_TRUE(user.ModalAnswered(u"the count of replacements"_s));
    EXPECT_TRUE(user.AnsweredModalTexts().join(u'\n').contains(u"3 回置換しました。"_s));
    ASSERT_TRUE(user.WaitFor([] { return OpenFindDialog() == nullptr; }, u"the dialog to close"_s, 5000));

    // Each replacement is undone on its own (its deletion and its insertion).
    const QStringList steps{u"試験の結果、試験を再テスト\r\n以上"_s, u"試験の結果、テストを再テスト\r\n以上"_s,
                            u"テストの結果、テストを再テスト\r\n以上"_s};
    for (const QString& expected : steps) {
        editor->setFocus();
        ASSERT_TRUE(user.PressKey(Qt::Key_Z, Qt::ControlModifier));
        ASSERT_TRUE(user.PressKey(Qt::Key_Z, Qt::ControlModifier));
        ASSERT_TRUE(user.WaitFor([&] { return text().startsWith(expected); }, u"an undo step"_s, 5000))
            << text().toStdString();
    }

    // Ctrl+F puts the focus into the edit bar's find box; Enter there finds its text in the
    // composer, Alt+N the next occurrence and Alt+P the one before.
    editor->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Home, Qt::ControlModifier));
    auto* box = user.Frame()->findChild<QComboBox*>(QString::number(CMainFrame::ID_FIND_COMBO));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(user.PressKey(Qt::Key_F, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return box->lineEdit()->hasFocus(); }, u"the find box to take the focus"_s, 5000));
    EXPECT_EQ(box->currentText(), u"テスト"_s) << "the box shows the newest find";
    box->lineEdit()->selectAll();
    ASSERT_TRUE(user.TypeText(u"結果"_s));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    ASSERT_TRUE(user.WaitFor([&] { return editor->SelectionActive() && editor->SelectionStart() == 4; },
                             u"結果 to be selected"_s, 5000));
    EXPECT_EQ(box->itemText(0), u"結果"_s) << "the box is refilled from the history";
    editor->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Home, Qt::ControlModifier));
    box->setEditText(u"テスト"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_N, Qt::AltModifier));
    ASSERT_TRUE(user.WaitFor([&] { return editor->SelectionActive() && editor->SelectionStart() == 0; },
                             u"the first テスト to be selected"_s, 5000));
    ASSERT_TRUE(user.PressKey(Qt::Key_N, Qt::AltModifier));
    ASSERT_TRUE(user.WaitFor([&] { return editor->SelectionActive() && editor->SelectionStart() == 7; },
                             u"the second テスト to be selected"_s, 5000));
    ASSERT_TRUE(user.PressKey(Qt::Key_P, Qt::AltModifier));
    ASSERT_TRUE(user.WaitFor([&] { return editor->SelectionActive() && editor->SelectionStart() == 0; },
                             u"Alt+P to go back to the first テスト"_s, 5000));
    editor->CancelSelection(true);

    // A word found nowhere: Enter beeps, nothing is selected, the word still heads the history
    // below the earlier ones; Escape takes the focus back to the text.
    {
        BeepCounter counter;
        ASSERT_TRUE(user.PressKey(Qt::Key_F, Qt::ControlModifier));
        ASSERT_TRUE(
            user.WaitFor([&] { return box->lineEdit()->hasFocus(); }, u"the find box to take the focus"_s, 5000));
        box->lineEdit()->selectAll();
        ASSERT_TRUE(user.TypeText(u"会議"_s));
        ASSERT_TRUE(user.PressKey(Qt::Key_Return));
        ASSERT_TRUE(user.WaitFor([] { return beeps > 0; }, u"the beep of a word found nowhere"_s, 5000));
        EXPECT_FALSE(editor->SelectionActive());
    }
    QStringList history;
    for (int i = 0; i < box->count(); ++i)
        history << box->itemText(i);
    ASSERT_GE(history.size(), 3) << history.join(u", "_s).toStdString();
    EXPECT_EQ(history.first(), u"会議"_s) << history.join(u", "_s).toStdString();
    EXPECT_TRUE(history.contains(u"結果"_s) && history.contains(u"テスト"_s)) << history.join(u", "_s).toStdString();
    // The find box with its history open, as the user sees it.
    box->showPopup();
    ASSERT_TRUE(user.WaitFor([&] { return box->view()->isVisible(); }, u"the history list to open"_s, 5000));
    QPixmap shot = user.Frame()->grab();
    {
        QPainter painter(&shot);
        QWidget* popup = box->view()->window();
        painter.drawPixmap(user.Frame()->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    EXPECT_TRUE(shot.save(QStringLiteral(KORVI_SCREENSHOT_DIR) + u"/journeys/editor_find_box_history.png"_s));
    box->hidePopup();
    box->lineEdit()->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Escape));
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"Escape to give the text the focus back"_s, 5000));

    // A line mark on the first line, found again from the second.
    editor->setFocus();
    ASSERT_TRUE(user.PressKey(Qt::Key_Home, Qt::ControlModifier));
    ASSERT_TRUE(user.RunCommand(LineMarkToggleCommand));
    EXPECT_EQ(editor->Document().markedLineCount, 1u);
    ASSERT_TRUE(user.PressKey(Qt::Key_Down));
    ASSERT_TRUE(user.RunCommand(LineMarkNextCommand));
    EXPECT_EQ(editor->Caret().row, 0);
    user.Screenshot(u"editor_find_line_mark"_s);

    // The unsent message is not kept.
    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
    EXPECT_TRUE(user.ModalAnswered(u"the question whether to keep the draft"_s));
}

}  // namespace
