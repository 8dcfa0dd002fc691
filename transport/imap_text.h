#pragma once
// Small text functions of the IMAP4 client and its neighbours: reply lines that begin with a key,
// quoted strings, leading digits, the companion paths of a folder file and the redirect target of
// an HTTP reply. Reply texts are bytes (one character per received byte).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Where a line beginning with key starts (0, or just after a CR LF), or -1.
qsizetype ImapFindLineStart(QByteArrayView text, QByteArrayView key, bool exactCase);
// The rest of that line (from the key, or after it with skipKey) without its line end; empty
// when there is none.
QByteArray ImapLineAfterKey(QByteArrayView text, QByteArrayView key, bool skipKey);
// The text as an IMAP quoted string: in double quotes, every double quote and backslash inside
// escaped with a backslash. The text is always quoted whole, even when it already has quotes at
// its ends (they are part of the name then). CR, LF and NUL cannot be quoted: the command that
// holds them is refused when it is sent.
QByteArray ImapQuote(QByteArrayView text);
// The leading decimal digits (empty when the text does not begin with one).
QByteArray LeadingDigits(QByteArrayView text);
// asPrefix: the folder's directory + text + the file name with extension; otherwise the path
// without extension + text + extension.
QString MakeFolderCompanionPath(const QString& folderPath, bool asPrefix, const QString& text);
// The target of the reply's "Location:" header, else of the first meta refresh in its head;
// empty when there is none.
QString GetRedirectUrl(QStringView reply);
