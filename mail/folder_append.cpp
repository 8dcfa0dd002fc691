// Appending one message to a folder's three files, and keeping the three in step.
//
// The appends go ".mbx", ".hdx", ".ctx", so a message is only reached once its text is stored.
// An append that fails part way cuts the files it already lengthened back to where they were,
// so that record n of ".ctx" and record n of ".hdx" always describe the same message. An append
// that never finished (the process was killed, or cutting back failed) is found by the next
// append to the folder, which cuts its pieces off before appending; nothing of a message whose
// append returned is ever cut.

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"
#include "mail/header_rewriting.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "platform/file.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Error numbers of a failed append, shown to the maintainer with the file's path.
constexpr int kMailboxWriteError = 8;
constexpr int kIndexWriteError = 9;
constexpr int kStatusWriteError = 10;

constexpr qint64 kStatusRecordBytes = FolderStatusRecord::Length * 2;

// The file's length; 0 when it does not exist, -1 when it cannot be told.
qint64 FileLengthOrZero(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return info.st_size;
    return errno == ENOENT ? 0 : -1;
}

// Cuts the file back to length under its lock.
bool CutFileLocked(const QString& path, CriticalSection& lock, qint64 length)
{
    CCriticSec guard(lock);
    platform::File file;
    return file.open(path, platform::File::Mode::OpenReadWrite) && file.setLength(length);
}

// Where the complete index records of an index text end: the character after the CR LF of every
// eighth line. records gets their number, lastStart where the last of them begins; maxEnd the
// largest end (offset + length) in ".mbx" that they name, or -1 when one of them names no
// readable stretch.
qsizetype CompleteIndexRecords(QStringView index, qsizetype* records, qsizetype* lastStart, qint64* maxEnd)
{
    *records = 0;
    *lastStart = 0;
    *maxEnd = 0;
    qsizetype complete = 0;
    qsizetype lineStart = 0;
    int line = 0;
    qint64 offset = -1;
    for (;;) {
        const qsizetype cr = index.indexOf(u"\r\n", lineStart);
        if (cr < 0)
            return complete;
        const QStringView text = index.sliced(lineStart, cr - lineStart);
        bool ok = false;
        if (line == FolderIndexRecord::Offset) {
            offset = text.toLongLong(&ok);
            if (!ok || offset < 0)
                offset = -1;
        } else if (line == FolderIndexRecord::ByteLength) {
            const qint64 length = text.toLongLong(&ok);
            if (offset < 0 || !ok || length < 0 || *maxEnd < 0)
                *maxEnd = -1;
            else
                *maxEnd = std::max(*maxEnd, offset + length);
        }
        lineStart = cr + 2;
        if (++line == FolderIndexRecord::LineCount) {
            line = 0;
            ++*records;
            *lastStart = complete;
            complete = lineStart;
        }
    }
}

}  // namespace

