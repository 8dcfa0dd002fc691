#pragma once
// Dot-stuffing and the end-of-data line of the SMTP/POP3/NNTP transfer form: lines end in CR LF,
// a line that begins with "." carries a second ".", and a message ends with a line holding only
// ".". Outgoing texts are kept in this form from the moment they are built; the store, the
// protocol clients and the rebuild convert with these routines.
//
// A line start is the first character of the text or a character right after CR LF; a "." after
// a lone LF or a lone CR is not at a line start, so it is left as it is. Every routine returns a
// new string; the byte-string twins behave the same.

#include <QByteArray>
#include <QString>
#include <QStringView>

// CR LF "." CR LF.
inline constexpr QStringView kEndOfDataText = u"\r\n.\r\n";

// Doubles every "." at a line start; with addEnd the end-of-data text follows (also on an empty text).
QString ApplyDotStuffing(const QString& text, bool addEnd);
QByteArray ApplyDotStuffingA(const QByteArray& bytes, bool addEnd);

// With stripEnd the end-of-data text is stripped first; then the first "." of every line that
// begins with "." is dropped ("..": ".", a line ".": an empty line).
QString UndoDotStuffing(const QString& text, bool stripEnd);
QByteArray UndoDotStuffingA(const QByteArray& bytes, bool stripEnd);

// Removes a final end-of-data text, but only when it is the first one in the text; a text that
// begins with "." CR LF (the end line alone) gives an empty string.
QString StripEndOfData(const QString& text);
QByteArray StripEndOfDataA(const QByteArray& bytes);

// Appends the end-of-data text unless the text already ends with it.
QString EnsureEndOfData(const QString& text);
