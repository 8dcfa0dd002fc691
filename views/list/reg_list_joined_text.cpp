#include "views/list/reg_list.h"
// The texts of the selected messages joined into one: what a copy appends to another folder and
// what a save writes to a file.

#include "foundation/japanese_codecs.h"
#include "foundation/mailer_settings.h"
#include "mail/dot_stuffing.h"
#include "mail/folder_files.h"
#include "mail/folder_paths.h"
#include "mail/mail_manager.h"

#include <QFile>
#include <QItemSelectionModel>

#include <algorithm>
#include <unordered_map>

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

}  // namespace

QList<int> CRegList::SelectedItemsInOrder(bool olderFirst, bool withClosedThreads) const
{
    QList<int> items;
    const QItemSelectionModel* selection = selectionModel();
    if (itemCount_ == 0 || selection == nullptr)
        return items;
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection->selection())
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < rowCount_; ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (olderFirst)
        std::reverse(rows.begin(), rows.end());

    // A closed thread's replies have no rows: they follow their head in the thread order.
    const bool threads = withClosedThreads && ThreadViewFlag != 0 && threadOrderLength_ > 0;
    std::unordered_map<int, int> orderPosition;
    if (threads)
        for (int i = 0; i < threadOrderLength_; ++i)
            orderPosition.emplace(threadOrder_[i], i);

    items.reserve(qsizetype(rows.size()));
    for (const int row : rows) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        items.append(item);
        const MessageListRecord& head = Item(item);
        if (!threads || head.threadDepth != 0 || (head.replyState & kThreadClosedBit) == 0)
            continue;
        const auto found = orderPosition.find(item);
        if (found == orderPosition.end())
            continue;
        for (int i = found->second + 1; i < threadOrderLength_; ++i) {
            const int reply = threadOrder_[i];
            if (reply < 0 || reply >= itemCount_)
                continue;
            if (Item(reply).threadDepth == 0)
                break;
            if (IsValidItem(reply))
                items.append(reply);
        }
    }
    return items;
}

qint64 CRegList::SelectionLength(bool withClosedThreads) const
{
    qint64 length = 0;
    for (const int item : SelectedItemsInOrder(false, withClosedThreads))
        length += Item(item).length;
    return length;
}

void CRegList::ReadSelectionJoined(QString* text, bool decodeEuc, int exportForm, bool mboxForm, bool olderFirst,
                                   bool withClosedThreads, QList<int>* joinedItems) const
{
    text->clear();
    if (joinedItems != nullptr)
        joinedItems->clear();
    const QList<int> items = SelectedItemsInOrder(olderFirst, withClosedThreads);
    if (items.isEmpty())
        return;
    qint64 selectionLength = 0;
    for (const int item : items)
        selectionLength += Item(item).length;
    const qint64 capacity
        = selectionLength + kJoinedTextSpare + (mboxForm ? kMboxEntrySpare * qint64(items.size()) : 0);

    QFile mailbox(GetMailboxPath(folderPath_));
    if (!mailbox.open(QIODevice::ReadOnly))
        return;
    const qint64 mailboxSize = mailbox.size();
    const bool convert = exportForm != kExportAsStored || mboxForm;
    text->reserve(qsizetype(std::min<qint64>(capacity, selectionLength / 2 + kJoinedTextSpare)));
    for (const int item : items) {
        QString message = ReadJoinedRecordText(mailbox, mailboxSize, Item(item));
        if (message.isEmpty())
            continue;
        if (decodeEuc)
            ConvertEucLikeText(message);
        if (convert) {
            QString converted;
            ConvertForExport(&converted, message, exportForm, mboxForm, !text->isEmpty());
            message = std::move(converted);
        }
        if (text->size() + message.size() > capacity)
            break;
        *text += message;
        if (joinedItems != nullptr)
            joinedItems->append(item);
    }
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
