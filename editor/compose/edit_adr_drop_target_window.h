#pragma once
// CEditAdrDropTarget: the drop target of the address book's tree. It takes Unicode text only (the
// entries the address list drags, three lines each): over a book's item without Ctrl the entries
// move, otherwise (Ctrl, or over a group) they are copied; the item under the cursor shows the drop
// highlight; the dropped text goes to the tree, whose answer is the drop's. Other data is refused.

#include "addressbook/address_drop.h"

#include <QObject>

class QMimeData;

class CEditAdrDropTarget final : public QObject {
public:
    // Registers on view (the widget that receives the drops): it accepts drops from now on and
    // this target answers them for tree.
    CEditAdrDropTarget(QWidget* view, AddressDropTree& tree);

    // The slots of a drop target, with the effect each answers (IgnoreAction: refused).
    Qt::DropAction OnDragEnter(const QMimeData& data, Qt::KeyboardModifiers keys);
    Qt::DropAction OnDragOver(const QMimeData& data, Qt::KeyboardModifiers keys, QPoint point);
    // The tree's answer: true when entries were added.
    bool OnDrop(const QMimeData& data);
    void OnDragLeave();
    // The tree never scrolls under a drag.
    Qt::DropAction OnDragScroll(Qt::KeyboardModifiers keys) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AddressDropTree& tree_;
};

// Installs the editor's drop target as the one the address book's tree registers.
void InstallEditAdrDropTargets();
