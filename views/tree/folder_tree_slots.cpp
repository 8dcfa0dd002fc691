#include "views/tree/folder_tree.h"

#include "foundation/message_box.h"
#include "resources/string_ids.h"

using namespace Qt::StringLiterals;

int CFolderTree::AllocateSlot(const QString& path)
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!m_bSlotUsed[size_t(slot)]) {
            m_strSlotPath[size_t(slot)] = path;
            m_bSlotUsed[size_t(slot)] = 1;
            m_hSlotItem[size_t(slot)] = nullptr;
            return slot;
        }
    }
    MessageBoxByStringId(FolderCountLimitStringId, MB_OK | MB_ICONWARNING);
    return -1;
}

void CFolderTree::FreeSlot(int slot)
{
    if (IsSlotUsed(slot)) {
        m_strSlotPath[size_t(slot)].clear();
        m_bSlotUsed[size_t(slot)] = 0;
        m_hSlotItem[size_t(slot)] = nullptr;
    }
}

void CFolderTree::FreeItemSlot(HTREEITEM item)
{
    if (item && item->data >= 0 && item->data < kSlotCount)
        FreeSlot(int(item->data));
}

void CFolderTree::ForgetRemovedItem(HTREEITEM item)
{
    // A slot's item is only ever its own: an account item's data is no slot.
    if (item->data >= 0 && item->data < kSlotCount && m_hSlotItem[size_t(item->data)] == item)
        FreeSlot(int(item->data));
    for (HTREEITEM* field :
         {&m_hInboxItem, &m_hSentItem, &m_hOutboxItem, &m_hDraftsItem, &m_hTrashItem, &m_hRemoteItem}) {
        if (*field == item)
            *field = nullptr;
    }
    for (HTREEITEM* field : {&m_hDraggedItem, &m_hDropItem, &m_hDragHoverItem, &m_hDropHilightItem}) {
        if (*field == item)
            *field = nullptr;
    }
}

void CFolderTree::DeleteItemAndSlot(HTREEITEM item)
{
    m_model->DeleteItem(item, [this](HTREEITEM removed) { ForgetRemovedItem(removed); });
}

void CFolderTree::DeleteChildItems(HTREEITEM item)
{
    m_model->DeleteChildItems(item, [this](HTREEITEM removed) { ForgetRemovedItem(removed); });
}

void CFolderTree::ClearSlotUse()
{
    // The paths stay until a slot is taken again.
    m_bSlotUsed.fill(0);
    m_hSlotItem.fill(nullptr);
}

void CFolderTree::SetSlotPath(int slot, const QString& path)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    m_strSlotPath[size_t(slot)] = path;
    m_bSlotUsed[size_t(slot)] = 1;
}

void CFolderTree::SetSlotItem(int slot, HTREEITEM item)
{
    if (slot >= 0 && slot < kSlotCount)
        m_hSlotItem[size_t(slot)] = item;
}

namespace {

// The folder path without its extension, then '/': the directory of its sub-folders.
QString FolderStem(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return (dot > slash ? path.left(dot) : path) + u'/';
}

}  // namespace

void CFolderTree::RenameSlotPathsBelow(const QString& oldPath, const QString& newPath)
{
    const QString oldStem = FolderStem(oldPath);
    const QString newStem = FolderStem(newPath);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QString& path = m_strSlotPath[size_t(slot)];
        if (m_bSlotUsed[size_t(slot)] && path.startsWith(oldStem))
            path = newStem + path.mid(oldStem.size());
    }
}

FolderSlot CFolderTree::GetFolderSlot(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return {};
    const size_t i = size_t(slot);
    return {m_strSlotPath[i], m_bSlotUsed[i] != 0, m_hSlotItem[i]};
}

int CFolderTree::TakeAccountItemData(int account)
{
    if (account < 0 || account >= kMaxAccounts)
        return int(kFirstAccountItemData);
    const int data = m_nNextAccountItemData++;
    m_nAccountItemData[size_t(account)] = data;
    return data;
}

int CFolderTree::FindSlotOfPath(const QString& path) const
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m_bSlotUsed[size_t(slot)] && SameFolderPath(m_strSlotPath[size_t(slot)], path))
            return slot;
    }
    return -1;
}

HTREEITEM CFolderTree::GetItemOfPath(const QString& path) const
{
    return SlotItem(FindSlotOfPath(path));
}

QString CFolderTree::GetSlotPath(int slot) const
{
    return IsSlotUsed(slot) ? m_strSlotPath[size_t(slot)] : QString();
}
