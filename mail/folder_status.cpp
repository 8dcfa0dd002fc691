// Reading a folder's status and index texts, counting and flagging its messages, and the
// unread counts shown in the folder tree.

#include "foundation/file_io.h"
#include "foundation/global_locks.h"
#include "foundation/line_ends.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_pump.h"
#include "foundation/paths.h"
#include "foundation/scope_guards.h"
#include "mail/folder_index_text.h"
#include "mail/folder_paths.h"
#include "mail/folder_views.h"
#include "mail/mail_manager.h"
#include "mail/message_list_records.h"
#include "platform/messages.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <array>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kRecord = FolderStatusRecord::Length;

// The number of complete records of a status text; a damaged text with a broken last record
// holds only the complete ones before it.
qsizetype StatusRecordCount(QStringView status)
{
    return status.size() / kRecord;
}

bool IsUnreadAndNew(QStringView status, qsizetype record)
{
    const qsizetype at = record * kRecord;
    return status[at + FolderStatusRecord::ReadState] != u'0' && status[at + FolderStatusRecord::SeenState] == u'0';
}

// The text of a stored message: length bytes at offset of ".mbx" (taken as unsigned, so that a
// negative length is as unusable as a huge one); what lies inside the file of a stretch that
// runs past its end. Through the index's kept open of the folder's mailbox when it has one.
QString ReadMailboxStretch(const QString& folder, qint64 offset, qint64 length, const FolderIndexText* kept = nullptr)
{
    if (offset < 0 || quint64(length) > quint64(kMaxMessageBytes) || length < 2)
        return {};
    QString text(qsizetype(length / 2), Qt::Uninitialized);
    const std::span<char16_t> room(reinterpret_cast<char16_t*>(text.data()), size_t(text.size()));
    const qsizetype read = kept && kept->KeepsMailboxOf(folder)
                               ? kept->ReadKeptMailbox(offset, room)
                               : ReadFilePartWide(GetMailboxPath(folder), offset, room);
    text.truncate(std::max<qsizetype>(read, 0));
    return text;
}

// The text an index record points at; empty when its offset or length is no number.
QString ReadRecordMessage(const QString& folder, const FolderIndexRecord& record, const FolderIndexText* kept = nullptr)
{
    bool offsetOk = false, lengthOk = false;
    const qint64 offset = record.lines[FolderIndexRecord::Offset].toLongLong(&offsetOk);
    const qint64 length = record.lines[FolderIndexRecord::ByteLength].toLongLong(&lengthOk);
    return offsetOk && lengthOk ? ReadMailboxStretch(folder, offset, length, kept) : QString();
}

// StatusByteLock entered directly, and only while SyncItemExistCheck is on.
std::unique_lock<CriticalSection> StatusFlagLock()
{
    return SyncItemExistCheck != 0 ? std::unique_lock<CriticalSection>(StatusByteLock)
                                   : std::unique_lock<CriticalSection>();
}

// The views, on the interface thread only: a worker leaves the window to the notice it posts.
FolderViews* ViewsHere()
{
    return IsMainUiThread() ? GetFolderViews() : nullptr;
}

bool IsKeptFolder(const FolderViews& views, const QString& folder)
{
    return (EnableRestingMark != 0 && views.IsOutboxOrDraftsPath(folder))
           || (EnableTrashMark != 0 && views.IsTrashFolderPath(folder));
}

// The unread counts that new mail raised but that are not in the folders' ".ifx" yet. A receive
// raises the count once per stored message; rewriting ".ifx" (a replacement put on the disk) for
// each would cost more than storing the message. The count in memory is always the current one;
// the file gets it at most once a second per folder while mail keeps arriving, and the rest when
// the stream stops (a timer on the interface thread), at exit, on an explicit
// WritePendingUnreadCounts, or at the next direct set, whichever comes first. The count is recomputed from the status
// file whenever messages are marked read, so a count that a crash left behind in the file does not stay.
constexpr qint64 kUnreadCountWriteIntervalMs = 1000;

struct DeferredUnreadCount {
    int count = -1;             // the count still to write; -1 when the file has the latest
    qint64 lastWrittenMs = -1;  // when this folder's count last went to the file
};

