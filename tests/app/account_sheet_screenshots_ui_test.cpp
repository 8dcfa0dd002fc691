// The account settings sheet rendered offscreen beside the other windows' pictures: its row of
// tabs over stand-in pages, once for an account with Japanese values and once with English ones;
// then the sheet with its real pages, one picture for each page (the basic page for a mail and for
// a board account).

#include "app/sorting_rule_pages.h"
#include "foundation/admin_profile.h"
#include "foundation/data_folder.h"
#include "foundation/mailer_settings.h"
#include "mail/account_flags.h"
#include "settings/account/account_page.h"
#include "settings/account/bext_page.h"
#include "settings/account/cext_page.h"
#include "settings/account/common_set_ps_sheet.h"
#include "settings/account/connect_setting_page.h"
#include "settings/account/detail_page.h"
#include "support/current_account_guard.h"
#include "support/fake_account_pages.h"
#include "support/scoped_setting.h"
#include "rules/sorting/dist_dialog.h"
#include "support/screenshot_support.h"
#include "transport/account_file.h"
#include "views/tree/folder_color_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct ShownPage {
    int id;
    QString tab;
    int help;
    QString label;
    QString value;
};

void ShootSheet(const QString& name, const QString& caption, const std::vector<ShownPage>& shown, int active)
{
    // Declared before the sheet, so destroyed after it: the sheet is given bare pointers, and the
    // pages stay owned here.
    std::vector<std::unique_ptr<FakeAccountPage>> pages;
    for (const ShownPage& page : shown) {
        // The lambda keeps a copy of its own, so it does not depend on the loop's reference.
        const QString value = page.value;
        pages.push_back(std::make_unique<FakeAccountPage>(page.id, page.tab, page.help, nullptr, page.label,
                                                          [value] { return value; }));
        pages.back()->Fill();
    }
    CCommonSetPS sheet(caption, nullptr, active);
    for (const auto& page : pages)
        sheet.AddPage(page.get());
    // DoModal blocks, so the picture has to be queued beforehand. The timer fires once an event
    // loop runs, which is the sheet's own, and reject() then ends that loop; without it the test
    // would hang.
    QTimer::singleShot(0, &sheet, [&sheet, name] {
        Shoot(&sheet, name);
        sheet.reject();
    });
    // The sheet was closed by reject(), so 2 is the answer expected here.
    EXPECT_EQ(sheet.DoModal(), 2);
}

}  // namespace

TEST(AccountSheetScreenshots, JapaneseAccountOnTheBasicPage)
{
    ShootSheet(u"account_sheet_ja"_s, u"アカウント設定 : 仕事用"_s,
               {{192, u"基本"_s, 33109, u"自分の名前とアドレス(&N):"_s, u"山田 太郎 <taro.yamada@example.jp>"_s},
                {1581, u"送信"_s, 33732, u"送信サーバー(&S):"_s, u"smtp.example.jp"_s},
                {1567, u"受信"_s, 33159, u"引用符(&Q):"_s, u"> "_s},
                {142, u"接続"_s, 33085, u"ダイヤルアップ接続名(&D):"_s, u"会社"_s},
                {190, u"振り分け"_s, 33106, u"振り分け先フォルダ(&F):"_s, u"受信\\メーリングリスト"_s},
                {1585, u"フィルタ"_s, 33781, u"件名(&J):"_s, u"未承諾広告"_s},
                {1591, u"その他"_s, 34288, u"ごみ箱の名前(&T):"_s, u"ごみ箱"_s}},
               0);
}

// Active index 1 opens the second entry, id 1581. Only the values and the first label are in
// English; the tabs and the other labels stay Japanese.
TEST(AccountSheetScreenshots, EnglishAccountOnTheSendPage)
{
    ShootSheet(u"account_sheet_en"_s, u"アカウント設定 : Work"_s,
               {{192, u"基本"_s, 33109, u"Name and address (&N):"_s, u"John Smith <john.smith@example.com>"_s},
                {1581, u"送信"_s, 33732, u"送信サーバー(&S):"_s, u"mail.example.com"_s},
                {1567, u"受信"_s, 33159, u"引用符(&Q):"_s, u"| "_s},
                {142, u"接続"_s, 33085, u"ダイヤルアップ接続名(&D):"_s, u"Office"_s},
                {1591, u"その他"_s, 34288, u"ごみ箱の名前(&T):"_s, u"Trash"_s},
                {436, u"詳細"_s, 33109, u"証明書(&C):"_s, u"john.smith@example.com"_s}},
               1);
}

// ---- The sheet with its real pages, one picture per page

