// The locked file primitives of the folder files: each holds its file's lock around one
// whole-file operation and takes no other lock inside it.

#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "platform/file.h"

namespace {

using platform::File;

QString ReadWideFile(const QString& path, qsizetype maxChars)
{
    // Read straight into the text: a buffer copied into a text afterwards would hold a large
    // index file twice while the list is built from it.
    File file;
    if (!file.open(path, File::Mode::Read))
        return {};
    const qint64 length = file.length();
    if (length <= 1 || length > qint64(maxChars) * 2)
        return {};
    QString text(qsizetype(length / 2), Qt::Uninitialized);
    const qint64 got = file.read(text.data(), qint64(text.size()) * 2);
    if (got < 0)
        return {};
    text.truncate(qsizetype(got / 2));
    return text;
}

}  // namespace

bool CMailManeger::WriteWideFileLocked(const QString& path, QStringView text, bool append, qint64* oldLength)
{
    CCriticSec guard(StatusByteLock);
    return WriteWideBufferToFile(path, text, append, oldLength);
}

bool CMailManeger::WriteIndexFileLocked(const QString& path, QStringView text, bool append, qint64* oldLength)
{
    CCriticSec guard(IndexFileLock);
    return WriteWideBufferToFile(path, text, append, oldLength);
}

bool CMailManeger::WriteMailboxFileLocked(const QString& path, QStringView text, bool append, qint64* oldLength)
{
    CCriticSec guard(MailboxFileLock);
    return WriteWideBufferToFile(path, text, append, oldLength);
}

QString CMailManeger::ReadStatusFileLocked(const QString& path, qsizetype maxChars) const
{
    CCriticSec guard(StatusByteLock);
    return ReadWideFile(path, maxChars);
}

QString CMailManeger::ReadIndexFileLocked(const QString& path, qsizetype maxChars) const
{
    CCriticSec guard(IndexFileLock);
    return ReadWideFile(path, maxChars);
}

bool CMailManeger::ReplaceFileRangeLocked(const QString& path, qint64 maxSize, qint64 offset, qint64 oldLength,
                                          QByteArrayView newBytes)
{
    CCriticSec guard(MailboxFileLock);
    return ReplaceFileRange(path, maxSize, offset, oldLength, newBytes);
}

bool CMailManeger::ReplaceFileRangeW(const QString& path, qint64 maxSize, qint64 offset, qint64 oldLength,
                                     QStringView newText)
{
    return ReplaceFileRangeLocked(path, maxSize, offset, oldLength,
                                  QByteArrayView(reinterpret_cast<const char*>(newText.utf16()), newText.size() * 2));
}

bool CMailManeger::FlushFolderFiles(const QString& folder)
{
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);
    // The message text before its index and the index before its status, the order of the
    // appends, each under its own lock so that no append stands half done in the file.
    const struct {
        const QString* path;
        CriticalSection* lock;
    } files[] = {{&mailboxPath, &MailboxFileLock}, {&indexPath, &IndexFileLock}, {&folder, &StatusByteLock}};
    bool ok = true;
    for (const auto& file : files) {
        CCriticSec guard(*file.lock);
        platform::File handle;
        if (!handle.open(*file.path, platform::File::Mode::Read)) {
            // A folder that holds no message yet has nothing to put on the disk.
            if (handle.error() != platform::FileError::NotFound)
                ok = false;
            continue;
        }
        ok = handle.flushToDisk() && ok;
    }
    // The names of files made by the first append live in the folders' own entries.
    ok = platform::FlushFolderOfFile(mailboxPath) && ok;
    ok = platform::FlushFolderOfFile(folder) && ok;
    return ok;
}
