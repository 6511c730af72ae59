/*
 * Builds a chain of segments in the view's progress record. Each press after the first appends a
 * segment end plus a label anchor; mouse moves then drag that anchor, and the next press fixes it.
 * A double click copies the chain and its labels, clears the progress and stores them as one item.
 */
#include "measure/ui/tools/continuous_line_tool.h"

#include "measure/measure_item.h"
#include "measure/measure_labels.h"
#include "measure/ui/measure_surface.h"
#include "measure/ui/tools/staged_tool.h"
#include "settings/measure_settings.h"

CContinuousLineTool::CContinuousLineTool() : CMeasureTool(kMeasureContinuousLine) {}

void CContinuousLineTool::FirstPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    progress.chain.clear();
    progress.chainLabels.clear();
    progress.ptStart = p;
    progress.chain.append(view.PicturePoint(p));
    // chainKind 1 marks the chain as a continuous line; the polygon tool sets 2, and a finished
    // chain goes back to 0.
    progress.chainKind = 1;
    progress.ptLast = p;
    m_active = true;
    view.BeginCapture(view.VisiblePictureRect());
}

void CContinuousLineTool::LaterPress(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    // A press while a label is pending only fixes that label's anchor and starts no segment, so
    // new ends and label placements alternate.
    if (m_labelPending) {
        // The segment's label stays here.
        m_labelPending = false;
        progress.chain.last() = view.PicturePoint(p);
        view.RepaintAll();
        return;
    }
    const LabelInputs in = LabelInputsOf(view);
    progress.label1 = SegmentLabel(progress.ptStart, p, in.M, in.N, in.decimals);
    // The segment's end and its label anchor, which starts at the end.
    progress.chain.append(view.PicturePoint(p));
    progress.chain.append(view.PicturePoint(p));
    progress.chainLabels.append(progress.label1);
    // The next segment starts at this end; with m_labelPending set, moves now drag the anchor
    // instead of drawing the rubber band.
    progress.ptStart = p;
    m_hasSegment = true;
    m_labelPending = true;
    ClearOverlay(view);
    view.RepaintAll();
}

void CContinuousLineTool::Move(CMeasureSurface& view, QPoint p)
{
    MeasureProgress& progress = view.Progress();
    if (!m_active)
        return;
    if (m_labelPending) {
        progress.chain.last() = view.PicturePoint(p);
        view.RepaintAll();
        return;
    }
    ToolOverlay overlay;
    overlay.bandLines.append(QLine(progress.ptStart, p));
    progress.ptLast = p;
    SetOverlay(view, overlay);
}

void CContinuousLineTool::DoubleClick(CMeasureSurface& view, QPoint /*p*/)
{
    MeasureProgress& progress = view.Progress();
    // A double click before the first segment is complete is ignored, and the chain goes on.
    if (!m_active || !m_hasSegment)
        return;
    // Copies are taken here because the progress lists are cleared below, before the item is
    // stored.
    const QList<QPoint> points = progress.chain;
    const QStringList labels = progress.chainLabels;
    view.EndCapture();
    Reset();
    progress.chain.clear();
    progress.chainLabels.clear();
    progress.chainKind = 0;
    view.RepaintAll();
    view.StoreMeasurement(MakeMeasureItem(Kind(), points, labels, g_settings));
}

void CContinuousLineTool::Reset()
{
    m_active = m_hasSegment = m_labelPending = false;
    m_overlay = ToolOverlay();
}
