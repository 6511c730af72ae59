// The three-point circle tool: three points on the circle; a fourth press places the label.
// Three points on one line, or a third point level with the first, give no circle and the
// third is refused.
#pragma once

#include "measure/ui/tools/three_click_circle_tool.h"

class CThreePointCircleTool : public CThreeClickCircleTool {
public:
    CThreePointCircleTool() : CThreeClickCircleTool(kMeasureThreePointCircle) {}

protected:
    std::optional<CentredLabels> Labels(QPoint p1, QPoint p2, QPoint p3,
                                        const LabelInputs& in) const override;
    QList<QPoint> ItemPoints(QPoint p1, QPoint p2, QPoint p3, QPoint centre) const override;
};
