#pragma once
// The row height of the message list: one line of the list font, as the owner-drawn list sizes
// its rows. The rows themselves are painted whole by CRegList::DrawItem (from drawRow), not cell
// by cell.

#include <QStyledItemDelegate>

class CRegList;

class MessageListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MessageListDelegate(CRegList* list);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CRegList* list_;
};
