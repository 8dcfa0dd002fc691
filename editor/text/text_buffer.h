#pragma once
// The whole text of one document as one flat array of UTF-16 code units. The buffer keeps no
// length of its own: its owner keeps the text length and asks for room before the text grows.

#include <cstddef>
#include <cstdint>

// The process-wide maximum of a text in code units; the block never reaches it, since it always
// keeps two spare units behind the text.
inline constexpr std::uint32_t TextUnitsMaximum = 0x1400000;
// The block grows (and starts) in steps of this many code units.
inline constexpr std::uint32_t TextBufferGrowthStep = 32768;

// Results of CPsbManeger::EnsureCapacity.
inline constexpr int CapacityEnough = 0;
inline constexpr int CapacityGrown = 1;     // the block moved: every pointer into it is stale
inline constexpr int CapacityNoMemory = 2;  // the old block and its text stay as they were
inline constexpr int CapacityTooLong = 3;   // the text would reach TextUnitsMaximum

// Resizes a block as std::realloc does: the new block with the old contents, or nullptr with the
// old block left untouched. Tests install one that fails.
using TextBlockReallocate = void* (*)(void* block, std::size_t bytes);

class CPsbManeger {
public:
    explicit CPsbManeger(TextBlockReallocate reallocate = nullptr);
    virtual ~CPsbManeger();
    CPsbManeger(const CPsbManeger&) = delete;
    CPsbManeger& operator=(const CPsbManeger&) = delete;

    // Allocates the first block of one growth step; 1 ok, 0 no memory.
    int Initialise();
    // Room for a text of length n plus two spare units: CapacityEnough, CapacityGrown,
    // CapacityNoMemory or CapacityTooLong. The block never shrinks.
    int EnsureCapacity(std::uint32_t n);

    // Every access below stays inside the block: positions and counts reaching past its end are
    // cut at the end (a read past it gives 0, a pointer past it nullptr).
    char16_t CharAt(std::uint32_t position) const;
    void SetCharAt(std::uint32_t position, char16_t unit);
    // Overwrites count units at position; moves nothing.
    void WriteChars(std::uint32_t position, const char16_t* source, std::uint32_t count);
    void ReadChars(char16_t* destination, std::uint32_t position, std::uint32_t count) const;
    // Moves count units from `from` down to `to` (to <= from): closes the gap of a deletion.
    void CloseRange(std::uint32_t to, std::uint32_t from, std::uint32_t count);
    // Moves count units from `from` up to `to` (to >= from), overlapping: opens room for an insertion.
    void OpenRange(std::uint32_t to, std::uint32_t from, std::uint32_t count);
    // The address of the unit at position, valid until the next growth; nullptr when position
    // (or position + count) lies past the block.
    char16_t* PointerAt(std::uint32_t position, std::uint32_t count = 0);
    const char16_t* PointerAt(std::uint32_t position, std::uint32_t count = 0) const;

    std::uint32_t Capacity() const { return m_capacity; }

private:
    // Units from position that lie inside the block, at most count.
    std::uint32_t UnitsInside(std::uint32_t position, std::uint32_t count) const;
    void MoveUnits(std::uint32_t to, std::uint32_t from, std::uint32_t count);

    char16_t* m_base = nullptr;
    std::uint32_t m_capacity = TextBufferGrowthStep;
    std::uint32_t m_step = TextBufferGrowthStep;
    TextBlockReallocate m_reallocate;
};
