// Measuring a variable-pitch font: pixel x of offsets and columns against Qt's own measurement of
// the row's text, the way back from a pixel to a column, sideways scrolling within its range, the
// caret's shapes and the window's small services (arrow targets, view state, wrap column).

#include "editor_input_fixture.h"

#include "support/screenshot_support.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// The Japanese face with proportional Latin letters and full-width kana and kanji.
class ProportionalHost : public EditorViewHost {
public:
    QFont ViewFont() const override
    {
        QFont font(QStringLiteral("Noto Sans CJK JP"));
        font.setPixelSize(16);
        return font;
    }
};

class EditorMeasurementTest : public EditorInputTest {
protected:
    CTesmoEV& OpenProportional(const QString& text)
    {
        CTesmoEV& window = Open(text, &host_);
        if (!window.IsVariablePitch())
            ADD_FAILURE() << "the proportional face is not installed (fonts-noto-cjk)";
        return window;
    }
    QFont WindowFont() const
    {
        QFont font = host_.ViewFont();
        font.setKerning(false);
        return font;
    }
    ProportionalHost host_;
    const ScopedSetting<int> boxCaret_{BoxCaret, 0};
    const ScopedSetting<int> autoWrap_{DoAutoWrapping, 0};
};

TEST_F(EditorMeasurementTest, OffsetsMeasureAsQtMeasuresTheRowText)
{
    const QString row = u"Will 日本語の iii WWW、テスト。mmm"_s;
    CTesmoEV& window = OpenProportional(row + u"\r\n2行目\r\n"_s);
    ASSERT_TRUE(window.IsVariablePitch());
    const QFontMetricsF metrics(WindowFont());
    for (int k = 0; k <= row.size(); ++k) {
        SCOPED_TRACE(k);
        const qreal expected = metrics.horizontalAdvance(row.left(k));
        // Glyph by glyph without kerning: each unit rounds the sum once, so the two agree within a pixel.
        EXPECT_LE(std::abs(window.XOfOffsetVariable(std::uint32_t(k), 0) - expected), 1.0);
    }
    // Narrow and wide Latin letters do not share one cell width.
    EXPECT_LT(window.PixelWidthOfCharsVariable(12, 3), window.PixelWidthOfCharsVariable(16, 3));
    // The second row starts at 0 again.
    EXPECT_EQ(window.XOfOffsetVariable(std::uint32_t(row.size()) + 2, 0), 0);
    // The rows as drawn: each glyph where the measurement puts it, the caret after "Will".
    CaretTo(4);
    Shoot(&window, u"editor_proportional_font"_s);
}

TEST_F(EditorMeasurementTest, ColumnsAndPixelsConvertBothWays)
{
    const QString row = u"ab 漢字 iWi かな xyz"_s;
    CTesmoEV& window = OpenProportional(row + u"\r\n"_s);
    ASSERT_TRUE(window.IsVariablePitch());
    int column = 0;
    for (int k = 0; k < row.size(); ++k) {
        SCOPED_TRACE(k);
        const int x = window.XOfColumnVariable(column, 0);
        EXPECT_EQ(window.XOfOffsetVariable(std::uint32_t(k), 0), x);
        EXPECT_EQ(window.ColumnFromXVariable(x, 0), column) << "the unit's left edge";
        const int advance = int(std::lround(window.GetCharAdvance(std::uint32_t(k))));
        if (advance > 2) {
            EXPECT_EQ(window.ColumnFromXVariable(x + advance / 2, 0), column) << "inside the unit";
        }
        column += window.ColumnsOfRange(std::uint32_t(k), std::uint32_t(k) + 1);
    }
    // Left of the first character, and past the text's rows.
    EXPECT_EQ(window.ColumnFromXVariable(-5, 0), 0);
    EXPECT_EQ(window.ColumnFromXVariable(0, 0), 0);
    EXPECT_EQ(window.XOfColumnVariable(7, 5), 7 * window.CharWidth());
    // A click left of the text area lands on column 0; the cell's point gives the cell back.
    const TextCell leftOfText = window.PointToColumnRow(QPoint(0, window.TextOrigin().y() + 1));
    EXPECT_EQ(leftOfText.column, 0);
    const TextCell kanji{3, 0};
    const QPoint at = window.ColumnRowToPoint(kanji);
    const TextCell back = window.PointToColumnRow(at + QPoint(1, 1));
    EXPECT_EQ(back.column, kanji.column);
    EXPECT_EQ(back.row, kanji.row);
}

TEST_F(EditorMeasurementTest, TabsAndLineBreaksAdvanceByCells)
{
    CTesmoEV& window = OpenProportional(u"a\tb\r\nc"_s);
    const int cw = window.CharWidth();
    // The TAB at column 1 reaches the stop at 4 (tab width 4); a CR takes two cells, or one at the end.
    EXPECT_EQ(std::lround(window.GetCharAdvance(1)), 3 * cw);
    EXPECT_EQ(std::lround(window.GetCharAdvance(3)), 2 * cw);
    EXPECT_EQ(std::lround(window.GetCharAdvance(99)), cw) << "outside the text";
    EXPECT_EQ(window.CharAtOrBlank(0), u'a');
    EXPECT_EQ(window.CharAtOrBlank(99), u' ');
    // Every unit counts by its own width: a CR two, the LF behind it one more.
    EXPECT_EQ(window.ColumnsOfRange(0, 6), 1 + 1 + 1 + 2 + 1 + 1);
}

