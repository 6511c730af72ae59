/*
 * Collects polygon corners as picture points in the progress chain, drawing finished edges as
 * marks and the open edge as a rubber band. Each press after the first adds a corner. Once the
 * chain holds three corners, a double click appends its point twice, labels the area and stores
 * the whole chain as one item.
 */
#include "measure/ui/tools/polygon_tool.h"

#include "measure/measure_item.h"
#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"
#include "measure/ui/tools/staged_tool.h"
#include "settings/measure_settings.h"

CPolygonTool::CPolygonTool() : CMeasureTool(kMeasurePolygon) {}

void CPolygonTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.chain.clear();
    progress.chainLabels.clear();
    progress.ptStart = progress.ptLast = p;
    progress.chain.append(view.PicturePoint(p));
    m_active = true;
    view.BeginCapture(view.VisiblePictureRect());
    // chainKind 2 marks the chain as a polygon, where the continuous line tool uses 1.
    progress.chainKind = 2;
}

void CPolygonTool::LaterPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    ToolOverlay overlay;
    // Earlier edges stay drawn: the new overlay starts from the current marks and adds the edge
    // just finished.
    overlay.marks = m_overlay.marks;
    overlay.marks.append(QLine(progress.ptStart, p));
    progress.chain.append(view.PicturePoint(p));
    progress.ptStart = p;
    // Closable from three corners on. Chain sizes after the first, second and third press are 1, 2
    // and 3, so only the third press allows closing.
    m_closable = progress.chain.size() > 2;
    SetOverlay(view, overlay);
}

void CPolygonTool::Move(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    if (!m_active)
        return;
    ToolOverlay overlay;
    overlay.marks = m_overlay.marks;
    overlay.bandLines.append(QLine(progress.ptStart, p));
    progress.ptLast = p;
    SetOverlay(view, overlay);
}

void CPolygonTool::DoubleClick(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    if (!m_active || !m_closable)
        return;
    const QPoint last = view.PicturePoint(p);
    progress.chain.append(last);
    progress.chain.append(last);
    const LabelInputs in = LabelInputsOf(view);
    const QString label =
        PolygonLabel(progress.chain, view.Zoom(), in.M, in.N, in.decimals, in.unit);
    const QList<QPoint> points = progress.chain;
    Reset();
    progress.chain.clear();
    progress.chainKind = 0;
    view.EndCapture();
    view.RepaintAll();
    view.StoreMeasurement(MakeMeasureItem(Kind(), points, {label}, g_settings));
}

void CPolygonTool::Reset()
{
    m_active = m_closable = false;
    m_overlay = ToolOverlay();
}
