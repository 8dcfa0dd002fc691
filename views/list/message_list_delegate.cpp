#include "views/list/message_list_delegate.h"

#include "views/list/reg_list.h"

#include <QFontMetrics>

MessageListDelegate::MessageListDelegate(CRegList* list) : QStyledItemDelegate(list), list_(list) {}

QSize MessageListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    (void)option;
    (void)index;
    // A row holds a 16-pixel icon or one line of the list font, whichever is taller, and a pixel
    // above and below.
    const int textHeight = QFontMetrics(list_->font()).height();
    return {0, std::max(16, textHeight) + 2};
}
