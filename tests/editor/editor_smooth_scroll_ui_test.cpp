// The editing window's smooth scrolling: the rows slide in steps of SmoothPixUnit pixels and end
// painted exactly as a full repaint paints them; the visible rows follow the horizontal bar; the
// window procedure's input-method entry.

#include "editor_input_fixture.h"

#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

// The smooth-scroll remainder at each paint of the viewport: one entry per painted step.
class ScrollRemainderRecorder : public QObject {
public:
    explicit ScrollRemainderRecorder(CTesmoEV& window) : m_window(window)
    {
        window.viewport()->installEventFilter(this);
    }
    ~ScrollRemainderRecorder() override { m_window.viewport()->removeEventFilter(this); }
    ScrollRemainderRecorder(const ScrollRemainderRecorder&) = delete;
    ScrollRemainderRecorder& operator=(const ScrollRemainderRecorder&) = delete;

    std::vector<int> remainders;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            remainders.push_back(m_window.SmoothScrollRemainder());
        return false;
    }

private:
    CTesmoEV& m_window;
};

class EditorSmoothScrollTest : public EditorInputTest {
protected:
    // A window on a message shown for reading (smooth scrolling applies to it).
    CTesmoEV& OpenForReading(const QString& text)
    {
        neighbours_.settings.wrapColumn = 80;
        neighbours_.settings.tabWidth = 4;
        window_.reset();
        doc_ = CTesmoDoc::Create(DocumentTemplate::MailWindow);
        EXPECT_TRUE(doc_);
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->SetInputNeighbours(&input_);
        window_->resize(640, 400);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->BindDocumentState(true);
        QApplication::processEvents();
        return *window_;
    }

