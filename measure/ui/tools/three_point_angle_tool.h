// The three-point angle tool: a point of the first arm, the vertex, a point of the second
// arm; a fourth press places the label.
#pragma once

#include "measure/ui/tools/staged_tool.h"

class CThreePointAngleTool : public CStagedTool {
public:
    CThreePointAngleTool() : CStagedTool(kMeasureThreePointAngle) {}
    void FirstPress(CMeasureSurface& view, QPoint p) override;

protected:
    void Press(CMeasureSurface& view, QPoint p) override;
    void Band(CMeasureSurface& view, QPoint p) override;
    ToolHint StageHint(Stage stage) const override
    {
        return stage == Started ? ToolHint::Vertex : CStagedTool::StageHint(stage);
    }
};
