// The line tool: two presses give the length between them; a third places the label. In
// calibration mode the label waits for the real distance the user types.
#pragma once

#include "measure/ui/tools/staged_tool.h"

class CLineTool : public CStagedTool {
public:
    CLineTool() : CStagedTool(kMeasureLine) {}
    void FirstPress(CMeasureSurface& view, QPoint p) override;

protected:
    void Press(CMeasureSurface& view, QPoint p) override;
    void Band(CMeasureSurface& view, QPoint p) override;
};
