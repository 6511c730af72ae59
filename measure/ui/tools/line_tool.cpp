/*
 * The line tool's stages: the first press records the start and confines the mouse, moves draw the
 * rubber band, and the second press stores both ends with the length label, which is empty while
 * calibrating.
 */
#include "measure/ui/tools/line_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"

void CLineTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptStart = progress.ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CLineTool::Press(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptSecond = p;
    const bool calibrating = view.IsCalibrating();
    const LabelInputs in = LabelInputsOf(view);
    // While calibrating, the label waits for the distance the user types.
    progress.label1 =
        calibrating ? QString()
                    : LineLabel(progress.ptStart, p, in.M, in.N, in.decimals, in.unit);
    Finish(view, {progress.ptStart, p}, p, {progress.label1});
    // Calibrate runs only after the item is stored, and it gets the raw pixel length of the line.
    if (calibrating)
        view.Calibrate(PixelDistance(progress.ptStart, p));
}

void CLineTool::Band(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    ToolOverlay overlay;
    overlay.bandLines.append(QLine(progress.ptStart, p));
    progress.ptLast = p;
    SetOverlay(view, overlay);
}
