/*
 * Binds the three-click circle to ThreePointCircleLabels and orders its item's points.
 */
#include "measure/ui/tools/three_point_circle_tool.h"

std::optional<CentredLabels> CThreePointCircleTool::Labels(QPoint p1, QPoint p2, QPoint p3,
                                                           const LabelInputs& in) const
{
    return ThreePointCircleLabels(p1, p2, p3, in.M, in.N, in.decimals, in.unit);
}

QList<QPoint> CThreePointCircleTool::ItemPoints(QPoint p1, QPoint p2, QPoint p3,
                                                QPoint centre) const
{
    // The centre leads, then the second click, then the first and third.
    return {centre, p2, p1, p3};
}
