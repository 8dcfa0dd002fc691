// The editing window's painting: what a repaint after a change shows equals a full repaint, a
// selection leaves no trace, and the cells of marked, header, tag-jump and caret rows, the marks,
// the end-of-text mark, the underline and a surrogate pair look as they should.

#include "editor/view/tesmo_ev_window.h"

#include "document_fixture.h"
#include "foundation/frame_settings.h"
#include "support/scoped_install.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 260;

QColor Rgb(EditorColour colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Records the regions the viewport is painted in, so a test can copy exactly those regions of a
// fresh rendering onto its own picture of the screen.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (recording && event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return QObject::eventFilter(watched, event);
    }
    bool recording = false;
    std::vector<QRegion> regions;
};

class EditorPaintingTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        neighbours_.settings.wrapColumn = 30;
        neighbours_.settings.tabWidth = 4;
        neighbours_.settings.options[OptionShowLineEndMarks] = 1;
        neighbours_.settings.options[OptionShowTabMarks] = 1;
        doc_ = CTesmoDoc::Create();
        ASSERT_TRUE(doc_);
    }

    // A window of a fixed size over the document's text, shown and focused, its first paint done.
    void Open(const QString& text)
    {
        SetText(*doc_, text);
        window_ = std::make_unique<CTesmoEV>(*doc_);
        window_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window_->resize(kWidth, kHeight);
        window_->show();
        window_->activateWindow();
        window_->setFocus();
        // The text was set on the document alone: lay it out before the window binds to it.
        window_->RelayoutAll();
        window_->BindDocumentState(true);
        window_->viewport()->installEventFilter(&recorder_);
        Settle();
        screen_ = Full();
    }

    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The window painted from scratch.
    QImage Full() const
    {
        QImage image(window_->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        window_->viewport()->render(&image);
        return image;
    }

    // Lets the window repaint what it asked for, and copies those regions, painted again, onto the
    // picture of the screen: what a real screen would now show.
    void Repaint()
    {
        recorder_.regions.clear();
        recorder_.recording = true;
        Settle();
        recorder_.recording = false;
        for (const QRegion& region : recorder_.regions)
            window_->viewport()->render(&screen_, region.boundingRect().topLeft(), region);
    }

    QRect Cell(int column, int row, int columns = 1) const
    {
        const QPoint at = window_->ColumnRowToPoint({column, row});
        return {at.x(), at.y(), columns * window_->CharWidth(), window_->RowHeight()};
    }

    // The pixel of the cell farthest from its background: the ink of a solid glyph.
    static QColor Ink(const QImage& image, const QRect& cell, QColor background)
    {
        QColor ink = background;
        int farthest = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const int distance = std::abs(pixel.red() - background.red())
                                     + std::abs(pixel.green() - background.green())
                                     + std::abs(pixel.blue() - background.blue());
                if (distance > farthest) {
                    farthest = distance;
                    ink = pixel;
                }
            }
        }
        return ink;
    }

    static int PixelsOf(const QImage& image, const QRect& area, QColor colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    }

    void AddLineMark(std::int32_t mark) { doc_->markedLines[doc_->markedLineCount++] = std::uint32_t(mark); }

    FakeNeighbours neighbours_;
    std::unique_ptr<CTesmoDoc> doc_;
    std::unique_ptr<CTesmoEV> window_;
    PaintRecorder recorder_;
    QImage screen_;
};

// ---- Repaints after changes

// The settings under which every decoration of a row is on: whatever changes must repaint them.
struct AllDecorations {
    ScopedSetting<int> eof{DispEofMark, 1};
    ScopedSetting<int> back{ColorCursorLineBack, 1};
    ScopedSetting<int> text{ColorCursorLineText, 1};
    ScopedSetting<int> underline{DrawUnderLine, 1};
    ScopedSetting<int> blanks{DisplayZenSpace, 1};
};

