// The caret-position panes: five-digit lines and the column split over two three-digit panes.

#include "editor/view/caret_position_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each zero-based caret line and column goes through FormatPositionPanes, and the three pane texts
// are compared with fixed strings.
TEST(CaretPositionTextsTest, ColumnsSplitOverTwoPanes)
{
    struct Case {
        std::uint32_t line;
        std::uint32_t column;
        QString line_;
        QString high;
        QString low;
    };
    const Case cases[] = {
        {0, 0, u"00001"_s, u"001"_s, u" "_s},         {41, 4, u"00042"_s, u"005"_s, u" "_s},
        {0, 998, u"00001"_s, u"999"_s, u" "_s},       {0, 999, u"00001"_s, u"001"_s, u"000"_s},
        {0, 1233, u"00001"_s, u"001"_s, u"234"_s},    {0, 98764, u"00001"_s, u"098"_s, u"765"_s},
        {0, 1234566, u"00001"_s, u"234"_s, u"567"_s}, {123455, 0, u"123456"_s, u"001"_s, u" "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const PositionPaneTexts texts = FormatPositionPanes(c.line, c.column);
        EXPECT_EQ(texts.line, c.line_);
        EXPECT_EQ(texts.columnHigh, c.high);
        EXPECT_EQ(texts.columnLow, c.low);
    }
}

}  // namespace
