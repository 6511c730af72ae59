/*
 * Draws measurements onto a painter in window pixels, each picture point being scaled by s,
 * shifted by the offset and truncated toward zero (MeasureToWindow). DrawMeasurements first draws
 * the chain in progress in the settings' pen and then every stored item through DrawMeasureItem.
 * DrawMeasureItem checks that an item holds enough points for its kind, draws that kind's shapes
 * in the item's own pen, and then writes its labels. Label lines are spaced by the larger of the
 * table step and the font's height.
 */
#include "measure/ui/measure_painter.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "settings/log_font_qt.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Red sits in the low byte, green in the next and blue in the third; the top byte is ignored. For
// example, 0x0000FF gives pure red.
QColor ColourOf(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Everything a label line needs.
struct LabelLook {
    QFont font;
    QColor colour;
    int lineStep;
};

// Writes text with its top left corner at topLeft.
void WriteLabel(QPainter& painter, const LabelLook& look, QPoint topLeft, const QString& text)
{
    if (text.isEmpty())
        return;
    painter.setFont(look.font);
    painter.setPen(look.colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(look.font);
    // drawText puts the baseline at the given point, so adding the ascent moves the text's top
    // edge to topLeft.
    painter.drawText(topLeft + QPoint(0, metrics.ascent()), text);
}

class Transform {
public:
    Transform(double s, double ox, double oy) : m_s(s), m_ox(ox), m_oy(oy) {}
    QPoint operator()(QPoint p) const { return MeasureToWindow(p, m_s, m_ox, m_oy); }
    // The circle about picture point centre through picture point rim, as the platform boxes
    // it: radius trunc(|s*centre - s*rim|), box from trunc(X - r) to trunc(X + r).
    QRect CircleBox(QPoint centre, QPoint rim) const
    {
        const double dx = m_s * centre.x() - m_s * rim.x();
        const double dy = m_s * centre.y() - m_s * rim.y();
        const double r = std::trunc(std::sqrt(dx * dx + dy * dy));
        const double X = m_s * centre.x() - m_ox;
        const double Y = m_s * centre.y() - m_oy;
        const QPoint topLeft(int(std::trunc(X - r)), int(std::trunc(Y - r)));
        const QPoint bottomRight(int(std::trunc(X + r)), int(std::trunc(Y + r)));
        // The size is the difference of the two corners, so the box is exactly 2r wide when X is
        // whole; QRect(topLeft, bottomRight) would come out one pixel larger.
        return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    }

private:
    double m_s, m_ox, m_oy;
};

void Line(QPainter& painter, const Transform& t, QPoint a, QPoint b)
{
    painter.drawLine(t(a), t(b));
}

// The continuous line's segments: P0-P1, then Pj-Pj+2 for odd j < count - 2.
void ChainSegments(QPainter& painter, const Transform& t, const QList<QPoint>& p)
{
    const qsizetype count = p.size();
    if (count >= 2)
        Line(painter, t, p[0], p[1]);
    // count is signed, so count - 2 cannot wrap when there are fewer than two points. With 6
    // points this draws P0-P1, P1-P3 and P3-P5; the even points from 2 on carry the labels.
    for (qsizetype j = 1; j < count - 2; j += 2)
        Line(painter, t, p[j], p[j + 2]);
}

// The polygon's edges Pk-1-Pk for k = 1 .. count - 2 (skipped where Pk has x or y 0), then the
// closing edge from Pcount-2 to P0.
void PolygonEdges(QPainter& painter, const Transform& t, const QList<QPoint>& p)
{
    const qsizetype count = p.size();
    if (count < 2)
        return;
    // With 4 points the edges are P0-P1 and P1-P2, and the closing edge is P2-P0; the last point
    // is never joined.
    for (qsizetype k = 1; k <= count - 2; ++k) {
        if (p[k].x() == 0 || p[k].y() == 0)
            continue;
        Line(painter, t, p[k - 1], p[k]);
    }
    Line(painter, t, p[count - 2], p[0]);
}

// The continuous line's segment labels at the even points from 2 on; with total, the "T:" line
// one step below the label at the last point, when the written labels add up to more than 0.
void ChainLabels(QPainter& painter, const Transform& t, const QList<QPoint>& p,
                 const QStringList& labels, const LabelLook& look, bool total,
                 const MeasureSettings& settings)
{
    QStringList written;
    const qsizetype count = p.size();
    for (qsizetype j = 2; j < count; j += 2) {
        // Point 2 gets labels[0], point 4 gets labels[1], and so on. The loop stops early when
        // there are fewer labels than even points.
        const qsizetype index = j / 2 - 1;
        if (index >= labels.size())
            break;
        WriteLabel(painter, look, t(p[j]), labels[index]);
        written.append(labels[index]);
        // The total appears only when the last point has an even index. With 5 points, labels go
        // at P2 and P4, and the total goes one step below P4.
        if (total && j == count - 1) {
            const QString text = ChainTotalLabel(written, settings.decimals,
                                                 QStringView(settings.UnitText().data(),
                                                             qsizetype(settings.UnitText().size())));
            if (!text.isEmpty())
                WriteLabel(painter, look, t(p[j]) + QPoint(0, look.lineStep), text);
        }
    }
}

} // namespace

int LabelLineStepFor(const QFont& font, int tableStep)
{
    // Taking the font height as the minimum keeps label lines from overlapping when the font is
    // taller than the table step.
    return std::max(tableStep, QFontMetrics(font).height());
}

QPoint MeasureToWindow(QPoint p, double s, double ox, double oy)
{
    // Truncation is toward zero, so -0.5 becomes 0, not -1. For example, s 1.5, x 3 and ox 1 give
    // 3.5, which becomes 3.
    return QPoint(int(std::trunc(s * p.x() - ox)), int(std::trunc(s * p.y() - oy)));
}

void DrawArcThroughThree(QPainter& painter, QPoint p1, QPoint p2, QPoint p3)
{
    const std::optional<ArcCircle> circle = CircleThroughThree(p1, p2, p3);
    if (!circle)
        return;
    const QPoint c = circle->centre;
    const int r = int(circle->radius);
    // The radius is truncated, so a circle smaller than one pixel draws nothing.
    if (r <= 0)
        return;
    // The sign of the cross product gives the turn of p1, p2, p3. The start and end are swapped on
    // it so that the counter-clockwise sweep from start to end passes through p2.
    const int64_t cross = int64_t(p2.x() - p1.x()) * (p3.y() - p1.y()) -
                          int64_t(p3.x() - p1.x()) * (p2.y() - p1.y());
    const QPoint start = cross < 0 ? p1 : p3;
    const QPoint end = cross < 0 ? p3 : p1;
    // Directions on the screen, counter-clockwise from three o'clock.
    const double startAngle = std::atan2(double(c.y() - start.y()), double(start.x() - c.x()));
    const double endAngle = std::atan2(double(c.y() - end.y()), double(end.x() - c.x()));
    double span = endAngle - startAngle;
    // The span is kept in (0, 2π], so a start equal to the end draws a full turn rather than
    // nothing.
    if (span <= 0)
        span += 2 * M_PI;
    // drawArc takes sixteenths of a degree; a span of π/2 becomes 1440.
    const double toSixteenths = 180.0 / M_PI * 16.0;
    painter.drawArc(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r),
                    int(std::lround(startAngle * toSixteenths)),
                    int(std::lround(span * toSixteenths)));
}

