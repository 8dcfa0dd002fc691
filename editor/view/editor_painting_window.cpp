// The editing window's painting: rows of coloured cells with their marks and decorations, the
// selection, the end-of-text mark, the caret-row underline and the caret, all in paintEvent.
//
// Every paint draws its rows from the window's state alone: row backgrounds first, then the runs
// of the text over them, the end-of-text mark, the underline, the selection (inverted) and the
// caret. Outside paintEvent the drawing operations only ask for a repaint of what they cover, so
// the picture after any sequence of changes equals a full repaint.

#include "editor/view/tesmo_ev_window.h"

#include "foundation/char_classes.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPaintEvent>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <array>
#include <climits>
#include <memory>

namespace {

// The most units one glyph run draws.
constexpr std::uint32_t kRunLimit = 250;
// Units behind a drawn range that its colours are looked for in: as far as a URL is looked for
// around an offset.
constexpr std::uint32_t kColourContext = 250;
// Line-marked and header rows without the header colours: black text on this.
constexpr EditorColour kMarkedRowBackground = 0xCCCC99;
constexpr EditorColour kBlack = 0x000000;
// The end-of-text mark is shown only when its string has 1 to this many units.
constexpr qsizetype kEofMarkLongest = 10;
// Arrows of the line-end and tab marks: the longest shaft, and the head strokes' reach.
constexpr int kArrowLongest = 8;
constexpr int kArrowHead = 3;

QColor ToColor(EditorColour colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The process-wide cell records of the range being painted, allocated once.
std::span<CellAttribute> RecordBuffer()
{
    static const std::unique_ptr<CellAttribute[]> records(new CellAttribute[CellAttributeCapacity]);
    return {records.get(), CellAttributeCapacity};
}

// The view font's glyph table and ascent, taken again only when the font changes.
struct GlyphSource {
    QFont font;
    QRawFont raw;
    int ascent = 0;
    bool valid = false;
};

const GlyphSource& GlyphsOf(const QFont& font)
{
    static GlyphSource source;
    if (!source.valid || source.font != font) {
        source.font = font;
        source.raw = QRawFont::fromFont(font);
        source.ascent = QFontMetrics(font).ascent();
        source.valid = true;
    }
    return source;
}

bool IsPair(const char16_t* units, int at, int n)
{
    return QChar::isHighSurrogate(units[at]) && at + 1 < n && QChar::isLowSurrogate(units[at + 1]);
}

// Draws n units with their glyphs at x, x + advances[0], ...: one glyph run for the glyphs the view
// font has; a character it lacks is drawn on its own with the painter's font fallback. A surrogate
// pair is one glyph at its first unit's place.
void DrawUnits(QPainter& painter, const GlyphSource& glyphs, const char16_t* units, int n, const int* advances, int x,
               int baseline)
{
    static QGlyphRun run;
    std::array<quint32, kRunLimit> indexes;
    std::array<QPointF, kRunLimit> positions;
    int count = 0;
    int pen = x;
    for (int k = 0; k < n && count < int(kRunLimit); ++k) {
        const int size = IsPair(units, k, n) ? 2 : 1;
        quint32 glyph = 0;
        int glyphCount = 1;
        const auto* chars = reinterpret_cast<const QChar*>(units + k);
        if (glyphs.raw.isValid())
            glyphs.raw.glyphIndexesForChars(chars, size, &glyph, &glyphCount);
        if (glyphCount == 1 && glyph != 0) {
            indexes[std::size_t(count)] = glyph;
            positions[std::size_t(count)] = QPointF(pen, baseline);
            ++count;
        } else if (units[k] != UnitBlank) {
            painter.drawText(QPoint(pen, baseline), QString(chars, size));
        }
        pen += advances[k] + (size == 2 ? advances[k + 1] : 0);
        k += size - 1;
    }
    if (count == 0)
        return;
    run.setRawFont(glyphs.raw);
    run.setRawData(indexes.data(), positions.data(), count);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

// A line from `from` to `to` (one axis) with two head strokes back from its end.
void DrawArrow(QPainter& painter, QPoint from, QPoint to)
{
    painter.drawLine(from, to);
    const QPoint along(to.x() > from.x() ? kArrowHead : 0, to.y() > from.y() ? kArrowHead : 0);
    const QPoint side(along.y(), along.x());
    painter.drawLine(to, to - along + side);
    painter.drawLine(to, to - along - side);
}

int EofMarkLength()
{
    const qsizetype n = EofMarkStr.size();
    return DispEofMark != 0 && n >= 1 && n <= kEofMarkLongest ? int(n) : 0;
}

bool IsQuoteColour(std::uint32_t colour)
{
    const std::array<QuoteMarkSetting, 5> quotes = QuoteMarkSettings();
    return std::any_of(quotes.begin(), quotes.end(), [colour](const QuoteMarkSetting& quote) {
        return !quote.mark->isEmpty() && std::uint32_t(quote.colour) == colour;
    });
}

struct CellColours {
    EditorColour text = 0;
    EditorColour background = 0;
    bool ownBackground = false;
};

// The colours a cell is painted in: its own colour, then the row's decorations over it.
CellColours ColoursOf(std::uint32_t cell, bool marked, bool tagJump, bool caretRow)
{
    const EditorDisplaySettings& display = TheEditorDisplay();
    CellColours out{display.text, display.background, false};
    const bool background = (cell & CellBackgroundBit) != 0;
    if (background) {
        out.background = cell & ~CellBackgroundBit;
        out.ownBackground = true;
    } else if (cell != 0) {
        out.text = cell;
    }
    if (marked) {
        out.text = EnHeaderColor != 0 ? EditorColour(HeaderTextColor) : kBlack;
        if (!background)
            out.background = EnHeaderColor != 0 ? display.markedLineBackground : kMarkedRowBackground;
    }
    if (tagJump) {
        out.text = display.text;
        out.background = display.tagJumpBackground;
    }
    if (caretRow) {
        // Keyword, link and nested-quote colours stay readable on the caret row's background.
        if (ColorCursorLineText != 0 && (cell == 0 || background || IsQuoteColour(cell)))
            out.text = EditorColour(CursorLineTextColor);
        if (ColorCursorLineBack != 0 && !background)
            out.background = EditorColour(CursorLineBackColor);
    }
    return out;
}

}  // namespace

// ---- Rows and their looks

std::uint32_t CTesmoEV::LastUnitOfRow(std::uint32_t row) const
{
    const CTesmoDoc& doc = Document();
    if (row + 1 < doc.RowCount())
        return doc.RowStarts()[row + 1] - 1;
    return doc.TextLength() == 0 ? 0 : doc.TextLength() - 1;
}

int CTesmoEV::LastPaintedRow() const
{
    const int height = viewport()->height() - m_originY - m_smoothRemainder;
    return m_topRow + std::max(0, (height + m_rowHeight - 1) / m_rowHeight - 1);
}

int CTesmoEV::FirstPaintedRow() const
{
    if (m_smoothRemainder <= 0)
        return m_topRow;
    return std::max(0, m_topRow - (m_smoothRemainder + m_rowHeight - 1) / m_rowHeight);
}

int CTesmoEV::DrawnRight() const
{
    const int right = (MaxColumn() - m_hScroll + 2 + EofMarkLength()) * m_charWidth + m_originX;
    // Measured glyphs may run wider than the cells: the rows are coloured to the window's edge.
    return IsVariablePitch() ? std::max(right, viewport()->width()) : right;
}

std::int64_t CTesmoEV::LineMarkOfRow(std::uint32_t row) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t count = doc.RowCount();
    if (count == 0)
        return kFirstLineMark;
    if (row >= count) {
        const std::int32_t last = doc.LastCharPosition();
        if (last >= 0 && doc.Text().CharAt(std::uint32_t(last)) == UnitCr)
            return last;
        row = count - 1;
    }
    const std::uint16_t* flags = doc.RowFlags();
    while (row > 0 && flags[row] == 0)
        --row;
    return row == 0 ? kFirstLineMark : std::int64_t(doc.RowStarts()[row]) - 2;
}

bool CTesmoEV::IsRowLineMarked(std::uint32_t row) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t count = std::min<std::uint32_t>(doc.markedLineCount, MarkedLineCapacity);
    if (count == 0)
        return false;
    const std::int64_t mark = LineMarkOfRow(row);
    return std::any_of(doc.markedLines.begin(), doc.markedLines.begin() + count,
                       [mark](std::uint32_t stored) { return std::int32_t(stored) == mark; });
}

