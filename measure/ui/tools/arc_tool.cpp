/*
 * Supplies the arc tool's labels and stored points to the three-click base: the three presses,
 * then the centre.
 */
#include "measure/ui/tools/arc_tool.h"

std::optional<CentredLabels> CArcTool::Labels(QPoint p1, QPoint p2, QPoint p3,
                                              const LabelInputs& in) const
{
    return ArcLabels(p1, p2, p3, in.M, in.N, in.decimals, in.unit);
}

QList<QPoint> CArcTool::ItemPoints(QPoint p1, QPoint p2, QPoint p3, QPoint centre) const
{
    return {p1, p2, p3, centre};
}
