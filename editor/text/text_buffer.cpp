#include "editor/text/text_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The room a block of this capacity keeps for its gap, in whole growth steps.
std::uint32_t GapReserveFor(std::uint32_t capacity, std::uint32_t step)
{
    return std::max(step, capacity / TextBufferGapShare / step * step);
}

std::uint64_t UnitsBetween(std::uint32_t a, std::uint32_t b)
{
    return a > b ? a - b : b - a;
}

void MoveBlockUnits(char16_t* base, std::size_t to, std::size_t from, std::uint32_t count)
{
    if (to != from && count)
        std::memmove(base + to, base + from, std::size_t(count) * sizeof(char16_t));
}

}  // namespace

TextUnits::TextUnits(const CPsbManeger& buffer)
    : m_base(buffer.m_base),
      m_gap(buffer.m_gap),
      m_end(buffer.m_end),
      m_gapUnits(buffer.m_gapUnits),
      m_reserve(buffer.m_reserve),
      m_capacity(buffer.m_base ? buffer.m_capacity : 0)
{}

CPsbManeger::CPsbManeger(TextBlockReallocate reallocate) : m_reallocate(reallocate ? reallocate : &std::realloc) {}

CPsbManeger::~CPsbManeger()
{
    std::free(m_base);
}

int CPsbManeger::Initialise()
{
    if (m_base)
        return 1;
    const std::uint32_t reserve = GapReserveFor(m_step, m_step);
    void* block = m_reallocate(nullptr, (std::size_t(m_step) + reserve) * sizeof(char16_t));
    if (!block)
        return 0;
    m_base = static_cast<char16_t*>(block);
    m_capacity = m_step;
    m_reserve = reserve;
    m_gap = 0;
    m_end = 0;
    m_gapUnits = reserve;
    return 1;
}

int CPsbManeger::EnsureCapacity(std::uint32_t n)
{
    // In 64 bits, so that a length near the top of the range cannot wrap round to a small one.
    const std::uint64_t needed = std::uint64_t(n) + 2;
    if (needed >= TextUnitsMaximum)
        return CapacityTooLong;
    // A buffer whose first block never came gets one here rather than reporting room it lacks.
    if (m_base && needed < m_capacity)
        return CapacityEnough;
    const std::uint32_t capacity = std::uint32_t((needed / m_step + 1) * m_step);
    const std::uint32_t reserve = std::max(m_reserve, GapReserveFor(capacity, m_step));
    if (!m_base) {
        void* block = m_reallocate(nullptr, (std::size_t(capacity) + reserve) * sizeof(char16_t));
        if (!block)
            return CapacityNoMemory;
        m_base = static_cast<char16_t*>(block);
        m_capacity = capacity;
        m_reserve = reserve;
        m_gap = 0;
        m_end = 0;
        m_gapUnits = reserve;
        return CapacityGrown;
    }
    // With the gap taking the whole room the units behind it lie as one run, so the end may sit
    // at the block's end for nothing, and a larger room then moves no unit.
    if (m_gapUnits == m_reserve)
        m_end = m_capacity;
    void* block = m_reallocate(m_base, (std::size_t(capacity) + reserve) * sizeof(char16_t));
    if (!block)
        return CapacityNoMemory;
    m_base = static_cast<char16_t*>(block);
    if (m_end == m_capacity) {
        // The new units hold nothing yet, so they may join the run before them: a text loaded
        // into the grown block then lies in one run, and its first edit moves no more than the
        // units before the gap.
        m_end = capacity;
    } else {
        // The units behind the end keep their distance from the block's end.
        MoveBlockUnits(m_base, std::size_t(m_end) + reserve, std::size_t(m_end) + m_reserve, m_capacity - m_end);
    }
    m_capacity = capacity;
    m_reserve = reserve;
    return CapacityGrown;
}

std::uint32_t CPsbManeger::UnitsInside(std::uint32_t position, std::uint32_t count) const
{
    if (!m_base || position >= m_capacity)
        return 0;
    return std::min(count, m_capacity - position);
}

