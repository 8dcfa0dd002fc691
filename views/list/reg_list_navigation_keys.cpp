// The moves through the list that the frame's commands and the reading view ask for, as the
// arrow, Home and End keys make them.

#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "platform/beep.h"
#include "shell/key_table.h"
#include "transport/worker_threads.h"
#include "views/list/message_list_model.h"

#include <QScrollBar>

namespace {

// The rows a page of the list shows whole; 0 before it has a row height.
int ListRowsPerPage(const CRegList& list)
{
    const int height = list.visualRect(list.model()->index(0, 0)).height();
    // Whole division leaves out a row cut off at the bottom: a viewport of 400 pixels with rows of
    // 18 gives 22.
    return height > 0 ? list.viewport()->height() / height : 0;
}

// Looks just inside the viewport's corner, so a row partly scrolled off the top still counts as
// the top one. Gives 0 when there is no row at that point.
int ListTopRow(const CRegList& list)
{
    const QModelIndex top = list.indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

}  // namespace

// Works out one target row and selects it alone. A closed thread in the way is opened first, which
// changes rowCount_ and can shift the rows, so every target is calculated after the opening.
void CRegList::HandleNavigationKey(int key)
{
    // While a list operation runs, rows and items may be changing, so the key is refused with a
    // beep instead of being kept for later.
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    if (rowCount_ <= 0)
        return;
    if (key == Qt::Key_Delete) {
        OnDeleteKey();
        return;
    }
    const int last = rowCount_ - 1;
    const QModelIndex current = currentIndex();
    // The current index is trusted only if it lies within the present rows; otherwise the list
    // counts as having no focus.
    const int focused = current.isValid() && current.row() <= last ? current.row() : -1;
    // Without a focused row the arrows start at the newest message.
    const int newest = GetNewestRow();
    int row = -1;
    switch (key) {
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        // The last thread's replies come first when it is closed.
        if (GetRowThreadState(last) == kClosedHeadRow)
            OpenThread(last);
        // Read afresh instead of using last, because opening the thread has added rows.
        row = rowCount_ - 1;
        break;
    case Qt::Key_Up:
        if (focused > 0 && GetRowThreadState(focused - 1) == kClosedHeadRow) {
            const int before = rowCount_;
            OpenThread(focused - 1);
            // The focused row moved down by the replies that came in above it.
            row = focused + (rowCount_ - before) - 1;
        } else {
            // KeepMargin works from the current index, so it has to run before SelectRow moves the
            // focus.
            KeepMargin(Qt::Key_Up);
            row = focused < 0 ? newest : std::max(focused - 1, 0);
        }
        break;
    case Qt::Key_Down:
        // Opened before the bound is taken, so even a closed thread on the last row can be
        // entered: with 10 rows and focus on row 9, two added rows make 12, and the target becomes
        // row 10.
        if (focused >= 0 && GetRowThreadState(focused) == kClosedHeadRow)
            OpenThread(focused);
        KeepMargin(Qt::Key_Down);
        row = focused < 0 ? newest : std::min(focused + 1, rowCount_ - 1);
        break;
    default:
        return;
    }
    SelectRow(row, true);
}

// Has to name the same ids as the switch in OnSelectionCommand, which carries them out; a command
// added to one belongs in the other.
bool CRegList::IsSelectionCommand(int id)
{
    switch (id) {
    case ID_SELECT_NEWEST:
    case ID_SELECT_UNREAD_ITEMS:
    case ID_SELECT_READ_ITEMS:
    case ID_SELECT_ALL_ITEMS:
    case ID_SELECT_ONE_UNREAD:
    case kContextMenuCommand:
        return true;
    default:
        return false;
    }
}

bool CRegList::OnSelectionCommand(int id)
{
    switch (id) {
    case ID_SELECT_NEWEST:
        SelectNewestRow();
        return true;
    case ID_SELECT_UNREAD_ITEMS:
        SelectUnreadItems();
        return true;
    case ID_SELECT_READ_ITEMS:
        SelectReadItems();
        return true;
    case ID_SELECT_ALL_ITEMS:
        SelectAllItems();
        return true;
    case ID_SELECT_ONE_UNREAD:
        SelectFirstUnread();
        return true;
    case kContextMenuCommand:
        ShowContextMenuByKey();
        return true;
    default:
        return false;
    }
}

// Moves the focus as well as the selection, so the next arrow key starts from this row. With
// exclusive false the row is added to what is already selected. A row outside the list is ignored,
// which lets callers pass the row of an empty list without checking.
void CRegList::SelectRow(int row, bool exclusive)
{
    if (row < 0 || row >= rowCount_ || selectionModel() == nullptr)
        return;
    const QModelIndex target = model_->index(row, kSubjectColumn);
    selectionModel()->setCurrentIndex(
        target,
        (exclusive ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) | QItemSelectionModel::Rows);
    scrollTo(target);
}

void CRegList::SelectFocusedIfNone()
{
    const QModelIndex current = currentIndex();
    if (rowCount_ > 0 && GetSelectedCount() == 0 && current.isValid())
        SelectRow(current.row(), false);
}

// New messages are at the end unless they are put on top and the thread view is off. An empty list
// also gives 0, so the result is a real row only when rowCount_ is above 0.
int CRegList::GetNewestRow() const
{
    if (rowCount_ <= 0 || (NewItemOnTopFlag != 0 && ThreadViewFlag == 0))
        return 0;
    return rowCount_ - 1;
}

void CRegList::SelectNewestRow()
{
    SelectRow(GetNewestRow(), true);
    viewport()->update();
}

// A row that has the focus is just returned, and the selection stays as it is. Only without one is
// the newest row selected. For an empty list the result is 0 although nothing was selected.
int CRegList::SelectFocusedOrNewest()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() < rowCount_)
        return current.row();
    SelectNewestRow();
    return GetNewestRow();
}

