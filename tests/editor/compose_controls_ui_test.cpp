// The external editor's dialog by keyboard (its refusal of an editor without a program, the
// browse button's answer, the settings it takes and gives back) and the header bar's one-button
// control handing a right press on to its owner in screen coordinates.

#include "editor/compose/ed_tb_ctrl_window.h"
#include "editor/compose/editor_dialog.h"

#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "support/dialog_keyboard.h"
#include "support/scoped_setting.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

int editorDialogBeeps = 0;
void CountEditorDialogBeep()
{
    ++editorDialogBeeps;
}

// The browse button's file dialog answers with a fixed program.
class AnsweredEditorDialog : public CEditorDialog {
public:
    QString answer;

protected:
    QString ChooseProgramFile() override { return answer; }
};

template <typename T>
T* Control(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

class EditorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editorDialogBeeps = 0;
        previousBeep_ = platform::SetRefusalBeep(&CountEditorDialogBeep);
    }
    void TearDown() override { platform::SetRefusalBeep(previousBeep_); }

    const ScopedSetting<int> use_{UseExternalEditor, 0};
    const ScopedSetting<QString> path_{ExternalEditorPath, QString()};
    const ScopedSetting<QString> parameters_{ExternalEditorParam, QString()};
    const ScopedSetting<int> autoStart_{AutoExternalEditor, 1};

private:
    platform::RefusalBeepFunction previousBeep_ = nullptr;
};

TEST_F(EditorDialogTest, AnEditorInUseWithoutAProgramIsRefusedAndTheBrowsedOneIsKept)
{
    AnsweredEditorDialog dialog;
    dialog.LoadFromSettings();
    dialog.answer = u"/usr/local/bin/エディタ"_s;
    QTimer::singleShot(0, &dialog, [&dialog] {
        ShowActive(&dialog);
        EXPECT_EQ(TabOrder(&dialog, 5),
                  (QList<int>{CEditorDialog::kUseCheckId, CEditorDialog::kPathEditId, CEditorDialog::kBrowseButtonId,
                              CEditorDialog::kParametersEditId, CEditorDialog::kAutoStartCheckId}));
        auto* path = Control<QLineEdit>(&dialog, CEditorDialog::kPathEditId);
        // Alt+O turns the editor on; Enter with no program beeps and goes to the path.
        // A mnemonic clicks its button the way a mouse would, once the press has been seen.
        QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Control<QCheckBox>(&dialog, CEditorDialog::kUseCheckId)->isChecked(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(editorDialogBeeps, 1);
        EXPECT_EQ(QApplication::focusWidget(), path);

        // Alt+3 browses; the chosen program lands in the path, selected.
        QTest::keyClick(&dialog, Qt::Key_3, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !path->text().isEmpty(); }));
        EXPECT_EQ(path->text(), u"/usr/local/bin/エディタ"_s);
        EXPECT_EQ(path->selectedText(), path->text());
        QTest::keyClick(&dialog, Qt::Key_4, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), u"--wait %1"_s);
        auto* autoStart = Control<QCheckBox>(&dialog, CEditorDialog::kAutoStartCheckId);
        QTest::keyClick(&dialog, Qt::Key_5, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !autoStart->isChecked(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    dialog.StoreToSettings();
    EXPECT_EQ(UseExternalEditor, 1);
    EXPECT_EQ(ExternalEditorPath, u"/usr/local/bin/エディタ"_s);
    EXPECT_EQ(ExternalEditorParam, u"--wait %1"_s);
    EXPECT_EQ(AutoExternalEditor, 0);
}

TEST_F(EditorDialogTest, TextsAreHeldTo200CharactersAndAnUnusedEditorNeedsNoProgram)
{
    CEditorDialog dialog;
    dialog.m_path = QString(300, u'a');
    dialog.m_parameters = QString(300, u'b');
    dialog.m_autoStart = 0;
    ShowActive(&dialog);
    EXPECT_EQ(Control<QLineEdit>(&dialog, CEditorDialog::kPathEditId)->text().size(), CEditorDialog::kMaxTextLength);
    Control<QLineEdit>(&dialog, CEditorDialog::kPathEditId)->clear();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(editorDialogBeeps, 0);
    EXPECT_EQ(dialog.m_path, QString());
    EXPECT_EQ(dialog.m_parameters.size(), CEditorDialog::kMaxTextLength);
    EXPECT_EQ(dialog.m_autoStart, 0);
}

TEST(EdTBCtrlTest, ARightPressOnTheButtonReachesTheOwnerInScreenCoordinates)
{
    QWidget owner;
    // The To field's flat button: control 552 sending the To picker's command.
    auto* control = new CEdTBCtrl(552, 34382, u"宛先"_s, QIcon(), QIcon(), &owner);
    control->move(30, 20);
    QAction* button = control->Button();
    std::vector<int> chosen;
    QObject::connect(control, &CEdTBCtrl::CommandChosen, [&](int command) { chosen.push_back(command); });
    owner.resize(200, 80);
    owner.show();
    QApplication::processEvents();
    std::vector<QPoint> points;
    control->SetRightButtonHandler([&](CEdTBCtrl& from, QPoint screen) {
        EXPECT_EQ(&from, control);
        points.push_back(screen);
    });
    int triggered = 0;
    QObject::connect(button, &QAction::triggered, [&] { ++triggered; });
    QWidget* face = control->widgetForAction(button);
    ASSERT_NE(face, nullptr);
    QTest::mouseClick(face, Qt::RightButton, {}, QPoint(4, 5));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points.front(), face->mapToGlobal(QPoint(4, 5)));
    EXPECT_EQ(triggered, 0);
    // The left button still presses the button.
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(4, 5));
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(chosen, std::vector<int>{34382});
    EXPECT_EQ(points.size(), 1u);
}

}  // namespace
