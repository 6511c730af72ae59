// The three-point circle tool: three points on the circle; a fourth press places the label.
// A third point that gives no circle is refused and the tool waits for another.
#pragma once

#include "measure/ui/tools/staged_tool.h"

class CThreePointCircleTool : public CStagedTool {
public:
    CThreePointCircleTool() : CStagedTool(kMeasureThreePointCircle) {}
    void FirstPress(CImageView& view, QPoint p) override;

protected:
    void Press(CImageView& view, QPoint p) override;

private:
    QPoint m_first;
};
