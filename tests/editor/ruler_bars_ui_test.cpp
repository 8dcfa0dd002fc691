// The line-number bar and the column ruler of a composition view over a real document and editing
// window: both looks probed on the bars' pictures, the caret marks following the caret, the ruler's
// columns over the text's, the marks dragged to the edges of their ranges, and whole rows selected
// from the line bar (probed on the editor's picture).

#include "editor/view/ruler_bars_window.h"

#include "document_fixture.h"
#include "editor/view/message_view_parts_window.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/window_helpers_widgets.h"
#include "support/fake_clock.h"
#include "views/message/tesmo_view.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

// Drives the two bars with caret moves and synthetic mouse events, then checks grabbed pixels, the
// editor's caret and selection, the document's layout and the global settings. RulerChildren makes
// the message view build real rulers; the fixture installs it before any view exists and puts the
// earlier factories back afterwards. The window tests call Open before they touch a bar, because
// it builds the document and view and fills the raw pointers that TickY, RowMiddle and the tests
// read. The settings are shared with the program code, so a setting that shapes a new view is
// changed before the next Open.
class RulerChildren : public MessageViewChildren {
public:
    std::unique_ptr<ViewRuler> CreateColumnRuler(ViewDocument& document, QWidget* parent) override
    {
        return CreateColumnRulerFor(document, parent);
    }
    std::unique_ptr<ViewRuler> CreateLineRuler(ViewDocument& document, QWidget* parent) override
    {
        return CreateLineRulerFor(document, parent);
    }
};

// The arguments are COLORREF values, whose low byte is red: 0xFF0000 is blue and 0x0000FF is red.
// Expected colours are thus written with the same literals the fixture puts into the settings.
QColor Colour(int colorref)
{
    return ColorFromColorRef(quint32(colorref));
}

// Delivers the event synchronously, so its effect can be checked as soon as this returns. The
// buttons argument is the state after the event: the left button for a press or a drag, no button
// for a release.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A Qt move event has no causing button; the held one is reported only through the buttons
    // argument.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

class RulerBarsTest : public DocumentTest {
protected:
    // Both factories must be in place before Open creates a view. The pointers they replace are
    // kept for TearDown.
    void SetUp() override
    {
        DocumentTest::SetUp();
        previousParts_ = SetMessageViewParts(InstallMessageViewParts());
        previousChildren_ = SetMessageViewChildren(&children_);
    }
    void TearDown() override
    {
        // The view and document go while the factories they were built with are still installed;
        // the factories are then put back in the reverse order of SetUp.
        view_.reset();
        doc_.reset();
        SetMessageViewChildren(previousChildren_);
        SetMessageViewParts(previousParts_);
        DocumentTest::TearDown();
    }

