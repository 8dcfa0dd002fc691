#pragma once
// The two anchors of a document: text offsets the user marks to select the text between them
// later. They follow the text through insertions and deletions; each new anchor overwrites
// one of the two in turn, so two anchors set at two caret positions delimit a range.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

inline constexpr std::uint32_t AnchorUnset = 0xFFFFFFFFu;

struct TextAnchors {
    std::array<std::uint32_t, 2> offsets{AnchorUnset, AnchorUnset};
    // The slot the next anchor overwrites (0 or 1).
    std::uint32_t nextSlot = 0;

    // The number of set anchors (0 to 2).
    int Count() const;
    // Stores min(offset, textLength) in the next slot; returns the slot used.
    int Set(std::uint32_t offset, std::uint32_t textLength);
    // Keeps the anchors on their text after delta units were inserted (delta > 0) or deleted
    // (delta < 0) at offset; textLength is the length after the change.
    void Adjust(std::uint32_t offset, std::int64_t delta, std::uint32_t textLength);
    // The lower and the higher anchor when both are set, lie within the text and differ.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> Range(std::uint32_t textLength) const;
};
