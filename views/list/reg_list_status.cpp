#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

void CRegList::BuildStatusText(QString* text, const MessageListRecord* records, int count, bool includeDeleted, bool setFolderFlag)
{
    (void)text;
    (void)records;
    (void)count;
    (void)includeDeleted;
    (void)setFolderFlag;
}

QString CRegList::BuildIndexText(const MessageListRecord& record, qint64 offsetBase, bool explicitOffset, bool skipDeleted)
{
    (void)record;
    (void)offsetBase;
    (void)explicitOffset;
    (void)skipDeleted;
    return {};
}

int CRegList::WriteStatusFile(const QString& folder)
{
    (void)folder;
    return 1;
}

int CRegList::SaveStatusFile(const QString& folder)
{
    (void)folder;
    return 1;
}

int CRegList::FlushBeforeFolderChange(const QString& folder)
{
    (void)folder;
    return 1;
}

int CRegList::WriteStatusFileOf(const QString& folder, const MessageListRecord* records, int count)
{
    (void)folder;
    (void)records;
    (void)count;
    return 1;
}

int CRegList::WriteValidStatusFileOf(const QString& folder, const MessageListRecord* records, int count)
{
    (void)folder;
    (void)records;
    (void)count;
    return 1;
}
