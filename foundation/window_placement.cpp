/*
 * Converts a window placement to ten comma-separated numbers and back, keeps that text in an ini
 * profile, and works out how an area is split in two. Saving formats and writes; loading reads and
 * parses, so the field order must be the same in both directions. The splitting functions keep no
 * state.
 */
#include "foundation/window_placement.h"

#include "platform/profile.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t SettingsSection[] = u"Settings";
constexpr char16_t WindowPosKey[] = u"WindowPos";
}  // namespace

bool ParseWindowPlacement(WindowPlacement& placement, QStringView text)
{
    // The C library's scan, as the text was always read: blanks before a number are allowed,
    // anything after the tenth is ignored.
    const QByteArray bytes = text.toLatin1();
    // The scan may fill some fields before it stops, so it writes to a local record; "1,2,3" gives
    // 3 fields and leaves the caller's placement alone.
    WindowPlacement read;
    const int fields
        = std::sscanf(bytes.constData(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &read.flags, &read.showCommand, &read.minX,
                      &read.minY, &read.maxX, &read.maxY, &read.left, &read.top, &read.right, &read.bottom);
    if (fields != WindowPlacement::kFieldCount)
        return false;
    read.length = WindowPlacement::kLength;
    placement = read;
    return true;
}

QString FormatWindowPlacement(const WindowPlacement& p)
{
    // Each arg call replaces the lowest-numbered marker left, so the order of the calls is the
    // order of the fields.
    return u"%1,%2,%3,%4,%5,%6,%7,%8,%9,%10"_s.arg(p.flags)
        .arg(p.showCommand)
        .arg(p.minX)
        .arg(p.minY)
        .arg(p.maxX)
        .arg(p.maxY)
        .arg(p.left)
        .arg(p.top)
        .arg(p.right)
        .arg(p.bottom);
}

bool SaveWindowPlacement(const WindowPlacement& placement, const QString& profilePath)
{
    return platform::WritePrivateProfileString(SettingsSection, WindowPosKey, FormatWindowPlacement(placement),
                                               profilePath);
}

bool LoadWindowPlacement(WindowPlacement& placement, const QString& profilePath)
{
    // A missing key reads as empty text, which the parser refuses, so the caller's defaults
    // survive.
    const QString text = platform::GetPrivateProfileString(SettingsSection, WindowPosKey, u"", profilePath);
    return ParseWindowPlacement(placement, text);
}

// The product is taken in 64 bits so that it cannot overflow. 30 percent of 1000 gives 300; 95
// percent of 100 leaves only 5, so the result is 50. An extent under 20 is always halved.
int ArrangementShare(int extent, int percent)
{
    constexpr int kLeastSide = 10;
    const int share = int(qint64(extent) * percent / 100);
    return share < kLeastSide || share > extent - kLeastSide ? extent / 2 : share;
}

// The rest is what the share leaves, so the two parts meet without gap or overlap: a width of 101
// at 50 percent splits into 50 and 51.
QRect ArrangementPart(const QRect& area, bool vertical, int percent, bool sharePart)
{
    if (vertical) {
        const int share = ArrangementShare(area.height(), percent);
        return sharePart ? QRect(area.left(), area.top(), area.width(), share)
                         : QRect(area.left(), area.top() + share, area.width(), area.height() - share);
    }
    const int share = ArrangementShare(area.width(), percent);
    return sharePart ? QRect(area.left(), area.top(), share, area.height())
                     : QRect(area.left() + share, area.top(), area.width() - share, area.height());
}