// Keywords whose colour an edit next to them changes: a typed letter makes "word" part of a longer
// word, a deleted one splits "keyword".
class RepaintKeywords : public EditorDisplaySource {
public:
    RepaintKeywords()
    {
        settings.keywords = {u"word"_s, u"見積書"_s};
        previous_ = SetEditorDisplaySource(this);
    }
    ~RepaintKeywords() override { SetEditorDisplaySource(previous_); }
    const EditorDisplaySettings& Display() const override { return settings; }
    EditorDisplaySettings settings;

private:
    EditorDisplaySource* previous_ = nullptr;
};

TEST_F(EditorPaintingTest, RepaintAfterEachEditEqualsAFullRepaint)
{
    const AllDecorations decorations;
    const RepaintKeywords keywords;
    const QStringList pieces{u"a"_s,     u"日本語"_s, u"\r\n"_s,
                             u"\t"_s,    u"𠮷"_s,     u"　"_s,
                             u"word "_s, u"。"_s,     u"Re: 見積書の件\r\n> 了解です\r\n"_s,
                             u"ｶﾀｶﾅ"_s,  u"x"_s,      u"https://example.jp/a "_s,
                             u"> "_s};
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        doc_->markedLineCount = 0;
        // More rows than the window shows: caret moves scroll it.
        Open(QString(u"件名: 打ち合わせ\r\n\r\n山田様\r\nいつもお世話になっております。\tTAB\r\n> 引用 quoted\r\n"_s)
                 .repeated(3));
        AddLineMark(-2);
        doc_->SetTagJumpPosition(std::int32_t(TextOf(*doc_).indexOf(u"\r\n> "_s)));
        window_->Redraw();
        Repaint();
        ASSERT_EQ(screen_, Full());
        QRandomGenerator random(seed);
        for (int step = 0; step < 80; ++step) {
            SCOPED_TRACE(step);
            const std::uint32_t len = doc_->TextLength();
            const int action = random.bounded(10);
            if (action < 5 || len == 0) {
                // Insertion at a character boundary.
                std::uint32_t at = random.bounded(len + 1);
                window_->StepBack(at);
                const QString piece = pieces[random.bounded(pieces.size())];
                window_->InsertText(at, reinterpret_cast<const char16_t*>(piece.utf16()), std::uint32_t(piece.size()),
                                    true, true);
            } else if (action < 8) {
                // Deletion of one or a few whole characters.
                std::uint32_t at = random.bounded(len);
                window_->StepBack(at);
                std::uint32_t end = at;
                for (int n = 1 + random.bounded(4); n > 0; --n)
                    window_->StepForward(end);
                window_->DeleteText(at, end - at, true, false, true);
            } else if (action == 8) {
                const int rows = int(doc_->RowCount());
                window_->SelectFromTo({random.bounded(8), random.bounded(rows + 1)},
                                      {random.bounded(30), random.bounded(rows + 1)});
                Repaint();
                ASSERT_EQ(screen_, Full());
                window_->CancelSelection(true);
            } else {
                const int rows = int(doc_->RowCount());
                window_->SetCaret(random.bounded(20), random.bounded(rows + 1), true, false);
            }
            Repaint();
            ASSERT_EQ(screen_, Full()) << TextOf(*doc_).toStdString();
        }
    }
}

TEST_F(EditorPaintingTest, SelectionMadeAndCancelledLeavesTheOriginalPicture)
{
    const AllDecorations decorations;
    Open(u"一行目 first line\r\n二行目\ttab\r\n三行目 𠮷 end\r\n"_s);
    AddLineMark(std::int32_t(TextOf(*doc_).indexOf(u"\r\n二"_s)));
    window_->Redraw();
    Repaint();
    const QImage original = Full();
    ASSERT_EQ(screen_, original);

    window_->SelectFromTo({2, 0}, {6, 2});
    Repaint();
    EXPECT_EQ(screen_, Full());
    EXPECT_NE(screen_, original);
    // Selected cells are inverted: the marked row's background shows its complement, the cells
    // before the selection keep theirs.
    EXPECT_EQ(screen_.pixelColor(Cell(0, 1).topLeft() + QPoint(1, 1)), QColor(0x66, 0x33, 0x33));
    EXPECT_EQ(screen_.pixelColor(Cell(3, 0).topLeft() + QPoint(1, 1)), QColor(Qt::black));
    EXPECT_EQ(screen_.pixelColor(Cell(1, 0).topLeft() + QPoint(1, 1)), QColor(Qt::white));

    window_->CancelSelection(true);
    Repaint();
    EXPECT_EQ(screen_, original);
    EXPECT_EQ(Full(), original);
}

