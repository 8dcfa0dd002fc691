// The status bar's panes as long work uses them: a text painted at once and not again when it
// repeats, a transient text gone at the next repaint, pane 0 held by a transfer, each bar with its
// own memory of what it painted, and the progress bar only where pane 0 leaves it room.

#include "shell/tesmo_status_bar.h"

#include "foundation/mailer_settings.h"
#include "transport/dialup.h"
#include "support/scoped_setting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Counts the paint events of the watched pane.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // The font the pane was painted in last.
    QFont font;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            font = static_cast<QWidget*>(watched)->font();
        }
        return QObject::eventFilter(watched, event);
    }
};

// A shown window with a status bar of pane 0 and two counter panes.
struct ShownBar {
    ShownBar()
    {
        bar = new CTesmoStatusBar(&window);
        window.setStatusBar(bar);
        const std::array<int, 3> ids{0, 59149, 59145};
        EXPECT_TRUE(bar->SetIndicators(ids));
        window.resize(800, 200);
        window.show();
        QCoreApplication::processEvents();
    }
    QLabel* Pane(int index) const { return bar->findChild<QLabel*>(QString::number(bar->GetItemID(index))); }

    QMainWindow window;
    CTesmoStatusBar* bar = nullptr;
};

TEST(StatusPanes, ATextIsPaintedAtOnceAndARepeatIsNotPaintedAgain)
{
    ShownBar shown;
    QLabel* pane = shown.Pane(1);
    ASSERT_NE(pane, nullptr);
    PaintCounter counter;
    pane->installEventFilter(&counter);
    shown.bar->SetPaneTextAndUpdate(1, u"12/200"_s);
    EXPECT_EQ(counter.paints, 1) << "painted before the event loop runs";
    shown.bar->SetPaneTextAndUpdate(1, u"12/200"_s);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(shown.bar->GetPaneText(1), u"12/200"_s);
    shown.bar->SetPaneTextAndUpdate(1, u"13/200"_s);
    EXPECT_EQ(counter.paints, 2);

    // A text set without painting is what the pane holds: the painted one is painted again.
    shown.bar->SetPaneText(1, u"x"_s);
    shown.bar->SetPaneTextAndUpdate(1, u"13/200"_s);
    EXPECT_EQ(counter.paints, 3);
    EXPECT_EQ(shown.bar->GetPaneText(1), u"13/200"_s);
}

TEST(StatusPanes, ATransientTextIsGoneAtTheNextRepaintAndPaintsAgainWhenRepeated)
{
    const ScopedSetting<int> ownFont(EnStatusBarLF, 0);
    ShownBar shown;
    QFont statusFont = shown.bar->font();
    statusFont.setPointSize(statusFont.pointSize() + 5);
    shown.bar->SetTransientFont(statusFont);
    PaintCounter counter;
    shown.Pane(1)->installEventFilter(&counter);
    shown.bar->SetPaneTextAndUpdate(1, u"接続中"_s, true);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(counter.font, statusFont) << "a transient text is painted in the frame's status font";
    EXPECT_EQ(shown.Pane(1)->font(), shown.bar->font()) << "and the pane has the bar's font again";
    EXPECT_TRUE(shown.bar->GetPaneText(1).isEmpty());
    shown.bar->SetPaneTextAndUpdate(1, u"接続中"_s, true);
    EXPECT_EQ(counter.paints, 2) << "a transient text is not remembered as painted";
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.bar->GetPaneText(1).isEmpty());
}

TEST(StatusPanes, PaneZeroIsLeftAloneWhileATransferHoldsIt)
{
    ShownBar shown;
    const ScopedSetting<std::atomic<int>> hold(StatusTextHoldFlag, 1);
    shown.bar->SetPaneTextAndUpdate(0, u"受信中 3/200"_s);
    shown.bar->SetPaneTextGuarded(0, u"コンパクション中"_s);
    shown.bar->SetPaneTextGuarded(1, u"5"_s);
    EXPECT_EQ(shown.bar->GetPaneText(0), u"受信中 3/200"_s);
    EXPECT_EQ(shown.bar->GetPaneText(1), u"5"_s) << "only pane 0 is held";
    StatusTextHoldFlag = 0;
    shown.bar->SetPaneTextGuarded(0, u"コンパクション中"_s);
    EXPECT_EQ(shown.bar->GetPaneText(0), u"コンパクション中"_s);
}

TEST(StatusPanes, EachBarRemembersOnlyWhatItPainted)
{
    // With compositions in frames of their own, a composition's bar shows a counter the main
    // frame's bar showed last.
    const ScopedSetting<int> frames(EnEditFrame, 1);
    ShownBar mainFrame;
    ShownBar composition;
    mainFrame.bar->SetPaneTextAndUpdate(1, u"42"_s);
    composition.bar->SetPaneTextAndUpdate(1, u"42"_s);
    EXPECT_EQ(composition.bar->GetPaneText(1), u"42"_s);
    EXPECT_EQ(mainFrame.bar->GetPaneText(1), u"42"_s);
}

TEST(StatusPanes, NoProgressBarWherePaneZeroLeavesItNoRoom)
{
    ShownBar shown;
    // Pane 0 pushed to x 96: the bar would end at 100 with no room between.
    shown.bar->setContentsMargins(96, 0, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_GE(shown.Pane(0)->x(), 96);
    shown.bar->CreateProgress();
    EXPECT_EQ(shown.bar->Progress(), nullptr);
    EXPECT_EQ(shown.bar->findChild<QProgressBar*>(), nullptr);
    shown.bar->SetProgressPos(5);  // nothing to move

    shown.bar->setContentsMargins(0, 0, 0, 0);
    QCoreApplication::processEvents();
    shown.bar->CreateProgress();
    ASSERT_NE(shown.bar->Progress(), nullptr);
    EXPECT_EQ(shown.bar->Progress()->geometry().right() + 1, 100);
}

}  // namespace
