// The password change, the data folder, the parameter prompt and the PGP wait window, used by
// keyboard: every refusal beeps and keeps the dialog open with the field at fault focused.

#include "app/cipher_password_dialog.h"
#include "app/data_folder_dialog.h"
#include "app/default_client_dialog.h"
#include "app/prompt_dialog.h"
#include "editor/view/memo_copy_dialog.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "support/screenshot_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests set a dialog's public members, show it, work it with keys through whichever control
// has the focus, and read the same members back once it has closed. Controls are found by their
// id, which the dialogs carry as object name in decimal; the lookup gives null when no descendant
// of the asked type has that name. The members have to be filled before the dialog is shown,
// because its controls take their first state from them. Refusals are told by the beep tally, the
// dialog staying visible and the place of the focus; the last test takes pictures of the dialogs.
template <typename Control>
Control* ById(QWidget* dialog, int id)
{
    return dialog->findChild<Control*>(QString::number(id));
}

// One attempt at a change. An empty current password means that none is set. The focused id is
// read for refused rows and the result for accepted ones, so the other of the two is left at 0 or
// empty.
struct PasswordCase {
    const char* name;
    QString current;  // the password set now
    QString typedCurrent, typedNew, typedRepeat;
    bool accepted;
    int focusedId;  // after a refusal
    QString result;
};

TEST(CipherPasswordDialog, ChecksTheCurrentPasswordTheLettersAndTheRepeat)
{
    // Each refused row breaks one rule and keeps the others: the new password with a blank is
    // repeated correctly, so the repeat cannot be the cause. The current password is compared with
    // regard to case, Kagi1 against kagi1. An empty new password with an empty repeat is accepted
    // and gives an empty result.
    const PasswordCase cases[] = {
        {"current differs in case",
         u"Kagi1"_s,
         u"kagi1"_s,
         u"New2"_s,
         u"New2"_s,
         false,
         CCipherPasswordDialog::kCurrentEditId,
         {}},
        {"a blank in the new one",
         u"Kagi1"_s,
         u"Kagi1"_s,
         u"New 2"_s,
         u"New 2"_s,
         false,
         CCipherPasswordDialog::kNewEditId,
         {}},
        {"a Japanese character", {}, {}, u"あ"_s, u"あ"_s, false, CCipherPasswordDialog::kNewEditId, {}},
        {"the repeat differs", {}, {}, u"New2"_s, u"New3"_s, false, CCipherPasswordDialog::kRepeatEditId, {}},
        {"empty new removes it", u"Kagi1"_s, u"Kagi1"_s, {}, {}, true, 0, {}},
        {"set a first one", {}, {}, u"Abc123"_s, u"Abc123"_s, true, 0, u"Abc123"_s},
        {"change it", u"Kagi1"_s, u"Kagi1"_s, u"Abc123"_s, u"Abc123"_s, true, 0, u"Abc123"_s},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, as the expected tally is 0 or 1 per row.
        BeepCounter counter;
        CCipherPasswordDialog dialog;
        dialog.m_currentPassword = c.current;
        ShowActive(&dialog);
        auto* current = ById<QLineEdit>(&dialog, CCipherPasswordDialog::kCurrentEditId);
        // With no password set there is nothing to check, so the first field is disabled and the
        // focus starts on the new password.
        EXPECT_EQ(current->isEnabled(), !c.current.isEmpty());
        EXPECT_EQ(QApplication::focusWidget(),
                  c.current.isEmpty() ? ById<QLineEdit>(&dialog, CCipherPasswordDialog::kNewEditId) : current);
        current->setText(c.typedCurrent);
        ById<QLineEdit>(&dialog, CCipherPasswordDialog::kNewEditId)->setText(c.typedNew);
        ById<QLineEdit>(&dialog, CCipherPasswordDialog::kRepeatEditId)->setText(c.typedRepeat);
        // Sent to the focused field and not to a button, so Return has to reach the dialog's
        // acceptance from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        EXPECT_EQ(beeps, c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_EQ(dialog.m_newPassword, c.result);
        } else {
            auto* field = ById<QLineEdit>(&dialog, c.focusedId);
            EXPECT_EQ(QApplication::focusWidget(), field);
            // The whole text is selected, so that typing replaces the faulty entry.
            EXPECT_EQ(field->selectedText(), field->text());
        }
    }
}

