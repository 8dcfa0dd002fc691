// The cells of a range as the painter sees them: position and colour of every unit, from the
// user keywords, the extended keyword sets, links, marked strings and quoted lines.

#include "editor/view/tesmo_ev_window.h"

#include "foundation/char_classes.h"

#include <algorithm>

// Positions only, colour 0 everywhere: the colouring replaces this body.
std::uint32_t CTesmoEV::BuildCellAttributes(std::uint32_t from, std::uint32_t to,
                                            std::span<CellAttribute> records) const
{
    const CTesmoDoc& doc = Document();
    const std::uint32_t len = doc.TextLength();
    if (len == 0 || from >= len || from > to)
        return 0;
    to = std::min(to, len - 1);
    const CPsbManeger& text = doc.Text();
    if (text.CharAt(to) == u'\r' && to + 1 < len && text.CharAt(to + 1) == u'\n')
        ++to;
    const std::uint32_t count = std::min<std::uint32_t>(to - from + 1, std::uint32_t(records.size()));
    TextCell cell;
    std::int32_t next = ColumnRowOfOffset(from, cell);
    int column = cell.column;
    int row = cell.row;
    const int tab = int(TabWidth());
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = from + i;
        if (next >= 0 && offset >= std::uint32_t(next)) {
            ++row;
            column = 0;
            next = row + 1 < int(doc.RowCount()) ? std::int32_t(doc.RowStarts()[row + 1]) : -1;
        }
        records[i] = {column - HorizontalScroll(), row - TopRow(), 0};
        const char16_t unit = text.CharAt(offset);
        if (unit == u'\t')
            column += tab - column % tab;
        else if (unit == u'\r' && offset + 1 < len && text.CharAt(offset + 1) == u'\n')
            column += 1;  // the LF takes the CR's second column
        else if (unit == u'\n' && offset > 0 && text.CharAt(offset - 1) == u'\r')
            column += 1;
        else if (QChar::isHighSurrogate(unit) && offset + 1 < len && QChar::isLowSurrogate(text.CharAt(offset + 1)))
            column += 1;
        else if (QChar::isLowSurrogate(unit) && offset > 0 && QChar::isHighSurrogate(text.CharAt(offset - 1)))
            column += 1;
        else
            column += GetCharColumnWidth(unit);
    }
    ColorizeRow(from, from + count - 1, records.first(count));
    ColorizeQuotes(from, from + count - 1, records.first(count));
    return count;
}
void CTesmoEV::ColorizeRow(std::uint32_t, std::uint32_t, std::span<CellAttribute>) const {}
void CTesmoEV::ColorizeQuotes(std::uint32_t, std::uint32_t, std::span<CellAttribute>) const {}
std::uint32_t CTesmoEV::ColourRunStart(std::uint32_t offset) const { return offset; }
bool CTesmoEV::IsWholeWordAt(std::uint32_t, std::uint32_t) const { return true; }
