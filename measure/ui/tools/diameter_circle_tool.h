// The diameter circle tool: the two ends of a diameter; a third press places the label.
#pragma once

#include "measure/ui/tools/staged_tool.h"

class CDiameterCircleTool : public CStagedTool {
public:
    CDiameterCircleTool() : CStagedTool(kMeasureDiameterCircle) {}
    void FirstPress(CMeasureSurface& view, QPoint p) override;

protected:
    void Press(CMeasureSurface& view, QPoint p) override;
    void Band(CMeasureSurface& view, QPoint p) override;
};
