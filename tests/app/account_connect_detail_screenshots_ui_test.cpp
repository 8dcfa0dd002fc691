// The account sheet's connection and detail pages rendered offscreen beside the other windows'
// pictures, each page on its own: the connection page with a phone book of Japanese and English
// entries, dial-up and log-on on; the detail page with older protocol choices stored.

#include "settings/account/connect_setting_page.h"
#include "settings/account/detail_page.h"

#include "platform/dialup.h"
#include "support/scoped_setting.h"
#include "support/screenshot_support.h"
#include "transport/account_file.h"
#include "transport/dialup.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

template <typename Page>
void ShootPage(Page& page, const QString& name)
{
    page.Fill();
    page.OnInitDialog();
    page.setWindowTitle(page.tabTitle);
    page.show();
    page.adjustSize();
    Shoot(&page, name);
}

}  // namespace

TEST(AccountConnectDetailScreenshots, ConnectSettingPage)
{
    const ScopedSetting<CDataFile> dataFile(DefaultAccountDataFile);
    DialupBlock& block = DefaultAccountDataFile.dialup;
    block.useDialup = 1;
    block.entryName = u"会社 (フレッツ光)"_s;
    block.redialCount = 5;
    block.redialIntervalSeconds = 30;
    block.specifyCredentials = 1;
    block.userName = u"yamada@isp.example.ne.jp"_s;
    block.password = u"secret-passphrase"_s;
    block.autoDisconnect = 1;

    platform::ScriptedDialupService service;
    service.SetEntries({u"Home ISP"_s, u"会社 (フレッツ光)"_s, u"モバイル回線"_s});
    platform::DialupService* previous = platform::SetDialupServiceOverride(&service);
    ASSERT_TRUE(LoadRasLibrary());

    CConnectSettingPage page;
    ShootPage(page, u"account_connect_setting_page"_s);
    EXPECT_EQ(page.findChild<QComboBox*>(u"1024"_s)->currentText(), block.entryName);

    FreeRasLibrary();
    platform::SetDialupServiceOverride(previous);
}

TEST(AccountConnectDetailScreenshots, DetailPage)
{
    const ScopedSetting<AccountOptions> options(DefaultAccountOptions);
    DefaultAccountOptions.smtpTlsVariant = 3;
    DefaultAccountOptions.receiveTlsVariant = 0;
    DefaultAccountOptions.useClientCertificate = 1;

    CDetailPage page;
    ShootPage(page, u"account_detail_page"_s);
}