TEST_F(EditorMeasurementTest, SidewaysScrollStaysInItsRange)
{
    QString longRow;
    for (int i = 0; i < 40; ++i)
        longRow += u"WWW 日本 "_s;
    neighbours_.settings.wrapColumn = 250;
    CTesmoEV& window = OpenProportional(longRow + u"\r\n"_s);
    ASSERT_GT(window.HorizontalScrollMax(), 0);
    const int max = window.HorizontalScrollMax();
    for (int i = 0; i < 100; ++i)
        window.OnHScrollVariable(ScrollLineDown, 0);
    EXPECT_EQ(window.HorizontalScroll(), max);
    window.OnHScrollVariable(ScrollThumbTrack, max + 500);
    EXPECT_EQ(window.HorizontalScroll(), max);
    window.OnHScrollVariable(ScrollThumbPosition, -3);
    EXPECT_EQ(window.HorizontalScroll(), 0);
    window.OnHScrollVariable(ScrollPageDown, 0);
    EXPECT_EQ(window.HorizontalScroll(), std::min(max, window.VisibleColumns()));
    window.OnHScrollVariable(ScrollTop, 0);
    EXPECT_EQ(window.HorizontalScroll(), 0);

    // A shown cell needs nothing; one right of the view at least the margin; one left of it
    // goes back with the margin, never before column 0.
    EXPECT_EQ(window.HScrollDeltaVariable(2, 0), 0);
    const int farRight = window.HScrollDeltaVariable(200, 0);
    EXPECT_GE(farRight, kHScrollMarginColumns);
    const int x = window.XOfColumnVariable(200, 0);
    const int visible = window.viewport()->width() - window.TextOrigin().x();
    EXPECT_EQ(farRight, std::max(x + 2 * window.CharWidth() - visible, kHScrollMarginColumns * window.CharWidth())
                            / window.CharWidth());
    window.OnHScrollVariable(ScrollThumbPosition, 50);
    const int back = window.HScrollDeltaVariable(10, 0);
    EXPECT_LT(back, 0);
    EXPECT_GE(back, -50);
    EXPECT_EQ(window.HScrollDeltaVariable(0, 0), -50) << "back to the start, no further";
}

TEST_F(EditorMeasurementTest, TheCaretTakesTheShapeOfTheMode)
{
    CTesmoEV& window = Open(u"ab漢字\r\n"_s);
    const TEXTMETRICW& tm = window.TextMetrics();
    struct Case {
        const char* name;
        int box;
        bool overwrite;
        bool drop;
        std::uint32_t caretAt;
        QRect shape;
    };
    const Case cases[] = {
        {"a bar without the block caret", 0, false, false, 0, QRect(0, 0, 2, window.FontHeight())},
        {"the lower half of the cell", 1, false, false, 0,
         QRect(0, tm.tmHeight / 2, tm.tmAveCharWidth, tm.tmHeight - tm.tmHeight / 2)},
        {"the whole cell in overwrite mode", 1, true, false, 0, QRect(0, 0, tm.tmAveCharWidth, tm.tmHeight)},
        {"twice as wide over a full-width character", 1, true, false, 2,
         QRect(0, 0, 2 * tm.tmAveCharWidth, tm.tmHeight)},
        {"the drop point during a drag", 1, false, true, 0, QRect(0, 0, 2, tm.tmHeight)},
    };
    const ScopedSetting<int> dragEdit(EnableDragDropEdit, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> box(BoxCaret, c.box);
        const ScopedSetting<bool> overwrite(EditorOverwriteMode, c.overwrite);
        window.SetDropCaret(c.drop);
        CaretTo(c.caretAt);
        EXPECT_EQ(window.CreateEditorCaret(), c.shape);
    }
    window.SetDropCaret(false);
}

TEST_F(EditorMeasurementTest, ArrowKeysWithASelectionGoToItsEnds)
{
    CTesmoEV& window = Open(u"first line\r\nsecond line\r\nthird line\r\n"_s);
    // "line\r\nsec" selected: offsets 6..14. Up from the first row stays on it.
    struct Case {
        int key;
        TextCell expected;
    };
    const Case cases[] = {{KeyLeft, {6, 0}}, {KeyRight, {3, 1}}, {KeyUp, {6, 0}}, {KeyDown, {3, 2}}};
    for (const Case& c : cases) {
        TextCell target;
        window.GetArrowTarget(c.key, false, 6, 14, target);
        EXPECT_EQ(target.column, c.expected.column) << c.key;
        EXPECT_EQ(target.row, c.expected.row) << c.key;
    }
    CaretTo(2);
    TextCell other;
    window.GetArrowTarget(KeyHome, false, 6, 14, other);
    EXPECT_EQ(other.column, 2);
}

