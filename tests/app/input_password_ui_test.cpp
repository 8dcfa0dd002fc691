// The start-up password prompt, used by keyboard: a wrong text (also one that differs only in
// case) beeps and stays with the text selected for another try, the right one is accepted, Esc
// gives up; the prompt the application installs answers through the dialog.

#include "app/input_password_dialog.h"
#include "platform/beep.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/modal_dialog_driver.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class InputPasswordTest : public ::testing::Test {
protected:
    static QLineEdit* Edit(QDialog* dialog)
    {
        return dialog->findChild<QLineEdit*>(QString::number(CInputPasswordDialog::kPasswordEditId));
    }
    // Types the text into the focused field and presses Enter.
    static void TypeAndEnter(const QString& text)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, text);
        QTest::keyClick(focused, Qt::Key_Return);
    }

    BeepCounter beepCounter;
};

TEST_F(InputPasswordTest, AWrongTextBeepsAndStaysSelectedUntilTheRightOneIsTyped)
{
    CInputPasswordDialog dialog;
    dialog.m_password = u"Himitsu42"_s;
    ShowActive(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), Edit(&dialog));
    EXPECT_EQ(dialog.windowTitle(), u"Korvi"_s);
    EXPECT_TRUE(dialog.findChild<QLabel*>(QString::number(CInputPasswordDialog::kPromptId))->isVisible());

    struct Try {
        const char* why;
        QString typed;
    };
    const Try wrong[] = {
        {"case differs", u"himitsu42"_s},
        {"prefix", u"Himitsu4"_s},
        {"trailing blank", u"Himitsu42 "_s},
        {"empty", QString()},
    };
    int expectedBeeps = 0;
    for (const Try& attempt : wrong) {
        SCOPED_TRACE(attempt.why);
        Edit(&dialog)->clear();
        TypeAndEnter(attempt.typed);
        EXPECT_EQ(beeps, ++expectedBeeps);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Edit(&dialog));
        EXPECT_EQ(Edit(&dialog)->selectedText(), attempt.typed);
    }
    // Typing over the selection replaces the wrong text.
    TypeAndEnter(u"Himitsu42"_s);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(beeps, expectedBeeps);
}

TEST_F(InputPasswordTest, EscapeGivesUpAndTheHiddenPromptStaysHidden)
{
    CInputPasswordDialog dialog;
    dialog.m_password = u"pass"_s;
    dialog.m_hidePrompt = true;
    ShowActive(&dialog);
    EXPECT_FALSE(dialog.findChild<QLabel*>(QString::number(CInputPasswordDialog::kPromptId))->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), u"pass"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(beeps, 0);
}

TEST_F(InputPasswordTest, TheInstalledPromptAsksThroughTheDialog)
{
    StartupPasswordPrompt* before = SetStartupPasswordPrompt(nullptr);
    InstallPasswordDialogPrompt();
    StartupPasswordPrompt* installed = SetStartupPasswordPrompt(nullptr);
    EXPECT_EQ(installed, &ThePasswordDialogPrompt());

    struct Case {
        const char* name;
        QStringList typed;  // each followed by Enter; Esc after the last when the dialog is still up
        bool answer;
        int beeps;
    };
    const Case cases[] = {
        {"right at once", {u"kagi"_s}, true, 0},
        {"wrong then right", {u"KAGI"_s, u"kagi"_s}, true, 1},
        {"wrong then cancelled", {u"kag"_s}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        ModalDialogDriver driver([&](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), u"161"_s);
            for (const QString& text : c.typed) {
                Edit(dialog)->selectAll();
                TypeAndEnter(text);
            }
            if (dialog->isVisible())
                QTest::keyClick(Edit(dialog), Qt::Key_Escape);
        });
        EXPECT_EQ(installed->Ask(nullptr, u"kagi"_s), c.answer);
        EXPECT_EQ(driver.inspected, 1);
        EXPECT_EQ(beeps, c.beeps);
    }

    // A prompt installed before (a test's own) is kept.
    struct Yes final : StartupPasswordPrompt {
        bool Ask(QObject*, const QString&) override { return true; }
    } own;
    SetStartupPasswordPrompt(&own);
    InstallPasswordDialogPrompt();
    EXPECT_EQ(SetStartupPasswordPrompt(before), &own);
}

}  // namespace
