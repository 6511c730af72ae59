/*
 * Shared parts of the measurement tools: the overlay a tool shows while measuring, its status-bar
 * hint texts, the base class's handling of double clicks and scrolling, and the two lookups that
 * turn a command id into a tool number and a tool number into a tool. A tool builds a fresh
 * ToolOverlay and hands it to SetOverlay. SetOverlay repaints the union of the old and new bounds,
 * so one repaint both erases the old rubber band and shows the new one. The view calls Paint while
 * painting, and calls Translate when it scrolls, which keeps the overlay on its picture points.
 */
#include "measure/ui/measure_tool.h"

#include "measure/measure_item.h"
#include "measure/ui/measure_surface.h"
#include "measure/ui/tools/arc_tool.h"
#include "measure/ui/tools/continuous_line_tool.h"
#include "measure/ui/tools/diameter_circle_tool.h"
#include "measure/ui/tools/four_point_angle_tool.h"
#include "measure/ui/tools/line_tool.h"
#include "measure/ui/tools/point_to_line_tool.h"
#include "measure/ui/tools/polygon_tool.h"
#include "measure/ui/tools/radius_circle_tool.h"
#include "measure/ui/tools/three_point_angle_tool.h"
#include "measure/ui/tools/three_point_circle_tool.h"
#include "resources/ids.h"
#include "settings/measure_pen.h"
#include "settings/measure_settings.h"
#include "settings/text_lookup.h"

#include <QPainter>

// Unites a rectangle per line, taken between its end points, with each circle's box. normalized()
// matters for lines drawn leftwards or upwards: a line from (8,5) to (0,5) would otherwise give a
// rectangle of width -7. A horizontal line from (0,5) to (8,5) gives a 9 x 1 rectangle, so a line
// is never a null rectangle.
QRect ToolOverlay::Bounds(int penWidth) const
{
    QRect bounds;
    const auto add = [&bounds](const QRect& r) { bounds = bounds.united(r.normalized()); };
    for (const QLine& line : marks)
        add(QRect(line.p1(), line.p2()));
    for (const QLine& line : bandLines)
        add(QRect(line.p1(), line.p2()));
    for (const QRect& circle : bandCircles)
        add(circle);
    // Nothing was added, so there is no area to repaint; a null result also unites harmlessly in
    // SetOverlay.
    if (bounds.isNull())
        return {};
    // The margin is the drawn pen width plus 2 pixels on each side, so a wide pen's stroke beyond
    // the geometry is repainted too.
    const int margin = MeasurePenWidth(penWidth) + 2;
    return bounds.adjusted(-margin, -margin, margin, margin);
}

void ToolOverlay::Paint(QPainter& window) const
{
    // An empty overlay returns before save(), leaving the painter untouched.
    if (IsEmpty())
        return;
    window.save();
    window.setRenderHint(QPainter::Antialiasing, false);
    window.setPen(MeasurePen(g_settings.lineType, g_settings.lineWidth, g_settings.lineColor));
    window.setBrush(Qt::NoBrush);
    // Marks are drawn in the normal composition mode; only the band below is inverted.
    window.drawLines(marks);
    // The rubber band inverts what lies under it: each pixel becomes the inverse of the pen
    // colour XOR the pixel.
    window.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    window.drawLines(bandLines);
    for (const QRect& circle : bandCircles)
        window.drawEllipse(circle);
    // Restores the caller's pen, brush, hints and composition mode.
    window.restore();
}

// Linear search of a table that holds all 13 hints. LookUpText is given the key, kTextCapacity and
// the English words. The empty result is reached only by a value outside the enumerators.
QString ToolHintText(ToolHint hint)
{
    struct Text {
        ToolHint hint;
        const char* key;
        const char* english;
    };
    static constexpr Text kTexts[] = {
        {ToolHint::FirstPoint, "HintFirstPoint", "Click the first point"},
        {ToolHint::SecondPoint, "HintSecondPoint", "Click the second point"},
        {ToolHint::ThirdPoint, "HintThirdPoint", "Click the third point"},
        {ToolHint::NextPoint, "HintNextPoint", "Click the next point"},
        {ToolHint::NextPointOrFinish, "HintNextPointOrFinish",
         "Click the next point, or double-click to finish"},
        {ToolHint::NextPointOrClose, "HintNextPointOrClose",
         "Click the next point, or double-click to close the polygon"},
        {ToolHint::Centre, "HintCentre", "Click the centre of the circle"},
        {ToolHint::PointOnCircle, "HintPointOnCircle", "Click a point on the circle"},
        {ToolHint::Vertex, "HintVertex", "Click the vertex of the angle"},
        {ToolHint::PointToLine, "HintPointToLine",
         "Click the point whose distance to the line is measured"},
        {ToolHint::SecondLineFirst, "HintSecondLineFirst",
         "Click the first point of the second line"},
        {ToolHint::SecondLineSecond, "HintSecondLineSecond",
         "Click the second point of the second line"},
        {ToolHint::PlaceLabel, "HintPlaceLabel", "Click where the label goes"},
    };
    for (const Text& text : kTexts) {
        if (text.hint == hint)
            return LookUpText(QString::fromLatin1(text.key), kTextCapacity,
                              QString::fromLatin1(text.english));
    }
    return {};
}

