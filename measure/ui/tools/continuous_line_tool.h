// The continuous line tool: a chain of segments, each labelled with its own length; after each
// new end the segment's label follows the mouse until the next press places it. A double click
// ends the chain and stores it with all its labels.
#pragma once

#include "measure/ui/measure_tool.h"

class CContinuousLineTool : public CMeasureTool {
public:
    CContinuousLineTool();

    bool IsIdle() const override { return !m_active; }
    bool IsMeasured() const override { return false; }
    void FirstPress(CMeasureSurface& view, QPoint p) override;
    void LaterPress(CMeasureSurface& view, QPoint p) override;
    void Move(CMeasureSurface& view, QPoint p) override;
    void DoubleClick(CMeasureSurface& view, QPoint p) override;
    void Reset() override;
    ToolHint Hint() const override
    {
        return !m_active         ? ToolHint::FirstPoint
               : m_labelPending ? ToolHint::PlaceLabel
               : m_hasSegment   ? ToolHint::NextPointOrFinish
                                : ToolHint::SecondPoint;
    }

private:
    bool m_active = false;
    bool m_hasSegment = false;
    bool m_labelPending = false;
};