bool CMailManeger::PrepareFolderForAppend(const QString& folder, const QString& indexPath, const QString& mailboxPath)
{
    FolderFileLengths lengths{FileLengthOrZero(folder), FileLengthOrZero(indexPath), FileLengthOrZero(mailboxPath)};
    if (lengths.status < 0 || lengths.index < 0 || lengths.mailbox < 0)
        return false;
    {
        std::lock_guard lock(folderStateMutex_);
        const auto known = checkedFolderLengths_.find(folder);
        if (known != checkedFolderLengths_.end() && known->second == lengths)
            return true;
    }
    // Files over the reading limits could not be read back, and could not be checked here.
    if (lengths.status > kMaxStatusFileChars * 2 || lengths.index > kMaxIndexFileChars * 2)
        return false;
    const QString status = ReadStatusFileLocked(folder, kMaxStatusFileChars);
    const QString index = ReadIndexFileLocked(indexPath, kMaxIndexFileChars);
    if (status.size() * 2 != (lengths.status & ~qint64(1)) || index.size() * 2 != (lengths.index & ~qint64(1)))
        return false;  // changed under us, or unreadable

    const qint64 statusRecords = status.size() / FolderStatusRecord::Length;
    qsizetype indexRecords = 0, lastRecordStart = 0;
    qint64 maxEnd = 0;
    const qsizetype indexComplete = CompleteIndexRecords(index, &indexRecords, &lastRecordStart, &maxEnd);
    // A record that names text beyond ".mbx" would read a later message's text once more is
    // appended; such a folder needs repair, not more messages.
    if (maxEnd < 0 || maxEnd > lengths.mailbox)
        return false;

    qint64 keepIndex = qint64(indexComplete) * 2;
    if (indexRecords == statusRecords + 1) {
        // The index record of an append that never wrote its status record.
        keepIndex = qint64(lastRecordStart) * 2;
    } else if (indexRecords != statusRecords) {
        return false;
    }
    const qint64 keepStatus = statusRecords * kStatusRecordBytes;
    if (keepIndex != lengths.index && !CutFileLocked(indexPath, IndexFileLock, keepIndex))
        return false;
    if (keepStatus != lengths.status && !CutFileLocked(folder, StatusByteLock, keepStatus))
        return false;
    lengths.index = keepIndex;
    lengths.status = keepStatus;
    std::lock_guard lock(folderStateMutex_);
    checkedFolderLengths_[folder] = lengths;
    return true;
}

int CMailManeger::AppendMessageToFolder(const FolderStoreJob* job, const QString& folder, QStringView messageText,
                                        const QString& headerText, QStringView statusRecord, int threadState,
                                        QString* indexRecord)
{
    if (folder.isEmpty() || messageText.isEmpty() || statusRecord.size() != FolderStatusRecord::Length)
        return -1;
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);

    int error = 0;
    QString errorPath;
    int number = -1;
    QString record;
    {
        CCriticSec guard(MessageFileLock);
        qint64 mailboxLength = 0, indexLength = 0, statusLength = 0;
        if (!PrepareFolderForAppend(folder, indexPath, mailboxPath)) {
            error = kStatusWriteError;
            errorPath = folder;
        } else if (!WriteMailboxFileLocked(mailboxPath, messageText, true, &mailboxLength)) {
            error = kMailboxWriteError;
            errorPath = mailboxPath;
        } else {
            const QString header = headerText.isEmpty()
                                       ? messageText.left(HeaderPartLength(messageText)).toString()
                                       : headerText;
            record = BuildIndexRecord(job, header, mailboxLength, messageText.size(), threadState);
            bool cutOk = true;
            if (!WriteIndexFileLocked(indexPath, record, true, &indexLength)) {
                error = kIndexWriteError;
                errorPath = indexPath;
                cutOk = CutFileLocked(mailboxPath, MailboxFileLock, mailboxLength);
            } else if (!WriteWideFileLocked(folder, statusRecord, true, &statusLength)) {
                error = kStatusWriteError;
                errorPath = folder;
                cutOk = CutFileLocked(indexPath, IndexFileLock, indexLength);
                cutOk = CutFileLocked(mailboxPath, MailboxFileLock, mailboxLength) && cutOk;
            } else {
                number = int(statusLength / kStatusRecordBytes);
            }
            std::lock_guard lock(folderStateMutex_);
            if (number >= 0) {
                checkedFolderLengths_[folder] = {statusLength + kStatusRecordBytes, indexLength + record.size() * 2,
                                                 mailboxLength + messageText.size() * 2};
            } else if (!cutOk) {
                // The next append checks the folder and cuts off what is left of this one.
                checkedFolderLengths_.erase(folder);
            }
        }
    }
    if (error != 0) {
        ShowErrorDetailIfEnabled(error, errorPath);
        return -1;
    }
    const int slot = job ? job->accountIndex : ActiveAccountIndex;
    if (slot >= 0 && slot < kAccountSlots) {
        std::lock_guard lock(folderStateMutex_);
        LastStoredFolder[slot] = folder;
        LastStoredNumber[slot] = number;
    }
    if (indexRecord)
        *indexRecord = record;
    return number;
}
