/*
 * Runs the three-point angle tool. The first press starts at an arm point and the second fixes the
 * vertex and draws the first arm. The third press labels the angle and finishes. Between presses,
 * Band redraws the rubber band from ptStart.
 */
#include "measure/ui/tools/three_point_angle_tool.h"

#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"

void CThreePointAngleTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptStart = progress.ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CThreePointAngleTool::Press(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    if (m_stage == Started) {
        // The first arm is drawn; the vertex becomes the start of the rubber band.
        m_stage = Second;
        ToolOverlay overlay;
        overlay.marks.append(QLine(progress.ptStart, p));
        // The arm point moves to ptSecond and the vertex becomes ptStart, so the item lists arm
        // point, vertex, second arm point.
        progress.ptSecond = progress.ptStart;
        progress.ptStart = progress.ptLast = p;
        SetOverlay(view, overlay);
        return;
    }
    progress.ptThird = p;
    progress.label1 = ThreePointAngleLabel(progress.ptSecond, progress.ptStart, p);
    Finish(view, {progress.ptSecond, progress.ptStart, p}, p, {progress.label1});
}

void CThreePointAngleTool::Band(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    ToolOverlay overlay;
    // Only the fixed arm is copied; band lines are rebuilt on each move so earlier ones vanish.
    overlay.marks = m_overlay.marks;
    overlay.bandLines.append(QLine(progress.ptStart, p));
    progress.ptLast = p;
    SetOverlay(view, overlay);
}
