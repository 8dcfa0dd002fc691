#include "editor/text/undo_replay.h"

#include "editor/text/text_buffer.h"
#include "editor/text/undo_records.h"

#include <algorithm>
#include <string>

namespace {

// The first member that a second member of a pair closes.
std::uint32_t PartnerOf(std::uint32_t second)
{
    switch (second) {
    case UndoKindBoxReplacing:
        return UndoKindBoxReplaced;
    case UndoKindReplacing:
        return UndoKindReplaced;
    case UndoKindChainReplacing:
        return UndoKindChainReplaced;
    default:
        return 0;
    }
}

int Record(TextEditPrimitives& edits, CTesmoRD& store, std::uint32_t kind, std::uint32_t position, std::uint32_t length)
{
    return RecordEditInStore(store, nullptr, kind, position, length, edits.Text(), edits.TextLength());
}

// The removed text of a replayed insertion: the top record was of kind 1.
bool ReplayInsertion(TextEditPrimitives& edits, CTesmoRD& from, CTesmoRD& to)
{
    const UndoRecord top = from.Top();
    const std::uint32_t position = std::min(top.position, edits.TextLength());
    if (Record(edits, to, UndoKindDeleted, position, top.length) == RecordEditCancelled)
        return false;
    edits.DeleteText(position, top.length, true);
    from.Pop();
    return true;
}

// The saved text of a replayed deletion goes back in: the top record was of kind 2.
bool ReplayDeletion(TextEditPrimitives& edits, CTesmoRD& from, CTesmoRD& to)
{
    const UndoRecord top = from.Top();
    const std::uint32_t position = std::min(top.position, edits.TextLength());
    if (!edits.InsertText(position, from.DataOf(top), top.length, true))
        return false;
    Record(edits, to, UndoKindInserted, position, top.length);
    from.Pop();
    return true;
}

// A pair: the replacing text (the top record's range) goes, the replaced text (the first
// member's copy) comes back, and the reverse pair is written into the other store.
bool ReplayPair(TextEditPrimitives& edits, CTesmoRD& from, CTesmoRD& to)
{
    const UndoRecord second = from.Top();
    const UndoRecord first = from.At(from.Count() - 2);
    const bool chained = second.kind == UndoKindChainReplacing;
    const std::uint32_t firstKind = chained ? UndoKindChainReplaced : UndoKindReplaced;
    const std::uint32_t secondKind = chained ? UndoKindChainReplacing : UndoKindReplacing;
    const std::uint32_t paragraphs = chained ? edits.ParagraphCount() : 0;

    const std::uint32_t position = std::min(second.position, edits.TextLength());
    const std::uint32_t length = std::min(second.length, edits.TextLength() - position);
    // Kept so that a refused insertion can put the text back as it was.
    std::u16string replacing(length, u'\0');
    edits.Text().ReadChars(replacing.data(), position, length);

    const int stored = Record(edits, to, firstKind, position, length);
    if (stored == RecordEditCancelled)
        return false;
    edits.DeleteText(position, length, false);

    const std::uint32_t firstPosition = std::min(first.position, edits.TextLength());
    if (!edits.InsertText(firstPosition, from.DataOf(first), first.length, true)) {
        // The text only shrank, so the block still holds the old length.
        edits.InsertText(position, replacing.data(), length, false);
        if (stored == RecordEditStored)
            to.Pop();
        return false;
    }
    from.Pop();
    // A first member that could not be kept leaves no pair to close.
    if (stored == RecordEditStored)
        Record(edits, to, secondKind, firstPosition, first.length);
    from.Pop();
    if (chained)
        edits.ReflowParagraphs(paragraphs);
    return true;
}

// One step of either command: the newest record of `from` is replayed and its reverse goes into
// `to`. True when the text changed.
bool ReplayTop(TextEditPrimitives& edits, CTesmoRD& from, CTesmoRD& to)
{
    if (from.Empty())
        return false;
    const std::uint32_t kind = from.Top().kind;
    switch (kind) {
    case UndoKindInserted:
        return ReplayInsertion(edits, from, to);
    case UndoKindDeleted:
        return ReplayDeletion(edits, from, to);
    case UndoKindBoxReplacing:
    case UndoKindReplacing:
    case UndoKindChainReplacing:
        // A second member whose first was dropped with the oldest records, or never stored.
        if (from.Count() == 1) {
            from.Clear();
            return false;
        }
        if (from.At(from.Count() - 2).kind != PartnerOf(kind)) {
            from.Pop();
            return false;
        }
        return ReplayPair(edits, from, to);
    default:
        // A first member whose second was never stored: nothing to replay.
        return false;
    }
}

}  // namespace

UndoStepResult UndoStep(TextEditPrimitives& edits)
{
    CTesmoRD& undo = edits.UndoStore();
    const bool chained = !undo.Empty() && undo.Top().kind == UndoKindChainReplacing;
    if (!ReplayTop(edits, undo, edits.RedoStore()))
        return UndoStepResult::Nothing;
    // A chain of chained pairs is undone down to the pair of another kind that began it.
    return chained ? UndoStepResult::Again : UndoStepResult::Done;
}

UndoStepResult RedoStep(TextEditPrimitives& edits)
{
    CTesmoRD& redo = edits.RedoStore();
    if (!ReplayTop(edits, redo, edits.UndoStore()))
        return UndoStepResult::Nothing;
    // Undoing a chain wrote its chained pairs below the pair that began it, so redoing that pair
    // (or any record) with a chained pair next goes on with the chain.
    if (!redo.Empty() && redo.Top().kind == UndoKindChainReplacing)
        return UndoStepResult::Again;
    return UndoStepResult::Done;
}

namespace {

bool RunCommand(TextEditPrimitives& edits, UndoStepResult (*step)(TextEditPrimitives&))
{
    bool changed = false;
    for (;;) {
        const UndoStepResult result = step(edits);
        if (result != UndoStepResult::Nothing)
            changed = true;
        if (result != UndoStepResult::Again)
            return changed;
    }
}

}  // namespace

bool UndoEdit(TextEditPrimitives& edits)
{
    return RunCommand(edits, &UndoStep);
}

bool RedoEdit(TextEditPrimitives& edits)
{
    return RunCommand(edits, &RedoStep);
}

bool CanUndo(TextEditPrimitives& edits)
{
    return !edits.UndoStore().Empty();
}

bool CanRedo(TextEditPrimitives& edits)
{
    return !edits.RedoStore().Empty();
}
