#pragma once
// The checks made before an HTML message is shown, or an HTML attachment or a link is handed to
// the system's browser: active content is disarmed, a link to a program asks first, and an HTML
// attachment that refers to the other attachments of its folder is examined before it is opened.
//
// What counts as active content, and how it is disarmed:
// - the elements OBJECT, APPLET, SCRIPT, IFRAME, FRAME, EMBED, FORM and BASE, and a META element
//   that refreshes or redirects the page: the opening "<" + name becomes "<!-- " + NAME, so the
//   element turns into a comment;
// - event-handler attributes (every attribute whose name begins with "on"): renamed "x-on...";
// - attribute values that are javascript:, vbscript: or livescript: URLs, also when spelt with
//   character references, blanks or control characters inside the scheme: replaced by "#".
// Settings read: WarningSecurity1, HighSecurity, NavigateOutside, CheckMeToo, EnSimpleExist,
// MaxReceiveMailLen.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Disarms the active content of the text in place; true when it was changed. With
// WarningSecurity1 on the user is asked first (message 59680); Yes keeps the text as it is and
// gives false.
bool HasActiveHtmlContent(QString& text);
// The same on bytes (Shift_JIS or any ASCII-compatible charset).
bool HasActiveHtmlContentA(QByteArray& bytes);
// For a file with an HTML extension, given by its path or its "file:" URL: its text (at most
// MaxReceiveMailLen bytes, system code page) disarmed, when anything was disarmed; otherwise, and
// for other files, empty.
QString HtmlFileHasActiveContent(const QString& path);
QByteArray HtmlFileHasActiveContentA(const QString& path);

// True for a link to a program: a local path or "file:" URL (resolved to its path) that the
// attachment panes' rule counts as one (platform::IsProgramFile: its name, its content or its type
// in the desktop's MIME database), and a "file:" URL that names no file of this machine. Web links
// are never executable links.
bool IsExecutableLink(const QString& target);
// True for a target that is not executable; for an executable one, true when the user answers Yes
// to message 59682.
bool ConfirmExecutableLink(const QString& target);

// The path of a disarmed copy ("$$index.html" in the work folder) of an HTML file that held active
// content; empty otherwise. failed is set when the copy could not be written, and when the HTML file
// could not be read (so it cannot be shown to hold no active content).
QString MakeSafeHtmlCopy(const QString& path, bool* failed);
// The path of a copy in the work folder of an HTML attachment that refers to its sibling
// attachments; empty otherwise.
QString CopyReferencingHtmlToWork(const QString& path);

// The reference test: the HTML when it names one of the other files of the folder, else empty.
QString GetHtmlIfAttachmentsReferenced(const QString& html, const QString& folder);
// The same for an HTML file that lies in the attachment folder; its text, or empty.
QString GetHtmlFileIfAttachmentsReferenced(const QString& path);
QByteArray GetHtmlFileBytesIfAttachmentsReferenced(const QString& path);
// The text without characters below U+0021, "+" and apostrophes.
QString StripForReferenceTest(const QString& text);
QByteArray StripForReferenceTestA(const QByteArray& bytes);

// The names (without folder) of the files matching a path with wildcards ("folder/*.*"), at most
// maximum; 0 when none match or the names overflow maximum * 520 + 200 characters.
int ListFilesOfPattern(const QString& pattern, QStringList* names, int maximum);
// Deletes every file of the work folder, ignoring failures.
void ClearWorkFolder();
