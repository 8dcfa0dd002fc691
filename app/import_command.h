#pragma once
// The main frame's import of message files into the current account's import folder: a file
// dialog for several files whose filter gives the files' form, then each file in turn.

#include <QString>

// The import forms as InitialImportIndex keeps them: one message per file, the program's mailbox
// in UTF-16, the program's mailbox as the bytes received, and three filters of Unix mailboxes.
inline constexpr int kImportIndexEml = 0;
inline constexpr int kImportIndexWideMailbox = 1;
inline constexpr int kImportIndexUnixMailbox = 2;
inline constexpr int kImportIndexUnixMailboxMbx = 3;
inline constexpr int kImportIndexUnixMailboxAny = 4;
inline constexpr int kImportIndexSourceMailbox = 10;

// The dialog's filter entry (from 1) for the stored form, and back: 0→1, 1→2, 10→3, 2→4, 3→5,
// 4→6; anything else is the first.
int ImportFilterOfIndex(int importIndex);
int ImportIndexOfFilter(int filter);

// The current account's import folder, made when missing; its inbox when the tree cannot make it.
QString ImportTargetFolder();

// Imports one file of the form into the folder; false when it failed (an eml file empty or over
// MaxReceiveMailLen is refused whole, never stored cut).
bool ImportFileOfIndex(const QString& path, int importIndex, const QString& folder);

// "インポート": the dialog, then each chosen file into the import folder (else the inbox); a
// failure beeps and leaves the remaining files.
void OnImport();
