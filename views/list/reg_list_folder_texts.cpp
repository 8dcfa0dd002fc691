#include "views/list/reg_list.h"
// Single records read from a folder's index and status texts, for the mail manager's checks of a
// remembered message and its searches for a message id.

#include "mail/folder_files.h"

#include <array>

namespace {

// The eight index lines of group k; false when the text ends first.
bool TakeIndexGroup(QStringView indexText, qsizetype k, std::array<QStringView, 8>* lines)
{
    if (k < 0 || indexText.isEmpty())
        return false;
    ListTextLines cursor(indexText);
    cursor.Skip(k * qsizetype(lines->size()));
    return !cursor.AtEnd() && TakeIndexLines(cursor, *lines);
}

}  // namespace

bool CRegList::ParseItemFromFolderTexts(qsizetype k, QStringView indexText, QStringView statusText,
                                        MessageListRecord* record)
{
    std::array<QStringView, 8> lines;
    if (record == nullptr || statusText.isEmpty() || !TakeIndexGroup(indexText, k, &lines))
        return false;
    ListTextLines status(statusText);
    status.Skip(k);
    *record = MessageListRecord();
    FillRecordFromIndexLines(lines, record);
    FillRecordFromStatusLine(status.Next(), record);
    return true;
}

bool CRegList::ReadIdsFromIndexText(qsizetype k, QStringView indexText, QString* ownId, QString* parentId)
{
    std::array<QStringView, 8> lines;
    if (!TakeIndexGroup(indexText, k, &lines))
        return false;
    MessageListRecord record;
    FillRecordFromIndexLines(lines, &record);
    if (ownId != nullptr)
        *ownId = record.messageId;
    if (parentId != nullptr)
        *parentId = record.parentId;
    return true;
}
