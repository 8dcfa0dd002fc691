#pragma once
// The trash emptied when the program closes: the exit setting, its schedule (every exit, once a
// day, or on chosen weekdays, at most once that day) and its reach (the current account's trash,
// or every account's).

#include <QDateTime>
#include <QtGlobal>

// Whether an exit now empties the trash, for the schedule type and the time of the last emptying
// (seconds since the epoch, 0: never).
bool TrashEmptyingDue(int scheduleType, qint64 lastEmptied, const QDateTime& now);

// Empties the trash folders when EmptyTrashAtEnd and the schedule say so, without asking, and
// keeps the time as the last emptying. Each emptied folder is gone from the message list too.
void EmptyTrashAtExit();
