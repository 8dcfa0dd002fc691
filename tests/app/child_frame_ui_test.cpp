// The mail window frame: its panes in the five arrangements, the sizes kept across a restart, the
// maximise and restore commands, the attachment pane's show and hide, and its close box.

#include "app/child_frame_window.h"

#include "app/tesmo_app.h"
#include "editor/view/message_view_parts_window.h"
#include "foundation/mailer_settings.h"
#include "foundation/temporary_data_folder.h"
#include "foundation/window_placement.h"
#include "support/scoped_setting.h"
#include "views/list/list_neighbours.h"
#include "views/list/reg_list.h"
#include "views/message/attachment_panes.h"
#include "views/message/tesmo_view.h"
#include "views/tree/folder_tree.h"
#include "web/weber_splitter.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// One arrangement, as the switches that select it. `name` labels failures through SCOPED_TRACE,
// and UseLayout() copies the other three into the settings.
struct LayoutSwitches {
    const char* name;
    int river;
    int center;
    int newRiver;
};

// The order is part of the contract: the `expected` and `sizes` tables below run parallel to these
// rows, and single tests pick rows by index (0 classic, 1 river, 3 new river). A row added or
// moved here has to be matched there.
constexpr std::array<LayoutSwitches, 5> kLayouts = {{
    {"classic", 0, 0, 0},
    {"river, list in the middle", 1, 0, 0},
    {"river, view in the middle", 1, 1, 0},
    {"new river, list in the middle", 1, 0, 1},
    {"new river, view in the middle", 1, 1, 1},
}};

// The five values of the layout query.
struct LayoutValues {
    // -1 marks a value that GetLayout() left unwritten, so it can't pass for a real 0, which means
    // a switch that is off or a pane without room.
    int river = -1, center = -1, s0 = -1, s1 = -1, s2 = -1;
    bool operator==(const LayoutValues&) const = default;
};

// gtest finds this operator through the type's namespace and uses it to print both sides of a
// failed EXPECT_EQ as numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const LayoutValues& v)
{
    return out << '{' << v.river << ',' << v.center << ',' << v.s0 << ',' << v.s1 << ',' << v.s2 << '}';
}

LayoutValues QueryLayout(const CChildFrame& frame)
{
    LayoutValues v;
    frame.GetLayout(&v.river, &v.center, &v.s0, &v.s1, &v.s2);
    return v;
}

