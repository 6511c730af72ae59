// The pen measurements are drawn with, from a style code, width and colour: the one builder for
// stored measurements, the chain in progress, the marks and rubber band of the tools and the
// settings dialog's preview.
#pragma once

#include "settings/measure_settings.h"

#include <QPen>

#include <cstdint>

// Style codes 0 to 4 are solid, dash, dot, dash-dot and dash-dot-dot; any other code is solid.
// A style other than solid shows only on a one-pixel pen: a width of 1 or less (0 and negative
// widths included) gives a one-pixel styled pen with flat caps (the end point is not drawn), a
// wider one a solid pen of that width (at most kMaxPenWidth) with round caps and joins.
QPen MeasurePen(int32_t lineType, int32_t lineWidth, uint32_t colorRef);

// The width in pixels MeasurePen draws a width with: 1 to kMaxPenWidth.
int MeasurePenWidth(int32_t lineWidth);
