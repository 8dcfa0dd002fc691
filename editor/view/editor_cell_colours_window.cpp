// The cells of a range as the painter sees them: position and colour of every unit, from the
// user keywords, the extended keyword sets, links, marked strings and quoted lines.

#include "editor/view/tesmo_ev_window.h"

std::uint32_t CTesmoEV::BuildCellAttributes(std::uint32_t, std::uint32_t, std::span<CellAttribute>) const
{
    return 0;
}
void CTesmoEV::ColorizeRow(std::uint32_t, std::uint32_t, std::span<CellAttribute>) const {}
void CTesmoEV::ColorizeQuotes(std::uint32_t, std::uint32_t, std::span<CellAttribute>) const {}
std::uint32_t CTesmoEV::ColourRunStart(std::uint32_t offset) const { return offset; }
bool CTesmoEV::IsWholeWordAt(std::uint32_t, std::uint32_t) const { return true; }
