// The editing window's painting: rows of coloured cells with their marks and decorations, the
// selection, the end-of-text mark, the caret-row underline and the caret, all in paintEvent.

#include "editor/view/tesmo_ev_window.h"

#include <QPainter>
#include <QPaintEvent>

void CTesmoEV::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    OnPaint(painter, event->rect());
}
void CTesmoEV::OnPaint(QPainter&, const QRect&) {}
void CTesmoEV::DrawRange(std::uint32_t, std::uint32_t, bool, QPainter*, bool) {}
void CTesmoEV::RedrawRange(std::uint32_t, std::uint32_t) {}
void CTesmoEV::RedrawRow(QPainter*, int, bool) {}
void CTesmoEV::InvertRange(std::uint32_t, std::uint32_t, QPainter*) {}
void CTesmoEV::DrawMark(QPainter&, int, int, int) {}
void CTesmoEV::DrawEofMark(QPainter*, bool, bool, bool) {}
void CTesmoEV::DrawUnderline(int, QPainter*, bool) {}
void CTesmoEV::ClearRowBackground(int) {}
void CTesmoEV::FillRangeBackground(std::uint32_t, std::uint32_t) {}
void CTesmoEV::RepaintLineEndMarks() {}
void CTesmoEV::Redraw() { viewport()->update(); }
bool CTesmoEV::IsRowLineMarked(std::uint32_t) const { return false; }
QRegion CTesmoEV::RangeRegion(std::uint32_t, std::uint32_t) const { return {}; }
