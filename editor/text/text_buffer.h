#pragma once
// The whole text of one document in one block of UTF-16 code units. The buffer keeps no length
// of its own: its owner keeps the text length and asks for room before the text grows.
//
// To its callers the block is one flat array of Capacity() units. Inside, the units lie in three
// runs with room between them: the units before the gap, the gap, the units from the gap to the
// text's end, a second room, and the units behind the text's end. An insertion or deletion in
// the middle of a long text then moves only the gap (to where the edit is) and never the whole
// text behind it.

#include <cstddef>
#include <cstdint>

// The process-wide maximum of a text in code units; the block never reaches it, since it always
// keeps two spare units behind the text.
inline constexpr std::uint32_t TextUnitsMaximum = 0x1400000;
// The block grows (and starts) in steps of this many code units.
inline constexpr std::uint32_t TextBufferGrowthStep = 32768;
// The block holds, besides its capacity, room for the gap: this share of the capacity, and at
// least one growth step. A run of edits at one place moves the text behind it only once the
// room is used up, so about once every (capacity / share / 2) units typed or deleted there.
inline constexpr std::uint32_t TextBufferGapShare = 16;

// Results of CPsbManeger::EnsureCapacity.
inline constexpr int CapacityEnough = 0;
inline constexpr int CapacityGrown = 1;     // the block moved: every pointer into it is stale
inline constexpr int CapacityNoMemory = 2;  // the old block and its text stay as they were
inline constexpr int CapacityTooLong = 3;   // the text would reach TextUnitsMaximum

// Resizes a block as std::realloc does: the new block with the old contents, or nullptr with the
// old block left untouched. Tests install one that fails.
using TextBlockReallocate = void* (*)(void* block, std::size_t bytes);

class CPsbManeger;

// Reads units of a buffer wherever they lie, without moving any: unit i costs a compare or two.
// Valid until the buffer next changes (an edit, a growth or a PointerAt call).
class TextUnits {
public:
    explicit TextUnits(const CPsbManeger& buffer);
    // Positions past the block read as 0.
    char16_t operator[](std::uint32_t position) const
    {
        if (position < m_gap)
            return m_base[position];
        if (position < m_end)
            return m_base[std::size_t(position) + m_gapUnits];
        return position < m_capacity ? m_base[std::size_t(position) + m_reserve] : char16_t(0);
    }

private:
    const char16_t* m_base;
    std::uint32_t m_gap;
    std::uint32_t m_end;
    std::uint32_t m_gapUnits;
    std::uint32_t m_reserve;
    std::uint32_t m_capacity;
};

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
    // When from + count is the text's end, this costs the units deleted, not the text behind.
    void CloseRange(std::uint32_t to, std::uint32_t from, std::uint32_t count);
    // Moves count units from `from` up to `to` (to >= from), overlapping: opens room for an
    // insertion. When from + count is the text's end, this costs the units opened.
    void OpenRange(std::uint32_t to, std::uint32_t from, std::uint32_t count);
    // The address of the unit at position, with the count units from it lying one after the
    // other; valid until the buffer next changes or PointerAt is called again. nullptr when
    // position (or position + count) lies past the block. A range across the gap moves the gap
    // out of it, which costs the units between the gap and the range's nearer end: ask for the
    // units to be read, not for the whole text (TextUnits reads anywhere without moving).
    char16_t* PointerAt(std::uint32_t position, std::uint32_t count = 0);
    const char16_t* PointerAt(std::uint32_t position, std::uint32_t count = 0) const;

    std::uint32_t Capacity() const { return m_capacity; }

private:
    friend class TextUnits;

    // Units from position that lie inside the block, at most count.
    std::uint32_t UnitsInside(std::uint32_t position, std::uint32_t count) const;
    // Where the unit at position lies in the block, and how many units from it lie in one piece
    // (at most count).
    std::size_t Physical(std::uint32_t position) const;
    std::uint32_t PieceUnits(std::uint32_t position, std::uint32_t count) const;
    // Moves as memmove would on the flat array, piece by piece.
    void MoveUnits(std::uint32_t to, std::uint32_t from, std::uint32_t count);
    // Open and close at the gap; false when the room cannot take the edit.
    bool OpenAtGap(std::uint32_t from, std::uint32_t count, std::uint32_t units);
    bool CloseAtGap(std::uint32_t to, std::uint32_t count, std::uint32_t units);

    // The layout changes below keep every unit's value; they only move units in the block.
    void Reshape(std::uint32_t gap, std::uint32_t end) const;
    void MoveGap(std::uint32_t gap) const;
    void MoveEnd(std::uint32_t end) const;
    void ResizeGap(std::uint32_t gapUnits) const;
    void MakeOnePiece(std::uint32_t position, std::uint32_t count) const;
    std::uint64_t ReshapeCost(std::uint32_t gap, std::uint32_t end) const;

    char16_t* m_base = nullptr;
    std::uint32_t m_capacity = TextBufferGrowthStep;
    std::uint32_t m_step = TextBufferGrowthStep;
    // Units the block holds beyond the capacity: the gap plus the second room.
    std::uint32_t m_reserve = 0;
    // The layout: positions below m_gap lie where they are; from m_gap to m_end, m_gapUnits
    // further on; from m_end on, m_reserve further on. 0 <= m_gap <= m_end <= m_capacity and
    // 0 <= m_gapUnits <= m_reserve. The owner's edits keep m_end at the text's end, so the
    // second room takes the units an insertion pushes past the end and gives back those a
    // deletion leaves there, as the flat array does. Reading through a const buffer may change
    // the layout (PointerAt), never a unit's value.
    mutable std::uint32_t m_gap = 0;
    mutable std::uint32_t m_end = 0;
    mutable std::uint32_t m_gapUnits = 0;
    TextBlockReallocate m_reallocate;
};
