#include "editor/document/tesmo_doc.h"

#include <algorithm>

int CTesmoDoc::EnsureRowCapacity(std::uint32_t n)
{
    if (n > RowTableMaximum)
        return RowsTooMany;
    if (n + 2 < m_rowCapacity)
        return RowsEnough;
    // The next multiple of the step above n + 2, but never past what the most rows need.
    const std::uint32_t wanted = std::min((n + 2) / m_rowStep * m_rowStep + m_rowStep, RowTableCapacityBound);
    if (wanted <= m_rowCapacity)
        return RowsEnough;
    auto* starts = static_cast<std::uint32_t*>(m_reallocate(m_rowStarts, wanted * sizeof(std::uint32_t)));
    if (starts)
        m_rowStarts = starts;
    auto* flags
        = starts ? static_cast<std::uint16_t*>(m_reallocate(m_rowFlags, wanted * sizeof(std::uint16_t))) : nullptr;
    if (flags)
        m_rowFlags = flags;
    if (!starts || !flags)
        return RowsNoMemory;
    m_rowCapacity = wanted;
    return RowsGrown;
}

std::uint32_t CTesmoDoc::ParagraphToRow(std::uint32_t n) const
{
    if (n == 0 || m_rowCount == 0)
        return 0;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < m_rowCount; ++i) {
        sum += m_rowFlags[i];
        if (sum == n)
            return i;
    }
    return m_rowCount;
}

std::uint32_t CTesmoDoc::RowToParagraphNumber(std::uint32_t i) const
{
    if (i == 0)
        return 0;
    // A row past the last counts as the row behind it: the paragraph a new row would begin.
    i = std::min(i, m_rowCount);
    std::uint32_t sum = 0;
    const std::uint32_t last = i == m_rowCount ? i - 1 : i;
    for (std::uint32_t r = 0; r <= last; ++r)
        sum += m_rowFlags[r];
    return i == m_rowCount ? sum + 1 : sum;
}