bool CTesmoEV::IsTagJumpRow(std::uint32_t row) const
{
    const std::int32_t line = Document().TagJumpPosition();
    return line != kNoTagJump && LineMarkOfRow(row) == line;
}

CTesmoEV::PaintRowLook CTesmoEV::LookOfRow(std::uint32_t row, std::uint32_t headerLimit, bool currentRow) const
{
    PaintRowLook look;
    // The empty row behind a final line break shows only the caret row's colours.
    if (row < Document().RowCount()) {
        look.marked = row < headerLimit || IsRowLineMarked(row);
        look.tagJump = IsTagJumpRow(row);
    }
    look.caretRow = currentRow && int(row) == m_caret.row && !SelectionActive()
                    && (ColorCursorLineBack != 0 || ColorCursorLineText != 0);
    return look;
}

void CTesmoEV::PaintRowBackground(QPainter& painter, int row, std::uint32_t headerLimit, bool currentRow)
{
    const PaintRowLook look = LookOfRow(std::uint32_t(row), headerLimit, currentRow);
    const EditorColour background = ColoursOf(0, look.marked, look.tagJump, look.caretRow).background;
    painter.fillRect(QRect(m_originX, RowTop(row), DrawnRight() - m_originX, m_rowHeight), ToColor(background));
}