std::size_t CPsbManeger::Physical(std::uint32_t position) const
{
    if (position < m_gap)
        return position;
    if (position < m_end)
        return std::size_t(position) + m_gapUnits;
    return std::size_t(position) + m_reserve;
}

std::uint32_t CPsbManeger::PieceUnits(std::uint32_t position, std::uint32_t count) const
{
    // A run ends where the next one lies elsewhere in the block; runs at the same distance join.
    std::uint32_t pieceEnd = m_capacity;
    if (position < m_gap)
        pieceEnd = m_gapUnits != 0 ? m_gap : m_gapUnits != m_reserve ? m_end : m_capacity;
    else if (position < m_end)
        pieceEnd = m_gapUnits != m_reserve ? m_end : m_capacity;
    return std::min(count, pieceEnd - position);
}

char16_t CPsbManeger::CharAt(std::uint32_t position) const
{
    return UnitsInside(position, 1) ? m_base[Physical(position)] : 0;
}

void CPsbManeger::SetCharAt(std::uint32_t position, char16_t unit)
{
    if (UnitsInside(position, 1))
        m_base[Physical(position)] = unit;
}

void CPsbManeger::WriteChars(std::uint32_t position, const char16_t* source, std::uint32_t count)
{
    count = UnitsInside(position, count);
    if (!source)
        return;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = PieceUnits(position + done, count - done);
        std::memcpy(m_base + Physical(position + done), source + done, std::size_t(n) * sizeof(char16_t));
        done += n;
    }
}

void CPsbManeger::ReadChars(char16_t* destination, std::uint32_t position, std::uint32_t count) const
{
    count = UnitsInside(position, count);
    if (!destination)
        return;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = PieceUnits(position + done, count - done);
        std::memcpy(destination + done, m_base + Physical(position + done), std::size_t(n) * sizeof(char16_t));
        done += n;
    }
}

void CPsbManeger::MoveUnits(std::uint32_t to, std::uint32_t from, std::uint32_t count)
{
    if (to == from || count == 0)
        return;
    // Both the source and the target range must lie inside the block.
    count = std::min(UnitsInside(from, count), UnitsInside(to, count));
    // The layout keeps the units in their order, so piecewise moves in the direction of a
    // memmove never overwrite a unit before it was moved.
    if (to < from) {
        for (std::uint32_t done = 0; done < count;) {
            const std::uint32_t n
                = std::min(PieceUnits(from + done, count - done), PieceUnits(to + done, count - done));
            MoveBlockUnits(m_base, Physical(to + done), Physical(from + done), n);
            done += n;
        }
        return;
    }
    for (std::uint32_t left = count; left > 0;) {
        // The last piece of what is left: walk it from its start.
        std::uint32_t start = 0;
        while (start < left) {
            const std::uint32_t n
                = std::min(PieceUnits(from + start, left - start), PieceUnits(to + start, left - start));
            if (start + n == left) {
                MoveBlockUnits(m_base, Physical(to + start), Physical(from + start), n);
                break;
            }
            start += n;
        }
        left = start;
    }
}

void CPsbManeger::CloseRange(std::uint32_t to, std::uint32_t from, std::uint32_t count)
{
    if (to < from) {
        const std::uint32_t units = std::min(UnitsInside(from, count), UnitsInside(to, count));
        if (units && CloseAtGap(to, units, from - to))
            return;
    }
    MoveUnits(to, from, count);
}

void CPsbManeger::OpenRange(std::uint32_t to, std::uint32_t from, std::uint32_t count)
{
    if (to > from) {
        const std::uint32_t units = std::min(UnitsInside(from, count), UnitsInside(to, count));
        if (units && OpenAtGap(from, units, to - from))
            return;
    }
    MoveUnits(to, from, count);
}

bool CPsbManeger::OpenAtGap(std::uint32_t from, std::uint32_t count, std::uint32_t units)
{
    if (units > m_reserve)
        return false;
    Reshape(from, from + count);
    if (m_gapUnits < units)
        ResizeGap(units + (m_reserve - units) / 2);
    // The opened units keep the values the flat move leaves in them: the first of the moved
    // units, then those that lay behind the end.
    const std::uint32_t fromMoved = std::min(units, count);
    MoveBlockUnits(m_base, from, std::size_t(from) + m_gapUnits, fromMoved);
    MoveBlockUnits(m_base, std::size_t(from) + count, std::size_t(m_end) + m_reserve, units - fromMoved);
    m_gap = from + units;
    m_end += units;
    m_gapUnits -= units;
    return true;
}

