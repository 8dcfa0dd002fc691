#pragma once
// The fields of a new message from a mailto link: the text after "mailto:" split into To, Cc,
// Bcc, Subject and body. Links copied out of HTML often carry "&amp;" for "&", so every key is
// also found in that form. Percent escapes are UTF-8: a run of escapes that spells UTF-8 gives its
// characters, any other escaped byte stays one character of that code.
//
// The values are taken as they stand, line breaks included (a body may hold several lines); the
// outgoing header assembly keeps a line break in a subject or address from starting a header line.

#include <QString>
#include <QStringView>

// The value after the key (found without regard to case; an empty key takes the whole text), up
// to the first "?" or "&"; empty when the key is missing or the text is not longer than the key.
// With decode, percent escapes of a value of three characters or more are decoded.
QString GetMailtoParam(QStringView text, QStringView key, bool decode);

// Splits the text after the scheme. to gets the decoded address part, joined with "," to the
// "to=" value when the text has both; without a "?" that is all, and the result is false. The
// other outputs are cleared and then filled from their keys. True when a subject or a body was
// found.
bool ParseMailtoUrl(QStringView text, QString& to, QString& cc, QString& bcc, QString& subject, QString& body);
