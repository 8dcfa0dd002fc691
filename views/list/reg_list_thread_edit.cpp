/*
 * Puts the selected message under another one or takes it out of its thread, working on the header
 * text of the stored message. The cut command and a finished drag enter separately, refuse on IMAP
 * and place a guard on the shared edit flag. Both then need thread view and thread editing on, an
 * idle list and exactly one selected message. The header is split from the text, changed and saved
 * in front of the untouched rest. Only a successful save leads to the rebuild of the threads; each
 * refusal before it leaves the stored message as it was.
 */
#include "views/list/reg_list.h"
// Thread editing: a message put into another thread by dropping it on the message it answers, or
// cut out of its thread. Threads are made from the stored headers, so each edit rewrites the
// stored message's header (mail/thread_header_edit.h) through the rewrite of a stored message,
// then builds the threads again without the thread file.

#include "foundation/global_locks.h"
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "foundation/scope_guards.h"
#include "foundation/state_tests.h"
#include "foundation/system_helpers.h"
#include "foundation/wait_cursor.h"
#include "mail/mail_manager.h"
#include "mail/thread_header_edit.h"
#include "platform/beep.h"
#include "resources/string_ids.h"
#include "shell/frame_services.h"
#include "shell/main_frame.h"
#include "views/list/message_list_model.h"

using namespace Qt::StringLiterals;

// Static, so one flag serves all lists. Both ways into an edit hold a guard on it until the work,
// message boxes included, has returned.
int CRegList::ThreadEditFlag = 0;

namespace {

// The thread state of a row as an edit sees it: 0 a head without replies (or no valid item),
// 1 an open head with replies, 2 a closed head with replies, 3 a reply.
int EditRowThreadState(const CRegList& list, const int* order, int orderLength, int row)
{
    if (ThreadViewFlag == 0 || row < 0 || row >= list.GetRowCount())
        return 0;
    const int item = list.RowToItem(row);
    if (!list.IsValidItem(item))
        return 0;
    const MessageListRecord& record = list.Items()[item];
    if (record.threadDepth > 0)
        return 3;
    // The head's replies follow it in the thread order, shown or hidden.
    const int next = int(record.row) + 1;
    // Only the next order entry is looked at. A head at position 4 has replies when position 5
    // holds a valid item with a depth above 0; with position 5 past the end it has none.
    const bool hasReplies = order != nullptr && next < orderLength && list.IsValidItem(order[next])
                            && list.Items()[order[next]].threadDepth > 0;
    if (!hasReplies)
        return 0;
    return (record.replyState & CRegList::kThreadClosedBit) != 0 ? 2 : 1;
}

}  // namespace

// Exactly one selected row is required because the edit later takes the first selected row as the
// message to change.
bool CRegList::ThreadEditAllowed() const
{
    return ThreadViewFlag != 0 && EnableThreadChange != 0 && IsBusy(0) == 0 && GetSelectedCount() == 1;
}

// Tells whether row b is an answer, direct or indirect, to row a. With depths 0, 1, 2, 1 on rows 3
// to 6, row 5 is in the subtree of row 4, row 6 is not, and both are in that of row 3.
bool CRegList::IsRowInSubtree(int a, int b) const
{
    if (ThreadViewFlag == 0 || b <= a || a < 0 || b >= rowCount_)
        return false;
    const int headItem = RowToItem(a);
    const int replyItem = RowToItem(b);
    if (!IsValidItem(headItem) || !IsValidItem(replyItem))
        return false;
    const int depth = Item(headItem).threadDepth;
    if (Item(replyItem).threadDepth <= depth)
        return false;
    // A row between them at the depth of a or less ends the subtree, so a deeper b after it
    // answers another message: with depths 1, 2, 1, 2 the last row does not belong to the first.
    for (int row = a + 1; row < b; ++row) {
        const int between = RowToItem(row);
        if (between < 0 || Item(between).threadDepth <= depth)
            return false;
    }
    return true;
}

// A message at depth 0 has no parent to be cut from, so only a selected reply enables the command.
bool CRegList::UpdateCutFromThread() const
{
    if (!ThreadEditAllowed())
        return false;
    const int item = RowToItem(GetNextSelectedRow(-1));
    return IsValidItem(item) && Item(item).threadDepth > 0;
}

void CRegList::OnCutFromThread()
{
    // The command is handed to the recorder before the IMAP test, so a refused cut gets there too.
    RecordListCommand(ID_CUT_FROM_THREAD);
    if (IsCurrentAccountImap()) {
        MessageBoxByStringId(ImapThreadEditStringId, MB_OK | MB_ICONWARNING);
        return;
    }
    CutFromThreadGuarded();
}

void CRegList::CutFromThreadGuarded()
{
    const CSetTheFlag editing(ThreadEditFlag, 0);
    CutSelectedFromThread();
}

void CRegList::CutSelectedFromThread()
{
    if (!ThreadEditAllowed())
        return;
    const int item = RowToItem(GetNextSelectedRow(-1));
    // The order of the tests matters: RemoveParentLinks rewrites the stored message and so runs
    // last, once the item is known to be a reply. If it returns false, the threads are not
    // rebuilt.
    if (!IsValidItem(item) || Item(item).threadDepth == 0 || !RemoveParentLinks())
        return;
    RebuildAfterThreadEdit();
}

