/*
 * The diameter tool's stages: the first press records one end and confines the mouse to the
 * visible picture, moves draw the circle on the segment with its diameter line, and the second
 * press stores the centre, both ends and the labels.
 */
#include "measure/ui/tools/diameter_circle_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"

void CDiameterCircleTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptStart = progress.ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CDiameterCircleTool::Press(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.ptSecond = p;
    const LabelInputs in = LabelInputsOf(view);
    const QStringList labels =
        DiameterCircleLabels(progress.ptStart, p, in.M, in.N, in.decimals, in.unit);
    // value gives an empty string for any label that DiameterCircleLabels does not return.
    progress.label1 = labels.value(0);
    progress.label2 = labels.value(1);
    progress.label3 = labels.value(2);
    // Stored points: centre, first end, second end, then the label anchor that Finish appends.
    Finish(view, {DiameterCentre(progress.ptStart, p), progress.ptStart, p}, p, labels);
}

void CDiameterCircleTool::Band(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    const QPoint c = DiameterCentre(progress.ptStart, p);
    // Integer halves truncating toward zero, as the circle is boxed.
    const int r = int(PixelDistance(progress.ptStart, p)) / 2;
    ToolOverlay overlay;
    // Ends 10 pixels apart give r = 5 and a 10 by 10 box around the centre.
    overlay.bandCircles.append(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r));
    overlay.bandLines.append(QLine(progress.ptStart, p));
    progress.ptLast = p;
    SetOverlay(view, overlay);
}
