// Appending messages to a folder's three files, and keeping the three in step.
//
// The appends go ".mbx", ".hdx", ".ctx", so a message is only reached once its text is stored.
// An append that fails part way cuts the files it already lengthened back to where they were,
// so that record n of ".ctx" and record n of ".hdx" always describe the same message. An append
// that never finished (the process was killed, or cutting back failed) is found by the next
// append to the folder, which first brings the files into step: a partial record at the end of
// ".ctx" or ".hdx" is cut off, and a message with text and index record but no status record
// gets one. Nothing of a complete message is ever cut. A folder damaged in any other way
// (records of another size, status records beyond the index, index records naming text beyond
// ".mbx", files over the reading limits) takes no more messages until it is repaired.

#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_paths.h"
#include "mail/header_rewriting.h"
#include "mail/mail_dates.h"
#include "mail/mail_manager.h"
#include "platform/file.h"

#include <QFile>

#include <cerrno>
#include <limits>

using namespace Qt::StringLiterals;
#include <sys/stat.h>

namespace {

// Error numbers of a failed append, shown to the maintainer with the file's path.
constexpr int kMailboxWriteError = 8;
constexpr int kIndexWriteError = 9;
constexpr int kStatusWriteError = 10;

constexpr qint64 kStatusRecordBytes = FolderStatusRecord::Length * 2;

// The status record given to a stored message whose append broke off before its own: unread
// and new, so that the user sees it.
constexpr QStringView kCompletedStatusRecord = u"10000\r\n";

// The folder that refused this thread's last append for being full; empty when it was not refused so.
thread_local QString lastAppendFullFolder;

// The file's length and numbers; length 0 when it does not exist, -1 when it cannot be told.
CMailManeger::FolderFileState StatFileOrZero(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return {info.st_size, quint64(info.st_dev), quint64(info.st_ino)};
    return {errno == ENOENT ? 0 : -1};
}

// The same for a file this manager keeps open: through its open while it is parked untouched and
// still named, which saves looking the path up; else by its path.
CMailManeger::FolderFileState StatKeptFileOrZero(platform::ParkedFile* kept, const QString& path)
{
    CMailManeger::FolderFileState state;
    if (kept && kept->statParked(path, &state.length, &state.device, &state.inode))
        return state;
    return StatFileOrZero(path);
}

// Cuts the file back to length under its lock.
bool CutFileLocked(const QString& path, CriticalSection& lock, qint64 length)
{
    CCriticSec guard(lock);
    platform::File file;
    return file.open(path, platform::File::Mode::OpenReadWrite) && file.setLength(length);
}

// Where the complete index records of an index text end: the character after the CR LF of every
// eighth line. records gets their number; maxEnd the largest end (offset + length) in ".mbx"
// that they name, or -1 when one of them names no readable stretch.
qsizetype CompleteIndexRecords(QStringView index, qsizetype* records, qint64* maxEnd)
{
    *records = 0;
    *maxEnd = 0;
    qsizetype complete = 0;
    qsizetype lineStart = 0;
    int line = 0;
    qint64 offset = -1;
    qint64 recordEnd = -1;  // of the record being read; -1 when it names no readable stretch
    for (;;) {
        const qsizetype cr = index.indexOf(u"\r\n", lineStart);
        if (cr < 0)
            return complete;
        const QStringView text = index.sliced(lineStart, cr - lineStart);
        bool ok = false;
        if (line == FolderIndexRecord::Offset) {
            offset = text.toLongLong(&ok);
            if (!ok)
                offset = -1;
        } else if (line == FolderIndexRecord::ByteLength) {
            const qint64 length = text.toLongLong(&ok);
            // Numbers from the file: an end past the largest file length names nothing readable.
            recordEnd = offset >= 0 && ok && length >= 0 && length <= std::numeric_limits<qint64>::max() - offset
                            ? offset + length
                            : -1;
        }
        lineStart = cr + 2;
        if (++line == FolderIndexRecord::LineCount) {
            line = 0;
            ++*records;
            complete = lineStart;
            *maxEnd = recordEnd < 0 || *maxEnd < 0 ? -1 : std::max(*maxEnd, recordEnd);
        }
    }
}

}  // namespace

