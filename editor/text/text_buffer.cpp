#include "editor/text/text_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

CPsbManeger::CPsbManeger(TextBlockReallocate reallocate) : m_reallocate(reallocate ? reallocate : &std::realloc) {}

CPsbManeger::~CPsbManeger()
{
    std::free(m_base);
}

int CPsbManeger::Initialise()
{
    if (m_base)
        return 1;
    void* block = m_reallocate(nullptr, std::size_t(m_step) * sizeof(char16_t));
    if (!block)
        return 0;
    m_base = static_cast<char16_t*>(block);
    m_capacity = m_step;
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
    void* block = m_reallocate(m_base, std::size_t(capacity) * sizeof(char16_t));
    if (!block)
        return CapacityNoMemory;
    m_base = static_cast<char16_t*>(block);
    m_capacity = capacity;
    return CapacityGrown;
}

std::uint32_t CPsbManeger::UnitsInside(std::uint32_t position, std::uint32_t count) const
{
    if (!m_base || position >= m_capacity)
        return 0;
    return std::min(count, m_capacity - position);
}

char16_t CPsbManeger::CharAt(std::uint32_t position) const
{
    return UnitsInside(position, 1) ? m_base[position] : 0;
}

void CPsbManeger::SetCharAt(std::uint32_t position, char16_t unit)
{
    if (UnitsInside(position, 1))
        m_base[position] = unit;
}

void CPsbManeger::WriteChars(std::uint32_t position, const char16_t* source, std::uint32_t count)
{
    count = UnitsInside(position, count);
    if (source && count)
        std::memcpy(m_base + position, source, std::size_t(count) * sizeof(char16_t));
}

void CPsbManeger::ReadChars(char16_t* destination, std::uint32_t position, std::uint32_t count) const
{
    count = UnitsInside(position, count);
    if (destination && count)
        std::memcpy(destination, m_base + position, std::size_t(count) * sizeof(char16_t));
}

void CPsbManeger::MoveUnits(std::uint32_t to, std::uint32_t from, std::uint32_t count)
{
    if (to == from || count == 0)
        return;
    // Both the source and the target range must lie inside the block.
    count = std::min(UnitsInside(from, count), UnitsInside(to, count));
    if (count)
        std::memmove(m_base + to, m_base + from, std::size_t(count) * sizeof(char16_t));
}

void CPsbManeger::CloseRange(std::uint32_t to, std::uint32_t from, std::uint32_t count)
{
    MoveUnits(to, from, count);
}

void CPsbManeger::OpenRange(std::uint32_t to, std::uint32_t from, std::uint32_t count)
{
    MoveUnits(to, from, count);
}

char16_t* CPsbManeger::PointerAt(std::uint32_t position, std::uint32_t count)
{
    return const_cast<char16_t*>(std::as_const(*this).PointerAt(position, count));
}

const char16_t* CPsbManeger::PointerAt(std::uint32_t position, std::uint32_t count) const
{
    if (!m_base || position >= m_capacity || count > m_capacity - position)
        return nullptr;
    return m_base + position;
}