struct DeferredUnreadCounts {
    std::mutex mutex;
    QHash<QString, DeferredUnreadCount> byInfoPath;
    QElapsedTimer clock;
    bool timerArmed = false;
};

DeferredUnreadCounts& Deferred()
{
    static DeferredUnreadCounts deferred;
    return deferred;
}

constexpr char16_t kInfoSection[] = u"Info";
constexpr char16_t kUnreadCountKey[] = u"UnreadCount";

bool WriteUnreadCountToFile(const QString& infoPath, int count)
{
    return platform::WritePrivateProfileString(kInfoSection, kUnreadCountKey, QString::number(count), infoPath);
}

// With the deferred lock held.
void WriteAllDeferred(DeferredUnreadCounts& deferred)
{
    const qint64 now = deferred.clock.elapsed();
    for (auto it = deferred.byInfoPath.begin(); it != deferred.byInfoPath.end(); ++it) {
        if (it->count >= 0) {
            WriteUnreadCountToFile(it.key(), it->count);
            it->count = -1;
            it->lastWrittenMs = now;
        }
    }
}

void WriteDeferredAtExit()
{
    CMailManeger::WritePendingUnreadCounts();
}

// Arms the one-shot write of what is still pending, on the interface thread's event loop. With
// no application object (a tool, a benchmark) the next count, a flush or an explicit call writes it.
void ArmDeferredWrite(DeferredUnreadCounts& deferred)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || deferred.timerArmed)
        return;
    deferred.timerArmed = true;
    static std::once_flag exitRoutine;
    std::call_once(exitRoutine, [] { qAddPostRoutine(WriteDeferredAtExit); });
    QTimer::singleShot(kUnreadCountWriteIntervalMs, app, [] { CMailManeger::WritePendingUnreadCounts(); });
}

// Writes the count now when the folder's file was last written a second ago or more, otherwise
// leaves it pending for the armed write: a burst of stored messages rewrites the file once a second.
void WriteUnreadCountAtMostEverySecond(const QString& infoPath, int count)
{
    DeferredUnreadCounts& deferred = Deferred();
    std::lock_guard lock(deferred.mutex);
    if (!deferred.clock.isValid())
        deferred.clock.start();
    DeferredUnreadCount& entry = deferred.byInfoPath[infoPath];
    const qint64 now = deferred.clock.elapsed();
    if (entry.lastWrittenMs < 0 || now - entry.lastWrittenMs >= kUnreadCountWriteIntervalMs) {
        WriteUnreadCountToFile(infoPath, count);
        entry = {-1, now};
    } else {
        entry.count = count;
        ArmDeferredWrite(deferred);
    }
}

}  // namespace

void CMailManeger::SetFolderUnreadCountSoon(const QString& folder, int count, bool updateTree)
{
    if (folder.isEmpty())
        return;
    WriteUnreadCountAtMostEverySecond(GetImapInfoPath(folder), count);
    ShowFolderUnreadCount(folder, count, updateTree);
}

void CMailManeger::DeleteMessagesByIndex(const QString& folder, const QList<int>& items)
{
    if (folder.isEmpty() || items.isEmpty())
        return;
    CCriticSec messageFile(MessageFileLock);
    QString status = ReadFolderStatus(folder);
    bool changed = false;
    for (const int item : items) {
        const qsizetype at = qsizetype(item) * FolderStatusRecord::Length;
        if (item >= 0 && at < status.size()) {
            status[at] = u'0';
            changed = true;
        }
    }
    if (changed)
        WriteFolderStatus(folder, status);
}

void CMailManeger::WritePendingUnreadCounts()
{
    DeferredUnreadCounts& deferred = Deferred();
    std::lock_guard lock(deferred.mutex);
    deferred.timerArmed = false;
    WriteAllDeferred(deferred);
}

QString CMailManeger::ReadFolderStatus(const QString& folder) const
{
    return ReadStatusFileLocked(folder, kMaxStatusFileChars);
}

QString CMailManeger::ReadFolderIndex(const QString& folder) const
{
    return ReadIndexFileLocked(GetIndexPath(folder), kMaxIndexFileChars);
}

