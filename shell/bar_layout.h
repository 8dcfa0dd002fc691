#pragma once
// The sizes and places of the frame's bars: large tool-bar buttons, the length of a movable tab
// bar in 24-pixel buttons, and the stored position of a floating tab bar.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// One length unit of the tab bar.
inline constexpr int kTabBarButtonPixels = 24;

struct LargeButtonLayout {
    QSize button;
    QSize image;
    int barHeight = 0;
};

// The large-button sizes that LargeButtonWidthPix, AddImageOnLarge, AddTextOnLarge and
// FlatToolbar choose.
LargeButtonLayout LargeButtonSizes();

// The tab bar's length in buttons: the client width on a row of its own, TabBarShortWidthPix when
// it floats or shares the mail bar's row; at least 1.
int TabBarButtonCount(int clientWidth, bool shortBar);

// "%d,%d,%d,%d" of a floating tab bar's window rectangle, moved out by the frame's edge and small
// caption so that it names the floating frame's corner, then width and height.
QString TabBarPositionText(const QRect& window);
// The floating frame's corner a stored text names; none unless it holds four numbers.
std::optional<QPoint> TabBarFloatingCorner(const QString& text);
