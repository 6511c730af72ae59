#include "measure/ui/tools/polygon_tool.h"

#include "measure/measure_item.h"
#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/tools/staged_tool.h"
#include "settings/measure_settings.h"

CPolygonTool::CPolygonTool() : CMeasureTool(kMeasurePolygon) {}

void CPolygonTool::FirstPress(CImageView& view, QPoint p)
{
    view.m_chain.clear();
    view.m_chainLabels.clear();
    view.m_ptStart = view.m_ptLast = p;
    view.m_chain.append(view.PicturePoint(p));
    m_active = true;
    view.BeginCapture(view.VisiblePictureRect());
    view.m_chainKind = 2;
}

void CPolygonTool::LaterPress(CImageView& view, QPoint p)
{
    ToolOverlay overlay;
    overlay.marks = m_overlay.marks;
    overlay.marks.append(QLine(view.m_ptStart, p));
    view.m_chain.append(view.PicturePoint(p));
    view.m_ptStart = p;
    m_closable = view.m_chain.size() > 2;
    SetOverlay(view, overlay);
}

void CPolygonTool::Move(CImageView& view, QPoint p)
{
    if (!m_active)
        return;
    ToolOverlay overlay;
    overlay.marks = m_overlay.marks;
    overlay.bandLines.append(QLine(view.m_ptStart, p));
    view.m_ptLast = p;
    SetOverlay(view, overlay);
}

void CPolygonTool::DoubleClick(CImageView& view, QPoint p)
{
    if (!m_active || !m_closable)
        return;
    const QPoint last = view.PicturePoint(p);
    view.m_chain.append(last);
    view.m_chain.append(last);
    const LabelInputs in = LabelInputsOf(view);
    const QString label = PolygonLabel(view.m_chain, g_zoom, in.M, in.N, in.decimals, in.unit);
    const QList<QPoint> points = view.m_chain;
    Reset();
    view.m_chain.clear();
    view.m_chainKind = 0;
    view.EndCapture();
    view.update();
    view.StoreMeasurement(MakeMeasureItem(Kind(), points, {label}, g_settings));
}

void CPolygonTool::Reset()
{
    m_active = m_closable = false;
    m_overlay = ToolOverlay();
}