bool CPsbManeger::CloseAtGap(std::uint32_t to, std::uint32_t count, std::uint32_t units)
{
    if (units > m_reserve)
        return false;
    const std::uint32_t end = to + units + count;
    Reshape(to, end);
    if (m_reserve - m_gapUnits < units)
        ResizeGap((m_reserve - units) / 2);
    // The flat move leaves the last units where they were: they now lie behind the end.
    const std::uint32_t newEnd = end - units;
    MoveBlockUnits(m_base, std::size_t(newEnd) + m_reserve, std::size_t(newEnd) + m_gapUnits, units);
    m_gapUnits += units;
    m_end = newEnd;
    return true;
}

void CPsbManeger::Reshape(std::uint32_t gap, std::uint32_t end) const
{
    if (gap <= m_end) {
        MoveGap(gap);
        MoveEnd(end);
    } else {
        MoveEnd(end);
        MoveGap(gap);
    }
}

void CPsbManeger::MoveGap(std::uint32_t gap) const
{
    if (gap < m_gap)
        MoveBlockUnits(m_base, std::size_t(gap) + m_gapUnits, gap, m_gap - gap);
    else
        MoveBlockUnits(m_base, m_gap, std::size_t(m_gap) + m_gapUnits, gap - m_gap);
    m_gap = gap;
}

void CPsbManeger::MoveEnd(std::uint32_t end) const
{
    if (end > m_end)
        MoveBlockUnits(m_base, std::size_t(m_end) + m_gapUnits, std::size_t(m_end) + m_reserve, end - m_end);
    else
        MoveBlockUnits(m_base, std::size_t(end) + m_reserve, std::size_t(end) + m_gapUnits, m_end - end);
    m_end = end;
}

void CPsbManeger::ResizeGap(std::uint32_t gapUnits) const
{
    MoveBlockUnits(m_base, std::size_t(m_gap) + gapUnits, std::size_t(m_gap) + m_gapUnits, m_end - m_gap);
    m_gapUnits = gapUnits;
}

std::uint64_t CPsbManeger::ReshapeCost(std::uint32_t gap, std::uint32_t end) const
{
    return (m_gapUnits != 0 ? UnitsBetween(gap, m_gap) : 0) + (m_gapUnits != m_reserve ? UnitsBetween(end, m_end) : 0);
}

void CPsbManeger::MakeOnePiece(std::uint32_t position, std::uint32_t count) const
{
    if (PieceUnits(position, count) == count)
        return;
    const std::uint32_t last = position + count;
    // The range can lie before the gap, between the gap and the end, or behind the end.
    struct Layout {
        std::uint32_t gap;
        std::uint32_t end;
    };
    const std::uint32_t beforeGap = std::max(m_gap, last);
    const std::uint32_t behindEnd = std::min(m_end, position);
    const Layout layouts[] = {
        {beforeGap, std::max(m_end, beforeGap)},
        {std::min(m_gap, position), std::max(m_end, last)},
        {std::min(m_gap, behindEnd), behindEnd},
    };
    const Layout* best = &layouts[0];
    for (const Layout& layout : layouts) {
        if (ReshapeCost(layout.gap, layout.end) < ReshapeCost(best->gap, best->end))
            best = &layout;
    }
    Reshape(best->gap, best->end);
}

char16_t* CPsbManeger::PointerAt(std::uint32_t position, std::uint32_t count)
{
    return const_cast<char16_t*>(std::as_const(*this).PointerAt(position, count));
}

const char16_t* CPsbManeger::PointerAt(std::uint32_t position, std::uint32_t count) const
{
    if (!m_base || position >= m_capacity || count > m_capacity - position)
        return nullptr;
    MakeOnePiece(position, count);
    return m_base + Physical(position);
}
