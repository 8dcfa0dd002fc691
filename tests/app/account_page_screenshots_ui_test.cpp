// The account sheet's basic page rendered offscreen beside the other windows' pictures, on a tab
// of its own as the sheet shows it: a mail account with Japanese and English values (as a single
// user sets it up, and as an administrator fixes it) and a web-board account with its proxy.

#include "settings/account/account_page.h"

#include "foundation/admin_profile.h"
#include "foundation/dialog_buttons_widgets.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"
#include "transport/account_table.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets up slot 0 of the shared account table and the global options for each picture, then puts
// back what was there. The members below take their copies before the constructor's body changes
// anything.
class AccountPageScreenshots : public ::testing::Test {
protected:
    AccountPageScreenshots()
    {
        AccountTableSlot& slot = *accounts.Slot(0);
        slot = AccountTableSlot();
        slot.inUse = 1;
        slot.accountName = u"個人用 (Personal)"_s;
        slot.smtpServer = u"smtp.example.co.jp"_s;
        slot.smtpPort = 465;
        slot.receiveServer = u"imap.example.co.jp"_s;
        slot.receivePort = 993;
        slot.userId = u"yamada.taro"_s;
        slot.password = u"secret-pass"_s;
        slot.displayName = u"山田 太郎"_s;
        slot.mailAddress = u"taro.yamada@example.co.jp"_s;
        // SetAccountFlag touches just the bits it is given, so the old flags are all cleared
        // before the wanted ones are set.
        accounts.SetAccountFlag(0, false, 0xffffffffu);
        accounts.SetAccountFlag(0, true, kNewAccountFlags | kFlagImap4 | kFlagSmtpAuthLogin);
        CurrentAccountIndex = 0;
        DefaultAccountOptions = AccountOptions();
        DefaultAccountOptions.receiveSecurity = 1;
        DefaultAccountOptions.smtpSecurity = 1;
        DefaultAccountOptions.smtpAuthUserId = u"taro.yamada@example.co.jp"_s;
        DefaultAccountOptions.smtpAuthPassword = u"smtp-secret"_s;
        // No locks and no administered rows: the single-user case, which the administrator test
        // then changes.
        AdminLocks = AdminLockFlags();
        AdminProfile.userRowCount = 0;
    }
    // The slot and its flags are restored by hand. The flags are cleared first, because setting
    // the kept ones alone would leave bits such as kFlagImap4 behind.
    ~AccountPageScreenshots() override
    {
        *accounts.Slot(0) = keptSlot_;
        accounts.SetAccountFlag(0, false, 0xffffffffu);
        accounts.SetAccountFlag(0, true, keptFlags_);
    }

    void ShootPage(const QString& name)
    {
        // The dialog on the stack ends up owning the tabs, the page and the buttons through Qt's
        // parent links, so nothing is deleted by hand.
        QDialog sheet;
        sheet.setWindowTitle(u"アカウント設定 : "_s + accounts.Slot(0)->accountName);
        auto* tabs = new QTabWidget;
        auto* page = new CAccountPage;
        tabs->addTab(page, page->tabTitle);
        auto* layout = new QVBoxLayout(&sheet);
        layout->addWidget(tabs);
        layout->addWidget(MakeOkCancelButtons(&sheet));
        page->Fill();
        page->OnInitDialog();
        sheet.show();
        Shoot(&sheet, name);
    }

    // Must stay above keptSlot_ and keptFlags_: members are initialised in the order they are
    // declared, and both read through this reference.
    CAccountManeger& accounts = TheAccountManager();
    const AccountTableSlot keptSlot_ = *accounts.Slot(0);
    const quint32 keptFlags_ = accounts.AccountFlags(0);
    const ScopedSetting<int> current_{CurrentAccountIndex};
    const ScopedSetting<AccountOptions> options_{DefaultAccountOptions};
    const ScopedSetting<AdminLockFlags> locks_{AdminLocks};
    const ScopedSetting<int> rows_{AdminProfile.userRowCount};
};

}  // namespace

TEST_F(AccountPageScreenshots, MailKind)
{
    ShootPage(u"account_page_mail"_s);
}

TEST_F(AccountPageScreenshots, MailKindAsTheAdministratorFixesIt)
{
    // One administered row, with the lock entries at index 0 set to match the account in slot 0.
    AdminProfile.userRowCount = 1;
    AdminLocks.accountName[0] = 1;
    AdminLocks.furtherString2[0] = 1;
    ShootPage(u"account_page_mail_administered"_s);
}

TEST_F(AccountPageScreenshots, BoardKind)
{
    AccountTableSlot& slot = *accounts.Slot(0);
    slot.accountName = u"掲示板 Board"_s;
    slot.displayName = u"Taro Yamada"_s;
    slot.mailAddress = u"taro@example.com"_s;
    // The mail flags go before the board flag is set, so the account is not both kinds at once.
    // The server names and ports from the constructor stay in the slot.
    accounts.SetAccountFlag(0, false, kFlagImap4 | kFlagSmtpAuthLogin);
    accounts.SetAccountFlag(0, true, kFlagWebBoard);
    DefaultAccountOptions.useProxy = 1;
    DefaultAccountOptions.proxyServer = u"proxy.example.co.jp"_s;
    DefaultAccountOptions.proxyPort = 8080;
    ShootPage(u"account_page_board"_s);
}
