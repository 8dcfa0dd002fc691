#include "addressbook/header_sort_arrow_widgets.h"

#include <QHeaderView>

void SetHeaderSortArrow(QHeaderView* header, int column, int direction)
{
    if (header == nullptr || column < 0)
        return;
    if (direction != kSortArrowAscending && direction != kSortArrowDescending) {
        if (header->sortIndicatorSection() == column)
            header->setSortIndicatorShown(false);
        return;
    }
    // The indicator's own signal must not sort anything: the list sorts itself, then shows it.
    const bool blocked = header->blockSignals(true);
    header->setSortIndicator(column, direction == kSortArrowAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header->blockSignals(blocked);
    header->setSortIndicatorShown(true);
}
