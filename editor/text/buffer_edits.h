#pragma once
// Insertion and deletion on a text buffer whose length its owner keeps, and what a request for
// room tells the user and the views.

#include "views/message/update_hints.h"
#include "editor/text/text_buffer.h"

#include <cstdint>

// Whom the text's owner tells that the block moved: the document's views. With none installed
// nothing is told.
class TextBufferViews {
public:
    virtual ~TextBufferViews() = default;
    virtual void SendUpdateHint(int hint) = 0;
};

// Asks the buffer for room for a text of length n. A move or a failed move of the block sends
// the rebind hint to views (when given); no memory and a too long text show their message.
// True when the text may grow to n.
bool EnsureTextRoom(CPsbManeger& buffer, std::uint64_t n, TextBufferViews* views);

// Inserts count units of text at position (cut to the text's end) and adds count to length.
// False, with the text and length unchanged, when the buffer cannot hold the longer text.
bool InsertIntoBuffer(CPsbManeger& buffer, std::uint32_t& length, std::uint32_t position, const char16_t* text,
                      std::uint32_t count, TextBufferViews* views);

// Deletes count units at position (both cut to the text's end) and takes them off length.
// The block keeps its size.
void DeleteFromBuffer(CPsbManeger& buffer, std::uint32_t& length, std::uint32_t position, std::uint32_t count);

// Replaces count units at position (both cut to the text's end) by n units of text and sets
// length to match. The units behind the range move once, by the difference, not out and back.
// False, with the text and length unchanged, when the buffer cannot hold the longer text.
bool ReplaceInBuffer(CPsbManeger& buffer, std::uint32_t& length, std::uint32_t position, std::uint32_t count,
                     const char16_t* text, std::uint32_t n, TextBufferViews* views);
