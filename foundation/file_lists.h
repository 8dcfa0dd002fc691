#pragma once
// Files named on the command line or in a request from a second instance: splitting such a text
// into paths, a one-at-a-time file search, the current folder, and the small path and memory
// routines the main frame and the editor call by these names.

#include "foundation/file_io.h"

#include <QString>
#include <QStringList>

#include <optional>

// With previous, the current folder is kept there first (false when it is 260 characters or
// longer); with usePathFolder the folder of path is used; then the current folder changes.
bool SetCurrentFolder(const QString& path, bool usePathFolder, QString* previous);

// A search over the files that match a pattern with wildcards ("folder/*.eml"); one at a time.
// Each gives 0 and the entry's full path (the pattern's folder and the name) while an entry is
// left, else 1 and the search is closed. Folders and special files are skipped.
int FindFirstFileInFolder(const QString& pattern, QString* fullPath);
int FindNextFileInFolder(QString* fullPath);
void CloseFileSearch();

// For an absolute path, the first file a search on it finds (a pattern names its first match);
// otherwise, or when nothing matches, the path unchanged.
QString NormalizeFilePath(const QString& path);

// The first token of the text: blanks outside quotation marks end it, quotation marks are dropped
// and two in a row inside quotes give one; at most 256 characters are kept. consumed counts every
// character walked over.
void ReadQuotedToken(QStringView text, QString* token, int* consumed);

// The text split into file paths: two or more tokens that are all absolute paths give one entry
// each; anything else is one entry, the whole text. Entries go through NormalizeFilePath when
// normalise is set. Returns the number of entries.
int SplitFileList(const QString& text, QStringList* entries, int maximum, bool normalise);

ByteBuffer AllocBlockNoThrow(qsizetype bytes);
ByteBuffer AllocMemNoThrow(qsizetype bytes);
bool RemoveFileQuietly(const QString& path);  // always true
bool PathExists(const QString& path);
QString GetFileNameOfPath(const QString& path);
QString GetFolderOfPath(const QString& path);  // with its trailing '/'
bool RenameFileIfTargetMissing(const QString& from, const QString& to);
// The index of the last '/' among the first length characters, or -1.
int LastBackslashIndex(QStringView text, int length);
QString ToForwardSlashes(const QString& path);
// "//" at the start of a path becomes "/".
QString FixDoubleBackslashAfterDrive(const QString& path);
// One leading and one trailing '"' removed.
QString Unquote(const QString& text);

// The text of lines first to first + count - 1 (counted from 0, each with its line end) of a
// regular file: a UTF-16 file (the folders' message files) by its units, any other as Shift_JIS
// bytes; NULs become blanks. nullopt when the file cannot be read or is not a regular file (a
// device would never end). A range past the end gives what is there.
std::optional<QString> ReadFileLineRange(const QString& path, qint64 firstLine, qint64 lineCount);
