#pragma once
// Entries dragged onto the address book's tree: the form they travel in (plain Unicode text, three
// lines per entry: the display name, the address line and the memo line, so other programs' text
// drops in too), how a dropped text is read, what the drop target asks of the tree, and how the
// tree gets its drop target from the editor, which owns it.

#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class QMimeData;
class QObject;
class QWidget;

// The drag format of the address list's entries.
inline constexpr char kAddressDragFormat[] = "text/plain";
// A dropped text block larger than this (in bytes of UTF-16) is refused.
inline constexpr qsizetype kMaxDroppedAddressBytes = 6291456;

// The dropped text up to its first NUL; nothing when the data holds no text or is too large.
std::optional<QString> ReadDroppedAddressText(const QMimeData& data);
// The drag data of entries' text (the list's three lines per entry).
std::unique_ptr<QMimeData> MakeAddressDragData(const QString& text);

// What the drop target asks of the tree. Items are the tree's node slots; -1 is none.
class AddressDropTree {
public:
    virtual ~AddressDropTree() = default;
    // The item under the point (in the coordinates of the widget the target is registered on).
    virtual int ItemAt(QPoint point) const = 0;
    // A book's item, at the top of the tree.
    virtual bool IsTopLevelItem(int item) const = 0;
    // Shows the item as the drop target; -1 removes the highlight.
    virtual void SetDropHighlight(int item) = 0;
    // The entries of the text (three lines each) join the book or group with the drop highlight,
    // as they came from the selected one; 1 when entries were added, else 0.
    virtual int DropAddresses(const QString& text) = 0;
};

// The editor's drop target for the tree: registered on the widget that receives the drops, it
// answers them and hands the text to the tree. Installed by the editor; without it the tree takes
// no drops (null).
class AddressDropTargets {
public:
    virtual ~AddressDropTargets() = default;
    virtual std::unique_ptr<QObject> RegisterDropTarget(QWidget* view, AddressDropTree& tree)
    {
        (void)view, (void)tree;
        return nullptr;
    }
};
// Null restores the one that registers nothing; returns the previous one.
AddressDropTargets* SetAddressDropTargets(AddressDropTargets* targets);
AddressDropTargets& TheAddressDropTargets();