    // May be called again within a test to rebuild everything under changed settings; pointers
    // read from an earlier call are then stale and are filled anew here.
    void Open(int lines = 40)
    {
        // A view goes before its document, as in the program.
        view_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::Composition);
        ASSERT_TRUE(doc_);
        ASSERT_TRUE(doc_->OnNewDocument());
        QString text;
        for (int i = 0; i < lines; ++i)
            text += u"%1行目 line %1\r\n"_s.arg(i + 1);
        SetText(*doc_, text);
        view_ = CreateMessageView(*doc_);
        ASSERT_TRUE(view_);
        window_ = qobject_cast<CTesmoEV*>(view_->Editor()->Widget());
        ASSERT_TRUE(window_);
        view_->resize(700, 420);
        view_->show();
        window_->BindDocumentState(true);
        // Lets the pending show, resize and layout events run, so that the positions and sizes
        // read later are the settled ones.
        QCoreApplication::processEvents();
        // Both bars are required below even when a display setting is 0: the column test opens a
        // view with DisplayLineBar at 0 and still passes through these checks.
        lineBar_ = view_->LineRuler() ? qobject_cast<CLineBar*>(view_->LineRuler()->Widget()) : nullptr;
        ruler_ = view_->ColumnRuler() ? qobject_cast<CRulerBar*>(view_->ColumnRuler()->Widget()) : nullptr;
        ASSERT_TRUE(lineBar_);
        ASSERT_TRUE(ruler_);
    }

    // The y of a row's tick on the line bar, and the middle of its marker.
    int TickY(int row) const { return lineBar_->TopMargin() + (row - window_->TopRow()) * lineBar_->RowHeight(); }
    // Rows count from the editor's top row. With a top margin of 4, a row height of 16 and the
    // editor at row 0, row 2 has its tick at 4 + 2 * 16 = 36 and its middle at 44.
    int RowMiddle(int row) const { return TickY(row) + lineBar_->RowHeight() / 2; }

    FakeNeighbours neighbours_;
    // Declared ahead of the document and view, so these are destroyed after them.
    const ScopedSetting<int> lineBarShown_{DisplayLineBar, 1};
    const ScopedSetting<int> rulerShown_{DisplayRulerBar, 1};
    const ScopedSetting<int> figureRuler_{FigureRuler, 0};
    const ScopedSetting<int> autoWrapping_{DoAutoWrapping, 1};
    // Puts the auto-wrap mark at column 40, the place the ruler tests probe and drag from.
    const ScopedSetting<int> autoWrapColumn_{AutoWrappingColCount, 40};
    // Within each bar the background and the marks have different colours, so one pixel is enough
    // to tell which of them was drawn there.
    const ScopedSetting<int> lineBack_{LineBackColorref, 0xFFFFFF};
    const ScopedSetting<int> lineCursor_{LineCursorColorref, 0xFF0000};
    const ScopedSetting<int> rulerBack_{RulerBackColorref, 0xF0F0F0};
    const ScopedSetting<int> rulerCursor_{RulerCursorColorref, 0x00FF00};
    const ScopedSetting<int> wrapMark_{RulerClmBorderColor, 0x0000FF};
    const ScopedSetting<int> autoWrapMark_{RulerAutoWrapBorderColor, 0xFF0000};
    // Installed by address, so it has to stay alive until TearDown has put the previous factory
    // back.
    RulerChildren children_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoView> view_;
    // These three are borrowed from the view and dangle once view_ is reset, until Open fills them
    // again.
    CTesmoEV* window_ = nullptr;
    CLineBar* lineBar_ = nullptr;
    CRulerBar* ruler_ = nullptr;

private:
    MessageViewParts* previousParts_ = nullptr;
    MessageViewChildren* previousChildren_ = nullptr;
};

