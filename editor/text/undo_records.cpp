#include "editor/text/undo_records.h"

#include "editor/text/text_buffer.h"
#include "extensions/macro_flags.h"
#include "foundation/message_box.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <cstring>

bool UndoKindHasData(std::uint32_t kind)
{
    return kind == UndoKindDeleted || kind == UndoKindBoxReplaced || kind == UndoKindReplaced
           || kind == UndoKindChainReplaced;
}

CTesmoRD::CTesmoRD(std::uint32_t dataCapacity)
    : m_data(new char16_t[dataCapacity / 2 + 1]), m_dataCapacity(dataCapacity)
{}

CTesmoRD::~CTesmoRD() = default;

const char16_t* CTesmoRD::DataOf(const UndoRecord& record) const
{
    return m_data.get() + record.dataOffset / 2;
}

void CTesmoRD::DropOldest(int k)
{
    // The copies are stacked in record order, so everything up to the end of the last dropped
    // copy goes.
    for (int i = 0; i <= k; ++i) {
        const UndoRecord& r = At(i);
        if (r.dataOffset != UndoNoData)
            m_dataStart = r.dataOffset + 2 * r.length;
    }
    m_first += k + 1;
    m_count -= k + 1;
    if (m_count == 0)
        Clear();
}

int CTesmoRD::MakeRoom(std::uint32_t needed)
{
    if (needed > m_dataCapacity)
        return 0;
    if (m_count == UndoRecordSlots)
        DropOldest(0);
    std::uint32_t room = m_dataCapacity - DataUsed();
    if (room < needed) {
        int k = 0;
        for (; k < m_count; ++k) {
            const UndoRecord& r = At(k);
            if (r.dataOffset == UndoNoData)
                continue;
            room += 2 * r.length;
            if (room >= needed)
                break;
        }
        if (k < m_count)
            DropOldest(k);
        else
            Clear();  // Not reached: needed fits the whole area, and every used byte belongs to a record.
    }
    // The new record and its copy go behind the others: at the ends of the areas the kept ones
    // move back to their starts.
    if (m_first + m_count == int(m_records.size())) {
        std::copy(m_records.begin() + m_first, m_records.begin() + m_first + m_count, m_records.begin());
        m_first = 0;
    }
    if (m_dataUsed + needed > m_dataCapacity) {
        std::memmove(m_data.get(), m_data.get() + m_dataStart / 2, m_dataUsed - m_dataStart);
        for (int i = 0; i < m_count; ++i) {
            UndoRecord& r = m_records[std::size_t(m_first + i)];
            if (r.dataOffset != UndoNoData)
                r.dataOffset -= m_dataStart;
        }
        m_dataUsed -= m_dataStart;
        m_dataStart = 0;
    }
    return 1;
}

void CTesmoRD::Append(std::uint32_t kind, std::uint32_t position, std::uint32_t length, const char16_t* copy)
{
    UndoRecord& r = m_records[std::size_t(m_first + m_count++)];
    r = UndoRecord{kind, position, length, UndoNoData};
    if (copy) {
        r.dataOffset = m_dataUsed;
        std::copy_n(copy, length, m_data.get() + m_dataUsed / 2);
        m_dataUsed += 2 * length;
    }
}

void CTesmoRD::Pop()
{
    if (m_count == 0)
        return;
    const UndoRecord& r = At(--m_count);
    if (r.dataOffset != UndoNoData)
        m_dataUsed = r.dataOffset;
    if (m_count == 0)
        Clear();
}

void CTesmoRD::Clear()
{
    m_first = 0;
    m_count = 0;
    m_dataStart = 0;
    m_dataUsed = 0;
}

void ClearUndoStores(CTesmoRD& undo, CTesmoRD& redo)
{
    undo.Clear();
    redo.Clear();
}

int RecordEditInStore(CTesmoRD& store, CTesmoRD* redoToClear, std::uint32_t kind, std::uint32_t position,
                      std::uint32_t length, const CPsbManeger& text, std::uint32_t textLength)
{
    if (redoToClear)
        redoToClear->Clear();
    if (!UndoKindHasData(kind)) {
        store.MakeRoom(0);
        store.Append(kind, position, length, nullptr);
        return RecordEditStored;
    }
    // Only text that is there can be kept: the range is cut to the text.
    position = std::min(position, textLength);
    length = std::min(length, textLength - position);
    if (!store.MakeRoom(2 * length)) {
        store.Clear();
        if (TheMacroRecordingFlags().playing)
            return RecordEditWithoutUndo;
        const int answer
            = MessageBoxByStringId(UndoStoreOverflowStringId, platform::MB_YESNO | platform::MB_ICONQUESTION);
        return answer == platform::IDYES ? RecordEditWithoutUndo : RecordEditCancelled;
    }
    // The range lies inside the text, so inside the block; a copy marks the record as one with
    // data even when it is empty.
    static const char16_t none = 0;
    const char16_t* copy = text.PointerAt(position, length);
    if (!copy) {
        copy = &none;
        length = 0;
    }
    store.Append(kind, position, length, copy);
    return RecordEditStored;
}
