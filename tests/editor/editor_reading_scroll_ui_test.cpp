// Reading by pages: how far a page step moves the text, where it stops, and that a step at the
// top or the end moves nothing and says so (the reader then goes on to another message).

#include "editor_input_fixture.h"

namespace {

class EditorReadingScrollTest : public EditorInputTest {};

TEST_F(EditorReadingScrollTest, APageStepKeepsTheOverlapAndStopsAtTheEdges)
{
    Open(Lines(200));  // 201 rows: the last one is empty
    const int visible = window_->VisibleRows();
    ASSERT_GT(visible, 5);
    const int rows = 201;
    struct Case {
        const char* name;
        int top;
        int direction;
        int overlap;
        bool fast;
        bool moved;
        int expectedTop;
    };
    const Case cases[] = {
        {"down from the top keeps one row", 0, ScrollLineDown, 1, false, true, visible - 1},
        {"down without overlap moves a whole page", 0, ScrollLineDown, 0, false, true, visible},
        {"down at once moves as far as row by row", 0, ScrollLineDown, 1, true, true, visible - 1},
        {"an overlap of a page or more still moves one row", 0, ScrollLineDown, visible, false, true, 1},
        {"up at the top moves nothing", 0, ScrollLineUp, 1, false, false, 0},
        {"up goes back a page less the overlap", 2 * visible, ScrollLineUp, 1, false, true, visible + 1},
        {"up near the top stops at the top", 3, ScrollLineUp, 1, false, true, 0},
        {"down with the last row on screen moves nothing", rows - visible + 1, ScrollLineDown, 1, false, false,
         rows - visible + 1},
        {"down with the last row just below the screen moves", rows - visible - 1, ScrollLineDown, 1, false, true,
         rows - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> fast(FastViewScroll, c.fast ? 1 : 0);
        window_->ScrollVertically(ScrollTop, 0);
        window_->ScrollVertically(ScrollThumbPosition, c.top);
        ASSERT_EQ(window_->TopRow(), c.top);
        EXPECT_EQ(window_->ScrollForReading(c.direction, c.overlap, true), c.moved);
        EXPECT_EQ(window_->TopRow(), c.expectedTop);
    }
}

TEST_F(EditorReadingScrollTest, PagingThroughALongTextShowsEveryRowAndThenStops)
{
    Open(Lines(100));
    const int visible = window_->VisibleRows();
    ASSERT_GT(visible, 3);
    int steps = 0;
    int lastBottom = visible - 1;
    while (window_->ScrollForReading(ScrollLineDown, 1, true)) {
        // No row is skipped: the page's first row is the old page's last.
        EXPECT_LE(window_->TopRow(), lastBottom);
        lastBottom = window_->TopRow() + visible - 1;
        ASSERT_LT(++steps, 100);
    }
    EXPECT_GE(lastBottom, 100);
    EXPECT_EQ(steps, 100 / (visible - 1));
    const int end = window_->TopRow();
    EXPECT_FALSE(window_->ScrollForReading(ScrollLineDown, 1, true));
    EXPECT_EQ(window_->TopRow(), end);
}

TEST_F(EditorReadingScrollTest, ATextThatFitsCannotBePaged)
{
    Open(Lines(3));
    EXPECT_FALSE(window_->ScrollForReading(ScrollLineDown, 1, true));
    EXPECT_FALSE(window_->ScrollForReading(ScrollLineUp, 1, true));
    EXPECT_EQ(window_->TopRow(), 0);
}

}  // namespace