// Gives a row only when there is no doubt which one is meant: the one selected row or, if allowed
// and nothing is selected, the focused one. Several selected rows give -1.
int CRegList::GetSingleRow(bool allowFocus) const
{
    const int selected = GetSelectedCount();
    if (selected == 1)
        return GetNextSelectedRow(-1);
    const QModelIndex current = currentIndex();
    if (selected == 0 && allowFocus && current.isValid() && current.row() < rowCount_)
        return current.row();
    return -1;
}

namespace {

// Every row whose valid item is read (or unread) selected in one selection change. The ranges
// span every column already: asked to widen them to rows, the model would compare each range with
// all before it.
void SelectRowsByRead(CRegList& list, bool read)
{
    const QAbstractItemModel* model = list.model();
    const int lastColumn = model->columnCount() - 1;
    QItemSelection selection;
    const auto take = [&](int first, int last) {
        selection.append(QItemSelectionRange(model->index(first, 0), model->index(last, lastColumn)));
    };
    int first = -1;
    // Neighbouring wanted rows are joined into one range. With rows unread, unread, read, unread,
    // a search for unread ones gives the ranges 0 to 1 and 3 to 3. A row without a valid item ends
    // a range like an unwanted one.
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const int item = list.RowToItem(row);
        const bool wanted = list.IsValidItem(item) && (list.Items()[item].read != 0) == read;
        if (wanted && first < 0)
            first = row;
        if (!wanted && first >= 0) {
            take(first, row - 1);
            first = -1;
        }
    }
    // A range that reaches the last row meets no unwanted row to close it, so it is added here.
    if (first >= 0)
        take(first, list.GetRowCount() - 1);
    // Cleared first: a new selection is compared with the one it replaces range by range, which for
    // scattered rows costs the square of their number; against none it costs nothing.
    list.selectionModel()->clearSelection();
    list.selectionModel()->select(selection, QItemSelectionModel::Select);
}

}  // namespace

void CRegList::SelectUnreadItems()
{
    SelectRowsByRead(*this, false);
}

void CRegList::SelectReadItems()
{
    SelectRowsByRead(*this, true);
}

// Takes the first unread message in row order, whatever its date. The old selection is dropped
// before the search, so if everything is read, nothing stays selected.
void CRegList::SelectFirstUnread()
{
    if (rowCount_ <= 0 || !selectionModel())
        return;
    selectionModel()->clearSelection();
    for (int row = 0; row < rowCount_; ++row) {
        const int item = RowToItem(row);
        if (IsValidItem(item) && Items()[item].read == 0) {
            SelectRow(row, true);
            return;
        }
    }
}

bool CRegList::RowHasMark(int row, int mark) const
{
    return ItemHasMark(RowToItem(row), mark);
}

int CRegList::CountRowsWithMark(int mark) const
{
    int count = 0;
    for (int row = 0; row < rowCount_; ++row)
        count += RowHasMark(row, mark) ? 1 : 0;
    return count;
}

