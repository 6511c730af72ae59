/*
 * Holds the pure formulas behind the measurements: label spacing, unit scale and divisor, lengths,
 * angles, circle centres from three points, perpendicular feet and the count of integer points
 * inside a polygon. All inputs are integer window or picture points, and products are widened to
 * 64 bits or doubles before they can overflow. Both circle functions share the Collinear and Near
 * checks to refuse collinear points and far centres, and each rounds or truncates its centre the
 * way its own tool does. No state is kept between calls.
 */
#include "measure/measure_geometry.h"

#include "measure/measure_item.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Marks a perpendicular bisector as vertical when the two points share a y; CircleThroughThree
// compares slopes against it to choose its vertical branches.
constexpr double kVerticalSlope = 1000000.0; // stands for the slope of a vertical bisector

bool Collinear(QPoint p1, QPoint p2, QPoint p3)
{
    // A 64-bit cross product of P1P2 and P1P3; it is also zero when two points coincide, e.g.
    // (0,0), (2,2), (5,5) give 2*5 - 5*2 = 0.
    const int64_t cross = int64_t(p2.x() - p1.x()) * (p3.y() - p1.y()) -
                          int64_t(p3.x() - p1.x()) * (p2.y() - p1.y());
    return cross == 0;
}

bool Near(double cx, double cy)
{
    // Refuses NaN or infinite coordinates, which come from near-zero denominators, and anything at
    // or beyond kFarthestCentre, so the later int conversion stays in range.
    return std::isfinite(cx) && std::isfinite(cy) && std::fabs(cx) < kFarthestCentre &&
           std::fabs(cy) < kFarthestCentre;
}

// ceil(num / den) for den > 0.
int64_t CeilDiv(int64_t num, int64_t den)
{
    const int64_t q = num / den;
    // Integer division truncates toward zero, so only a positive quotient with a remainder needs
    // raising: 7/2 gives 3, then 4, while -7/2 gives -3, which is already ceil(-3.5).
    return (num % den != 0 && num > 0) ? q + 1 : q;
}

} // namespace

int LabelLineStep(int fontSize)
{
    struct Step {
        int upTo; // largest font size of the row
        int step;
    };
    static constexpr Step kSteps[] = {
        {13, 12}, {15, 13}, {16, 14}, {19, 16}, {21, 18}, {24, 20}, {27, 22},
        {29, 24}, {32, 26}, {35, 28}, {37, 30}, {48, 36}, {64, 48}, {96, 72},
    };
    // Rows are in ascending upTo, so the first row that fits wins: size 20 passes 13 through 19
    // and returns 18.
    for (const Step& row : kSteps) {
        if (fontSize <= row.upTo)
            return row.step;
    }
    return 12; // 97 and larger
}

double UnitScale(std::u16string_view unit, double zoom, int imageWidth, int imageHeight)
{
    double base = 0.02963; // "mm" and anything unknown
    if (unit == u"mm")
        base = 0.02963;
    else if (unit == u"inch")
        base = 0.0011665354330708663;
    else if (unit == u"mil")
        base = 1.1665354330708662;
    else if (unit == u"cm")
        base = 0.002963;

    double factor = 2.368333;
    // Both sizes must match exactly; any other picture size keeps the default factor.
    if (imageWidth == 2560 && imageHeight == 1920)
        factor = 0.594174;
    else if (imageWidth == 2048 && imageHeight == 1536)
        factor = 0.742565;
    else if (imageWidth == 1600 && imageHeight == 1200)
        factor = 0.949355;
    else if (imageWidth == 1280 && imageHeight == 960)
        factor = 1.190432;
    return base / zoom * factor;
}

double MeasureDivisor(double calibrationFactor, bool calibrating, double magnification)
{
    // An exact zero means no calibration; while calibrating, the magnification is used even when a
    // factor is set.
    return calibrationFactor != 0.0 && !calibrating ? calibrationFactor : magnification;
}

double MeasuredLength(double s, double unitScale, double divisor)
{
    return s * unitScale * 10.0 / divisor;
}

