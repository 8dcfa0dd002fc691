#pragma once
// Folder enumeration into name lists, folder paths created level by level, removal of folders
// with their files or of whole folder trees, copies and moves of folder trees with an overwrite
// question, and the pruning of stored log mailboxes.
//
// Lists are QStringLists standing for the NUL lists of the program: each routine is given a
// capacity in characters (every entry counting its length plus one) and reports overflow with
// -1 once an entry is left that would begin within 261 characters of the capacity.
//
// Folder paths end in '/' unless said otherwise. Patterns are a folder part and a file-name part
// with '*' and '?' ("*.*" matches every name); names match with case, as Linux file names do.
// Entries are taken as they stand in the folder: a link is never followed into another folder
// (a link to a folder is listed as a file, so that removing it removes only the link), and the
// entries "." and ".." are never listed.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Room for one more full path: a list stops when fewer characters than this remain.
inline constexpr qsizetype kListPathReserve = 261;
// The list capacity of the removers and copiers.
inline constexpr qsizetype kFolderListCapacity = 409600;

// The shared enumeration: one at a time, for the interface thread.
int FindFirstFolderShared(const QString& pattern, QString& out, bool fullPath);
int FindNextFolderShared(QString& out, bool fullPath);
int FindFirstFileEntryShared(const QString& pattern, QString& out);
int FindNextFileEntryShared(QString& out);
int StartSharedFileFind(const QString& pattern, QString& out);
int FindNextFileOfPatterns(QString& out);
void CloseSharedFind();

// The list routines run their own enumeration and are safe on any thread.
qsizetype ListSubfolders(const QString& pattern, QStringList& out, qsizetype capacity, bool fullPath);
qsizetype ListFolderTree(const QString& folderPattern, QStringList& out, qsizetype capacity);
qsizetype ListMatchingFiles(const QString& pattern, QStringList& out, qsizetype capacity);
qsizetype ListMatchingFilesInTree(const QString& pattern, QStringList& out, qsizetype capacity);
// The same two listings by the names the folder tree calls them: the pattern's own folder, and
// the pattern's folder with every folder below it (-1 after message 57695 when they do not fit).
inline int FindFirstOfPatterns(const QString& pattern, QStringList* out, qsizetype capacity)
{
    return int(ListMatchingFiles(pattern, *out, capacity));
}
inline int ExpandWildcardsInFileList(const QString& pattern, QStringList* out, qsizetype capacity)
{
    return int(ListMatchingFilesInTree(pattern, *out, capacity));
}

// Creates every missing level of the path (at most 29 levels); true when all of them exist.
bool CreateFolderPath(const QString& path);
// The removers take only folders that lie in the accounts folder (the data folder's "Account/"):
// a path that is empty, does not end in '/', is "/", lies elsewhere, holds a "." or ".."
// component, or leads elsewhere through a link is refused with false.
//
// Removes the folder's files and then the folder; with onlyFolder only the folder, when empty.
// True when the folder is gone.
bool RemoveFolderWithFiles(const QString& folder, bool onlyFolder);
// Removes every folder below the folder, deepest first, and then the folder itself, each with
// RemoveFolderWithFiles. True when every one of them is gone.
bool RemoveFolderTree(const QString& folder, bool onlyFolders);
// The first count paths of the list with at least two separators, deepest first; paths of equal
// depth keep their order. Returns how many were written.
qsizetype OrderPathsByDepth(qsizetype count, const QStringList& list, QStringList& out);

// 0 overwrite, 1 overwrite all, 2 skip, 3 cancel; 0 without asking when the target is free.
int AskToOverwrite(const QString& target, const QString& shownName, bool copying);
// The window layer shows the overwrite question (dialog "上書きの確認") and answers 0 to 3; without
// it the question is answered with cancel.
using OverwriteQuestion = std::function<int(const QString& shownName, bool copying)>;
void SetOverwriteQuestion(OverwriteQuestion question);

// Copies (or moves) the files of source into target, asking before each overwrite when ask is
// set; choice tells how the questions ended (1 overwrite all, 3 cancelled, else 0). False when a
// path is malformed, the list overflows, or a file could not be copied or moved.
bool CopyFolderFiles(const QString& target, const QString& source, bool ask, int& choice, bool move);
// Copies (or moves) every file of the source tree into the target tree. False when the list
// overflows, the user cancels, or a file could not be copied or moved. A move has each copy on
// the disk before it deletes the source; a copy to a free name is written as a plain copy is.
bool CopyFolderTree(const QString& target, const QString& source, bool move);

// With DeleteOverCountedLog on, keeps the AllowedLogCount newest log mailboxes of the receive and
// the send log folders and deletes the older ones.
void PruneLogMailboxes();

// The window layer shows a wait cursor while a long folder operation runs.
using WaitCursorSwitch = std::function<void(bool on)>;
void SetWaitCursorSwitch(WaitCursorSwitch cursorSwitch);
