// The list's thread order: what a build leaves in the order table, the items' depths and order
// positions, and the item queries the thread walks use.
#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"
#include "views/reg_list_test_access.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds one item for the tests below. An empty parent makes it a thread head, the time ranks
// replies that share a parent, and valid 0 makes it a deleted item. The id doubles as the subject.
MessageListRecord Reply(const QString& id, const QString& parent, qint64 time, quint8 valid = 1)
{
    MessageListRecord record;
    record.valid = valid;
    record.messageId = id;
    record.parentId = parent;
    record.time = time;
    record.subject = id;
    return record;
}

class RegListThreads : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running on a list that was not created.
    void SetUp() override { ASSERT_EQ(list_.OnCreate(), 0); }

    // The reload of OnCreate takes the display switch from the setting.
    const ScopedSetting<int> viewing_{ThreadViewing, 1};
    const ScopedSetting<int> threads_{ThreadViewFlag, 1};
    const ScopedSetting<int> indexed_{NewRegList, 1};
    // Declared after the settings, so the list is constructed once they hold their values and is
    // destroyed before they go.
    CRegList list_;
};

// The file order differs from the thread order on purpose, so an order table that merely copied
// the item numbers would fail.
TEST_F(RegListThreads, BuildFillsTheOrderDepthsAndPositions)
{
    // Items in file order: a late reply first, a deleted one, a head, its reply.
    const std::vector<MessageListRecord> records
        = {Reply(u"r2"_s, u"h"_s, 30), Reply(u"x"_s, u"h"_s, 15, 0), Reply(u"h"_s, {}, 10), Reply(u"r1"_s, u"h"_s, 20),
           Reply(u"s"_s, u"r1"_s, 25)};
    RegListTestAccess::SetItems(list_, records);
    ASSERT_TRUE(list_.BuildThreadOrder(false, false));

    // The head h (item 2) leads, then r1 (time 20) comes before r2 (time 30). The reply s sits
    // directly behind r1, its parent, and the deleted item 1 gets no place, so five items give
    // four entries.
    EXPECT_EQ(std::vector<int>(list_.ThreadOrder().begin(), list_.ThreadOrder().end()), (std::vector<int>{2, 3, 4, 0}));
    const MessageListRecord* items = list_.Items();
    EXPECT_EQ(items[2].row, 0u);
    EXPECT_EQ(items[3].row, 1u);
    EXPECT_EQ(items[4].row, 2u);
    EXPECT_EQ(items[0].row, 3u);
    // The position is the inverse of the order table. An item left out of the table holds the none
    // value, which keeps it apart from the head at position 0.
    EXPECT_EQ(items[1].row, CRegList::kNoOrderPosition);
    EXPECT_EQ(list_.GetItemDepth(2), 0);
    EXPECT_EQ(list_.GetItemDepth(3), 1);
    EXPECT_EQ(list_.GetItemDepth(4), 2);
    EXPECT_EQ(list_.GetItemDepth(0), 1);
    EXPECT_EQ(list_.GetItemDepth(1), 0) << "a deleted item is depth 0";
    // Five items make 5 the first index outside the range. Such an index gives -1, unlike the
    // deleted item's 0.
    EXPECT_EQ(list_.GetItemDepth(5), -1);
    EXPECT_EQ(list_.GetItemDepth(-1), -1);
    {
        // With thread display off the depth is 0 before the index is looked at, so even 99 gives 0
        // and not -1.
        const ScopedSetting<int> off(ThreadViewFlag, 0);
        EXPECT_EQ(list_.GetItemDepth(4), 0);
        EXPECT_EQ(list_.GetItemDepth(99), 0);
    }
}

