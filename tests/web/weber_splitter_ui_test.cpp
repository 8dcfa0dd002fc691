// The mail window's splitter: ideal sizes become pane sizes in order, 2000 fills, 0 collapses, a
// drag becomes the new ideal sizes and a resize lays out from them again.

#include "web/weber_splitter.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* name;
    std::vector<int> ideal;
    std::vector<int> minimum;
    int room;
    std::vector<int> expected;
};

TEST(WeberSplitterLayout, IdealSizesBecomePaneSizesInOrder)
{
    const LayoutCase cases[] = {
        {"last pane takes the rest", {100, 200, 60}, {}, 1000, {100, 200, 700}},
        {"a filling pane leaves nothing after it", {130, 2000, 60}, {}, 800, {130, 670, 0}},
        {"a collapsed pane before a filling one", {0, 2000, 60}, {}, 800, {0, 800, 0}},
        {"a filling first pane", {2000, 300}, {}, 500, {500, 0}},
        {"panes squeezed when the room runs out", {300, 300, 300}, {}, 400, {300, 100, 0}},
        {"under its minimum a pane gets nothing", {40, 300}, {50, 0}, 600, {0, 600}},
        {"at its minimum it keeps its size", {50, 300}, {50, 0}, 600, {50, 550}},
        {"no room at all", {100, 100}, {}, -6, {0, 0}},
        {"a single pane has all of it", {10}, {}, 321, {321}},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(CWeberSplitterWnd::LayOutPanes(c.ideal, c.minimum, c.room), c.expected) << c.name;
}

// The splitter's drag is protected; the test drags as the bar would.
class DraggableSplitter : public CWeberSplitterWnd {
public:
    using CWeberSplitterWnd::CWeberSplitterWnd;
    void Drag(int position, int bar) { moveSplitter(position, bar); }
};

TEST(WeberSplitter, ShownSplitterFollowsItsIdealSizes)
{
    DraggableSplitter splitter(Qt::Vertical);
    splitter.AddPane(new QLabel(QStringLiteral("list")), 130);
    splitter.AddPane(new QLabel(QStringLiteral("view")), CWeberSplitterWnd::kFillSplitter);
    splitter.AddPane(new QLabel(QStringLiteral("attachments")), 60);
    splitter.SetLayoutFixed();
    EXPECT_EQ(splitter.LayoutFixed(), 1);
    const int bars = 2 * splitter.handleWidth();
    splitter.resize(400, 600 + bars);
    splitter.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(splitter.GetRow0IdealSize(), 130);
    EXPECT_EQ(splitter.GetColumn0IdealSize(), splitter.width()) << "the single column is the whole width";
    EXPECT_EQ(splitter.GetColumn1IdealSize(), -1);
    EXPECT_EQ(splitter.sizes(), (QList<int>{130, 470, 0}));

    splitter.SetIdealSize(1, 400);
    splitter.RecalcLayout();
    EXPECT_EQ(splitter.sizes(), (QList<int>{130, 400, 70}));

    // A drag of the first bar keeps the new sizes as ideal ones; a resize then keeps the list's
    // height and the view's, and gives the change to the last pane.
    splitter.Drag(200, 1);
    EXPECT_EQ(splitter.CurrentSize(0), 200);
    EXPECT_EQ(splitter.IdealSize(0), 200);
    EXPECT_EQ(splitter.IdealSize(1), splitter.CurrentSize(1));
    const int view = splitter.CurrentSize(1);
    splitter.resize(400, 700 + bars);
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter.sizes(), (QList<int>{200, view, 700 - 200 - view}));

    // Collapsing the first pane and filling with the second.
    splitter.SetIdealSize(0, 0);
    splitter.SetIdealSize(1, CWeberSplitterWnd::kFillSplitter);
    splitter.RecalcLayout();
    EXPECT_EQ(splitter.sizes(), (QList<int>{0, 700, 0}));
}

TEST(WeberSplitter, ColumnsOfAHorizontalSplitter)
{
    CWeberSplitterWnd splitter(Qt::Horizontal);
    splitter.AddPane(new QLabel(QStringLiteral("tree")), 124, 50);
    splitter.AddPane(new QLabel(QStringLiteral("list")), 300);
    splitter.AddPane(new QLabel(QStringLiteral("view")), 3000);
    splitter.resize(900 + 2 * splitter.handleWidth(), 300);
    splitter.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter.GetColumn0IdealSize(), 124);
    EXPECT_EQ(splitter.GetColumn1IdealSize(), 300);
    EXPECT_EQ(splitter.GetColumn2IdealSize(), 3000);
    EXPECT_EQ(splitter.GetRow0IdealSize(), 300) << "the single row is the whole height";
    EXPECT_EQ(splitter.sizes(), (QList<int>{124, 300, 476}));
    EXPECT_EQ(splitter.IdealSize(3), -1);
    EXPECT_EQ(splitter.CurrentSize(3), 0);
}

}  // namespace
