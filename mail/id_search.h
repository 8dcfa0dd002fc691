#pragma once
// The Esc of a Message-Id search. The searches run on the interface thread over many folder files;
// the window layer installs a probe that says whether Esc was pressed meanwhile (a key event it
// took out of the queue). A search that hears it sets IdSearchCancelFlag and stops; the caller
// clears the flag and ends the command silently.

#include <atomic>

extern std::atomic<int> IdSearchCancelFlag;

using IdSearchEscapeProbe = bool (*)();
// Installs the probe (null: none, Esc is never heard); returns the previous one.
IdSearchEscapeProbe SetIdSearchEscapeProbe(IdSearchEscapeProbe probe);
// Asks the probe (none installed: the stored-message views' EscapePressed); when Esc was pressed,
// sets IdSearchCancelFlag. True when the flag is set.
bool IdSearchEscapePressed();
