#pragma once
// Attachment file names: the RFC 2231 form of the "filename" parameter of Content-Disposition
// (written in ISO-2022-JP, read in the charset the parameter names), and the one rule that turns
// a name taken from a message into a file name that stays inside the attachment folder.
// The members of CMailManeger that belong here are declared in mail/mail_manager.h.

#include <QByteArray>
#include <QString>
#include <QStringView>

// One parameter line without its line break: a tab, "filename", "*" + section (section >= 0),
// then "*=" + prefix + the percent-escaped ISO-2022-JP bytes of the piece when it holds a blank,
// a ";" or a character of code 128 or more, else "=" + the piece.
QString MakeRfc2231FilenameParameter(QStringView piece, int section, QStringView prefix);

// The bytes of the filename value of one line of a Content-Disposition field; sectionSeen tells
// whether the line carried a section number. charset, when given, receives the charset the
// value's "charset'language'" prefix names (empty when it has none).
QByteArray ParseRfc2231FilenameLine(QStringView line, bool* sectionSeen, QString* charset = nullptr);

// The name as a plain file name inside the attachment folder, or empty when nothing of it is
// left (the caller then uses its default name). A name from a message may be hostile: folder
// parts ("../", "/", "\") are dropped and only the last component is kept; characters that file
// names cannot hold or that hide what a name says (controls, direction overrides, / \ : * ? " <
// > | , ;) become "$"; leading and trailing blanks and dots go, so that no name is "." or "..",
// hidden, or different on systems that drop trailing dots; device names (CON, NUL, COM1, ...)
// get a "_" in front so that the folder can be copied to any system; a name longer than
// MaxAttachNameLen characters (or 255 bytes of UTF-8) is cut in its title, keeping a short
// extension.
QString SafeAttachmentFileName(const QString& name);
