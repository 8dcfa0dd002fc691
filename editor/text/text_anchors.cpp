#include "editor/text/text_anchors.h"

#include <algorithm>

int TextAnchors::Count() const
{
    return int(std::count_if(offsets.begin(), offsets.end(), [](std::uint32_t a) { return a != AnchorUnset; }));
}

int TextAnchors::Set(std::uint32_t offset, std::uint32_t textLength)
{
    const int slot = int(nextSlot & 1u);
    offsets[std::size_t(slot)] = std::min(offset, textLength);
    nextSlot = std::uint32_t(slot ^ 1);
    return slot;
}

void TextAnchors::Adjust(std::uint32_t offset, std::int64_t delta, std::uint32_t textLength)
{
    if (delta == 0)
        return;
    // The later anchor takes text typed exactly at its place, so that typing at the end of an
    // anchored range extends the range; the earlier one stays where the range starts.
    const std::uint32_t later = Count() == 2 ? std::max(offsets[0], offsets[1]) : AnchorUnset;
    std::array<std::uint32_t, 2> moved = offsets;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::uint32_t a = offsets[i];
        if (a == AnchorUnset)
            continue;
        std::int64_t value = a;
        if (delta > 0) {
            const bool laterOfTwo = a == later && offsets[0] != offsets[1];
            if (a > offset || (a == offset && laterOfTwo))
                value += delta;
        } else {
            const std::int64_t removed = -delta;
            if (a <= offset)
                value = a;
            else if (std::int64_t(a) >= std::int64_t(offset) + removed)
                value -= removed;
            else
                value = offset;
        }
        moved[i] = std::uint32_t(std::clamp<std::int64_t>(value, 0, textLength));
    }
    offsets = moved;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> TextAnchors::Range(std::uint32_t textLength) const
{
    if (Count() != 2 || offsets[0] > textLength || offsets[1] > textLength || offsets[0] == offsets[1])
        return std::nullopt;
    return std::minmax(offsets[0], offsets[1]);
}
