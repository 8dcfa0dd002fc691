#include "views/tree/folder_tree_model.h"

#include <algorithm>

FolderTreeItem* FolderTreeItem::NextSibling() const
{
    if (parent_ == nullptr)
        return nullptr;
    const int row = Row();
    return row + 1 < parent_->ChildCount() ? parent_->Child(row + 1) : nullptr;
}

int FolderTreeItem::Row() const
{
    if (parent_ == nullptr)
        return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return int(i);
    }
    return 0;
}

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

FolderTreeModel::~FolderTreeModel() = default;

std::vector<std::unique_ptr<FolderTreeItem>>& FolderTreeModel::ChildrenOf(HTREEITEM parent)
{
    return parent ? parent->children_ : top_;
}

HTREEITEM FolderTreeModel::InsertItem(HTREEITEM parent, const QString& label, int image, int selectedImage,
                                      qintptr data)
{
    auto& children = ChildrenOf(parent);
    const int row = int(children.size());
    beginInsertRows(IndexOf(parent), row, row);
    auto item = std::make_unique<FolderTreeItem>();
    item->label = label;
    item->image = image;
    item->selectedImage = selectedImage;
    item->data = data;
    item->parent_ = parent;
    HTREEITEM inserted = item.get();
    children.push_back(std::move(item));
    endInsertRows();
    return inserted;
}

namespace {

void VisitDeepestFirst(HTREEITEM item, const std::function<void(HTREEITEM)>& visit)
{
    for (int i = 0; i < item->ChildCount(); ++i)
        VisitDeepestFirst(item->Child(i), visit);
    visit(item);
}

}  // namespace

void FolderTreeModel::DeleteItem(HTREEITEM item, const std::function<void(HTREEITEM)>& beforeRemove)
{
    if (item == nullptr)
        return;
    if (beforeRemove)
        VisitDeepestFirst(item, beforeRemove);
    auto& siblings = ChildrenOf(item->parent_);
    const int row = item->parent_
                        ? item->Row()
                        : int(std::find_if(top_.begin(), top_.end(), [item](const auto& p) { return p.get() == item; })
                              - top_.begin());
    beginRemoveRows(IndexOf(item->parent_), row, row);
    siblings.erase(siblings.begin() + row);
    endRemoveRows();
}

void FolderTreeModel::DeleteChildItems(HTREEITEM item, const std::function<void(HTREEITEM)>& beforeRemove)
{
    if (item == nullptr || item->children_.empty())
        return;
    if (beforeRemove) {
        for (int i = 0; i < item->ChildCount(); ++i)
            VisitDeepestFirst(item->Child(i), beforeRemove);
    }
    beginRemoveRows(IndexOf(item), 0, item->ChildCount() - 1);
    item->children_.clear();
    endRemoveRows();
}

void FolderTreeModel::DeleteAllItems(const std::function<void(HTREEITEM)>& beforeRemove)
{
    if (beforeRemove) {
        for (const auto& item : top_)
            VisitDeepestFirst(item.get(), beforeRemove);
    }
    beginResetModel();
    top_.clear();
    endResetModel();
}

void FolderTreeModel::SortChildItems(HTREEITEM parent, const std::function<int(qintptr, qintptr)>& compare)
{
    auto& children = ChildrenOf(parent);
    if (children.size() < 2)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<HTREEITEM> items;
    for (const QModelIndex& index : before)
        items.push_back(ItemOf(index));
    std::stable_sort(children.begin(), children.end(),
                     [&](const auto& a, const auto& b) { return compare(a->data, b->data) < 0; });
    QModelIndexList after;
    for (size_t i = 0; i < items.size(); ++i)
        after.append(items[i] ? IndexOf(items[i]).siblingAtColumn(before[int(i)].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

HTREEITEM FolderTreeModel::RootItem() const
{
    return top_.empty() ? nullptr : top_.front().get();
}

HTREEITEM FolderTreeModel::NextSibling(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    if (item->parent_)
        return item->NextSibling();
    for (size_t i = 0; i + 1 < top_.size(); ++i) {
        if (top_[i].get() == item)
            return top_[i + 1].get();
    }
    return nullptr;
}

void FolderTreeModel::SetLabel(HTREEITEM item, const QString& label)
{
    if (item && item->label != label) {
        item->label = label;
        Changed(item);
    }
}

void FolderTreeModel::SetImages(HTREEITEM item, int image, int selectedImage)
{
    if (item && (item->image != image || item->selectedImage != selectedImage)) {
        item->image = image;
        item->selectedImage = selectedImage;
        Changed(item);
    }
}

void FolderTreeModel::SetOverlay(HTREEITEM item, int overlay)
{
    if (item && item->overlay != overlay) {
        item->overlay = overlay;
        Changed(item);
    }
}

void FolderTreeModel::Changed(HTREEITEM item)
{
    const QModelIndex index = IndexOf(item);
    emit dataChanged(index, index);
}

QModelIndex FolderTreeModel::IndexOf(HTREEITEM item) const
{
    if (item == nullptr)
        return {};
    int row = 0;
    if (item->parent_) {
        row = item->Row();
    } else {
        row = int(std::find_if(top_.begin(), top_.end(), [item](const auto& p) { return p.get() == item; })
                  - top_.begin());
    }
    return createIndex(row, 0, item);
}

HTREEITEM FolderTreeModel::ItemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<HTREEITEM>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const HTREEITEM parentItem = ItemOf(parent);
    const auto& children = parentItem ? parentItem->children_ : top_;
    if (row >= int(children.size()))
        return {};
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    const HTREEITEM item = ItemOf(child);
    return item ? IndexOf(item->parent_) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const HTREEITEM item = ItemOf(parent);
    return item ? item->ChildCount() : int(top_.size());
}

int FolderTreeModel::columnCount(const QModelIndex& parent) const
{
    (void)parent;
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    const HTREEITEM item = ItemOf(index);
    if (item == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->label;
    case ImageIndexRole:
        return item->image;
    case SelectedImageIndexRole:
        return item->selectedImage;
    case OverlayRole:
        return item->overlay;
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) | Qt::ItemIsEditable : Qt::NoItemFlags;
}