void CTesmoEV::PaintEmptyRowBackground(QPainter& painter, bool currentRow)
{
    const int row = int(Document().RowCount());
    if (row < FirstPaintedRow() || row > LastPaintedRow())
        return;
    PaintRowBackground(painter, row, 0, currentRow);
    DrawEofMark(&painter, true, false, currentRow);
    if (DrawUnderLine != 0 && !SelectionActive() && m_caret.row == row)
        DrawUnderline(row, &painter, true);
}

// ---- Units and runs

int CTesmoEV::SubstituteControlUnit(std::uint32_t offset, char16_t& drawn) const
{
    const char16_t unit = Document().Text().CharAt(offset);
    drawn = unit;
    if (unit == UnitFullWidthBlank && DisplayZenSpace != 0)
        return MarkFullWidthBlank;
    if (unit >= UnitBlank)
        return 0;
    drawn = UnitBlank;
    if (unit == UnitCr)
        return 1;
    return unit == UnitTab ? 2 : 3;
}

std::uint32_t CTesmoEV::MeasureRun(std::uint32_t start, std::uint32_t end, std::span<const CellAttribute> records,
                                   std::span<int> advances, int& columns) const
{
    const CPsbManeger& text = Document().Text();
    const std::uint32_t limit = std::min<std::uint32_t>(
        {kRunLimit, std::uint32_t(advances.size()), std::uint32_t(records.size()), end - start + 1});
    columns = 0;
    std::uint32_t n = 0;
    for (; n < limit; ++n) {
        const std::uint32_t offset = start + n;
        const char16_t unit = text.CharAt(offset);
        int width = GetCharColumnWidth(unit);
        if (n > 0) {
            char16_t drawn = 0;
            if (records[n].row != records[0].row || records[n].colour != records[0].colour
                || SubstituteControlUnit(offset, drawn) != 0)
                break;
            // The pair's second half adds nothing: the first one holds both columns.
            if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(text.CharAt(offset - 1)))
                width = 0;
        }
        // A surrogate pair stays in one run.
        if (QChar::isHighSurrogate(unit) && n + 1 == limit && n > 0 && offset + 1 <= end)
            break;
        advances[n] = width * m_charWidth;
        columns += width;
    }
    return std::max<std::uint32_t>(n, 1);
}

// ---- The row renderer

