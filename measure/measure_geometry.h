// Formulas of the measurements: pure functions of their arguments. Points are window (client)
// pixels as clicked unless said otherwise; angles are in degrees.
#pragma once

#include <QList>
#include <QPoint>

#include <optional>
#include <string_view>

class CMeasureItem;

// Vertical distance in pixels between two label lines for a label font of fontSize pixels.
int LabelLineStep(int fontSize);

// Length in the unit of one window pixel, before the factor 10 and the divisor: the unit's base
// length ("mm", "cm", "mil", "inch"; anything else counts as "mm") divided by zoom, times the
// factor of the picture size as loaded (the camera's five sizes, anything else its own factor).
double UnitScale(std::u16string_view unit, double zoom, int imageWidth, int imageHeight);

// The divisor of every length: the calibration factor when there is one (non-zero) and the tool
// is not calibrating, otherwise the magnification.
double MeasureDivisor(double calibrationFactor, bool calibrating, double magnification);

// L(s) = s * unitScale * 10 / divisor: a window distance s (pixels) in the unit.
double MeasuredLength(double s, double unitScale, double divisor);

// The square root of the integer sum of the squared coordinate differences.
double PixelDistance(QPoint a, QPoint b);

// The angle between the line (x1, y1)-(x2, y2) and the line (x3, y3)-(x4, y4), measured at their
// intersection between the end points farther from it, 0..180. Parallel lines give 180 when they
// run in opposite directions as the design states, else 0. An arm of length zero gives NaN; a
// cosine a rounding step outside [-1, 1] is clamped.
double LineAngle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// The counter-clockwise sweep on the screen from the first point to the last about the centre,
// in (0, 360].
double ArcSweep(int x1, int y1, int cx, int cy, int x3, int y3);

// The circle through three points, as the arc tool computes it.
struct ArcCircle {
    QPoint centre;  // truncated centre
    double radius;  // truncated radius (an integer), from the unrounded centre
    int turning;    // 1 when the points run clockwise on the screen, else 0
};
// Nothing when the points are collinear (or two coincide), or the centre lies beyond
// kFarthestCentre.
std::optional<ArcCircle> CircleThroughThree(QPoint p1, QPoint p2, QPoint p3);

// Centres farther out than this (pixels) are refused: they only come from nearly collinear
// clicks and would not fit the integer points of the record.
inline constexpr double kFarthestCentre = 1 << 29;

// The centre of the three-point circle tool, rounded as that tool rounds it. Nothing where its
// formulas have no answer: collinear points, and P3.y = P1.y while neither P2 nor P3 shares
// P1's x; or a centre beyond kFarthestCentre.
std::optional<QPoint> ThreePointCentre(QPoint p1, QPoint p2, QPoint p3);

// The foot of the perpendicular from p3 onto the line through p1 and p2 (truncated).
QPoint PerpendicularFoot(QPoint p1, QPoint p2, QPoint p3);

// The midpoint of a diameter, halves of the integer sums truncated toward zero.
QPoint DiameterCentre(QPoint d1, QPoint d2);

// The number of integer points of the polygon through all of the item's points (picture
// coordinates) by the even-odd rule: points on top and left edges inside, on bottom and right
// edges outside. The square (0,0), (10,0), (10,10), (0,10) counts 100.
double PolygonPixelArea(const CMeasureItem& item);
double PolygonPixelArea(const QList<QPoint>& points);