double PixelDistance(QPoint a, QPoint b)
{
    // Differences and squares are taken in 64 bits so large coordinates do not overflow int; (0,0)
    // to (3,4) gives 5.
    const int64_t dx = int64_t(a.x()) - b.x();
    const int64_t dy = int64_t(a.y()) - b.y();
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

double LineAngle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const double dx1 = double(x2) - x1, dy1 = double(y2) - y1;
    const double dx2 = double(x4) - x3, dy2 = double(y4) - y3;
    double ix = 0, iy = 0;
    // Two vertical lines never meet; 180 is returned only when y2 < y1 < y4.
    if (dx1 == 0 && dx2 == 0) {
        return (y2 < y1 && y1 < y4) ? 180.0 : 0.0;
    } else if (dx1 == 0) {
        // Only the first line is vertical: the intersection lies at x = x1 on the second line.
        ix = x1;
        iy = y4 + (double(x1) - x4) * dy2 / dx2;
    } else if (dx2 == 0) {
        ix = x3;
        iy = y2 + (double(x3) - x2) * dy1 / dx1;
    } else {
        // The intersection solves y2 + k1(x - x2) = y4 + k2(x - x4).
        const double k1 = dy1 / dx1, k2 = dy2 / dx2;
        // Equal slopes never meet; only two horizontal lines with x2 < x1 < x4 count as opposite.
        if (k1 == k2)
            return (dy1 == 0 && dy2 == 0 && x2 < x1 && x1 < x4) ? 180.0 : 0.0;
        ix = (k2 * x4 - y4 - k1 * x2 + y2) / (k2 - k1);
        iy = y2 + (ix - x2) * k1;
    }
    auto squared = [ix, iy](double x, double y) { return (x - ix) * (x - ix) + (y - iy) * (y - iy); };
    // Each arm runs from the intersection to the line's end point farther from it, compared by
    // squared distance; on a tie the second point (x2 or x4) is kept.
    double ax = x2, ay = y2;
    if (squared(x2, y2) < squared(x1, y1))
        ax = x1, ay = y1;
    double bx = x4, by = y4;
    if (squared(x4, y4) < squared(x3, y3))
        bx = x3, by = y3;
    const double ux = ax - ix, uy = ay - iy, vx = bx - ix, vy = by - iy;
    const double lengths = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    // Both end points of one line sit on the intersection, so that arm has no direction.
    if (lengths == 0)
        return std::numeric_limits<double>::quiet_NaN();
    const double cosine = std::clamp((ux * vx + uy * vy) / lengths, -1.0, 1.0);
    return std::acos(cosine) * 57.295780490442965;
}

double ArcSweep(int x1, int y1, int cx, int cy, int x3, int y3)
{
    // Screen y grows downward, so cy - y flips it and a positive difference is a counter-clockwise
    // turn on the screen; with P1 right of the centre (t1 = 0) and P3 straight above it (t3 =
    // pi/2), the sweep is 90.
    const double t3 = std::atan2(double(cy) - y3, double(x3) - cx);
    const double t1 = std::atan2(double(cy) - y1, double(x1) - cx);
    double a = t3 - t1;
    // A difference of zero or less gets a full turn added, so equal directions give a full circle
    // rather than 0.
    if (a <= 0)
        a += 6.2831854820251465;
    return a * 57.29577791868204;
}

std::optional<ArcCircle> CircleThroughThree(QPoint p1, QPoint p2, QPoint p3)
{
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y(), x3 = p3.x(), y3 = p3.y();
    if (Collinear(p1, p2, p3))
        return std::nullopt;
    // The slope of the perpendicular bisector of P1P2 is the negative reciprocal of the chord's
    // slope; a horizontal chord has a vertical bisector and takes the sentinel.
    const double m1 = y1 == y2 ? kVerticalSlope : -(x1 - x2) / (y1 - y2);
    const double m2 = y3 == y2 ? kVerticalSlope : -(x3 - x2) / (y3 - y2);
    const double mx1 = (x1 + x2) / 2, my1 = (y1 + y2) / 2;
    const double mx2 = (x2 + x3) / 2, my2 = (y2 + y3) / 2;
    // Parallel bisectors never meet, so there is no centre.
    if (m1 == m2)
        return std::nullopt;
    double cx = 0, cy = 0;
    // A vertical bisector fixes cx at its midpoint's x; cy then comes from the other bisector.
    if (m1 == kVerticalSlope) {
        cx = mx1;
        cy = (cx - mx2) * m2 + my2;
    } else if (m2 == kVerticalSlope) {
        cx = mx2;
        cy = (cx - mx1) * m1 + my1;
    } else {
        // The bisectors y = my + m(x - mx) through both midpoints, set equal and solved for x.
        cx = (m2 * mx2 - m1 * mx1 - (my2 - my1)) / (m2 - m1);
        cy = (cx - mx2) * m2 + my2;
    }
    if (!Near(cx, cy))
        return std::nullopt;
    ArcCircle circle;
    // The radius is taken from the unrounded centre to P1, and only then are both truncated.
    circle.radius = std::trunc(std::sqrt((cx - x1) * (cx - x1) + (cy - y1) * (cy - y1)));
    circle.centre = QPoint(static_cast<int>(std::trunc(cx)), static_cast<int>(std::trunc(cy)));
    const int64_t cross = int64_t(p2.x() - p1.x()) * (p3.y() - p1.y()) -
                          int64_t(p3.x() - p1.x()) * (p2.y() - p1.y());
    // This is the same cross product as Collinear; its sign is what ArcLabels uses to keep the
    // sweep or take its complement.
    circle.turning = cross < 0 ? 1 : 0;
    return circle;
}

