#pragma once
// The one way a link or a file reaches the desktop: the desktop's own opener (xdg-open) started
// with the target as its single argument, never through a shell. A web link goes as it is; a
// local file goes as an absolute "file://" URL, so that no name can read as an option. A file
// that the desktop would run instead of show (an executable, a script, a desktop entry) is never
// handed on, whatever its name says.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace platform {

// True when the text holds a control character (below 0x20, or 0x7f).
bool HasControlCharacter(QStringView text);

// True for a file the desktop could run: the execute permission, an ELF, "#!" or "MZ" (Windows
// program) start, or a desktop entry ("[Desktop Entry]" near its start).
bool IsFileTheDesktopWouldRun(const QString& path);
// True for a name some system runs when the file is opened: the last extension (blanks and dots
// behind it dropped, as such a system drops them) of a program, script or link.
bool HasProgramName(const QString& path);
// The one judgement of a file that comes from outside, an attachment or a link from a message:
// true when the desktop would run or install it rather than show it. Its name (HasProgramName),
// its content (IsFileTheDesktopWouldRun), or its type as the desktop's MIME database sees it (a
// program, a script, a package or a launcher), whichever says so first. A folder is none.
bool IsProgramFile(const QString& path);

// True when the target is a "file:" URL, the scheme in any case.
bool IsFileUrl(QStringView target);
// The local path a target names: for a "file:" URL its path with the escapes decoded, for a
// target without a scheme the target as it stands. Empty for a link of another scheme, and for a
// "file:" URL that names no file of this machine (another host, a malformed address, a control
// character once decoded), which must then be refused rather than passed on.
QString LocalPathOfTarget(const QString& target);

// The single argument handed to the desktop's opener for a target, or empty when the target must
// not be opened: a relative or missing path, a runnable file, a text with control characters, or a
// URL that does not begin with a scheme.
QString DesktopOpenArgument(const QString& target);

// Opens the target with the desktop's handler (started detached, the program does not wait for
// the browser); false when the target was refused or the opener could not be started.
bool OpenWithDesktop(const QString& target);

// Opens the target with the given program (a browser), the target as its single argument in the
// same form as above; false when refused or not started.
bool OpenWithProgram(const QString& program, const QString& target);

// Opens a local file with the given program (a viewer), its absolute path as the single argument:
// a path beginning with "/" reads as no option, and programs that take only files accept it. The
// same files are refused as above; false when refused or not started.
bool OpenFileWithProgram(const QString& program, const QString& path);

// Starts a program with its arguments, detached; tests replace it. Returns the previous starter.
using DesktopStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
DesktopStarter SetDesktopStarter(DesktopStarter starter);

// Runs one of the desktop's tools (xdg-mime, xdg-settings) and waits for it: its standard output,
// trimmed; empty when it could not start, took too long or failed.
QString RunDesktopTool(const QString& program, const QStringList& arguments);

// The ".desktop" entry the desktop opens web links with ("xdg-settings get default-web-browser",
// else "xdg-mime query default x-scheme-handler/http"), resolved to the program its Exec line
// names; empty when none is known.
QString DefaultBrowserProgram();

// The program of the desktop's default handler of a MIME type ("xdg-mime query default"), resolved
// the same way; empty when none is known.
QString DefaultProgramForMimeType(const QString& mimeType);

}  // namespace platform
