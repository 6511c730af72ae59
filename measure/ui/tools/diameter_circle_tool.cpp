#include "measure/ui/tools/diameter_circle_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"

void CDiameterCircleTool::FirstPress(CImageView& view, QPoint p)
{
    view.m_ptStart = view.m_ptLast = p;
    Begin(view, view.VisiblePictureRect());
}

void CDiameterCircleTool::Press(CImageView& view, QPoint p)
{
    view.m_ptSecond = p;
    const LabelInputs in = LabelInputsOf(view);
    const QStringList labels =
        DiameterCircleLabels(view.m_ptStart, p, in.M, in.N, in.decimals, in.unit);
    view.m_label1 = labels.value(0);
    view.m_label2 = labels.value(1);
    view.m_label3 = labels.value(2);
    Finish(view, {DiameterCentre(view.m_ptStart, p), view.m_ptStart, p}, p, labels);
}

void CDiameterCircleTool::Band(CImageView& view, QPoint p)
{
    const QPoint c = DiameterCentre(view.m_ptStart, p);
    // Integer halves truncating toward zero, as the circle is boxed.
    const int r = int(PixelDistance(view.m_ptStart, p)) / 2;
    ToolOverlay overlay;
    overlay.bandCircles.append(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r));
    overlay.bandLines.append(QLine(view.m_ptStart, p));
    view.m_ptLast = p;
    SetOverlay(view, overlay);
}
