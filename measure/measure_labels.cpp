/*
 * Builds each measurement kind's label texts from window points. Lengths go through MeasuredLength
 * with the caller's M and N, circle kinds share one radius/area/circumference builder, and the arc
 * and three-point circle also return the centre they computed. Every number passes through
 * FormatFixed, so it is written in the C locale; chain totals read labels back with LeadingNumber.
 */
#include "measure/measure_labels.h"

#include "measure/measure_geometry.h"
#include "measure/number_text.h"

#include <charconv>

namespace {

const QChar kDegree(0x00B0);

QString Text(const char* prefix, double value, int decimals, QStringView unit,
             const char* suffix = "")
{
    QString text = QLatin1String(prefix) + FormatFixed(value, decimals);
    text.append(unit);
    text.append(QLatin1String(suffix));
    return text;
}

// The radius, area and circumference lines of a circle of radius r window pixels; the area and
// circumference constants are those of the design (single-precision pi).
QStringList CircleTexts(double r, double M, double N, int decimals, QStringView unit)
{
    // The area and circumference lines use the same M, N and factor 10 as MeasuredLength, folded
    // into their constants.
    return {Text("R:", MeasuredLength(r, M, N), decimals, unit),
            Text("A:", M * M * r * r * 314.1592741012573 / (N * N), decimals, unit, "2"),
            Text("G:", r * M * 62.831854820251465 / N, decimals, unit)};
}

QString AngleText(double degrees)
{
    return FormatFixed(degrees, 2) + kDegree;
}

// A label read back as a number, as the C runtime's atof reads it.
double LabelValue(const QString& label)
{
    return LeadingNumber(label);
}

} // namespace

QString LineLabel(QPoint p1, QPoint p2, double M, double N, int decimals, QStringView unit)
{
    return Text("L:", MeasuredLength(PixelDistance(p1, p2), M, N), decimals, unit);
}

QString SegmentLabel(QPoint from, QPoint to, double M, double N, int decimals)
{
    return FormatFixed(MeasuredLength(PixelDistance(from, to), M, N), decimals);
}

QString ChainTotalLabel(const QStringList& segmentLabels, int decimals, QStringView unit)
{
    double sum = 0.0;
    for (const QString& label : segmentLabels)
        sum += LabelValue(label);
    if (sum == 0.0)
        return QString();
    return Text("T:", sum, decimals, unit);
}

QString PointToLineLabel(QPoint p1, QPoint p2, QPoint p3, double M, double N, int decimals,
                         QStringView unit)
{
    const QPoint foot = PerpendicularFoot(p1, p2, p3);
    return Text("L:", MeasuredLength(PixelDistance(p3, foot), M, N), decimals, unit);
}

QStringList RadiusCircleLabels(QPoint o, QPoint r, double M, double N, int decimals,
                               QStringView unit)
{
    return CircleTexts(PixelDistance(o, r), M, N, decimals, unit);
}

QStringList DiameterCircleLabels(QPoint d1, QPoint d2, double M, double N, int decimals,
                                 QStringView unit)
{
    const double d = PixelDistance(d1, d2);
    // These are CircleTexts's formulas for radius d/2: 5 is 10/2, and the area and circumference
    // constants are a quarter and a half of CircleTexts's.
    return {Text("R:", d * M * 5 / N, decimals, unit),
            Text("A:", M * M * d * d * 78.53981852531433 / (N * N), decimals, unit, "2"),
            Text("G:", d * M * 31.415927410125732 / N, decimals, unit)};
}

std::optional<CentredLabels> ThreePointCircleLabels(QPoint p1, QPoint p2, QPoint p3, double M,
                                                    double N, int decimals, QStringView unit)
{
    const std::optional<QPoint> centre = ThreePointCentre(p1, p2, p3);
    if (!centre)
        return std::nullopt;
    // The radius runs from the rounded centre to P1.
    return CentredLabels{*centre, CircleTexts(PixelDistance(*centre, p1), M, N, decimals, unit)};
}

std::optional<CentredLabels> ArcLabels(QPoint p1, QPoint p2, QPoint p3, double M, double N,
                                       int decimals, QStringView unit)
{
    const std::optional<ArcCircle> circle = CircleThroughThree(p1, p2, p3);
    if (!circle)
        return std::nullopt;
    const double r = circle->radius;
    double sweep = ArcSweep(p1.x(), p1.y(), circle->centre.x(), circle->centre.y(), p3.x(), p3.y());
    // When turning is 0 the points run the other way, so the sweep is replaced by its complement.
    if (circle->turning == 0)
        sweep = 360.0 - sweep;
    return CentredLabels{circle->centre,
                         {Text("R:", MeasuredLength(r, M, N), decimals, unit),
                          QStringLiteral("Angle:") + AngleText(sweep),
                          QStringLiteral("Arc:") +
                              FormatFixed(sweep * r * 6.283 * 0.002777777777777778, decimals)}};
}

QString PolygonLabel(const QList<QPoint>& picturePoints, double zoom, double M, double N,
                     int decimals, QStringView unit)
{
    const double windowPixels = PolygonPixelArea(picturePoints) * zoom * zoom;
    // The 100 is the square of MeasuredLength's factor 10.
    return Text("A:", windowPixels * M * M * 100 / (N * N), decimals, unit, "2");
}

QString ThreePointAngleLabel(QPoint p1, QPoint v, QPoint p3)
{
    // Passing V as the start of both lines makes the intersection V, so each arm ends at P1 or P3,
    // the points farther from it.
    return AngleText(LineAngle(v.x(), v.y(), p1.x(), p1.y(), v.x(), v.y(), p3.x(), p3.y()));
}

QString FourPointAngleLabel(QPoint p1, QPoint p2, QPoint p3, QPoint p4)
{
    return AngleText(
        LineAngle(p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y(), p4.x(), p4.y()));
}
