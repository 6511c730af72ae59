#include "measure/ui/tools/arc_tool.h"

#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"

void CArcTool::FirstPress(CImageView& view, QPoint p)
{
    m_first = view.m_ptLast = p;
    Begin(view, view.VisiblePictureRect());
    ToolOverlay overlay;
    AddCross(overlay, p);
    SetOverlay(view, overlay);
}

void CArcTool::Press(CImageView& view, QPoint p)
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
    const auto arc = ArcLabels(m_first, view.m_ptSecond, p, in.M, in.N, in.decimals, in.unit);
    // Three points on one line give no arc.
    if (!arc)
        return;
    view.m_ptThird = p;
    view.m_label1 = arc->labels.value(0);
    view.m_label2 = arc->labels.value(1);
    view.m_label3 = arc->labels.value(2);
    Finish(view, {m_first, view.m_ptSecond, p, arc->centre}, p, arc->labels);
}
