// The auto-forward list dialog: the lines it shows, what OK hands back (flags from the check
// marks, own addresses kept), what it refuses, and the own-address dialog.

#include "rules/forward/afadr_dialog.h"
#include "rules/forward/afwd_dialog.h"

#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in an entry between the folder and the line's own address. An entry without an own
// address has no separator.
const QString Sep = QString(QChar(0x0001));

template <typename Control>
Control* Item(QWidget* dialog, int id)
{
    // The controls carry their numeric id as object name. The result is null if no child has both
    // that name and the requested type.
    return dialog->findChild<Control*>(QString::number(id));
}

class AutoForwardDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.m_folderDisplayName = [](const QString& relative) { return u"["_s + relative + u"]"_s; };
        dialog.m_toAddress = u"keitai@example.jp"_s;
        dialog.m_accounts = {0, 2};
        dialog.m_accountNames = {u"仕事"_s, u"自宅"_s};
        // This is an account number, not a row of the box: the accounts are 0 and 2, so number 2
        // is the second row.
        dialog.m_fromAccountIndex = 2;
        // The first character of an entry is its flag, 0 or 1, followed by the folder's path and,
        // if there is one, the separator and the own address. Just the middle entry has an address
        // of its own.
        dialog.m_entries = {u"0Account1/Inbox.ctx"_s, u"1Account1/仕事.ctx"_s + Sep + u"boss@example.jp"_s,
                            u"0Account3/Inbox.ctx"_s};
        dialog.m_selected = 2;
        // The dialog fills its controls from the members here, so all of them have to be set
        // first. It is shown as the active window because a later test checks the keyboard focus.
        dialog.OnInitDialog();
        ShowActive(&dialog);
    }

    QListWidget* List() { return Item<QListWidget>(&dialog, CAfwdDialog::ListId); }
    QLineEdit* ToAddress() { return Item<QLineEdit>(&dialog, CAfwdDialog::ToAddressId); }
    void Click(int id) { QTest::mouseClick(Item<QPushButton>(&dialog, id), Qt::LeftButton); }
    void Ok() { dialog.accept(); }

    const BeepCounter beepCounter_;
    CAfwdDialog dialog;
};