void CTesmoEV::DrawRange(std::uint32_t from, std::uint32_t to, bool selectedLook, QPainter* painter, bool currentRow)
{
    if (!painter) {
        viewport()->update(RangeRegion(from, to));
        return;
    }
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const std::uint32_t count = doc.RowCount();
    const int firstRow = FirstPaintedRow();
    if (len == 0 || count == 0 || firstRow >= int(count))
        return;
    const CPsbManeger& text = doc.Text();
    from = std::max(from, RowStartOffset(std::uint32_t(firstRow)));
    to = std::min({to, LastUnitOfRow(std::uint32_t(std::min(LastPaintedRow(), int(count) - 1))), len - 1});
    if (from > 0 && from <= to && text.CharAt(from) == UnitLf && text.CharAt(from - 1) == UnitCr)
        --from;
    if (from > to)
        return;
    if (to - from >= CellRangeLimit)
        to = from + CellRangeLimit - 1;

    // Colours are found on a wider stretch than is drawn: a URL, keyword or marked string that
    // crosses either end of the drawn range keeps its colour, so a row looks the same whichever
    // repaint draws it.
    const std::uint32_t colourFrom = std::max(ColourRunStart(from), to >= CellRangeLimit ? to - CellRangeLimit + 1 : 0);
    const std::uint32_t colourTo = std::min(
        {std::uint64_t(len) - 1, std::uint64_t(to) + kColourContext, std::uint64_t(colourFrom) + CellRangeLimit - 1});
    const std::span<CellAttribute> built = RecordBuffer();
    const std::uint32_t builtCount = BuildCellAttributes(colourFrom, std::uint32_t(colourTo), built);
    // The drawn units: from through to, with the LF of a closing CR.
    const std::uint32_t skip = from - colourFrom;
    std::uint32_t drawnEnd = to + 1;
    if (text.CharAt(to) == UnitCr && drawnEnd < len && text.CharAt(drawnEnd) == UnitLf)
        ++drawnEnd;
    const std::uint32_t drawnCount = std::min(builtCount, drawnEnd - colourFrom);
    const std::uint32_t n = drawnCount > skip ? drawnCount - skip : 0;
    const std::span<CellAttribute> records = built.subspan(skip);
    const GlyphSource& glyphs = GlyphsOf(m_font);
    const std::uint32_t headerLimit = GetBodyStartRow();
    const int right = DrawnRight();
    const int width = viewport()->width();
    const int tab = int(TabWidth());
    std::array<int, kRunLimit> advances{};

    painter->save();
    painter->setClipRect(QRect(m_originX, m_originY, width, viewport()->height()), Qt::IntersectClip);
    painter->setFont(m_font);
    int paintedRow = INT_MIN;
    PaintRowLook look;
    const bool variable = IsVariablePitch();
    std::uint32_t rowStart = 0;
    for (std::uint32_t i = 0; i < n;) {
        const CellAttribute& cell = records[i];
        const std::uint32_t offset = from + i;
        if (variable && cell.row != paintedRow)
            rowStart = RowStartOf(offset);
        // With a variable pitch each unit stands where the units before it on its row end.
        const int x = variable ? XOfOffsetVariable(offset, 0, &rowStart) - m_hScroll * m_charWidth + m_originX
                               : cell.column * m_charWidth + m_originX;
        const int y = cell.row * m_rowHeight + m_originY + m_smoothRemainder;
        if (cell.row != paintedRow) {
            // Glyphs never reach into a neighbouring row: a row paints the same alone or with others.
            if (paintedRow != INT_MIN)
                painter->restore();
            paintedRow = cell.row;
            look = LookOfRow(std::uint32_t(cell.row + m_topRow), headerLimit, currentRow);
            painter->save();
            painter->setClipRect(QRect(0, y, width, m_rowHeight), Qt::IntersectClip);
        }
        const CellColours colours = ColoursOf(cell.colour, look.marked, look.tagJump, look.caretRow);
        const auto fill = [&](int columns, int pixels) {
            const int fillWidth = colours.ownBackground ? (variable ? pixels : columns * m_charWidth) : right - x;
            if (fillWidth > 0)
                painter->fillRect(QRect(x, y, fillWidth, m_rowHeight), ToColor(colours.background));
        };
        char16_t drawn = 0;
        const int kind = SubstituteControlUnit(offset, drawn);
        if (kind == 0) {
            int columns = 0;
            const std::uint32_t units = MeasureRun(
                offset, from + n - 1, std::span<const CellAttribute>(records).subspan(i, n - i), advances, columns);
            int pixels = 0;
            if (variable)
                pixels = MeasureRunVariable(offset, units, advances);
            fill(columns, pixels);
            painter->setPen(ToColor(colours.text));
            DrawUnits(*painter, glyphs, text.PointerAt(offset, units), int(units), advances.data(), x,
                      y + glyphs.ascent);
            i += units;
            continue;
        }
        const int absoluteColumn = cell.column + m_hScroll;
        const int columns = kind == 2 ? tab - absoluteColumn % tab : kind == 3 ? 1 : 2;
        fill(columns, variable ? int(std::lround(GetCharAdvance(offset))) : 0);
        if (kind == 1)
            DrawMark(*painter, MarkLineEnd, x, y);
        else if (kind == 2)
            DrawMark(*painter, MarkTab, x, y);
        else if (kind == MarkFullWidthBlank)
            DrawMark(*painter, MarkFullWidthBlank, x, y);
        i += kind == 1 && i + 1 < n && text.CharAt(offset + 1) == UnitLf ? 2 : 1;
    }
    if (paintedRow != INT_MIN)
        painter->restore();

    if (std::int64_t(to) + 1 >= std::int64_t(len) || std::int64_t(to) >= doc.LastCharPosition())
        DrawEofMark(painter, true, false, currentRow);
    if (DrawUnderLine != 0 && !SelectionActive())
        DrawUnderline(m_caret.row, painter, true);
    if (selectedLook)
        InvertRange(from, to, painter);
    painter->restore();
}

