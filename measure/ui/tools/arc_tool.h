// The arc tool: the start, a point the arc passes through and the end; a fourth press places
// the label. An end on the line of the other two gives no arc and is refused.
#pragma once

#include "measure/ui/tools/three_click_circle_tool.h"

class CArcTool : public CThreeClickCircleTool {
public:
    CArcTool() : CThreeClickCircleTool(kMeasureArc) {}

protected:
    std::optional<CentredLabels> Labels(QPoint p1, QPoint p2, QPoint p3,
                                        const LabelInputs& in) const override;
    QList<QPoint> ItemPoints(QPoint p1, QPoint p2, QPoint p3, QPoint centre) const override;
};
