#pragma once
// Repeated header fields, field removal and rewriting, and the reading view's header: the
// CMailManeger members are declared in mail/mail_manager.h; these are the small text routines
// they share with the other own-field and summary routines.

#include <QString>
#include <QStringView>

// Length of the header part of a message: through the CR LF in front of the empty line, the
// whole text when there is no empty line, 0 when the text begins with the empty line.
qsizetype HeaderPartLength(QStringView messageText);

// The first occurrence of the field in the header part, its name removed and its lines unfolded;
// empty when absent.
QString MessageHeaderFieldValue(QStringView messageText, QStringView fieldName);

// The first occurrence of the field (name at the text start or behind CR LF, case ignored)
// through its final CR LF; empty when absent.
QString FirstFieldOccurrence(QStringView text, QStringView fieldName);

// A Subject occurrence with its line breaks removed and its inner spacing kept, CR LF behind.
QString UnfoldSubjectKeepingSpace(QStringView occurrence);

// One field occurrence as a display line: blanks in front so that the name ends at nameWidth,
// and every further line (of 2 to 200) trimmed on the left and indented by continuationIndent.
QString FormatDisplayOccurrence(const QString& occurrence, QStringView fieldName, int nameWidth,
                                int continuationIndent);