bool CMailManeger::PrepareFolderForAppend(const QString& folder, const QString& indexPath, const QString& mailboxPath,
                                          qsizetype* completedFrom, FolderFileStates* states)
{
    if (completedFrom)
        *completedFrom = -1;
    const bool kept = appendFiles_.folder == folder;
    FolderFileStates stated{StatKeptFileOrZero(kept ? &appendFiles_.status : nullptr, folder),
                            StatKeptFileOrZero(kept ? &appendFiles_.index : nullptr, indexPath),
                            StatKeptFileOrZero(kept ? &appendFiles_.mailbox : nullptr, mailboxPath)};
    FolderFileLengths lengths{stated.status.length, stated.index.length, stated.mailbox.length};
    if (lengths.status < 0 || lengths.index < 0 || lengths.mailbox < 0)
        return false;
    if (states)
        *states = stated;
    {
        std::lock_guard lock(folderStateMutex_);
        const auto known = checkedFolderLengths_.find(folder);
        if (known != checkedFolderLengths_.end() && known->second == lengths)
            return true;
    }
    // Files over the reading limits could not be read back, and cannot be checked here.
    if (lengths.status > kMaxStatusFileChars * 2 || lengths.index > kMaxIndexFileChars * 2)
        return false;
    const QString status = ReadStatusFileLocked(folder, kMaxStatusFileChars);
    const QString index = ReadIndexFileLocked(indexPath, kMaxIndexFileChars);
    if (status.size() * 2 != (lengths.status & ~qint64(1)) || index.size() * 2 != (lengths.index & ~qint64(1)))
        return false;  // changed under us, or unreadable

    // Records of another size, or lines out of place, leave no record boundary to append at.
    const qsizetype statusRecords = status.size() / FolderStatusRecord::Length;
    for (qsizetype i = 0; i < statusRecords; ++i) {
        const qsizetype end = (i + 1) * FolderStatusRecord::Length;
        if (status[end - 2] != u'\r' || status[end - 1] != u'\n')
            return false;
    }
    qsizetype indexRecords = 0;
    qint64 maxEnd = 0;
    const qsizetype indexComplete = CompleteIndexRecords(index, &indexRecords, &maxEnd);
    // A record that names text beyond ".mbx" would read a later message's text once more is
    // appended; such a folder needs repair, not more messages.
    if (maxEnd < 0 || maxEnd > lengths.mailbox)
        return false;
    // Status records without index records: nothing tells which messages they belonged to.
    if (indexRecords < statusRecords)
        return false;

    // What a broken-off append leaves: part of a record at the end of either file (cut off),
    // and index records without their status records (completed as unread new messages, so
    // that no message whose text and index were stored is lost; a receiver whose store call
    // did not return fetches the message again).
    const qint64 keepIndex = qint64(indexComplete) * 2;
    const qint64 keepStatus = qint64(statusRecords) * kStatusRecordBytes;
    if (keepIndex != lengths.index && !CutFileLocked(indexPath, IndexFileLock, keepIndex))
        return false;
    if (keepStatus != lengths.status && !CutFileLocked(folder, StatusByteLock, keepStatus))
        return false;
    lengths.index = keepIndex;
    lengths.status = keepStatus;
    if (indexRecords > statusRecords) {
        const QString missing = kCompletedStatusRecord.toString().repeated(indexRecords - statusRecords);
        if (!WriteWideFileLocked(folder, missing, true))
            return false;
        lengths.status += missing.size() * 2;
        if (completedFrom)
            *completedFrom = statusRecords;
        // The status file may have been made just now.
        if (states)
            states->status = StatFileOrZero(folder);
    }
    if (states) {
        states->status.length = lengths.status;
        states->index.length = lengths.index;
    }
    std::lock_guard lock(folderStateMutex_);
    checkedFolderLengths_[folder] = lengths;
    return true;
}

