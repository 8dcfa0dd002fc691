// Copy to the memo pad (33719): without a memo-pad account the user is told to make one; the memo's
// dialog is used by keyboard and gives back what the user made of the subject, body and switches.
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

TEST_F(MemoCopyTest, TheDialogEditsTheMemoByKeyboardAndGivesItBackOnOk)
{
    CMemoCopyDialog dialog;
    dialog.subject = u"Re: 来週の会議について"_s;
    dialog.body = u"会議は三時から、第二会議室で。\r\nMeeting at three in room two.\r\n"_s;
    dialog.quoteHeader = 1;
    dialog.useSourceSender = 1;
    dialog.InitFromFields();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* subject = dialog.findChild<QLineEdit*>(QString::number(CMemoCopyDialog::SubjectEditId));
    auto* body = dialog.findChild<QPlainTextEdit*>(QString::number(CMemoCopyDialog::BodyEditId));
    auto* quote = dialog.findChild<QCheckBox*>(QString::number(CMemoCopyDialog::QuoteHeaderCheckId));
    ASSERT_TRUE(subject && body && quote);
    EXPECT_EQ(body->toPlainText(), u"会議は三時から、第二会議室で。\nMeeting at three in room two.\n"_s);
    Shoot(&dialog, u"memo_copy_dialog_216"_s);
    // The whole subject is selected with the focus: typing replaces it.
    EXPECT_TRUE(subject->hasFocus());
    QTest::keyClicks(subject, u"Meeting memo"_s);
    // Tab passes the body to the header switch, which Space turns off.
    QTest::keyClick(subject, Qt::Key_Tab);
    ASSERT_TRUE(body->hasFocus());
    QTest::keyClick(body, Qt::Key_Tab);
    ASSERT_TRUE(quote->hasFocus());
    QTest::keyClick(quote, Qt::Key_Space);
    EXPECT_FALSE(quote->isChecked());
    QTest::keyClick(quote, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.subject, u"Meeting memo"_s);
    EXPECT_EQ(dialog.body, u"会議は三時から、第二会議室で。\r\nMeeting at three in room two.\r\n"_s);
    EXPECT_EQ(dialog.quoteHeader, 0);
    EXPECT_EQ(dialog.useSourceSender, 1);
}

}  // namespace