void DrawMeasureItem(QPainter& painter, const CMeasureItem& item, double s, double ox, double oy,
                     const MeasureSettings& look)
{
    const Transform t(s, ox, oy);
    const QList<QPoint>& p = item.points;
    const qsizetype count = p.size();
    painter.setPen(MeasurePen(item.penStyle, item.penWidth, item.penColor));
    painter.setBrush(Qt::NoBrush);

    // An item with fewer points than its kind needs draws nothing, labels included. An unknown
    // kind also returns here.
    qsizetype needed = 0; // points the kind's shapes need
    switch (item.kind) {
    case kMeasureLine: needed = 3; break;
    case kMeasureContinuousLine: needed = 2; break;
    case kMeasurePointToLine: needed = 5; break;
    case kMeasureRadiusCircle: needed = 3; break;
    case kMeasureDiameterCircle: needed = 4; break;
    case kMeasureThreePointCircle: needed = 5; break;
    case kMeasureArc: needed = 5; break;
    case kMeasurePolygon: needed = 2; break;
    case kMeasureThreePointAngle: needed = 4; break;
    case kMeasureFourPointAngle: needed = 5; break;
    default: return;
    }
    if (count < needed)
        return;

    switch (item.kind) {
    case kMeasureLine: Line(painter, t, p[0], p[1]); break;
    case kMeasureContinuousLine: ChainSegments(painter, t, p); break;
    case kMeasurePointToLine:
        Line(painter, t, p[0], p[1]);
        Line(painter, t, p[2], p[3]);
        break;
    case kMeasureRadiusCircle:
        painter.drawEllipse(t.CircleBox(p[0], p[1]));
        Line(painter, t, p[0], p[1]);
        break;
    case kMeasureDiameterCircle:
        painter.drawEllipse(t.CircleBox(p[0], p[1]));
        Line(painter, t, p[1], p[2]);
        break;
    case kMeasureThreePointCircle:
        painter.drawEllipse(t.CircleBox(p[0], p[1]));
        Line(painter, t, p[0], p[3]);
        break;
    case kMeasureArc:
        // The points are moved to window pixels before fitting the circle, so the arc is fitted in
        // window pixels and not on the picture.
        DrawArcThroughThree(painter, t(p[0]), t(p[1]), t(p[2]));
        Line(painter, t, p[0], p[3]);
        Line(painter, t, p[2], p[3]);
        break;
    case kMeasurePolygon: PolygonEdges(painter, t, p); break;
    case kMeasureThreePointAngle: {
        const QPoint polyline[] = {t(p[0]), t(p[1]), t(p[2])};
        painter.drawPolyline(polyline, 3);
        break;
    }
    case kMeasureFourPointAngle:
        Line(painter, t, p[0], p[1]);
        Line(painter, t, p[2], p[3]);
        break;
    default: break;
    }

    const QFont font = FontFromLogFont(item.font);
    const LabelLook label{font, ColourOf(item.labelColor), LabelLineStepFor(font, item.lineStep)};
    // A continuous line writes its labels at its points and adds the total. Every other kind
    // writes at most three lines downward from its label anchor.
    if (item.kind == kMeasureContinuousLine) {
        ChainLabels(painter, t, p, item.labels, label, true, look);
        return;
    }
    const QPoint anchor = t(item.LabelAnchor());
    for (qsizetype k = 0; k < item.labels.size() && k < 3; ++k)
        WriteLabel(painter, label, anchor + QPoint(0, int(k) * label.lineStep), item.labels[k]);
}

