#pragma once
// Reading a whole message file (".mbx") into its messages, and what the folder repair
// (CMailManeger::RepairFolder, mail/mail_manager.h) rebuilds a folder's index and status files
// from.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

// Every stored text ends with this line; nothing else in the message file says where one ends.
inline constexpr QStringView kStoredTextEndLine = u"\r\n.\r\n";
// A message file that divides into more messages than this is not read (message 59748).
inline constexpr qsizetype kMaxMailboxFileMessages = 156000;
// The status record every message gets from a repair: unread, new, no mark, no reply state.
inline constexpr QStringView kRepairedStatusRecord = u"10000\r\n";

// The messages of the message file, each with its end line; a last message without one (the file
// ends inside it) as it stands. Empty, with count 0, when the file holds no message or cannot be
// read: after a beep when it could not be read, after message 59766 when it is larger than
// MaxReceiveMailLen and free memory is short of twice its size, after message 59748 when it
// holds more than kMaxMailboxFileMessages messages.
QStringList ReadMailboxMessages(const QString& mailboxPath, int* count);
