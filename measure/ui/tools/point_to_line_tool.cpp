/*
 * Uses the staged base's Second stage for the gap between the reference line and the point. The
 * first two presses fix the line; the third stores start, line end, measured point and
 * perpendicular foot with one label.
 */
#include "measure/ui/tools/point_to_line_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"

void CPointToLineTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptStart = progress.ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CPointToLineTool::Press(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    // In Started the press only records the line's end and moves on to Second; Finish waits for
    // the third press.
    if (m_stage == Started) {
        // The reference line stays as the rubber band drew it.
        m_stage = Second;
        progress.ptSecond = p;
        ToolOverlay overlay;
        overlay.bandLines.append(QLine(progress.ptStart, p));
        SetOverlay(view, overlay);
        return;
    }
    progress.ptThird = p;
    // The foot is stored as the fourth shape point, after the measured point.
    const QPoint foot = PerpendicularFoot(progress.ptStart, progress.ptSecond, p);
    const LabelInputs in = LabelInputsOf(view);
    progress.label1 =
        PointToLineLabel(progress.ptStart, progress.ptSecond, p, in.M, in.N, in.decimals, in.unit);
    Finish(view, {progress.ptStart, progress.ptSecond, p, foot}, p, {progress.label1});
}

void CPointToLineTool::Band(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    // Between the line and the point nothing follows the mouse.
    if (m_stage != Started)
        return;
    ToolOverlay overlay;
    overlay.bandLines.append(QLine(progress.ptStart, p));
    progress.ptLast = p;
    SetOverlay(view, overlay);
}
