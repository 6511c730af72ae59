#include "measure/ui/tools/radius_circle_tool.h"

#include "measure/measure_geometry.h"
#include "measure/measure_labels.h"
#include "measure/ui/cimageview.h"

#include <algorithm>

void CRadiusCircleTool::FirstPress(CImageView& view, QPoint p)
{
    view.m_ptStart = view.m_ptLast = p;
    // The largest square around the centre that fits in the visible picture, so that the
    // circle stays inside it.
    const QRect r = view.VisiblePictureRect();
    const int a = std::min({r.left() + r.width() - p.x(), r.top() + r.height() - p.y(),
                            p.x() - r.left(), p.y() - r.top()});
    Begin(view, a > 0 ? QRect(QPoint(p.x() - a, p.y() - a), QPoint(p.x() + a - 1, p.y() + a - 1))
                      : QRect(p, p));
}

void CRadiusCircleTool::Press(CImageView& view, QPoint p)
{
    view.m_ptSecond = p;
    const LabelInputs in = LabelInputsOf(view);
    const QStringList labels =
        RadiusCircleLabels(view.m_ptStart, p, in.M, in.N, in.decimals, in.unit);
    view.m_label1 = labels.value(0);
    view.m_label2 = labels.value(1);
    view.m_label3 = labels.value(2);
    Finish(view, {view.m_ptStart, p}, p, labels);
}

void CRadiusCircleTool::Band(CImageView& view, QPoint p)
{
    const QPoint o = view.m_ptStart;
    const int r = int(PixelDistance(o, p));
    ToolOverlay overlay;
    overlay.bandCircles.append(QRect(o.x() - r, o.y() - r, 2 * r, 2 * r));
    overlay.bandLines.append(QLine(o, p));
    view.m_ptLast = p;
    SetOverlay(view, overlay);
}
