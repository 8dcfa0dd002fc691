#pragma once
// The row height of the message list: one line of the list font, as the owner-drawn list sizes
// its rows. The rows themselves are painted whole by CRegList::DrawItem (from drawRow), not cell
// by cell.

#include <QStyledItemDelegate>

class CRegList;
class QFontMetrics;

class MessageListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MessageListDelegate(CRegList* list);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CRegList* list_;
};

// A cell text cut to the width: when it is wider, characters come off its end until the rest
// followed by "..." fits, and that is the text. True when the text could be measured.
bool FitTextWithEllipsis(const QFontMetrics& metrics, QString* text, int width);
