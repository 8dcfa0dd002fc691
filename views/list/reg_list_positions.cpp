// Reading positions and the accessors of the single selected message: the position of the row the
// user leaves goes to the navigation history and the tab-bar list, each account remembers its
// folder and message when the account changes and when the program ends, and other parts of the
// program read the selected message's texts and quotation header.

#include "views/list/reg_list.h"

#include "foundation/account_paths.h"
#include "foundation/frame_settings.h"
#include "foundation/mailer_settings.h"
#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "mail/mail_manager.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/atab_manager.h"
#include "transport/account_table.h"
#include "transport/worker_threads.h"
#include "views/dialogs/history_manager.h"
#include "views/list/message_list_model.h"
#include "views/list/reading_positions.h"
#include "views/tree/folder_tree.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Keeps a position as an AccountFolderRef: folder, item number, message id and the reading view's
// three place numbers. RememberRowPosition hands one to the history and the tab bar when a row is
// left, while SaveReadingPosition overwrites the account's slot in the account history manager.
// RestoreAccountReadingPosition reads that slot back in a queued call, choosing the folder first,
// then the message, then the place in its text. Rows are turned into items before a record is
// read, because a sorted or threaded row number is no index into the records.
constexpr QChar kPositionFieldSeparator = QChar(0x0001);

