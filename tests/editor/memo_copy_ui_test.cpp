// Copy to the memo pad (33719): without a memo-pad account the user is told to make one; with one,
// CMemoCopyDialog offers the selected text as the memo's body, the subject box first, and Cancel
// changes neither the settings nor anything stored.
#include "editor_input_fixture.h"

#include "editor/view/memo_copy_dialog.h"
#include "mail/account_flags.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "support/modal_dialog_driver.h"
#include "support/screenshot_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class MemoCopyTest : public EditorInputTest {
protected:
    void TearDown() override
    {
        TheAccountManager().SetAccountFlag(kWork, false, kFlagMemoPad);
        EditorInputTest::TearDown();
    }
    const ScopedSetting<int> quoteHeader_{RefOrgHeader, 1};
    const ScopedSetting<int> sourceSender_{UseOrgSender, 1};
};

TEST_F(MemoCopyTest, WithoutAMemoPadTheUserIsToldHowToMakeOne)
{
    Open(u"会議は三時から\r\n"_s);
    bool enabled = false;
    ASSERT_TRUE(window_->UpdateClipCommand(CopyToMemoPadCommand, enabled));
    EXPECT_FALSE(enabled) << "no selection";
    window_->SelectInsertedRange(0, 6, false, false);
    ASSERT_TRUE(window_->UpdateClipCommand(CopyToMemoPadCommand, enabled));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(window_->RunClipCommand(CopyToMemoPadCommand));
    EXPECT_EQ(boxes_.texts(), QStringList{StringTableText(NoMemoPadStringId)});
}

TEST_F(MemoCopyTest, TheDialogOffersTheSelectionAndCancelKeepsTheSettings)
{
    if (TheAccountManager().GetInboxFolderPath(kWork).isEmpty())
        GTEST_SKIP() << "the account table gives no inbox without a data folder";
    TheAccountManager().SetAccountFlag(kWork, true, kFlagMemoPad);
    Open(u"会議は三時から、第二会議室で。\r\nMeeting at three.\r\n"_s);
    window_->SelectInsertedRange(0, 34, false, false);
    int shown = 0;
    const ModalDialogDriver driver([&](QDialog* dialog) {
        ++shown;
        auto* subject = dialog->findChild<QLineEdit*>(QString::number(CMemoCopyDialog::SubjectEditId));
        auto* body = dialog->findChild<QPlainTextEdit*>(QString::number(CMemoCopyDialog::BodyEditId));
        auto* quote = dialog->findChild<QCheckBox*>(QString::number(CMemoCopyDialog::QuoteHeaderCheckId));
        auto* sender = dialog->findChild<QCheckBox*>(QString::number(CMemoCopyDialog::UseSourceSenderCheckId));
        ASSERT_TRUE(subject && body && quote && sender);
        EXPECT_EQ(body->toPlainText(), u"会議は三時から、第二会議室で。\nMeeting at three.\n"_s);
        EXPECT_TRUE(quote->isChecked());
        EXPECT_TRUE(sender->isChecked());
        // By keyboard: the subject box has the focus, Alt+R switches the header quote off.
        EXPECT_TRUE(subject->hasFocus());
        QTest::keyClicks(subject, u"会議メモ"_s);
        QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
        EXPECT_FALSE(quote->isChecked());
        Shoot(dialog, u"memo_copy_dialog_216"_s);
        dialog->reject();
    });
    window_->RunClipCommand(CopyToMemoPadCommand);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(RefOrgHeader, 1);
    EXPECT_EQ(UseOrgSender, 1);
}

}  // namespace