TEST_F(RegListThreads, WithoutRowsNothingIsBuiltUnlessAsked)
{
    const std::vector<MessageListRecord> records = {Reply(u"h"_s, {}, 10), Reply(u"r"_s, u"h"_s, 20)};
    RegListTestAccess::SetItems(list_, records);
    // The items stay in place and only the row count is 0, so the refusal depends on the rows.
    // Passing true as the first argument builds the order anyway.
    RegListTestAccess::SetRowCount(list_, 0);
    EXPECT_FALSE(list_.BuildThreadOrder(false, false));
    EXPECT_TRUE(list_.ThreadOrder().empty());
    EXPECT_TRUE(list_.BuildThreadOrder(true, false));
    EXPECT_EQ(list_.ThreadOrder().size(), 2u);
}

TEST_F(RegListThreads, PositionsPastSixteenBitsStayDistinctFromNone)
{
    // A folder may hold more items than 16 bits count: positions go on past 0xFFFF.
    std::vector<MessageListRecord> records;
    // No item has a parent and the times rise with the index, so item i must land at position i.
    // The count has to exceed 65536 for positions to pass the 16-bit range.
    const int count = 70000;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.push_back(Reply(u"m%1"_s.arg(i), {}, i));
    RegListTestAccess::SetItems(list_, records);
    ASSERT_TRUE(list_.BuildThreadOrder(false, false));
    ASSERT_EQ(int(list_.ThreadOrder().size()), count);
    const MessageListRecord* items = list_.Items();
    EXPECT_EQ(items[0xFFFF].row, 0xFFFFu);
    EXPECT_EQ(items[count - 1].row, quint32(count - 1));
    // Position 65535 is a real place in the order here. A none value of 0xFFFF would make that
    // item look as if it had no position.
    EXPECT_NE(items[0xFFFF].row, CRegList::kNoOrderPosition);
}

TEST_F(RegListThreads, ItemHasMarkByNumberOrAny)
{
    std::vector<MessageListRecord> records = {Reply(u"a"_s, {}, 1), Reply(u"b"_s, {}, 2), Reply(u"c"_s, {}, 3, 0)};
    // The stored value is one more than the mark number, which leaves 0 for no mark.
    records[0].mark = 3;  // mark number 2
    records[2].mark = 1;
    RegListTestAccess::SetItems(list_, records);
    struct Case {
        int item;
        int number;
        bool has;
    };
    // The number -1 asks for any mark. Item 2 stores 1, which is mark number 0, yet the answer is
    // false because the item is deleted. Item 7 is outside the three records.
    for (const Case& c : {Case{0, 2, true}, Case{0, -1, true}, Case{0, 1, false}, Case{0, 8, false}, Case{1, -1, false},
                          Case{2, 0, false}, Case{7, -1, false}})
        EXPECT_EQ(list_.ItemHasMark(c.item, c.number), c.has) << c.item << " mark " << c.number;
}

