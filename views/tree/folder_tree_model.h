#pragma once
// The folder tree's items: a tree of labelled nodes, each with an image pair (closed, open), an
// overlay mark and the item data that ties it to a folder slot or an account. The folder tree
// view shows it; the view's slot table, not this model, says which folder an item is. No widget
// header: the items are plain data, so the tree's logic runs and is tested without a window.

#include <QAbstractItemModel>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class FolderTreeItem {
public:
    QString label;
    int image = 0;          // shown while the item is not selected (a closed folder)
    int selectedImage = 1;  // shown while it is selected (an open folder)
    int overlay = 0;        // 0 none, 1 the overlay mark
    qintptr data = 0;       // the slot index of a folder item; 10000 or more for an account item
    // Set by the first expansion: the level below has been filled.
    bool expandedOnce = false;
    // The count label painted after the name (empty: none), its colour (0x00BBGGRR), and whether
    // the name is bold. Painting state only: the label is never part of the item's text.
    QString countLabel;
    int countColor = 0;
    bool bold = false;

    FolderTreeItem* Parent() const { return parent_; }
    int ChildCount() const { return int(children_.size()); }
    FolderTreeItem* Child(int i) const { return children_[size_t(i)].get(); }
    FolderTreeItem* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    // The next item of the same parent; null after the last.
    FolderTreeItem* NextSibling() const;
    // The item's place among its parent's children.
    int Row() const;

private:
    friend class FolderTreeModel;
    FolderTreeItem* parent_ = nullptr;
    std::vector<std::unique_ptr<FolderTreeItem>> children_;
};

// The tree control's item handle.
using HTREEITEM = FolderTreeItem*;

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The image indexes of an item (int) for the view's painting, and its overlay.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    static constexpr int SelectedImageIndexRole = Qt::UserRole + 2;
    static constexpr int OverlayRole = Qt::UserRole + 3;

    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // Appends an item as the last child of parent (null: the top level).
    HTREEITEM InsertItem(HTREEITEM parent, const QString& label, int image, int selectedImage, qintptr data);
    // Removes the item with everything below it; each removed item is handed to beforeRemove first
    // (deepest first), so that its owner can free what it ties to the item.
    void DeleteItem(HTREEITEM item, const std::function<void(HTREEITEM)>& beforeRemove = {});
    void DeleteChildItems(HTREEITEM item, const std::function<void(HTREEITEM)>& beforeRemove = {});
    void DeleteAllItems(const std::function<void(HTREEITEM)>& beforeRemove = {});
    // Orders the children of parent (null: the top level) by compare(data1, data2) < 0, keeping the
    // order of equal ones.
    void SortChildItems(HTREEITEM parent, const std::function<int(qintptr, qintptr)>& compare);

    HTREEITEM RootItem() const;  // the first top-level item; null when the tree is empty
    int TopLevelCount() const { return int(top_.size()); }
    HTREEITEM TopLevelItem(int i) const { return top_[size_t(i)].get(); }
    HTREEITEM NextSibling(HTREEITEM item) const;

    void SetLabel(HTREEITEM item, const QString& label);
    void SetImages(HTREEITEM item, int image, int selectedImage);
    void SetOverlay(HTREEITEM item, int overlay);

    QModelIndex IndexOf(HTREEITEM item) const;
    HTREEITEM ItemOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    // Every item may be edited by the tree's label editor, which never writes through the model.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<std::unique_ptr<FolderTreeItem>>& ChildrenOf(HTREEITEM parent);
    void Changed(HTREEITEM item);

    std::vector<std::unique_ptr<FolderTreeItem>> top_;
};
