#include "settings/measure_pen.h"

#include "settings/color_ref.h"

#include <algorithm>

QPen MeasurePen(int32_t lineType, int32_t lineWidth, uint32_t colorRef)
{
    QPen pen(QColorFromColorRef(colorRef));
    if (lineWidth <= 1) {
        pen.setWidth(1);
        pen.setCapStyle(Qt::FlatCap);
        switch (lineType) {
        case 1: pen.setStyle(Qt::DashLine); break;
        case 2: pen.setStyle(Qt::DotLine); break;
        case 3: pen.setStyle(Qt::DashDotLine); break;
        case 4: pen.setStyle(Qt::DashDotDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
        }
        return pen;
    }
    pen.setWidth(std::min(lineWidth, kMaxPenWidth));
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
