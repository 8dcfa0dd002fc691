#include "views/list/reg_list.h"
// Writing the list's status (read, mark, reply kind, deleted) back into the folder's ".ctx", and
// the index lines of one record.

#include "foundation/account_paths.h"
#include "foundation/global_locks.h"
#include "foundation/wait_cursor.h"
#include "mail/folder_files.h"
#include "mail/mail_manager.h"

#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <mutex>

namespace {

// The reply-kind digits a status line can carry; any other kind is written as none.
constexpr quint8 kHighestReplyKind = CRegList::kHighestReplyKind;
constexpr quint8 kReplyKindBits = CRegList::kReplyKindBits;
constexpr quint8 kReplyFlagBits = CRegList::kThreadClosedBit | CRegList::kUnreadIgnoredBit;
constexpr quint8 kHighestMark = CRegList::kHighestMark;

bool IsUnreadValid(const MessageListRecord& record)
{
    return record.valid != 0 && record.read == 0;
}

// The status line of a record, its folder-flag character "0".
void AppendStatusLine(QString* text, const MessageListRecord& record)
{
    const quint8 kind = record.replyState & kReplyKindBits;
    const char16_t kindDigit = kind <= kHighestReplyKind ? char16_t(u'0' + kind) : u'0';
    const char16_t line[FolderStatusRecord::Length] = {
        record.valid != 0 ? u'1' : u'0',
        record.read != 0 ? u'1' : u'0',
        u'0',
        record.mark <= kHighestMark ? char16_t(u'0' + record.mark) : u'0',
        char16_t(kindDigit + (record.replyState & kReplyFlagBits)),
        u'\r',
        u'\n',
    };
    text->append(QStringView(line, FolderStatusRecord::Length));
}

// Status lines in text from line `first` on that are listed and unread.
int CountUnreadLines(QStringView text, qsizetype first)
{
    int unread = 0;
    for (qsizetype at = first * FolderStatusRecord::Length; at + FolderStatusRecord::SeenState < text.size();
         at += FolderStatusRecord::Length) {
        if (text[at + FolderStatusRecord::ReadState] == u'1' && text[at + FolderStatusRecord::SeenState] == u'0')
            ++unread;
    }
    return unread;
}

// Writes the status of count records over the folder's ".ctx", keeping the lines that a store
// appended after the records were read: the old file's text beyond the new text's length. The
// caller holds MessageFileLock; the old file is read and the new one written under one hold of
// StatusByteLock, so that no appended line falls between the two. *unread gets the number of
// listed, unread messages of the written file.
bool WriteStatusKeepingAppended(const QString& folder, const MessageListRecord* records, int count, int* unread)
{
    QString text;
    CRegList::BuildStatusText(&text, records, count, true, true);
    int unreadCount = 0;
    for (int i = 0; i < count; ++i)
        unreadCount += IsUnreadValid(records[i]) ? 1 : 0;

    CMailManeger& manager = TheMailManager();
    const std::lock_guard statusLock(StatusByteLock);
    // The file is UTF-16: two bytes a character.
    if (GetFileSizeStatusLocked(folder) / 2 > text.size()) {
        const QString old = manager.ReadStatusFileLocked(folder, kMaxStatusFileChars);
        if (old.size() > text.size()) {
            const qsizetype listed = text.size() / FolderStatusRecord::Length;
            text += QStringView(old).mid(text.size());
            const int appendedUnread = CountUnreadLines(text, listed);
            // The folder flag tells of any unread message, also of one the list has not shown yet.
            if (appendedUnread > 0 && text.size() > FolderStatusRecord::NewMailFlag)
                text[FolderStatusRecord::NewMailFlag] = u'1';
            unreadCount += appendedUnread;
        }
    }
    if (!manager.WriteWideFileLocked(folder, text, false))
        return false;
    *unread = unreadCount;
    return true;
}

}  // namespace

void CRegList::BuildStatusText(QString* text, const MessageListRecord* records, int count, bool includeDeleted,
                               bool setFolderFlag)
{
    text->clear();
    if (records == nullptr || count <= 0)
        return;
    text->reserve(qsizetype(count) * FolderStatusRecord::Length + 1024);
    bool anyUnread = false;
    for (int i = 0; i < count; ++i) {
        const MessageListRecord& record = records[i];
        if (record.valid == 0 && !includeDeleted)
            continue;
        anyUnread = anyUnread || IsUnreadValid(record);
        AppendStatusLine(text, record);
    }
    if (setFolderFlag && anyUnread)
        (*text)[FolderStatusRecord::NewMailFlag] = u'1';
}

