#pragma once
// Undo and Redo: the newest record of one store is replayed backwards through the editing
// primitives and its reverse is written into the other store.

#include "editor/text/text_edit_primitives.h"

// What one step did.
enum class UndoStepResult {
    Nothing,  // the store was empty, or its top record cannot be replayed alone
    Done,
    Again,  // part of a chain: the command runs again (the editing window may post it instead)
};

UndoStepResult UndoStep(TextEditPrimitives& edits);
UndoStepResult RedoStep(TextEditPrimitives& edits);

// The Undo and Redo commands: steps until a whole chain of chained replacements is replayed.
// True when anything changed.
bool UndoEdit(TextEditPrimitives& edits);
bool RedoEdit(TextEditPrimitives& edits);

// Whether the commands are enabled.
bool CanUndo(TextEditPrimitives& edits);
bool CanRedo(TextEditPrimitives& edits);
