// The point-to-line tool: two presses give the reference line, the third the point whose
// distance to the line is measured at the foot of the perpendicular; a fourth places the label.
#pragma once

#include "measure/ui/tools/staged_tool.h"

class CPointToLineTool : public CStagedTool {
public:
    CPointToLineTool() : CStagedTool(kMeasurePointToLine) {}
    void FirstPress(CMeasureSurface& view, QPoint p) override;

protected:
    void Press(CMeasureSurface& view, QPoint p) override;
    void Band(CMeasureSurface& view, QPoint p) override;
    ToolHint StageHint(Stage stage) const override
    {
        return stage == Second ? ToolHint::PointToLine : CStagedTool::StageHint(stage);
    }
};
