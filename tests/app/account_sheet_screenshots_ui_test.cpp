// The account settings sheet rendered offscreen beside the other windows' pictures: its row of
// tabs over stand-in pages, once for an account with Japanese values and once with English ones.

#include "settings/account/common_set_ps_sheet.h"
#include "support/fake_account_pages.h"
#include "support/screenshot_support.h"

#include <QTimer>

#include <gtest/gtest.h>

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
    std::vector<std::unique_ptr<FakeAccountPage>> pages;
    for (const ShownPage& page : shown) {
        const QString value = page.value;
        pages.push_back(std::make_unique<FakeAccountPage>(page.id, page.tab, page.help, nullptr, page.label,
                                                          [value] { return value; }));
        pages.back()->Fill();
    }
    CCommonSetPS sheet(caption, nullptr, active);
    for (const auto& page : pages)
        sheet.AddPage(page.get());
    QTimer::singleShot(0, &sheet, [&sheet, name] {
        Shoot(&sheet, name);
        sheet.reject();
    });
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
