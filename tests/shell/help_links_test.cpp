// The Help menu's links as "favor.txt" holds them.

#include "shell/help_links.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HelpLinks, LinesBecomeLinksSeparatorsOrAreSkipped)
{
    COhManeger links;
    links.Parse(
        u"サポート\thttps://example.jp/\r\n//\r\n手順書\t/home/taro/手順書.pdf\textra\r\n\tno name\r\n目次だけ\r\n"_s);
    ASSERT_EQ(links.Links().size(), 4u);
    EXPECT_EQ(links.Links()[0].name, u"サポート"_s);
    EXPECT_EQ(links.Links()[0].target, u"https://example.jp/"_s);
    EXPECT_EQ(links.Links()[1].name, u"//"_s);
    // The target ends at a second TAB.
    EXPECT_EQ(links.Links()[2].target, u"/home/taro/手順書.pdf"_s);
    // A line without a TAB is all name and has no target.
    EXPECT_EQ(links.Links()[3].name, u"目次だけ"_s);
    EXPECT_TRUE(links.Links()[3].target.isEmpty());
}

TEST(HelpLinks, AtMostAHundredLinesAndLongPartsAreCut)
{
    QString text;
    for (int i = 0; i < 120; ++i)
        text += u"項目%1\thttps://example.jp/%1\n"_s.arg(i);
    COhManeger links;
    links.Parse(text);
    EXPECT_EQ(links.Links().size(), size_t(COhManeger::kMaxLinks));
    links.Parse(QString(150, u'名') + u'\t' + QString(400, u'x'));
    ASSERT_EQ(links.Links().size(), 1u);
    EXPECT_EQ(links.Links()[0].name.size(), COhManeger::kMaxNameChars);
    EXPECT_EQ(links.Links()[0].target.size(), COhManeger::kMaxTargetChars);
    // An empty text changes nothing.
    links.Parse(u""_s);
    EXPECT_EQ(links.Links().size(), 1u);
}

TEST(HelpLinks, AMissingFileKeepsTheLinks)
{
    COhManeger links;
    links.Parse(u"サポート\thttps://example.jp/"_s);
    links.Load(u"/nonexistent/Template/"_s);
    EXPECT_EQ(links.Links().size(), 1u);
}

}  // namespace
