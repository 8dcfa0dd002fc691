#pragma once
// A window's saved placement and its text form "flags,show,minX,minY,maxX,maxY,left,top,right,bottom"
// (the first two unsigned), as the settings keep the frame's and the child windows' positions.

#include <QRect>
#include <QString>
#include <QStringView>
#include <QtGlobal>

struct WindowPlacement {
    static constexpr quint32 kLength = 44;
    static constexpr int kFieldCount = 10;

    quint32 length = 0;
    quint32 flags = 0;
    quint32 showCommand = 0;
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const WindowPlacement&) const = default;
};

// True, with the record filled and its length set, when the text holds exactly the ten numbers;
// otherwise the record stays as it was.
bool ParseWindowPlacement(WindowPlacement& placement, QStringView text);
QString FormatWindowPlacement(const WindowPlacement& placement);

// [Settings] WindowPos of the ini profile at profilePath.
bool SaveWindowPlacement(const WindowPlacement& placement, const QString& profilePath);
bool LoadWindowPlacement(WindowPlacement& placement, const QString& profilePath);

// The main window's share of an extent when it is tiled beside the composers: percent of the
// extent, or half of it when that leaves under 10 pixels on either side.
int ArrangementShare(int extent, int percent);
// One part of an area split across its height (vertical) or width at that share: the share at the
// start of the area, or the rest after it.
QRect ArrangementPart(const QRect& area, bool vertical, int percent, bool sharePart);
