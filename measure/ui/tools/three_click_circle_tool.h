// The tools that measure on the circle through three clicked points (the three-point circle
// and the arc): a cross at each of the first two presses, the third computes the circle and a
// fourth press places the label. A third point that gives no circle is refused and the tool
// waits for another.
#pragma once

#include "measure/measure_labels.h"
#include "measure/ui/tools/staged_tool.h"

#include <optional>

class CThreeClickCircleTool : public CStagedTool {
public:
    explicit CThreeClickCircleTool(int kind) : CStagedTool(kind) {}
    void FirstPress(CMeasureSurface& view, QPoint p) override;
    void Translate(QPoint offset) override
    {
        CStagedTool::Translate(offset);
        m_first += offset;
    }

protected:
    void Press(CMeasureSurface& view, QPoint p) override;
    // The centre and labels for the three window points, or nothing when they give no circle.
    virtual std::optional<CentredLabels> Labels(QPoint p1, QPoint p2, QPoint p3,
                                                const LabelInputs& in) const = 0;
    // The window points of the finished item, in the order of its kind.
    virtual QList<QPoint> ItemPoints(QPoint p1, QPoint p2, QPoint p3, QPoint centre) const = 0;

private:
    QPoint m_first;
};
