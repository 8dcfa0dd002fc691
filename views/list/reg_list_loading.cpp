#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

int CRegList::ReadFolderItems(const QString& folder, MessageListRecord* target, int capacity)
{
    (void)folder;
    (void)target;
    (void)capacity;
    return 0;
}

int CRegList::ParseFolderTexts(QStringView indexText, QStringView statusText, MessageListRecord* target, int capacity)
{
    (void)indexText;
    (void)statusText;
    (void)target;
    (void)capacity;
    return 0;
}

int CRegList::ReadFolderItemsQuick(const QString& folder, MessageListRecord* target, int* count, int capacity)
{
    (void)folder;
    (void)target;
    (void)count;
    (void)capacity;
    return 0;
}

int CRegList::ParseQuickTexts(QStringView indexText, QStringView statusText, MessageListRecord* target, int capacity)
{
    (void)indexText;
    (void)statusText;
    (void)target;
    (void)capacity;
    return 0;
}
