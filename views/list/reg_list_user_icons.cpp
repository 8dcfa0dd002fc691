#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

int CRegList::LoadUserListIcons()
{
    return 27;
}

QString CRegList::FindLongestCellText(int kind) const
{
    (void)kind;
    return {};
}

void CRegList::AutoSizeColumn(int column)
{
    (void)column;
}