void ProcessPendingEvents()
{
    // Handling one event can post others, such as a resize that leads to a new layout, so a single
    // pass may leave sizes half settled. Deletions posted with deleteLater() are not carried out
    // here; Destroy() sends those itself.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The room a pane has in the splitter that holds it.
int Extent(QWidget* pane)
{
    // A pane that is not directly inside a splitter gives -1, which keeps it apart from a
    // collapsed pane's 0. The size is the one along the splitter's direction: a width in a
    // horizontal splitter, a height in a vertical one.
    auto* splitter = qobject_cast<CWeberSplitterWnd*>(pane->parentWidget());
    return splitter ? splitter->CurrentSize(splitter->indexOf(pane)) : -1;
}

// A pane without room, itself or through the column that holds it.
bool Collapsed(QWidget* pane)
{
    // Climbs from the pane through each splitter around it and stops at the first parent that is
    // not a splitter. In the classic layout the view is looked up in the second splitter, then the
    // second splitter in the first; a 0 at either level means the pane can't be seen, even if its
    // own size is still above 0.
    for (QWidget* w = pane; w && qobject_cast<CWeberSplitterWnd*>(w->parentWidget()); w = w->parentWidget())
        if (Extent(w) == 0)
            return true;
    return false;
}

// Every [Mailer] setting as it was before a test that loads a profile, loaded back after it.
class SettingsLoadedBackAfter {
public:
    // The members are initialised before this body, so the folder and the path are ready when the
    // settings are written.
    SettingsLoadedBackAfter() { SaveSettings(path_); }
    // The members are destroyed after this body, so the temporary folder still holds the file
    // while it is read.
    ~SettingsLoadedBackAfter() { LoadSettings(path_); }
    SettingsLoadedBackAfter(const SettingsLoadedBackAfter&) = delete;
    SettingsLoadedBackAfter& operator=(const SettingsLoadedBackAfter&) = delete;

private:
    // Must stay declared before path_, whose initialiser asks it for the file name.
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(u"before.ini"_s);
};

// Gives each test known settings, the message view's parts and a shown MDI area. Members are built
// from top to bottom and destroyed in reverse, so the settings are in place before a frame can
// read them, and the area with its frames goes before they are put back.
class ChildFrameTest : public ::testing::Test {
protected:
    ChildFrameTest()
    {
        // The fixed size gives the panes definite room to share, and the area is shown so that the
        // splitters really lay out. Tests that ask for a 420 wide middle column or a 500 high list
        // depend on there being enough of it.
        area_.resize(1000, 700);
        area_.show();
        ProcessPendingEvents();
    }
    // Puts back the parts that the initialiser of previousParts_ received when it installed the
    // fixture's own.
    ~ChildFrameTest() override { SetMessageViewParts(previousParts_); }

    // Call this before Open(), since the arrangement is chosen while the frame makes its panes. A
    // frame already open is not rearranged by it.
    void UseLayout(const LayoutSwitches& layout)
    {
        // The value in use and the value to be saved are set together, so that a profile written
        // during the test names the same layout as the window.
        RiverTypeLayout = RiverTypeLayoutToSave = layout.river;
        MailViewToCenter = MailViewToCenterToSave = layout.center;
        EnNewRiver = layout.newRiver;
    }

    // The mail window as the start-up opens it: made, in the MDI area, maximised.
    CChildFrame* Open()
    {
        // Until it is added to the area the frame has no owner, so the failure path below deletes
        // it by hand. Callers get nullptr then and stop at their ASSERT_TRUE(frame).
        auto* frame = new CChildFrame;
        if (!frame->OnCreateClient()) {
            delete frame;
            ADD_FAILURE() << "the panes were not made";
            return nullptr;
        }
        // The area becomes the frame's parent here. A test that stops early at an ASSERT therefore
        // leaves its frame to area_'s destructor.
        area_.addSubWindow(frame);
        frame->InitialUpdateFrame();
        ProcessPendingEvents();
        return frame;
    }

    // Ends the window the way the exit does, which is when the pane sizes and the placement go
    // into the settings; tests check those after this call. The frame pointer must not be used
    // afterwards.
    static void Destroy(CChildFrame* frame)
    {
        EXPECT_TRUE(frame->DestroyWindow());
        // processEvents() does not deliver deferred deletions outside an event loop, so they are
        // sent here. Otherwise the old frame could linger into the next round of a loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared first and so destroyed last: the data folder is there for as long as any setting,
    // pane or frame of the fixture.
    const TemporaryDataFolder data_;
    const ScopedSetting<int> river_{RiverTypeLayout, 0}, riverSaved_{RiverTypeLayoutToSave, 0};
    const ScopedSetting<int> center_{MailViewToCenter, 0}, centerSaved_{MailViewToCenterToSave, 0};
    const ScopedSetting<int> newRiver_{EnNewRiver, 0};
    // Tests that set no width of their own count on these values: a tree column of 124 here, and
    // below a list of 130 and an attachment pane of 60.
    const ScopedSetting<int> treeWidth_{FolderWidthPix, 124}, treePrev_{FolderWidthPrevPix, 0};
    const ScopedSetting<int> listHeight_{RegListHeightPix, 130}, viewHeight_{HtmlListHeightPix, 1200};
    const ScopedSetting<int> listWidth_{RegListWidthPix, 300}, viewWidth_{HtmlListWidthPix, 3000};
    const ScopedSetting<int> attachHeight_{AttachmentViewHeightPix, 60}, attachWidth_{AttachmentViewWidthPix, 60};
    const ScopedSetting<int> attachSize_{DispAttachSize, 0}, smallIcons_{SmallAttachIcon, 0};
    const ScopedSetting<int> attachAdjust_{AttachAdjustPix, 0}, adjustSplitter_{AdjustSplitter, 0};
    const ScopedSetting<int> editFrame_{EnEditFrame, 0};
    const ScopedSetting<QString> windowPos_{MailerWindowPos, QString()};
    // Installs the parts and keeps the previous ones in one step. It stands before area_ because
    // frames made later need the parts for their message view.
    MessageViewParts* previousParts_ = SetMessageViewParts(InstallMessageViewParts());
    // Last, so that a frame still open is gone before the settings come back.
    QMdiArea area_;
};

// ---- the arrangements ----

TEST_F(ChildFrameTest, EachLayoutPutsThePanesInTheirCells)
{
    enum Pane { Tree, List, View, Attach, Second };
    struct Expected {
        std::vector<Pane> first;
        Qt::Orientation secondOrientation;
        std::vector<Pane> second;
        // The second splitter's object name: its cell in the first one.
        QString secondName;
    };
    // Same order as kLayouts. A cell's name is 59648 plus its index in the first splitter: the
    // second splitter is mostly at index 1, so 59649, but with the new river and the list in the
    // middle it is at index 2, so 59650.
    const std::array<Expected, 5> expected = {{
        {{Tree, Second}, Qt::Vertical, {List, View, Attach}, u"59649"_s},
        {{Tree, Second}, Qt::Horizontal, {List, View, Attach}, u"59649"_s},
        {{Tree, Second}, Qt::Horizontal, {View, List, Attach}, u"59649"_s},
        {{Tree, List, Second}, Qt::Vertical, {View, Attach}, u"59650"_s},
        {{Tree, Second, List}, Qt::Vertical, {View, Attach}, u"59649"_s},
    }};
    for (size_t i = 0; i < kLayouts.size(); ++i) {
        SCOPED_TRACE(kLayouts[i].name);
        UseLayout(kLayouts[i]);
        CChildFrame* frame = Open();
        ASSERT_TRUE(frame);
        // Captures `frame` by reference, so it is only good until Destroy() at the end of this
        // round.
        const auto widgetOf = [&](Pane pane) -> QWidget* {
            switch (pane) {
            case Tree:
                return frame->Tree();
            case List:
                return frame->List();
            case View:
                return frame->View();
            case Attach:
                return frame->Attachments();
            case Second:
                return frame->SecondSplitter();
            }
            return nullptr;
        };
        CWeberSplitterWnd* first = frame->FirstSplitter();
        CWeberSplitterWnd* second = frame->SecondSplitter();
        EXPECT_EQ(frame->widget(), first);
        EXPECT_EQ(first->objectName(), u"59648"_s);
        EXPECT_EQ(first->orientation(), Qt::Horizontal);
        // An ASSERT and not an EXPECT, because the loop below runs to the splitter's count and
        // would read past the expected list if there were more panes than planned.
        ASSERT_EQ(first->count(), int(expected[i].first.size()));
        for (int p = 0; p < first->count(); ++p)
            EXPECT_EQ(first->widget(p), widgetOf(expected[i].first[size_t(p)])) << "first splitter, pane " << p;
        EXPECT_EQ(second->orientation(), expected[i].secondOrientation);
        EXPECT_EQ(second->objectName(), expected[i].secondName);
        ASSERT_EQ(second->count(), int(expected[i].second.size()));
        for (int p = 0; p < second->count(); ++p)
            EXPECT_EQ(second->widget(p), widgetOf(expected[i].second[size_t(p)])) << "second splitter, pane " << p;
        EXPECT_EQ(frame->Tree()->objectName(), u"59648"_s);
        EXPECT_EQ(Extent(frame->Tree()), 124);
        EXPECT_TRUE(frame->isMaximized());
        // The query reports no new river switch, so rows 1 and 3 give the same two values; the
        // cells checked above are what tells them apart.
        EXPECT_EQ(QueryLayout(*frame).river, kLayouts[i].river);
        EXPECT_EQ(QueryLayout(*frame).center, kLayouts[i].center);
        // No message is shown: the attachment pane has no room.
        EXPECT_EQ(Extent(frame->Attachments()), 0);
        Destroy(frame);
    }
}

TEST_F(ChildFrameTest, ClassicLayoutGivesTheListItsHeightAndTheViewTheRest)
{
    // A value below the classic minimum, to show that opening the frame raises the setting itself
    // and not just the pane.
    HtmlListHeightPix = 300;
    RegListHeightPix = 170;
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    EXPECT_EQ(HtmlListHeightPix, CChildFrame::kClassicViewHeight) << "raised at creation";
    EXPECT_EQ(Extent(frame->List()), 170);
    // The list takes 170 of an area 700 high, so the view ends well above the 300 asked for: it
    // fills what is left.
    EXPECT_GT(Extent(frame->View()), 300);
    Destroy(frame);
}

// ---- sizes across a restart ----

TEST_F(ChildFrameTest, PaneSizesAndPlacementAreKeptAcrossARestart)
{
    // LoadSettings() replaces every setting, far more than the fixture's scoped ones, so the whole
    // set has to be saved before the first load.
    const SettingsLoadedBackAfter restoreAll;
    const QString profile = data_.base() + u"korvi.ini"_s;
    // Sizes the user might have left: tree, then list height (classic) or the middle and the
    // other column's widths (river); a column that fills stays filling.
    const std::array<std::array<int, 3>, 5> sizes = {{
        {150, 210, CChildFrame::kFillSplitter},
        {150, 260, CChildFrame::kFillSplitter},
        {150, 420, 240},
        {150, 260, CChildFrame::kFillSplitter},
        {150, 420, CChildFrame::kFillSplitter},
    }};
    for (size_t i = 0; i < kLayouts.size(); ++i) {
        SCOPED_TRACE(kLayouts[i].name);
        UseLayout(kLayouts[i]);
        CChildFrame* frame = Open();
        ASSERT_TRUE(frame);
        // Goes through SetLayout(), as a user's dragging would leave the splitters, and not
        // through the settings, so that the sizes can reach the profile only by way of the closing
        // frame.
        frame->SetLayout(kLayouts[i].river, kLayouts[i].center, sizes[i][0], sizes[i][1], sizes[i][2]);
        // A window starts with no message shown, so with the attachment pane hidden.
        frame->ShowAttachmentPane(false, false);
        ProcessPendingEvents();
        const LayoutValues before = QueryLayout(*frame);
        // The first two sizes must be exactly those asked for. The third may be the fill value,
        // which is a request and not a measure, so it is only compared with itself after the
        // restart.
        EXPECT_EQ(before.s0, sizes[i][0]);
        EXPECT_EQ(before.s1, sizes[i][1]);
        // Emptied first, so that a placement that parses below can only have been written by the
        // frame's end.
        MailerWindowPos.clear();
        Destroy(frame);

        WindowPlacement placement;
        EXPECT_TRUE(ParseWindowPlacement(placement, MailerWindowPos)) << MailerWindowPos.toStdString();
        EXPECT_EQ(placement.showCommand, quint32(CChildFrame::kShowMaximized));

        // The exit writes the profile; the next start reads it.
        SaveSettings(profile);
        // 77 is none of the sizes in the table. If the profile did not bring a value back, the
        // second frame would show 77 and the comparison would fail.
        FolderWidthPix = RegListHeightPix = RegListWidthPix = HtmlListWidthPix = 77;
        LoadSettings(profile);
        // The load may have changed the switches, so they are set again before the second frame
        // reads them.
        UseLayout(kLayouts[i]);
        frame = Open();
        ASSERT_TRUE(frame);
        EXPECT_EQ(QueryLayout(*frame), before);
        Destroy(frame);
    }
}

// A 0 written in the profile counts as no size at all, for the list and for the tree: both start
// at their defaults, 130 and 124, and not collapsed.
TEST_F(ChildFrameTest, AZeroListHeightInTheProfileStartsTheListAt130)
{
    const SettingsLoadedBackAfter restoreAll;
    const QString profile = data_.base() + u"korvi.ini"_s;
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text = u"[Mailer]\r\nRegListHeightPix=0\r\nFolderWidthPix=0\r\n"_s;
    // The byte order mark of little-endian UTF-16. The text after it is written as raw 16-bit
    // units, which is why its length in bytes is size() * 2.
    file.write("\xFF\xFE", 2);
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.close();
    LoadSettings(profile);
    UseLayout(kLayouts[0]);
    // Set again after the load, which may have replaced the fixture's value.
    AdjustSplitter = 0;
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    EXPECT_EQ(Extent(frame->List()), 130);
    EXPECT_EQ(Extent(frame->Tree()), 124);
    Destroy(frame);
}

// Neither the enlarged height nor the 170 from before is kept: a list closed while maximised
// leaves kDefaultListHeight in the setting.
TEST_F(ChildFrameTest, AListMaximisedAtTheEndStoresTheDefaultHeight)
{
    RegListHeightPix = 170;
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    frame->ToggleMaximizeListPane(false);
    ProcessPendingEvents();
    ASSERT_TRUE(frame->IsListPaneMaximized());
    EXPECT_GT(Extent(frame->List()), 170);
    Destroy(frame);
    EXPECT_EQ(RegListHeightPix, CChildFrame::kDefaultListHeight);
}

TEST_F(ChildFrameTest, ACollapsedPaneAtTheEndKeepsItsRememberedSize)
{
    // A 0 stored would come back as the default at the next start, losing the user's sizes.
    FolderWidthPix = 160;
    RegListHeightPix = 170;
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    frame->ToggleMaximizeViewPane(false);
    ProcessPendingEvents();
    // Both states are preconditions. With the view maximised, tree and list have no room, and only
    // then does the check after Destroy() show that 160 and 170 were not overwritten with 0.
    ASSERT_TRUE(frame->IsViewPaneMaximized());
    ASSERT_TRUE(frame->IsTreeColumnCollapsed());
    Destroy(frame);
    EXPECT_EQ(FolderWidthPix, 160);
    EXPECT_EQ(RegListHeightPix, 170);
}

// ---- maximise and restore ----

TEST_F(ChildFrameTest, MaximisingTwiceRestoresEveryLayout)
{
    for (const LayoutSwitches& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        UseLayout(layout);
        // Set again in each round, because closing the previous round's frame wrote its own sizes
        // into these settings.
        FolderWidthPix = 160;
        RegListHeightPix = 170;
        RegListWidthPix = 250;
        HtmlListWidthPix = 400;
        CChildFrame* frame = Open();
        ASSERT_TRUE(frame);
        // The reference for all three ways back: the view toggled twice, the list toggled twice,
        // and the restore command. Each must give these five values exactly.
        const LayoutValues start = QueryLayout(*frame);
        EXPECT_EQ(start.s0, 160);

        frame->ToggleMaximizeViewPane(false);
        ProcessPendingEvents();
        EXPECT_TRUE(frame->IsViewPaneMaximized());
        EXPECT_FALSE(frame->IsListPaneMaximized());
        EXPECT_TRUE(frame->IsTreeColumnCollapsed());
        EXPECT_TRUE(Collapsed(frame->List()));
        EXPECT_FALSE(Collapsed(frame->View()));
        // The view is in the second splitter in all five layouts, so that splitter has to keep its
        // room while the view is maximised.
        EXPECT_FALSE(frame->IsSecondSplitterCollapsed());
        frame->ToggleMaximizeViewPane(false);
        ProcessPendingEvents();
        EXPECT_FALSE(frame->IsViewPaneMaximized());
        EXPECT_FALSE(frame->IsTreeColumnCollapsed());
        EXPECT_EQ(QueryLayout(*frame), start) << "the view twice";

        frame->ToggleMaximizeListPane(false);
        ProcessPendingEvents();
        EXPECT_TRUE(frame->IsListPaneMaximized());
        EXPECT_FALSE(frame->IsViewPaneMaximized());
        EXPECT_TRUE(frame->IsTreeColumnCollapsed());
        EXPECT_TRUE(Collapsed(frame->View()));
        EXPECT_FALSE(Collapsed(frame->List()));
        // True for the four river rows, including the two where the list itself is in the second
        // splitter. There Collapsed() has just shown that the splitter still has room, so this
        // call does not simply report the splitter's own size; callers should not take it for
        // that.
        EXPECT_EQ(frame->IsSecondSplitterCollapsed(), layout.river != 0);
        frame->ToggleMaximizeListPane(false);
        ProcessPendingEvents();
        EXPECT_FALSE(frame->IsListPaneMaximized());
        EXPECT_EQ(QueryLayout(*frame), start) << "the list twice";

        // From one maximised pane to the other, and back with the restore command.
        frame->ToggleMaximizeListPane(false);
        // The list is still maximised at this point. The sizes remembered for the way back must
        // stay those of `start`, not the zeros and enlarged sizes of the first maximise.
        frame->ToggleMaximizeViewPane(false);
        ProcessPendingEvents();
        EXPECT_TRUE(frame->IsViewPaneMaximized());
        frame->RestorePaneSizes();
        ProcessPendingEvents();
        EXPECT_EQ(QueryLayout(*frame), start) << "restored";
        Destroy(frame);
    }
}

TEST_F(ChildFrameTest, ShiftDecidesWhetherTheTreeStays)
{
    struct Case {
        bool shift;
        bool invertShift;
        bool treeStays;
    };
    // The tree stays when exactly one of the two flags is set: Shift alone keeps it, invertShift
    // alone keeps it, and both together cancel out.
    for (const Case c :
         {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << ", inverted " << c.invertShift);
        CChildFrame* frame = Open();
        ASSERT_TRUE(frame);
        // The key has to be down while the toggle runs, since the frame reads the keyboard state
        // itself and takes only the inversion as an argument. It is released right after, so that
        // the next case starts without it.
        if (c.shift)
            QTest::keyPress(frame->Tree(), Qt::Key_Shift, Qt::ShiftModifier);
        frame->ToggleMaximizeViewPane(c.invertShift);
        if (c.shift)
            QTest::keyRelease(frame->Tree(), Qt::Key_Shift, Qt::NoModifier);
        ProcessPendingEvents();
        EXPECT_TRUE(frame->IsViewPaneMaximized());
        EXPECT_EQ(Extent(frame->Tree()), c.treeStays ? 124 : 0);
        EXPECT_EQ(frame->IsTreeColumnCollapsed(), !c.treeStays);
        Destroy(frame);
    }
}

TEST_F(ChildFrameTest, HorizontalMaximiseCollapsesAndBringsBackTheTree)
{
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    // 180 differs from the default of 124, so the width that comes back can only be the one the
    // toggle remembered.
    frame->SetLayout(0, 0, 180, 130, CChildFrame::kFillSplitter);
    ProcessPendingEvents();
    frame->ToggleMaximizeHorizontal();
    ProcessPendingEvents();
    EXPECT_TRUE(frame->IsTreeColumnCollapsed());
    // Collapsing stores the width the column had, 180, in both settings. The 0 of the collapsed
    // column must not get into either, or the second toggle would have nothing to return to.
    EXPECT_EQ(FolderWidthPix, 180);
    EXPECT_EQ(FolderWidthPrevPix, 180);
    frame->ToggleMaximizeHorizontal();
    ProcessPendingEvents();
    EXPECT_EQ(Extent(frame->Tree()), 180);
    Destroy(frame);

    // The river layouts do not offer it.
    UseLayout(kLayouts[1]);
    frame = Open();
    ASSERT_TRUE(frame);
    frame->ToggleMaximizeHorizontal();
    ProcessPendingEvents();
    EXPECT_FALSE(frame->IsTreeColumnCollapsed());
    Destroy(frame);
}

// ---- the attachment pane ----

TEST_F(ChildFrameTest, AttachmentPaneShowsWithItsSizeAndHidingGivesTheViewItsHeightPlus10)
{
    // `layout` is an index into kLayouts, the next four go into the settings, and `expected` is
    // the pane's size along its splitter.
    struct Case {
        const char* name;
        size_t layout;
        int dispAttachSize;
        int smallIcons;
        int heightPix;
        int adjust;
        int expected;
    };
    // Worked out from 60: sizes shown add 8, giving 68; small icons take off 35, giving 25, and
    // from 40 that would be 5, so the floor of 10 applies. In the river column the width setting
    // is used as it is, although both switches are on. In the new river row the adjustment is
    // added: 60 + 12 = 72.
    const Case cases[] = {
        {"classic", 0, 0, 0, 60, 0, 60},
        {"classic with sizes shown", 0, 1, 0, 60, 0, 68},
        {"classic with small icons", 0, 0, 1, 60, 0, 25},
        {"small icons never under 10", 0, 0, 1, 40, 0, 10},
        {"river column: its width", 1, 1, 1, 60, 0, 80},
        {"new river row with its extra height", 3, 0, 0, 60, 12, 72},
    };
    // Different from every height in the table, so the river case can't pass by using the height
    // setting.
    AttachmentViewWidthPix = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseLayout(kLayouts[c.layout]);
        DispAttachSize = c.dispAttachSize;
        SmallAttachIcon = c.smallIcons;
        AttachmentViewHeightPix = c.heightPix;
        AttachAdjustPix = c.adjust;
        CChildFrame* frame = Open();
        ASSERT_TRUE(frame);
        CAttachmentView* pane = frame->Attachments();
        auto* splitter = qobject_cast<CWeberSplitterWnd*>(pane->parentWidget());
        ASSERT_TRUE(splitter);
        // The neighbour that gives and takes the room. In layouts 0, 1 and 3, the ones used here,
        // it is the view; in layout 2 it would be the list.
        const int beforeIndex = splitter->indexOf(pane) - 1;

        frame->ShowAttachmentPane(true, false);
        ProcessPendingEvents();
        EXPECT_EQ(Extent(pane), c.expected);
        // Measured with the pane shown, as the base for the sums after hiding.
        const int view = splitter->CurrentSize(beforeIndex);

        // Shown already: nothing, unless forced.
        frame->ShowAttachmentPane(true, false);
        EXPECT_EQ(Extent(pane), c.expected);

        frame->ShowAttachmentPane(false, false);
        ProcessPendingEvents();
        EXPECT_EQ(Extent(pane), 0);
        // The view's wished size gets the pane's room plus kHideExtra, but its actual size can
        // only grow by the room that was freed. In the classic case a view of v ends with a wish
        // of v + 70 and a size of v + 60.
        EXPECT_EQ(splitter->IdealSize(beforeIndex), view + c.expected + CChildFrame::kHideExtra);
        EXPECT_EQ(splitter->CurrentSize(beforeIndex), view + c.expected);

        // The second call is forced, so it takes the pane's size from the view again although the
        // pane is already open: 60 becomes 120.
        frame->ShowAttachmentPane(true, false);
        frame->ShowAttachmentPane(true, true);
        ProcessPendingEvents();
        EXPECT_EQ(Extent(pane), 2 * c.expected) << "forced: the view gives once more";
        Destroy(frame);
    }
}

TEST_F(ChildFrameTest, AShortViewGivesAThirdOfItsHeight)
{
    RegListHeightPix = 500;
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    // The attachment pane has no room yet, so list and view share the whole height. Giving the
    // list all but 45 of it leaves the view exactly 45.
    frame->SetLayout(0, 0, 124, Extent(frame->List()) + Extent(frame->View()) - 45, CChildFrame::kFillSplitter);
    ProcessPendingEvents();
    ASSERT_EQ(Extent(frame->View()), 45);
    // The pane would like 60, more than the view has. The view gives a third instead: 45 / 3 = 15
    // for the pane, and 30 stay.
    frame->ShowAttachmentPane(true, false);
    ProcessPendingEvents();
    EXPECT_EQ(Extent(frame->View()), 30);
    EXPECT_EQ(Extent(frame->Attachments()), 15);
    Destroy(frame);
}

// ---- the list's neighbours, the close box and the template ----

TEST_F(ChildFrameTest, TheListReachesTheFrameWhileItLives)
{
    // Only the address is kept, to show that the shared neighbours are the same object before,
    // during and after the frame's life.
    ListNeighbours* before = &TheListNeighbours();
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    ListNeighbours& neighbours = frame->List()->Neighbours();
    EXPECT_NE(&neighbours, before);
    // The frame's neighbours are its list's alone: what other lists ask stays as it was.
    EXPECT_EQ(&TheListNeighbours(), before);
    // Made while the frame is open, the moment when a frame that replaced the shared neighbours
    // would show up in other lists.
    CRegList other;
    EXPECT_EQ(&other.Neighbours(), before);
    EXPECT_TRUE(neighbours.MailWindowExists());
    EXPECT_TRUE(neighbours.TreeExists());

    frame->ToggleMaximizeHorizontal();
    ProcessPendingEvents();
    EXPECT_TRUE(neighbours.IsTreeColumnCollapsed());
    EXPECT_FALSE(neighbours.IsSecondSplitterCollapsed());

    // From here on the frame is worked through the list's interface alone; 60 is the fixture's
    // attachment height in the classic layout.
    neighbours.SetAttachmentPaneVisible(true);
    ProcessPendingEvents();
    EXPECT_EQ(Extent(frame->Attachments()), 60);
    neighbours.HideAttachmentPane();
    ProcessPendingEvents();
    EXPECT_EQ(Extent(frame->Attachments()), 0);
    EXPECT_FALSE(frame->Attachments()->isHidden()) << "the pane keeps its place and its bar";

    Destroy(frame);
    EXPECT_EQ(&TheListNeighbours(), before);
}

TEST_F(ChildFrameTest, TheCloseBoxDoesNothing)
{
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    // close() returns false when the window refuses the close event. closeAllSubWindows() below
    // sends the same event by way of the area, so both routes are tried.
    EXPECT_FALSE(frame->close());
    area_.closeAllSubWindows();
    ProcessPendingEvents();
    EXPECT_TRUE(area_.subWindowList().contains(frame));
    EXPECT_TRUE(frame->isVisible());
    // DestroyWindow() does not depend on that refusal and does take the frame out of the area.
    Destroy(frame);
    EXPECT_TRUE(area_.subWindowList().isEmpty());
}

TEST_F(ChildFrameTest, TheMailWindowTemplateMakesTheFrame)
{
    // The factory is global, so the previous one is kept and set again at the end.
    const FrameFactory previous = InstallMailWindowFrame();
    {
        CTesmoApp app;
        app.RegisterMailWindowTemplate();
        ASSERT_TRUE(MailWindowTemplate);
        // This frame is never added to an area, so the test owns it. Deleting it as a QObject is
        // fine, as that destructor is virtual.
        std::unique_ptr<QObject> made(MailWindowTemplate->createFrame());
        auto* frame = qobject_cast<CChildFrame*>(made.get());
        ASSERT_TRUE(frame);
        // Nothing here calls OnCreateClient(), so the template must hand out a frame whose panes
        // are already made.
        EXPECT_TRUE(frame->Tree() && frame->List() && frame->View() && frame->Attachments());
        EXPECT_TRUE(frame->systemMenu());
    }
    {
        // With the editing frame on, the mail window has no system menu.
        const ScopedSetting<int> editFrame(EnEditFrame, 1);
        CTesmoApp app;
        app.RegisterMailWindowTemplate();
        std::unique_ptr<QObject> made(MailWindowTemplate->createFrame());
        auto* frame = qobject_cast<CChildFrame*>(made.get());
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->systemMenu());
    }
    SetMailWindowFrameFactory(previous);
}

