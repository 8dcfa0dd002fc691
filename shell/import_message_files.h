#pragma once
// The main frame's import of message files into a folder, as the folder tree's drop and the
// message list's rereading use it.

#include <QString>
#include <QStringList>

// The import kinds handled: one message per file ("*.eml"); a received source, as the receive log
// keeps it, ended by a line of one dot; a Unix mailbox; one of the program's raw receive logs.
inline constexpr int kImportKindEmlFile = 0;
inline constexpr int kImportKindSource = 1;
inline constexpr int kImportKindUnixMailbox = 4;
inline constexpr int kImportKindRawLogMailbox = 10;

// Imports each file in turn into the folder; stops at the first file that fails. Nothing for no
// files or an empty folder. charset is the rereading dialog's default charset (kept for the
// kinds that read bytes). True when every file was imported.
bool ImportMessageFilesToFolder(const QStringList& paths, int kind, const QString& folder, const QString& separator,
                                int charset);
