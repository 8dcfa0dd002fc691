/*
 * Checks the text form of a window placement and the arithmetic that divides an area in two. A
 * placement goes from text to record and back, first in memory and then through an ini file; a
 * text or file that cannot be read has to leave the record as it was. The last tests take shares
 * and rectangles from the same percentages, so that both agree on when a share gives way to the
 * half.
 */
#include "foundation/window_placement.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Neither 77 nor 5 occurs in the texts that have to fail, so a parse that stored its first numbers
// before giving up shows as a difference.
WindowPlacement Marked()
{
    WindowPlacement marked;
    marked.flags = 77;
    marked.left = 5;
    return marked;
}

TEST(WindowPlacementText, TenNumbersFillTheRecordAndSetItsLength)
{
    WindowPlacement placement;
    ASSERT_TRUE(ParseWindowPlacement(placement, u"0,1,-1,-1,-1,-1,10,20,810,620"));
    WindowPlacement expected;
    // The length is not among the ten numbers; a parsed record has to hold 44 all the same.
    expected.length = 44;
    expected.flags = 0;
    expected.showCommand = 1;
    expected.minX = expected.minY = expected.maxX = expected.maxY = -1;
    expected.left = 10;
    expected.top = 20;
    expected.right = 810;
    expected.bottom = 620;
    EXPECT_EQ(placement, expected);
    EXPECT_EQ(FormatWindowPlacement(placement), u"0,1,-1,-1,-1,-1,10,20,810,620"_s);
}

TEST(WindowPlacementText, AnythingButTenNumbersLeavesTheRecordAlone)
{
    // The full-width ０ is a digit to Unicode, yet the parse has to refuse it like a word.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", u""_s},
        {"nine numbers", u"0,1,-1,-1,-1,-1,10,20,810"_s},
        {"a word in the middle", u"0,1,-1,-1,x,-1,10,20,810,620"_s},
        {"semicolons", u"0;1;-1;-1;-1;-1;10;20;810;620"_s},
        {"full-width digits", u"０,1,-1,-1,-1,-1,10,20,810,620"_s},
    };
    for (const auto& c : cases) {
        WindowPlacement placement = Marked();
        EXPECT_FALSE(ParseWindowPlacement(placement, c.text)) << c.name;
        EXPECT_EQ(placement, Marked()) << c.name;
    }
}

TEST(WindowPlacementText, BlanksBeforeNumbersAndTextAfterTheTenthAreAccepted)
{
    WindowPlacement placement;
    ASSERT_TRUE(ParseWindowPlacement(placement, u"2, 3, 0, 0, -8, -8, 100, 50, 900, 700,junk"));
    EXPECT_EQ(placement.flags, 2u);
    // The fifth number, read past the blank in front of it.
    EXPECT_EQ(placement.maxX, -8);
    EXPECT_EQ(placement.bottom, 700);
}

TEST(WindowPlacementProfile, SavedPlacementLoadsBackAndNineNumbersDoNot)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Korvi.ini"_s);
    WindowPlacement saved;
    ParseWindowPlacement(saved, u"0,3,-1,-1,-8,-8,40,30,1000,760");
    ASSERT_TRUE(SaveWindowPlacement(saved, ini));
    // A new profile is UTF-16LE with its byte order mark.
    const QByteArray written = ReadAll(ini);
    ASSERT_TRUE(written.startsWith("\xFF\xFE"));
    // The two bytes of the mark are skipped, and the rest is halved because the size counts bytes
    // and fromUtf16 counts 16-bit units.
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(written.constData() + 2), (written.size() - 2) / 2);
    EXPECT_TRUE(text.contains(u"[Settings]"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"WindowPos=0,3,-1,-1,-8,-8,40,30,1000,760"_s)) << text.toStdString();
    WindowPlacement loaded;
    ASSERT_TRUE(LoadWindowPlacement(loaded, ini));
    EXPECT_EQ(loaded, saved);

    // The same placement without its last number, 760.
    WriteAll(ini, "[Settings]\r\nWindowPos=0,3,-1,-1,-8,-8,40,30,1000\r\n");
    WindowPlacement untouched = Marked();
    EXPECT_FALSE(LoadWindowPlacement(untouched, ini));
    EXPECT_EQ(untouched, Marked());
    EXPECT_FALSE(LoadWindowPlacement(untouched, dir.filePath(u"missing.ini"_s)));
}

// The main window's share beside the composers: a share that leaves under 10 pixels on either
// side becomes the half.
TEST(ArrangementShare, ShareOrHalf)
{
    struct Case {
        int extent;
        int percent;
        int share;
    };
    // 5 % of 800 is 40 and stands; 1 % is 8, and 99 % leaves 8, so both become 400. 10 % of 100 is
    // exactly 10, the smallest share that stands.
    for (const Case& c : {Case{800, 5, 40}, Case{800, 1, 400}, Case{800, 99, 400}, Case{800, 50, 400},
                          Case{800, 30, 240}, Case{100, 10, 10}, Case{100, 90, 90}, Case{0, 50, 0}}) {
        EXPECT_EQ(ArrangementShare(c.extent, c.percent), c.share) << c.extent << " at " << c.percent << " %";
    }
}

TEST(ArrangementShare, PartsCoverTheAreaWithoutOverlap)
{
    const QRect area(10, 20, 600, 800);
    EXPECT_EQ(ArrangementPart(area, true, 30, true), QRect(10, 20, 600, 240));
    // 30 % of the height 800 is 240, so the second part starts at 20 + 240 = 260 and keeps 560.
    EXPECT_EQ(ArrangementPart(area, true, 30, false), QRect(10, 260, 600, 560));
    // 1 % of the width 600 is 6, so each part gets 300.
    EXPECT_EQ(ArrangementPart(area, false, 1, true), QRect(10, 20, 300, 800));
    EXPECT_EQ(ArrangementPart(area, false, 1, false), QRect(310, 20, 300, 800));
}

}  // namespace
