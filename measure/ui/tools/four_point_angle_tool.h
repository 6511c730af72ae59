// The four-point angle tool: two presses give the first line, two more the second; the angle
// between the lines is measured and a fifth press places the label. Between the two lines the
// mouse stays taken and nothing follows it.
#pragma once

#include "measure/ui/measure_tool.h"

class CFourPointAngleTool : public CMeasureTool {
public:
    CFourPointAngleTool();

    bool IsIdle() const override { return !m_active && !m_measured; }
    bool IsMeasured() const override { return m_measured; }
    void FirstPress(CMeasureSurface& view, QPoint p) override;
    void LaterPress(CMeasureSurface& view, QPoint p) override;
    void Move(CMeasureSurface& view, QPoint p) override;
    void Reset() override;
    ToolHint Hint() const override
    {
        if (m_measured)
            return ToolHint::PlaceLabel;
        if (m_firstLine)
            return m_active ? ToolHint::SecondLineSecond : ToolHint::SecondLineFirst;
        return m_active ? ToolHint::SecondPoint : ToolHint::FirstPoint;
    }

private:
    bool m_active = false;
    bool m_firstLine = false;
    bool m_measured = false;
};
