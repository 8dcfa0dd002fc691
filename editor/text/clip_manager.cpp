/*
 * Keeps copied texts in a ring: slots fill in order until all are taken, then a new text
 * overwrites the oldest. The step methods move only currentSlot.
 */
#include "editor/text/clip_manager.h"

#include "foundation/frame_settings.h"

int CClipManeger::AddEntry(QStringView text)
{
    if (ClipHistory == 0)
        return 1;
    if (text.size() > MaxClipLength)
        return 0;
    // Done before a slot is chosen, because Clear resets count and nextSlot; the new text then
    // lands in slot 0.
    if (GetTotalLength() + text.size() > kClipTotalLimit)
        Clear();
    if (count != kClipSlots) {
        nextSlot = count;
        ++count;
    } else if (nextSlot >= kClipSlots) {
        nextSlot = 0;
    }
    entries[std::size_t(nextSlot)] = text.toString();
    currentSlot = nextSlot;
    nextSlot = (nextSlot + 1) % kClipSlots;
    return 1;
}

void CClipManeger::Clear()
{
    for (QString& entry : entries)
        entry.clear();
    count = 0;
    nextSlot = 0;
    currentSlot = kNoSlot;
}

qsizetype CClipManeger::GetTotalLength() const
{
    qsizetype total = 0;
    for (int i = 0; i < count; ++i)
        total += entries[std::size_t(i)].size();
    return total;
}

bool CClipManeger::StepOlder()
{
    if (!HasCurrent())
        return false;
    // With 5 entries, the step from slot 0 leads to slot 4.
    currentSlot = currentSlot == 0 ? count - 1 : currentSlot - 1;
    return true;
}

bool CClipManeger::StepNewer()
{
    if (!HasCurrent())
        return false;
    currentSlot = currentSlot == count - 1 ? 0 : currentSlot + 1;
    return true;
}

CClipManeger& TheClipManager()
{
    static CClipManeger manager;
    return manager;
}