namespace {

// The pages in their tab order, as the account settings command makes them.
std::vector<std::unique_ptr<AccountSheetPage>> RealPages()
{
    // The caller owns the pages and must keep this list alive for as long as a sheet uses them.
    std::vector<std::unique_ptr<AccountSheetPage>> pages;
    pages.push_back(std::make_unique<CAccountPage>());
    pages.push_back(std::make_unique<CBextPage>());
    pages.push_back(std::make_unique<CConnectSettingPage>());
    pages.push_back(std::make_unique<CCextPage>());
    pages.push_back(std::make_unique<CDetailPage>());
    // These two come from factory functions, so the tests ask for them by the bare ids 190 and
    // 1585 instead of a class's kTemplateId.
    pages.push_back(MakeDistSheetPage());
    pages.push_back(MakeWallSheetPage());
    return pages;
}

// Puts one sample account into the global tables and shows the real pages on it. The guard members
// are constructed before the constructor's body runs, so they are in place before it writes to the
// globals.
class RealAccountSheetScreenshots : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so these values are written again
    // before each one. A test that needs others overwrites them before it calls ShootOn.
    RealAccountSheetScreenshots()
    {
        AccountTableSlot& slot = *TheAccountManager().Slot(kAccount);
        slot.accountName = u"仕事用 (Work)"_s;
        slot.smtpServer = u"smtp.example.co.jp"_s;
        slot.smtpPort = 587;
        slot.receiveServer = u"pop.example.co.jp"_s;
        slot.receivePort = 995;
        slot.userId = u"yamada.taro"_s;
        slot.password = u"secret-pass"_s;
        slot.displayName = u"山田 太郎 (Taro Yamada)"_s;
        slot.mailAddress = u"taro.yamada@example.co.jp"_s;
        TheAccountManager().SetAccountFlag(kAccount, true, kFlagSmtpAuthLogin | kFlagAllowHtml);
        AccountOptions& o = DefaultAccountOptions;
        o.receiveSecurity = 1;
        o.smtpSecurity = 2;
        o.smtpAuthUserId = u"taro.yamada@example.co.jp"_s;
        o.smtpAuthPassword = u"smtp-secret"_s;
        o.autoCc = 1;
        o.ccAddresses = u"営業部 <eigyo@example.co.jp>, manager@example.com"_s;
        o.bccAddresses = u"archive@example.org"_s;
        o.sendCharset = 3;
        o.sendEncoding = 1;
        // The position of a name counts: the empty strings hold the fifth and seventh places,
        // which keeps the name before the last one sixth.
        o.folderNames = {u"受信箱"_s, u"Sent Items"_s, u"送信待ち"_s, u"下書き"_s, QString(), u"取込み"_s, QString()};
        o.useCustomFont = 1;
        o.smtpTlsVariant = 3;
        o.useClientCertificate = 1;
        // Part of DefaultAccountDataFile, the object that dialup_ was given before this write.
        DialupBlock& block = DefaultAccountDataFile.dialup;
        block.useDialup = 0;
        block.redialCount = 5;
        block.redialIntervalSeconds = 30;
        block.userName = u"yamada@isp.example.ne.jp"_s;
    }

    // The sheet on the page with that dialog id, as the command shows it, shot and cancelled;
    // check looks at the shown sheet first.
    void ShootOn(int templateId, const QString& name, const std::function<void(CCommonSetPS&)>& check = {})
    {
        // Made afresh on each call, so a test may call ShootOn more than once. As in ShootSheet,
        // the pages must outlive the sheet.
        std::vector<std::unique_ptr<AccountSheetPage>> pages = RealPages();
        int active = -1;
        for (size_t i = 0; i < pages.size(); ++i) {
            // Pages are filled here, so settings and folders they are to show must be ready before
            // ShootOn is called.
            pages[i]->Fill();
            if (pages[i]->templateId == templateId)
                active = int(i);
        }
        // Still -1 if no page has the id. This returns from ShootOn alone; a test's next ShootOn
        // call still runs.
        ASSERT_GE(active, 0);
        CCommonSetPS sheet(u"アカウント設定 : "_s + TheAccountManager().GetAccountName(kAccount), nullptr, active);
        for (const auto& page : pages)
            sheet.AddPage(page.get());
        // check can be held by reference because the lambda runs inside DoModal, while the
        // parameters of ShootOn still exist.
        QTimer::singleShot(0, &sheet, [&sheet, name, active, &check] {
            // The index went to the sheet's constructor before it had pages, so this checks that
            // the right page is open once they are added.
            EXPECT_EQ(sheet.GetActiveIndex(), active);
            if (check)
                check(sheet);
            // Taken after check, so what check changes in the sheet is in the picture. A failed
            // ASSERT inside check leaves only check, so reject() is still reached.
            Shoot(&sheet, name);
            sheet.reject();
        });
        EXPECT_EQ(sheet.DoModal(), 2);
    }

    // The slot the fixture fills is the one CurrentAccountGuard names; the two must stay the same.
    static constexpr int kAccount = CurrentAccountGuard::kIndex;
    CurrentAccountGuard account_;
    const ScopedSetting<CDataFile> dialup_{DefaultAccountDataFile};
    const ScopedSetting<int> detail_{EnDetailSetting, 1};
    const ScopedSetting<int> rows_{AdminProfile.userRowCount, 0};
};

}  // namespace