void CTesmoEV::RedrawRange(std::uint32_t from, std::uint32_t to)
{
    // The selection is inverted at every paint, so the selected part needs no look of its own.
    viewport()->update(RangeRegion(from, to));
}

void CTesmoEV::RedrawRow(QPainter* painter, int row, bool currentRow)
{
    if (row < FirstPaintedRow() || row > LastPaintedRow())
        return;
    if (!painter) {
        viewport()->update(QRect(0, RowTop(row), viewport()->width(), m_rowHeight));
        return;
    }
    const std::uint32_t count = Document().RowCount();
    if (std::uint32_t(row) < count) {
        PaintRowBackground(*painter, row, GetBodyStartRow(), currentRow);
        DrawRange(RowStartOffset(std::uint32_t(row)), LastUnitOfRow(std::uint32_t(row)), false, painter, currentRow);
    } else if (std::uint32_t(row) == count) {
        PaintEmptyRowBackground(*painter, currentRow);
    }
}

void CTesmoEV::RedrawRowWithoutUnderline(QPainter* painter, int row)
{
    if (EnReDispForOffUline == 0 || Document().TextLength() == 0 || row < 0
        || std::uint32_t(row) > Document().RowCount())
        return;
    // The underline lies on the font's last pixel row, two lower when the rows are spaced.
    int y = RowTop(row) + m_fontHeight - 1;
    if (m_rowHeight - m_fontHeight > 1)
        y += 2;
    const QRect strip(m_originX, y, viewport()->width() - m_originX, 1);
    if (!painter) {
        viewport()->update(strip);
        return;
    }
    const bool caretShown = m_caretShown;
    const int underline = DrawUnderLine;
    m_caretShown = false;
    DrawUnderLine = 0;
    painter->save();
    painter->setClipRect(strip, Qt::IntersectClip);
    RedrawRow(painter, row, false);
    painter->restore();
    DrawUnderLine = underline;
    m_caretShown = caretShown;
}

// ---- Marks

