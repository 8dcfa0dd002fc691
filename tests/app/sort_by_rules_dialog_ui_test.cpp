// The sorting dialog: it opens on the stored choices, refuses OK with no action ticked (a beep,
// 移動 focused, still open), takes its choices by keyboard, and looks right in its screenshot.

#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "rules/sorting/do_dist_dialog.h"
#include "support/dialog_keyboard.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int SortDialogBeeps = 0;

template <typename T>
T* SortControl(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

}  // namespace

TEST(SortByRulesDialog, OpensOnTheStoredChoicesAndRefusesOkWithoutAnAction)
{
    const ScopedSetting<int> target(DistributionTarget, 3);
    SortDialogBeeps = 0;
    const platform::RefusalBeepFunction previous = platform::SetRefusalBeep([] { ++SortDialogBeeps; });
    CDoDistDialog dialog;
    dialog.m_move = false;
    dialog.m_mark = false;
    dialog.m_sound = false;
    dialog.m_ruleSet = 2;
    dialog.OnInitDialog();
    ShowActive(&dialog);
    EXPECT_TRUE(SortControl<QRadioButton>(dialog, CDoDistDialog::FirstTargetId + 3)->isChecked());
    EXPECT_EQ(SortControl<QComboBox>(dialog, CDoDistDialog::RuleSetId)->currentText(), u"ローカル"_s);

    dialog.accept();
    EXPECT_EQ(SortDialogBeeps, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), SortControl<QWidget>(dialog, CDoDistDialog::MoveId));
    EXPECT_EQ(DistributionTarget, 3);

    // By keyboard: 移動 on (Alt+M), the selected messages (Alt+E), then Enter.
    QTest::keyClick(&dialog, Qt::Key_M, Qt::AltModifier);
    QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
    // A mnemonic clicks its button after the click's short animation.
    QTRY_VERIFY(SortControl<QRadioButton>(dialog, CDoDistDialog::FirstTargetId + 4)->isChecked());
    QTRY_VERIFY(SortControl<QCheckBox>(dialog, CDoDistDialog::MoveId)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_move);
    EXPECT_FALSE(dialog.m_mark);
    EXPECT_EQ(DistributionTarget, 4);
    platform::SetRefusalBeep(previous);
}

TEST(SortByRulesDialog, Screenshot)
{
    const ScopedSetting<int> target(DistributionTarget, 0);
    CDoDistDialog dialog;
    dialog.OnInitDialog();
    ShowActive(&dialog);
    Shoot(&dialog, u"sort_by_rules_dialog"_s);
}
