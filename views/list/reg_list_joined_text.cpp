#include "views/list/reg_list.h"
// The texts of the selected messages joined, a batch of them at a time, into a file: what a save
// writes.

#include "foundation/file_io.h"
#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"
#include "platform/beep.h"
#include "platform/code_page_932.h"

#include <QFile>
#include <QItemSelectionModel>

#include <algorithm>
#include <limits>

namespace {

// Sets RegulateViewHeader for a scope and puts the old value back on every way out.
class RegulateViewHeaderOverride {
public:
    explicit RegulateViewHeaderOverride(int value) : saved_(RegulateViewHeader) { RegulateViewHeader = value; }
    ~RegulateViewHeaderOverride() { RegulateViewHeader = saved_; }
    RegulateViewHeaderOverride(const RegulateViewHeaderOverride&) = delete;
    RegulateViewHeaderOverride& operator=(const RegulateViewHeaderOverride&) = delete;

private:
    int saved_;
};

// The stored text of a record from the open ".mbx"; empty when its stretch does not lie wholly
// inside the file, so that a damaged index never yields part of a message or of its neighbour.
QString ReadJoinedRecordText(QFile& mailbox, qint64 mailboxSize, const MessageListRecord& record)
{
    if (record.length < 2 || qint64(record.length) > kMaxMessageBytes)
        return {};
    if (qint64(record.offset) + qint64(record.length) > mailboxSize || !mailbox.seek(record.offset))
        return {};
    QString text(qsizetype(record.length / 2), Qt::Uninitialized);
    const qint64 want = text.size() * qint64(sizeof(char16_t));
    if (mailbox.read(reinterpret_cast<char*>(text.data()), want) != want)
        return {};
    return text;
}

// The selected rows top to bottom, or bottom to top with olderFirst.
std::vector<int> RowsOfSelection(const QItemSelectionModel* selection, int rowCount, bool olderFirst)
{
    std::vector<int> rows;
    if (selection == nullptr)
        return rows;
    for (const QItemSelectionRange& range : selection->selection())
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < rowCount; ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (olderFirst)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

}  // namespace

std::vector<int> CRegList::SelectedRowsInOrder(bool olderFirst) const
{
    return RowsOfSelection(selectionModel(), rowCount_, olderFirst);
}

QList<int> CRegList::SelectedItemsInOrder(bool olderFirst, bool withClosedThreads) const
{
    QList<int> items;
    if (itemCount_ == 0)
        return items;
    for (const int row : SelectedRowsInOrder(olderFirst)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        items.append(item);
        // A closed thread's replies have no rows: they follow their head in the thread order.
        if (withClosedThreads)
            items.append(ClosedReplyItems(row));
    }
    return items;
}

bool CRegList::WriteSelectionTexts(bool decodeEuc, int exportForm, bool mboxForm, bool backwards, bool withHidden,
                                   const QString& path, bool asBytes)
{
    if (itemCount_ == 0 || GetSelectedCount() == 0)
        return true;
    QFile mailbox(GetMailboxPath(folderPath_));
    if (!mailbox.open(QIODevice::ReadOnly) || mailbox.size() == 0)
        return false;
    const qint64 mailboxSize = mailbox.size();
    const std::vector<int> rows = SelectedRowsInOrder(backwards);
    JoinedTextForm form{decodeEuc, exportForm, mboxForm, false};
    QString batch;
    for (size_t first = 0; first < rows.size(); first += kWriteBatchMessages) {
        const size_t end = std::min(rows.size(), first + kWriteBatchMessages);
        // The batch's texts with room to spare: a selection of large messages is refused here
        // rather than held whole.
        const int startRow = first == 0 ? -1 : rows[first - 1];
        qint64 capacity = SelectionTextLength(withHidden, startRow, kWriteBatchMessages, backwards) + kWriteBatchSpare;
        if (capacity > kWriteBatchLimit) {
            platform::RefusalBeep();
            return false;
        }
        if (mboxForm)
            capacity += kMboxEntrySpare * kWriteBatchMessages;
        batch.resize(0);
        batch.reserve(qsizetype(std::min<qint64>(capacity, kWriteBatchLimit)));
        for (size_t n = first; n < end; ++n) {
            const int row = rows[n];
            if (!AppendJoinedItemText(RowToItem(row), &batch, capacity, mailbox, mailboxSize, form, nullptr))
                return false;
            if (withHidden && !AppendClosedRepliesText(row, &batch, capacity, mailbox, form, nullptr))
                return false;
        }
        const bool written = asBytes ? WriteBufferToFile(path, platform::StringToCp932Bytes(batch), true)
                                     : WriteWideBufferToFile(path, batch, true);
        if (!written)
            return false;
        form.continues = form.continues || !batch.isEmpty();
    }
    return true;
}

qint64 CRegList::SelectionLength(bool withClosedThreads) const
{
    return SelectionTextLength(withClosedThreads, -1, std::numeric_limits<int>::max(), false);
}

void CRegList::ReadSelectionJoined(QString* text, bool decodeEuc, int exportForm, bool mboxForm, bool olderFirst,
                                   bool withClosedThreads, QList<int>* joinedItems) const
{
    text->clear();
    if (itemCount_ == 0 || GetSelectedCount() == 0)
        return;
    QFile mailbox(GetMailboxPath(folderPath_));
    if (!mailbox.open(QIODevice::ReadOnly))
        return;
    const qint64 mailboxSize = mailbox.size();
    const std::vector<int> rows = SelectedRowsInOrder(olderFirst);
    qint64 capacity = SelectionLength(withClosedThreads) + kJoinedTextSpare;
    if (mboxForm)
        capacity += kMboxEntrySpare * qint64(rows.size());
    text->reserve(qsizetype(std::min(capacity, kJoinedTextLimit)));
    const JoinedTextForm form{decodeEuc, exportForm, mboxForm, false};
    for (const int row : rows) {
        if (!AppendJoinedItemText(RowToItem(row), text, capacity, mailbox, mailboxSize, form, joinedItems))
            return;
        if (withClosedThreads && !AppendClosedRepliesText(row, text, capacity, mailbox, form, joinedItems))
            return;
    }
}

bool CRegList::AppendJoinedItemText(int item, QString* buffer, qint64 limit, QFile& mailbox, qint64 mailboxSize,
                                    const JoinedTextForm& form, QList<int>* joinedItems) const
{
    if (!IsValidItem(item))
        return true;
    QString message = ReadJoinedRecordText(mailbox, mailboxSize, Item(item));
    if (message.isEmpty())
        return true;
    if (form.decodeEuc)
        ConvertEucLikeText(message);
    if (form.exportForm != kExportAsStored || form.mboxForm) {
        QString converted;
        ConvertForExport(&converted, message, form.exportForm, form.mboxForm, form.continues || !buffer->isEmpty());
        message = std::move(converted);
    }
    if (buffer->size() + message.size() > limit)
        return false;
    *buffer += message;
    if (joinedItems != nullptr)
        joinedItems->append(item);
    return true;
}

void CRegList::ConvertForExport(QString* text, const QString& messageText, int exportForm, bool mboxForm, bool notFirst)
{
    const CMailManeger& manager = TheMailManager();
    switch (exportForm) {
    case kExportWithoutStatusFields:
    case kExportAsStored: {
        QString message = messageText;
        if (exportForm == kExportWithoutStatusFields) {
            message = manager.RemoveStatusFields(message);
            if (ExcludeKorviLogId != 0)
                message = manager.RemoveHeaderLine(message, u"X-Korvi-Log: ");
        }
        *text = mboxForm ? manager.ToMboxText(message, notFirst) : message;
        return;
    }
    case kExportUnstuffed:
        *text = UndoDotStuffing(messageText, true);
        return;
    default:
        break;
    }
    const QString plain = UndoDotStuffing(messageText, true);
    const qsizetype headerLength = manager.SplitHeaderBody(plain);
    // The summary as the plain reading view shows it, whatever the user chose for the view.
    const RegulateViewHeaderOverride plainSummary(0);
    *text = manager.BuildHeaderSummary(plain.first(headerLength));
    text->append(QStringView(plain).mid(headerLength));
}