void CTesmoEV::DrawMark(QPainter& painter, int kind, int x, int y)
{
    const EditorDisplaySettings& display = TheEditorDisplay();
    const int h = m_fontHeight;
    const int cw = m_charWidth;
    if (kind == MarkLineEnd) {
        const CTesmoDoc& doc = Document();
        if (Option(OptionShowLineEndMarks) == 0)
            return;
        // A plain file shown for reading has no line-end marks unless the user wants them there.
        if (DispEnterOnView == 0 && doc.PlainFileMark() && (!doc.IsTesmoDocument() || doc.IsPlainFileDocument()))
            return;
        const bool editedMessage = m_host && m_host->IsMainMessageView() && m_host->IsMessageEditMode();
        painter.setPen(ToColor(editedMessage ? EditorColour(MailEditEnterColor) : display.lineEndMark));
        const int shaft = std::min(kArrowLongest, h - 2);
        const int cx = x + cw / 2;
        DrawArrow(painter, QPoint(cx, y + h - 2 - shaft), QPoint(cx, y + h - 2));
    } else if (kind == MarkTab) {
        if (Option(OptionShowTabMarks) == 0)
            return;
        painter.setPen(ToColor(display.blankMark));
        const int length = std::min(kArrowLongest, cw);
        DrawArrow(painter, QPoint(x, y + h / 2), QPoint(x + length - 1, y + h / 2));
    } else if (kind == MarkFullWidthBlank) {
        if (DisplayZenSpace == 0)
            return;
        painter.setPen(ToColor(display.blankMark));
        // The outline of the two cells, 2 pixels inside them, moved one pixel left and up.
        const int left = x + 2 - 1;
        const int top = y + 2 - 1;
        const int rightEdge = x + 2 * cw - 2 - 1;
        const int bottom = y + h - 2 - 1;
        painter.drawRect(QRect(left, top, rightEdge - left - 1, bottom - top - 1));
    }
}

QRect CTesmoEV::EofMarkRect() const
{
    TextCell cell;
    ColumnRowOfOffset(Document().TextLength(), cell);
    const QPoint at = ColumnRowToPoint(cell);
    return {at.x(), at.y() + m_smoothRemainder, EofMarkLength() * m_charWidth, m_rowHeight};
}

EditorColour CTesmoEV::EofBackground(bool currentRow) const
{
    const EditorDisplaySettings& display = TheEditorDisplay();
    // The background the row has there; a selection shows it on the plain background.
    const std::uint32_t textRow = RowOfOffset(Document().TextLength());
    if (SelectionActive())
        return display.background;
    if (currentRow && ColorCursorLineBack != 0 && int(textRow) == m_caret.row)
        return EditorColour(CursorLineBackColor);
    if (textRow < Document().RowCount() && IsTagJumpRow(textRow))
        return display.tagJumpBackground;
    if (textRow < Document().RowCount() && IsRowLineMarked(textRow))
        return EnHeaderColor != 0 ? display.markedLineBackground : kMarkedRowBackground;
    return display.background;
}

void CTesmoEV::DrawEofMark(QPainter* painter, bool /*prepared*/, bool erase, bool currentRow)
{
    const int length = EofMarkLength();
    if (length == 0)
        return;
    const QRect rect = EofMarkRect();
    if (!painter) {
        viewport()->update(rect);
        return;
    }
    const EditorColour background = EofBackground(currentRow);
    painter->save();
    painter->setClipRect(QRect(m_originX, m_originY, viewport()->width(), viewport()->height()), Qt::IntersectClip);
    painter->fillRect(rect, ToColor(background));
    if (!erase) {
        std::array<int, kEofMarkLongest> advances;
        advances.fill(m_charWidth);
        const GlyphSource& glyphs = GlyphsOf(m_font);
        painter->setFont(m_font);
        painter->setPen(ToColor(EditorColour(EofMarkColor)));
        DrawUnits(*painter, glyphs, reinterpret_cast<const char16_t*>(EofMarkStr.utf16()), length, advances.data(),
                  rect.x(), rect.y() + glyphs.ascent);
    }
    painter->restore();
}

QRect CTesmoEV::UnderlineRect(int row) const
{
    const int line = m_rowHeight > m_fontHeight + 1 ? m_fontHeight + 1 : m_fontHeight - 1;
    return {m_originX, RowTop(row) + line, DrawnRight() - m_originX, 1};
}

void CTesmoEV::DrawUnderline(int row, QPainter* painter, bool draw)
{
    if (row < FirstPaintedRow() || row > LastPaintedRow())
        return;
    if (!painter) {
        // Removing it repaints the line from the row's own colours and glyphs.
        viewport()->update(UnderlineRect(row));
        return;
    }
    if (draw)
        painter->fillRect(UnderlineRect(row), ToColor(TheEditorDisplay().underline));
}

