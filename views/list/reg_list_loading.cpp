#include "views/list/reg_list.h"
// Reading a folder's items from its index (".hdx") and status (".ctx") texts.

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "views/list/list_index_fill.h"
#include "platform/messages.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

enum class ShortStatusLine { Parse, Stop };

// Fills records from status line k and index lines 8k .. 8k+7 until the capacity, the end of
// either text, or (when asked) a status line shorter than a whole record. A group of fewer than
// eight index lines at the end belongs to a store still under way and is left out.
int ParseListTexts(QStringView indexText, QStringView statusText, MessageListRecord* target, int capacity,
                   ShortStatusLine shortLine)
{
    if (target == nullptr || capacity <= 0)
        return 0;
    ListTextLines statusLines(statusText);
    ListTextLines indexLines(indexText);
    QStringView recordLines[FolderIndexRecord::LineCount];
    int count = 0;
    while (count < capacity && !statusLines.AtEnd()) {
        const qsizetype start = statusLines.Position();
        const QStringView status = statusLines.Next();
        if (shortLine == ShortStatusLine::Stop && statusLines.Position() - start < FolderStatusRecord::Length)
            break;
        if (!TakeIndexLines(indexLines, recordLines))
            break;
        MessageListRecord& record = target[count];
        FillRecordFromIndexLines(recordLines, &record);
        FillRecordFromStatusLine(status, &record);
        ++count;
    }
    return count;
}

// The status fields of the records both texts hold, as ParseListTexts counts them, for an index of
// indexRecords whole records.
int FillStatusFields(QStringView statusText, qsizetype indexRecords, MessageListRecord* target, int capacity,
                     ShortStatusLine shortLine)
{
    ListTextLines statusLines(statusText);
    int count = 0;
    while (count < capacity && count < indexRecords && !statusLines.AtEnd()) {
        const qsizetype start = statusLines.Position();
        const QStringView status = statusLines.Next();
        if (shortLine == ShortStatusLine::Stop && statusLines.Position() - start < FolderStatusRecord::Length)
            break;
        FillRecordFromStatusLine(status, &target[count]);
        ++count;
    }
    return count;
}

}  // namespace

int CRegList::ReadFolderItems(const QString& folder, MessageListRecord* target, int capacity)
{
    if (EnQuickHdxGet != 0) {
        int count = 0;
        return ReadFolderItemsQuick(folder, target, &count, capacity);
    }
    return ReadFolderFiles(folder, target, capacity, false);
}

int CRegList::ParseFolderTexts(QStringView indexText, QStringView statusText, MessageListRecord* target, int capacity)
{
    // Every status line counts, however short: its missing characters read as 0.
    return ParseListTexts(indexText, statusText, target, capacity, ShortStatusLine::Parse);
}

int CRegList::ReadFolderItemsQuick(const QString& folder, MessageListRecord* target, int* count, int capacity)
{
    const int parsed = ReadFolderFiles(folder, target, capacity, true);
    if (count != nullptr)
        *count = parsed;
    return parsed;
}

int CRegList::ReadFolderFiles(const QString& folder, MessageListRecord* target, int capacity, bool quick)
{
    const QString path = folder.isEmpty() ? folderPath_ : folder;
    ResolveFolderLeftovers(path);
    if (target == nullptr) {
        capacity = std::min(capacity, capacity_);
        itemCount_ = 0;
    }
    MessageListRecord* records = target != nullptr ? target : items_.get();
    if (records == nullptr || capacity <= 0 || path.isEmpty())
        return 0;
    // A missing, empty or oversized file reads as empty and gives an empty list.
    CMailManeger& manager = TheMailManager();
    const QString statusText = manager.ReadStatusFileLocked(path, kMaxStatusFileChars);
    if (statusText.isEmpty())
        return 0;
    const QString indexText = manager.ReadIndexFileLocked(GetIndexPath(path), kMaxIndexFileChars);
    if (indexText.isEmpty())
        return 0;
    const int count = quick ? ParseQuickTexts(indexText, statusText, records, capacity)
                            : ParseFolderTexts(indexText, statusText, records, capacity);
    if (target == nullptr)
        itemCount_ = count;
    return count;
}

int CRegList::ParseQuickTexts(QStringView indexText, QStringView statusText, MessageListRecord* target, int capacity)
{
    // A status line shorter than a whole record ends the folder: what follows cannot be trusted
    // to line up with the index.
    return ParseListTexts(indexText, statusText, target, capacity, ShortStatusLine::Stop);
}

int CRegList::ReadShownFolderItems()
{
    StopIndexFill();
    itemCount_ = 0;
    if (!items_ || capacity_ <= 0 || folderPath_.isEmpty())
        return 0;
    ResolveFolderLeftovers(folderPath_);
    CMailManeger& manager = TheMailManager();
    const QString statusText = manager.ReadStatusFileLocked(folderPath_, kMaxStatusFileChars);
    if (statusText.isEmpty())
        return 0;
    const ShortStatusLine shortLine = EnQuickHdxGet != 0 ? ShortStatusLine::Stop : ShortStatusLine::Parse;
    const QString indexPath = GetIndexPath(folderPath_);
    if (statusText.size() / FolderStatusRecord::Length < kDeferredFillRecords) {
        const QString indexText = manager.ReadIndexFileLocked(indexPath, kMaxIndexFileChars);
        if (indexText.isEmpty())
            return 0;
        itemCount_ = ParseListTexts(indexText, statusText, items_.get(), capacity_, shortLine);
        return itemCount_;
    }
    std::vector<qint64> starts;
    {
        CCriticSec guard(IndexFileLock);
        starts = LocateIndexRecords(indexPath, kMaxIndexFileChars, capacity_);
    }
    if (starts.size() < 2)
        return 0;
    itemCount_ = FillStatusFields(statusText, qsizetype(starts.size()) - 1, items_.get(), capacity_, shortLine);
    if (itemCount_ == 0)
        return 0;
    indexFill_ = std::make_unique<ListIndexFill>(indexPath, std::move(starts), itemCount_);
    // The newest messages are the ones on screen first, in either order of the rows.
    indexFill_->FillRange(itemCount_ - kFirstFilledItems, itemCount_, items_.get());
    const quintptr number = ++indexFillNumber_;
    indexFill_->Start([this, number] {
        QCoreApplication::postEvent(this, new platform::FrameMessageEvent(WM_INDEX_FILLED, number, 0));
    });
    return itemCount_;
}

void CRegList::OnIndexFilled(quintptr number)
{
    // A fill dropped since (another folder shown) may still have told of its end.
    if (number != indexFillNumber_ || !indexFill_)
        return;
    CompleteIndexFill();
    // A row read early may have been another message's, when the folder changed in between.
    viewport()->update();
}
