// The polygon tool: every press adds a corner; a double click after at least two single clicks
// closes the polygon and measures its area. The press of the double click adds its corner first.
#pragma once

#include "measure/ui/measure_tool.h"

class CPolygonTool : public CMeasureTool {
public:
    CPolygonTool();

    bool IsIdle() const override { return !m_active; }
    bool IsMeasured() const override { return false; }
    void FirstPress(CMeasureSurface& view, QPoint p) override;
    void LaterPress(CMeasureSurface& view, QPoint p) override;
    void Move(CMeasureSurface& view, QPoint p) override;
    void DoubleClick(CMeasureSurface& view, QPoint p) override;
    void Reset() override;
    ToolHint Hint() const override
    {
        return !m_active     ? ToolHint::FirstPoint
               : m_closable ? ToolHint::NextPointOrClose
                            : ToolHint::NextPoint;
    }

private:
    bool m_active = false;
    bool m_closable = false;
};