bool CRegList::RemoveParentLinks()
{
    if (ThreadViewFlag == 0 || EnableThreadChange == 0)
        return false;
    QString text;
    ReadSingleSelectedMessage(&text, true);
    if (text.isEmpty())
        return false;
    CMailManeger& manager = TheMailManager();
    const QString header = manager.GetHeaderPart(text, false);
    const int item = RowToItem(GetNextSelectedRow(-1));
    // A header as long as the whole text leaves nothing to join behind the new one, so such a
    // message is not rewritten.
    if (header.isEmpty() || header.size() >= text.size() || !IsValidItem(item))
        return false;
    const QString cut = MakeThreadCutHeader(manager, header);
    // An unchanged header means there was no link to remove, which saves a rewrite and a rebuild.
    if (cut == header)
        return false;
    // The header is the start of the text, so everything from its length on is stored again as it
    // was read.
    return SaveEditToItem(item, Item(item).messageId, text.mid(header.size()), cut, false);
}

void CRegList::DropOnRow(int row)
{
    if (IsImapFolderShown()) {
        MessageBoxByStringId(ImapThreadEditStringId, MB_OK | MB_ICONWARNING);
        return;
    }
    const CSetTheFlag editing(ThreadEditFlag, 0);
    AttachSelectedToRow(row);
}

// Dropping the message on itself or on an invalid row does nothing and shows no message.
void CRegList::AttachSelectedToRow(int row)
{
    const int selectedRow = GetNextSelectedRow(-1);
    if (!ThreadEditAllowed() || !IsValidItem(RowToItem(row)) || selectedRow < 0 || selectedRow == row)
        return;
    // Linking a message below one of its own answers would close the chain of parents into a ring.
    if (IsRowInSubtree(selectedRow, row)) {
        MessageBoxByStringId(ParentIntoOwnSubtreeStringId, MB_OK | MB_ICONWARNING);
        return;
    }
    if (LinkSelectedToItem(RowToItem(row)))
        RebuildAfterThreadEdit();
}

// Returns true only after the new header is saved. The tests and questions all come before the
// save, so a refusal or a No changes nothing.
bool CRegList::LinkSelectedToItem(int target)
{
    if (ThreadViewFlag == 0 || EnableThreadChange == 0)
        return false;
    QString text;
    ReadSingleSelectedMessage(&text, true);
    if (text.isEmpty())
        return false;
    CMailManeger& manager = TheMailManager();
    const QString header = manager.GetHeaderPart(text, false);
    if (header.isEmpty() || header.size() >= text.size()) {
        platform::RefusalBeep();
        return false;
    }
    if (!IsValidItem(target))
        return false;
    // This is a copy, so the parent's id and time used further down stay the same through the
    // message boxes.
    const MessageListRecord targetRecord = Item(target);
    // The link is made from the parent's message id, so a parent without one cannot be answered.
    if (targetRecord.messageId.isEmpty()) {
        MessageBoxByStringId(ParentWithoutIdStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    const int selectedRow = GetNextSelectedRow(-1);
    const int selected = RowToItem(selectedRow);
    if (selectedRow < 0 || !IsValidItem(selected))
        return false;
    // A target without a row gets state -1, which is neither refused as closed nor treated as a
    // head getting its first reply.
    const int targetRow = ItemToRow(target);
    const int targetState
        = targetRow >= 0 ? EditRowThreadState(*this, threadOrder_.get(), threadOrderLength_, targetRow) : -1;
    if (ThreadViewFlag != 0
        && (targetState == 2 || EditRowThreadState(*this, threadOrder_.get(), threadOrderLength_, selectedRow) == 2)) {
        MessageBoxByStringId(ClosedThreadEditStringId, MB_OK | MB_ICONWARNING);
        return false;
    }
    QString newDate;
    // An answer must be later than its parent, and equal times count as too old. With a parent at
    // 1000, a message at 1000 needs a new date, while one at 1001 leaves newDate empty. Without
    // leave to change dates, the drop is refused.
    if (Item(selected).time <= targetRecord.time) {
        if (ModifyDateIfOld == 0) {
            platform::RefusalBeep();
            return false;
        }
        if (WarningDateIfOld != 0 && MessageBoxByStringId(ChangeOldDateStringId, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        newDate = MakeThreadAdjustedDate(targetRecord.time, ThreadAdjustingSec);
    }
    const QString attached = MakeThreadAttachHeader(manager, header, targetRecord.messageId, newDate);
    if (attached == header)
        return false;
    if (!SaveEditToItem(selected, Item(selected).messageId, text.mid(header.size()), attached, false))
        return false;
    // A message without replies that gets its first one starts an open thread.
    if (targetState == 0)
        Item(target).replyState &= quint8(~kThreadClosedBit);
    return true;
}

void CRegList::RebuildAfterThreadEdit()
{
    const WaitCursor wait;
    // The thread index file describes the threads from before the edit, so it goes before they are
    // built again.
    TheMailManager().DeleteThreadIndexFile(folderPath_);
    SetThreadMode(2, false);
    OnSelectionChange(false);
}
