#pragma once
// Scaling between tenths of a millimetre, points and device units, font records compared and
// sized, and the geometry of arrows and rectangles that the drawing helpers use.

#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <array>
#include <utility>

struct LogFontRecord;

// A zoom ratio: high byte the numerator, low byte the denominator; 0 means none. Callers pass
// nonzero bytes only, and a nonzero resolution. Every division cuts towards zero.
int ScaleTenthMmToDevice(int resolution, int tenthsMm, quint16 ratio = 0);
int ScaleDeviceToTenthMm(int resolution, int deviceUnits, quint16 ratio = 0);
// ScaleDeviceToTenthMm, then stepped by one (at most ten times) while the forward conversion
// misses the device value.
int ScaleDeviceToTenthMmExact(int resolution, int deviceUnits, quint16 ratio = 0);
int ScalePointsToDevice(int resolution, int points, quint16 ratio = 0);
int ScaleDeviceToPoints(int resolution, int deviceUnits, quint16 ratio = 0);

// A stored font size of 101 or more (in absolute value) is in hundredths of a point and gives
// value / 100; a smaller one is in points and gives minus its device size at the resolution.
int FontHeightFromSetting(int value, int resolution);
constexpr int kHundredthsOfPointFrom = 101;

// Same face (case ignored), height and width; full mode also compares escapement, orientation,
// weight and every flag byte, loose mode only weight and italic.
bool IsSameFont(const LogFontRecord& font1, const LogFontRecord& font2, bool loose);

// The point rotated about the centre by degrees (y downwards, as on a screen).
QPoint RotatePoint(QPoint centre, QPoint point, double degrees);
// The ends of the two head strokes of an arrow from start to tip.
std::pair<QPoint, QPoint> ArrowHeadPoints(QPoint start, QPoint tip);
constexpr int kArrowHeadSide = 3;
constexpr int kArrowHeadLength = 5;

// Edges swapped so that left <= right and top <= bottom.
QRect NormalizeRect(const QRect& rect);

// The program's sixteen custom colours (0x00BBGGRR) of the colour dialog, kept in the second
// data file; white until loaded.
extern std::array<quint32, 16> CustomColors;
constexpr quint32 kInitialCustomColor = 0x00FFFFFF;
