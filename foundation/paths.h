#pragma once
// Path arithmetic on paths held as texts, existence tests, the rules for valid and safe file
// names, the companion files of a mail folder, single-file moves and deletes, and the free-space
// check that guards receiving and sending. Paths use '/'; a folder path ends in '/' where a
// routine says so.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <span>

// The companion files of a mail folder <dir>/<name>.ctx lie in <dir>/<name>/<name><extension>.
inline constexpr QStringView kFolderPropertyExtension = u".prx";
inline constexpr QStringView kDisplayPropertyExtension = u".pry";
inline constexpr QStringView kImapInfoExtension = u".ifx";
inline constexpr QStringView kThreadInfoExtension = u".thx";

// Longest file name, in characters, that the name rules accept.
inline constexpr qsizetype kMaxFileNameChars = 260;

// Path parts.
QString GetPathFolder(const QString& path);            // the folder with its trailing '/'
QString GetPathFileName(const QString& path);          // name with extension
QString GetPathExtension(const QString& path);         // extension with its dot, or empty
QString GetPathFileTitle(const QString& path);         // name without folder and extension
QString GetPathWithoutExtension(const QString& path);  // folder and title
// The path without a final '/'; the root "/" and a path without any other '/' stay unchanged.
QString RemoveTrailingBackslash(const QString& path);
// The path ending in '/'; an empty path gives "/".
QString AppendBackslash(const QString& path);
// Writes the path of every folder level that ends in a '/' (the root excepted) into levels, in
// order, and returns their number; 0 for an empty path or when the number reaches max.
int SplitPathLevels(const QString& path, QStringList& levels, int max);
// True for the root of the file system, the only path that names a whole drive here.
bool IsDriveSpec(const QString& text);

// Existence tests.
bool FileExists(const QString& path);          // a file, a folder or a link of that name exists
bool IsExistingFolder(const QString& folder);  // folder given without trailing '/'
bool FolderExists(const QString& folder);      // folder given with trailing '/'
bool PathIsFolder(const QString& path);
bool HasCompanionFolder(const QString& path);
bool FileExistsInFolder(const QString& name, const QString& folder);
// folder joined with a name taken from outside text (a header field, a list line), when the
// result lies inside the folder: the name is relative, holds no NUL, no ".." level and at most
// kMaxFileNameChars characters, '\\' counts as '/', and neither a symbolic link on the way nor
// the file itself leads out of the folder. Empty otherwise. folder is given with its trailing '/'.
QString FileInsideFolder(const QString& folder, QStringView name);

// File names.
// \ / : , ; * ? " < > |, U+00A0 and the characters below 32: what no file name of ours holds.
bool IsForbiddenFileNameChar(QChar c);
bool IsValidFileName(const QString& name);
QString SanitizeFileName(const QString& name);
bool IsValidAttachmentName(const QString& name);
QString LimitAttachmentName(const QString& name);
// A unique name + "_" + the at-sign-and-domain part of the display string's address.
QString MakeNameFromAddress(const QString& display);
bool IsHtmlFileName(const QString& extension);
bool IsHtmlExtension(const QString& extension);
bool IsNetscapeExe(const QString& path);
// Empties the entries of the first count paths that name images, sounds, videos or archives, and,
// with CheckMeToo off, the entry equal to ownEntry; returns how many non-empty entries remain.
qsizetype DropMediaAndArchiveEntries(QStringList& paths, qsizetype count, const QString& ownEntry);
// The path itself when it is empty or free, else the first free <folder><title>_<i><extension>
// for i = 1..1999; empty when every one of them is taken.
QString MakeUniqueFileName(const QString& path);

// Companion paths of a folder's status-file path; the Named forms use name in place of the title.
QString GetFolderPropertyPath(const QString& path);
QString GetFolderPropertyPathNamed(const QString& path, const QString& name);
QString GetDisplayPropPath(const QString& path);
QString GetDisplayPropPathNamed(const QString& path, const QString& name);
QString GetImapInfoPath(const QString& path);
QString GetImapInfoPathNamed(const QString& path, const QString& name);
QString GetThreadInfoPath(const QString& path);
QString GetThreadInfoPathNamed(const QString& path, const QString& name);

// Data-folder paths.

// A path stored under an older data folder (this machine's or another's, with either separator)
// moved onto the current accounts folder.
QString RebaseAccountPath(const QString& path);
QString RelativeToDataFolder(const QString& path);

// Single-file operations.
bool DeleteFileQuietly(const QString& path);
void DeleteFiles(std::span<const QString> paths);
bool MoveFileIfTargetAbsent(const QString& from, const QString& to);
bool MoveFolder(const QString& from, const QString& to);
void DeleteWorkFilesByEmlExt();
// Deletes the original kept beside a signature file of the attachment folder.
void DeleteSignatureOriginal(const QString& path);
// Creates the empty file <work folder><name>; its path, or empty when the name is empty or not a
// plain file name, or the file cannot be written.
QString CreateEmptyWorkFile(const QString& name);

// Disk space.
// The bytes this user can still write on the file system of the path; ok tells whether the
// query succeeded (0 on failure).
qint64 GetDiskFreeBytes(const QString& root, bool& ok);
// True to go on; false (after telling the user) when the file system of the accounts folder is
// short of space.
bool CheckDiskFreeSpace(bool strict);
// The file's size in KB, raised to the next whole KB, with ',' between groups of three digits;
// empty for an empty path or a size of 0.
QString FormatFileSizeKb(const QString& path);
