#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

int CRegList::OnCreate()
{
    return 0;
}

void CRegList::InsertListColumn(const QString& text, int column, int width, Qt::Alignment format)
{
    (void)text;
    (void)column;
    (void)width;
    (void)format;
}

void CRegList::ApplyColumnWidths(bool wide)
{
    (void)wide;
}

void CRegList::OnColumnWidthChanged(int column)
{
    (void)column;
}

void CRegList::ApplyListFont()
{
}

int CRegList::IconTableEntry(int entry)
{
    (void)entry;
    return entry;
}

const QImage& CRegList::ListImage(int index) const
{
    (void)index;
    static const QImage none;
    return index >= 0 && index < int(imageList_.size()) ? imageList_[size_t(index)] : none;
}