QString CMailManeger::ReadMessageText(const QString& folder, int n, const QString& indexText,
                                      FolderIndexRecord* lines) const
{
    FolderIndexRecord record;
    if (n < 0 || GetTextLines(indexText, record.lines, qsizetype(n) * FolderIndexRecord::LineCount) == 0)
        record = {};
    if (lines)
        *lines = record;
    return ReadRecordMessage(folder, record);
}

QString CMailManeger::ReadMessageText(const QString& folder, int n, const FolderIndexText& index,
                                      FolderIndexRecord* lines) const
{
    FolderIndexRecord record;
    index.ReadRecord(n, &record);
    if (lines)
        *lines = record;
    return ReadRecordMessage(folder, record, &index);
}

bool CMailManeger::IsMessageIndexValid(int n, QStringView indexText) const
{
    const qsizetype lines = CountTextLines(indexText);
    return lines % FolderIndexRecord::LineCount == 0 && n >= 0 && n < lines / FolderIndexRecord::LineCount;
}

bool CMailManeger::IsMessageUnread(int n, QStringView statusText) const
{
    const qsizetype at = qsizetype(n) * kRecord;
    return n >= 0 && at < statusText.size() && statusText[at] == u'1';
}

bool CMailManeger::HasFolderNewFlag(const QString& folder) const
{
    std::array<char16_t, kRecord> head{};
    const auto lock = StatusFlagLock();
    // A receive asks after every message: the kept status file of the folder's appends knows.
    QString known;
    if (KnownStatusHead(folder, &known))
        return known[FolderStatusRecord::NewMailFlag] == u'1';
    return ReadFileHeadWide(folder, head) == kRecord && head[FolderStatusRecord::NewMailFlag] == u'1';
}

int CMailManeger::CountFolderMessages(const QString& folder, int* unread) const
{
    const QString status = ReadFolderStatus(folder);
    const qsizetype count = std::min(CountTextLines(status), StatusRecordCount(status));
    int unreadCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (status[i * kRecord] == u'1')
            ++unreadCount;
    }
    if (unread)
        *unread = unreadCount;
    return int(count);
}

int CMailManeger::CountNewMessages(const QString& folder) const
{
    const QString status = ReadFolderStatus(folder);
    if (status.size() < kRecord || status[FolderStatusRecord::NewMailFlag] == u'0')
        return 0;
    int count = 0;
    for (qsizetype i = 0, records = StatusRecordCount(status); i < records; ++i) {
        if (IsUnreadAndNew(status, i))
            ++count;
    }
    return count;
}

bool CMailManeger::FolderHasUnread(const QString& folder) const
{
    const QString status = ReadFolderStatus(folder);
    for (qsizetype i = 0, records = StatusRecordCount(status); i < records; ++i) {
        if (status[i * kRecord] == u'1')
            return true;
    }
    return false;
}

bool CMailManeger::FolderHasUnreadMarked(const QString& folder, int m) const
{
    if (m < -1 || m > 7)
        return false;
    const QString status = ReadFolderStatus(folder);
    for (qsizetype i = 0, records = StatusRecordCount(status); i < records; ++i) {
        const qsizetype at = i * kRecord;
        const int mark = status[at + FolderStatusRecord::Mark].unicode() - u'0';
        if (status[at] == u'1' && mark >= 1 && mark <= 8 && (m == -1 || mark == m + 1))
            return true;
    }
    return false;
}

int CMailManeger::GetFolderUnreadCount(const QString& folder)
{
    {
        std::unique_lock lock(folderStateMutex_);
        if (IsRunningCountFolder(folder)) {
            if (RunningCount >= 0)
                return RunningCount;
            lock.unlock();
            const int counted = CountNewMessages(folder);
            lock.lock();
            if (IsRunningCountFolder(folder))
                RunningCount = counted;
            return counted;
        }
        for (int i = 0; i < FolderValueCacheCount; ++i) {
            if (FolderValueCache[i].folderPath.compare(folder, Qt::CaseInsensitive) == 0)
                return FolderValueCache[i].value;
        }
    }
    const QString infoPath = GetImapInfoPath(folder);
    int count = -1;
    {
        DeferredUnreadCounts& deferred = Deferred();
        std::lock_guard lock(deferred.mutex);
        const auto it = deferred.byInfoPath.constFind(infoPath);
        count = it != deferred.byInfoPath.cend() ? it->count : -1;
    }
    if (count < 0)
        count = platform::GetPrivateProfileInt(kInfoSection, kUnreadCountKey, -1, infoPath);
    std::lock_guard lock(folderStateMutex_);
    CacheFolderUnreadCount(folder, count);
    return count;
}

