#include "measure/ui/tools/line_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"

void CLineTool::FirstPress(CImageView& view, QPoint p)
{
    view.m_ptStart = view.m_ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CLineTool::Press(CImageView& view, QPoint p)
{
    view.m_ptSecond = p;
    const bool calibrating = view.m_calibrating == 1;
    const LabelInputs in = LabelInputsOf(view);
    // While calibrating, the label waits for the distance the user types.
    view.m_label1 = calibrating ? QString()
                                : LineLabel(view.m_ptStart, p, in.M, in.N, in.decimals, in.unit);
    Finish(view, {view.m_ptStart, p}, p, {view.m_label1});
    if (calibrating)
        view.Calibrate(PixelDistance(view.m_ptStart, p));
}

void CLineTool::Band(CImageView& view, QPoint p)
{
    ToolOverlay overlay;
    overlay.bandLines.append(QLine(view.m_ptStart, p));
    view.m_ptLast = p;
    SetOverlay(view, overlay);
}
