// The nickname dialog rendered offscreen beside the other windows' pictures: a table of Japanese and
// English pairs, one of them selected, and the address the address book proposes in the field.

#include "addressbook/nick_name_dialog.h"
#include "support/screenshot_support.h"

#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(NickNameScreenshots, NickNameDialog)
{
    CNickNameDialog dialog;
    const NicknamePair pairs[] = {
        {u"部長"_s, u"山田 太郎 <yamada@example.co.jp>"_s},
        {u"ﾁｰﾑ"_s, u"開発チーム <dev-team@example.jp>"_s},
        {u"sales"_s, u"Sales Department <sales@example.com>"_s},
        {u"mom"_s, u"mother@example.net"_s},
        {u"経理"_s, u"\"経理部, 本社\" <keiri@example.co.jp>"_s},
        {u"support"_s, u"Customer Support <support@help.example.com>"_s},
    };
    for (const NicknamePair& pair : pairs)
        dialog.m_pairs[size_t(dialog.m_count++)] = pair;
    dialog.m_address = u"佐藤 花子 <hanako.sato@example.jp>"_s;
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.findChild<QListWidget*>(QString::number(CNickNameDialog::ListId))->setCurrentRow(2);
        Shoot(&dialog, u"nick_name_dialog"_s);
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}
