/*
 * Edits a text whose length lives with the caller, not in the buffer. Room is asked for first,
 * then the units behind the edit are moved, then the new ones written and the length set, so a
 * refusal leaves everything unchanged.
 */
#include "editor/text/buffer_edits.h"

#include "foundation/message_box.h"
#include "resources/string_ids.h"

#include <algorithm>

bool EnsureTextRoom(CPsbManeger& buffer, std::uint64_t n, TextBufferViews* views)
{
    // A length past the buffer's 32-bit range is too long whatever the buffer would say.
    const int result = n > UINT32_MAX ? CapacityTooLong : buffer.EnsureCapacity(std::uint32_t(n));
    // Sent before any message box opens, so the views already know of the move while it is up.
    if ((result == CapacityGrown || result == CapacityNoMemory) && views)
        views->SendUpdateHint(UpdateHintRebind);
    if (result == CapacityNoMemory)
        MessageBoxByStringId(OutOfMemoryStringId, MB_OK);
    else if (result == CapacityTooLong)
        MessageBoxByStringId(TextTooLongStringId, MB_OK);
    return result == CapacityEnough || result == CapacityGrown;
}

// The text must not point into this buffer: the block may move, and its tail shifts, before text
// is read.
bool InsertIntoBuffer(CPsbManeger& buffer, std::uint32_t& length, std::uint32_t position, const char16_t* text,
                      std::uint32_t count, TextBufferViews* views)
{
    if (count == 0)
        return true;
    if (!EnsureTextRoom(buffer, std::uint64_t(length) + count, views))
        return false;
    position = std::min(position, length);
    // With length 10, position 4 and count 3, units 4 to 9 move to 7 to 12.
    if (position < length)
        buffer.OpenRange(position + count, position, length - position);
    buffer.WriteChars(position, text, count);
    length += count;
    return true;
}

void DeleteFromBuffer(CPsbManeger& buffer, std::uint32_t& length, std::uint32_t position, std::uint32_t count)
{
    position = std::min(position, length);
    // Subtracting from length avoids the overflow position + count could have.
    count = std::min(count, length - position);
    if (count == 0)
        return;
    if (position + count < length)
        buffer.CloseRange(position, position + count, length - position - count);
    length -= count;
}

bool ReplaceInBuffer(CPsbManeger& buffer, std::uint32_t& length, std::uint32_t position, std::uint32_t count,
                     const char16_t* text, std::uint32_t n, TextBufferViews* views)
{
    position = std::min(position, length);
    count = std::min(count, length - position);
    if (n > count && !EnsureTextRoom(buffer, std::uint64_t(length) - count + n, views))
        return false;
    // Replacing 3 units at 2 by 5 in a text of 10 moves the 5 units from index 5 to 7; the length
    // becomes 12.
    const std::uint32_t behind = position + count;
    if (n > count) {
        if (behind < length)
            buffer.OpenRange(behind + (n - count), behind, length - behind);
    } else if (n < count && behind < length) {
        buffer.CloseRange(position + n, behind, length - behind);
    }
    buffer.WriteChars(position, text, n);
    length = length - count + n;
    return true;
}
