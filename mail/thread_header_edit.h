#pragma once
// The header rewrites of thread editing. Threads are made from the stored messages' own headers, so
// putting a message into another thread, or taking it out of its own, changes its header: attached,
// it answers the new parent ("In-Reply-To:") and, when it is older than the parent, its "Date:"
// moves just after the parent's; cut, it answers nothing ("In-Reply-To:" and "References:" go).
// Also the index records of messages stored behind the rewritten one, whose offsets in the ".mbx"
// move by the change of its length.

#include <QString>
#include <QStringView>
#include <QtGlobal>

class CMailManeger;

// The header made to answer parentId; with a date given, its "Date:" becomes that date. The former
// fields are kept as the rewrite of header fields keeps them.
QString MakeThreadAttachHeader(const CMailManeger& manager, const QString& header, const QString& parentId,
                               const QString& date);
// The header without "In-Reply-To:" and "References:".
QString MakeThreadCutHeader(const CMailManeger& manager, const QString& header);
// The "Date:" value of a message attached to a parent of the given time: adjustingSeconds later.
QString MakeThreadAdjustedDate(qint64 parentTime, int adjustingSeconds);
// The index records (groups of eight lines) with the offset on the first line of each group moved
// by delta bytes. A group cut short at the end is kept as it stands.
QString ShiftIndexRecordOffsets(QStringView indexText, qint64 delta);
