// The editor's side of a print job: the text cut into rows at the print column count, the pages
// those rows fill, and one page drawn cell by cell in the print font.
#include "editor/print/print_job_window.h"
#include "editor/print/prt_maneger.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/mailer_settings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <array>

namespace {

// Sets the layout's wrap column for the print job and gives the old one back at the end.
class PrintWrapScope {
public:
    // The old column is read in the initializer list, before the body replaces it. The reference
    // means that the layout must outlive the scope.
    PrintWrapScope(EditorTextLayout& layout, std::uint32_t columns) : m_layout(layout), m_saved(layout.WrapColumn())
    {
        m_layout.SetWrapColumn(columns);
    }
    // Restoring in the destructor covers the early returns too, so the screen layout does not keep
    // the print columns.
    ~PrintWrapScope() { m_layout.SetWrapColumn(m_saved); }
    PrintWrapScope(const PrintWrapScope&) = delete;
    PrintWrapScope& operator=(const PrintWrapScope&) = delete;

private:
    EditorTextLayout& m_layout;
    std::uint32_t m_saved;
};

QColor PrintTextColour()
{
    // -1 stands for no colour of its own. Otherwise the lowest byte is red: 0x0000FF gives (255,
    // 0, 0).
    if (PrintTextCr != -1) {
        const auto bgr = quint32(PrintTextCr);
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    // Window text that is white on a dark screen would not show on white paper, so it becomes
    // black.
    return text == QColor(Qt::white) ? QColor(Qt::black) : text;
}

}  // namespace

// Fills two parallel tables in the manager, the start offset of each row and whether it begins
// with a form feed. It needs the columns of the geometry, so PreparePage must have succeeded.
// Returns false, with both tables empty, when the text has too many rows.
bool CTesmoEV::PreparePrintLines(bool selectionOnly)
{
    CPrtManeger& manager = ThePrtManeger();
    std::vector<quint32>& starts = manager.RowStarts();
    starts.clear();
    manager.formFeedRows.clear();
    manager.hasFormFeed = false;
    const CTesmoDoc& doc = Document();
    const std::uint32_t length = doc.TextLength();
    std::uint32_t from = 0;
    std::uint32_t to = length;
    if (selectionOnly && SelectionActive() && SelectionKind() == SelectionCharacters) {
        from = std::min(SelectionStart(), length);
        // The selection's end is its last character, while the printed range ends one past it: a
        // selection from 10 to 14 gives 10 and 15. Both ends are limited to the text.
        to = std::min(SelectionEnd() + 1, length);
    }
    manager.firstPrintedOffset = from;
    manager.lastPrintedOffset = to;
    // An empty range is not an error; it leaves no rows, and the page count becomes 0.
    if (from >= to)
        return true;
    const PrintWrapScope wrap(*this, std::uint32_t(std::max(manager.Geometry().columns, 2)));
    const TextUnits text(doc.Text());
    std::uint32_t start = from;
    while (start < to) {
        // The table holds fewer rows than its capacity: a text that fills it is too long.
        if (starts.size() + 1 >= std::size_t(kMaxPrintRows)) {
            // The tables are emptied so that no page can be drawn from a half-cut text.
            starts.clear();
            manager.formFeedRows.clear();
            manager.hasFormFeed = false;
            return false;
        }
        starts.push_back(start);
        // Only the first unit of a row is looked at; this flag is what later starts a new page.
        const bool formFeed = text[start] == UnitFormFeed;
        manager.formFeedRows.push_back(formFeed);
        manager.hasFormFeed = manager.hasFormFeed || formFeed;
        const std::int32_t next = NextRowStart(start);
        // A negative offset means that there is no further row, so the row just stored is the
        // last.
        if (next < 0)
            break;
        start = std::uint32_t(next);
    }
    return true;
}

int CTesmoEV::GetPrintPageCount() const
{
    const CPrtManeger& manager = ThePrtManeger();
    return CountPrintPages(int(manager.RowStarts().size()), manager.Geometry().rowsPerPage, manager.hasFormFeed,
                           manager.formFeedRows);
}

// page counts from 0. firstRow and lastRow are both part of the page and stay unchanged when the
// page does not exist.
bool CTesmoEV::GetPrintPageRows(int page, int& firstRow, int& lastRow) const
{
    const CPrtManeger& manager = ThePrtManeger();
    PrintPageRange range;
    if (!FindPrintPageRows(int(manager.RowStarts().size()), manager.Geometry().rowsPerPage, manager.hasFormFeed,
                           manager.formFeedRows, page, range))
        return false;
    firstRow = range.first;
    lastRow = range.last;
    return true;
}

// Draws the rows that PreparePrintLines cut, with the print font already set on the painter.
// Characters are placed on a grid of cells, and neighbours of equal width are collected in run and
// drawn by flush in one call. A page that does not exist draws nothing.
void CTesmoEV::PrintPage(int page, QPainter& painter)
{
    const CPrtManeger& manager = ThePrtManeger();
    const PageGeometry& g = manager.Geometry();
    const std::vector<quint32>& starts = manager.RowStarts();
    int firstRow = 0;
    int lastRow = -1;
    if (!GetPrintPageRows(page, firstRow, lastRow))
        return;
    const PrintWrapScope wrap(*this, std::uint32_t(std::max(g.columns, 2)));
    painter.save();
    painter.setPen(PrintTextColour());
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFont font = painter.font();
    const QFontMetrics metrics(font, painter.device());
    const int ascent = metrics.ascent();
    // A fixed-pitch face draws a run of same-width characters as one text, its own advance
    // stretched to the cells; anything else (a proportional face, a character the face lacks) is
    // drawn cell by cell.
    const bool fixedPitch = IsFixedPitchPrintFont(font, painter.device());
    const QFontMetricsF exact(font, painter.device());
    // Indexed by the cell width of a run: 0 is the plain font for single characters, 1 is for
    // half-width runs and 2 for full-width runs.
    std::array<QFont, 3> cellFonts = {font, font, font};
    // The added spacing is the cell minus the character's own advance. With a cell of 61 pixels
    // and a digit of 50, each character gets 11 more, and a run stays on the grid to its end.
    cellFonts[1].setLetterSpacing(QFont::AbsoluteSpacing, g.charAdvance - exact.horizontalAdvance(u'0'));
    cellFonts[2].setLetterSpacing(QFont::AbsoluteSpacing, 2 * g.charAdvance - exact.horizontalAdvance(QChar(0x3042)));
    // Text starts to the right of the cells kept for the line number; the geometry has already
    // taken them off the columns.
    const int textLeft = g.left + (manager.settings.lineNumbers != 0 ? g.lineNumberCells * g.charAdvance : 0);
    const CTesmoDoc& doc = Document();
    const TextUnits text(doc.Text());
    const std::uint32_t end = manager.lastPrintedOffset;

    // The line number of the first row of the page: lines counted from the first printed row.
    quint32 line = 0;
    // A row begins a line when the unit before it is a line feed; other rows continue a wrapped
    // line. Row 0 counts as a beginning even when a selection starts in the middle of a line.
    auto startsLine = [&](int row) {
        const std::uint32_t at = starts[std::size_t(row)];
        return row == 0 || (at > 0 && text[at - 1] == UnitLf);
    };
    if (manager.settings.lineNumbers != 0) {
        // Row 0 is left out, so its line has the number 0 here and prints as the first line
        // number. If line one fills rows 0 and 1 and the page starts at row 2, line is 1 and the
        // page begins with number 2.
        for (int row = 1; row <= firstRow; ++row)
            line += startsLine(row) ? 1 : 0;
    }

    QString run;
    int runColumn = 0;
    int runWidth = 0;
    int y = 0;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        // Reads runWidth, runColumn and y as they were when the run began, so flush must come
        // before any of them changes.
        painter.setFont(cellFonts[std::size_t(runWidth)]);
        painter.drawText(QPointF(textLeft + runColumn * g.charAdvance, y + ascent), run);
        run.clear();
    };
    for (int row = firstRow; row <= lastRow; ++row) {
        y = g.top + (row - firstRow) * g.rowAdvance;
        // The first row of the page is excluded because the loop above has already counted it.
        const bool newLine = row > firstRow && startsLine(row);
        line += newLine ? 1 : 0;
        // Every line gets its number on its first row, and each page on its first row.
        if (manager.settings.lineNumbers != 0 && (newLine || row == firstRow)) {
            painter.setFont(font);
            painter.drawText(QPoint(g.left, y + ascent),
                             PrintedLineNumber(quint32(manager.settings.firstLineNumber) + line));
        }
        const std::uint32_t rowStart = starts[std::size_t(row)];
        // A row ends where the next begins, and the last one at the end of the printed range,
        // which may lie inside a line when a selection is printed.
        const std::uint32_t rowEnd
            = std::min<std::uint32_t>(row + 1 < int(starts.size()) ? starts[std::size_t(row) + 1] : end, end);
        int column = 0;
        for (std::uint32_t at = rowStart; at < rowEnd;) {
            const char16_t unit = text[at];
            const bool pair = QChar::isHighSurrogate(unit) && at + 1 < rowEnd && QChar::isLowSurrogate(text[at + 1]);
            // A carriage return is passed together with the line feed after it, and a surrogate
            // pair as one character.
            const std::uint32_t units = unit == UnitCr || pair ? 2 : 1;
            // A tab fills up to the next tab stop: at column 5 with a tab width of 8 it takes 3
            // cells.
            int width = unit == UnitTab ? int(TabWidth()) - column % int(TabWidth()) : CharWidthAt(at);
            switch (PrintedFormOfUnit(at)) {
            case PrintedUnit::Rule:
                flush();
                PrintRule(textLeft, y, painter, g.charAdvance, g.rowAdvance);
                break;
            case PrintedUnit::Glyph: {
                const char32_t code = pair ? QChar::surrogateToUcs4(unit, text[at + 1]) : char32_t(unit);
                // Only a face with one advance, a width of one or two cells and a character the
                // face holds can join a run; a substitute glyph could have another advance and
                // shift what follows.
                const bool inRun = fixedPitch && (width == 1 || width == 2) && metrics.inFontUcs4(code);
                // A change of width needs another letter spacing, so it closes the current run and
                // starts one at this column.
                if (!inRun || width != runWidth || run.isEmpty()) {
                    flush();
                    runColumn = column;
                    runWidth = inRun ? width : 0;
                }
                run += QChar(unit);
                if (pair)
                    run += QChar(text[at + 1]);
                // A character outside a run is drawn at once, so that the next one gets its own
                // position.
                if (!inRun)
                    flush();
                break;
            }
            case PrintedUnit::Blank:
            case PrintedUnit::Nothing:
                // Nothing is drawn, but the run has to end: the following text starts at a later
                // column.
                flush();
                break;
            }
            // The line end takes up no cells.
            if (unit == UnitCr)
                width = 0;
            column += width;
            at += units;
        }
        // The row's last run is drawn before y moves to the next row.
        flush();
    }
    painter.restore();
}