void DrawMeasurements(QPainter& painter, double s, double ox, double oy,
                      const CMeasureList& items, const MeasureChain& chain,
                      const MeasureSettings& look)
{
    // Saving and restoring keeps the pen, brush, font and render hint set here from reaching the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The chain is drawn only with at least two points and kind 1 or 2. Kind 2 gets edges without
    // labels, and the chain's font and pen come from the settings rather than from an item.
    if (chain.points.size() >= 2 && (chain.kind == 1 || chain.kind == 2)) {
        const Transform t(s, ox, oy);
        painter.setPen(MeasurePen(look.lineType, look.lineWidth, look.lineColor));
        painter.setBrush(Qt::NoBrush);
        if (chain.kind == 1) {
            ChainSegments(painter, t, chain.points);
            const QFont font = FontFromLogFont(look.labelFont);
            const LabelLook label{font, ColourOf(look.textColor),
                                  LabelLineStepFor(font, LabelLineStep(look.fontSize))};
            ChainLabels(painter, t, chain.points, chain.labels, label, false, look);
        } else {
            PolygonEdges(painter, t, chain.points);
        }
    }
    // Stored items are drawn after the chain, so they lie over it where the two cross.
    for (const auto& item : items)
        DrawMeasureItem(painter, *item, s, ox, oy, look);
    painter.restore();
}
