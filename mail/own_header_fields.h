#pragma once
// The values of the program's own "X-Korvi-" header fields that other parts write and read: the
// attachment path list, the scheduled-sending time, the parent reference of a draft and the
// status kind of a composition. The CMailManeger members for the status, log and UIDL fields are
// declared in mail/mail_manager.h.

#include <QString>
#include <QStringList>
#include <QStringView>

// The name of the field that lists a stored message's attachment files, with its blank.
inline constexpr QStringView kAttachmentFileField = u"X-Korvi-Attachment-File: ";

// The whole "X-Korvi-Attachment-File: " field for these paths (relative to the attachment
// folder): an entry holding a blank or a comma is quoted, every entry is followed by "," and
// CR LF, and every entry after the first stands on a continuation line of 25 blanks.
QString MakeAttachmentFileField(const QStringList& paths);
// The entries of an unfolded field value: split at commas outside quotes, quotes removed, empty
// entries left out.
QStringList SplitAttachmentFileList(QStringView value);

// "X-Korvi-SendReserved: 2 " and the time as exactly 20 digits, CR LF.
QString MakeSendReservedLine(qint64 time);
// The scheduled time of the message's "X-Korvi-SendReserved: 2 " line (found behind a CR LF);
// -1 when there is none or its value is not exactly 20 digits up to the CR LF.
qint64 ParseSendReservedTime(QStringView messageText);
// Where the 20 digits of that line begin; -1 under the same conditions.
qsizetype FindSendReservedTime(QStringView messageText);
// The number of digits of that time.
inline constexpr qsizetype kSendReservedTimeDigits = 20;
// The reservation lines of a stored message, read from its header only: the plain line
// "X-Korvi-SendReserved: 1" on a line of its own (case ignored), and the periodic line's time
// (-1 as ParseSendReservedTime gives it). The one reader for every check of a reservation.
struct SendReservedHeader {
    bool plain = false;
    qint64 stamp = -1;
};
SendReservedHeader ReadSendReservedHeader(QStringView messageText);

// The name of the field a draft keeps the message it answers in, with its blank.
inline constexpr QStringView kParentField = u"X-Korvi-Parent: ";
// The items of an "X-Korvi-Parent: " value: kind 1 (replied) or 2 (forwarded), the parent's
// folder, its number and the composer's text. False (and nothing set) for another kind or
// fewer than four tab-separated items.
struct ParentReference {
    int kind = 0;
    QString folder;
    QString number;
    QString note;
};
bool ParseParentValue(QStringView value, ParentReference* reference);

// The status kind of "X-Korvi-Status2: " (1-4); 0 for any other value.
int ParseStatus2Value(QStringView value);
