#include "views/list/reg_list.h"
// Purging a folder: its three files rewritten without the deleted messages.
//
// The purge holds the store's locks from the first read to the last rename, so no message can be
// stored in between and lost. It writes all three new files beside the old ones first and only
// then puts them in place together (views/list/folder_file_swap.h): a failure at any step leaves
// the old files whole, never a new ".mbx" with an old index whose offsets read the wrong bytes.

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/string_parsing.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/parsed_message_record.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "views/list/folder_file_swap.h"
#include "views/list/purge_progress.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kCompactionWorkFile = u"$$cmptm1.mbx"_s;
// The purge's record array: room for twice the estimate of a small folder, 20,000 more for a
// large one, and a margin.
constexpr qsizetype kPurgeDoublingLimit = 20000;
constexpr qsizetype kPurgeExtraRecords = 20000;
constexpr qsizetype kPurgeMarginRecords = 3000;

QString FolderDisplayName(const QString& folder)
{
    const QString name = TheAccountManager().MakeFolderDisplayPathFromFull(folder);
    return name.isEmpty() ? folder : name;
}

// A valid record whose text does not lie wholly inside the ".mbx": the index and the text file
// disagree, and no rewrite can be trusted.
bool RecordBeyondEnd(const MessageListRecord& record, qint64 mailboxSize)
{
    return record.valid != 0 && qint64(record.offset) + qint64(record.length) > mailboxSize;
}

// The whole content written as a file of its own, on the disk before it is put anywhere.
bool WriteStagedFile(const QString& path, QByteArrayView bytes)
{
    return WriteBufferToFile(path, bytes, false);
}

// The same for the staged files of a purge: the writing to the disk only begun here, so that the
// disk writes one file while the next is made; FlushStagedFiles waits for all of them at the end.
bool WriteStagedFileBegun(const QString& path, QByteArrayView bytes)
{
    platform::File file;
    if (!file.open(path, platform::File::Mode::CreateReadWrite) || !file.write(bytes.data(), bytes.size()))
        return false;
    file.startWriteBack();
    return true;
}

bool FlushStagedFiles(std::initializer_list<QString> paths)
{
    for (const QString& path : paths) {
        platform::File file;
        if (!file.open(path, platform::File::Mode::OpenReadWrite) || !file.flushToDisk())
            return false;
    }
    return true;
}

QByteArrayView WideBytes(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

// The attachment paths of a stored text's header.
QStringList AttachmentPathsOfText(const QString& text)
{
    QStringList paths;
    const auto parsed = std::make_unique<ParsedMessageRecord>();
    if (text.isEmpty() || !TheMailManager().ParseMessageHeader(text, *parsed, false, true))
        return paths;
    const int count
        = std::min({parsed->attachmentCount, ParsedMessageRecord::kMaxAttachments, int(CRegList::kMaxRowAttachments)});
    for (int i = 0; i < count; ++i)
        paths.append(parsed->attachmentPaths[i]);
    return paths;
}

}  // namespace

void CRegList::BuildIndexTextOf(QString* text, const MessageListRecord* records, int count, bool skipDeleted,
                                const std::vector<qint64>* newOffsets)
{
    text->clear();
    // About what the index file holds: one allocation for the whole text.
    text->reserve(qsizetype(count) * 80);
    qint64 deletedBefore = 0;
    for (int i = 0; i < count; ++i) {
        const MessageListRecord& record = records[i];
        if (skipDeleted && record.valid == 0) {
            deletedBefore += record.length;
            continue;
        }
        const qint64 offset = newOffsets != nullptr && size_t(i) < newOffsets->size()
                                  ? (*newOffsets)[size_t(i)]
                                  : qint64(record.offset) - deletedBefore;
        if (offset >= 0)
            AppendIndexText(text, record, offset);
    }
}

int CRegList::RewriteIndexFile(const QString& folder, const MessageListRecord* records, int count,
                               const std::vector<qint64>* newOffsets)
{
    QString text;
    BuildIndexTextOf(&text, records, count, true, newOffsets);
    platform::ParkedFilesStepAside(GetIndexPath(folder));
    return TheMailManager().WriteIndexFileLocked(GetIndexPath(folder), text, false) ? 1 : 0;
}

