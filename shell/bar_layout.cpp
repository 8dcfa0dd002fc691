/*
 * Works out bar sizes from the settings and converts a floating tab bar's place to and from its
 * stored text.
 */
#include "shell/bar_layout.h"

#include "foundation/mailer_settings.h"
#include "platform/system_metrics.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

LargeButtonLayout LargeButtonSizes()
{
    const int width = LargeButtonWidthPix;
    const QSize image(16, 15);
    if (AddImageOnLarge && !AddTextOnLarge)
        return {QSize(width, FlatToolbar ? 22 : 24), image, FlatToolbar ? 31 : 32};
    if (!AddImageOnLarge && AddTextOnLarge)
        return {QSize(width, 24), QSize(1, 1), FlatToolbar ? 24 : 30};
    // Both on, or both off (read as both on).
    return {QSize(width, 38), image, FlatToolbar ? 38 : 42};
}

int TabBarButtonCount(int clientWidth, bool shortBar)
{
    // Whole buttons only: 100 pixels give 4, and 10 pixels give 0, raised to 1.
    const int pixels = shortBar ? TabBarShortWidthPix : clientWidth;
    return std::max(1, pixels / kTabBarButtonPixels);
}

QString TabBarPositionText(const QRect& window)
{
    using namespace platform;
    const int edgeX = GetSystemMetrics(SM_CXEDGE);
    // With an edge of 2 and a small caption of 20, a window at 100,200 is stored as 98,178.
    const int top = GetSystemMetrics(SM_CYSMCAPTION) + GetSystemMetrics(SM_CYEDGE);
    return u"%1,%2,%3,%4"_s.arg(window.x() - edgeX).arg(window.y() - top).arg(window.width()).arg(window.height());
}

std::optional<QPoint> TabBarFloatingCorner(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() < 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Width and height must parse too, although only the corner is returned; fields after the
    // fourth are ignored.
    return QPoint(numbers[0], numbers[1]);
}
