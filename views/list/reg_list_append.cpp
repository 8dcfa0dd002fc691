#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

bool CRegList::AppendItems(const MessageListRecord* records, int n, int* appended)
{
    (void)records;
    (void)n;
    (void)appended;
    return false;
}

void CRegList::AppendStoredMessage(const QString& folder, const QString& statusText, const QString& indexText, int replacedItem, const QString& replacedId, const QString& replacedFolder, int knownItem)
{
    (void)folder;
    (void)statusText;
    (void)indexText;
    (void)replacedItem;
    (void)replacedId;
    (void)replacedFolder;
    (void)knownItem;
}

void CRegList::UpdateUnreadCountDisplay(bool alsoTree)
{
    (void)alsoTree;
}

void CRegList::UpdatePositionDisplay()
{
}

void CRegList::UpdateTreeUnreadMark(const QString& folder)
{
    (void)folder;
}

void CRegList::StoreInListCache()
{
}

void CRegList::ClearListCache(bool setRefresh)
{
    (void)setRefresh;
}