int CRegList::RewriteShownIndexFile(const QString& folder)
{
    if (!IsShowingFolder(folder))
        return 1;
    CompleteIndexFill();
    QString text;
    BuildIndexTextOf(&text, items_.get(), itemCount_, false, nullptr);
    const std::lock_guard messageLock(MessageFileLock);
    platform::ParkedFilesStepAside(GetIndexPath(folder));
    return TheMailManager().WriteIndexFileLocked(GetIndexPath(folder), text, false) ? 1 : 0;
}

bool CRegList::RewriteMailbox(const QString& folder, const MessageListRecord* records, int count,
                              std::vector<qint64>* newOffsets, QString* stagedPath)
{
    if (newOffsets != nullptr)
        newOffsets->assign(size_t(std::max(count, 0)), -1);
    const QString mailboxPath = GetMailboxPath(folder);
    const qint64 size = QFileInfo(mailboxPath).size();
    const int boundary = CompactionBoundaryValue & 0xFF;
    if (size >= kInMemoryPurgeLimit || boundary >= 11 || (boundary >= 2 && size > kJoinedTextLimit / boundary))
        return CompactMailboxByParts(folder, records, count, newOffsets, stagedPath);

    QByteArray mailbox;
    {
        QFile file(mailboxPath);
        if (size > 0 && !file.open(QIODevice::ReadOnly))
            return false;
        mailbox = size > 0 ? file.readAll() : QByteArray();
        if (mailbox.size() != size)
            return false;
    }
    QByteArray rewritten;
    rewritten.reserve(mailbox.size() + 10);
    for (int i = 0; i < count; ++i) {
        const MessageListRecord& record = records[i];
        if (record.valid == 0)
            continue;
        if (RecordBeyondEnd(record, mailbox.size())) {
            MessageBoxByStringId(PurgeMismatchStringId, MB_OK | MB_ICONWARNING, FolderDisplayName(folder));
            return false;
        }
        if (newOffsets != nullptr)
            (*newOffsets)[size_t(i)] = rewritten.size();
        rewritten.append(mailbox.constData() + record.offset, record.length);
    }
    const QString staged = mailboxPath + kStagedSuffix;
    if (!WriteStagedFile(staged, rewritten)) {
        QFile::remove(staged);
        MessageBeep();
        return false;
    }
    if (stagedPath != nullptr) {
        *stagedPath = staged;
        return true;
    }
    if (!ReplaceFolderFilesTogether({{mailboxPath, staged, mailboxPath + kBackupSuffix}})) {
        MessageBeep();
        return false;
    }
    return true;
}

bool CRegList::CompactMailboxByParts(const QString& folder, const MessageListRecord* records, int count,
                                     std::vector<qint64>* newOffsets, QString* stagedPath)
{
    if (newOffsets != nullptr)
        newOffsets->assign(size_t(std::max(count, 0)), -1);
    const QString mailboxPath = GetMailboxPath(folder);
    platform::File mailbox;
    if (count <= 0 || !mailbox.open(mailboxPath, platform::File::Mode::Read))
        return false;
    const qint64 size = mailbox.length();
    if (size <= 0)
        return false;
    // The kept messages' stretches in file order, and where each lands in the new file.
    std::vector<FileByteRange> kept;
    qint64 position = 0;
    for (int i = 0; i < count; ++i) {
        const MessageListRecord& record = records[i];
        if (record.valid == 0)
            continue;
        if (RecordBeyondEnd(record, size)) {
            MessageBoxByStringId(PurgeMismatchStringId, MB_OK | MB_ICONWARNING, FolderDisplayName(folder));
            return false;
        }
        if (record.length == 0)
            continue;
        kept.push_back({qint64(record.offset), qint64(record.length)});
        if (newOffsets != nullptr)
            (*newOffsets)[size_t(i)] = position;
        position += record.length;
    }
    QString workPath = DataFolders.workFolder + kCompactionWorkFile;
    if (DataFolders.workFolder.isEmpty())
        workPath = mailboxPath + kStagedSuffix;
    platform::File work;
    if (!work.open(workPath, platform::File::Mode::CreateReadWrite))
        return false;
    // The kept stretches streamed through in large pieces, never the whole file in memory.
    bool writeFailed = false;
    const bool copied = ReadFileRanges(mailbox, kept, [&](QByteArrayView piece) {
        writeFailed = !work.write(piece.data(), piece.size());
        work.startWriteBack();
        return !writeFailed;
    });
    // A short read, and a write the disk refused (it is full, or the file may grow no more):
    // the message names the disk space a compaction needs. The ".mbx" is not touched.
    if (!copied || (stagedPath == nullptr && !work.flushToDisk())) {
        work.close();
        QFile::remove(workPath);
        MessageBoxByStringId(CompactionFailedStringId, MB_OK | MB_ICONWARNING, FolderDisplayName(folder));
        return false;
    }
    work.close();
    if (stagedPath != nullptr) {
        *stagedPath = workPath;
        return true;
    }
    if (!ReplaceFolderFilesTogether({{mailboxPath, workPath, mailboxPath + kPartsBackupSuffix}})) {
        MessageBeep();
        return false;
    }
    return true;
}

