#pragma once
// The main frame's reassembly of split messages: the menu's command over the selection, and the
// command the list posts when the message the user selected is a part of a split message.

class CRegList;

// automatic: the list asked (the posted command), not the user.
void RunReassembleCommand(CRegList& list, bool automatic);
// Enabled with the list idle and 1 .. 200 messages selected.
bool IsReassembleCommandEnabled(const CRegList& list);
