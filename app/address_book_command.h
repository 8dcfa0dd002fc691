#pragma once
// The main window's address-book command and the address-book windows' part of the program.

class CTesmoApp;

inline constexpr int kPluginEventAddressBook = 1503;

// Offered to the plug-ins first; when none takes it, the editing window opens (or comes forward).
void RunAddressBookCommand(CTesmoApp& app);
// The new-address dialog for adding a message's addresses. Idempotent.
void InstallAddressBookWindows();
