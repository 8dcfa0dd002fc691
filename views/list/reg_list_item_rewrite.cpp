#include "views/list/reg_list.h"
// Rewriting one stored message: the reading view's mail edit and thread editing replace a
// message's text in the ".mbx", which moves every message stored behind it, so the ".hdx" changes
// with it.
//
// Both files are written new beside the old ones and put in place together
// (views/list/folder_file_swap.h), under StoreLock from the first read to the last rename: a
// failure at any step leaves both as they were, never an index that describes a text the ".mbx"
// does not hold. A message a worker stored meanwhile, whose index lines the list has not taken in
// yet, keeps them, with its offset moved like the others behind the rewritten one.

#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "mail/thread_header_edit.h"
#include "platform/beep.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "transport/account_table.h"
#include "views/list/folder_file_swap.h"
#include "views/list/message_list_model.h"

#include <QFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The copy of the unchanged parts of the ".mbx" goes through a buffer of this size.
constexpr qint64 kRewriteCopyBytes = 1 << 20;
// The lines of one index record.
constexpr int kRewriteIndexLines = 8;

// Bytes [from, from + length) of the source appended to the target.
bool CopyFileRange(platform::File& source, platform::File& target, qint64 from, qint64 length,
                   std::vector<char>& buffer)
{
    if (!source.seek(from))
        return false;
    while (length > 0) {
        const qint64 chunk = std::min<qint64>(length, qint64(buffer.size()));
        if (source.read(buffer.data(), chunk) != chunk || !target.write(buffer.data(), chunk))
            return false;
        // The disk writes what is copied while the next piece is read: the flush at the end
        // waits for the last pieces only.
        target.startWriteBack();
        length -= chunk;
    }
    return true;
}

// The new ".mbx" at staged: the old one with bytes [offset, offset + oldLength) replaced by the
// new bytes, on the disk before it is put anywhere. False (staged removed) on any failure, also
// when the range does not lie inside the old file.
bool WriteReplacedMailbox(const QString& mailboxPath, const QString& staged, qint64 offset, qint64 oldLength,
                          QByteArrayView newBytes)
{
    platform::File source;
    if (!source.open(mailboxPath, platform::File::Mode::Read))
        return false;
    const qint64 size = source.length();
    if (size < 0 || offset < 0 || oldLength < 0 || offset + oldLength > size)
        return false;
    bool written = false;
    {
        platform::File target;
        std::vector<char> buffer(size_t(std::min(kRewriteCopyBytes, std::max<qint64>(size, 1))));
        written = target.open(staged, platform::File::Mode::CreateReadWrite)
                  && CopyFileRange(source, target, 0, offset, buffer) && target.write(newBytes.data(), newBytes.size())
                  && CopyFileRange(source, target, offset + oldLength, size - offset - oldLength, buffer)
                  && target.flushToDisk();
    }
    if (!written)
        QFile::remove(staged);
    return written;
}

QByteArrayView RewriteWideBytes(const QString& text)
{
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))};
}

}  // namespace

void CRegList::ApplyIndexLinesToRecord(QStringView indexLines, MessageListRecord* record, bool withOffsets)
{
    const quint32 offset = record->offset;
    const quint32 length = record->length;
    FillRecordFromIndexText(indexLines, 0, record);
    if (!withOffsets) {
        record->offset = offset;
        record->length = length;
    }
}

bool CRegList::IsImapFolderShown() const
{
    const CAccountManeger& accounts = TheAccountManager();
    const int account = accounts.GetAccountIndexOfFolder(folderPath_);
    return account >= 0 && accounts.HasAccountFlag(account, kFlagImap4);
}

void CRegList::UpdateItemFromText(int item, const QString& newText)
{
    if (!IsValidItem(item))
        return;
    MessageListRecord& record = Item(item);
    CMailManeger& manager = TheMailManager();
    const QString header = newText.left(manager.SplitHeaderBody(newText));
    const QString indexLines
        = manager.BuildIndexRecord(nullptr, header, record.offset, newText.size(), record.threadState);
    const qint64 oldLength = record.length;
    // What the index builder does not know of the message: the appendix of its recipient text.
    const qsizetype appendix = record.recipients.indexOf(QChar(1));
    const QString recipientAppendix = appendix >= 0 ? record.recipients.mid(appendix) : QString();
    ApplyIndexLinesToRecord(indexLines, &record, true);
    record.recipients += recipientAppendix;
    const qint64 delta = qint64(record.length) - oldLength;
    if (delta == 0)
        return;
    for (int other = 0; other < itemCount_; ++other) {
        MessageListRecord& later = Item(other);
        if (other != item && later.offset > record.offset)
            later.offset = quint32(qint64(later.offset) + delta);
    }
}

