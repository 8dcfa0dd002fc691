#pragma once
// The program's help: dialogs open a help topic by its context number through one hook that the
// shell installs. The help file itself is not part of the program, so without a hook a help
// button does nothing.

using ApplicationHelpFunction = void (*)(int context);

// Installs the hook (null: none).
void SetApplicationHelp(ApplicationHelpFunction help);

// Opens the help topic of the context number through the installed hook.
void OpenApplicationHelp(int context);
