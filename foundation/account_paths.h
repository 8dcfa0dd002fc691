#pragma once
// Paths and files of the data folder that several subsystems share: the reserved-sending and
// drafts boxes of an account, the test of attachment file references, the system's special
// folders and the safety of a chosen data folder, the first bytes of a file, reads under the
// file-status lock, and one section cut out of ini text held in memory.

#include <QString>
#include <QtGlobal>

#include <span>

// Account folder paths.

// The account folder of a slot: the accounts folder + "Account" + (slot + 1) + "/"; empty for a
// slot outside 0..49 or before the data folders are set up.
QString GetAccountFolderPath(int slot);
// The part of a path after its account folder (the accounts folder + "Account" + one or two
// digits + "/"); empty outside every account folder.
QString GetFolderPathInAccount(const QString& path);
// "送信/" + the box title + ".ctx": the reserved-sending box inside an account folder.
QString GetReserveBoxPath();
QString GetAccountReserveBoxPath(int slot);
// Whether a folder is a reserved-sending box: the path itself (isRelative) or its part inside its
// account folder, compared with GetReserveBoxPath.
bool IsReserveBox(const QString& folderPath, bool isRelative);
QString GetAccountDraftsBoxPath(int slot);
QString StripAttachmentFolderPrefix(const QString& path);

// Attachment file references. Whatever the check level (AheaderCheckLevel), a reference never
// leads out of the attachment folder: a ".." component is refused at every level.
bool IsRelativePathAllowed(const QString& relativePath);
bool IsAllowedAttachmentPath(const QString& path);

// Special folders and data-folder safety.

// The folders the program knows by the system's numbers.
enum SpecialFolder : int {
    kAppDataFolder = 26,       // the user's application data: $XDG_DATA_HOME
    kSystemRootFolder = 36,    // the system's configuration: /etc
    kSystemFolder = 37,        // the system libraries: /usr/lib
    kProgramFilesFolder = 38,  // installed programs: /usr
};
// The folder with a trailing '/'; empty for a number the program does not know.
QString GetSpecialFolderPath(int csidl);
// True when the path lies in the programs', the system's or the configuration folder.
bool IsUnderSystemFolders(const QString& path);
// The program's file name without extension, as the program's own data files are named.
QString ProgramExecutableName();
QString GetAppDataFolderPath(bool withSeparator);
// True when one of the first 8 "*.dat" files of the folder belongs to another program.
bool HasForeignDatFile(const QString& folder);

// File tests and reads under the file-status lock.

bool IsUtf16File(const QString& path);
bool FileHeadHasNulChar(const QString& path, qsizetype n);
// The file's size in bytes; 0 when it cannot be opened.
qint64 GetFileSizeStatusLocked(const QString& path);
qsizetype ReadFilePartStatusLocked(const QString& path, qint64 offset, std::span<char> buffer);
// Offset and count in characters; returns the characters read.
qsizetype ReadFilePartCharsStatusLocked(const QString& path, qint64 offset, std::span<char16_t> buffer);

// Ini section text: the lines of the section (each with its CR LF) up to the next header line;
// header is "[name]", or name itself when nameIsHeader is set.
QString GetIniSectionText(const QString& text, const QString& name, bool nameIsHeader);