namespace {

thread_local FolderAppendObserver* appendObserver = nullptr;

// The folder was put in step before the append, so its next message number is its status
// record count.
void NotifyAppendObserver(const QString& folder, qint64 statusLength, const QString& indexRecord)
{
    if (appendObserver)
        appendObserver->AboutToAppend(folder, int(statusLength / kStatusRecordBytes), indexRecord);
}

// Appends bytes bytes, which write hands on piece by piece, to the end of the kept-open file under
// the file's lock, where every append to it happens. A failure cuts the file back to its old end.
AppendOutcome AppendPiecesToKeptFile(platform::ParkedFile& kept, const QString& path,
                                     const CMailManeger::FolderFileState& state, CriticalSection& lock, qint64 bytes,
                                     const CMailManeger::TextPieceWriter& write, qint64 maxLength, qint64* oldLength)
{
    CCriticSec guard(lock);
    platform::File* file = kept.take(path, state.device, state.inode);
    if (file == nullptr)
        return AppendOutcome::Failed;
    // The parked open is the file whose length the append was prepared with, under the same lock;
    // a file opened now is asked for its end.
    const qint64 end = kept.tookParked() ? state.length : file->seekToEnd();
    AppendOutcome outcome = AppendOutcome::Appended;
    if (end < 0) {
        outcome = AppendOutcome::Failed;
    } else if (end > maxLength || bytes > maxLength - end) {
        outcome = AppendOutcome::TooLong;
    } else {
        qint64 at = end;
        const bool written = write([&](QByteArrayView piece) {
            if (!file->writeAt(at, piece.data(), piece.size()))
                return false;
            const qint64 from = at;
            at += piece.size();
            // What was written is on its way to the disk once the file has grown by a piece's
            // worth, whether by one long append or by many short ones (a receive's messages):
            // the caller that flushes the file later then waits for little.
            if (from / kFileRangePieceBytes != at / kFileRangePieceBytes)
                file->startWriteBack();
            return true;
        });
        if (!written || at != end + bytes) {
            // A half-written record would shift every later one in a fixed-width file.
            file->setLength(end);
            outcome = AppendOutcome::Failed;
        } else if (oldLength) {
            *oldLength = end;
        }
    }
    kept.park();
    return outcome;
}

AppendOutcome AppendToKeptFile(platform::ParkedFile& kept, const QString& path,
                               const CMailManeger::FolderFileState& state, CriticalSection& lock, QStringView text,
                               qint64 maxLength, qint64* oldLength)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return AppendPiecesToKeptFile(
        kept, path, state, lock, bytes.size(),
        [&](const std::function<bool(QByteArrayView)>& put) { return put(bytes); }, maxLength, oldLength);
}

// What became of the index and status halves of an append whose texts are already in the ".mbx".
struct IndexStatusOutcome {
    int error = 0;
    QString errorPath;
    // The number of the first appended status record; -1 after a failure.
    int number = -1;
    // False when a cut-back failed: the next append checks the folder and cuts off what is left.
    bool cutOk = true;
};

// Appends the index text, then the status records (appendStatus). A failure cuts back every file
// already appended to, the ".mbx" back to mailboxLength, so that no half of a message stays.
template <typename AppendStatus>
IndexStatusOutcome AppendIndexAndStatus(platform::ParkedFile& indexFile,
                                        const CMailManeger::FolderFileState& indexState, const QString& folder,
                                        const QString& indexPath, const QString& mailboxPath, qint64 mailboxLength,
                                        QStringView index, qint64* indexLength, qint64* statusLength,
                                        const AppendStatus& appendStatus)
{
    IndexStatusOutcome outcome;
    constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();
    if (index.isEmpty()
        || AppendToKeptFile(indexFile, indexPath, indexState, IndexFileLock, index, kNoLimit, indexLength)
               != AppendOutcome::Appended) {
        outcome.error = kIndexWriteError;
        outcome.errorPath = indexPath;
        outcome.cutOk = CutFileLocked(mailboxPath, MailboxFileLock, mailboxLength);
    } else if (!appendStatus(statusLength)) {
        outcome.error = kStatusWriteError;
        outcome.errorPath = folder;
        outcome.cutOk = CutFileLocked(indexPath, IndexFileLock, *indexLength);
        outcome.cutOk = CutFileLocked(mailboxPath, MailboxFileLock, mailboxLength) && outcome.cutOk;
    } else {
        outcome.number = int(*statusLength / kStatusRecordBytes);
    }
    return outcome;
}

