#pragma once
// The editing primitives that undo, redo and the document's text hints act through. The editing
// window fills them with its caret, re-layout and repaint; the document's own implementation
// works on the text buffer alone.

#include <cstdint>

class CPsbManeger;
class CTesmoRD;

class TextEditPrimitives {
public:
    virtual ~TextEditPrimitives() = default;

    virtual const CPsbManeger& Text() const = 0;
    virtual std::uint32_t TextLength() const = 0;

    // Inserts count units at position (cut to the text's end); moveCaret puts the caret behind
    // them. False, with nothing changed, when the text cannot grow (the message was shown).
    virtual bool InsertText(std::uint32_t position, const char16_t* text, std::uint32_t count, bool moveCaret) = 0;
    // Deletes count units at position (both cut to the text's end); moveCaret puts the caret at
    // the position.
    virtual void DeleteText(std::uint32_t position, std::uint32_t count, bool moveCaret) = 0;

    // The number of paragraphs, and a re-layout of the paragraphs from number `from` on, after a
    // chained replacement was undone or redone.
    virtual std::uint32_t ParagraphCount() const { return 0; }
    virtual void ReflowParagraphs(std::uint32_t /*from*/) {}

    // The document's two stores.
    virtual CTesmoRD& UndoStore() = 0;
    virtual CTesmoRD& RedoStore() = 0;
};
