// The list's small collections of message texts and fields that other code asks for: an item's
// header, the total length of a selection, the selection saved as a file, the senders of the
// selection, and the news articles whose bodies are to be fetched.

#include "views/list/reg_list.h"

#include "foundation/address_text.h"
#include "foundation/file_io.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/string_parsing.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The fields of an item's recipient text are separated by this character.
constexpr QChar kRecipientSeparator = QChar(0x0001);
// The most of a message read for its header.
constexpr qint64 kHeaderReadBytes = 40960;
// Thread-property bits of a news article whose body is still on the server and wanted.
constexpr quint8 kBodyWantedBits = 0x02 | 0x04;

}  // namespace

// Leaves the header empty for an invalid item, an empty record or a failed read. Otherwise the
// start of the message is read from the mailbox at the record's offset, and a header reaching
// beyond kHeaderReadBytes is cut there.
void CRegList::ReadItemHeader(QString* header, int item) const
{
    header->clear();
    if (itemCount_ == 0 || !IsValidItem(item))
        return;
    const MessageListRecord& record = Item(item);
    // The mailbox holds two bytes per character, so an odd length is rounded down: 101 bytes
    // become 100, or 50 characters. A message of 100000 bytes is read for 40960 bytes, or 20480
    // characters, and a length of 1 becomes 0 and reads nothing.
    const qint64 bytes = std::min<qint64>(record.length, kHeaderReadBytes) & ~qint64(1);
    if (bytes <= 0)
        return;
    QString text(qsizetype(bytes / 2), Qt::Uninitialized);
    const qsizetype read = ReadFilePartWide(GetMailboxPath(folderPath_), record.offset,
                                            {reinterpret_cast<char16_t*>(text.data()), size_t(text.size())});
    if (read <= 0)
        return;
    // The buffer was created uninitialized, so whatever the read did not fill must be cut off
    // before the text is used. A short read is accepted here, whereas ReadRecordText drops the
    // whole text.
    text.truncate(read);
    *header = TheMailManager().GetHeaderPart(text, false);
}

// Adds up stored lengths in bytes, not characters, without reading the mailbox. Walking forwards,
// a startRow of -1 begins with the first selected row. The limit counts the rows walked, including
// those whose item is invalid and adds nothing.
qint64 CRegList::SelectionTextLength(bool withHidden, int startRow, int limit, bool backwards) const
{
    qint64 total = 0;
    int row = startRow;
    for (int walked = 0; walked < limit; ++walked) {
        int item = -1;
        if (backwards) {
            row = GetPreviousSelectedRow(row);
            item = RowToItem(row);
        } else {
            row = GetNextSelectedRow(row);
            item = RowToItem(row);
        }
        // The end of the selection shows as a negative row, and this test must come before the
        // item is used or a closed thread's length is asked for.
        if (row < 0)
            break;
        if (IsValidItem(item))
            total += Item(item).length;
        if (withHidden)
            total += ClosedThreadLength(row);
        // Nothing lies above row 0, so the backward walk ends here instead of asking for a row
        // before it.
        if (backwards && row == 0)
            break;
    }
    return total;
}

// An empty selection counts as success, since nothing failed. When false comes back the user has
// already seen the message box, so a caller need not show another.
bool CRegList::SaveSelectedToFile(const QString& path, int format)
{
    if (GetSelectedCount() == 0)
        return true;
    // Each message as first received where its source is kept, as a mailbox with format 1.
    if (SaveSelectionToFile(path, kExportPerMessage, format == kSaveAsMailbox ? 1 : 0))
        return true;
    MessageBoxByStringId(AttachmentSaveFailedStringId, MB_OK | MB_ICONWARNING);
    return false;
}

// All or nothing with regard to the limit: with a limit of 10, a selection of 11 gives 0 and two
// empty lists, not the first ten. Within the limit the result can still be smaller than the
// selection, because some rows are skipped. Addresses and names match index by index.
int CRegList::GetSelectedSenders(QStringList* addresses, QStringList* names, int limit) const
{
    addresses->clear();
    names->clear();
    const int selected = GetSelectedCount();
    if (selected < 1 || selected > limit)
        return 0;
    for (int row = GetNextSelectedRow(-1); row >= 0 && addresses->size() < limit; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        QString subject, sender, date, size, lines;
        GetCellTexts(item, &subject, &sender, &date, &size, &lines, -1);
        QString address, name;
        SplitNameAndAddress(sender, address, name);
        // Without a separate address the whole sender text stands in for it, even if it has no @
        // sign. RegisterSendersInAddressBook is stricter and skips such a text.
        if (address.isEmpty()) {
            // An empty return path names no one to sort by.
            if (sender.contains(u"<>"_s))
                continue;
            address = sender;
            name.clear();
        }
        addresses->append(address);
        names->append(name);
    }
    return int(addresses->size());
}

