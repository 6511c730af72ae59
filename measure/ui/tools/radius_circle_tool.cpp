/*
 * The radius circle tool's stages: the first press sets the centre and confines the mouse to a
 * square that keeps the circle inside the visible picture. Moves draw the circle and its radius
 * line, and the second press stores the centre and the circle point with the labels.
 */
#include "measure/ui/tools/radius_circle_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"

#include <algorithm>

void CRadiusCircleTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptStart = progress.ptLast = p;
    // The largest square around the centre that fits in the visible picture, so that the
    // circle stays inside it.
    const QRect r = view.VisiblePictureRect();
    // Example: a visible picture at 0,0 of size 100 by 80 with centre (30,70) gives the distances
    // 70, 10, 30 and 70, so a = 10 and the box runs from (20,60) to (39,79).
    const int a = std::min({r.left() + r.width() - p.x(), r.top() + r.height() - p.y(),
                            p.x() - r.left(), p.y() - r.top()});
    // A centre on the picture's edge gives a ≤ 0, and the mouse is then held to the centre point
    // alone.
    Begin(view, a > 0 ? QRect(QPoint(p.x() - a, p.y() - a), QPoint(p.x() + a - 1, p.y() + a - 1))
                      : QRect(p, p));
}

void CRadiusCircleTool::Press(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptSecond = p;
    const LabelInputs in = LabelInputsOf(view);
    const QStringList labels =
        RadiusCircleLabels(progress.ptStart, p, in.M, in.N, in.decimals, in.unit);
    progress.label1 = labels.value(0);
    progress.label2 = labels.value(1);
    progress.label3 = labels.value(2);
    Finish(view, {progress.ptStart, p}, p, labels);
}

void CRadiusCircleTool::Band(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    const QPoint o = progress.ptStart;
    const int r = int(PixelDistance(o, p));
    ToolOverlay overlay;
    overlay.bandCircles.append(QRect(o.x() - r, o.y() - r, 2 * r, 2 * r));
    overlay.bandLines.append(QLine(o, p));
    progress.ptLast = p;
    SetOverlay(view, overlay);
}
