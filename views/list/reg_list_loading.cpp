#include "views/list/reg_list.h"
// Reading a folder's items from its index (".hdx") and status (".ctx") texts.

#include "foundation/mailer_settings.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"

#include <algorithm>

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