TEST_F(RegListThreads, LinePatternsFollowTheRowsAround)
{
    // One thread in thread order: H, A, B, C (answering A), D (answering H); then E alone under
    // its head G.
    const std::vector<MessageListRecord> records
        = {Reply(u"h"_s, {}, 1),     Reply(u"a"_s, u"h"_s, 2),  Reply(u"b"_s, u"a"_s, 3),
           Reply(u"c"_s, u"a"_s, 4), Reply(u"d"_s, u"h"_s, 5),  Reply(u"g"_s, {}, 6),
           Reply(u"e"_s, u"g"_s, 7), Reply(u"e1"_s, u"e"_s, 8), Reply(u"e2"_s, u"e1"_s, 9)};
    RegListTestAccess::SetItems(list_, records);
    ASSERT_TRUE(list_.BuildThreadOrder(false, false));
    ASSERT_EQ(std::vector<int>(list_.ThreadOrder().begin(), list_.ThreadOrder().end()),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    struct Case {
        int row;
        const char16_t* pattern;
    };
    // A pattern has one character per depth level. The last one is 3 when a sibling follows, 4 for
    // the last of several siblings and 1 for an only reply. Earlier ones are 2 where that ancestor
    // has a later sibling, otherwise a space. B at row 2 gives "23": D still follows A, and C
    // follows B. Row 7 gives " 1" because E has no later sibling.
    for (const Case& c : {Case{0, u""}, Case{1, u"3"}, Case{2, u"23"}, Case{3, u"24"}, Case{4, u"4"}, Case{5, u""},
                          Case{6, u"1"}, Case{7, u" 1"}, Case{8, u"  1"}}) {
        QString pattern;
        EXPECT_EQ(list_.MakeThreadLinePattern(&pattern, list_.RowToItem(c.row), c.row), QString::fromUtf16(c.pattern))
            << "row " << c.row;
        EXPECT_EQ(pattern, QString::fromUtf16(c.pattern));
    }
    QString pattern;
    // Item 8 has depth 3. With row -1 there are no neighbouring rows to go by, so both outer
    // levels get a through line where row 8 gave spaces.
    EXPECT_EQ(list_.MakeThreadLinePattern(&pattern, 8, -1), u"221"_s) << "without a row";
}

TEST_F(RegListThreads, GlyphsDrawTheirLinesInTheirCells)
{
    const ScopedSetting<int> width(ThreadLineWidthPix, 12);
    QImage picture(48, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        // Four glyphs of 12 pixels fill the 48 pixel width exactly, so each kind of line gets one
        // cell. The enclosing block ends the painter before the pixels are read.
        list_.DrawThreadLines(&painter, u"2341"_s, QRect(0, 0, 48, 20));
    }
    const auto ink = [&picture](int x, int y) { return picture.pixelColor(x, y) == QColor(Qt::black); };
    // Cell k's middle is at 12k + 6; the arm is at row 20 / 2 - 1 = 9.
    struct Probe {
        int x;
        int y;
        bool ink;
        const char* what;
    };
    // Each glyph is told apart by its ends and its arm. Cell 1 covers x 12 to 23, so its line is
    // probed at 18 and its arm at the cell's last pixel, 23.
    for (const Probe& p :
         {Probe{6, 0, true, "2 from the top"}, Probe{6, 19, true, "2 to the bottom"},
          Probe{9, 9, false, "2 has no arm"}, Probe{18, 0, true, "3 from the top"},
          Probe{18, 19, true, "3 to the bottom"}, Probe{23, 9, true, "3 arm"}, Probe{30, 0, true, "4 from the top"},
          Probe{30, 9, true, "4 down to the arm"}, Probe{30, 12, false, "4 stops at the arm"},
          Probe{35, 9, true, "4 arm"}, Probe{42, 0, false, "1 starts a pixel down"},
          Probe{42, 1, true, "1 below its head"}, Probe{42, 12, false, "1 stops at the arm"},
          Probe{47, 9, true, "1 arm"}, Probe{0, 9, false, "nothing left of a line"}})
        EXPECT_EQ(ink(p.x, p.y), p.ink) << p.what;
}

TEST_F(RegListThreads, GlyphsThatDoNotFitTheCellAreLeftOut)
{
    const ScopedSetting<int> width(ThreadLineWidthPix, 12);
    QImage picture(48, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        // The first cell ends at 12 and fits into 20 pixels, while the second would end at 24. It
        // is dropped whole and not clipped, so its middle at x 18 stays white although it lies
        // inside the rectangle.
        list_.DrawThreadLines(&painter, u"22"_s, QRect(0, 0, 20, 20));
        // This cell is wide enough, so only the height of 1 can keep its line, due at x 24 + 6 =
        // 30, from being drawn.
        list_.DrawThreadLines(&painter, u"2"_s, QRect(24, 0, 12, 1));
    }
    EXPECT_EQ(picture.pixelColor(6, 5), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(18, 5), QColor(Qt::white)) << "the second cell would pass the column";
    EXPECT_EQ(picture.pixelColor(30, 0), QColor(Qt::white)) << "a row under 2 pixels gets no lines";
}

}  // namespace
