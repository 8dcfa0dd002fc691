// The movable tab bar on a real frame: its length in blank buttons, its alignment word and
// floating place written at exit and read back at start, and bars docked beside it.

#include "frame_fakes.h"

#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "shell/tab_bar.h"
#include "support/scoped_setting.h"

#include <QApplication>
#include <QToolBar>

namespace {

class TabBarLayoutTest : public FrameFixture {
protected:
    void TearDown() override
    {
        FrameFixture::TearDown();
        FrameCreatedFlag = 0;
    }
    void Create()
    {
        frame.reset();
        frame = std::make_unique<CMainFrame>();
        ASSERT_EQ(frame->OnCreate(), 0);
    }
    CTabBar* Bar() const { return frame->TabBar(); }
    // The bar dragged off the frame: a window of its own at that screen rectangle.
    void Float(const QRect& rect) const
    {
        Bar()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        Bar()->setGeometry(rect);
        Bar()->show();
    }

    const ScopedSetting<int> position_{TabBarPosition, 1}, display_{DisplayTabBar, 1}, movable_{TabBarMoveAble, 1},
        align_{TabBarAlign, 0}, shortWidth_{TabBarShortWidthPix, 192}, oldBar_{EnOldTabBar, 0},
        mailWindowActive_{MailWindowActiveFlag, 1};
    const ScopedSetting<QString> place_{TabBarPositionStr};
};

TEST_F(TabBarLayoutTest, TheLengthFollowsTheFrameOnItsOwnRowAndIsShortElsewhere)
{
    Create();
    frame->resize(1000, 700);
    frame->FitTabBarButtons();
    EXPECT_EQ(frame->TabBarButtonsSet(), 41);
    // Flat: one blank button and a filler as long as the other forty.
    const QList<QAction*> actions = Bar()->actions();
    ASSERT_EQ(actions.size(), 2);
    const QWidget* first = Bar()->widgetForAction(actions[0]);
    const QWidget* filler = Bar()->findChild<QWidget*>(QString::number(CMainFrame::ID_TAB_BAR_FILLER));
    ASSERT_TRUE(first && filler);
    EXPECT_EQ(filler->width(), first->sizeHint().width() * 40);

    TabBarAlign = 1;
    frame->FitTabBarButtons();
    EXPECT_EQ(frame->TabBarButtonsSet(), 8);

    TabBarAlign = 0;
    Float(QRect(300, 200, 200, 60));
    frame->FitTabBarButtons();
    EXPECT_EQ(frame->TabBarButtonsSet(), 8) << "a floating bar is short";

    // The old-style bar keeps one blank button per length unit.
    EnOldTabBar = 1;
    TabBarAlign = 0;
    Create();
    frame->resize(480, 700);
    frame->FitTabBarButtons();
    EXPECT_EQ(frame->TabBarButtonsSet(), 20);
    EXPECT_EQ(Bar()->actions().size(), 20);
}

TEST_F(TabBarLayoutTest, SavingKeepsTheFloatingPlaceAndDropsTheFloatingWordWhenDocked)
{
    Create();
    Float(QRect(300, 200, 200, 60));
    frame->SaveTabBarPosition();
    EXPECT_EQ(TabBarPositionStr, u"298,183,200,60"_s);
    EXPECT_EQ(TabBarAlign, 2);

    struct Row {
        const char* name;
        int movable;
        int alignBefore;
        int alignAfter;
    };
    const Row rows[] = {
        {"docked after floating: own row", 1, 2, 0},
        {"docked on the mail bar's row stays", 1, 1, 1},
        {"docked on its own row stays", 1, 0, 0},
        {"not movable: own row", 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TabBarMoveAble = row.movable;
        TabBarAlign = 0;
        TabBarPositionStr.clear();
        Create();  // docked
        TabBarAlign = row.alignBefore;
        TabBarPositionStr = u"298,183,200,60"_s;
        frame->SaveTabBarPosition();
        EXPECT_EQ(TabBarAlign, row.alignAfter);
        EXPECT_TRUE(TabBarPositionStr.isEmpty());
    }
}

TEST_F(TabBarLayoutTest, AFloatingBarComesBackOnScreenAndStaysDockedOffScreenOrWithoutAPlace)
{
    TabBarAlign = 2;
    TabBarPositionStr = u"298,183,200,60"_s;
    Create();
    ASSERT_TRUE(Bar()->isFloating());
    // The stored corner is the floating frame's; the bar lies inside its edge and caption.
    EXPECT_EQ(Bar()->pos(), QPoint(300, 200));
    EXPECT_EQ(frame->TabBarButtonsSet(), 8);

    struct Row {
        const char* name;
        QString place;
    };
    const Row rows[] = {
        {"a monitor since removed", u"-30000,-30000,200,60"_s},
        {"three numbers", u"298,183,200"_s},
        {"no place", QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TabBarAlign = 2;
        TabBarPositionStr = row.place;
        Create();
        EXPECT_FALSE(Bar()->isFloating());
        EXPECT_EQ(frame->toolBarArea(Bar()), Qt::TopToolBarArea);
    }
}

TEST_F(TabBarLayoutTest, BarsDockBesideTheTabBarOnItsRow)
{
    Create();
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    QToolBar* mail = frame->MailBar();
    ASSERT_NE(Bar()->y(), mail->y()) << "each bar starts on a row of its own";

    frame->DockBarBeside(mail, Bar(), false, true, false);
    QApplication::processEvents();
    EXPECT_EQ(frame->toolBarArea(mail), frame->toolBarArea(Bar()));
    EXPECT_EQ(mail->y(), Bar()->y());
    EXPECT_GT(mail->x(), Bar()->x());
    EXPECT_FALSE(mail->isHidden());
    // The frame now finds the tab bar on the mail bar's row.
    EXPECT_EQ(frame->UpdateTabBarAlign(), 1);
    EXPECT_EQ(TabBarAlign, 1);

    // Before it: the tab bar now follows the mail bar.
    frame->DockBarBeside(mail, Bar(), false, false, true);
    QApplication::processEvents();
    EXPECT_EQ(mail->y(), Bar()->y());
    EXPECT_LT(mail->x(), Bar()->x());
}

}  // namespace