QString CRegList::BuildIndexText(const MessageListRecord& record, qint64 offsetBase, bool explicitOffset,
                                 bool skipDeleted)
{
    if (skipDeleted && record.valid == 0)
        return {};
    const qint64 offset = explicitOffset ? offsetBase : qint64(record.offset) - offsetBase;
    if (offset < 0)
        return {};
    QString text;
    text.reserve(record.from.size() + record.recipients.size() + record.subject.size() + record.messageId.size()
                 + record.parentId.size() + 64);
    AppendIndexText(&text, record, offset);
    return text;
}

void CRegList::AppendIndexText(QString* text, const MessageListRecord& record, qint64 offset)
{
    AppendIndexFields(text, record, offset, record.from, record.recipients, record.subject, record.messageId,
                      record.parentId);
}

void CRegList::AppendIndexFields(QString* text, const MessageListRecord& record, qint64 offset, QStringView from,
                                 QStringView recipients, QStringView subject, QStringView messageId,
                                 QStringView parentId)
{
    const auto appendNumber = [text](qint64 number) {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        text->append(QLatin1StringView(digits, end - digits));
    };
    constexpr QStringView crLf = u"\r\n";
    appendNumber(offset);
    text->append(crLf);
    appendNumber(record.length);
    text->append(crLf);
    text->append(from).append(crLf);
    text->append(recipients).append(crLf);
    text->append(subject).append(crLf);
    appendNumber(record.time);
    text->append(crLf);
    text->append(record.attachment != 0 ? QChar(u'1') : QChar(u'0'));
    text->append(record.threadState == 0 ? QChar(u'0') : QChar(char16_t(u'0' + (record.threadState & 0x0F))));
    text->append(crLf);
    text->append(messageId).append(QChar(u'\x01')).append(parentId).append(QChar(u'\x01')).append(crLf);
}

bool CRegList::AppendStatusLineOf(QString* text, const MessageListRecord& record)
{
    AppendStatusLine(text, record);
    return IsUnreadValid(record);
}

int CRegList::WriteStatusFile(const QString& folder)
{
    if (!IsShowingFolder(folder))
        return 1;
    // Inside the caller's StoreLock, if any, and before the status file's own lock, as every
    // store takes them.
    const std::lock_guard messageLock(MessageFileLock);
    int unread = 0;
    if (!WriteStatusKeepingAppended(folderPath_, items_.get(), itemCount_, &unread))
        return 0;
    TheMailManager().SetFolderUnreadCount(folderPath_, unread, true);
    UpdateTreeUnreadMark(folderPath_);
    return 1;
}

int CRegList::SaveStatusFile(const QString& folder)
{
    if (!IsShowingFolder(folder) || itemCount_ == 0)
        return 1;
    const WaitCursor wait;
    const std::lock_guard messageLock(MessageFileLock);
    NoteFolderModified(folder, false);
    if (WriteStatusFile(folder) == 0)
        return 0;
    statusDirty_ = 0;
    return 1;
}

int CRegList::FlushBeforeFolderChange(const QString& folder)
{
    if ((folder.isEmpty() || IsShowingFolder(folder)) && statusDirty_ != 0)
        return SaveStatusFile(folderPath_);
    return 1;
}

int CRegList::WriteStatusFileOf(const QString& folder, const MessageListRecord* records, int count)
{
    if (folder.isEmpty())
        return 0;
    int unread = 0;
    {
        // A worker may store into this folder meanwhile: the folder's locks in the order every
        // store takes them.
        const std::lock_guard storeLock(StoreLock);
        const std::lock_guard messageLock(MessageFileLock);
        if (!WriteStatusKeepingAppended(folder, records, count, &unread))
            return 0;
    }
    TheMailManager().SetFolderUnreadCount(folder, unread, true);
    UpdateTreeUnreadMark(folder);
    return 1;
}

int CRegList::WriteValidStatusFileOf(const QString& folder, const MessageListRecord* records, int count)
{
    if (folder.isEmpty())
        return 0;
    QString text;
    BuildStatusText(&text, records, count, false, true);
    const std::lock_guard storeLock(StoreLock);
    const std::lock_guard messageLock(MessageFileLock);
    return TheMailManager().WriteWideFileLocked(folder, text, false) ? 1 : 0;
}
