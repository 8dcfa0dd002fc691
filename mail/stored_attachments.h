#pragma once
// Attachments of stored messages: the folder each stored message's files go to, unique file
// paths and the writing of decoded part data. The CMailManeger members are declared in
// mail/mail_manager.h.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace platform {
class File;
}

// The most attachment files one stored message lists; a message with more is stored as it
// arrived rather than leave files that nothing lists.
inline constexpr int kMaxAttachmentFiles = 50;

// The path unchanged when nothing of that name exists, else the first free title + "_01" ...
// "_99" + extension (the "_99" form when all are taken).
QString MakeUniqueFilePath(const QString& path);

// Writes the bytes as a new file (created, or replacing one of that name) and flushes it to disk,
// so that a stored message never lists a file that a crash left empty. False on any failure.
bool WriteAttachmentFile(const QString& path, QByteArrayView bytes);

// Flushes a just written attachment file to disk, or, while an AttachmentFlushBatch is open on
// the calling thread, leaves it to that batch. False when the flush failed.
bool FlushAttachmentFile(platform::File& file);

// A batch job (an import) puts its stored messages on the disk every so many messages, as a
// receiver does: while one of these is open on a thread, the attachment files that thread
// writes are flushed together by Flush (and by the end of the batch) rather than one by one.
// Other threads keep flushing each file as they write it.
class AttachmentFlushBatch {
public:
    AttachmentFlushBatch();
    ~AttachmentFlushBatch();
    AttachmentFlushBatch(const AttachmentFlushBatch&) = delete;
    AttachmentFlushBatch& operator=(const AttachmentFlushBatch&) = delete;

    // Puts every file written since the last Flush on the disk; a file removed since (its
    // message was not stored) is skipped. False when one could not be flushed.
    bool Flush();

private:
    friend bool FlushAttachmentFile(platform::File& file);
    AttachmentFlushBatch* outer_;
    QStringList written_;
};

// Whether a file is open in a composition window; installed by the window side. Attachments in
// use are not deleted. Returns the previous test; null: no file is in use.
using AttachmentInUseTest = bool (*)(const QString& path);
AttachmentInUseTest InstallAttachmentInUseTest(AttachmentInUseTest test);
