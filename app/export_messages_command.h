#pragma once
// The main frame's export of the selected messages to a file: the save dialog with the form and
// separator of the saved messages, then the list writes the file.

class CRegList;

// Runs the command over the list's selection; a failed write beeps.
void RunExportCommand(CRegList& list);