std::optional<QPoint> ThreePointCentre(QPoint p1, QPoint p2, QPoint p3)
{
    const int x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y(), x3 = p3.x(), y3 = p3.y();
    if (Collinear(p1, p2, p3))
        return std::nullopt;
    double cx = 0, cy = 0;
    if (x2 == x1) {
        // P1P2 is vertical, so its bisector is horizontal at the midpoint y, halved by integer
        // division (3 and 4 give 3).
        const int cyInt = (y1 + y2) / 2;
        const double k = double(y3 - y1) / (x3 - x1);
        // trunc(v + 0.5) is this tool's rounding: 2.5 gives 3, 2.4 gives 2, and -2.5 gives -2.
        cx = std::trunc(0.5 * (x1 + x3) + k * 0.5 * (y1 + y3) - k * cyInt + 0.5);
        cy = cyInt;
    } else if (x3 == x1) {
        const int cyInt = (y1 + y3) / 2;
        const double k = double(y2 - y1) / (x2 - x1);
        cx = std::trunc(0.5 * (x1 + x2) + k * 0.5 * (y1 + y2) - k * cyInt + 0.5);
        cy = cyInt;
    } else {
        if (y3 == y1)
            return std::nullopt; // the formula divides by the slope of P1P3
        const double k12 = double(y2 - y1) / (x2 - x1);
        const double k13 = double(y3 - y1) / (x3 - x1);
        // The intersection of the bisectors of P1P2 and P1P3, rounded like the branches above; cy
        // then follows from the P1P3 bisector.
        cx = std::trunc((k13 * (k12 * (y2 - y3) + x1 + x2) - k12 * (x1 + x3)) /
                            (2 * (k13 - k12)) +
                        0.5);
        cy = std::trunc(0.5 * (y3 + y1) - (cx - 0.5 * (x1 + x3)) / k13 + 0.5);
    }
    if (!Near(cx, cy))
        return std::nullopt;
    return QPoint(static_cast<int>(cx), static_cast<int>(cy));
}

QPoint PerpendicularFoot(QPoint p1, QPoint p2, QPoint p3)
{
    // For a vertical line the foot keeps the line's x and takes p3's y; a horizontal line is the
    // mirror case.
    if (p1.x() == p2.x())
        return QPoint(p1.x(), p3.y());
    if (p1.y() == p2.y())
        return QPoint(p3.x(), p1.y());
    const double k = double(p2.y() - p1.y()) / (p2.x() - p1.x());
    // The closed form of the foot for slope k; for p1 (0,0), p2 (1,1) and p3 (2,0): k = 1 and u =
    // 2, so the foot is (1, 1).
    const double u = k * k * p1.x() + k * (p3.y() - p1.y()) + p3.x();
    const double fx = std::trunc(u / (k * k + 1));
    const double fy = std::trunc(p3.y() + p3.x() / k - u / (k * (k * k + 1)));
    return QPoint(static_cast<int>(fx), static_cast<int>(fy));
}

QPoint DiameterCentre(QPoint d1, QPoint d2)
{
    // Integer division truncates toward zero: (-3, 0) and (0, 0) give (-1, 0).
    return QPoint((d1.x() + d2.x()) / 2, (d1.y() + d2.y()) / 2);
}

double PolygonPixelArea(const CMeasureItem& item)
{
    return PolygonPixelArea(item.points);
}

double PolygonPixelArea(const QList<QPoint>& points)
{
    const qsizetype count = points.size();
    // Fewer than three points enclose nothing.
    if (count < 3)
        return 0.0;
    // Non-horizontal edges, each active on the rows top <= y < bottom.
    struct Edge {
        int64_t top, bottom;
        int64_t xTop, dx, dy; // x on row y: xTop + (y - top) * dx / dy, dy > 0
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % count];
        // Horizontal edges cross no row and are dropped; a polygon made only of horizontal edges
        // has area 0.
        if (a.y() == b.y())
            continue;
        const QPoint& upper = a.y() < b.y() ? a : b;
        const QPoint& lower = a.y() < b.y() ? b : a;
        edges.push_back({upper.y(), lower.y(), upper.x(), int64_t(lower.x()) - upper.x(),
                         int64_t(lower.y()) - upper.y()});
    }
    if (edges.empty())
        return 0.0;
    // Edges are sorted by top so the row sweep can take them on in order through next.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.top < b.top; });
    int64_t bottom = edges.front().bottom;
    for (const Edge& e : edges)
        bottom = std::max(bottom, e.bottom);

    // Row by row: the first integer x at or right of each crossing; the points of a row inside
    // lie between pairs of them, the left crossing included and the right one excluded.
    double area = 0.0;
    std::vector<const Edge*> active;
    std::vector<int64_t> crossings;
    size_t next = 0;
    // Rows run from the highest top down to the lowest bottom; in the header's square, the edges x
    // = 0 and x = 10 are active on rows 0 to 9, each row adds 10, and the total is 100.
    for (int64_t y = edges.front().top; y < bottom; ++y) {
        while (next < edges.size() && edges[next].top <= y)
            active.push_back(&edges[next++]);
        // An edge stops before its bottom row, so a vertex shared by two edges is crossed once,
        // and a local top or bottom is crossed zero or two times.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const Edge* e) { return e->bottom <= y; }),
                     active.end());
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back(CeilDiv(e->xTop * e->dy + (y - e->top) * e->dx, e->dy));
        std::sort(crossings.begin(), crossings.end());
        // Even-odd rule: the sorted crossings pair off as entry and exit.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            area += static_cast<double>(crossings[i + 1] - crossings[i]);
    }
    return area;
}