// ---- Row colours

TEST_F(EditorPaintingTest, DecoratedRowsShowTheirColours)
{
    const EditorDisplaySettings& display = TheEditorDisplay();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int caretRow;
        EditorColour text;
        EditorColour background;
    };
    // Row 1 holds "■■" (a solid glyph shows its colour exactly); the caret stands on row 0 unless
    // the case puts it on row 1.
    const std::vector<Case> cases{
        {"plain", [] {}, 0, display.text, display.background},
        {"line mark, header colours off", [this] { AddLineMark(2); }, 0, 0x000000, 0xCCCC99},
        {"line mark, header colours on",
         [this] {
             EnHeaderColor = 1;
             HeaderTextColor = 0x0000C0;
             AddLineMark(2);
         },
         0, 0x0000C0, display.markedLineBackground},
        {"tag-jump line", [this] { doc_->SetTagJumpPosition(2); }, 0, display.text, display.tagJumpBackground},
        {"caret row, back colour", [] { ColorCursorLineBack = 1; }, 1, display.text, 0xFFFF80},
        {"caret row, text colour", [] { ColorCursorLineText = 1; }, 1, 0x0000C0, display.background},
        {"caret row, both", [] { ColorCursorLineBack = ColorCursorLineText = 1; }, 1, 0x0000C0, 0xFFFF80},
        {"caret row colours without the caret", [] { ColorCursorLineBack = ColorCursorLineText = 1; }, 0, display.text,
         display.background},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> header(EnHeaderColor), headerText(HeaderTextColor), back(ColorCursorLineBack, 0),
            text(ColorCursorLineText, 0);
        doc_->markedLineCount = 0;
        doc_->SetTagJumpPosition(-1);
        Open(u"ab\r\n■■\r\nend"_s);
        c.prepare();
        window_->SetCaret(0, c.caretRow, true, true);
        window_->Redraw();
        Repaint();
        const QImage picture = Full();
        const QColor background = Rgb(c.background);
        EXPECT_EQ(picture.pixelColor(Cell(0, 1).topLeft() + QPoint(4, 1)), background);
        // The row's colour runs on behind its text.
        EXPECT_EQ(picture.pixelColor(Cell(12, 1).topLeft() + QPoint(1, 1)), background);
        EXPECT_EQ(Ink(picture, Cell(2, 1, 2), background), Rgb(c.text));
        // The rows around keep the plain colours (the caret row aside).
        EXPECT_EQ(picture.pixelColor(Cell(12, 2).topLeft() + QPoint(1, 1)), Rgb(display.background));
    }
}

