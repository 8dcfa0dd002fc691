#pragma once
// CTesmoTree: the usual-items pane at the left of a composer. It lists the frequently used
// addresses of up to three address books (groups nested as in the book), the fixed subjects and
// the fixed bodies; activating an item puts it into the message: an address into To, Cc or Bcc, a
// subject into the subject, a body into the text. Each item carries 4096 x (kind + 1) + index.
//
// Settings read: UsualItemByDblClick, InsertBodyToCaretPos, CutAddressNamePart2, ExcludeRootAdr,
// ExcludeLeftLinkLine, FusedAdrName, MoreAdr1, MoreAdr2, ExpandGroupByDblclk, FocusToAttachment,
// EnableTemplateColor, TemplateTextColor, TemplateBackColor; written: ExpandFusedAdr,
// ExpandMoreAdr1, ExpandMoreAdr2, ExpandSubject, ExpandBody.

#include "extensions/plugin_events.h"

#include <QString>
#include <QStringList>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <array>
#include <memory>

class CTesmoDoc;
class QStandardItem;
class QStandardItemModel;
class QMenu;
struct AddressBookRecord;

// The kinds of item; an item's data is UsualItemStep x (kind + 1) + index, the root's index -1.
inline constexpr int UsualKindAddresses = 0;
inline constexpr int UsualKindSubjects = 1;
inline constexpr int UsualKindBodies = 2;
inline constexpr int UsualKindList1 = 3;
inline constexpr int UsualKindList2 = 4;
inline constexpr int UsualKindCount = 5;
inline constexpr int UsualItemStep = 4096;
inline constexpr int UsualItemNone = -1;
// Groups nest at most this deep, and a group shows at most this many subgroups.
inline constexpr int UsualGroupDepthLimit = 35;
inline constexpr int UsualSubgroupLimit = 30;
// The pane's menu (its one command and the menu key's are the editing window's).
inline constexpr int UsualItemMenuId = 219;
// The plug-ins are offered the menu before it shows (PluginEventMenuShown): the menu's code.
inline constexpr int PluginMenuUsualItems = 13;

constexpr int UsualItemData(int kind, int index)
{
    return UsualItemStep * (kind + 1) + (index < 0 ? 0 : index + 1);
}
// The kind of an item's data; -1 outside the items' range.
constexpr int UsualItemKind(int data)
{
    return data < UsualItemStep || data >= UsualItemStep * (UsualKindCount + 1) ? -1 : data / UsualItemStep - 1;
}
// The index in its book or list; -1 for a root or no item.
constexpr int UsualItemIndex(int data)
{
    return UsualItemKind(data) < 0 ? -1 : data % UsualItemStep - 1;
}

// The text an address entry puts into a field, as one entry of the field's list: a group's name;
// the display name (in quotes when the field would otherwise split it) directly followed by the
// address in angle brackets; or the address alone (no name, or cutName).
QString UsualAddressText(const AddressBookRecord& book, int index, bool cutName);

// Per address root, the names of its expanded groups joined by blanks: the next pane filled
// opens them again.
std::array<QString, 3>& UsualExpandedGroups();

class CTesmoTree : public QTreeView {
    Q_OBJECT
public:
    explicit CTesmoTree(CTesmoDoc& doc, QWidget* parent = nullptr);
    ~CTesmoTree() override;

    CTesmoDoc& Document() const { return m_doc; }
    QStandardItemModel* Model() const { return m_model; }

    // Fills the pane (first showing, and after a style change).
    void OnInitialUpdate();
    void Fill();
    // The data of the item at index; UsualItemNone for none.
    int ItemData(const QModelIndex& index) const;
    // The first item (in display order) that carries data; an invalid index for none.
    QModelIndex FindItem(int data) const;

    // Puts the item into the message: Ctrl sends an address to Cc, Ctrl+Shift to Bcc.
    void ActivateItem(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    void OnReturn();
    void OnLButtonDown(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    void OnLButtonDblClk(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    // Records the expanded groups and a root's expand setting, and switches a root's picture.
    void OnItemExpanded(const QModelIndex& index, bool expanded);
    // Menu 219 at the selected item (or the pane's top left when it is not visible).
    void OnContextMenuKey();
    // The menu 219 the pane shows; made on first use.
    QMenu* UsualItemMenu();

    // Dialog 220 over parent: the pane's options, stored when it is closed with OK.
    static void RunPropertyDialog(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QStandardItem* AddRoot(int kind, const QString& label, int image);
    // The book's members and groups below parent (group -1: the book's top level).
    void AddAddressItems(QStandardItem* parent, const AddressBookRecord& book, int kind, int group, int depth);
    void ExpandProgrammatically(const QModelIndex& index);
    void RecordExpandedGroups();
    void SortChildren(QStandardItem* parent);
    void ShowMenuAt(QPoint globalPoint);
    void MoveFocus(bool forward);

    CTesmoDoc& m_doc;
    QStandardItemModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    // Set while the pane fills, so that the expansions it makes are not recorded as the user's.
    bool m_filling = false;
    QList<QPersistentModelIndex> m_pendingExpansions;
    std::unique_ptr<struct CTesmoTreeRegistration> m_registration;
    // The three address roots' books, read when the pane was filled (null for a root not shown).
    std::array<std::unique_ptr<AddressBookRecord>, 3> m_books;
    QStringList m_subjects;
    QStringList m_bodies;
};
