#pragma once
// Emptying the trash: the command, which asks first, and the exit's, which follows the exit
// setting, its schedule (every exit, once a day, or on chosen weekdays, at most once a day) and
// its reach (the current account's trash, or every account's).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Whether an exit now empties the trash, for the schedule type and the time of the last emptying
// (seconds since the epoch, 0: never).
bool TrashEmptyingDue(int scheduleType, qint64 lastEmptied, const QDateTime& now);

// The attachment files of the trash's messages, one list per message, without the files that a
// message outside the trash (in any used account's folders) names too: a copy shares its files,
// and they must stay while it does.
QList<QStringList> AttachmentFilesOnlyInTrash(const QString& trash);

// Empties the folder; with ask, the user confirms first (and, when the attachment files go too,
// may keep them). With DeleteAttachmentWithTrashMail on and not declined, the attachment files
// that only the trash's messages name are deleted as well. False when nothing was emptied.
bool EmptyTrashFolder(const QString& trash, bool ask);

// Empties the trash folders when EmptyTrashAtEnd and the schedule say so, without asking, and
// keeps the time as the last emptying. Each emptied folder is gone from the message list too.
void EmptyTrashAtExit();