TEST_F(EditorPaintingTest, KeywordsAndMarkedStringsUnderRowDecorations)
{
    class SolidKeyword : public EditorDisplaySource {
    public:
        SolidKeyword() { settings.keywords = {u"■■"_s}; }
        const EditorDisplaySettings& Display() const override { return settings; }
        EditorDisplaySettings settings;
    } keyword;
    const ScopedInstall installedDisplay(SetEditorDisplaySource, &keyword);
    const EditorDisplaySettings& display = keyword.settings;
    const ScopedSetting<int> back(ColorCursorLineBack, 1), text(ColorCursorLineText, 1);
    // Row 1: a keyword on columns 0-3 and a marked "■" on columns 6-7.
    Open(u"ab\r\n■■ ■\r\nend"_s);
    MarkedString& marked = doc_->markedStrings[0];
    marked.position = 7;
    marked.length = 1;
    marked.text[0] = u'■';
    doc_->markedStringCount = 1;

    // On the caret row the keyword keeps its colour on the row's background; the marked string
    // keeps its own background and takes the row's text colour.
    window_->SetCaret(0, 1, true, true);
    window_->Redraw();
    Repaint();
    QImage picture = Full();
    const QColor rowBack = Rgb(EditorColour(CursorLineBackColor));
    EXPECT_EQ(picture.pixelColor(Cell(4, 1).topLeft() + QPoint(1, 1)), rowBack);
    // (The caret stands in column 0: the keyword's second glyph shows its colour.)
    EXPECT_EQ(Ink(picture, Cell(2, 1, 2), rowBack), Rgb(display.keyword));
    const QColor markedBack = Rgb(display.markedStringBackground);
    EXPECT_EQ(picture.pixelColor(Cell(6, 1).topLeft() + QPoint(1, 1)), markedBack);
    EXPECT_EQ(Ink(picture, Cell(6, 1, 2), markedBack), Rgb(EditorColour(CursorLineTextColor)));

    // A line-marked row shows black on the marked-line colour even where a keyword stands.
    doc_->markedLines[0] = 2;
    doc_->markedLineCount = 1;
    window_->SetCaret(0, 2, true, true);
    window_->Redraw();
    Repaint();
    picture = Full();
    const QColor lineBack = Rgb(0xCCCC99);
    EXPECT_EQ(picture.pixelColor(Cell(4, 1).topLeft() + QPoint(1, 1)), lineBack);
    EXPECT_EQ(Ink(picture, Cell(0, 1, 2), lineBack), Rgb(0x000000));
}

