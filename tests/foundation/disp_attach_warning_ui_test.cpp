/*
 * Drives the warning shown before an attachment is opened, through ConfirmAttachmentOpen and a
 * driver that acts on the modal dialog in place of a user. Both settings that decide whether the
 * dialog appears are globals, held by the fixture for the length of a test.
 */
#include "foundation/disp_attach_warning_dialog.h"

#include "foundation/mailer_settings.h"
#include "support/modal_dialog_driver.h"
#include "support/scoped_setting.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Controls carry their numeric id, written in decimal, as object name.
QCheckBox* ShowAgainBox(QDialog* dialog)
{
    return dialog->findChild<QCheckBox*>(QString::number(CDispAttachWarningDialog::ShowAgainId));
}

class DispAttachWarningTest : public ::testing::Test {
protected:
    ScopedSetting<int> warning{DispAttachWarning, 1};
    ScopedSetting<QString> extension{EmlExt, u".eml"_s};
};

TEST_F(DispAttachWarningTest, OnlyForTheConfiguredExtensionWhileSwitchedOn)
{
    ModalDialogDriver driver([](QDialog* dialog) { dialog->reject(); });
    ConfirmAttachmentOpen(u"/home/taro/転送.txt"_s);
    // This name ends in the letters of the extension but has no dot, so it must not count.
    ConfirmAttachmentOpen(u"/home/taro/eml"_s);
    EXPECT_EQ(driver.requests, 0);
    ConfirmAttachmentOpen(u"/home/taro/転送.EML"_s);
    EXPECT_EQ(driver.requests, 1);
    DispAttachWarning = 0;
    ConfirmAttachmentOpen(u"/home/taro/転送.eml"_s);
    EXPECT_EQ(driver.requests, 1);
}

// The check box starts checked and is kept in DispAttachWarning whichever key closes the dialog.
TEST_F(DispAttachWarningTest, CheckBoxIsKeptOnEnterAndOnEscape)
{
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        DispAttachWarning = 1;
        ModalDialogDriver driver([key](QDialog* dialog) {
            QCheckBox* box = ShowAgainBox(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isChecked());
            EXPECT_NE(dialog->findChild<QLabel*>(QString::number(CDispAttachWarningDialog::IconId)), nullptr);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);  // unchecks it
            // Focus leaves the box first, so the closing key goes to another control and the
            // unchecked state has to survive that.
            QTest::keyClick(dialog, Qt::Key_Tab);
            EXPECT_NE(dialog->focusWidget(), box);
            QTest::keyClick(dialog->focusWidget(), key);
        });
        ConfirmAttachmentOpen(u"/tmp/保存.eml"_s);
        EXPECT_EQ(driver.inspected, 1);
        EXPECT_EQ(DispAttachWarning, 0) << "key " << key;
    }
}

}  // namespace
