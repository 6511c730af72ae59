#include "measure/ui/tools/three_point_circle_tool.h"

#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"

void CThreePointCircleTool::FirstPress(CImageView& view, QPoint p)
{
    m_first = view.m_ptLast = p;
    Begin(view, view.VisiblePictureRect());
    ToolOverlay overlay;
    AddCross(overlay, p);
    SetOverlay(view, overlay);
}

void CThreePointCircleTool::Press(CImageView& view, QPoint p)
{
    if (m_stage == Started) {
        m_stage = Second;
        view.m_ptSecond = p;
        ToolOverlay overlay = m_overlay;
        AddCross(overlay, p);
        SetOverlay(view, overlay);
        return;
    }
    const LabelInputs in = LabelInputsOf(view);
    const auto circle =
        ThreePointCircleLabels(m_first, view.m_ptSecond, p, in.M, in.N, in.decimals, in.unit);
    // Three points on one line, or a third point level with the first, give no circle.
    if (!circle)
        return;
    view.m_ptThird = p;
    view.m_label1 = circle->labels.value(0);
    view.m_label2 = circle->labels.value(1);
    view.m_label3 = circle->labels.value(2);
    Finish(view, {circle->centre, view.m_ptSecond, m_first, p}, p, circle->labels);
}