TEST_F(ChildFrameTest, PlacedInAPartOfTheArea)
{
    // 0 stands for a share that was never set, which the left part check below expects to be taken
    // as half.
    const ScopedSetting<int> up(MailerUpHeightPercent, 30), left(MailerLeftWidthPercent, 0);
    CChildFrame* frame = Open();
    ASSERT_TRUE(frame);
    const QRect client = area_.viewport()->rect();
    frame->PlaceInUpperPart(true);
    EXPECT_FALSE(frame->isMaximized());
    // Integer arithmetic, rounded down: a client height of 700 gives 210.
    EXPECT_EQ(frame->geometry(), QRect(0, 0, client.width(), client.height() * 30 / 100));
    frame->PlaceInLeftPart(false);
    // With false the window goes to the other side. Its x is the width less the rounded half, so
    // it touches the right edge for odd widths too: 1001 gives x 501 and width 500.
    EXPECT_EQ(frame->geometry(), QRect(client.width() - client.width() / 2, 0, client.width() / 2, client.height()))
        << "an unset share is half";
    frame->ActivateFrame(1);
    EXPECT_TRUE(frame->isMaximized()) << "activated, it is maximised again";
    Destroy(frame);
}

// A maximised window of the area takes the maximised state from the others; once it goes, the mail
// window is back as it was: maximised over the whole area, or where it was placed.
TEST_F(ChildFrameTest, AMaximisedNeighbourLeavesTheMailWindowAsItWas)
{
    const ScopedSetting<int> up(MailerUpHeightPercent, 30);
    struct Case {
        const char* name;
        bool placedInUpperPart;
        bool neighbourClosed;
    };
    const Case cases[] = {
        {"maximised, neighbour removed", false, false},
        {"maximised, neighbour closed", false, true},
        {"in the upper part, neighbour removed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildFrame* frame = Open();
        ASSERT_TRUE(frame);
        if (c.placedInUpperPart)
            frame->PlaceInUpperPart(true);
        ProcessPendingEvents();
        // Taken before the neighbour exists; the frame must return to this state and place without
        // the test asking for it.
        const bool maximised = frame->isMaximized();
        const QRect place = frame->geometry();

        auto* neighbour = new QMdiSubWindow;
        // Lets close() dispose of the neighbour. In the other branch nothing is closed, so the
        // window is deleted by hand.
        neighbour->setAttribute(Qt::WA_DeleteOnClose);
        neighbour->setWidget(new QWidget);
        area_.addSubWindow(neighbour);
        neighbour->showMaximized();
        area_.setActiveSubWindow(neighbour);
        ProcessPendingEvents();
        // Without this the test could pass with the mail window never having lost its maximised
        // state.
        ASSERT_TRUE(neighbour->isMaximized());
        // The way a composition goes: hidden, then taken out of the area.
        if (c.neighbourClosed) {
            neighbour->close();
        } else {
            neighbour->hide();
            // removeSubWindow() does not delete the window but hands it back without a parent, so
            // the delete that follows is needed.
            area_.removeSubWindow(neighbour);
            delete neighbour;
        }
        ProcessPendingEvents();

        // Activation has to come back to the mail window by itself as well, since the test
        // activates nothing after the neighbour is gone.
        EXPECT_EQ(area_.activeSubWindow(), frame);
        EXPECT_EQ(frame->isMaximized(), maximised);
        EXPECT_EQ(frame->geometry(), place);
        Destroy(frame);
    }
}

}  // namespace
