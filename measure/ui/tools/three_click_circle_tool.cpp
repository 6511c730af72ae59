/*
 * Drives the three-click circle tools through their presses: the first records and marks its
 * point, the second adds a cross, and the third asks the subclass's Labels for a circle before
 * finishing.
 */
#include "measure/ui/tools/three_click_circle_tool.h"

#include "measure/ui/measure_surface.h"

void CThreeClickCircleTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    // The first point is also kept in m_first, which Press reads and Translate moves.
    m_first = view.Progress().ptLast = p;
    Begin(view, view.VisiblePictureRect());
    ToolOverlay overlay;
    AddCross(overlay, p);
    SetOverlay(view, overlay);
}

void CThreeClickCircleTool::Press(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    if (m_stage == Started) {
        m_stage = Second;
        progress.ptSecond = p;
        // Extends m_overlay so the marks already shown stay beside the new cross.
        ToolOverlay overlay = m_overlay;
        AddCross(overlay, p);
        SetOverlay(view, overlay);
        return;
    }
    const auto circle = Labels(m_first, progress.ptSecond, p, LabelInputsOf(view));
    // No circle: the stage stays, so the next press is tried again as the third point.
    if (!circle)
        return;
    progress.ptThird = p;
    // QList::value gives a default label where fewer than three labels came back.
    progress.label1 = circle->labels.value(0);
    progress.label2 = circle->labels.value(1);
    progress.label3 = circle->labels.value(2);
    Finish(view, ItemPoints(m_first, progress.ptSecond, p, circle->centre), p, circle->labels);
}
