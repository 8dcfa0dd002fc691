/*
 * Takes messages out of a folder by reading its status and index files whole, checking that their
 * record counts agree, and writing both back without the marked records. The public functions hold
 * StoreLock and then MessageFileLock from before the first read or write until they return. A
 * removal writes the index before the status; if it is cut off between the two, the completing
 * call only has to rewrite the status. Emptying keeps the same order and cuts the mailbox last.
 */
#include "mail/folder_message_removal.h"

#include "foundation/global_locks.h"
#include "foundation/message_pump.h"
#include "foundation/scope_guards.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "platform/file.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr qsizetype kStatusRecordWidth = FolderStatusRecord::Length;

// The start of each index record in the index text and, last, its end; empty when the text is
// not whole records of CR LF lines.
QList<qsizetype> IndexRecordStarts(const QString& indexText)
{
    // The list holds one entry more than there are records, so two records give three entries. An
    // empty text gives the single entry 0 and a record count of 0; a broken text gives no entries
    // and a count of -1, which no status file can match.
    QList<qsizetype> starts{0};
    qsizetype at = 0;
    int lines = 0;
    while (at < indexText.size()) {
        const qsizetype end = indexText.indexOf(u"\r\n", at);
        if (end < 0)
            return {};
        at = end + 2;
        if (++lines % FolderIndexRecord::LineCount == 0)
            starts.append(at);
    }
    if (lines % FolderIndexRecord::LineCount != 0)
        return {};
    return starts;
}

// The folder's two record files as read under the caller's locks.
struct FolderRecords {
    QString status;
    QString index;
    QList<qsizetype> indexStarts;
    qsizetype statusCount() const { return status.size() / kStatusRecordWidth; }
    qsizetype indexCount() const { return indexStarts.size() - 1; }
};

FolderRecords ReadRecords(const QString& folder)
{
    CMailManeger& manager = TheMailManager();
    FolderRecords records;
    records.status = manager.ReadFolderStatus(folder);
    records.index = manager.ReadFolderIndex(folder);
    records.indexStarts = IndexRecordStarts(records.index);
    return records;
}

bool IsMarked(const QByteArray& marks, qsizetype n)
{
    return n < marks.size() && marks[n] != 0;
}

qsizetype MarkedCount(const QByteArray& marks)
{
    return std::count_if(marks.cbegin(), marks.cend(), [](char mark) { return mark != 0; });
}

QString StatusWithout(const QString& status, const QByteArray& marks)
{
    QString kept;
    for (qsizetype n = 0; n < status.size() / kStatusRecordWidth; ++n) {
        if (!IsMarked(marks, n))
            kept += QStringView(status).mid(n * kStatusRecordWidth, kStatusRecordWidth);
    }
    // The flag belongs to the first record of the file. When message 0 is removed, another record
    // moves to the front and takes over the old first record's flag here.
    if (!kept.isEmpty())
        kept[FolderStatusRecord::NewMailFlag] = status[FolderStatusRecord::NewMailFlag];
    return kept;
}

bool WriteStatus(const QString& folder, const QString& status)
{
    CMailManeger& manager = TheMailManager();
    platform::ParkedFilesStepAside(folder);
    // The thread index file and the unread count are touched only after this write succeeds, so
    // the count is taken with the new status in place.
    if (!manager.WriteFolderStatus(folder, status))
        return false;
    manager.DeleteThreadIndexFile(folder);
    manager.SetFolderUnreadCount(folder, manager.CountNewMessages(folder), IsMainUiThread());
    return true;
}

}  // namespace

bool RemoveMarkedFolderMessages(const QString& folder, const QByteArray& marks)
{
    if (MarkedCount(marks) == 0)
        return true;
    CCriticSec store(StoreLock);
    CCriticSec messageFile(MessageFileLock);
    const FolderRecords records = ReadRecords(folder);
    const qsizetype count = records.statusCount();
    // Marks longer than the folder are refused even when the surplus bytes are zero.
    if (records.status.size() % kStatusRecordWidth != 0 || records.indexCount() != count || marks.size() > count)
        return false;
    QString keptIndex;
    for (qsizetype n = 0; n < count; ++n) {
        // Record n runs up to start n + 1, which exists for the last record too because the list
        // ends with the text's end.
        if (!IsMarked(marks, n))
            keptIndex += QStringView(records.index)
                             .mid(records.indexStarts[n], records.indexStarts[n + 1] - records.indexStarts[n]);
    }
    QString indexPath;
    QString mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);
    platform::ParkedFilesStepAside(indexPath);
    // The index first: a process killed before the status file follows leaves an index that is
    // short by the marked records, which CompleteMarkedFolderRemoval recognises.
    return TheMailManager().WriteIndexFileLocked(indexPath, keptIndex, false)
           && WriteStatus(folder, StatusWithout(records.status, marks));
}

bool CompleteMarkedFolderRemoval(const QString& folder, const QByteArray& marks)
{
    CCriticSec store(StoreLock);
    CCriticSec messageFile(MessageFileLock);
    const FolderRecords records = ReadRecords(folder);
    const qsizetype statusCount = records.statusCount();
    // With 10 status records and 2 marks the index must hold 8. After a completed removal the
    // status holds 8 as well, so a repeated call with the same marks fails this test and writes
    // nothing.
    if (records.status.size() % kStatusRecordWidth != 0 || records.indexStarts.isEmpty() || marks.size() > statusCount
        || records.indexCount() != statusCount - MarkedCount(marks))
        return false;
    return WriteStatus(folder, StatusWithout(records.status, marks));
}

bool EmptyFolderFiles(const QString& folder)
{
    CCriticSec store(StoreLock);
    CCriticSec messageFile(MessageFileLock);
    QString indexPath;
    QString mailboxPath;
    GetIndexAndMailboxPaths(folder, indexPath, mailboxPath);
    platform::ParkedFilesStepAside(indexPath);
    if (!TheMailManager().WriteIndexFileLocked(indexPath, QString(), false) || !WriteStatus(folder, QString()))
        return false;
    platform::ParkedFilesStepAside(mailboxPath);
    QFile mailbox(mailboxPath);
    // A mailbox that does not exist counts as emptied.
    return !mailbox.exists() || mailbox.resize(0);
}
