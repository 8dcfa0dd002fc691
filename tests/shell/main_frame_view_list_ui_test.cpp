// The frame's Ctrl+Tab counter and the views it remembers.

#include "frame_fakes.h"

#include <QWidget>

namespace {

using FrameViewListTest = FrameFixture;

TEST_F(FrameViewListTest, CtrlTabRunsAreCountedUntilAnotherKeyOrCtrlsRelease)
{
    struct Step {
        bool press;
        int key;
        Qt::KeyboardModifiers modifiers;
        int count;
    };
    const Step steps[] = {
        {true, Qt::Key_Tab, Qt::ControlModifier, 1},
        {false, Qt::Key_Tab, Qt::ControlModifier, 1},
        {true, Qt::Key_Tab, Qt::ControlModifier, 2},
        {true, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        // Tab without Ctrl leaves the count as it is.
        {true, Qt::Key_Tab, Qt::NoModifier, 3},
        // Ctrl released: the run ends.
        {false, Qt::Key_Control, Qt::NoModifier, 0},
        {true, Qt::Key_Tab, Qt::ControlModifier, 1},
        {true, Qt::Key_A, Qt::ControlModifier, 0},
    };
    for (const Step& step : steps) {
        frame->CountCtrlTab(step.press, step.key, step.modifiers);
        EXPECT_EQ(frame->CtrlTabCount(), step.count) << step.key;
    }
}

TEST_F(FrameViewListTest, ADestroyedViewIsForgotten)
{
    auto view = std::make_unique<QWidget>();
    frame->RememberPreviousCompositionView(view.get());
    EXPECT_TRUE(frame->OnUpdatePreviousDocument());
    EXPECT_EQ(frame->RemoveFromViewList(view.get()), 0);
    EXPECT_FALSE(frame->OnUpdatePreviousDocument());
    // Deleted without telling the frame, it is not remembered either.
    frame->RememberPreviousCompositionView(view.get());
    view.reset();
    EXPECT_EQ(frame->PreviousCompositionView(), nullptr);
    // The command does nothing with no view remembered.
    frame->OnPreviousDocument();
}

}  // namespace