TEST_F(EditorMeasurementTest, TheViewStateComesBack)
{
    CTesmoEV& window = Open(Lines(200));
    window.ScrollVertically(ScrollThumbPosition, 60);
    window.SelectRange(window.OffsetFromColumnRow(0, 62, nullptr, false),
                       window.OffsetFromColumnRow(2, 63, nullptr, false));
    const CTesmoEV::ViewState saved = window.SaveViewState();
    EXPECT_EQ(saved[0], 60);
    EXPECT_EQ(saved[4], 1);
    EXPECT_EQ(saved[5], 0);
    bool box = true;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    EXPECT_EQ(window.GetSelectionRange(box, start, end), 1);
    EXPECT_FALSE(box);
    EXPECT_EQ(std::int64_t(start), saved[6]);
    EXPECT_EQ(std::int64_t(end), saved[7]);
    EXPECT_EQ(SelectedText(), u"行62\r\n行"_s);

    window.CancelSelection(true);
    window.CaretToTextStart();
    EXPECT_EQ(window.TopRow(), 0);
    window.RestoreViewState(saved);
    EXPECT_EQ(window.TopRow(), 60);
    ASSERT_TRUE(window.SelectionActive());
    EXPECT_EQ(window.SelectionStart(), start);
    EXPECT_EQ(window.SelectionEnd(), end);
    EXPECT_EQ(SmoothScroll, 0);

    // A top row the text no longer has leaves the view as it is.
    CTesmoEV::ViewState gone = saved;
    gone[0] = 5000;
    gone[4] = 0;
    window.CaretToTextEnd();
    const int top = window.TopRow();
    window.RestoreViewState(gone);
    EXPECT_EQ(window.TopRow(), top);
}

TEST_F(EditorMeasurementTest, MarkedStringsAreVisitedAndSelectedToTheirRowsEnd)
{
    CTesmoEV& window = Open(u"one two\r\nthree two\r\nfour\r\n"_s);
    CTesmoDoc& doc = *doc_;
    EXPECT_EQ(window.GoToNextMarkedString(false), 0) << "none marked";
    doc.markedStringCount = 2;
    doc.markedStrings[0].position = 4;  // "two" of the first line
    doc.markedStrings[0].length = 3;
    doc.markedStrings[1].position = 15;  // "two\r\nfour": cut at its row's end
    doc.markedStrings[1].length = 9;
    CaretTo(0);
    ASSERT_EQ(window.GoToNextMarkedString(false), 1);
    EXPECT_EQ(SelectedText(), u"two"_s);
    ASSERT_EQ(window.GoToNextMarkedString(false), 1);
    EXPECT_EQ(SelectedText(), u"two\r"_s) << "to the row's CR, which takes its LF along";
    EXPECT_EQ(window.Caret().row, 1);
    // Behind the last one: with the no-wrap flag nothing, else the first again.
    EXPECT_EQ(window.GoToNextMarkedString(true), 0);
    ASSERT_EQ(window.GoToNextMarkedString(false), 1);
    EXPECT_EQ(window.SelectionStart(), 4u);
    EXPECT_EQ(window.GoToPreviousMarkedString(true), 0);
    ASSERT_EQ(window.GoToPreviousMarkedString(false), 1);
    EXPECT_EQ(window.SelectionStart(), 15u);

    const char16_t latin[] = u"caf\u00e9";
    const char16_t japanese[] = u"caf\u00e9 \u65e5";
    EXPECT_FALSE(ContainsNonLatin1(latin, 4));
    EXPECT_TRUE(ContainsNonLatin1(japanese, 6));
}

TEST_F(EditorMeasurementTest, TheInputMethodIsKeptOutOfReadOnlyDisplayOnly)
{
    CTesmoEV& window = Open(u"本文\r\n"_s);
    window.setFocus();
    EXPECT_TRUE(window.inputMethodQuery(Qt::ImEnabled).toBool()) << "a composition takes typed Japanese";
    window.DisableIme();
    EXPECT_FALSE(window.inputMethodQuery(Qt::ImEnabled).toBool());
    // A message switched to edit mode gets it back, with the composition window at the caret.
    window.RestoreIme();
    EXPECT_TRUE(window.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(window.inputMethodQuery(Qt::ImCursorRectangle).toRectF().isValid());
}

TEST_F(EditorMeasurementTest, TheEffectiveWrapColumn)
{
    CTesmoEV& window = Open(u"x"_s);
    EXPECT_EQ(window.GetWrapColumn(), 80);
    const ScopedSetting<int> autoWrap(DoAutoWrapping, 1);
    const ScopedSetting<int> columns(AutoWrappingColCount, 64);
    EXPECT_EQ(window.GetWrapColumn(), 64);
    const ScopedSetting<int> wide(AutoWrappingColCount, 200);
    EXPECT_EQ(window.GetWrapColumn(), 76);
}

}  // namespace