TEST_F(EditorPaintingTest, ColourCasesShowAtTheirCells)
{
    class Keywords : public EditorDisplaySource {
    public:
        Keywords() { settings.keywords = {u"HH"_s, u"■■"_s}; }
        const EditorDisplaySettings& Display() const override { return settings; }
        EditorDisplaySettings settings;
    } keywords;
    const ScopedInstall installedDisplay(SetEditorDisplaySource, &keywords);
    const EditorColour keyword = keywords.settings.keyword;
    const EditorColour link = keywords.settings.link;
    const EditorColour quote = EditorColour(ULCommentColor);
    const EditorColour marked = keywords.settings.markedStringBackground;
    struct Case {
        const char* name;
        QString line;  // the second row; the first is "ab" with the caret
        int priorToQuote;
        int column;
        int columns;
        EditorColour colour;
        bool shown;
    };
    const std::vector<Case> cases{
        {"whole-word keyword inside a longer word", u"xHHx HH"_s, 1, 1, 2, keyword, false},
        {"whole-word keyword standing alone", u"xHHx HH"_s, 1, 5, 2, keyword, true},
        {"Japanese keyword inside other text", u"x■■x"_s, 1, 1, 4, keyword, true},
        {"quote depth 2", u"> > ■"_s, 1, 4, 2, EditorColour(MultiRefColor1), true},
        {"quote depth 5", u"> > > > > ■"_s, 1, 10, 2, quote, true},
        {"quote mark behind 10 units", u"0123456789> ■"_s, 1, 12, 2, quote, true},
        {"quote mark behind 11 units", u"01234567890> ■"_s, 1, 13, 2, quote, false},
        {"URL in a quote, links first", u"> http://HH.jp/"_s, 1, 9, 2, link, true},
        {"URL in a quote, quotes first", u"> http://HH.jp/"_s, 0, 9, 2, quote, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedSetting<int> prior(PriorToULComment, c.priorToQuote);
        doc_ = CTesmoDoc::Create();
        Open(u"ab\r\n"_s + c.line);
        const int pixels = PixelsOf(Full(), Cell(c.column, 1, c.columns), Rgb(c.colour));
        if (c.shown)
            EXPECT_GE(pixels, 3);
        else
            EXPECT_EQ(pixels, 0);
    }

    // A marked string shows its background until its text is changed in place.
    doc_ = CTesmoDoc::Create();
    Open(u"ab\r\nx■y"_s);
    MarkedString& mark = doc_->markedStrings[0];
    mark.position = 5;
    mark.length = 1;
    mark.text[0] = u'■';
    doc_->markedStringCount = 1;
    window_->Redraw();
    EXPECT_GE(PixelsOf(Full(), Cell(1, 1, 2), Rgb(marked)), 3);
    doc_->Text().SetCharAt(5, u'□');
    window_->Redraw();
    EXPECT_EQ(PixelsOf(Full(), Cell(1, 1, 2), Rgb(marked)), 0);
}

TEST_F(EditorPaintingTest, HeaderRowsOfAMessageViewShowTheMarkedColours)
{
    doc_ = CTesmoDoc::Create(DocumentTemplate::MailWindow);
    ASSERT_TRUE(doc_);
    Open(u"From: 山田\r\nSubject: ■\r\n\r\n本文 ■\r\n"_s);
    window_->SetHeaderLineCount(2);
    window_->Redraw();
    Repaint();
    const QImage picture = Full();
    const QColor marked = Rgb(0xCCCC99);
    EXPECT_EQ(picture.pixelColor(Cell(15, 0).topLeft() + QPoint(1, 1)), marked);
    EXPECT_EQ(picture.pixelColor(Cell(15, 1).topLeft() + QPoint(1, 1)), marked);
    EXPECT_EQ(Ink(picture, Cell(9, 1, 2), marked), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(Cell(15, 2).topLeft() + QPoint(1, 1)), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(Cell(15, 3).topLeft() + QPoint(1, 1)), QColor(Qt::white));

    // A composition document has no header rows.
    doc_ = CTesmoDoc::Create();
    Open(u"From: 山田\r\nSubject: ■\r\n"_s);
    window_->SetHeaderLineCount(2);
    window_->Redraw();
    Repaint();
    EXPECT_EQ(Full().pixelColor(Cell(15, 0).topLeft() + QPoint(1, 1)), QColor(Qt::white));
}

// ---- Marks

TEST_F(EditorPaintingTest, EndOfTextMarkOnlyForAShortString)
{
    const ScopedSetting<int> colour(EofMarkColor, 0x808000);
    struct Case {
        const char* name;
        int on;
        QString mark;
        bool shown;
    };
    const Case cases[] = {
        {"[EOF]", 1, u"[EOF]"_s, true},
        {"ten units", 1, u"0123456789"_s, true},
        {"eleven units", 1, u"0123456789A"_s, false},
        {"empty", 1, QString(), false},
        {"switched off", 0, u"[EOF]"_s, false},
    };
    for (const Case& c : cases) {
        for (const QString& text : {u"本文"_s, u"本文\r\n"_s, QString()}) {
            SCOPED_TRACE(std::string(c.name) + " after \"" + text.toStdString() + "\"");
            const ScopedSetting<int> on(DispEofMark, c.on);
            const ScopedSetting<QString> mark(EofMarkStr, c.mark);
            Open(text);
            const TextCell end = text.isEmpty()         ? TextCell{0, 0}
                                 : text.endsWith(u'\n') ? TextCell{0, 1}
                                                        : TextCell{4, 0};
            const QImage picture = Full();
            const int inked = PixelsOf(picture, Cell(end.column, end.row, 5), Rgb(0x808000));
            if (c.shown)
                EXPECT_GT(inked, 10);
            else
                EXPECT_EQ(inked, 0);
        }
    }
}

TEST_F(EditorPaintingTest, MarksFollowTheirOptions)
{
    const EditorDisplaySettings& display = TheEditorDisplay();
    struct Case {
        const char* name;
        int option;     // the window option that shows it, or -1 for DisplayZenSpace
        TextCell cell;  // the marked cell in "a\tb　c\r\nd"
        EditorColour pen;
    };
    const Case cases[] = {
        {"line end", OptionShowLineEndMarks, {8, 0}, display.lineEndMark},
        {"tab", OptionShowTabMarks, {1, 0}, display.blankMark},
        {"full-width blank", -1, {5, 0}, display.blankMark},
    };
    for (const Case& c : cases) {
        for (const int on : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (on ? " on" : " off"));
            const ScopedSetting<int> blanks(DisplayZenSpace, c.option < 0 ? on : 1);
            neighbours_.settings.options[OptionShowLineEndMarks] = 1;
            neighbours_.settings.options[OptionShowTabMarks] = 1;
            if (c.option >= 0)
                neighbours_.settings.options[std::size_t(c.option)] = std::uint32_t(on);
            doc_ = CTesmoDoc::Create();
            Open(u"a\tb　c\r\nd"_s);
            const int pixels = PixelsOf(Full(), Cell(c.cell.column, c.cell.row, 2), Rgb(c.pen));
            if (on)
                EXPECT_GE(pixels, 6);
            else
                EXPECT_EQ(pixels, 0);
        }
    }
}