TEST(DataFolderDialog, AnEmptyFolderIsRefusedOnlyWhenItIsToBeUsed)
{
    BeepCounter counter;
    CDataFolderDialog dialog;
    dialog.m_path = u"/home/taro/メール"_s;
    ShowActive(&dialog);
    auto* use = ById<QCheckBox>(&dialog, CDataFolderDialog::kUseFolderId);
    auto* path = ById<QLineEdit>(&dialog, CDataFolderDialog::kPathEditId);
    EXPECT_EQ(QApplication::focusWidget(), use);
    EXPECT_EQ(path->text(), u"/home/taro/メール"_s);
    // Switches the box on; the second Space further down switches it off again, which is why it
    // ends unchecked.
    QTest::keyClick(use, Qt::Key_Space);
    path->clear();
    QTest::keyClick(use, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), path);

    // Back to the check box, and off.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), use);
    QTest::keyClick(use, Qt::Key_Space);
    EXPECT_FALSE(use->isChecked());
    // The path is as empty as at the refused attempt; just the box has changed, and now the dialog
    // closes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_useFolder, 0);
    EXPECT_EQ(dialog.m_path, QString());
}

TEST(PromptDialog, OffersTheTextSelectedAndTakesAtMost256Characters)
{
    CPromptDialog dialog;
    dialog.m_parameter = u"前回の値"_s;
    ShowActive(&dialog);
    auto* edit = ById<QLineEdit>(&dialog, CPromptDialog::kParameterEditId);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), u"前回の値"_s);
    // 300 characters are more than the prompt accepts. The test looks at the returned size alone,
    // so it holds whether the field or the dialog does the cutting.
    edit->setText(QString(300, u'x'));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.m_parameter.size(), 256);
}

// There is no call to show() on the wait window: it has to appear by being constructed, and
// without being modal, so that the caller can go on working.
TEST(WaitProcDialog, StandsAtOnceCentredOnItsParent)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    CWaitProcDialog wait(&parent);
    QApplication::processEvents();
    EXPECT_TRUE(wait.isVisible());
    EXPECT_FALSE(wait.isModal());
    EXPECT_TRUE(wait.findChild<QLabel*>()->text() == u"PGP処理中..."_s);
    // The horizontal and vertical distances are added, so 2 and 2 pass while 3 and 2 do not; the
    // small allowance covers rounding and window frames.
    EXPECT_LE((wait.frameGeometry().center() - parent.frameGeometry().center()).manhattanLength(), 4);
}

TEST(DefaultClientDialog, NeedsAWishAndGivesBackTheChosenAccount)
{
    BeepCounter counter;
    CDefaultClientDialog dialog;
    dialog.m_accounts = {0, 3};
    dialog.m_accountNames = {u"仕事用"_s, u"Private"_s};
    dialog.m_chosenAccount = 4;
    ShowActive(&dialog);
    auto* mailer = ById<QCheckBox>(&dialog, CDefaultClientDialog::kMailerCheckId);
    auto* account = ById<QComboBox>(&dialog, CDefaultClientDialog::kAccountComboId);
    EXPECT_EQ(QApplication::focusWidget(), mailer);
    ASSERT_EQ(account->count(), 3);
    EXPECT_EQ(account->itemText(0), u"アクティブなアカウント"_s);
    EXPECT_EQ(account->currentIndex(), 2);

    // Neither wish: a beep, the focus back on the first box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The focus was moved on with Tab first, so its return to the first box shows that the refusal
    // put it there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), mailer);

    // 解除 does nothing.
    QTest::mouseClick(ById<QPushButton>(&dialog, CDefaultClientDialog::kUndoButtonId), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps, 1);

    QTest::keyClick(mailer, Qt::Key_Space);
    account->setFocus();
    QTest::keyClick(account, Qt::Key_Up);
    QTest::keyClick(account, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_mailer, 1);
    EXPECT_EQ(dialog.m_newsReader, 0);
    EXPECT_EQ(dialog.m_chosenAccount, 1);
}