CMeasureTool::~CMeasureTool() = default;

// The default does nothing. Tools that finish or close on a double click override it.
void CMeasureTool::DoubleClick(CMeasureSurface& /*view*/, QPoint /*p*/) {}

// Moves only the overlay. Window points that a derived tool keeps elsewhere are for its override
// to move.
void CMeasureTool::Translate(QPoint offset)
{
    for (QLine& line : m_overlay.marks)
        line.translate(offset);
    for (QLine& line : m_overlay.bandLines)
        line.translate(offset);
    for (QRect& circle : m_overlay.bandCircles)
        circle.translate(offset);
}

// The old bounds are taken before the overlay is replaced, and both bounds use the same width.
// Example: an old band over (10,10)-(50,50) and a new one over (10,10)-(80,20) repaint their
// union, so the old band's pixels are redrawn from the picture.
void CMeasureTool::SetOverlay(CMeasureSurface& view, ToolOverlay overlay)
{
    const int width = g_settings.lineWidth;
    const QRect before = m_overlay.Bounds(width);
    m_overlay = std::move(overlay);
    view.RepaintArea(before.united(m_overlay.Bounds(width)));
}

// Each arm spans 9 pixels, centred on p.
void CMeasureTool::AddCross(ToolOverlay& overlay, QPoint p)
{
    overlay.marks.append(QLine(p.x() - 4, p.y(), p.x() + 4, p.y()));
    overlay.marks.append(QLine(p.x(), p.y() - 4, p.x(), p.y() + 4));
}

// Returns null for any number outside the ten tools, including the 0 that ToolOfCommand gives for
// other ids; callers must check.
std::unique_ptr<CMeasureTool> CreateMeasureTool(int tool)
{
    switch (tool) {
    case kMeasureLine: return std::make_unique<CLineTool>();
    case kMeasureContinuousLine: return std::make_unique<CContinuousLineTool>();
    case kMeasurePointToLine: return std::make_unique<CPointToLineTool>();
    case kMeasureRadiusCircle: return std::make_unique<CRadiusCircleTool>();
    case kMeasureDiameterCircle: return std::make_unique<CDiameterCircleTool>();
    case kMeasureThreePointCircle: return std::make_unique<CThreePointCircleTool>();
    case kMeasureArc: return std::make_unique<CArcTool>();
    case kMeasurePolygon: return std::make_unique<CPolygonTool>();
    case kMeasureThreePointAngle: return std::make_unique<CThreePointAngleTool>();
    case kMeasureFourPointAngle: return std::make_unique<CFourPointAngleTool>();
    default: return nullptr;
    }
}

int ToolOfCommand(int commandId)
{
    switch (commandId) {
    case ID_MEASURE_LINE: return kMeasureLine;
    case ID_MEASURE_CONTINUOUS_LINE: return kMeasureContinuousLine;
    case ID_MEASURE_DOT_LINE: return kMeasurePointToLine;
    case ID_MEASURE_RADIUS_CIRCLE: return kMeasureRadiusCircle;
    case ID_MEASURE_DIAMETER_CIRCLE: return kMeasureDiameterCircle;
    case ID_MEASURE_THREE_POINT_CIRCLE: return kMeasureThreePointCircle;
    case ID_MEASURE_ARC: return kMeasureArc;
    case ID_MEASURE_POLYGON: return kMeasurePolygon;
    case ID_MEASURE_THREE_POINT_ANGLE: return kMeasureThreePointAngle;
    case ID_MEASURE_FOUR_POINT_ANGLE: return kMeasureFourPointAngle;
    default: return 0;
    }
}
