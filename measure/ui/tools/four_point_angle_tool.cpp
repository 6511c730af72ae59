#include "measure/ui/tools/four_point_angle_tool.h"

#include "measure/measure_item.h"
#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"
#include "measure/ui/tools/staged_tool.h"
#include "measure/view_transform.h"
#include "settings/measure_settings.h"

CFourPointAngleTool::CFourPointAngleTool() : CMeasureTool(kMeasureFourPointAngle) {}

void CFourPointAngleTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    // The first press of either line; the mouse is taken from the very first one on.
    progress.ptStart = progress.ptLast = p;
    m_active = true;
    if (!view.IsCapturing())
        view.BeginCapture(view.VisiblePictureRect());
}

void CFourPointAngleTool::LaterPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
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
        progress.ptSecond = progress.ptLast;
        progress.ptThird = p;
        ToolOverlay overlay;
        overlay.marks.append(QLine(progress.ptSecond, progress.ptThird));
        SetOverlay(view, overlay);
        return;
    }
    progress.ptFourth = p;
    m_active = false;
    m_measured = true;
    // Lines P1-P2 (ptSecond, ptThird) and P3-P4 (ptLast, p).
    progress.label1 = FourPointAngleLabel(progress.ptSecond, progress.ptThird, progress.ptLast, p);
    const QPoint scroll = view.ScrollOffset();
    const double zoom = view.Zoom();
    QList<QPoint> points;
    for (QPoint point : {progress.ptSecond, progress.ptThird, progress.ptLast, p})
        points.append(WindowToPictureAnywhere(point, zoom, scroll));
    points.append(view.PicturePoint(p));
    ClearOverlay(view);
    view.StoreMeasurement(MakeMeasureItem(Kind(), points, {progress.label1}, g_settings));
}

void CFourPointAngleTool::Move(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    if (m_measured) {
        view.MoveLabel(Kind(), p);
        return;
    }
    if (!m_active)
        return;
    // The line's first point stays in ptLast; the moving end is remembered in ptStart.
    ToolOverlay overlay;
    overlay.marks = m_overlay.marks;
    overlay.bandLines.append(QLine(progress.ptLast, p));
    progress.ptStart = p;
    SetOverlay(view, overlay);
}

void CFourPointAngleTool::Reset()
{
    m_active = m_firstLine = m_measured = false;
    m_overlay = ToolOverlay();
}
