// The radius circle tool: the centre, then a point on the circle; a third press places the
// label. The circle always stays inside the visible picture.
#pragma once

#include "measure/ui/tools/staged_tool.h"

class CRadiusCircleTool : public CStagedTool {
public:
    CRadiusCircleTool() : CStagedTool(kMeasureRadiusCircle) {}
    void FirstPress(CMeasureSurface& view, QPoint p) override;

protected:
    void Press(CMeasureSurface& view, QPoint p) override;
    void Band(CMeasureSurface& view, QPoint p) override;
    ToolHint StageHint(Stage stage) const override
    {
        return stage == Idle      ? ToolHint::Centre
               : stage == Started ? ToolHint::PointOnCircle
                                  : CStagedTool::StageHint(stage);
    }
};