TEST_F(RealAccountSheetScreenshots, SortingRulesAndServerFilterPages)
{
    ShootOn(190, u"account_sheet_sorting_rules"_s);
    ShootOn(1585, u"account_sheet_server_filter"_s);
}

// The target tree filled from the account's folders, in the user's folder order: the two placed
// folders first, by their places, then the standard folders in their order and the rest by path.
TEST_F(RealAccountSheetScreenshots, SortingRulesPageWithItsFolderTreeInTheUsersOrder)
{
    // Declared before paths, so the folder is removed only after paths has gone out of scope.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const ScopedSetting<DataFolderPaths> paths{DataFolders};
    // The closing slash matters, as the paths below are made by plain joining.
    DataFolders.accountFolder = data.path() + u"/Account/"_s;
    const QString account = DataFolders.accountFolder + u"Account1/"_s;
    // Each name becomes a directory and an empty .ctx file beside it: 送信/待ち gives Account1/送信/待ち
    // and Account1/送信/待ち.ctx.
    for (const QString& name : {u"受信"_s, u"送信"_s, u"送信/待ち"_s, u"送信/草稿"_s, u"ごみ箱"_s, u"経理"_s,
                                u"取引先"_s, u"取引先/営業部"_s, u"Lists"_s, u"Archive 2026"_s}) {
        ASSERT_TRUE(QDir().mkpath(account + name));
        QFile folder(account + name + u".ctx"_s);
        ASSERT_TRUE(folder.open(QIODevice::WriteOnly));
    }
    const ScopedSetting<int> ordered{EnFolderOrder, 1};
    // The places are keyed by the .ctx path relative to the account folder. Only two of the ten
    // folders have one.
    const ScopedSetting<QStringList> order{TheFolderColorTable().order,
                                           QStringList{u"Account1/取引先.ctx"_s, u"Account1/経理.ctx"_s}};
    QStringList shown;
    ShootOn(190, u"account_sheet_sorting_rules_tree"_s, [&shown](CCommonSetPS& sheet) {
        auto* tree = sheet.findChild<QTreeWidget*>(QString::number(CDistDialog::TreeId));
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        const QTreeWidgetItem* top = tree->topLevelItem(0);
        // Only direct children are listed, so of the ten folders the three nested ones do not
        // appear in shown.
        for (int n = 0; n < top->childCount(); ++n)
            shown << top->child(n)->text(0);
        // Opens the nested folders for the picture; the names have been read already.
        tree->expandAll();
    });
    // 取引先 comes before 経理 by its place, and Archive 2026 before Lists by path. If check stopped
    // early, shown is empty or short and this fails too.
    EXPECT_EQ(shown,
              (QStringList{u"取引先"_s, u"経理"_s, u"受信"_s, u"送信"_s, u"ごみ箱"_s, u"Archive 2026"_s, u"Lists"_s}));
}

TEST_F(RealAccountSheetScreenshots, BasicPageOfAMailAccount)
{
    ShootOn(CAccountPage::kTemplateId, u"account_sheet_basic_mail"_s);
}

// Changes the fixture's mail account into a board account before the pages are filled. What is not
// set here, such as the servers and ports, stays as the constructor left it.
TEST_F(RealAccountSheetScreenshots, BasicPageOfABoardAccount)
{
    AccountTableSlot& slot = *TheAccountManager().Slot(kAccount);
    slot.accountName = u"掲示板 Board"_s;
    slot.displayName = u"Taro Yamada"_s;
    slot.mailAddress = u"taro@example.com"_s;
    TheAccountManager().SetAccountFlag(kAccount, true, kFlagWebBoard);
    DefaultAccountOptions.useProxy = 1;
    DefaultAccountOptions.proxyServer = u"proxy.example.co.jp"_s;
    DefaultAccountOptions.proxyPort = 8080;
    ShootOn(CAccountPage::kTemplateId, u"account_sheet_basic_board"_s);
}

TEST_F(RealAccountSheetScreenshots, SendPage)
{
    ShootOn(CBextPage::kTemplateId, u"account_sheet_send"_s);
}

TEST_F(RealAccountSheetScreenshots, ConnectionPage)
{
    ShootOn(CConnectSettingPage::kTemplateId, u"account_sheet_connection"_s);
}

TEST_F(RealAccountSheetScreenshots, OtherPage)
{
    ShootOn(CCextPage::kTemplateId, u"account_sheet_other"_s);
}

// CDetailPage is fifth in RealPages, so ShootOn finds index 4 and expects the sheet to open there.
TEST_F(RealAccountSheetScreenshots, DetailPage)
{
    ShootOn(CDetailPage::kTemplateId, u"account_sheet_detail"_s);
}