// ---- Backgrounds, selection and regions

void CTesmoEV::ClearRowBackground(int row)
{
    RedrawRow(nullptr, row, true);
}

template <typename Visit>
void CTesmoEV::ForEachCellSpan(std::uint32_t from, std::uint32_t to, Visit&& cell) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const std::uint32_t count = doc.RowCount();
    if (len == 0 || count == 0 || from > to || from >= len)
        return;
    to = std::min(to, len - 1);
    const CPsbManeger& text = doc.Text();
    // A span begins and ends on whole characters: a CR LF and a surrogate pair are one.
    const auto characterStart = [&text](std::uint32_t offset) {
        if (offset == 0)
            return offset;
        const char16_t unit = text.CharAt(offset);
        const char16_t before = text.CharAt(offset - 1);
        if ((unit == UnitLf && before == UnitCr) || (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(before)))
            return offset - 1;
        return offset;
    };
    from = characterStart(from);
    const int first = std::max(int(RowOfOffset(from)), FirstPaintedRow());
    const int last = std::min({int(RowOfOffset(to)), LastPaintedRow(), int(count) - 1});
    for (int row = first; row <= last; ++row) {
        const std::uint32_t a = std::max(from, RowStartOffset(std::uint32_t(row)));
        const std::uint32_t b = characterStart(std::min(to, LastUnitOfRow(std::uint32_t(row))));
        if (a > b)
            continue;
        TextCell start;
        TextCell end;
        ColumnRowOfOffset(a, start);
        ColumnRowOfOffset(b, end);
        end.column += CharWidthAt(b);
        const int x0 = ColumnRowToPoint({start.column, row}).x();
        const int x1 = ColumnRowToPoint({end.column, row}).x();
        cell(QRect(x0, RowTop(row), x1 - x0, m_rowHeight));
    }
}

void CTesmoEV::FillRangeBackground(std::uint32_t from, std::uint32_t to)
{
    QRegion region;
    ForEachCellSpan(from, to, [&region](const QRect& span) { region += span; });
    viewport()->update(region);
}

void CTesmoEV::InvertRange(std::uint32_t from, std::uint32_t to, QPainter* painter)
{
    if (!painter) {
        QRegion region;
        ForEachCellSpan(from, to, [&region](const QRect& span) { region += span; });
        // A selection coming or going also switches the caret row's colours and underline and the
        // end-of-text mark's background.
        if (DrawUnderLine != 0 || ColorCursorLineBack != 0 || ColorCursorLineText != 0)
            region += QRect(0, RowTop(m_caret.row), viewport()->width(), m_rowHeight);
        if (EofMarkLength() != 0)
            region += EofMarkRect();
        viewport()->update(region);
        return;
    }
    painter->save();
    painter->setClipRect(QRect(m_originX, m_originY, viewport()->width(), viewport()->height()), Qt::IntersectClip);
    // Inverting twice gives the cells back as they were.
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    ForEachCellSpan(from, to, [painter](const QRect& span) { painter->fillRect(span, Qt::white); });
    painter->restore();
}

QRegion CTesmoEV::RangeRegion(std::uint32_t from, std::uint32_t to) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (len == 0 || from > to)
        return len == 0 ? QRegion(0, 0, width, height) : QRegion();
    const CPsbManeger& text = doc.Text();
    from = std::min(from, len);
    if (from > 0 && from < len) {
        const char16_t unit = text.CharAt(from);
        const char16_t before = text.CharAt(from - 1);
        if ((unit == UnitLf && before == UnitCr) || (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(before)))
            --from;
    }
    // A range that reaches the last character moves the end-of-text mark and may leave rows empty:
    // everything below it is covered too.
    const bool reachesEnd = std::int64_t(to) + 1 >= std::int64_t(len) || std::int64_t(to) >= doc.LastCharPosition();
    TextCell start;
    ColumnRowOfOffset(from, start);
    const int lastRow = reachesEnd ? INT_MAX : int(RowOfOffset(std::min(to, len)));
    const int bottomRow = LastPaintedRow();
    QRegion region;
    if (start.row >= m_topRow && start.row <= bottomRow) {
        // One cell more on the left: a glyph's edge pixels may reach into the cell before it.
        const int x = std::max(0, ColumnRowToPoint(start).x() - m_charWidth);
        region += QRect(x, (start.row - m_topRow) * m_rowHeight + m_originY, width - x, m_rowHeight);
    }
    const int blockFirst = std::max(start.row + 1, m_topRow);
    const int y1 = (blockFirst - m_topRow) * m_rowHeight + m_originY;
    const int y2 = reachesEnd ? height : (std::min(lastRow, bottomRow) + 1 - m_topRow) * m_rowHeight + m_originY;
    if (y2 > y1)
        region += QRect(0, y1, width, y2 - y1);
    return region;
}

