// The document's two anchors: the slots taken in turn and how they follow insertions and deletions.

#include "editor/text/text_anchors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace {

// Set answers with the slot it filled, 0 and 1 by turns, and Range gives a pair only once both
// slots hold an offset.
TEST(TextAnchorsTest, SlotsAreTakenInTurnAndCutToTheText)
{
    TextAnchors anchors;
    EXPECT_EQ(anchors.Count(), 0);
    EXPECT_EQ(anchors.Range(100), std::nullopt);
    EXPECT_EQ(anchors.Set(20, 100), 0);
    EXPECT_EQ(anchors.Count(), 1);
    EXPECT_EQ(anchors.Range(100), std::nullopt);
    EXPECT_EQ(anchors.Set(10, 100), 1);
    // The smaller offset comes first, whichever slot holds it.
    EXPECT_EQ(anchors.Range(100), std::make_pair(10u, 20u));
    // The third overwrites the first; beyond the text it stands at the end.
    EXPECT_EQ(anchors.Set(500, 100), 0);
    EXPECT_EQ(anchors.offsets[0], 100u);
    EXPECT_EQ(anchors.Range(100), std::make_pair(10u, 100u));
    // Equal anchors, or one behind a text that became shorter, delimit nothing.
    EXPECT_EQ(anchors.Range(50), std::nullopt);
    EXPECT_EQ(anchors.Set(100, 100), 1);
    EXPECT_EQ(anchors.Range(100), std::nullopt);
}

TEST(TextAnchorsTest, AnchorsFollowTheirText)
{
    struct Case {
        const char* name;
        std::uint32_t first;
        std::uint32_t second;
        std::uint32_t offset;
        std::int64_t delta;
        std::uint32_t length;  // after the change
        std::uint32_t wantFirst;
        std::uint32_t wantSecond;
    };
    // A change moves the anchors behind its place by the delta. Right at its place, typing moves
    // only the later of the two: at 20 it becomes 21, while an earlier anchor at 10 stays. A
    // deletion of 10 units from 15 pulls an anchor inside it, 20, to 15 and takes 30 to 20.
    const Case cases[] = {
        {"typing at the later anchor moves it", 10, 20, 20, 1, 101, 10, 21},
        {"typing at the earlier anchor leaves it", 10, 20, 10, 1, 101, 10, 21},
        {"typing before both moves both", 10, 20, 5, 3, 103, 13, 23},
        {"typing behind both moves neither", 10, 20, 30, 3, 103, 10, 20},
        {"a deletion across one anchor brings it to the deletion", 20, 30, 15, -10, 90, 15, 20},
        {"an anchor at the deletion's end moves back", 10, 25, 15, -10, 90, 10, 15},
        {"an anchor at the deletion's start stays", 15, 30, 15, -5, 95, 15, 25},
        {"the end of a shorter text holds the anchors", 10, 20, 0, -95, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextAnchors anchors;
        anchors.Set(c.first, 100);
        anchors.Set(c.second, 100);
        anchors.Adjust(c.offset, c.delta, c.length);
        EXPECT_EQ(anchors.offsets[0], c.wantFirst);
        EXPECT_EQ(anchors.offsets[1], c.wantSecond);
    }
}

TEST(TextAnchorsTest, UnsetAnchorsStayUnsetAndASingleAnchorIsNeverTheLater)
{
    TextAnchors anchors;
    // An unset slot has to keep its marker; shifted by 5 it would look like an offset that was
    // set.
    anchors.Adjust(0, 5, 105);
    EXPECT_EQ(anchors.Count(), 0);
    anchors.Set(20, 100);
    // With one anchor there is no later one, so typing right at 20 leaves it at 20.
    anchors.Adjust(20, 1, 101);
    EXPECT_EQ(anchors.offsets[0], 20u);
    EXPECT_EQ(anchors.offsets[1], AnchorUnset);
}

}  // namespace
