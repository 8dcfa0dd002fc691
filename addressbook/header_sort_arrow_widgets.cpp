#include "addressbook/header_sort_arrow_widgets.h"

#include <QHeaderView>

namespace {

// Qt's header draws an ascending order as a downward arrow; the arrow here points the way the
// values grow down the list, up for ascending, as the text marker " △" does.
constexpr Qt::SortOrder kUpArrow = Qt::DescendingOrder;
constexpr Qt::SortOrder kDownArrow = Qt::AscendingOrder;

}  // namespace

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
    header->setSortIndicator(column, direction == kSortArrowAscending ? kUpArrow : kDownArrow);
    header->blockSignals(blocked);
    header->setSortIndicatorShown(true);
}

int HeaderSortArrow(const QHeaderView* header, int column)
{
    if (header == nullptr || !header->isSortIndicatorShown() || header->sortIndicatorSection() != column)
        return kSortArrowNone;
    return header->sortIndicatorOrder() == kUpArrow ? kSortArrowAscending : kSortArrowDescending;
}
