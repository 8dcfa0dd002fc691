// The screen point that travels in one message word.

#include "shell/frame_messages.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePoint, EachHalfKeepsItsSign)
{
    struct Case {
        int x, y;
    };
    const Case cases[] = {{0, 0}, {640, 480}, {1920, -5}, {-1280, 300}, {-1, -1}, {32767, -32768}};
    for (const Case& c : cases) {
        int x = 0, y = 0;
        UnpackFramePoint(PackFramePoint(c.x, c.y), &x, &y);
        EXPECT_EQ(x, c.x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.y) << c.x << "," << c.y;
    }
}

}  // namespace