// The two looks number rows differently. The tick look prints the zero-based row itself at
// multiples of five, so row 5 reads 5, with row 0 shown as 1; the number look prints row + 1, so
// row 4 reads 5.
TEST(RulerLabels, TickLookLabelsEveryFifthRowAndCallsTheFirstOneNumberLookEveryRow)
{
    struct Row {
        bool numberLook;
        int row;
        QString label;
    };
    const Row rows[] = {
        {false, 0, u"1"_s}, {false, 1, {}},    {false, 4, {}},    {false, 5, u"5"_s}, {false, 10, u"10"_s},
        {false, 12, {}},    {true, 0, u"1"_s}, {true, 1, u"2"_s}, {true, 4, u"5"_s},  {true, 99, u"100"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LineBarLabel(row.numberLook, row.row), row.label) << row.numberLook << " row " << row.row;
    // The column ruler also starts at 1 but has no label at 5, where the line bar's tick look has
    // one.
    EXPECT_EQ(RulerLabel(0), u"1"_s);
    EXPECT_EQ(RulerLabel(5), QString());
    EXPECT_EQ(RulerLabel(30), u"30"_s);
    // Tenths of a millimetre at the screen's resolution.
    EXPECT_EQ(TenthsToPixels(254, 96), 96);
    // 35 * 96 / 254 is 13.2 and 39 * 144 / 254 is 22.1, so whole pixels of 13 and 22 are expected.
    EXPECT_EQ(TenthsToPixels(35, 96), 13);
    EXPECT_EQ(TenthsToPixels(39, 144), 22);
}

TEST_F(RulerBarsTest, TickLookDrawsTicksByTensAndFivesAndTheCaretRowMarkerFollowsTheCaret)
{
    Open();
    // SetCaret takes the column first and the row second: this is column 0 of row 2.
    window_->SetCaret(0, 2, true, false);
    QCoreApplication::processEvents();
    const QImage bar = lineBar_->grab().toImage();
    const int w = lineBar_->width();
    const int dpi = lineBar_->logicalDpiX();
    // Tick lengths are defined in tenths of a millimetre, so the probe columns have to be worked
    // out from the bar's own resolution.
    const int longTick = TenthsToPixels(kLineBarLongTickTenths, dpi);
    const int mediumTick = TenthsToPixels(kLineBarMediumTickTenths, dpi);
    // Just inside each tick's left end: long at 10, medium at 5, short elsewhere.
    const int longProbe = w - longTick + 1;
    const int mediumProbe = w - mediumTick + 1;
    EXPECT_EQ(bar.pixelColor(longProbe, TickY(10)), QColor(Qt::black));
    EXPECT_EQ(bar.pixelColor(mediumProbe, TickY(5)), QColor(Qt::black));
    // The negative probes separate the lengths: the tick at row 5 must stop short of the long
    // one's end, and the tick at row 3 short of the medium one's.
    EXPECT_NE(bar.pixelColor(longProbe, TickY(5)), QColor(Qt::black));
    EXPECT_NE(bar.pixelColor(mediumProbe, TickY(3)), QColor(Qt::black));
    // Each tick has its white shadow one pixel lower; the bar's right edge is black.
    EXPECT_EQ(bar.pixelColor(w - 3, TickY(3) + 1), QColor(Qt::white));
    // Halfway between two ticks, so the black found here can only be the edge line.
    EXPECT_EQ(bar.pixelColor(w - 1, RowMiddle(7)), QColor(Qt::black));

    // Taken at mid-row, clear of the tick and its shadow, and two pixels inside the black edge.
    const QPoint marker(w - 3, RowMiddle(2));
    EXPECT_EQ(bar.pixelColor(marker), Colour(0xFF0000));
    EXPECT_EQ(lineBar_->CurrentRow(), 2);

    window_->SetCaret(3, 6, true, false);
    QCoreApplication::processEvents();
    const QImage moved = lineBar_->grab().toImage();
    EXPECT_EQ(lineBar_->CurrentRow(), 6);
    // The same point as before must be background again, which proves the old marker was erased
    // and not just a second one drawn.
    EXPECT_EQ(moved.pixelColor(marker), Colour(0xFFFFFF));
    EXPECT_EQ(moved.pixelColor(w - 3, RowMiddle(6)), Colour(0xFF0000));
}

TEST_F(RulerBarsTest, NumberLookWritesEveryRowsNumberAndIsWiderThanTheTickLook)
{
    Open();
    // Saved now because the bar is destroyed with the view on the next line. FigureRuler is then
    // set before Open so that the new bar is built with the number look.
    const int tickWidth = lineBar_->width();
    view_.reset();
    FigureRuler = 1;
    Open();
    // Five digits of the view font and a margin: wider than the tick look's 8 mm.
    EXPECT_GT(lineBar_->width(), tickWidth);
    const QImage bar = lineBar_->grab().toImage();
    // Stops the count short of the strip at the right where the caret row's marker is drawn, so
    // that the marker cannot pass for a figure.
    const int textRight = lineBar_->width() - TenthsToPixels(kLineBarShortTickTenths, lineBar_->logicalDpiX());
    // Every visible row carries figures (dark pixels) left of the marker's column.
    for (int row = 0; row < 8; ++row) {
        // Counting dark pixels over the whole row height avoids depending on the font's shapes;
        // one pixel below lightness 100 of 255 is enough.
        int dark = 0;
        for (int y = TickY(row); y < TickY(row) + lineBar_->RowHeight(); ++y)
            for (int x = 1; x < textRight; ++x)
                dark += bar.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        EXPECT_GT(dark, 0) << "row " << row;
    }
    // The number look has no ticks: the long tick's place at row 10 is the background.
    EXPECT_EQ(bar.pixelColor(lineBar_->width() - 3, TickY(10)), Colour(0xFFFFFF));
}

TEST_F(RulerBarsTest, RulerColumnsSitOverTheTextsColumnsWithOrWithoutTheLineBar)
{
    for (const int lineBar : {1, 0}) {
        DisplayLineBar = lineBar;
        Open();
        // Column 0 checks the common origin; 7 and 23 check the column width, since a wrong width
        // would show as an error growing with the column.
        for (const int column : {0, 7, 23}) {
            // The text position is relative to the editor's viewport and the ruler's to the ruler,
            // so both are mapped into the view before their x values are compared.
            const QPoint text = window_->viewport()->mapTo(view_.get(), window_->ColumnRowToPoint({column, 0}));
            const QPoint onRuler = ruler_->mapTo(view_.get(), QPoint(ruler_->ColumnX(column), 0));
            EXPECT_EQ(onRuler.x(), text.x()) << "line bar " << lineBar << " column " << column;
        }
    }
}

TEST_F(RulerBarsTest, RulerShowsTheWrapAndAutoWrapMarksAndTheCaretBoxFollowsTheCaret)
{
    Open();
    const int wrap = int(doc_->Layout().wrapColumn);
    // Keeps the two marks apart: the auto-wrap mark is at 40, and a wrap mark on the same column
    // would make the colour probes ambiguous.
    ASSERT_GT(wrap, 40);
    window_->SetCaret(4, 0, true, false);
    QCoreApplication::processEvents();
    const QImage ruler = ruler_->grab().toImage();
    const int y = ruler_->height() - 3;
    // Both marks are doubled lines in their own colours.
    EXPECT_EQ(ruler.pixelColor(ruler_->ColumnX(wrap), y), Colour(0x0000FF));
    EXPECT_EQ(ruler.pixelColor(ruler_->ColumnX(wrap) + 1, y), Colour(0x0000FF));
    EXPECT_EQ(ruler.pixelColor(ruler_->ColumnX(40), y), Colour(0xFF0000));
    EXPECT_EQ(ruler.pixelColor(ruler_->ColumnX(40) + 1, y), Colour(0xFF0000));
    // Column 20 carries no mark, so it serves as the ordinary tick to compare with.
    EXPECT_EQ(ruler.pixelColor(ruler_->ColumnX(20), y), QColor(Qt::black));
    // The caret box over column 4.
    const QPoint box(ruler_->ColumnX(4) + ruler_->ColumnWidth() / 2, ruler_->height() - 2);
    EXPECT_EQ(ruler.pixelColor(box), Colour(0x00FF00));

    window_->SetCaret(9, 0, true, false);
    QCoreApplication::processEvents();
    const QImage moved = ruler_->grab().toImage();
    EXPECT_EQ(ruler_->CaretColumn(), 9);
    // The cell the box left must show the ruler's background again.
    EXPECT_EQ(moved.pixelColor(box), Colour(0xF0F0F0));
    EXPECT_EQ(moved.pixelColor(ruler_->ColumnX(9) + ruler_->ColumnWidth() / 2, ruler_->height() - 2), Colour(0x00FF00));

    // Without automatic reformatting its mark is an ordinary tick.
    DoAutoWrapping = 0;
    // Grabbing paints the widget afresh, so the changed setting shows without any message to the
    // ruler.
    const QImage plain = ruler_->grab().toImage();
    EXPECT_EQ(plain.pixelColor(ruler_->ColumnX(40), y), QColor(Qt::black));
    EXPECT_FALSE(ruler_->ShowsAutoWrapMark());
}

// Each table row drags one mark with press, move and release, and expects the target column or,
// beyond the range, the nearest limit: the wrap mark dragged to 400 ends at kWrapMarkHighest.
TEST_F(RulerBarsTest, DraggingAMarkIsHeldToItsRangeAndReleasingOnItsOwnColumnChangesNothing)
{
    struct Drag {
        const char* name;
        bool wrapMark;
        int toColumn;
        int expected;
    };
    const Drag drags[] = {
        {"wrap mark far left", true, 2, kWrapMarkLowest},
        {"wrap mark far right", true, 400, kWrapMarkHighest},
        {"wrap mark inside", true, 60, 60},
        {"auto-wrap mark far left", false, 1, kAutoWrapMarkLowest},
        {"auto-wrap mark far right", false, 400, kAutoWrapMarkHighest},
        {"auto-wrap mark inside", false, 33, 33},
    };
    Open();
    const int y = ruler_->height() - 2;
    for (const Drag& drag : drags) {
        // Every drag starts from the same state, wrap at 72 and auto-wrap at 40, because the drag
        // before it has moved one of them.
        doc_->ReloadEditorSettings(72, true);
        AutoWrappingColCount = 40;
        const int from = drag.wrapMark ? 72 : 40;
        SendMouse(ruler_, QEvent::MouseButtonPress, QPoint(ruler_->ColumnX(from), y), Qt::LeftButton);
        ASSERT_TRUE(ruler_->Dragging()) << drag.name;
        // 1 stands for the wrap mark and 0 for the auto-wrap mark. After a release the value is 1
        // whichever mark was dragged, so only Dragging tells whether a drag is going on.
        EXPECT_EQ(ruler_->DraggedMark(), drag.wrapMark ? 1 : 0) << drag.name;
        // One pixel inside the target column, so the point does not lie on the boundary with the
        // column before it.
        const QPoint to(ruler_->ColumnX(drag.toColumn) + 1, y);
        SendMouse(ruler_, QEvent::MouseMove, to, Qt::LeftButton);
        SendMouse(ruler_, QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_FALSE(ruler_->Dragging()) << drag.name;
        EXPECT_EQ(ruler_->DraggedMark(), 1) << drag.name;
        // A drag may change only its own value; the other branch of each check makes sure the
        // second mark stayed put.
        if (drag.wrapMark) {
            EXPECT_EQ(int(doc_->Layout().wrapColumn), drag.expected) << drag.name;
            EXPECT_EQ(AutoWrappingColCount, 40) << drag.name;
        } else {
            EXPECT_EQ(AutoWrappingColCount, drag.expected) << drag.name;
            EXPECT_EQ(int(doc_->Layout().wrapColumn), 72) << drag.name;
        }
    }

    // A press beside the marks drags nothing.
    SendMouse(ruler_, QEvent::MouseButtonPress, QPoint(ruler_->ColumnX(20) + 3, y), Qt::LeftButton);
    EXPECT_FALSE(ruler_->Dragging());
    SendMouse(ruler_, QEvent::MouseButtonRelease, QPoint(ruler_->ColumnX(20) + 3, y), Qt::NoButton);

    // Released on its own column: the document keeps its settings and the view hears nothing.
    const std::uint32_t rows = doc_->RowCount();
    // The last table row left the wrap column at 72 already, so this reload does not alter the row
    // count taken above.
    doc_->ReloadEditorSettings(72, true);
    SendMouse(ruler_, QEvent::MouseButtonPress, QPoint(ruler_->ColumnX(72), y), Qt::LeftButton);
    SendMouse(ruler_, QEvent::MouseButtonRelease, QPoint(ruler_->ColumnX(72), y), Qt::NoButton);
    EXPECT_EQ(int(doc_->Layout().wrapColumn), 72);
    EXPECT_EQ(doc_->RowCount(), rows);
}

TEST_F(RulerBarsTest, TheWrapMarkDraggedNarrowWrapsTheTextAgain)
{
    Open(3);
    // At two columns a character the text is 200 columns wide: 3 rows when wrapped at 72, but 10
    // when wrapped at 20.
    SetText(*doc_, QString(100, u'あ') + u"\r\n"_s);
    window_->BindDocumentState(true);
    doc_->ReloadEditorSettings(72, true);
    const std::uint32_t rowsBefore = doc_->RowCount();
    const int y = ruler_->height() - 2;
    SendMouse(ruler_, QEvent::MouseButtonPress, QPoint(ruler_->ColumnX(72), y), Qt::LeftButton);
    // No move event comes between press and release, so the release position alone must set the
    // new column.
    SendMouse(ruler_, QEvent::MouseButtonRelease, QPoint(ruler_->ColumnX(20), y), Qt::NoButton);
    EXPECT_EQ(doc_->Layout().wrapColumn, 20u);
    EXPECT_GT(doc_->RowCount(), rowsBefore);
}

TEST_F(RulerBarsTest, PressingAndDraggingOnTheLineBarSelectsWholeRowsKeepingTheFirstRow)
{
    Open();
    // The reference colour, taken before anything is selected. Rows 0 to 8 all begin with one
    // digit and the same character, so this offset hits the same part of the same glyph in each of
    // them.
    const QColor unselected = window_->grab().toImage().pixelColor(window_->ColumnRowToPoint({1, 3}) + QPoint(2, 3));
    // SelectionEnd is the last selected unit, not one past it, so a selection that includes a
    // row's line break still reports that row.
    const auto selectedRows = [this] {
        return std::pair{window_->RowOfOffset(window_->SelectionStart()),
                         window_->RowOfOffset(window_->SelectionEnd())};
    };
    const int x = lineBar_->width() / 2;

    SendMouse(lineBar_, QEvent::MouseButtonPress, QPoint(x, RowMiddle(3)), Qt::LeftButton);
    ASSERT_TRUE(window_->SelectionActive());
    EXPECT_EQ(selectedRows(), std::pair(3u, 3u));
    // The row's line break is selected with it; the caret waits at the next row's start.
    EXPECT_EQ(window_->SelectionEnd() + 1, window_->RowStartOffset(4));
    EXPECT_EQ(window_->Caret().row, 4);
    EXPECT_EQ(window_->Caret().column, 0);
    EXPECT_TRUE(lineBar_->Dragging());
    EXPECT_TRUE(lineBar_->Timers().IsTimerRunning(kLineBarDragTimer));

    SendMouse(lineBar_, QEvent::MouseMove, QPoint(x, RowMiddle(5)), Qt::LeftButton);
    EXPECT_EQ(selectedRows(), std::pair(3u, 5u));
    // Dragged above the first row: that row stays selected.
    SendMouse(lineBar_, QEvent::MouseMove, QPoint(x, RowMiddle(1)), Qt::LeftButton);
    // The anchor row 3 becomes the lower end, and the caret moves to the start of the upper one.
    EXPECT_EQ(selectedRows(), std::pair(1u, 3u));
    EXPECT_EQ(window_->Caret().row, 1);
    SendMouse(lineBar_, QEvent::MouseButtonRelease, QPoint(x, RowMiddle(1)), Qt::NoButton);
    EXPECT_FALSE(lineBar_->Dragging());
    EXPECT_FALSE(lineBar_->Timers().IsTimerRunning(kLineBarDragTimer));

    QCoreApplication::processEvents();
    const QImage picture = window_->grab().toImage();
    const auto probe = [&](int row) { return picture.pixelColor(window_->ColumnRowToPoint({1, row}) + QPoint(2, 3)); };
    // Rows 1 and 3 are the ends of the selection, and rows 0 and 4 the first ones outside it.
    EXPECT_NE(probe(1), unselected);
    EXPECT_NE(probe(3), unselected);
    EXPECT_EQ(probe(0), unselected);
    EXPECT_EQ(probe(4), unselected);

    // A press without Shift starts again; with Shift it extends from the anchor.
    SendMouse(lineBar_, QEvent::MouseButtonPress, QPoint(x, RowMiddle(6)), Qt::LeftButton);
    SendMouse(lineBar_, QEvent::MouseButtonRelease, QPoint(x, RowMiddle(6)), Qt::NoButton);
    EXPECT_EQ(selectedRows(), std::pair(6u, 6u));
    // Row 6 was the last row pressed without Shift, so it is the anchor and the selection becomes
    // 6 to 8.
    SendMouse(lineBar_, QEvent::MouseButtonPress, QPoint(x, RowMiddle(8)), Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(lineBar_, QEvent::MouseButtonRelease, QPoint(x, RowMiddle(8)), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), std::pair(6u, 8u));
}

TEST_F(RulerBarsTest, TheDragTimerKeepsSelectingBelowTheBarSoTheEditorScrolls)
{
    FakeClock clock;
    // Far more rows than the window shows, so there is room to scroll.
    Open(120);
    const int x = lineBar_->width() / 2;
    SendMouse(lineBar_, QEvent::MouseButtonPress, QPoint(x, RowMiddle(2)), Qt::LeftButton);
    SendMouse(lineBar_, QEvent::MouseMove, QPoint(x, lineBar_->height() + 3 * lineBar_->RowHeight()), Qt::LeftButton);
    // Read after the move, so whatever changes from here on comes from the timer alone: the loop
    // sends no mouse events.
    const int topBefore = window_->TopRow();
    const std::uint32_t endBefore = window_->SelectionEnd();
    for (int tick = 0; tick < 5; ++tick) {
        // Each step advances the clock by one full interval, which makes the drag timer due before
        // the due timers are fired.
        clock.Advance(kLineBarDragMs);
        lineBar_->Timers().FireDueTimers();
    }
    EXPECT_GT(window_->TopRow(), topBefore);
    EXPECT_GT(window_->SelectionEnd(), endBefore);
    // The bar shows the editor's rows: the row at its top is the editor's top row.
    EXPECT_GE(lineBar_->CurrentRow(), window_->TopRow());
    SendMouse(lineBar_, QEvent::MouseButtonRelease, QPoint(x, RowMiddle(2)), Qt::NoButton);
}

}  // namespace
