#pragma once
// The texts of the status bar's caret-position panes: the line (at least five digits) and the
// column split over two three-digit panes, so that the panes keep their width for long rows.

#include <QString>

#include <cstdint>

struct PositionPaneTexts {
    QString line;
    QString columnHigh;
    QString columnLow;
};

// line and column count from 0; the panes show them from 1. Up to three column digits the high
// pane holds them and the low pane a blank; from four digits the low pane holds the last three
// and the high pane the (up to three) digits before them, zero-filled.
PositionPaneTexts FormatPositionPanes(std::uint32_t line, std::uint32_t column);
