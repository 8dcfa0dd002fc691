// The list's own keys and clicks: what each key does before (or instead of) the control's
// handling, the full-width blank of an input method, the right click's menus, the double-click's
// item action, the drag of the selection out to the folder tree and the list's activation.

#include "views/list/reg_list.h"

#include "foundation/mailer_settings.h"
#include "transport/account_table.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/mark_menu_widgets.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "shell/popup_manager.h"
#include "transport/imap_folder_state.h"
#include "transport/worker_threads.h"
#include "foundation/account_paths.h"
#include "views/list/message_drag_data.h"
#include "views/list/message_list_model.h"
#include "views/message/view_document.h"

#include <QCoreApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// The input method's full-width blank: reads on as Space does.
constexpr char16_t kFullWidthBlank = u'\u3000';

// A letter, digit or punctuation: the control's incremental search would jump on it.
bool IsGraphicText(const QString& text)
{
    return text.size() == 1 && text[0].isPrint() && !text[0].isSpace();
}

quintptr PackPoint(const QPoint& point)
{
    return quintptr(quint16(point.x())) | (quintptr(quint16(point.y())) << 16);
}

QPoint UnpackPoint(quintptr packed)
{
    return {qint16(packed & 0xFFFF), qint16((packed >> 16) & 0xFFFF)};
}

// The thread property that follows the focused one: none, watched, ignored, none.
int NextThreadProperty(int property)
{
    return (property + 1) % 3;
}

}  // namespace

void CRegList::keyPressEvent(QKeyEvent* event)
{
    if (ListOperationFlag != 0) {
        platform::RefusalBeep();
        return;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Space acts on its character: it reads on and never toggles the selection as the control's
    // own Space would.
    if (key == Qt::Key_Space || event->text() == QStringView(&kFullWidthBlank, 1)) {
        if (!modifiers.testFlag(Qt::AltModifier))
            OnSpaceKey(shift, control);
        return;
    }
    ListNeighbours& neighbours = Neighbours();
    const QModelIndex current = currentIndex();
    const int focused = current.isValid() && current.row() < rowCount_ ? current.row() : -1;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
        if (control && !shift && rowCount_ > 0) {
            SelectRow(key == Qt::Key_Home ? 0 : rowCount_ - 1, true);
            return;
        }
        break;
    case Qt::Key_Delete:
        OnDeleteKey();
        return;
    case Qt::Key_Left:
        if (SwitchPaneByCtrlArrow(key, modifiers))
            return;
        if (!neighbours.ReadingViewExists())
            break;
        if (!neighbours.ReadingViewShowsTop())
            MarkSelectedReadOnPaging();
        if (control) {
            neighbours.ScrollReadingViewSideways(false);
        } else if (!neighbours.PageReadingView(false)) {
            if (GetRowThreadState(focused) == kOpenHeadRow)
                CloseThread(focused);
            else
                QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        }
        return;
    case Qt::Key_Right:
        if (SwitchPaneByCtrlArrow(key, modifiers))
            return;
        if (!neighbours.ReadingViewExists()) {
            if (!control && OnThreadKey(key))
                return;
            break;
        }
        if (GetRowThreadState(focused) == kClosedHeadRow) {
            OpenThread(focused);
            return;
        }
        MarkSelectedReadOnPaging();
        if (control)
            neighbours.ScrollReadingViewSideways(true);
        else if (!neighbours.PageReadingView(true))
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (SwitchPaneByCtrlArrow(key, modifiers))
            return;
        KeepMargin(key);
        break;
    case Qt::Key_Tab:
        if (!shift) {
            // While the query's results are open, Tab goes to their list first.
            if (!TheMessageViewNeighbours().FocusMailWindowPane(MessageViewNeighbours::MailWindowPane::QueryResults))
                neighbours.ActivateReadingViewPane();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Backtab:
        neighbours.ActivateTreePane();
        return;
    case Qt::Key_Escape:
        if (IsThreadDragging())
            EndThreadDrag();
        break;
    case Qt::Key_Menu:
        ShowContextMenuByKey();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnActivateItem(true);
        return;
    default:
        // A typed letter, digit or punctuation mark is swallowed: the control would jump to a row
        // whose subject starts with it.
        if (!control && !modifiers.testFlag(Qt::AltModifier) && IsGraphicText(event->text()))
            return;
        break;
    }
    if (IsSelectionMoveKey(key))
        keyboardSelection_ = 1;
    QTreeView::keyPressEvent(event);
}

void CRegList::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString() == QStringView(&kFullWidthBlank, 1)) {
        OnSpaceKey(false, false);
        event->accept();
        return;
    }
    // Nothing typed through the input method searches the list either.
    event->accept();
}