TEST(DefaultClientDialog, TheActiveAccountLineIsChosenWhenNoListedAccountIs)
{
    const struct {
        const char* name;
        QList<int> accounts;
        int chosen;
    } cases[] = {
        {"no accounts", {}, 3},
        {"an account not listed", {0, 1}, 7},
        {"the active account", {0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDefaultClientDialog dialog;
        dialog.m_accounts = c.accounts;
        // One name for each account, since the two lists are matched by position.
        dialog.m_accountNames = QList<QString>(c.accounts.size(), u"x"_s);
        dialog.m_chosenAccount = c.chosen;
        // One wish is needed for Return to be accepted; without it the dialog would stay open.
        dialog.m_newsReader = 1;
        ShowActive(&dialog);
        EXPECT_EQ(ById<QComboBox>(&dialog, CDefaultClientDialog::kAccountComboId)->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.m_chosenAccount, 0);
    }
}

// Each dialog has a block of its own and is destroyed before the next one is built, so one picture
// cannot disturb another.
TEST(ShellSmallDialogsScreenshots, EachDialog)
{
    {
        CCipherPasswordDialog dialog;
        dialog.show();
        Shoot(&dialog, u"cipher_password_dialog_none"_s);
    }
    {
        CCipherPasswordDialog dialog;
        dialog.m_currentPassword = u"Kagi1"_s;
        dialog.show();
        Shoot(&dialog, u"cipher_password_dialog_set"_s);
    }
    {
        CDataFolderDialog dialog;
        dialog.m_useFolder = 1;
        dialog.m_path = u"/home/taro/Korvi データ"_s;
        dialog.show();
        Shoot(&dialog, u"data_folder_dialog"_s);
    }
    {
        CPromptDialog dialog;
        dialog.m_parameter = u"--profile 仕事 /tmp/report.txt"_s;
        dialog.show();
        Shoot(&dialog, u"prompt_dialog"_s);
    }
    {
        // Not shown by hand like the others, because it appears when constructed.
        CWaitProcDialog dialog;
        Shoot(&dialog, u"wait_proc_dialog"_s);
    }
    {
        CDataFolderDialog dialog;
        dialog.m_path = u"/srv/mail/taro"_s;
        dialog.show();
        Shoot(&dialog, u"data_folder_dialog_english"_s);
    }
    {
        CPromptDialog dialog;
        dialog.m_parameter = u"--subject \"Weekly report\" --to sales@example.com"_s;
        dialog.show();
        Shoot(&dialog, u"prompt_dialog_english"_s);
    }
    {
        CDefaultClientDialog dialog;
        dialog.m_accounts = {0, 1};
        dialog.m_accountNames = {u"仕事用 (taro@example.co.jp)"_s, u"自宅"_s};
        dialog.m_mailer = 1;
        dialog.m_chosenAccount = 1;
        dialog.show();
        Shoot(&dialog, u"default_client_dialog"_s);
    }
    {
        CDefaultClientDialog dialog;
        dialog.m_accounts = {0, 2};
        dialog.m_accountNames = {u"Work (jane@example.com)"_s, u"Mailing lists"_s};
        dialog.m_mailer = 1;
        dialog.m_newsReader = 1;
        // 3 stands for account 2, the second one listed, by the rule of number plus one.
        dialog.m_chosenAccount = 3;
        dialog.show();
        Shoot(&dialog, u"default_client_dialog_english"_s);
    }
    {
        CMemoCopyDialog dialog;
        dialog.subject = u"会議メモ: Weekly sync"_s;
        dialog.body = u"来週の議題をまとめました。\nAgenda: budget review, hiring plan.\n"_s;
        dialog.quoteHeader = 1;
        // Called after the fields are filled and before the window is shown, so that the picture
        // has their contents.
        dialog.InitFromFields();
        dialog.show();
        Shoot(&dialog, u"memo_copy_dialog"_s);
    }
}

}  // namespace
