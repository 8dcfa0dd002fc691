/*
 * Checks the lookup of fixed message texts by number: known ids give their text with line breaks
 * and markers intact, and unknown ids give a null string.
 */
#include "resources/string_table.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StringTable, GivesTheTextOfAnId)
{
    struct Case {
        int id;
        QString text;
    };
    // Texts as the program's messages give them; the first and last entries check both ends of
    // the search.
    const Case cases[] = {
        {204, u"サーバー管理者に連絡してください。"_s},
        {59399, u"メモリ不足です。"_s},
        {59421, u"データファイルの内容が不正です。データは読み飛ばされます。"_s},
        {59970, u"指定の場所は、別のKorviが使用している可能性があります。別の場所を指定してください。"_s},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(StringTableHas(c.id)) << c.id;
        EXPECT_EQ(StringTableText(c.id), c.text) << c.id;
    }
}

TEST(StringTable, KeepsLineBreaksAndMarkersOfItsTexts)
{
    const QString html = StringTableText(59679);
    EXPECT_TRUE(html.contains(u"。\n\n出所不明の添付ファイルは、削除することをお勧めします。"_s));
    EXPECT_TRUE(html.endsWith(u"お勧めします。"_s));
    // The marker must come through unfilled, for the caller to put its value in.
    EXPECT_EQ(StringTableText(212).count(u"%1"_s), 1);
}

TEST(StringTable, UnknownIdGivesANullText)
{
    // 203 and 205 lie on either side of a known id, and 59400 follows one, so a search that
    // settles for the nearest entry would fail. A null string also differs from a text that is
    // merely empty.
    for (int id : {-1, 0, 203, 205, 59400, 65535}) {
        EXPECT_FALSE(StringTableHas(id)) << id;
        EXPECT_TRUE(StringTableText(id).isNull()) << id;
    }
}