bool CMailManeger::IsRunningCountFolder(const QString& folder) const
{
    return RunningCountActive != 0 && !folder.isEmpty() && RunningCountFolder.compare(folder, Qt::CaseInsensitive) == 0;
}

void CMailManeger::CacheFolderUnreadCount(const QString& folder, int count)
{
    if (IsRunningCountFolder(folder)) {
        RunningCount = count < 0 ? -1 : count;
        return;
    }
    for (int i = 0; i < FolderValueCacheCount; ++i) {
        if (FolderValueCache[i].folderPath.compare(folder, Qt::CaseInsensitive) == 0) {
            FolderValueCache[i].value = count;
            return;
        }
    }
    // A new folder takes the next entry; after the last one the oldest is overwritten.
    FolderValueCache[FolderValueCacheNext] = {folder, count};
    FolderValueCacheCount = std::min(FolderValueCacheCount + 1, kAccountSlots);
    FolderValueCacheNext = (FolderValueCacheNext + 1) % kAccountSlots;
}

bool CMailManeger::WriteFolderStatus(const QString& folder, QStringView statusText)
{
    return WriteWideFileLocked(folder, statusText, false);
}

void CMailManeger::SetFolderNewFlag(const QString& folder)
{
    const auto lock = StatusFlagLock();
    QString status = ReadFolderStatus(folder);
    if (status.size() < kRecord)
        return;
    status[FolderStatusRecord::NewMailFlag] = u'1';
    WriteFolderStatus(folder, status);
}

void CMailManeger::SetMessageMark(QString& statusText, int n, int mark) const
{
    const qsizetype at = qsizetype(n) * kRecord + FolderStatusRecord::Mark;
    if (n >= 0 && mark >= 0 && mark <= 8 && at < statusText.size())
        statusText[at] = QChar(u'0' + mark);
}

void CMailManeger::SetReplyKindChar(QString& statusText, int n, int kind) const
{
    const qsizetype at = qsizetype(n) * kRecord + FolderStatusRecord::ReplyKind;
    if (n < 0 || at >= statusText.size())
        return;
    if (kind < 0 || kind > 4)
        kind = 0;
    statusText[at] = QChar(char16_t((statusText[at].unicode() & 0xC0) | (u'0' + kind)));
}

int CMailManeger::GetReplyKindChar(QStringView statusText, int n) const
{
    const qsizetype at = qsizetype(n) * kRecord + FolderStatusRecord::ReplyKind;
    return n >= 0 && at < statusText.size() ? statusText[at].unicode() & 0x0F : 0;
}

void CMailManeger::SetMessageReplyMark(int kind, const QString& folder, int n, const QString& messageId)
{
    if (ModifyListIcon == 0 || kind < 0 || kind > 2)
        return;
    if (!IsMainUiThread()) {
        // Which folder the list shows is known only on the interface thread: the mark is set there.
        platform::PostFrameMessage(WM_SET_REPLY_MARK, 0,
                                   std::make_unique<ReplyMarkNotice>(ReplyMarkNotice{kind, folder, n, messageId}));
        return;
    }
    // The list decides where the mark goes: into its own records for the folder it shows (a
    // status write from them would otherwise put the old kind back), else into the folder's file.
    FolderViews* views = GetFolderViews();
    if (!views || !views->ListExists())
        return;
    views->UpdateReplyMark(kind, folder, n, messageId);
}

void ApplyPostedReplyMark(qintptr lParam)
{
    const std::unique_ptr<ReplyMarkNotice> notice(reinterpret_cast<ReplyMarkNotice*>(lParam));
    if (notice)
        TheMailManager().SetMessageReplyMark(notice->kind, notice->folder, notice->n, notice->messageId);
}

void CMailManeger::SetFolderUnreadCount(const QString& folder, int count, bool updateTree)
{
    {
        // A count set directly replaces whatever new mail left pending for the folder.
        DeferredUnreadCounts& deferred = Deferred();
        std::lock_guard lock(deferred.mutex);
        const QString infoPath = GetImapInfoPath(folder);
        deferred.byInfoPath.remove(infoPath);
        WriteUnreadCountToFile(infoPath, count);
    }
    ShowFolderUnreadCount(folder, count, updateTree);
}