// The first status record of the file, read through its open; empty when it cannot be read.
QString ReadStatusHead(platform::File& file)
{
    QString head(FolderStatusRecord::Length, Qt::Uninitialized);
    const qint64 bytes = kStatusRecordBytes;
    if (!file.seek(0) || file.read(head.data(), bytes) != bytes)
        return {};
    return head;
}

}  // namespace

FolderAppendObserverScope::FolderAppendObserverScope(FolderAppendObserver* observer) : previous_(appendObserver)
{
    appendObserver = observer;
}

FolderAppendObserverScope::~FolderAppendObserverScope()
{
    appendObserver = previous_;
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
        lastAppendFullFolder.clear();
        FolderFileStates states;
        FolderAppendFiles& files = KeptAppendFiles(folder);
        AppendOutcome mailboxResult = AppendOutcome::Failed;
        if (!PrepareFolderForAppend(folder, indexPath, mailboxPath, nullptr, &states)) {
            error = kStatusWriteError;
            errorPath = folder;
        } else if (mailboxResult = AppendToKeptFile(files.mailbox, mailboxPath, states.mailbox, MailboxFileLock,
                                                    messageText, kMaxMailboxFileBytes, &mailboxLength);
                   mailboxResult != AppendOutcome::Appended) {
            if (mailboxResult == AppendOutcome::TooLong)
                lastAppendFullFolder = folder;
            error = kMailboxWriteError;
            errorPath = mailboxPath;
        } else {
            const QString header
                = headerText.isEmpty() ? messageText.left(HeaderPartLength(messageText)).toString() : headerText;
            record = BuildIndexRecord(job, header, mailboxLength, messageText.size(), threadState);
            NotifyAppendObserver(folder, states.status.length, record);
            IndexStatusOutcome outcome = AppendIndexAndStatus(
                files.index, states.index, folder, indexPath, mailboxPath, mailboxLength, record, &indexLength,
                &statusLength,
                [&](qint64* length) { return AppendStatusRecord(files, states.status, statusRecord, length); });
            error = outcome.error;
            errorPath = outcome.errorPath;
            number = outcome.number;
            const bool cutOk = outcome.cutOk;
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

int CMailManeger::AppendMessagesToFolder(const QString& folder, QStringView texts,
                                         const std::function<QString(qint64)>& indexTextAt, QStringView statusText)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(texts.utf16()), texts.size() * 2);
    return AppendMessagesToFolder(
        folder, bytes.size(), [&](const std::function<bool(QByteArrayView)>& put) { return put(bytes); }, indexTextAt,
        statusText);
}

int CMailManeger::AppendMessagesToFolder(const QString& folder, qint64 textBytes, const TextPieceWriter& writeTexts,
                                         const std::function<QString(qint64)>& indexTextAt, QStringView statusText)
{
    if (folder.isEmpty() || textBytes <= 0 || textBytes % 2 != 0 || statusText.isEmpty()
        || statusText.size() % FolderStatusRecord::Length != 0)
        return -1;
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);

    int error = 0;
    QString errorPath;
    int number = -1;
    {
        CCriticSec guard(MessageFileLock);
        qint64 mailboxLength = 0, indexLength = 0, statusLength = 0;
        lastAppendFullFolder.clear();
        FolderFileStates states;
        FolderAppendFiles& files = KeptAppendFiles(folder);
        AppendOutcome mailboxResult = AppendOutcome::Failed;
        QString index;
        if (!PrepareFolderForAppend(folder, indexPath, mailboxPath, nullptr, &states)) {
            error = kStatusWriteError;
            errorPath = folder;
        } else if (mailboxResult = AppendPiecesToKeptFile(files.mailbox, mailboxPath, states.mailbox, MailboxFileLock,
                                                          textBytes, writeTexts, kMaxMailboxFileBytes, &mailboxLength);
                   mailboxResult != AppendOutcome::Appended) {
            if (mailboxResult == AppendOutcome::TooLong)
                lastAppendFullFolder = folder;
            error = kMailboxWriteError;
            errorPath = mailboxPath;
        } else {
            // The offsets are known only now: where the texts went.
            index = indexTextAt(mailboxLength);
            IndexStatusOutcome outcome = AppendIndexAndStatus(
                files.index, states.index, folder, indexPath, mailboxPath, mailboxLength, index, &indexLength,
                &statusLength,
                [&](qint64* length) { return AppendStatusRecord(files, states.status, statusText, length); });
            error = outcome.error;
            errorPath = outcome.errorPath;
            number = outcome.number;
            const bool cutOk = outcome.cutOk;
            std::lock_guard lock(folderStateMutex_);
            if (number >= 0) {
                checkedFolderLengths_[folder]
                    = {statusLength + statusText.size() * 2, indexLength + index.size() * 2, mailboxLength + textBytes};
            } else if (!cutOk) {
                checkedFolderLengths_.erase(folder);
            }
        }
    }
    if (error != 0) {
        ShowErrorDetailIfEnabled(error, errorPath);
        return -1;
    }
    return number;
}