// Goes through every row of the list, selected or not, and fills three lists that match index by
// index. The limit applies to the articles taken, so skipped rows do not use it up.
int CRegList::CollectMarkedForBodyFetch(QStringList* texts, QStringList* ids, std::vector<int>* items, int limit)
{
    texts->clear();
    ids->clear();
    items->clear();
    if (limit <= 0 || rowCount_ == 0)
        return 0;
    const int mark = MarkNumForNews;
    // Keeps the message box to one per call, however many articles are skipped for their
    // attachments.
    bool warned = false;
    for (int row = 0; row < rowCount_ && int(ids->size()) < limit; ++row) {
        const int item = RowToItem(row);
        // A MarkNumForNews of 0 means that no mark is in use for this. Without the last test it
        // would match every unmarked item and collect nearly the whole list.
        if (!IsValidItem(item) || Item(item).mark != mark || mark == 0)
            continue;
        QStringList paths;
        if (Item(item).attachment != 0 && GetAttachmentPathsOfRow(row, &paths) > 0) {
            // Fetching again would drop the files the stored article names.
            if (!warned)
                MessageBoxByStringId(BodyWithAttachmentsStringId, MB_OK | MB_ICONINFORMATION);
            warned = true;
            continue;
        }
        // Takes the first field of the recipient text, the part before the first separator, or the
        // whole text when there is no separator.
        const QString text = Item(item).recipients.section(kRecipientSeparator, 0, 0);
        const QString id = StripAngleBrackets(Item(item).messageId);
        if (text.isEmpty() || id.isEmpty())
            continue;
        texts->append(text);
        ids->append(id);
        items->push_back(item);
    }
    return int(ids->size());
}

// The counterpart of CollectMarkedForBodyFetch for the selection. It needs no mark and gives no
// recipient text, so an article whose recipients are empty is still taken here as long as it has a
// message id.
int CRegList::CollectSelectedForBodyFetch(QStringList* ids, std::vector<int>* items, int limit)
{
    ids->clear();
    items->clear();
    if (limit <= 0)
        return 0;
    bool warned = false;
    for (int row = GetNextSelectedRow(-1); row >= 0 && int(ids->size()) < limit; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        QStringList paths;
        if (Item(item).attachment != 0 && GetAttachmentPathsOfRow(row, &paths) > 0) {
            if (!warned)
                MessageBoxByStringId(BodyWithAttachmentsStringId, MB_OK | MB_ICONINFORMATION);
            warned = true;
            continue;
        }
        const QString id = StripAngleBrackets(Item(item).messageId);
        if (id.isEmpty())
            continue;
        ids->append(id);
        items->push_back(item);
    }
    return int(ids->size());
}

// Reads the folder into records of its own, so the list on screen and its item count stay as they
// are. The numbers put into items are positions in that folder's index, not items of the shown
// list.
int CRegList::CollectGroupArticles(const QString& folder, QStringList* ids, std::vector<int>* items,
                                   const QString& excluded)
{
    ids->clear();
    items->clear();
    // This also turns away an empty path, which ReadFolderFiles would otherwise take to mean the
    // folder now shown.
    if (!folder.endsWith(u".ctx"_s, Qt::CaseInsensitive))
        return 0;
    // The estimate only sizes the buffer: an estimate of 0 is raised to 1 and gives room for 2
    // records. The reader stops at the capacity it is given, so a low estimate leaves out the last
    // records but cannot overrun the buffer.
    const qsizetype estimate = std::clamp<qsizetype>(EstimateCountFromLength(folder, true), 1, kMaxItems);
    std::vector<MessageListRecord> records(size_t(estimate) + 1);
    const int count = ReadFolderItems(folder, records.data(), int(records.size()));
    for (int i = 0; i < count; ++i) {
        const MessageListRecord& record = records[size_t(i)];
        // Both bits must be set. With the mask 0x06, a state of 0x07 passes, while 0x02 leaves
        // only one of them and is skipped.
        if (record.valid == 0 || (record.threadState & kBodyWantedBits) != kBodyWantedBits)
            continue;
        if (!excluded.isEmpty()) {
            const QString address = ExtractMailAddress(record.from);
            if (!address.isEmpty() && excluded.contains(address + u',', Qt::CaseInsensitive))
                continue;
        }
        ids->append(StripAngleBrackets(record.messageId));
        items->push_back(i);
    }
    return int(ids->size());
}
