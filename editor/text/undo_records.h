#pragma once
// The undo and redo stores of a document. An edit of the text is recorded as one record (or a
// pair) saying which range changed; a record of removed text keeps a copy of that text in the
// store's data area. Both the record slots and the data area are bounded: when either is full the
// oldest records are dropped, so the newest edits stay undoable.

#include <array>
#include <cstdint>
#include <memory>

class CPsbManeger;

// Record kinds.
inline constexpr std::uint32_t UndoKindInserted = 1;        // the range holds new text
inline constexpr std::uint32_t UndoKindDeleted = 2;         // text deleted at the position (kept)
inline constexpr std::uint32_t UndoKindBoxReplaced = 3;     // first of a box pair: the replaced text
inline constexpr std::uint32_t UndoKindBoxReplacing = 4;    // second of a box pair
inline constexpr std::uint32_t UndoKindReplaced = 5;        // first of an overwrite pair
inline constexpr std::uint32_t UndoKindReplacing = 6;       // second of an overwrite pair
inline constexpr std::uint32_t UndoKindChainReplaced = 7;   // first of a chained pair
inline constexpr std::uint32_t UndoKindChainReplacing = 8;  // second of a chained pair

inline constexpr int UndoRecordSlots = 512;
// The data area of every store, in bytes (32,768 code units).
inline constexpr std::uint32_t UndoDataCapacity = 65536;
// The data offset of a record without a copy.
inline constexpr std::uint32_t UndoNoData = 0xFFFFFFFF;

// Results of RecordEdit.
inline constexpr int RecordEditCancelled = 0;    // the user refused to go on without undo
inline constexpr int RecordEditWithoutUndo = 1;  // the copy could not be kept; the store is empty
inline constexpr int RecordEditStored = 2;

// True for the kinds that keep a copy of the text (2, 3, 5, 7).
bool UndoKindHasData(std::uint32_t kind);

struct UndoRecord {
    std::uint32_t kind = 0;
    std::uint32_t position = 0;             // code units
    std::uint32_t length = 0;               // code units
    std::uint32_t dataOffset = UndoNoData;  // bytes into the data area
};

class CTesmoRD {
public:
    // Allocates the data area (throws std::bad_alloc as a failed creation of the document).
    explicit CTesmoRD(std::uint32_t dataCapacity = UndoDataCapacity);
    virtual ~CTesmoRD();
    CTesmoRD(const CTesmoRD&) = delete;
    CTesmoRD& operator=(const CTesmoRD&) = delete;

    // Makes room for one more record and `needed` bytes of copy by dropping the oldest records:
    // 1 when there is room, 0 when needed is more than the whole area.
    int MakeRoom(std::uint32_t needed);

    // Appends a record; with copy set, its length code units are copied from copy into the data
    // area. The caller made room first.
    void Append(std::uint32_t kind, std::uint32_t position, std::uint32_t length, const char16_t* copy);
    // Removes the newest record and releases its copy.
    void Pop();
    void Clear();

    int Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Record i, 0 the oldest; Top() the newest (the store must not be empty).
    const UndoRecord& At(int i) const { return m_records[std::size_t(m_first + i)]; }
    const UndoRecord& Top() const { return At(m_count - 1); }
    // The saved copy of a record with data (length units); valid until the next MakeRoom.
    const char16_t* DataOf(const UndoRecord& record) const;
    // Bytes the kept copies take.
    std::uint32_t DataUsed() const { return m_dataUsed - m_dataStart; }
    std::uint32_t DataCapacity() const { return m_dataCapacity; }

private:
    // Drops records 0..k at once.
    void DropOldest(int k);

    // A full store drops its oldest record for every new one (replace-all records thousands):
    // a drop only moves where the records and the copies begin; they move back to the start of
    // their areas once the ends are reached, so a record costs no move of all the others.
    std::array<UndoRecord, 2 * UndoRecordSlots> m_records{};
    int m_first = 0;
    int m_count = 0;
    std::unique_ptr<char16_t[]> m_data;
    // The kept copies lie in bytes [m_dataStart, m_dataUsed) of the area; records keep their
    // offsets from its start.
    std::uint32_t m_dataStart = 0;
    std::uint32_t m_dataUsed = 0;
    std::uint32_t m_dataCapacity;
};

// Empties both stores (the replacement of the whole text calls it).
void ClearUndoStores(CTesmoRD& undo, CTesmoRD& redo);

// Appends a record of the text's range [position, position + length) to store, the range cut to
// the text's length. With redoToClear (every new edit), that store is emptied first. A copy that
// cannot fit in the whole data area empties the store and, unless a macro is being played back,
// asks the user (59433) whether to go on without undo.
int RecordEditInStore(CTesmoRD& store, CTesmoRD* redoToClear, std::uint32_t kind, std::uint32_t position,
                      std::uint32_t length, const CPsbManeger& text, std::uint32_t textLength);
