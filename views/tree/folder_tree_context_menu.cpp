// The folder tree's context menu. It offers the commands of the tree's menu whose handlers are
// built; the others are left out rather than shown doing nothing.

#include "views/tree/folder_tree.h"

#include "foundation/window_helpers_widgets.h"
#include "platform/messages.h"
#include "shell/imap_queueing.h"
#include "shell/main_frame.h"

#include <QContextMenuEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

void CFolderTree::contextMenuEvent(QContextMenuEvent* event)
{
    if (HTREEITEM item = m_model ? m_model->ItemOf(indexAt(event->pos())) : nullptr) {
        // Choosing the item with the right button is no reading of it: the reread that a
        // selection asks for is skipped once.
        ImapRereadSkipFlag = 1;
        SelectItem(item);
    }
    QMenu menu(this);
    QAction* reread = menu.addAction(u"IMAP4サーバーから再読込み(&E)"_s);
    reread->setData(CMainFrame::ID_IMAP_REREAD);
    // Greyed where the command would do nothing (a POP3 account, offline, a folder not on the
    // server), so that no item of the menu is a dead one.
    const CMainFrame* frame = TheMainFrame();
    reread->setEnabled(frame != nullptr && frame->OnUpdateImapReread());
    QAction* chosen = menu.exec(event->globalPos());
    ImapRereadSkipFlag = 0;
    if (chosen)
        platform::PostFrameMessage(WM_COMMAND, quintptr(chosen->data().toInt()), 0);
    event->accept();
}
