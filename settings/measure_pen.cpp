/*
 * Builds the QPen for measurement drawing from a style code, a width and a 0x00BBGGRR colour.
 */
#include "settings/measure_pen.h"

#include "settings/color_ref.h"

#include <algorithm>

int MeasurePenWidth(int32_t lineWidth)
{
    return std::clamp<int32_t>(lineWidth, 1, kMaxPenWidth);
}

QPen MeasurePen(int32_t lineType, int32_t lineWidth, uint32_t colorRef)
{
    QPen pen(QColorFromColorRef(colorRef));
    pen.setWidth(MeasurePenWidth(lineWidth));
    // The choice uses the raw width, not the clamped one: a lineWidth of 0 or -5 gives a styled
    // one-pixel pen, while 2 gives a solid round pen even when the style is dash.
    if (lineWidth <= 1) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        switch (lineType) {
        case kPenDash: pen.setStyle(Qt::DashLine); break;
        case kPenDot: pen.setStyle(Qt::DotLine); break;
        case kPenDashDot: pen.setStyle(Qt::DashDotLine); break;
        case kPenDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
        }
        return pen;
    }
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
