/*
 * Turns a numbered update hint into at most one change of the text, made through
 * TextEditPrimitives. The append and pending hints call the primitives directly, while the three
 * insert hints go through InsertRecorded, which also records the edit with the document. Depending
 * on the hint, arg carries a text pointer or a position. The result tells whether the hint is one
 * handled here, not whether the text changed.
 */
#include "editor/document/tesmo_doc.h"
#include "views/message/update_hints.h"

#include <algorithm>
#include <string>

namespace {

// Null gives 0 like an empty text, so callers need only one test.
std::uint32_t NulTerminatedLength(const char16_t* text)
{
    return text ? std::uint32_t(std::char_traits<char16_t>::length(text)) : 0;
}

// Inserts and records the insertion (kind 1) as typing does.
void InsertRecorded(CTesmoDoc& doc, TextEditPrimitives& edits, std::uint32_t position, const char16_t* text,
                    std::uint32_t count)
{
    // Clamped before use so that the insertion and its record name the same place: caret 12 in a
    // text of 10 becomes 10.
    position = std::min(position, edits.TextLength());
    if (edits.InsertText(position, text, count, true))
        doc.RecordEdit(edits.UndoStore(), UndoKindInserted, position, count, true);
}

}  // namespace

bool CarryOutTextHint(CTesmoDoc& doc, TextEditPrimitives& edits, int hint, quintptr arg, std::uint32_t caret,
                      std::uint32_t signatureBlockLength)
{
    const auto* text = reinterpret_cast<const char16_t*>(arg);
    const std::uint32_t length = edits.TextLength();
    switch (hint) {
    case UpdateHintAppendText:
        if (const std::uint32_t n = NulTerminatedLength(text))
            edits.InsertText(length, text, n, true);
        return true;
    case UpdateHintAppendPending:
    case UpdateHintFillPending:
        // The document's count sets the length here, not a zero unit, so text must hold at least n
        // units.
        if (const std::uint32_t n = doc.PendingInsertCount(); n > 0 && text)
            edits.InsertText(length, text, n, hint == UpdateHintAppendPending);
        return true;
    case UpdateHintDeletePending:
    case UpdateHintDeletePendingQuiet:
        // For the delete hints arg is the start position itself, not a pointer.
        if (const std::uint32_t n = doc.PendingDeleteCount(); n > 0)
            edits.DeleteText(std::uint32_t(arg), n, hint == UpdateHintDeletePending);
        return true;
    case UpdateHintInsertAtEnd:
    case UpdateHintInsertBeforeSignature:
    case UpdateHintInsertAtCaret: {
        if (!doc.IsTesmoDocument())
            return true;
        const std::uint32_t n = NulTerminatedLength(text);
        if (n == 0)
            return true;
        // The end is the fallback. With length 100 and a signature block of 20 the text goes in at
        // 80; a block of 0 or one longer than the text leaves it at 100, which also keeps the
        // unsigned subtraction from wrapping.
        std::uint32_t position = length;
        if (hint == UpdateHintInsertAtCaret)
            position = caret;
        else if (hint == UpdateHintInsertBeforeSignature && signatureBlockLength >= 1 && signatureBlockLength <= length)
            position = length - signatureBlockLength;
        InsertRecorded(doc, edits, position, text, n);
        return true;
    }
    default:
        return false;
    }
}