// The current account's sent, waiting and drafts folders keep their column title.
bool IsCurrentSendingFolder(const QString& folder)
{
    const QString account = GetAccountFolderPath(CurrentAccountIndex);
    if (account.isEmpty() || folder.isEmpty())
        return false;
    // The names are appended as they stand, so the account path must already end with its
    // separator for a match.
    for (const QString& name : {u"送信.ctx"_s, u"送信/待ち.ctx"_s, u"送信/草稿.ctx"_s}) {
        if (folder.compare(account + name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The header part of a message text, up to its empty line.
QString HeaderOfMessage(const QString& text)
{
    const qsizetype end = text.indexOf(u"\r\n\r\n"_s);
    // Keeps the line end of the last header line and drops the empty line: in "A: b\r\n\r\nhi" the
    // match is at 4 and the first 6 characters are returned.
    return end < 0 ? text : text.left(end + 2);
}

}  // namespace

int CRegList::OnItemChanging() const
{
    // While the list rewrites a folder's files its rows must stay as they are. The list's rows come
    // from its own row table, so the focus leaving a row is remembered by currentChanged.
    return ListOperationFlag != 0 ? 1 : 0;
}

QItemSelectionModel::SelectionFlags CRegList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // NoUpdate holds back only the selection; the current index can still move.
    if (OnItemChanging() != 0)
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

// Returns the one selected row, or the focused row when nothing is selected. Several selected rows
// give -1, as no single one is meant.
int CRegList::SingleOrFocusedRow() const
{
    const int selected = GetSelectedCount();
    if (selected == 1)
        return GetNextSelectedRow(-1);
    if (selected == 0 && currentIndex().isValid() && currentIndex().row() < rowCount_)
        return currentIndex().row();
    return -1;
}

AccountFolderRef CRegList::MakePositionRecord(int item) const
{
    AccountFolderRef position;
    position.folder = folderPath_;
    position.itemIndex = item;
    // An invalid item still yields a record, with only the folder and item number set.
    if (!IsValidItem(item))
        return position;
    const MessageListRecord& record = Item(item);
    position.itemId = record.messageId;
    position.secondText = record.subject;
    // The 64-bit time is split into two signed halves, low one first: 0x100000002 gives number1 =
    // 2 and number2 = 1. To join them again, number1 must be taken as unsigned.
    position.number1 = qint32(quint32(quint64(record.time) & 0xFFFFFFFFu));
    position.number2 = qint32(quint32(quint64(record.time) >> 32));
    const std::array<int, 3> place = Neighbours().ReadingViewPlace(folderPath_, item);
    position.viewPosition = {place[0], place[1], place[2]};
    return position;
}

void CRegList::RememberRowPosition(int row)
{
    // A negative row asks for the selected or focused row instead.
    if (row < 0)
        row = SingleOrFocusedRow();
    const int item = RowToItem(row);
    if (!IsValidItem(item))
        return;
    const AccountFolderRef position = MakePositionRecord(item);
    TheHistoryManager().Push(position);
    TheAtabManager().UpdateEntryPosition(position);
}

// Settles the row noted in leftItem_ and leftFolder_. It stays pending while it is still selected
// without the focus, so this must be called again after the selection changes.
void CRegList::RememberLeftRowOnceFree()
{
    if (leftItem_ < 0)
        return;
    // The row is looked up afresh from the item, since rows may have moved; if another folder is
    // shown, the note is dropped unrecorded.
    const int row = SamePath(leftFolder_, folderPath_) ? ItemToRow(leftItem_) : -1;
    const bool focused = row >= 0 && currentIndex().isValid() && currentIndex().row() == row;
    if (row >= 0 && !focused && selectionModel() && selectionModel()->isRowSelected(row, QModelIndex()))
        return;  // still selected: its state is not gone yet
    // Cleared before recording, so one departure is recorded only once. A row that has the focus
    // again was not left and is just forgotten.
    leftItem_ = -1;
    if (row >= 0 && !focused)
        RememberRowPosition(row);
}

void CRegList::SaveReadingPosition(bool alsoUpdateTab)
{
    if (DisplayTabBar == 0)
        return;
    // Without a shown folder the current account's slot is meant, and it ends up emptied.
    const int account
        = folderPath_.isEmpty() ? CurrentAccountIndex : TheAccountManager().GetAccountIndexOfFolder(folderPath_);
    // The account number indexes the records array below, so it must lie within 0 to kMaxAccounts
    // - 1.
    if (account < 0 || account >= kMaxAccounts)
        return;
    AccountFolderRef& slot = TheAccountHistoryManager().records[size_t(account)];
    // Starting from a blank record keeps an older message id or place from being paired with the
    // new folder. An empty folder tells RestoreAccountReadingPosition that there is nothing to
    // return to.
    slot = AccountFolderRef();
    slot.folder.clear();
    if (!folderPath_.isEmpty()) {
        slot.folder = folderPath_;
        int row = GetSelectedCount() == 1 ? GetNextSelectedRow(-1) : -1;
        // Unlike SingleOrFocusedRow, this takes the focused row even with several selected: with
        // three rows selected, the focused one is stored.
        if (row < 0 && currentIndex().isValid())
            row = currentIndex().row();
        const int item = RowToItem(row);
        if (IsValidItem(item)) {
            slot.itemIndex = item;
            slot.itemId = Item(item).messageId;
            const std::array<int, 3> place = Neighbours().ReadingViewPlace(folderPath_, item);
            slot.viewPosition = {place[0], place[1], place[2]};
        }
    }
    if (alsoUpdateTab)
        TheAtabManager().UpdateEntryPosition(slot);
}

void CRegList::GetSelectedHeaderTexts(QString* subject, QString* sender, QString* recipients) const
{
    subject->clear();
    sender->clear();
    recipients->clear();
    if (GetSelectedCount() != 1)
        return;
    const int item = RowToItem(GetNextSelectedRow(-1));
    if (!IsValidItem(item))
        return;
    // Only the recipients before the first U+0001 are handed out; "a", U+0001, "b" gives "a".
    const MessageListRecord& record = Item(item);
    *subject = record.subject;
    *sender = record.from;
    *recipients = record.recipients.section(kPositionFieldSeparator, 0, 0);
}

// The focus alone is not enough here: with no row or several rows selected the text comes back
// empty.
void CRegList::ReadSingleSelectedMessage(QString* text, bool undoDotStuffing)
{
    text->clear();
    if (GetSelectedCount() == 1)
        ReadNextSelectedMessage(-1, text, undoDotStuffing, nullptr, false);
}

// Falls back to the focused row when nothing is selected. The subject and sender are filled only
// after the message text was read, so a false return leaves all three texts empty.
bool CRegList::GetSelectedQuoteHeader(QString* quoteBlock, QString* subject, QString* sender)
{
    quoteBlock->clear();
    subject->clear();
    sender->clear();
    const int row = SingleOrFocusedRow();
    const int item = RowToItem(row);
    if (!IsValidItem(item)) {
        MessageBeep();
        return false;
    }
    QString text;
    ReadRowMessage(&text, row, true);
    if (text.isEmpty()) {
        MessageBeep();
        return false;
    }
    const MessageListRecord& record = Item(item);
    *subject = record.subject;
    *sender = record.from;
    *quoteBlock = TheMailManager().BuildQuoteHeaderBlock(HeaderOfMessage(text));
    return true;
}

// Titles the sender column by the folder's showRecipient property. A plug-in's own title wins only
// while its account is current and the title is not empty; otherwise the string table supplies it,
// in English if EngHeaderName is set.
void CRegList::UpdateSenderColumnHeader()
{
    if (folderPath_.isEmpty() || IsCurrentSendingFolder(folderPath_) || IsReserveBox(folderPath_, false))
        return;
    const bool recipients = LoadFolderProperties(folderPath_).showRecipient != 0;
    const bool plugin = IsCurrentAccountPlugin();
    const bool english = EngHeaderName != 0;
    QString title;
    if (recipients) {
        title = plugin && !pluginRecipientTitle_.isEmpty()
                    ? pluginRecipientTitle_
                    : StringTableText(english ? EnglishRecipientColumnStringId : RecipientColumnStringId);
    } else {
        title = plugin && !pluginSenderTitle_.isEmpty()
                    ? pluginSenderTitle_
                    : StringTableText(english ? EnglishSenderColumnStringId : SenderColumnStringId);
    }
    model_->SetColumnTitle(kSenderColumn, title, Qt::AlignLeft | Qt::AlignVCenter);
}

void RestoreAccountReadingPosition(int account)
{
    CFolderTree* tree = TheFolderTree();
    if (DisplayTabBar == 0 || !tree || account < 0 || account >= kMaxAccounts)
        return;
    // A copy, because SaveReadingPosition may overwrite the slot before the queued call runs.
    const AccountFolderRef remembered = TheAccountHistoryManager().records[size_t(account)];
    if (remembered.folder.isEmpty() || remembered.folder == kNoFolder)
        return;
    // The zero timer runs this from the event loop, after the caller has returned. The tree as
    // context cancels the call if it is destroyed first.
    QTimer::singleShot(0, tree, [tree = QPointer<CFolderTree>(tree), account, remembered] {
        // The user may have gone to another account meanwhile.
        if (!tree || account != CurrentAccountIndex || !tree->SelectFolderByPath(remembered.folder, true))
            return;
        // The list is asked only after the folder was selected, and must really show it: the
        // remembered item number means nothing in another folder. The message id goes along with
        // the number to identify the message.
        CRegList* list = TheRegList();
        if (!list || remembered.itemIndex < 0 || !list->IsShowingFolder(remembered.folder)
            || !list->SelectItemWithId(remembered.itemIndex, 1, remembered.itemId))
            return;
        // All three 0: the reading view's place was not kept; the message shows from its top.
        const std::array<qint32, 3>& place = remembered.viewPosition;
        if (place != std::array<qint32, 3>{})
            list->Neighbours().PlaceReadingView(place[0], place[1], place[2]);
    });
}