// Scrolls ahead of an arrow move so that some rows beyond the focus stay visible. It must be
// called while the focus is still on the old row, and returns true only if the top row really
// changed.
bool CRegList::KeepMargin(int key)
{
    const QModelIndex current = currentIndex();
    const int perPage = ListRowsPerPage(*this);
    if (!current.isValid() || perPage < 3 || rowCount_ < 3)
        return false;
    const int focused = current.row();
    const int top = ListTopRow(*this);
    // With the focus off the page there is no margin to keep; the scrollTo in SelectRow brings the
    // new row into view.
    if (focused < top || focused >= top + perPage)
        return false;
    int target = -1;
    if (key == Qt::Key_Down) {
        const int margin = std::min(MLRestLineCount, perPage);
        // With top row 10, 20 rows a page, focus on 27 and a margin of 3, below is 2. The target
        // is 29 + 3 - 2 = 30, one row past the page, so the list scrolls by one. A margin setting
        // of 0 turns this off.
        const int below = top + perPage - 1 - focused;
        if (margin >= 1 && focused < rowCount_ - 2 && below < margin)
            target = std::min(top + perPage - 1 + margin - below, rowCount_ - 1);
    } else if (key == Qt::Key_Up) {
        const int margin = std::min(MLUpRestLineCount, perPage);
        // Counts the rows that will be above the focus after the move. With top row 10, focus on
        // 12 and a margin of 3, above is 1 and the target is 10 + 1 - 3 = 8. The focus then lands
        // on 11 with rows 8 to 10 above it.
        const int above = focused - top - 1;
        if (margin >= 1 && focused >= 2 && above < margin)
            target = std::max(top + above - margin, 0);
    }
    if (target < 0)
        return false;
    scrollTo(model_->index(target, kSubjectColumn));
    return ListTopRow(*this) != top;
}

// True means the key was used up by a change of pane. With MoveByRShift at 0, without Ctrl, or for
// a key other than an arrow, it returns false and the key keeps its usual work in the list.
bool CRegList::SwitchPaneByCtrlArrow(int key, Qt::KeyboardModifiers modifiers)
{
    if (MoveByRShift == 0 || !modifiers.testFlag(Qt::ControlModifier))
        return false;
    // Left goes to the tree and Down to the reading view in either order. RShiftRoundOrder decides
    // the other two: at 0 Right leads to the tree and Up to the reading view, otherwise the
    // reverse.
    bool toTree = false;
    switch (key) {
    case Qt::Key_Left:
        toTree = true;
        break;
    case Qt::Key_Right:
        toTree = RShiftRoundOrder == 0;
        break;
    case Qt::Key_Up:
        toTree = RShiftRoundOrder != 0;
        break;
    case Qt::Key_Down:
        toTree = false;
        break;
    default:
        return false;
    }
    if (toTree)
        Neighbours().ActivateTreePane();
    else
        Neighbours().ActivateReadingViewPane();
    return true;
}

void CRegList::SelectNextMessage()
{
    const QModelIndex current = currentIndex();
    // On the last row there is nothing further to select, and the Down key would only select that
    // row again. A closed thread there is let through, because the key opens it and moves on.
    if (current.isValid() && current.row() >= rowCount_ - 1 && GetRowThreadState(current.row()) != kClosedHeadRow)
        return;
    HandleNavigationKey(Qt::Key_Down);
}

void CRegList::SelectPreviousMessage()
{
    HandleNavigationKey(Qt::Key_Up);
}

void CRegList::OnSpaceKey(bool shift, bool control)
{
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    // The key table is asked first, with the held modifiers, so a command assigned to Space takes
    // precedence. Only a result of 0 leads to the built-in paging.
    const quint16 pressed = (control ? CAccTblManeger::kCtrlHeld : 0) | (shift ? CAccTblManeger::kShiftHeld : 0);
    if (TheAccTblManeger().ExecuteKey(CAccTblManeger::kSpaceKey, pressed) == 0)
        SpacePaging(shift, control);
}

// Marks the selected messages read, pages the reading view, and goes to the neighbouring message
// when the view can page no further. Marking has to come first, since the step at the end changes
// the selection and the wrong message would be marked.
void CRegList::SpacePaging(bool shift, bool control)
{
    ListNeighbours& neighbours = Neighbours();
    // Reading back from a message's first page leaves it as it was.
    if (!(shift && neighbours.ReadingViewShowsTop()))
        MarkSelectedReadOnPaging();
    if (!neighbours.ReadingViewExists())
        return;
    // With Ctrl the view only scrolls sideways, and the return keeps it from ever moving to
    // another message.
    if (control) {
        neighbours.ScrollReadingViewSideways(!shift);
        return;
    }
    if (neighbours.PageReadingView(!shift))
        return;
    if (shift)
        SelectPreviousMessage();
    else
        SelectNextMessage();
}

// Pages like the Space key but stays on the message: the result of the paging is not used, so
// reaching either end does not change the selection.
void CRegList::PageReadingView(bool forward)
{
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    ListNeighbours& neighbours = Neighbours();
    if (forward || !neighbours.ReadingViewShowsTop())
        MarkSelectedReadOnPaging();
    neighbours.PageReadingView(forward);
}
