// The rereading dialog driven by keyboard alone: it opens on the stored scope and charset, the
// mnemonics reach the body button and the charset list, Enter gives both back, Escape keeps them;
// its picture joins the other windows'.

#include "support/screenshot_support.h"
#include "views/list/reread_chooser.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

template <typename T>
T* RereadControl(QWidget& dialog, int id)
{
    return dialog.findChild<T*>(QString::number(id));
}

}  // namespace

TEST(RereadDialog, OpensOnTheStoredChoiceWithAllThirtyFourCharsets)
{
    CRereadDialog dialog(3, CRereadDialog::kScopeBody);
    auto* combo = RereadControl<QComboBox>(dialog, CRereadDialog::kCharsetComboId);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), CRereadDialog::kCharsetCount);
    EXPECT_EQ(combo->itemText(0), u"標準"_s);
    EXPECT_EQ(combo->itemText(33), u"ASMO-708(アラビア語)"_s);
    EXPECT_EQ(combo->currentText(), u"EUC-JP(日本語)"_s);
    EXPECT_TRUE(RereadControl<QRadioButton>(dialog, CRereadDialog::kBodyRadioId)->isChecked());
    EXPECT_FALSE(RereadControl<QRadioButton>(dialog, CRereadDialog::kSourceRadioId)->isChecked());

    // An index out of range opens on the first charset.
    CRereadDialog outOfRange(99, CRereadDialog::kScopeSource);
    EXPECT_EQ(RereadControl<QComboBox>(outOfRange, CRereadDialog::kCharsetComboId)->currentIndex(), 0);
}

TEST(RereadDialog, KeyboardChoosesTheBodyAndACharsetAndEnterGivesThemBack)
{
    CRereadDialog dialog(0, CRereadDialog::kScopeSource);
    QTimer::singleShot(0, &dialog, [&dialog] {
        QApplication::setActiveWindow(&dialog);
        Pump();
        // The focus starts on the source button.
        EXPECT_EQ(QApplication::focusWidget(), RereadControl<QWidget>(dialog, CRereadDialog::kSourceRadioId));
        // A mnemonic clicks its button after the click's short animation.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        Pump(300);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        Pump();
        Shoot(&dialog, u"reread_dialog"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Scope(), CRereadDialog::kScopeBody);
    EXPECT_EQ(dialog.Charset(), 2);
}

TEST(RereadDialog, EscapeKeepsTheChoiceItOpenedWith)
{
    CRereadDialog dialog(5, CRereadDialog::kScopeSource);
    QTimer::singleShot(0, &dialog, [&dialog] {
        QApplication::setActiveWindow(&dialog);
        Pump();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        Pump(300);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.Scope(), CRereadDialog::kScopeSource);
    EXPECT_EQ(dialog.Charset(), 5);
}