void CMailManeger::PutFolderUnreadCount(const QString& folder, int count, platform::ProfileFile* info)
{
    {
        DeferredUnreadCounts& deferred = Deferred();
        std::lock_guard lock(deferred.mutex);
        deferred.byInfoPath.remove(GetImapInfoPath(folder));
        info->SetValue(kInfoSection, kUnreadCountKey, QString::number(count));
    }
    ShowFolderUnreadCount(folder, count, false);
}

void CMailManeger::ShowFolderUnreadCount(const QString& folder, int count, bool updateTree)
{
    {
        std::lock_guard lock(folderStateMutex_);
        CacheFolderUnreadCount(folder, count);
    }
    FolderViews* views = ViewsHere();
    if (!updateTree || !views || !views->TreeExists() || DispFolderUnreadCount == 0)
        return;
    int shown = count;
    if (IsKeptFolder(*views, folder))
        CountFolderMessages(folder, &shown);
    views->UpdateFolderCountLabel(folder, shown);
}

void CMailManeger::AddFolderUnreadCount(const QString& folder, int added, bool updateTree)
{
    if (folder.isEmpty() || added == 0)
        return;
    const int known = GetFolderUnreadCount(folder);
    const int count = known >= 0 ? known + added : CountNewMessages(folder);
    SetFolderUnreadCount(folder, std::max(count, 0), updateTree);
}

void CMailManeger::MarkFolderHasNewMail(const QString& folder, QStringView statusRecords)
{
    int added = 0;
    for (qsizetype at = 0; at < statusRecords.size() - (kRecord - 1); at += kRecord) {
        if (statusRecords[at] == u'1' && statusRecords[at + 1] == u'0')
            ++added;
    }
    FolderViews* views = ViewsHere();
    const bool kept = views && views->TreeExists() && IsKeptFolder(*views, folder);
    if (added > 0) {
        if (!HasFolderNewFlag(folder))
            SetFolderNewFlag(folder);
        const int known = GetFolderUnreadCount(folder);
        const int count = std::max(known >= 0 ? known + added : CountNewMessages(folder), 0);
        WriteUnreadCountAtMostEverySecond(GetImapInfoPath(folder), count);
        ShowFolderUnreadCount(folder, count, !kept);
    }
    if (kept) {
        int unread = 0;
        CountFolderMessages(folder, &unread);
        views->UpdateFolderCountLabel(folder, unread);
    }
}

void CMailManeger::DeleteThreadIndexFile(const QString& folder)
{
    if (!folder.isEmpty())
        DeleteFileQuietly(GetThreadInfoPath(folder));
}

bool CMailManeger::MessageHasId(const QString& folder, int n, const QString& messageId) const
{
    return ReadRecordWithId(folder, n, messageId, nullptr);
}

bool CMailManeger::MessageMatches(const QString& folder, int n, const QString& messageId, const QString& subject,
                                  qint64 time) const
{
    MessageListRecord record;
    return ReadRecordWithId(folder, n, messageId, &record) && record.subject == subject && record.time == time;
}

bool CMailManeger::ReadRecordWithId(const QString& folder, int n, const QString& messageId,
                                    MessageListRecord* record) const
{
    const FolderViews* views = GetFolderViews();
    if (!views || !views->ListExists() || n < 0 || n >= CountFolderMessages(folder, nullptr))
        return false;
    const QString status = ReadFolderStatus(folder);
    const QString index = ReadFolderIndex(folder);
    if (status.isEmpty() || index.isEmpty() || !IsMessageIndexValid(n, index))
        return false;
    MessageListRecord parsed;
    if (!ParseItemFromListText(n, index, status, &parsed) || parsed.messageId != messageId)
        return false;
    if (record)
        *record = std::move(parsed);
    return true;
}

QString CMailManeger::ReadListItemText(const QString& folder, int n, const MessageListRecord* items, int count) const
{
    if (!items || n < 0 || n >= count)
        return {};
    return ReadMailboxStretch(folder, items[n].offset, items[n].length);
}