int CTesmoEV::GetPrinterGlyphWidth(char32_t ch, const QFont& font, QPaintDevice* device) const
{
    const QFontMetrics metrics(font, device);
    // A QChar holds one 16-bit unit, so a character above U+FFFF is measured as a string of its
    // two surrogates.
    if (ch > 0xFFFF) {
        const char16_t pair[2] = {QChar::highSurrogate(ch), QChar::lowSurrogate(ch)};
        return metrics.horizontalAdvance(QString::fromUtf16(pair, 2));
    }
    return metrics.horizontalAdvance(QChar(char16_t(ch)));
}

int CTesmoEV::GetPrinterCharAdvance(std::uint32_t offset, const QFont& font, QPaintDevice* device) const
{
    const CPrtManeger& manager = ThePrtManeger();
    const int charWidth = manager.Geometry().charWidth;
    // Spacing is stored in tenths of a millimetre, 254 to the inch: 5 at 600 dpi give 3000 / 254 =
    // 11 pixels. Without a device no spacing is added.
    const int spacing = device ? int(qint64(device->logicalDpiX()) * manager.settings.charSpacing / 254) : 0;
    const CTesmoDoc& doc = Document();
    // The last unit and offsets past the end get one plain cell, which also keeps the read of
    // offset + 1 below inside the text.
    if (offset + 1 >= doc.TextLength())
        return charWidth + spacing;
    const TextUnits text(doc.Text());
    const char16_t unit = text[offset];
    if (unit == UnitTab) {
        const auto tab = int(TabWidth());
        int column = 0;
        // The width of a tab depends on its column, so the cells from the start of its row are
        // added up first. At column 5 with a tab width of 8 it is 3 character widths and one
        // spacing.
        for (std::uint32_t at = RowStartOf(offset); at < offset; ++at)
            column += text[at] == UnitTab ? tab - column % tab : CharWidthAt(at);
        return (tab - column % tab) * charWidth + spacing;
    }
    if (unit == UnitCr)
        return 2 * charWidth + spacing;
    if (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(text[offset + 1]))
        return GetPrinterGlyphWidth(QChar::surrogateToUcs4(unit, text[offset + 1]), font, device) + spacing;
    return GetPrinterGlyphWidth(unit, font, device) + spacing;
}

// Adds up the advances from the start of the printed row to offset, after indent cells of plain
// character width. It needs the row table of a prepared job; a row outside it gives 0.
int CTesmoEV::GetPrinterXOfOffset(std::uint32_t offset, int indent, int printedRow, const QFont& font,
                                  QPaintDevice* device) const
{
    const CPrtManeger& manager = ThePrtManeger();
    const std::vector<quint32>& starts = manager.RowStarts();
    if (printedRow < 0 || printedRow >= int(starts.size()))
        return 0;
    int x = indent * manager.Geometry().charWidth;
    const TextUnits text(Document().Text());
    for (std::uint32_t at = starts[std::size_t(printedRow)]; at < offset;) {
        x += GetPrinterCharAdvance(at, font, device);
        at += text[at] == UnitCr || QChar::isHighSurrogate(text[at]) ? 2 : 1;
    }
    return x;
}