CMailManeger::FolderAppendFiles& CMailManeger::KeptAppendFiles(const QString& folder)
{
    if (appendFiles_.folder != folder) {
        appendFiles_.mailbox.close();
        appendFiles_.index.close();
        appendFiles_.status.close();
        std::lock_guard lock(folderStateMutex_);
        appendFiles_.folder = folder;
        appendFiles_.statusHead.clear();
    }
    return appendFiles_;
}

bool CMailManeger::AppendStatusRecord(FolderAppendFiles& files, const FolderFileState& state, QStringView statusRecord,
                                      qint64* oldLength)
{
    CCriticSec guard(StatusByteLock);
    if (AppendToKeptFile(files.status, files.folder, state, StatusByteLock, statusRecord,
                         std::numeric_limits<qint64>::max(), oldLength)
        != AppendOutcome::Appended)
        return false;
    // The first record is known from here on as long as nobody else opens the file: another open
    // closes the kept one, and the record is read again through the next one.
    QString head;
    {
        std::lock_guard lock(folderStateMutex_);
        if (files.status.tookParked())
            head = files.statusHead;
    }
    if (head.isEmpty()) {
        if (*oldLength == 0) {
            head = statusRecord.first(FolderStatusRecord::Length).toString();
        } else if (platform::File* file = files.status.take(files.folder, state.device, state.inode)) {
            head = ReadStatusHead(*file);
            files.status.park();
        }
    }
    std::lock_guard lock(folderStateMutex_);
    files.statusHead = head;
    return true;
}

bool CMailManeger::KnownStatusHead(const QString& folder, QString* head) const
{
    std::lock_guard lock(folderStateMutex_);
    if (appendFiles_.folder != folder || appendFiles_.statusHead.isEmpty() || !appendFiles_.status.parkedUntouched())
        return false;
    *head = appendFiles_.statusHead;
    return true;
}

QString CMailManeger::FullFolderOfLastAppend() const
{
    return lastAppendFullFolder;
}

bool CMailManeger::CompleteBrokenAppend(const QString& folder)
{
    QString indexPath, mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);
    qsizetype completedFrom = -1;
    QString index;
    {
        CCriticSec guard(MessageFileLock);
        if (!PrepareFolderForAppend(folder, indexPath, mailboxPath, &completedFrom))
            return false;
        if (completedFrom < 0)
            return true;
        // Read before another append can add a message that its own store announces.
        index = ReadFolderIndex(folder);
    }
    // The messages it completed are announced as their stores would have done.
    const qsizetype records = CountTextLines(index) / FolderIndexRecord::LineCount;
    const QString status = kCompletedStatusRecord.toString();
    for (qsizetype n = completedFrom; n < records && n < std::numeric_limits<int>::max(); ++n) {
        FolderIndexRecord record;
        GetTextLines(index, record.lines, n * FolderIndexRecord::LineCount);
        QString recordText;
        for (const QString& line : record.lines)
            recordText += line + u"\r\n"_s;
        AnnounceStoredMessage(folder, status, recordText, int(n));
    }
    return true;
}