void CTesmoEV::RepaintLineEndMarks()
{
    const CTesmoDoc& doc = Document();
    QRegion region;
    const int last = std::min(LastPaintedRow(), int(doc.RowCount()) - 1);
    for (int row = m_topRow; row <= last; ++row) {
        const std::uint32_t end = RowLastCharOfRow(std::uint32_t(row));
        if (doc.Text().CharAt(end) != UnitCr)
            continue;
        TextCell cell;
        ColumnRowOfOffset(end, cell);
        const QPoint at = ColumnRowToPoint(cell);
        region += QRect(at.x(), at.y(), 2 * m_charWidth, m_rowHeight);
    }
    viewport()->update(region);
}

void CTesmoEV::Redraw()
{
    viewport()->update();
}

// ---- The paint event

void CTesmoEV::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    OnPaint(painter, event->rect());
}

void CTesmoEV::OnPaint(QPainter& painter, const QRect& updateRect)
{
    painter.fillRect(updateRect, ToColor(TheEditorDisplay().background));
    if (updateRect.isEmpty())
        return;
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    const int count = int(doc.RowCount());
    if (len == 0 || count == 0) {
        PaintEmptyRowBackground(painter, true);
    } else {
        // Rows from the update rectangle; while a smooth scroll steps they sit m_smoothRemainder
        // pixels away from their place.
        const auto rowAt = [this](int y) {
            const int pixels = y - m_originY - m_smoothRemainder;
            return m_topRow + (pixels >= 0 ? pixels / m_rowHeight : -((m_rowHeight - 1 - pixels) / m_rowHeight));
        };
        const int first = std::max(rowAt(updateRect.top()), FirstPaintedRow());
        const int last = std::min(rowAt(updateRect.bottom()), LastPaintedRow());
        const std::uint32_t headerLimit = GetBodyStartRow();
        const int lastTextRow = std::min(last, count - 1);
        for (int row = first; row <= lastTextRow; ++row)
            PaintRowBackground(painter, row, headerLimit, true);
        if (first <= lastTextRow) {
            const std::uint32_t from = RowStartOffset(std::uint32_t(first));
            const std::uint32_t to = LastUnitOfRow(std::uint32_t(lastTextRow));
            DrawRange(from, to, false, &painter, true);
            if (SelectionActive() && m_selKind == SelectionCharacters && m_selStart <= to && m_selEnd >= from)
                InvertRange(std::max(from, m_selStart), std::min(to, m_selEnd), &painter);
            // A box selection inverts its box here once box selections exist.
        }
        const std::int32_t lastChar = doc.LastCharPosition();
        if (last >= count && lastChar >= 0 && doc.Text().CharAt(std::uint32_t(lastChar)) == UnitCr)
            PaintEmptyRowBackground(painter, true);
        // The underline also where no text row was drawn: the caret may stand below the text.
        if (DrawUnderLine != 0 && !SelectionActive())
            DrawUnderline(m_caret.row, &painter, true);
    }
    if (m_caretShown && m_caretCreated) {
        painter.save();
        painter.setClipRect(QRect(m_originX, m_originY, viewport()->width(), viewport()->height()), Qt::IntersectClip);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(CaretRect().translated(0, m_smoothRemainder), Qt::white);
        painter.restore();
    }
}
