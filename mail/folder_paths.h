#pragma once
// Where a folder's files lie. A folder is named by its status file <dir>/<name>.ctx; every other
// file of it sits in the directory <dir>/<name> beside it and carries the folder's name:
// <dir>/<name>/<name>.hdx, .mbx, .prx, .pry, .ifx and .thx. The .prx, .pry, .ifx and .thx paths
// are in foundation/paths.h; the extensions of the index and message files in mail/mail_dates.h.

#include <QString>
#include <QStringView>
#include <QtGlobal>

inline constexpr QStringView kStatusFileExtension = u".ctx";

QString GetIndexPath(const QString& ctxPath);
QString GetMailboxPath(const QString& ctxPath);
void GetIndexAndMailboxPaths(const QString& ctxPath, QString& hdxPath, QString& mbxPath);
// The same with name in place of the folder's name, in the folder's own directory.
void GetIndexAndMailboxPathsNamed(const QString& ctxPath, QString& hdxPath, QString& mbxPath, const QString& name);

// Moves a folder's status file and its companions to the name of to (a status-file path); the
// companions stay in the directory of from and take to's name. No file is moved onto an existing
// one. A failed move of the status, index or message file undoes the moves before it and gives
// false; the property, display, IMAP and thread files are moved when they exist, and a failure
// there is passed over. Renaming the directory itself is the caller's step.
bool MoveMailboxWithCompanions(const QString& from, const QString& to);

// The file's length in bytes (its low 32 bits), 0 when it cannot be opened for reading while
// another holds it open for writing.
quint32 GetFileSizeByPath(const QString& path);
// That length in UTF-16 characters.
quint32 GetFileLengthInChars(const QString& path);
// The length, and in opened whether the file could be opened.
quint32 GetFileSizeAndExists(const QString& path, bool* opened);
