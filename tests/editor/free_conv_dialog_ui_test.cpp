// The free-conversion dialog: class names from the list, the rows it accepts and refuses, and its
// picture with a Japanese table.

#include "editor/view/free_conv_dialog.h"

#include "document_fixture.h"
#include "support/screenshot_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FreeConvDialogTest : public DocumentTest {
protected:
    QLineEdit* Edit(int id) { return dialog_.findChild<QLineEdit*>(QString::number(id)); }
    CFreeConvDialog dialog_;
};

TEST_F(FreeConvDialogTest, RowsAreReadAndRefusedAsTheTableAllows)
{
    CConvManeger table;
    table.pairCount = 2;
    table.before[0] = {kConvLiteral, u"株式会社"_s};
    table.after[0] = {kConvLiteral, u"(株)"_s};
    table.before[1] = {kConvHalfKatakana, {}};
    table.after[1] = {kConvFullKatakana, {}};
    dialog_.TakeTable(table);
    dialog_.show();
    EXPECT_EQ(Edit(CFreeConvDialog::FirstBeforeEditId)->text(), u"株式会社"_s);
    EXPECT_EQ(Edit(CFreeConvDialog::FirstAfterEditId + 1)->text(), u"＜全角カタカナ＞"_s);
    Shoot(&dialog_, u"free_conv_dialog_141"_s);

    // A name chosen in the list goes into the edit whose radio button is checked.
    dialog_.findChild<QRadioButton*>(QString::number(CFreeConvDialog::FirstAfterRadioId + 2))->setChecked(true);
    auto* list = dialog_.findChild<QListWidget*>(QString::number(CFreeConvDialog::ClassListId));
    list->setCurrentRow(3);  // ＜半角英小文字＞
    EXPECT_EQ(Edit(CFreeConvDialog::FirstAfterEditId + 2)->text(), u"＜半角英小文字＞"_s);

    // ＜半角カタカナ＞ to ＜全角英小文字＞ is refused: a beep, the after edit selected, still open.
    Edit(CFreeConvDialog::FirstBeforeEditId + 2)->setText(u"＜半角カタカナ＞"_s);
    Edit(CFreeConvDialog::FirstAfterEditId + 2)->setText(u"＜全角英小文字＞"_s);
    beepCount = 0;
    dialog_.accept();
    EXPECT_EQ(beepCount, 1);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(Edit(CFreeConvDialog::FirstAfterEditId + 2)->selectedText(), u"＜全角英小文字＞"_s);

    // «abc» with an empty after item is accepted; empty rows are skipped.
    Edit(CFreeConvDialog::FirstBeforeEditId + 2)->clear();
    Edit(CFreeConvDialog::FirstAfterEditId + 2)->clear();
    Edit(CFreeConvDialog::FirstBeforeEditId + 4)->setText(u"abc"_s);
    Edit(CFreeConvDialog::FirstBeforeEditId + 5)->setText(QString(81, u'x'));
    dialog_.accept();
    EXPECT_EQ(beepCount, 2) << "a before text over 80 characters";
    Edit(CFreeConvDialog::FirstBeforeEditId + 5)->clear();
    dialog_.accept();
    EXPECT_FALSE(dialog_.isVisible());
    CConvManeger result;
    dialog_.GiveTable(result);
    ASSERT_EQ(result.pairCount, 3);
    EXPECT_EQ(result.before[2], (ConvItem{kConvLiteral, u"abc"_s}));
    EXPECT_EQ(result.after[2], (ConvItem{kConvLiteral, QString()}));
    EXPECT_EQ(result.before[1].codeType, kConvHalfKatakana);
}

TEST_F(FreeConvDialogTest, NoRowBeepsAtTheFirstEdit)
{
    dialog_.show();
    beepCount = 0;
    QTest::keyClick(Edit(CFreeConvDialog::FirstBeforeEditId), Qt::Key_Return);
    EXPECT_EQ(beepCount, 1);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(dialog_.focusWidget(), Edit(CFreeConvDialog::FirstBeforeEditId));
}

}  // namespace
