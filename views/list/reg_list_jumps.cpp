// The list's searches for the frame's jumps: the next or previous unread, marked or Id-matching
// row from the focused one, selected when found. A closed thread whose hidden replies hold a match
// is opened on the way and the walk goes on into its replies.

#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "mail/id_search.h"

#include <functional>

namespace {

// What a walk looks for: the test of a row's own item and the test of a closed head's hidden
// replies. Unread walks pass over closed heads whose unread is ignored.
struct JumpTest {
    std::function<bool(const MessageListRecord&)> item;
    std::function<bool(const CRegList&, int row)> hidden;
    bool passIgnoredThreads = false;
    bool listenForEscape = false;
};

// The Id walks listen for Esc every so many rows.
constexpr int kEscapeProbeRows = 512;

int JumpFocusedRow(const CRegList& list)
{
    const QModelIndex current = list.currentIndex();
    if (!current.isValid() || list.selectionModel() == nullptr || !list.selectionModel()->isRowSelected(current.row()))
        return -1;
    return current.row();
}

bool IsClosedHead(const CRegList& list, int row)
{
    return list.GetRowThreadState(row) == CRegList::kClosedHeadRow;
}

// The walk from row on (backward: down to row 0): the first row that matches, opening closed
// threads on the way; -1 when none or when Esc stopped it.
int WalkToMatch(CRegList& list, int row, bool forward, const JumpTest& test)
{
    for (int walked = 0; row >= 0 && row < list.GetRowCount(); ++walked) {
        if (test.listenForEscape && walked % kEscapeProbeRows == 0 && IdSearchEscapePressed())
            return -1;
        const int item = list.RowToItem(row);
        const bool closed = IsClosedHead(list, row);
        if (closed && test.passIgnoredThreads && list.IsClosedThreadUnreadIgnored(row)) {
            row += forward ? 1 : -1;
            continue;
        }
        if (item >= 0 && list.IsValidItem(item) && test.item(list.Items()[item]))
            return row;
        if (closed && test.hidden(list, row)) {
            const int before = list.GetRowCount();
            list.OpenThread(row);
            const int inserted = list.GetRowCount() - before;
            // Forward the walk goes on into the replies; backward it continues from the last one.
            row = forward ? row + 1 : row + inserted;
            continue;
        }
        row += forward ? 1 : -1;
    }
    return -1;
}

bool SelectJumpRow(CRegList& list, bool forward, bool fromEdge, const JumpTest& test)
{
    const int rows = list.GetRowCount();
    if (rows <= 0)
        return false;
    const int focused = fromEdge ? -1 : JumpFocusedRow(list);
    int start = forward ? 0 : rows - 1;
    if (focused >= 0) {
        // The focused closed thread is read through first, unless its unread is ignored and
        // ignored threads are passed over even when they are the focused one.
        const bool passFocused
            = test.passIgnoredThreads && MildPassTh == 0 && list.IsClosedThreadUnreadIgnored(focused);
        if (forward && IsClosedHead(list, focused) && !passFocused && test.hidden(list, focused))
            list.OpenThread(focused);
        start = focused + (forward ? 1 : -1);
    }
    const int row = WalkToMatch(list, start, forward, test);
    if (row < 0)
        return false;
    list.SelectRow(row, true);
    list.KeepMargin(forward ? Qt::Key_Down : Qt::Key_Up);
    return true;
}

JumpTest UnreadTest()
{
    return {[](const MessageListRecord& record) { return record.read == 0; },
            [](const CRegList& list, int row) { return list.ClosedThreadHasUnread(row); }, true, false};
}

JumpTest MarkTest(int mark)
{
    return {[mark](const MessageListRecord& record) {
                return record.mark >= 1 && record.mark <= CRegList::kHighestMark
                       && (mark < 0 || record.mark == mark + 1);
            },
            [mark](const CRegList& list, int row) { return list.ClosedThreadHasMark(row, mark); }, false, false};
}

JumpTest OwnIdTest(const QString& id)
{
    return {[id](const MessageListRecord& record) { return record.messageId == id; },
            [id](const CRegList& list, int row) { return list.ClosedThreadHasOwnId(row, id); }, false, true};
}

JumpTest ParentIdTest(const QString& id)
{
    return {[id](const MessageListRecord& record) { return record.parentId == id; },
            [id](const CRegList& list, int row) { return list.ClosedThreadHasParentId(row, id); }, false, true};
}

}  // namespace

int CRegList::FindNextUnreadRow(int row)
{
    return WalkToMatch(*this, std::max(row, 0), true, UnreadTest());
}

int CRegList::FindPreviousUnreadRow(int row)
{
    return WalkToMatch(*this, std::min(row, rowCount_ - 1), false, UnreadTest());
}

bool CRegList::SelectNextUnread(bool fromStart)
{
    return SelectJumpRow(*this, true, fromStart, UnreadTest());
}

bool CRegList::SelectPreviousUnread(bool fromEnd)
{
    return SelectJumpRow(*this, false, fromEnd, UnreadTest());
}

bool CRegList::SelectNextMarked(int mark, bool fromStart)
{
    return SelectJumpRow(*this, true, fromStart, MarkTest(mark));
}

bool CRegList::SelectPreviousMarked(int mark, bool fromEnd)
{
    return SelectJumpRow(*this, false, fromEnd, MarkTest(mark));
}

bool CRegList::SelectNextWithOwnId(const QString& id, bool fromStart)
{
    return !id.isEmpty() && SelectJumpRow(*this, true, fromStart, OwnIdTest(id));
}

bool CRegList::SelectPreviousWithOwnId(const QString& id, bool fromEnd)
{
    return !id.isEmpty() && SelectJumpRow(*this, false, fromEnd, OwnIdTest(id));
}

bool CRegList::SelectNextWithParentId(const QString& id, bool fromStart)
{
    return !id.isEmpty() && SelectJumpRow(*this, true, fromStart, ParentIdTest(id));
}

bool CRegList::SelectPreviousWithParentId(const QString& id, bool fromEnd)
{
    return !id.isEmpty() && SelectJumpRow(*this, false, fromEnd, ParentIdTest(id));
}
