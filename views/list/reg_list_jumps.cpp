// The list's searches for the frame's jumps: the next or previous unread, marked or Id-matching
// row from the focused one, selected when found.

#include "views/list/reg_list.h"

#include "mail/id_search.h"

#include <functional>

namespace {

using JumpRowTest = std::function<bool(const MessageListRecord&)>;

// The Id walks listen for Esc every so many rows.
constexpr int kEscapeProbeRows = 512;

int JumpFocusedRow(const CRegList& list)
{
    const QModelIndex current = list.currentIndex();
    if (!current.isValid() || list.selectionModel() == nullptr || !list.selectionModel()->isRowSelected(current.row()))
        return -1;
    return current.row();
}

bool SelectJumpRow(CRegList& list, bool forward, bool fromEdge, const JumpRowTest& test, bool listenForEscape)
{
    const int rows = list.GetRowCount();
    if (rows <= 0)
        return false;
    const int focused = fromEdge ? -1 : JumpFocusedRow(list);
    int row = focused < 0 ? (forward ? 0 : rows - 1) : focused + (forward ? 1 : -1);
    const MessageListRecord* items = list.Items();
    for (int walked = 0; row >= 0 && row < rows; row += forward ? 1 : -1, ++walked) {
        if (listenForEscape && walked % kEscapeProbeRows == 0 && IdSearchEscapePressed())
            return false;
        const int item = list.RowToItem(row);
        if (item < 0 || !list.IsValidItem(item) || !test(items[item]))
            continue;
        return list.SelectMessageByIndex(item, 1) != 0;
    }
    return false;
}

JumpRowTest JumpUnreadTest()
{
    return [](const MessageListRecord& record) { return record.read == 0; };
}

JumpRowTest JumpMarkTest(int mark)
{
    return [mark](const MessageListRecord& record) {
        return record.mark >= 1 && record.mark <= CRegList::kHighestMark && (mark < 0 || record.mark == mark + 1);
    };
}

JumpRowTest JumpOwnIdTest(const QString& id)
{
    return [id](const MessageListRecord& record) { return record.messageId == id; };
}

JumpRowTest JumpParentIdTest(const QString& id)
{
    return [id](const MessageListRecord& record) { return record.parentId == id; };
}

}  // namespace

bool CRegList::SelectNextUnread(bool fromStart)
{
    return SelectJumpRow(*this, true, fromStart, JumpUnreadTest(), false);
}

bool CRegList::SelectPreviousUnread(bool fromEnd)
{
    return SelectJumpRow(*this, false, fromEnd, JumpUnreadTest(), false);
}

bool CRegList::SelectNextMarked(int mark, bool fromStart)
{
    return SelectJumpRow(*this, true, fromStart, JumpMarkTest(mark), false);
}

bool CRegList::SelectPreviousMarked(int mark, bool fromEnd)
{
    return SelectJumpRow(*this, false, fromEnd, JumpMarkTest(mark), false);
}

bool CRegList::SelectNextWithOwnId(const QString& id, bool fromStart)
{
    return !id.isEmpty() && SelectJumpRow(*this, true, fromStart, JumpOwnIdTest(id), true);
}

bool CRegList::SelectPreviousWithOwnId(const QString& id, bool fromEnd)
{
    return !id.isEmpty() && SelectJumpRow(*this, false, fromEnd, JumpOwnIdTest(id), true);
}

bool CRegList::SelectNextWithParentId(const QString& id, bool fromStart)
{
    return !id.isEmpty() && SelectJumpRow(*this, true, fromStart, JumpParentIdTest(id), true);
}

bool CRegList::SelectPreviousWithParentId(const QString& id, bool fromEnd)
{
    return !id.isEmpty() && SelectJumpRow(*this, false, fromEnd, JumpParentIdTest(id), true);
}
