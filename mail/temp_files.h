#pragma once
// The list of temporary attachment files the program deletes once it no longer needs them (the
// main window deletes it at shut-down), and the deletion itself, which removes only files inside
// the Attachment folder. Process-wide, used from the interface thread only.

#include <QString>
#include <QStringList>

// Whether a composition window has a document open in the folder; installed by the window side.
// While one has, the temporary files of that folder stay. Returns the previous test; null: none.
using ComposerFolderOpenTest = bool (*)(const QString& folder);
ComposerFolderOpenTest InstallComposerFolderOpenTest(ComposerFolderOpenTest test);

// Replaces the list (deleting the files of the one before) by these paths; nothing for none.
void SetTempFileList(const QStringList& paths);
// Deletes the listed files and empties the list.
void DeleteTempFileList();
// Deletes the files in order, each ".sig" with its source text, then their folder when empty.
// A path outside the Attachment folder stops the deletion there (the folder stays); a path
// inside it that the attachment-path check refuses is skipped with a beep.
void DeleteTempFiles(const QStringList& paths);