    // What the screen shows of the viewport now, without painting anything.
    QImage OnScreen() const
    {
        QWidget* viewport = window_->viewport();
        const QPoint at = viewport->mapTo(window_.get(), QPoint(0, 0));
        return window_->screen()
            ->grabWindow(window_->winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage();
    }
    // The same after a full repaint from the window's state.
    QImage Repainted() const
    {
        window_->viewport()->repaint();
        return OnScreen();
    }

    const ScopedSetting<int> smooth_{SmoothScroll, 1};
    const ScopedSetting<int> unit_{SmoothPixUnit, 2};
};

TEST_F(EditorSmoothScrollTest, RowsSlideInStepsOfTheConfiguredPixels)
{
    struct Case {
        const char* name;
        int unit;
        int step;  // the pixels one step moves
    };
    const Case cases[] = {
        {"0 is out of range: 2", 0, 2},     {"1 pixel", 1, 1}, {"2 pixels", 2, 2}, {"100 pixels", 100, 100},
        {"101 is out of range: 2", 101, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmoothPixUnit = c.unit;
        OpenForReading(Lines(200));
        for (const int rows : {1, 3, -2}) {
            SCOPED_TRACE(rows);
            const int top = window_->TopRow() + rows;
            ScrollRemainderRecorder paints(*window_);
            window_->OnVScroll(ScrollThumbPosition, top);
            EXPECT_EQ(window_->TopRow(), top);
            EXPECT_EQ(window_->SmoothScrollRemainder(), 0);
            // The first paint shows the rows where they were; each step moves them by the unit
            // (the last by what is left) until they are in place.
            const int pixels = rows * window_->RowHeight();
            ASSERT_FALSE(paints.remainders.empty());
            EXPECT_EQ(paints.remainders.front(), pixels);
            EXPECT_EQ(paints.remainders.back(), 0);
            EXPECT_EQ(int(paints.remainders.size()) - 1, (std::abs(pixels) + c.step - 1) / c.step);
            for (std::size_t i = 1; i < paints.remainders.size(); ++i) {
                const int moved = paints.remainders[i - 1] - paints.remainders[i];
                EXPECT_EQ(moved, rows > 0 ? std::min(c.step, paints.remainders[i - 1])
                                          : -std::min(c.step, -paints.remainders[i - 1]));
            }
        }
    }
}

TEST_F(EditorSmoothScrollTest, AfterTheStepsTheScreenShowsTheNewTopRowExactly)
{
    // A selection across rows and the caret slide with the text; a thin unit makes many steps.
    for (const int unit : {1, 3, 7}) {
        SCOPED_TRACE(unit);
        SmoothPixUnit = unit;
        OpenForReading(Lines(200));
        window_->setFocus();
        CaretTo(window_->RowStartOffset(4) + 1);
        window_->SelectFromTo({1, 2}, {2, 5});
        QApplication::processEvents();
        for (const int code : {ScrollLineDown, ScrollLineDown, ScrollLineUp}) {
            window_->OnVScroll(code, 0);
            const QImage slid = OnScreen();
            EXPECT_TRUE(slid == Repainted()) << "code " << code << " top " << window_->TopRow();
        }
        const int top = window_->TopRow();
        window_->OnVScroll(ScrollThumbPosition, top + window_->VisibleRows() - 1);
        EXPECT_EQ(window_->TopRow(), top + window_->VisibleRows() - 1);
        const QImage slid = OnScreen();
        EXPECT_TRUE(slid == Repainted());
        window_->OnVScroll(ScrollThumbPosition, top);
        const QImage back = OnScreen();
        EXPECT_TRUE(back == Repainted());
    }
}

TEST_F(EditorSmoothScrollTest, CompositionsAndWholePagesScrollAtOnce)
{
    // A composition document: no steps, the window is painted later in one go.
    Open(Lines(200));
    {
        ScrollRemainderRecorder paints(*window_);
        window_->OnVScroll(ScrollLineDown, 0);
        EXPECT_EQ(window_->TopRow(), 1);
        EXPECT_TRUE(paints.remainders.empty());
        QApplication::processEvents();
        EXPECT_FALSE(paints.remainders.empty());
        EXPECT_EQ(std::count(paints.remainders.begin(), paints.remainders.end(), 0), std::ssize(paints.remainders));
    }

    // Smooth scrolling off: the same for a message shown for reading.
    SmoothScroll = 0;
    OpenForReading(Lines(200));
    {
        ScrollRemainderRecorder paints(*window_);
        window_->OnVScroll(ScrollLineDown, 0);
        EXPECT_EQ(window_->TopRow(), 1);
        EXPECT_TRUE(paints.remainders.empty());
    }

    // A page (the whole visible height) invalidates the window instead of sliding.
    SmoothScroll = 1;
    OpenForReading(Lines(200));
    ScrollRemainderRecorder paints(*window_);
    window_->OnVScroll(ScrollPageDown, 0);
    EXPECT_EQ(window_->TopRow(), window_->VisibleRows());
    EXPECT_TRUE(paints.remainders.empty());
    const QImage before = OnScreen();
    QApplication::processEvents();
    ASSERT_FALSE(paints.remainders.empty());
    EXPECT_EQ(paints.remainders.back(), 0);
    EXPECT_FALSE(before == OnScreen());
    EXPECT_TRUE(OnScreen() == Repainted());
}

TEST_F(EditorSmoothScrollTest, VisibleRowsFollowTheHorizontalBar)
{
    const auto countedRows
        = [this] { return (window_->viewport()->height() - window_->TextOrigin().y()) / window_->RowHeight(); };
    // Wrap column 80: the rows are 83 columns wide at most.
    Open(Lines(3));
    const int wide = window_->CharWidth() * 100 + 40;
    const int narrow = window_->CharWidth() * 40 + 40;
    window_->resize(wide, 400);
    ASSERT_EQ(window_->HorizontalScrollMax(), 0);
    EXPECT_FALSE(window_->horizontalScrollBar()->isVisible());
    const int fullHeight = window_->viewport()->height();
    EXPECT_EQ(window_->VisibleRows(), countedRows());

    // Narrower than the rows: the horizontal bar comes, the text area loses its height and the
    // rows are counted again at once.
    window_->resize(narrow, 400);
    EXPECT_GT(window_->HorizontalScrollMax(), 0);
    EXPECT_TRUE(window_->horizontalScrollBar()->isVisible());
    EXPECT_LT(window_->viewport()->height(), fullHeight);
    EXPECT_EQ(window_->VisibleRows(), countedRows());

    window_->resize(wide, 400);
    EXPECT_FALSE(window_->horizontalScrollBar()->isVisible());
    EXPECT_EQ(window_->viewport()->height(), fullHeight);
    EXPECT_EQ(window_->VisibleRows(), countedRows());

    // The vertical bar stays whether or not the rows fit, so the text keeps its width.
    const int columns = window_->VisibleColumns();
    EXPECT_FALSE(window_->VerticalBarShown());
    SetText(*doc_, Lines(200));
    window_->BindDocumentState(true);
    EXPECT_TRUE(window_->VerticalBarShown());
    EXPECT_EQ(window_->VisibleColumns(), columns);
}

TEST_F(EditorSmoothScrollTest, WindowProcTypesTheInputMethodResult)
{
    struct Case {
        const char* name;
        int charBase;
        QString preedit;
        QString commit;
        QString text;
    };
    const Case cases[] = {
        {"a result is typed", 0, {}, u"日本"_s, u"前日本"_s},
        {"as typed characters", 1, {}, u"日本"_s, u"前日本"_s},
        {"text being composed types nothing", 0, u"にほ"_s, {}, u"前"_s},
        {"nor as characters", 1, u"にほ"_s, {}, u"前"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharBaseFromIme = c.charBase;
        Open(u"前"_s);
        CaretTo(1);
        QInputMethodEvent event(c.preedit, {});
        event.setCommitString(c.commit);
        EXPECT_TRUE(window_->WindowProc(&event));
        EXPECT_TRUE(event.isAccepted());
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(UndoCount(), c.commit.isEmpty() ? 0 : 1);
    }
    // Every other event goes to the window as usual.
    Open(u"前"_s);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    EXPECT_TRUE(window_->WindowProc(&key));
    EXPECT_EQ(Text(), u"a前"_s);
}

}  // namespace