TEST_F(EditorPaintingTest, UnderlineFollowsTheCaretRow)
{
    const ScopedSetting<int> underline(DrawUnderLine, 1);
    const QColor colour = Rgb(TheEditorDisplay().underline);
    Open(u"一行目\r\n二行目\r\n"_s);
    const auto underlined = [&](int row) {
        const QRect cell = Cell(0, row, 20);
        return PixelsOf(screen_, QRect(cell.left(), cell.top(), cell.width(), cell.height()), colour);
    };
    // The caret, inverted over it, takes a few of its pixels.
    EXPECT_GE(underlined(0), 20 * window_->CharWidth() - 4);
    EXPECT_EQ(underlined(1), 0);
    window_->SetCaret(2, 1, true, true);
    Repaint();
    EXPECT_EQ(underlined(0), 0);
    EXPECT_GE(underlined(1), 20 * window_->CharWidth() - 4);
    EXPECT_EQ(screen_, Full());

    const ScopedSetting<int> off(DrawUnderLine, 0);
    window_->Redraw();
    Repaint();
    EXPECT_EQ(underlined(1), 0);
}

// ---- Glyphs on the grid

TEST_F(EditorPaintingTest, SurrogatePairIsOneGlyphOnTwoColumns)
{
    Open(u"a𠮷b"_s);
    const QImage picture = Full();
    // The same character drawn by the font on its own, at the cell's baseline.
    const QRect pair = Cell(1, 0, 2);
    QImage expected(pair.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
        font.setPixelSize(16);
        font.setStyleHint(QFont::TypeWriter);
        font.setKerning(false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, QFontMetrics(font).ascent()), u"𠮷"_s);
    }
    const QImage drawn = picture.copy(pair);
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < pair.height(); ++y) {
        for (int x = 0; x < pair.width(); ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            inked += b != QColor(Qt::white) ? 1 : 0;
            differing += std::abs(a.red() - b.red()) > 40 ? 1 : 0;
        }
    }
    ASSERT_GT(inked, 30);
    EXPECT_LE(differing, inked / 20);
    // The b behind it stands in column 3.
    EXPECT_NE(Ink(picture, Cell(3, 0), Qt::white), QColor(Qt::white));
    EXPECT_EQ(Ink(picture, Cell(5, 0, 3), Qt::white), QColor(Qt::white));
}

}  // namespace

namespace {

TEST_F(EditorPaintingTest, CaretIsPaintedWhileTheWindowHasFocus)
{
    Open(u"本文です\r\n"_s);
    const QRect caret = Cell(2, 0).adjusted(0, 0, 0, -window_->RowHeight() + window_->FontHeight());
    window_->SetCaret(2, 0, true, true);
    Repaint();
    ASSERT_TRUE(window_->hasFocus());
    // Inverted over the glyph's left edge: a column of pixels no glyph fills alone.
    EXPECT_GE(PixelsOf(screen_, QRect(caret.x(), caret.y(), 2, caret.height()), QColor(Qt::black)), caret.height());
    EXPECT_EQ(screen_, Full());

    window_->clearFocus();
    Repaint();
    EXPECT_EQ(screen_, Full());
    EXPECT_LT(PixelsOf(screen_, QRect(caret.x(), caret.y(), 2, caret.height()), QColor(Qt::black)), caret.height());
}

}  // namespace
