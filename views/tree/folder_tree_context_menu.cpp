// The folder tree's context menu (menu 174), its keys and the commands it answers itself. The
// menu's items go to the main frame, which hands the tree's own commands back to the tree while
// it is the active pane.

#include "views/tree/folder_tree.h"

#include "foundation/mailer_settings.h"
#include "foundation/system_helpers.h"
#include "foundation/window_helpers_widgets.h"
#include "mail/move_menu_dialog.h"
#include "platform/messages.h"
#include "resources/menu_table.h"
#include "resources/menu_table_widgets.h"
#include "shell/imap_queueing.h"
#include "shell/main_frame.h"
#include "shell/navigation_targets.h"
#include "transport/account_table.h"
#include "views/tree/tree_neighbours.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

void SetMenuStates(QMenu* menu, const CFolderTree& tree)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            // The board commands come with the boards.
            action->setEnabled(false);
            continue;
        }
        const int id = action->data().toInt();
        if (id == 0)
            continue;
        bool enabled = false;
        if (id == CMainFrame::ID_IMAP_REREAD) {
            const CMainFrame* frame = TheMainFrame();
            enabled = frame != nullptr && frame->OnUpdateImapReread();
        } else if (id == CMainFrame::ID_ADD_TO_TAB_BAR) {
            // The frame adds the open folder to its tab bar.
            const CMainFrame* frame = TheMainFrame();
            enabled = frame != nullptr && frame->OnUpdateTabCommand(id);
        } else {
            tree.UpdateTreeCommand(id, &enabled);
        }
        action->setEnabled(enabled);
    }
}

void ActivatePane(MailPane pane)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->SetActiveMailPaneView(pane);
}

}  // namespace

void CFolderTree::ShowContextMenuAt(const QPoint& point)
{
    QMenu menu(this);
    menu.setObjectName(QString::number(kContextMenuId));
    FillMenuFromTable(menu, TreeContextMenuTable());
    SetMenuStates(&menu, *this);
    m_openContextMenu = &menu;
    QAction* chosen = menu.exec(viewport()->mapToGlobal(point));
    m_openContextMenu = nullptr;
    ImapRereadSkipFlag = 0;
    if (chosen && chosen->data().toInt() != 0)
        platform::PostFrameMessage(WM_COMMAND, quintptr(chosen->data().toInt()), 0);
}

void CFolderTree::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        OnContextMenuKey();
        return;
    }
    HTREEITEM item = m_model ? m_model->ItemOf(indexAt(event->pos())) : nullptr;
    // Ctrl with the right button opens the folder's simple-sorting addresses, Alt the account's
    // sorting rules with the folder preselected; the plain click selects the item under it and
    // opens the menu.
    if (item && (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        const QString folder = FolderItemPath(item);
        if (folder.isEmpty() || item == m_model->RootItem()) {
            MessageBeep();
            return;
        }
        // The selection stays: the list keeps its folder and the messages selected in it, whose
        // senders the simple-sorting window offers.
        if (event->modifiers() & Qt::ControlModifier)
            TheTreeNeighbours().OpenSimpleSorting(folder);
        else
            TheTreeNeighbours().OpenSortingRulesForFolder(folder);
        return;
    }
    // Choosing the item with the right button is no reading of it: the reread that a selection
    // asks for is skipped once.
    ImapRereadSkipFlag = 1;
    if (item)
        SelectItem(item);
    ShowContextMenuAt(event->pos());
}

void CFolderTree::OnContextMenuKey()
{
    QPoint point(0, 0);
    if (HTREEITEM item = SelectedItem()) {
        const QRect rect = visualRect(m_model->IndexOf(item));
        const QPoint below(rect.left() + 20 + 8, rect.bottom());
        if (rect.isValid() && viewport()->rect().contains(below))
            point = below;
    }
    ShowContextMenuAt(point);
}

void CFolderTree::OnAddToMoveMenu()
{
    CMoveMenuDialog::EditMoveMenu(this);
}

bool CFolderTree::UpdateTreeCommand(int id, bool* enabled) const
{
    HTREEITEM item = SelectedItem();
    const bool folderItem = item && item->Parent() && item->data < kFirstAccountItemData;
    switch (id) {
    case ID_NEW_FOLDER:
        *enabled = OnUpdateNewFolder();
        return true;
    case ID_EDIT_LABEL:
        *enabled = item && item != m_model->RootItem();
        return true;
    case ID_RENAME_FOLDER:
        *enabled = item != nullptr;
        return true;
    case ID_DELETE_FOLDER:
        *enabled = item && (item != m_model->RootItem() || TheAccountManager().CountUsedAccounts() > 1);
        return true;
    case ID_ADD_TO_MOVE_MENU:
        *enabled = folderItem;
        return true;
    case kContextMenuCommand:
        *enabled = true;
        return true;
    case ID_FOLDER_PROPERTIES:
    case ID_SIMPLE_SORTING:
        *enabled = folderItem;
        return true;
    case ID_READ_NEXT:
    case ID_READ_PREVIOUS:
        *enabled = true;
        return true;
    default:
        *enabled = false;
        return false;
    }
}

bool CFolderTree::OnTreeCommand(int id)
{
    switch (id) {
    case ID_NEW_FOLDER:
        CreateNewFolder();
        return true;
    case ID_EDIT_LABEL:
        if (SelectedItem() != m_model->RootItem())
            EditLabel(SelectedItem());
        return true;
    case ID_RENAME_FOLDER:
        EditLabel(SelectedItem());
        return true;
    case ID_DELETE_FOLDER:
        DeleteSelectedFolder();
        return true;
    case ID_ADD_TO_MOVE_MENU:
        OnAddToMoveMenu();
        return true;
    case kContextMenuCommand:
        OnContextMenuKey();
        return true;
    case ID_FOLDER_PROPERTIES:
        ShowFolderProperties();
        return true;
    case ID_SIMPLE_SORTING:
        if (HTREEITEM item = SelectedItem(); item && item != m_model->RootItem())
            TheTreeNeighbours().OpenSimpleSorting(FolderItemPath(item));
        return true;
    case ID_READ_NEXT:
    case ID_READ_PREVIOUS:
        if (CMainFrame* frame = TheMainFrame())
            frame->ActivateListPaneIfSet();
        InstalledNavigationTargets().PageReadingView(id == ID_READ_NEXT);
        return true;
    default:
        return false;
    }
}

bool CFolderTree::HandleCommandKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    const bool shift = held & Qt::ShiftModifier;
    const bool ctrl = held & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Delete:
        DeleteSelectedFolder();
        return false;
    case Qt::Key_F2:
        EditLabel(SelectedItem());
        return true;
    case Qt::Key_Menu:
        OnContextMenuKey();
        return true;
    case Qt::Key_Tab:
        ActivatePane(MailPane::List);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        ActivatePane(MailPane::View);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!ctrl || MoveByRShift == 0 || shift)
            return false;
        ActivatePane(event->key() == Qt::Key_Right || event->key() == Qt::Key_Down ? MailPane::List : MailPane::View);
        return true;
    default:
        return false;
    }
}

bool CFolderTree::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(key->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTreeView::event(event);
}
