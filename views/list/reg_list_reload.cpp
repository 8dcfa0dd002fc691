#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

void CRegList::Reload(const QString& folder, bool readFromFiles)
{
    (void)folder;
    (void)readFromFiles;
}

void CRegList::LoadFolderList(const QString& folder, bool readFromFiles)
{
    (void)folder;
    (void)readFromFiles;
}

void CRegList::FillRowsInItemOrder(bool newestFirst)
{
    (void)newestFirst;
}

void CRegList::ApplyFolderBaseOrder()
{
}

void CRegList::SetDateColumnTitle()
{
}

bool CRegList::IsFolderLarge() const
{
    return false;
}

void CRegList::NoteFolderModified(const QString& folder, bool setRefresh)
{
    (void)folder;
    (void)setRefresh;
}

void CRegList::RebuildThreads()
{
}

void CRegList::RebuildThreadsIfNeeded()
{
}

void CRegList::ReplaceItemFromTexts(const QString& statusText, const QString& indexText, int item)
{
    (void)statusText;
    (void)indexText;
    (void)item;
}

bool CRegList::ReplaceItemWithRecords(const MessageListRecord* records, int n, int* placed, int item)
{
    (void)records;
    (void)n;
    (void)placed;
    (void)item;
    return false;
}

void CRegList::RemoveFolderItems(const QString& folder, const QStringList& ids, const QList<int>& items)
{
    (void)folder;
    (void)ids;
    (void)items;
}

void CRegList::RemoveItemsById(const QStringList& ids, const QList<int>& items)
{
    (void)ids;
    (void)items;
}

int CRegList::RepairStatusFile(const QString& folder)
{
    (void)folder;
    return 1;
}

int CRegList::SelectItemWithId(int item, int selectionFlags, const QString& id)
{
    (void)item;
    (void)selectionFlags;
    (void)id;
    return 0;
}

bool CRegList::IsShowingFolder(const QString& folder) const
{
    (void)folder;
    return false;
}

void CRegList::ShowNewestItemOfFolder(const QString& folder)
{
    (void)folder;
}

void CRegList::RedisplayListAndView()
{
}

void CRegList::OnMessageTextReplaced(const QString& oldText, const QString& newText, int item)
{
    (void)oldText;
    (void)newText;
    (void)item;
}
