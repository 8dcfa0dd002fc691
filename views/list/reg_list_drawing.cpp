#include "views/list/reg_list.h"
// Least bodies: filled in by the list's own work.

void CRegList::DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int row) const
{
    (void)painter;
    (void)option;
    (void)row;
}

int CRegList::GetItemIcon(int item) const
{
    (void)item;
    return 0;
}

int CRegList::GetRemoteItemIcon(int item, bool attachmentIcons) const
{
    (void)item;
    (void)attachmentIcons;
    return 0;
}

int CRegList::GetThreadPropertyIcon(int item) const
{
    (void)item;
    return -1;
}

int CRegList::GetThreadHeadIcon(int item) const
{
    (void)item;
    return -1;
}

void CRegList::GetCellTexts(int item, QString* subject, QString* sender, QString* date, QString* size, QString* treeLines, int row) const
{
    (void)item;
    (void)subject;
    (void)sender;
    (void)date;
    (void)size;
    (void)treeLines;
    (void)row;
}

void CRegList::DrawCellText(QPainter* painter, const QString& text, const QRect& cell, bool rightAligned) const
{
    (void)painter;
    (void)text;
    (void)cell;
    (void)rightAligned;
}

QColor CRegList::GetTextColour(int item, bool highlighted) const
{
    (void)item;
    (void)highlighted;
    return {};
}

QColor CRegList::GetBackColour(int item, bool highlighted) const
{
    (void)item;
    (void)highlighted;
    return {};
}
