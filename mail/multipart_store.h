#pragma once
// Multipart conversion when a message is stored: inline text parts are decoded and joined into
// one body, every other part becomes a file in the message's attachment folder, and the header
// lists the files. The CMailManeger members are declared in mail/mail_manager.h.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The boundary of the multipart/mixed wrapper around a single-part attachment message.
inline constexpr char kWrapBoundary[] = "------------Boundary_Kv7/39xQRTmnaE,";

// A single-part message (in transfer form or not) as the second part of a multipart/mixed
// message whose first part is empty; empty for an empty input.
QByteArray WrapAsMultipartMixed(QByteArrayView message);
// With CkAlternativeDotChar: a dot after every "ESC ( B ." that starts a line, so that the line
// starts with ".." once the escape is gone.
QByteArray StuffJisDotLines(QByteArrayView bytes);
// Quoted-printable decoding that keeps the stored form: "=2E" at a line start gives "..".
QByteArray DecodeQuotedPrintableKeepingDots(const QByteArray& bytes);
// True when the path has an extension other than ".ctx" (a plain file, not a folder).
bool IsPlainFileTarget(const QString& path);
// The charset number a part's text is read in: a part that names no charset (60) is read in the
// account's receive-charset setting (AccountCharsetToNumber) when there is one (not -1).
int PartCharsetNumber(int charsetNumber, int accountCharset);
