#pragma once
// Bringing back where the user was reading in an account: the folder and the message that the
// account history remembers for it (CRegList::SaveReadingPosition stores them).

// Once the event being handled is done (the tree has shown the account's inbox by then), the tree
// selects the account's remembered folder and the list its remembered message, when the message
// is still that item of the folder. Nothing with the tab bar switched off or nothing remembered.
void RestoreAccountReadingPosition(int account);
