// The label texts of each kind of measurement, from the clicked window points, the unit scale M
// (UnitScale), the divisor N (MeasureDivisor), the decimals (2..5) and the unit text. Numbers are
// written in the C locale whatever the desktop's; the degree sign is U+00B0.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Kind 1, line P1-P2: "L:<length><unit>".
QString LineLabel(QPoint p1, QPoint p2, double M, double N, int decimals, QStringView unit);

// Kind 2, one segment of a continuous line: "<length>" without unit.
QString SegmentLabel(QPoint from, QPoint to, double M, double N, int decimals);
// Kind 2, the total line drawn under the last segment: "T:<sum><unit>", the sum of the segment
// labels read back as numbers (so of the rounded values); empty when the sum is 0.
QString ChainTotalLabel(const QStringList& segmentLabels, int decimals, QStringView unit);

// Kind 3, the distance from P3 to the line P1-P2, measured to the truncated foot
// (PerpendicularFoot): "L:<length><unit>".
QString PointToLineLabel(QPoint p1, QPoint p2, QPoint p3, double M, double N, int decimals,
                         QStringView unit);

// Kind 4, circle about O through R: "R:<radius><unit>", "A:<area><unit>2",
// "G:<circumference><unit>".
QStringList RadiusCircleLabels(QPoint o, QPoint r, double M, double N, int decimals,
                               QStringView unit);
// Kind 5, circle with the diameter D1-D2: the same three lines.
QStringList DiameterCircleLabels(QPoint d1, QPoint d2, double M, double N, int decimals,
                                 QStringView unit);

// A circle measurement that needs a computed centre: the centre (window point) and the texts.
struct CentredLabels {
    QPoint centre;
    QStringList labels;
};
// Kind 6, circle through P1, P2, P3 (ThreePointCentre): the radius, area and circumference
// lines; nothing where no centre can be computed (the click that would finish is refused).
std::optional<CentredLabels> ThreePointCircleLabels(QPoint p1, QPoint p2, QPoint p3, double M,
                                                    double N, int decimals, QStringView unit);
// Kind 7, arc from P1 through P2 to P3 (CircleThroughThree): "R:<radius><unit>",
// "Angle:<sweep>°", "Arc:<length in window pixels>"; nothing for collinear points.
std::optional<CentredLabels> ArcLabels(QPoint p1, QPoint p2, QPoint p3, double M, double N,
                                       int decimals, QStringView unit);

// Kind 8, polygon through picturePoints (all points of the item, picture pixels), shown at
// zoom: "A:<area><unit>2". The pixel count is taken to window pixels (times zoom squared) before
// M, which is per window pixel, so the area does not depend on the zoom it was drawn at.
QString PolygonLabel(const QList<QPoint>& picturePoints, double zoom, double M, double N,
                     int decimals, QStringView unit);

// Kind 9, the angle at V between V-P1 and V-P3: "<degrees>°" with 2 decimals.
QString ThreePointAngleLabel(QPoint p1, QPoint v, QPoint p3);
// Kind 10, the angle between the lines P1-P2 and P3-P4: "<degrees>°" with 2 decimals.
QString FourPointAngleLabel(QPoint p1, QPoint p2, QPoint p3, QPoint p4);
