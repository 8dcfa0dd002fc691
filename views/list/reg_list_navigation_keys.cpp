// The moves through the list that the frame's commands and the reading view ask for, as the
// arrow, Home and End keys make them.

#include "views/list/reg_list.h"

#include "platform/beep.h"
#include "shell/mail_space_key.h"
#include "transport/worker_threads.h"
#include "views/list/message_list_model.h"

void CRegList::HandleNavigationKey(int key)
{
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
    const int focused = current.isValid() && current.row() <= last ? current.row() : -1;
    // Without a focused row the arrows start at the newest message.
    const int newest = NewItemOnTopFlag != 0 ? 0 : last;
    int row = -1;
    switch (key) {
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = last;
        break;
    case Qt::Key_Up:
        row = focused < 0 ? newest : std::max(focused - 1, 0);
        break;
    case Qt::Key_Down:
        row = focused < 0 ? newest : std::min(focused + 1, last);
        break;
    default:
        return;
    }
    const QModelIndex target = model_->index(row, kSubjectColumn);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

void CRegList::SelectNextMessage()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= rowCount_ - 1)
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
    if (!PostMailWindowSpaceCommand(shift, control))
        SpacePaging(shift, control);
}

void CRegList::SpacePaging(bool shift, bool control)
{
    ListNeighbours& neighbours = Neighbours();
    // Reading back from a message's first page leaves it as it was.
    if (!(shift && neighbours.ReadingViewShowsTop()))
        MarkSelectedReadOnPaging();
    // Sideways paging has no counterpart in the reading view: Ctrl+Space only reads.
    if (control)
        return;
    if (neighbours.PageReadingView(!shift))
        return;
    if (shift)
        SelectPreviousMessage();
    else
        SelectNextMessage();
}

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
