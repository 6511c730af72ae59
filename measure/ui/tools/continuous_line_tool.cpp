#include "measure/ui/tools/continuous_line_tool.h"

#include "measure/measure_item.h"
#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/tools/staged_tool.h"
#include "settings/measure_settings.h"

CContinuousLineTool::CContinuousLineTool() : CMeasureTool(kMeasureContinuousLine) {}

void CContinuousLineTool::FirstPress(CImageView& view, QPoint p)
{
    view.m_chain.clear();
    view.m_chainLabels.clear();
    view.m_ptStart = p;
    view.m_chain.append(view.PicturePoint(p));
    view.m_chainKind = 1;
    view.m_ptLast = p;
    m_active = true;
    view.BeginCapture(view.VisiblePictureRect());
}

void CContinuousLineTool::LaterPress(CImageView& view, QPoint p)
{
    if (m_labelPending) {
        // The segment's label stays here.
        m_labelPending = false;
        view.m_chain.last() = view.PicturePoint(p);
        view.update();
        return;
    }
    const LabelInputs in = LabelInputsOf(view);
    view.m_label1 = SegmentLabel(view.m_ptStart, p, in.M, in.N, in.decimals);
    // The segment's end and its label anchor, which starts at the end.
    view.m_chain.append(view.PicturePoint(p));
    view.m_chain.append(view.PicturePoint(p));
    view.m_chainLabels.append(view.m_label1);
    view.m_ptStart = p;
    m_hasSegment = true;
    m_labelPending = true;
    ClearOverlay(view);
    view.update();
}

void CContinuousLineTool::Move(CImageView& view, QPoint p)
{
    if (!m_active)
        return;
    if (m_labelPending) {
        view.m_chain.last() = view.PicturePoint(p);
        view.update();
        return;
    }
    ToolOverlay overlay;
    overlay.bandLines.append(QLine(view.m_ptStart, p));
    view.m_ptLast = p;
    SetOverlay(view, overlay);
}

void CContinuousLineTool::DoubleClick(CImageView& view, QPoint /*p*/)
{
    if (!m_active || !m_hasSegment)
        return;
    const QList<QPoint> points = view.m_chain;
    const QStringList labels = view.m_chainLabels;
    view.EndCapture();
    Reset();
    view.m_chain.clear();
    view.m_chainLabels.clear();
    view.m_chainKind = 0;
    view.update();
    view.StoreMeasurement(MakeMeasureItem(Kind(), points, labels, g_settings));
}

void CContinuousLineTool::Reset()
{
    m_active = m_hasSegment = m_labelPending = false;
    m_overlay = ToolOverlay();
}
