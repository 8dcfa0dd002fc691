// The list commands on the selected messages that neither delete nor move them: marks, reply
// kinds, select all with its count in the status bar, and the senders into the address book;
// with the command handlers and update rules of all the list's own commands.

#include "views/list/reg_list.h"

#include "foundation/address_text.h"
#include "foundation/mailer_settings.h"
#include "foundation/scope_guards.h"
#include "foundation/wait_cursor.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "shell/main_frame.h"
#include "transport/imap_response.h"
#include "views/list/message_list_model.h"

#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

// While this is nonzero, UpdateSelectionCountText returns at once. SelectAllItems sets it through
// a scope guard, so selecting many rows does not rewrite the status bar text on the way.
int SelectionCountSuppressed = 0;
// Remembers that the status bar holds a selection count put there by UpdateSelectionCountText, so
// that the text is cleared once when the count no longer applies and other messages are left
// alone.
int SelectionCountShown = 0;

// Changes the records in memory first, then writes the status file once for the whole selection,
// and only then passes the flag to the server. Mark 0 removes the mark; a number outside 0 to
// kHighestMark is ignored.
void CRegList::SetMarkOfSelected(int mark)
{
    if (mark < 0 || mark > kHighestMark)
        return;
    ListNeighbours& neighbours = Neighbours();
    // A nonzero number ties one mark to the server's flagged state. The server is checked before
    // any record changes, so a refusal leaves the list and the file as they were.
    const int flaggedMark = neighbours.ImapFlaggedMarkNumber();
    if (flaggedMark != 0 && !CheckServerReady(false))
        return;
    QList<int> selectedItems;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        selectedItems.append(item);
        MessageListRecord& record = Item(item);
        // markedCount_ counts marked items, whatever their mark: going from 0 to 3 adds one, 3 to
        // 0 takes one off, and 3 to 5 changes nothing. The old mark is needed for this, so the
        // comparison has to come before the assignment.
        if (record.mark == 0 && mark != 0)
            ++markedCount_;
        else if (record.mark != 0 && mark == 0)
            --markedCount_;
        record.mark = quint8(mark);
        model_->RowChanged(row);
    }
    if (selectedItems.isEmpty())
        return;
    SaveStatusFile(folderPath_);
    if (DispMarkCount != 0)
        UpdatePositionDisplay();
    // The second argument is true just for the tied mark. With flaggedMark 3, setting mark 3
    // passes true, while mark 5 or clearing with 0 passes false, since the item then no longer
    // carries mark 3.
    if (flaggedMark != 0)
        SetServerFlagsOfSelected(ImapFlagFlagged, mark == flaggedMark, false);
}

void CRegList::SetReplyKindOfSelected(int kind)
{
    if (kind < 0 || kind > kHighestReplyKind)
        return;
    // Stays false when no selected row has a valid item, and the status file is then not written.
    bool changed = false;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        MessageListRecord& record = Item(item);
        // The thread bits beside the kind belong to the thread display.
        record.replyState = quint8((record.replyState & ~kReplyKindBits) | kind);
        model_->RowChanged(row);
        changed = true;
    }
    if (changed)
        SaveStatusFile(folderPath_);
}

// Leaves the status bar count to its caller: the guard keeps it quiet here, and OnListCommand asks
// for it afterwards.
void CRegList::SelectAllItems()
{
    if (rowCount_ == 0 || !selectionModel())
        return;
    WaitCursor wait;
    {
        // One count when the whole selection stands, not one per row.
        CSetTheFlag quietCount(SelectionCountSuppressed, 1);
        selectAll();
    }
}

void CRegList::UpdateSelectionCountText()
{
    if (SelectionCountSuppressed != 0)
        return;
    CMainFrame* frame = TheMainFrame();
    const int selected = GetSelectedCount();
    // A count is shown from two rows up. Going from 3 selected rows to 1 clears the text and the
    // flag; a further change to another single row finds the flag at 0 and leaves the status bar
    // untouched.
    if (selected > 1) {
        if (frame)
            frame->SetStatusMessageNow(StringTableText(SelectionCountStringId).arg(selected), -1);
        SelectionCountShown = 1;
    } else if (SelectionCountShown != 0) {
        if (frame)
            frame->SetStatusMessageNow(QString(), -1);
        SelectionCountShown = 0;
    }
}

// Builds two lists that belong together index by index and hands them over in one call, so each
// address needs a name beside it, even an empty one.
void CRegList::RegisterSendersInAddressBook()
{
    QStringList names;
    QStringList addresses;
    int taken = 0;
    for (int row = GetNextSelectedRow(-1); row >= 0 && taken < kMaxRegisteredSenders; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (!IsValidItem(item))
            continue;
        // Counted before the sender is examined, so a row that yields no address still uses up one
        // of the kMaxRegisteredSenders places.
        ++taken;
        QString subject;
        QString sender;
        QString date;
        QString size;
        QString treeLines;
        GetCellTexts(item, &subject, &sender, &date, &size, &treeLines, -1);
        QString address;
        QString name;
        SplitNameAndAddress(sender, address, name);
        if (address.isEmpty()) {
            // A bare address without a name part is still an address; a plain word is not.
            if (!sender.contains(u'@'))
                continue;
            address = sender;
            name.clear();
        }
        names.append(name);
        addresses.append(address);
    }
    if (addresses.isEmpty())
        return;
    Neighbours().AddAddressToBook(names, addresses);
}

// True means the id belongs to this list, even when the command found nothing to change; false
// lets the caller offer it elsewhere.
bool CRegList::OnListCommand(int id)
{
    // The ids run in step with the marks: ID_MARK_FIRST gives mark 1 and ID_MARK_FIRST + 2 gives
    // mark 3. Mark 0 is left to ID_MARK_CLEAR. The reply kinds follow the same scheme.
    if (id >= ID_MARK_FIRST && id <= ID_MARK_LAST) {
        SetMarkOfSelected(id - ID_MARK_FIRST + 1);
        return true;
    }
    if (id >= ID_REPLY_KIND_FIRST && id <= ID_REPLY_KIND_LAST) {
        SetReplyKindOfSelected(id - ID_REPLY_KIND_FIRST + 1);
        return true;
    }
    switch (id) {
    case ID_MARK_CLEAR:
        SetMarkOfSelected(0);
        return true;
    case ID_REPLY_KIND_CLEAR:
        SetReplyKindOfSelected(0);
        return true;
    case ID_REREAD:
        OnReread();
        return true;
    case ID_REGISTER_SENDERS:
        RegisterSendersInAddressBook();
        return true;
    case ID_SELECT_ALL:
        SelectAllItems();
        UpdateSelectionCountText();
        return true;
    default:
        return false;
    }
}

bool CRegList::IsListCommandEnabled(int id) const
{
    const int selected = GetSelectedCount();
    if ((id >= ID_MARK_FIRST && id <= ID_MARK_LAST) || id == ID_MARK_CLEAR
        || (id >= ID_REPLY_KIND_FIRST && id <= ID_REPLY_KIND_LAST) || id == ID_REPLY_KIND_CLEAR)
        return selected > 0;
    switch (id) {
    case ID_REREAD:
        return rowCount_ > 0 && selected == 1;
    case ID_EXPORT:
        return selected > 0;
    case ID_REGISTER_SENDERS:
        // The same limit ends the loop in RegisterSendersInAddressBook, so a selection that
        // enables the command is walked to its end.
        return selected >= 1 && selected <= kMaxRegisteredSenders;
    case ID_SELECT_ALL:
        return true;
    default:
        return false;
    }
}
