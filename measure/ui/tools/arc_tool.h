// The arc tool: the start, a point the arc passes through and the end; a fourth press places
// the label. An end that gives no circle is refused and the tool waits for another.
#pragma once

#include "measure/ui/tools/staged_tool.h"

class CArcTool : public CStagedTool {
public:
    CArcTool() : CStagedTool(kMeasureArc) {}
    void FirstPress(CImageView& view, QPoint p) override;

protected:
    void Press(CImageView& view, QPoint p) override;

private:
    QPoint m_first;
};