void CRegList::mousePressEvent(QMouseEvent* event)
{
    if (ListOperationFlag != 0)
        return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        rightButton_ = 1;
        QTreeView::mousePressEvent(event);
        // The menu comes once the click's own selection is done.
        contextMenuPending_ = 1;
        QCoreApplication::postEvent(this, new platform::FrameMessageEvent(WM_CONTEXT_MENU_AT, PackPoint(at), 0));
        contextMenuPending_ = 0;
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    leftButton_ = 1;
    QTreeView::mousePressEvent(event);
    if (HitTestPropertyStrip(at.x(), at.y()) >= 0) {
        SetThreadPropertyOfSelected(NextThreadProperty(GetFocusedThreadProperty()));
        return;
    }
    const int iconRow = HitTestIconPart(at.x(), at.y());
    if (iconRow >= 0 && (GetRowThreadState(iconRow) == kOpenHeadRow || GetRowThreadState(iconRow) == kClosedHeadRow))
        ToggleThread(iconRow);
}

void CRegList::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    // The click is over: the selection it made was shown without fetching an IMAP4 body, which
    // is fetched now for the one message clicked.
    if (event->button() == Qt::RightButton)
        rightButton_ = 0;
    if (event->button() != Qt::LeftButton || leftButton_ == 0)
        return;
    OnListClick();
}

void CRegList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (ListOperationFlag != 0)
        return;
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    if (header()->logicalIndexAt(x) == kThreadColumn || x < 0)
        return;
    if (EnNoPreviewByAlt != 0 && event->modifiers().testFlag(Qt::AltModifier))
        return;
    OnActivateItem(true);
}

void CRegList::ShowContextMenuByKey()
{
    const int x = (IconCLen / 5 + SubjectCLen) * CharacterWidth();
    QPoint point(x, 10);
    const int row = GetNextSelectedRow(-1);
    if (row >= 0) {
        const QRect rect = visualRect(model_->index(row, kSubjectColumn));
        if (rect.isValid())
            point = QPoint(x, rect.top() + rect.height());
    }
    if (!viewport()->rect().contains(point))
        point = QPoint(x, 10);
    contextMenuPending_ = 1;
    QCoreApplication::postEvent(this, new platform::FrameMessageEvent(WM_CONTEXT_MENU_AT, PackPoint(point), 0));
    contextMenuPending_ = 0;
}

void CRegList::OnContextMenuMessage(quintptr packedPoint)
{
    OnContextMenuAt(UnpackPoint(packedPoint));
}

void CRegList::OnContextMenuAt(const QPoint& point)
{
    const int column = header()->logicalIndexAt(point.x());
    const QPoint global = viewport()->mapToGlobal(point);
    if (column == kIconColumn) {
        ShowMarkMenu(global);
        return;
    }
    if (column == kThreadColumn) {
        // The property strip takes the left click; its right click opens nothing.
        const int strip = point.x() + horizontalScrollBar()->value() - header()->sectionPosition(kThreadColumn);
        if (EnThreadProperty != 0 && strip < kPropertyStripPixels)
            return;
        const int row = indexAt(point).row();
        const int state = GetRowThreadState(row);
        if (state == kOpenHeadRow || state == kClosedHeadRow) {
            SelectThread(row, true);
            return;
        }
        ShowMarkMenu(global);
        return;
    }
    CPopupManeger& popups = ThePopupManager();
    popups.BuildListPopupMenu(this);
    if (const int command = popups.TrackPopup(global.x(), global.y(), this, true))
        platform::PostFrameMessage(WM_COMMAND, quintptr(command), 0);
}

void CRegList::ShowMarkMenu(const QPoint& globalPosition)
{
    const std::unique_ptr<CMarkMenu> menu = MakeMarkMenu();
    const QAction* chosen = menu->exec(globalPosition);
    if (chosen && chosen->objectName().toInt() != 0)
        OnListCommand(chosen->objectName().toInt());
}