bool CRegList::ResolveFolderLeftovers(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString mailboxPath = GetMailboxPath(folder);
    const QString indexPath = GetIndexPath(folder);
    // A purge puts its three files in place together, a compaction alone its ".mbx", a rewrite of
    // one message its ".mbx" and ".hdx" together.
    bool resolved = ResolveInterruptedReplace({{mailboxPath, mailboxPath + kStagedSuffix, mailboxPath + kBackupSuffix},
                                               {indexPath, indexPath + kStagedSuffix, indexPath + kBackupSuffix},
                                               {folder, folder + kStagedSuffix, folder + kBackupSuffix}});
    resolved = ResolveInterruptedReplace(
                   {{mailboxPath, mailboxPath + kRewriteStagedSuffix, mailboxPath + kRewriteBackupSuffix},
                    {indexPath, indexPath + kRewriteStagedSuffix, indexPath + kRewriteBackupSuffix}})
               || resolved;
    resolved = ResolveInterruptedReplace({{mailboxPath, QString(), mailboxPath + kPartsBackupSuffix}}) || resolved;
    return resolved;
}

int CRegList::PurgeDeletedMessages(const QString& folder, bool checkFirst)
{
    if (folder.isEmpty())
        return 1;
    if (CheckCtxValidity != 0 && checkFirst && RepairStatusFile(folder) == 0)
        return 0;
    // From the first read to the last rename: a message stored in between would be lost.
    CCriticSec store(StoreLock);
    CCriticSec messageFile(MessageFileLock);
    NoteFolderModified(folder, true);
    const WaitCursor wait;
    ResolveFolderLeftovers(folder);

    CMailManeger& manager = TheMailManager();
    const QString indexPath = GetIndexPath(folder);
    const QString mailboxPath = GetMailboxPath(folder);
    const QString statusText = manager.ReadStatusFileLocked(folder, kMaxStatusFileChars);
    const QString indexText
        = statusText.isEmpty() ? QString() : manager.ReadIndexFileLocked(indexPath, kMaxIndexFileChars);
    if (indexText.isEmpty())
        return 1;
    platform::File mailbox;
    if (!mailbox.open(mailboxPath, platform::File::Mode::Read) && QFile::exists(mailboxPath)) {
        MessageBeep();
        return 0;
    }
    const qint64 mailboxSize = mailbox.isOpen() ? mailbox.length() : 0;

    // Copies share attachment files with the message they came from, and a moved or deleted
    // message leaves a deleted record behind in its folder: only the trash holds the last
    // reference to an attachment, so only its purge deletes them.
    const bool deleteAttachments = DeleteMSFilesAtCompaction != 0 && !CurrentFolderSet.trash.isEmpty()
                                   && SamePath(folder, CurrentFolderSet.trash);
    // One pass over both texts, each record read where it lies: the kept messages' stretches of
    // the ".mbx" in file order, and their index and status lines at their new offsets.
    QString newIndex;
    newIndex.reserve(indexText.size());
    QString newStatus;
    newStatus.reserve(statusText.size());
    std::vector<FileByteRange> kept;
    std::vector<FileByteRange> deletedWithAttachments;
    bool anyDeleted = false;
    bool anyUnread = false;
    qint64 position = 0;
    const bool stopAtShortLine = EnQuickHdxGet != 0;
    ListTextLines statusLines(statusText);
    ListTextLines indexLines(indexText);
    QStringView lines[FolderIndexRecord::LineCount];
    MessageListRecord record;
    while (!statusLines.AtEnd()) {
        const qsizetype start = statusLines.Position();
        const QStringView status = statusLines.Next();
        // A short status line, or an index group cut short, belongs to a store still under way.
        if (stopAtShortLine && statusLines.Position() - start < FolderStatusRecord::Length)
            break;
        if (!TakeIndexLines(indexLines, lines))
            break;
        FillRecordFromStatusLine(status, &record);
        FillRecordNumbersFromIndexLines(lines, &record);
        if (record.valid == 0) {
            anyDeleted = true;
            if (deleteAttachments && record.attachment != 0 && record.length >= 2
                && qint64(record.offset) + record.length <= mailboxSize)
                deletedWithAttachments.push_back({qint64(record.offset), qint64(record.length)});
            continue;
        }
        if (RecordBeyondEnd(record, mailboxSize)) {
            MessageBoxByStringId(PurgeMismatchStringId, MB_OK | MB_ICONWARNING, FolderDisplayName(folder));
            return 0;
        }
        const IndexIdFields ids = IndexIdFieldsOf(lines[7]);
        AppendIndexFields(&newIndex, record, position, lines[2], lines[3], lines[4], ids.messageId, ids.parentId);
        anyUnread = AppendStatusLineOf(&newStatus, record) || anyUnread;
        if (record.length == 0)
            continue;
        // Neighbours in the file are one stretch: one piece of the copy, not one per message.
        if (!kept.empty() && kept.back().offset + kept.back().length == qint64(record.offset))
            kept.back().length += record.length;
        else
            kept.push_back({qint64(record.offset), qint64(record.length)});
        position += record.length;
    }
    if (!anyDeleted)
        return 1;
    if (anyUnread)
        newStatus[FolderStatusRecord::NewMailFlag] = u'1';

    QList<QStringList> attachmentPaths;
    for (const FileByteRange& range : deletedWithAttachments) {
        QByteArray bytes(range.length, Qt::Uninitialized);
        if (!mailbox.seek(range.offset) || mailbox.read(bytes.data(), range.length) != range.length)
            continue;
        const QStringList paths = AttachmentPathsOfText(
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
        if (!paths.isEmpty())
            attachmentPaths.append(paths);
    }

    const QString stagedMailbox = mailboxPath + kStagedSuffix;
    const QString stagedIndex = indexPath + kStagedSuffix;
    const QString stagedStatus = folder + kStagedSuffix;
    const auto removeStaged = [&] {
        QFile::remove(stagedMailbox);
        QFile::remove(stagedIndex);
        QFile::remove(stagedStatus);
    };
    {
        // The kept stretches streamed through in large pieces, the disk set writing each piece
        // while the next is read; the old ".mbx" is not touched.
        platform::File target;
        qint64 copied = 0;
        ReportPurgeProgress(0, position);
        bool written = target.open(stagedMailbox, platform::File::Mode::CreateReadWrite);
        written = written && ReadFileRanges(mailbox, kept, [&](QByteArrayView piece) {
                      if (!target.write(piece.data(), piece.size()))
                          return false;
                      target.startWriteBack();
                      copied += piece.size();
                      ReportPurgeProgress(copied, position);
                      return true;
                  });
        if (!written) {
            target.close();
            removeStaged();
            MessageBoxByStringId(CompactionFailedStringId, MB_OK | MB_ICONWARNING, FolderDisplayName(folder));
            return 0;
        }
    }
    mailbox.close();
    if (!WriteStagedFileBegun(stagedIndex, WideBytes(newIndex))
        || !WriteStagedFileBegun(stagedStatus, WideBytes(newStatus))
        || !FlushStagedFiles({stagedMailbox, stagedIndex, stagedStatus})) {
        removeStaged();
        MessageBeep();
        return 0;
    }
    if (!ReplaceFolderFilesTogether({{mailboxPath, stagedMailbox, mailboxPath + kBackupSuffix},
                                     {indexPath, stagedIndex, indexPath + kBackupSuffix},
                                     {folder, stagedStatus, folder + kBackupSuffix}})) {
        MessageBeep();
        return 0;
    }
    manager.DeleteThreadIndexFile(folder);
    for (const QStringList& paths : attachmentPaths) {
        if (!manager.DeleteAttachmentFiles(paths))
            MessageBeep();
    }
    if (IsShowingFolder(folder))
        Reload(QString(), true);
    return 1;
}