TEST_F(AutoForwardDialog, ShowsOneLinePerEntryWithItsFlagAndAddress)
{
    ASSERT_EQ(List()->count(), 3);
    // The brackets come from the display-name callback above, which shows that the folder part
    // goes through it. The flag is not in the text; it appears as the check mark.
    EXPECT_EQ(List()->item(0)->text(), u" [Account1/Inbox.ctx]"_s);
    EXPECT_EQ(List()->item(1)->text(), u" [Account1/仕事.ctx] ---> boss@example.jp"_s);
    EXPECT_EQ(List()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(List()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(List()->currentRow(), 2);
    EXPECT_EQ(Item<QComboBox>(&dialog, CAfwdDialog::FromAccountId)->currentText(), u"自宅"_s);
    // Forwarding whole: the division fields are off until the split method is chosen.
    EXPECT_FALSE(Item<QSpinBox>(&dialog, CAfwdDialog::UnitSpinId)->isEnabled());
    Item<QComboBox>(&dialog, CAfwdDialog::MethodId)->setCurrentIndex(1);
    EXPECT_TRUE(Item<QSpinBox>(&dialog, CAfwdDialog::UnitSpinId)->isEnabled());
    EXPECT_NE(Item<QLineEdit>(&dialog, CAfwdDialog::UnitEditId), nullptr);
    EXPECT_NE(Item<QLineEdit>(&dialog, CAfwdDialog::MaxCountEditId), nullptr);
    // The default address does not apply to a line with an address of its own.
    EXPECT_TRUE(ToAddress()->isEnabled());
    List()->setCurrentRow(1);
    EXPECT_FALSE(ToAddress()->isEnabled());
}

TEST_F(AutoForwardDialog, OkRebuildsTheEntriesFromTheLines)
{
    List()->item(0)->setCheckState(Qt::Checked);
    List()->item(1)->setCheckState(Qt::Unchecked);
    List()->setCurrentRow(0);
    // The selection stays on row 0, which now shows the line that used to be second.
    Click(CAfwdDialog::DeleteId);
    EXPECT_EQ(List()->currentRow(), 0);
    // Two lines are left, so row 1 is the Account3 line.
    List()->setCurrentRow(1);
    Click(CAfwdDialog::DeleteId);  // the last line: the one before it is selected
    EXPECT_EQ(List()->currentRow(), 0);
    Item<QComboBox>(&dialog, CAfwdDialog::FromAccountId)->setCurrentIndex(0);
    Item<QComboBox>(&dialog, CAfwdDialog::MethodId)->setCurrentIndex(1);
    Item<QSpinBox>(&dialog, CAfwdDialog::UnitSpinId)->setValue(1000);
    Item<QSpinBox>(&dialog, CAfwdDialog::MaxCountSpinId)->setValue(3);

    Ok();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The surviving entry starts with 0 although it came in with 1, because its mark was cleared
    // above. Its own address is kept.
    EXPECT_EQ(dialog.m_entries, QStringList{u"0Account1/仕事.ctx"_s + Sep + u"boss@example.jp"_s});
    EXPECT_EQ(dialog.m_fromAccountIndex, 0);
    EXPECT_EQ(dialog.m_divided, 1);
    EXPECT_EQ(dialog.m_unit, 1000);
    EXPECT_EQ(dialog.m_maxCount, 3);
    EXPECT_EQ(beeps, 0);
}

// A line that would go to no address, or no sending account: OK beeps and the dialog stays.
TEST_F(AutoForwardDialog, OkRefusesALineWithoutAnAddressAndAMissingAccount)
{
    // The first and third lines have no address of their own and depend on this field, so an empty
    // field leaves them without a target.
    ToAddress()->clear();
    Ok();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dialog.isVisible());
    // The focus goes to the field that has to be filled in.
    EXPECT_TRUE(ToAddress()->hasFocus());

    ToAddress()->setText(u"keitai@example.jp"_s);
    Item<QComboBox>(&dialog, CAfwdDialog::FromAccountId)->setCurrentIndex(-1);
    Ok();
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(dialog.isVisible());

    // Every line with its own address: the default may stay empty.
    Item<QComboBox>(&dialog, CAfwdDialog::FromAccountId)->setCurrentIndex(1);
    ToAddress()->clear();
    // The later row is deleted first, so that row 0 keeps its number. What remains is the line
    // with its own address.
    List()->setCurrentRow(2);
    Click(CAfwdDialog::DeleteId);
    List()->setCurrentRow(0);
    Click(CAfwdDialog::DeleteId);
    Ok();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_toAddress, QString());
}

// The own-address button edits the selected line's address; an empty address takes it away.
TEST_F(AutoForwardDialog, OwnAddressButtonSetsAndClearsTheLinesAddress)
{
    // Queues the answer before the button is clicked. The click opens a modal dialog and does not
    // return until that closes, so the answer has to run from inside the dialog's own event loop.
    const auto answer = [](const QString& address) {
        QTimer::singleShot(0, [address] {
            auto* own = dynamic_cast<CAfadrDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(own, nullptr);
            auto* edit = Item<QLineEdit>(own, CAfadrDialog::AddressId);
            EXPECT_EQ(edit->maxLength(), 250);
            // An address that is already there comes up selected, so typing replaces it.
            EXPECT_TRUE(edit->hasSelectedText() || edit->text().isEmpty());
            edit->setText(address);
            own->accept();
        });
    };
    List()->setCurrentRow(0);
    answer(u"mobile@example.jp"_s);
    Click(CAfwdDialog::OwnAddressId);
    EXPECT_EQ(List()->item(0)->text(), u" [Account1/Inbox.ctx] ---> mobile@example.jp"_s);
    EXPECT_FALSE(ToAddress()->isEnabled());

    List()->setCurrentRow(1);
    answer(QString());
    Click(CAfwdDialog::OwnAddressId);
    EXPECT_EQ(List()->item(1)->text(), u" [Account1/仕事.ctx]"_s);
    // Taking the address away leaves the line's check mark as it was.
    EXPECT_EQ(List()->item(1)->checkState(), Qt::Checked);

    Ok();
    // The first entry has gained a separator and an address, and the second has lost both.
    EXPECT_EQ(dialog.m_entries, (QStringList{u"0Account1/Inbox.ctx"_s + Sep + u"mobile@example.jp"_s,
                                             u"1Account1/仕事.ctx"_s, u"0Account3/Inbox.ctx"_s}));

    // With no line selected there is nothing to edit. No answer is queued this time, as the button
    // should beep without opening a dialog.
    List()->setCurrentRow(-1);
    Click(CAfwdDialog::OwnAddressId);
    EXPECT_EQ(beeps, 1);
}

}  // namespace
