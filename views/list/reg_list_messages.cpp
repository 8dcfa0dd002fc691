#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

int CRegList::ReadNextSelectedMessage(int startRow, QString* text, bool undoDotStuffing, int* item, bool cleanLoneCr)
{
    (void)startRow;
    (void)text;
    (void)undoDotStuffing;
    (void)item;
    (void)cleanLoneCr;
    return -1;
}

void CRegList::ReadRowMessage(QString* text, int row, bool undoDotStuffing)
{
    (void)text;
    (void)row;
    (void)undoDotStuffing;
}

void CRegList::ReadSelectionText(QString* text, bool undoDotStuffing)
{
    (void)text;
    (void)undoDotStuffing;
}
