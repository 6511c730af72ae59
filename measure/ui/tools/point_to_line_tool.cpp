#include "measure/ui/tools/point_to_line_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"

void CPointToLineTool::FirstPress(CImageView& view, QPoint p)
{
    view.m_ptStart = view.m_ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CPointToLineTool::Press(CImageView& view, QPoint p)
{
    if (m_stage == Started) {
        // The reference line stays as the rubber band drew it.
        m_stage = Second;
        view.m_ptSecond = p;
        ToolOverlay overlay;
        overlay.bandLines.append(QLine(view.m_ptStart, p));
        SetOverlay(view, overlay);
        return;
    }
    view.m_ptThird = p;
    const QPoint foot = PerpendicularFoot(view.m_ptStart, view.m_ptSecond, p);
    const LabelInputs in = LabelInputsOf(view);
    view.m_label1 =
        PointToLineLabel(view.m_ptStart, view.m_ptSecond, p, in.M, in.N, in.decimals, in.unit);
    Finish(view, {view.m_ptStart, view.m_ptSecond, p, foot}, p, {view.m_label1});
}

void CPointToLineTool::Band(CImageView& view, QPoint p)
{
    // Between the line and the point nothing follows the mouse.
    if (m_stage != Started)
        return;
    ToolOverlay overlay;
    overlay.bandLines.append(QLine(view.m_ptStart, p));
    view.m_ptLast = p;
    SetOverlay(view, overlay);
}
