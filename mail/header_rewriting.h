#pragma once
// Repeated header fields, field removal and rewriting, and the reading view's header: the
// CMailManeger members are declared in mail/mail_manager.h; these are the small text routines
// they share with the other own-field and reply-subject routines.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Length of the header part of a message: through the CR LF in front of the empty line, the
// whole text when there is no empty line, 0 when the text begins with the empty line.
qsizetype HeaderPartLength(QStringView messageText);
qsizetype HeaderPartLength(QByteArrayView messageBytes);

// The first occurrence of the field in the header part, its name removed and its lines unfolded;
// empty when absent.
QString MessageHeaderFieldValue(QStringView messageText, QStringView fieldName);
