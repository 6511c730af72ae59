#include "measure/ui/tools/three_click_circle_tool.h"

#include "measure/ui/cimageview.h"

void CThreeClickCircleTool::FirstPress(CImageView& view, QPoint p)
{
    m_first = view.m_ptLast = p;
    Begin(view, view.VisiblePictureRect());
    ToolOverlay overlay;
    AddCross(overlay, p);
    SetOverlay(view, overlay);
}

void CThreeClickCircleTool::Press(CImageView& view, QPoint p)
{
    if (m_stage == Started) {
        m_stage = Second;
        view.m_ptSecond = p;
        ToolOverlay overlay = m_overlay;
        AddCross(overlay, p);
        SetOverlay(view, overlay);
        return;
    }
    const auto circle = Labels(m_first, view.m_ptSecond, p, LabelInputsOf(view));
    if (!circle)
        return;
    view.m_ptThird = p;
    view.m_label1 = circle->labels.value(0);
    view.m_label2 = circle->labels.value(1);
    view.m_label3 = circle->labels.value(2);
    Finish(view, ItemPoints(m_first, view.m_ptSecond, p, circle->centre), p, circle->labels);
}