std::unique_ptr<CMarkMenu> CRegList::MakeMarkMenu()
{
    auto owned = std::make_unique<CMarkMenu>(CMarkMenu::Names, this);
    CMarkMenu& menu = *owned;
    menu.setObjectName(u"mark-menu"_s);
    const QList<QAction*> marks = menu.actions();
    for (int i = 0; i < marks.size(); ++i)
        marks[i]->setObjectName(QString::number(i < kHighestMark ? ID_MARK_FIRST + i : ID_MARK_CLEAR));
    // The separators stand before "マーク解除" and the icon sub-menu.
    if (marks.size() > kHighestMark)
        menu.insertSeparator(marks[kHighestMark]);
    menu.addSeparator();
    QMenu* icons = menu.addMenu(u"アイコン"_s);
    const int single = GetSingleRow(false);
    const int item = RowToItem(single);
    const int kind = IsValidItem(item) ? (Items()[item].replyState & kReplyKindBits) : 0;
    const bool anySelected = GetSelectedCount() > 0;
    const struct {
        int command;
        const char16_t* text;
        int checkedKind;
    } iconItems[] = {{ID_REPLY_KIND_FIRST, u"返信済み", 1},
                     {ID_REPLY_KIND_FIRST + 1, u"転送済み", 2},
                     {ID_REPLY_KIND_CLEAR, u"解除", -1}};
    for (const auto& entry : iconItems) {
        QAction* action = icons->addAction(QString::fromUtf16(entry.text));
        action->setObjectName(QString::number(entry.command));
        action->setCheckable(entry.checkedKind > 0);
        action->setChecked(single >= 0 && kind == entry.checkedKind);
        action->setEnabled(anySelected);
    }
    return owned;
}

void CRegList::OnActivateItem(bool doubleClick)
{
    (void)doubleClick;
    if (GetSelectedCount() == 0)
        return;
    ListNeighbours& neighbours = Neighbours();
    const bool sendingSide = IsLocalSendingFolder(folderPath_);
    if (ToggleThreadByDblclk != 0) {
        if (sendingSide)
            neighbours.EditMessageAgain();
        else if (IsThreadDisplayUsable())
            ToggleThread(GetSingleRow(true));
        return;
    }
    const bool viewerByDoubleClick = UseViewer != 0 && ViewerByDbclk != 0;
    if (OpenEditViewByDblclk == 0 && !viewerByDoubleClick) {
        if (sendingSide) {
            neighbours.EditMessageAgain();
        } else if (ReadUnreadByDblClk != 0) {
            const QModelIndex current = currentIndex();
            if (current.isValid() && !IsRowRead(current.row()))
                MarkSelectedRead(false);
            else
                MarkSelectedUnread();
        }
        return;
    }
    if (sendingSide) {
        AccountFolderSet set;
        const CAccountManeger& accounts = TheAccountManager();
        const bool isSent = accounts.GetStandardFolderPaths(accounts.GetAccountIndexOfFolder(folderPath_), &set)
                            && GetFolderPathInAccount(folderPath_) == GetFolderPathInAccount(set.sent);
        if (!isSent || OpenEditViewForSentbox == 0) {
            neighbours.EditMessageAgain();
            return;
        }
    }
    if (viewerByDoubleClick)
        neighbours.OpenSelectionInViewer();
    else
        neighbours.OpenMessageWindows();
}

void CRegList::startDrag(Qt::DropActions supportedActions)
{
    (void)supportedActions;
    leftButton_ = 0;
    // Re-threading by dragging has its own drag; the selection does not leave the list then.
    if (EnableThreadChange != 0 && ThreadViewFlag != 0)
        return;
    MessageDragData data;
    data.folderPath = folderPath_;
    for (int row = GetNextSelectedRow(-1); row >= 0; row = GetNextSelectedRow(row)) {
        const int item = RowToItem(row);
        if (IsValidItem(item))
            data.ownIds << Items()[item].messageId;
    }
    if (data.ownIds.isEmpty())
        return;
    auto* mime = new QMimeData;
    WriteMessageDragData(data, *mime);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (const int entry = IconTableEntry(0); entry >= 0)
        drag->setPixmap(QPixmap::fromImage(ListImage(entry)));
    // The drop target does the copy or the move itself; whatever it reports, nothing is deleted
    // here.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void CRegList::OnActivateView(bool activate)
{
    ListIsActiveFlag = activate ? 1 : 0;
    if (activate) {
        Neighbours().OnListActivated();
        UpdatePositionDisplay();
        UpdateUnreadCountDisplay(false);
    }
    // The selected rows' colours follow the flag.
    viewport()->update();
}
