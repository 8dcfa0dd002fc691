#include "views/list/reg_list.h"
// Reading the texts of listed messages from the folder's ".mbx".

#include "foundation/file_io.h"
#include "foundation/line_ends.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"

namespace {

// The stored text of one record: its length in bytes at its offset. A stretch that does not lie
// wholly inside the file (a damaged index) gives empty text rather than part of a message or of
// its neighbour, and a length beyond the largest message is not allocated at all.
QString ReadRecordText(const QString& folder, const MessageListRecord& record)
{
    if (record.length < 2 || qint64(record.length) > kMaxMessageBytes)
        return {};
    QString text(qsizetype(record.length / 2), Qt::Uninitialized);
    const qsizetype read = ReadFilePartWide(GetMailboxPath(folder), record.offset,
                                            {reinterpret_cast<char16_t*>(text.data()), size_t(text.size())});
    if (read != text.size())
        return {};
    return text;
}

}  // namespace

void CRegList::ReadItemMessageText(QString* text, int item, bool undoDotStuffing) const
{
    text->clear();
    if (itemCount_ == 0 || !IsValidItem(item))
        return;
    *text = ReadRecordText(folderPath_, Item(item));
    if (undoDotStuffing)
        *text = UndoDotStuffing(*text, true);
}

int CRegList::ReadNextSelectedMessage(int startRow, QString* text, bool undoDotStuffing, int* item, bool cleanLoneCr)
{
    if (text != nullptr)
        text->clear();
    if (item != nullptr)
        *item = -1;
    if (itemCount_ == 0 || startRow >= rowCount_)
        return -1;
    const int row = GetNextSelectedRow(startRow);
    if (row < 0)
        return -1;
    const int rowItem = RowToItem(row);
    if (item != nullptr)
        *item = rowItem;
    if (text != nullptr && rowItem >= 0 && rowItem < itemCount_) {
        *text = ReadRecordText(folderPath_, Item(rowItem));
        if (undoDotStuffing)
            *text = UndoDotStuffing(*text, true);
        if (cleanLoneCr)
            *text = CleanLoneCrString(*text);
    }
    return row;
}

void CRegList::ReadRowMessage(QString* text, int row, bool undoDotStuffing)
{
    text->clear();
    if (itemCount_ == 0)
        return;
    const int item = RowToItem(row);
    if (item < 0 || item >= itemCount_)
        return;
    *text = ReadRecordText(folderPath_, Item(item));
    if (undoDotStuffing)
        *text = UndoDotStuffing(*text, true);
}

void CRegList::ReadSelectionText(QString* text, bool undoDotStuffing)
{
    text->clear();
    QString message;
    for (int row = ReadNextSelectedMessage(-1, &message, undoDotStuffing, nullptr, false); row >= 0;
         row = ReadNextSelectedMessage(row, &message, undoDotStuffing, nullptr, false))
        *text += message;
}
