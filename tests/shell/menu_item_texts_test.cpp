// Menu texts the key table does not give: the built-in commands' and the links', and the submenus
// named by their item data.

#include "shell/menu_item_texts.h"

#include "foundation/mailer_settings.h"
#include "shell/help_links.h"
#include "support/scoped_setting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MenuItemTexts, BuiltinCommandsAndLinks)
{
    const COhManeger saved = TheOhManager();
    TheOhManager().Parse(u"サポート\thttps://example.jp/\r\n//\r\n手順書\t/tmp/a.pdf\r\n");
    struct Row {
        int id;
        QString text;
    };
    const Row rows[] = {
        {35231, u"自動転送リストへ追加(&F)..."_s},
        {34681, u"bbxをKorviで開く(&M)"_s},
        {35296, u"簡易振り分け設定(&K)"_s},
        {34690, u"サポート"_s},
        {34691, u"//"_s},  // the separator's name: never asked for, no item carries it
        {34692, u"手順書"_s},
        {34693, QString()},  // past the links
        {33111, QString()},  // the key table's command
        {35100, QString()},  // plug-in commands: no host
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetBuiltinCommandText(row.id), row.text) << row.id;
    TheOhManager() = saved;
}

TEST(MenuItemTexts, SubmenusByTheirData)
{
    ScopedSetting<int> move(DefaultMoveOnMoveMenu);
    const QStringList texts{u"表示(&V)"_s, u"並べ替え(&S)"_s};
    DefaultMoveOnMoveMenu = 1;
    EXPECT_EQ(GetPseudoItemText(kMoveOrCopyPseudoItem), u"移動(&M)"_s);
    DefaultMoveOnMoveMenu = 0;
    EXPECT_EQ(GetPseudoItemText(kMoveOrCopyPseudoItem), u"コピー(&C)"_s);
    EXPECT_EQ(GetPseudoItemText(kBoardPseudoItem), u"この掲示板から(&B)"_s);
    EXPECT_EQ(GetPseudoItemText(kNewsgroupPseudoItem), u"このニュースグループから(&T)"_s);
    EXPECT_EQ(GetPseudoItemText(1, texts), u"並べ替え(&S)"_s);
    EXPECT_EQ(GetPseudoItemText(5, texts), QString());
    EXPECT_EQ(GetPseudoItemText(kFirstPluginPseudoItem, texts), QString());
    EXPECT_EQ(GetPseudoItemText(-1, texts), QString());
}

}  // namespace
