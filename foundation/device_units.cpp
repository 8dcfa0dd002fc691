/*
 * Converts lengths between device units, tenths of a millimetre and points, and adds font
 * comparison and small geometry helpers. The scaling functions share one integer
 * multiply-and-divide step and an optional zoom ratio packed into 16 bits. Results are cut, not
 * rounded, so a round trip can lose a unit; one variant searches for the value that converts back
 * exactly. Rotation and arrow heads work in floating point instead.
 */
#include "foundation/device_units.h"

#include "foundation/program_data_file.h"

#include <cmath>

// The lambda gives all 16 entries the same start value; a braced list would zero those it left
// out.
std::array<quint32, 16> CustomColors = [] {
    std::array<quint32, 16> colors;
    colors.fill(kInitialCustomColor);
    return colors;
}();

namespace {

constexpr int TenthMmPerInch = 254;
constexpr int PointsPerInch = 72;
constexpr int MaxExactSteps = 10;
constexpr double Pi = 3.14159;
constexpr int HundredthsPerPoint = 100;

// The high byte is the numerator and the low byte the denominator: 0x0302 enlarges 100 to 150. A
// ratio of 0 means no zoom; any other needs both bytes nonzero, as each is a divisor in one
// direction.
int numerator(quint16 ratio)
{
    return ratio >> 8;
}

int denominator(quint16 ratio)
{
    return ratio & 0xFF;
}

// The product is formed in 64 bits so that it cannot overflow before the division, which cuts
// toward zero.
int mulDivCut(qint64 value, qint64 multiplier, qint64 divisor)
{
    return int(value * multiplier / divisor);
}

int zoomIn(int value, quint16 ratio)
{
    return ratio ? mulDivCut(value, numerator(ratio), denominator(ratio)) : value;
}

int zoomOut(int value, quint16 ratio)
{
    return ratio ? mulDivCut(value, denominator(ratio), numerator(ratio)) : value;
}

}  // namespace

int ScaleTenthMmToDevice(int resolution, int tenthsMm, quint16 ratio)
{
    return zoomIn(mulDivCut(resolution, tenthsMm, TenthMmPerInch), ratio);
}

int ScaleDeviceToTenthMm(int resolution, int deviceUnits, quint16 ratio)
{
    return mulDivCut(zoomOut(deviceUnits, ratio), TenthMmPerInch, resolution);
}

// Corrects the cut by converting back and stepping by one. At resolution 600 with ratio 0, 236
// units first give 99, which converts back to 233, so 100 is tried and gives 236.
int ScaleDeviceToTenthMmExact(int resolution, int deviceUnits, quint16 ratio)
{
    int tenths = ScaleDeviceToTenthMm(resolution, deviceUnits, ratio);
    // Some device values have no exact counterpart, and the steps then swing between two
    // neighbours; the limit ends that.
    for (int step = 0; step < MaxExactSteps; ++step) {
        const int back = ScaleTenthMmToDevice(resolution, tenths, ratio);
        if (back == deviceUnits)
            break;
        tenths += back < deviceUnits ? 1 : -1;
    }
    return tenths;
}

int ScalePointsToDevice(int resolution, int points, quint16 ratio)
{
    return zoomIn(mulDivCut(resolution, points, PointsPerInch), ratio);
}

int ScaleDeviceToPoints(int resolution, int deviceUnits, quint16 ratio)
{
    return zoomOut(mulDivCut(deviceUnits, PointsPerInch, resolution), ratio);
}

int FontHeightFromSetting(int value, int resolution)
{
    // Large values are only divided by 100, keeping their sign and ignoring the resolution.
    // Smaller ones are points: 10 at resolution 96 gives -13.
    if (std::abs(value) >= kHundredthsOfPointFrom)
        return value / HundredthsPerPoint;
    return -ScalePointsToDevice(resolution, value);
}

bool IsSameFont(const LogFontRecord& a, const LogFontRecord& b, bool loose)
{
    if (a.FaceName().compare(b.FaceName(), Qt::CaseInsensitive) != 0 || a.height != b.height || a.width != b.width)
        return false;
    if (loose)
        return a.weight == b.weight && a.italic == b.italic;
    return a.escapement == b.escapement && a.orientation == b.orientation && a.weight == b.weight
           && a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet
           && a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision && a.quality == b.quality
           && a.pitchAndFamily == b.pitchAndFamily;
}

namespace {
// The offset (dx, dy) from the centre rotated, rounded only at the end.
QPoint rotatedAbout(QPoint centre, double dx, double dy, double degrees)
{
    const double radians = degrees * Pi / 180.0;
    const double x = dx * std::cos(radians) - dy * std::sin(radians);
    const double y = dx * std::sin(radians) + dy * std::cos(radians);
    return {centre.x() + int(std::lround(x)), centre.y() + int(std::lround(y))};
}
}  // namespace

QPoint RotatePoint(QPoint centre, QPoint point, double degrees)
{
    return rotatedAbout(centre, point.x() - centre.x(), point.y() - centre.y(), degrees);
}

std::pair<QPoint, QPoint> ArrowHeadPoints(QPoint start, QPoint tip)
{
    // Equal points also end here, so the length divided by below is never zero.
    if (start.y() == tip.y()) {
        const int back = tip.x() > start.x() ? -kArrowHeadSide : kArrowHeadSide;
        return {{tip.x() + back, tip.y() - kArrowHeadSide}, {tip.x() + back, tip.y() + kArrowHeadSide}};
    }
    if (start.x() == tip.x()) {
        const int back = tip.y() > start.y() ? -kArrowHeadSide : kArrowHeadSide;
        return {{tip.x() - kArrowHeadSide, tip.y() + back}, {tip.x() + kArrowHeadSide, tip.y() + back}};
    }
    const double dx = start.x() - tip.x();
    const double dy = start.y() - tip.y();
    const double length = std::hypot(dx, dy);
    // The vector from the tip back toward the start, cut to the head's length, is turned 45
    // degrees either way.
    const double backX = dx * kArrowHeadLength / length;
    const double backY = dy * kArrowHeadLength / length;
    return {rotatedAbout(tip, backX, backY, 45), rotatedAbout(tip, backX, backY, -45)};
}

QRect NormalizeRect(const QRect& rect)
{
    QRect normal;
    // QRect's right and bottom are inclusive, so the corners are ordered as they stand.
    normal.setCoords(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom()),
                     std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom()));
    return normal;
}
