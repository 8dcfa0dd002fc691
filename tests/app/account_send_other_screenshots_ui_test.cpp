// The account sheet's send and other pages rendered offscreen beside the other windows' pictures,
// each on a tab as the sheet shows it, with Japanese and English values.

#include "mail/account_flags.h"
#include "settings/account/bext_page.h"
#include "settings/account/cext_page.h"
#include "support/current_account_guard.h"
#include "support/screenshot_support.h"

#include <QTabWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAccount = CurrentAccountGuard::kIndex;

class AccountSendOtherScreenshots : public ::testing::Test {
protected:
    // The page on a tab of its own, as the sheet shows it.
    void ShootPage(AccountSheetPage* page, const QString& name)
    {
        QTabWidget sheet;
        sheet.setWindowTitle(u"アカウント設定 : 山田 (example.co.jp)"_s);
        page->Fill();
        page->OnInitDialog();
        sheet.addTab(page, page->tabTitle);
        sheet.show();
        Shoot(&sheet, name);
    }

    CurrentAccountGuard account_;
};

TEST_F(AccountSendOtherScreenshots, SendPage)
{
    AccountOptions& o = DefaultAccountOptions;
    o.autoCc = 1;
    o.ccAddresses = u"営業部 <eigyo@example.co.jp>, manager@example.com"_s;
    o.bccAddresses = u"archive@example.org"_s;
    o.useDelivery = 1;
    o.sendCharset = 3;
    o.sendEncoding = 1;
    o.keepSendLog = 1;
    o.splitLargeMessages = 1;
    o.splitSizeKb = 2048;
    TheAccountManager().SetAccountFlag(kAccount, true, kFlagAllowHtml | kFlagConfirmSeveral);
    ShootPage(new CBextPage, u"account_send_page"_s);
}

TEST_F(AccountSendOtherScreenshots, OtherPage)
{
    AccountOptions& o = DefaultAccountOptions;
    o.folderNames = {u"受信箱"_s, u"Sent Items"_s, u"送信待ち"_s, u"下書き"_s, QString(), u"取込み"_s, QString()};
    o.useCustomFont = 1;
    o.switchFontByCharset = 1;
    o.charsetFonts[0].enabled = 1;
    o.imapMailDirectory = u"Mail/"_s;
    o.imapTrashFolder = u"Deleted Items"_s;
    o.imapSentFolder = u"送信済み"_s;
    o.imapFlagMark = 2;
    TheAccountManager().SetAccountOption(kAccount, true, kImapSentOption);
    TheAccountManager().SetAccountFlag(kAccount, true, kFlagImapFetchBodies);
    ShootPage(new CCextPage, u"account_other_page"_s);
}

}  // namespace
