/*
 * Turns the Qt drag events of the address tree's widget into drop-target calls and writes the
 * effect they answer back into the event. Entering only checks the data format; each move finds
 * the item under the cursor, highlights it and chooses between move and copy; the drop works the
 * effect out again and hands the text to the tree. The tree's highlight is the state these calls
 * share, and a leave or a drop clears it.
 */
#include "editor/compose/edit_adr_drop_target_window.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace {

Qt::DropAction CopyWithCtrl(Qt::KeyboardModifiers keys)
{
    return (keys & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

class EditAdrDropTargets final : public AddressDropTargets {
public:
    std::unique_ptr<QObject> RegisterDropTarget(QWidget* view, AddressDropTree& tree) override
    {
        // The target's constructor uses view unchecked, so a null one is stopped here. The caller
        // owns the returned object.
        if (!view)
            return nullptr;
        return std::make_unique<CEditAdrDropTarget>(view, tree);
    }
};

}  // namespace

// Neither view nor tree is owned; tree is held by reference and has to outlive this target.
CEditAdrDropTarget::CEditAdrDropTarget(QWidget* view, AddressDropTree& tree) : tree_(tree)
{
    view->setAcceptDrops(true);
    view->installEventFilter(this);
}

Qt::DropAction CEditAdrDropTarget::OnDragEnter(const QMimeData& data, Qt::KeyboardModifiers keys)
{
    if (!data.hasFormat(QLatin1String(kAddressDragFormat)))
        return Qt::IgnoreAction;
    return CopyWithCtrl(keys);
}

Qt::DropAction CEditAdrDropTarget::OnDragOver(const QMimeData& data, Qt::KeyboardModifiers keys, QPoint point)
{
    if (!data.hasFormat(QLatin1String(kAddressDragFormat)))
        return Qt::IgnoreAction;
    // Over a top-level item without Ctrl the answer is a move; with Ctrl, over a nested item, or
    // where ItemAt gives a negative number, it is a copy.
    const int item = tree_.ItemAt(point);
    tree_.SetDropHighlight(item);
    // Entries move between books; onto a group they only join it, so they stay where they are.
    if (!(keys & Qt::ControlModifier) && item >= 0 && tree_.IsTopLevelItem(item))
        return Qt::MoveAction;
    return Qt::CopyAction;
}

bool CEditAdrDropTarget::OnDrop(const QMimeData& data)
{
    if (!data.hasFormat(QLatin1String(kAddressDragFormat)))
        return false;
    const std::optional<QString> text = ReadDroppedAddressText(data);
    // Only an answer of 1 from the tree counts as added; text that cannot be read never reaches
    // it.
    const bool added = text && tree_.DropAddresses(*text) == 1;
    tree_.SetDropHighlight(-1);
    return added;
}

void CEditAdrDropTarget::OnDragLeave()
{
    tree_.SetDropHighlight(-1);
}

Qt::DropAction CEditAdrDropTarget::OnDragScroll(Qt::KeyboardModifiers keys) const
{
    return CopyWithCtrl(keys);
}

bool CEditAdrDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    (void)watched;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const Qt::DropAction effect = OnDragEnter(*enter->mimeData(), enter->modifiers());
        if (effect == Qt::IgnoreAction) {
            enter->ignore();
        } else {
            // The action is set before accept(), which keeps it; acceptProposedAction() would put
            // the proposed one in its place.
            enter->setDropAction(effect);
            enter->accept();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction effect = OnDragOver(*move->mimeData(), move->modifiers(), move->position().toPoint());
        if (effect == Qt::IgnoreAction) {
            move->ignore();
        } else {
            move->setDropAction(effect);
            move->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The effect at the drop point is the drag's result: the list deletes moved entries, so a
        // drop that added nothing answers nothing.
        const Qt::DropAction effect = OnDragOver(*drop->mimeData(), drop->modifiers(), drop->position().toPoint());
        if (effect != Qt::IgnoreAction && OnDrop(*drop->mimeData())) {
            drop->setDropAction(effect);
            drop->accept();
        } else {
            // Refused data never reaches OnDrop, so a highlight left from an earlier move is
            // cleared here.
            tree_.SetDropHighlight(-1);
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
        }
        return true;
    }
    default:
        // Everything else goes on to the widget, which paints and handles its input as usual.
        return false;
    }
}

void InstallEditAdrDropTargets()
{
    // Static, because the registry keeps the pointer after this function returns.
    static EditAdrDropTargets targets;
    // One installed before (a test's) stays.
    if (AddressDropTargets* previous = SetAddressDropTargets(&targets))
        SetAddressDropTargets(previous);
}
