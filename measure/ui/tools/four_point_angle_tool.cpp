#include "measure/ui/tools/four_point_angle_tool.h"

#include "measure/measure_item.h"
#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/tools/staged_tool.h"
#include "measure/view_transform.h"
#include "settings/measure_settings.h"

CFourPointAngleTool::CFourPointAngleTool() : CMeasureTool(kMeasureFourPointAngle) {}

void CFourPointAngleTool::FirstPress(CImageView& view, QPoint p)
{
    // The first press of either line; the mouse is taken from the very first one on.
    view.m_ptStart = view.m_ptLast = p;
    m_active = true;
    if (!view.IsCapturing())
        view.BeginCapture(view.VisiblePictureRect());
}

void CFourPointAngleTool::LaterPress(CImageView& view, QPoint p)
{
    if (m_measured) {
        m_measured = false;
        m_firstLine = false;
        view.PlaceLabel(Kind(), p);
        return;
    }
    if (!m_firstLine) {
        // The first line is done; the next press is a first press that starts the second.
        m_active = false;
        m_firstLine = true;
        view.m_ptSecond = view.m_ptLast;
        view.m_ptThird = p;
        ToolOverlay overlay;
        overlay.marks.append(QLine(view.m_ptSecond, view.m_ptThird));
        SetOverlay(view, overlay);
        return;
    }
    view.m_ptFourth = p;
    m_active = false;
    m_measured = true;
    // Lines P1-P2 (m_ptSecond, m_ptThird) and P3-P4 (m_ptLast, p).
    view.m_label1 = FourPointAngleLabel(view.m_ptSecond, view.m_ptThird, view.m_ptLast, p);
    const QPoint scroll = view.ScrollOffset();
    QList<QPoint> points;
    for (QPoint point : {view.m_ptSecond, view.m_ptThird, view.m_ptLast, p})
        points.append(WindowToPictureAnywhere(point, g_zoom, scroll));
    points.append(view.PicturePoint(p));
    ClearOverlay(view);
    view.StoreMeasurement(MakeMeasureItem(Kind(), points, {view.m_label1}, g_settings));
}

void CFourPointAngleTool::Move(CImageView& view, QPoint p)
{
    if (m_measured) {
        view.MoveLabel(Kind(), p);
        return;
    }
    if (!m_active)
        return;
    // The line's first point stays in m_ptLast; the moving end is remembered in m_ptStart.
    ToolOverlay overlay;
    overlay.marks = m_overlay.marks;
    overlay.bandLines.append(QLine(view.m_ptLast, p));
    view.m_ptStart = p;
    SetOverlay(view, overlay);
}

void CFourPointAngleTool::Reset()
{
    m_active = m_firstLine = m_measured = false;
    m_overlay = ToolOverlay();
}
