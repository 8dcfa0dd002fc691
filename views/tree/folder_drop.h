#pragma once
// The file steps of a folder dropped in the tree: the folder's ".ctx" file and its directory
// copied or moved into a target directory. Both refuse (with a beep, false) a folder dropped on
// itself or into a folder below it, a name already taken in the target, and a failed step; both
// hold StoreLock, so that no worker stores into the folder while its files move.

#include <QString>

bool CopyFolderIntoDirectory(const QString& targetDirectory, const QString& folderPath);
bool MoveFolderIntoDirectory(const QString& targetDirectory, const QString& folderPath);
// The folder is one of the five standard folders of the active account (inside any account in
// the all-accounts mode).
bool IsStandardFolderForDrop(const QString& path);
