#pragma once
// The sort arrow on a list header's column: the header shows which column a list is sorted by
// and in which direction.

class QHeaderView;

// Sort-arrow directions.
inline constexpr int kSortArrowNone = 0;
inline constexpr int kSortArrowAscending = 1;
inline constexpr int kSortArrowDescending = 2;

// Shows the arrow of the direction on the column; kSortArrowNone takes the column's arrow away.
// A header shows one arrow at a time: an arrow put on a column leaves the one before.
void SetHeaderSortArrow(QHeaderView* header, int column, int direction);
// The arrow the column shows now.
int HeaderSortArrow(const QHeaderView* header, int column);
