#pragma once
// Attachments of stored messages: the folder each stored message's files go to, unique file
// paths and the writing of decoded part data. The CMailManeger members are declared in
// mail/mail_manager.h.

#include <QByteArrayView>
#include <QString>

// The most attachment files one stored message lists; a message with more is stored as it
// arrived rather than leave files that nothing lists.
inline constexpr int kMaxAttachmentFiles = 50;

// The path unchanged when nothing of that name exists, else the first free title + "_01" ...
// "_99" + extension (the "_99" form when all are taken).
QString MakeUniqueFilePath(const QString& path);

// Writes the bytes as a new file (created, or replacing one of that name) and flushes it to disk,
// so that a stored message never lists a file that a crash left empty. False on any failure.
bool WriteAttachmentFile(const QString& path, QByteArrayView bytes);

// Whether a file is open in a composition window; installed by the window side. Attachments in
// use are not deleted. Returns the previous test; null: no file is in use.
using AttachmentInUseTest = bool (*)(const QString& path);
AttachmentInUseTest InstallAttachmentInUseTest(AttachmentInUseTest test);
