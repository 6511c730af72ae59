#include "measure/ui/tools/three_point_angle_tool.h"

#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"

void CThreePointAngleTool::FirstPress(CImageView& view, QPoint p)
{
    view.m_ptStart = view.m_ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CThreePointAngleTool::Press(CImageView& view, QPoint p)
{
    if (m_stage == Started) {
        // The first arm is drawn; the vertex becomes the start of the rubber band.
        m_stage = Second;
        ToolOverlay overlay;
        overlay.marks.append(QLine(view.m_ptStart, p));
        view.m_ptSecond = view.m_ptStart;
        view.m_ptStart = view.m_ptLast = p;
        SetOverlay(view, overlay);
        return;
    }
    view.m_ptThird = p;
    view.m_label1 = ThreePointAngleLabel(view.m_ptSecond, view.m_ptStart, p);
    Finish(view, {view.m_ptSecond, view.m_ptStart, p}, p, {view.m_label1});
}

void CThreePointAngleTool::Band(CImageView& view, QPoint p)
{
    ToolOverlay overlay;
    overlay.marks = m_overlay.marks;
    overlay.bandLines.append(QLine(view.m_ptStart, p));
    view.m_ptLast = p;
    SetOverlay(view, overlay);
}
