#pragma once
// Server mailbox names and the local folders of an IMAP4 account: modified UTF-7 (the form names
// travel in), the escapes for characters a folder file name cannot hold, the account's mail
// directory in front of server names, and the mapping of a server name to a folder path inside
// the account folder and back. Local folder paths use '/' between levels; the escape codes are
// the same on every machine, so folder file names are too.
//
// A server name is outside input: whatever it holds, the local name made of it never leaves the
// account folder. A name that cannot be mapped safely (a ".." or "." level, an empty level, a NUL
// or another control character, a level or a whole name too long for a file name) gives no local
// name at all; the caller skips that mailbox.

#include <QChar>
#include <QString>
#include <QStringView>

// Escape codes in local folder file names: the backslash, and the '/' of a name whose hierarchy
// delimiter is not '/' (a '/' there is part of one level's name, not a level break).
inline constexpr QStringView kBackslashEscape = u"_y$e$n#_";
inline constexpr QStringView kSlashEscape = u"_s$l$a#_";
// In front of a local name that would equal one of the account's special local folders.
inline constexpr QStringView kClashMarker = u"Rx$_";
// The longest local name (UTF-16 units) and level (UTF-8 bytes) a server name may map to.
constexpr qsizetype kMaxLocalImapNameChars = 1000;
constexpr qsizetype kMaxLocalImapLevelBytes = 255;

// ---- Codecs
// The text in modified UTF-7 (ASCII); the text unchanged when it cannot be encoded.
QString EncodeMailboxName(const QString& text);
// Decodes into out (outSize characters); the number of characters written, -1 when the text
// does not fit or is not modified UTF-7 (a run without its closing '-', a run that is not a whole
// number of UTF-16 units, an '&' at the end, a character above 0x7F).
int DecodeModifiedUtf7(QStringView encoded, QChar* out, int outSize);
// The decoded name, or an empty text (empty input, a failed decode, or any form but the one
// EncodeMailboxName gives the decoded name, so that one mailbox has one local folder).
QString ImapDecodeServerName(QStringView name);

// With a mail directory: the directory (+ delimiter unless it ends in it) in front of name,
// except INBOX and names below it while EnUnderInbox is off.
QString ApplyMailDirectory(const QString& name, QChar delimiter, const QString& mailDirectory);
// The ten escaped characters and their codes. The delimiter's own character is left alone when
// delimiter is a single character (IsSingleCharText); a longer text excepts none. With quote, the
// code of the double quote turns back into backslash + double quote (inside a quoted string).
QString EscapeFolderName(const QString& name, QStringView delimiter);
QString UnescapeFolderName(const QString& name, QStringView delimiter, bool quote);
bool IsSingleCharText(QChar c, QStringView text);
// (The digit alphabet of generated file names, DigitAlphabetChar, is the mail store's:
// mail/source_copies.h.)

// ---- Server name <-> local relative name (inside the account folder, without extension)
// The local relative name ('/' between levels) of a decoded server name; empty when it cannot be
// mapped safely (*refusal, when given, then gets the reason for the IMAP4 log).
QString ImapLocalPathOfServerPath(const QString& name, QChar delimiter, const QString& mailDirectory,
                                  QString* refusal = nullptr);
// The server name (before modified UTF-7) of a local relative name. With forQuoting, a backslash
// comes out doubled and a double quote as backslash + quote (the text then goes between quotes
// as it is, not through ImapQuote).
QString ImapServerPathOfLocalName(const QString& relativeName, QChar delimiter, const QString& mailDirectory,
                                  bool forQuoting);
// kClashMarker + the folder's path inside its account folder, without extension.
QString ImapClashName(const QString& folderPath);
// ApplyMailDirectory under the name the callers use.
QString ImapServerNameOf(const QString& name, QChar delimiter, const QString& mailDirectory);

// The display name of a folder of an IMAP4 account (escapes turned back); empty when nothing
// changed or the folder's account is not IMAP4.
QString ServerNameOfFolderPath(const QString& folderPath, const QString& fileTitle);
// The inverse for a name typed for such a folder; empty when nothing changed or not IMAP4.
QString FolderPathOfServerName(const QString& folderPath, const QString& name);