bool CRegList::ReplaceItemMessage(int item, const QString& newText)
{
    CMailManeger& manager = TheMailManager();
    if (IsImapFolderShown() || newText.isEmpty() || itemCount_ == 0 || !IsValidItem(item)) {
        platform::RefusalBeep();
        return false;
    }
    const qsizetype headerLength = manager.SplitHeaderBody(newText);
    if (headerLength == 0 || newText.size() <= headerLength + 2) {
        platform::RefusalBeep();
        return false;
    }
    const QString stored = ApplyDotStuffing(newText, true);
    NoteFolderModified(folderPath_, false);
    const WaitCursor wait;

    // From the first read to the last rename: a message stored in between would lose its lines.
    CCriticSec store(StoreLock);
    CCriticSec messageFile(MessageFileLock);
    CompleteIndexFill();
    const QString mailboxPath = GetMailboxPath(folderPath_);
    const QString indexPath = GetIndexPath(folderPath_);
    const qint64 oldOffset = Item(item).offset;
    const qint64 oldLength = Item(item).length;
    const qint64 delta = stored.size() * 2 - oldLength;

    // The records the list has not taken in yet lie behind its own in the index file.
    QString appended;
    {
        const QString onDisk = manager.ReadIndexFileLocked(indexPath, kMaxIndexFileChars);
        ListTextLines lines(onDisk);
        lines.Skip(qsizetype(itemCount_) * kRewriteIndexLines);
        if (!lines.AtEnd())
            appended = ShiftIndexRecordOffsets(QStringView(onDisk).mid(lines.Position()), delta);
    }

    // The items change only once the files have: a failure leaves the list as the files are.
    const std::unique_ptr<MessageListRecord[]> before = std::make_unique<MessageListRecord[]>(size_t(itemCount_));
    std::copy(items_.get(), items_.get() + itemCount_, before.get());
    UpdateItemFromText(item, stored);
    QString indexText;
    BuildIndexTextOf(&indexText, items_.get(), itemCount_, false, nullptr);
    indexText += appended;

    const auto fail = [&](const QString& path) {
        std::copy(before.get(), before.get() + itemCount_, items_.get());
        MessageBoxByStringId(MailEditUpdateErrorStringId, MB_OK | MB_ICONWARNING, path);
        return false;
    };
    const QString stagedIndex = indexPath + kRewriteStagedSuffix;
    const QString stagedMailbox = mailboxPath + kRewriteStagedSuffix;
    // The disk writes the new index while the mailbox is copied; both are on it before either
    // is put in place.
    platform::File index;
    const QByteArrayView indexBytes = RewriteWideBytes(indexText);
    if (!index.open(stagedIndex, platform::File::Mode::CreateReadWrite)
        || !index.write(indexBytes.data(), indexBytes.size())) {
        index.close();
        QFile::remove(stagedIndex);
        return fail(indexPath);
    }
    index.startWriteBack();
    if (!WriteReplacedMailbox(mailboxPath, stagedMailbox, oldOffset, oldLength, RewriteWideBytes(stored))) {
        index.close();
        QFile::remove(stagedIndex);
        return fail(mailboxPath);
    }
    if (!index.flushToDisk()) {
        index.close();
        QFile::remove(stagedIndex);
        QFile::remove(stagedMailbox);
        return fail(indexPath);
    }
    index.close();
    if (!ReplaceFolderFilesTogether({{mailboxPath, stagedMailbox, mailboxPath + kRewriteBackupSuffix},
                                     {indexPath, stagedIndex, indexPath + kRewriteBackupSuffix}}))
        return fail(mailboxPath);
    return true;
}

bool CRegList::SaveEditToItem(int item, const QString& ownId, const QString& editedText, const QString& header,
                              bool bodyOnly)
{
    if (IsImapFolderShown()) {
        platform::RefusalBeep();
        return false;
    }
    // The message that was edited, never whichever row holds the focus now: an item deleted or
    // renumbered since carries another own id, and nothing is written.
    if (editedText.isEmpty() || !IsValidItem(item) || Item(item).messageId != ownId) {
        platform::RefusalBeep();
        return false;
    }
    CMailManeger& manager = TheMailManager();
    QString newText;
    if (!header.isEmpty()) {
        newText = header + editedText;
    } else {
        QString current;
        ReadItemMessageText(&current, item, true);
        const QString ownHeader = manager.GetHeaderPart(current, false);
        if (ownHeader.isEmpty()) {
            platform::RefusalBeep();
            return false;
        }
        newText = bodyOnly ? ownHeader + editedText.mid(manager.SplitHeaderBody(editedText))
                           : ownHeader + u"\r\n"_s + editedText;
    }
    if (!ReplaceItemMessage(item, newText))
        return false;
    if (const int row = ItemToRow(item); row >= 0)
        model_->RowChanged(row);
    return true;
}
