// The pen measurements are drawn with, from the settings' style code, width and colour.
#pragma once

#include <QPen>

#include <cstdint>

// Widest pen drawn, pixels; wider widths are drawn at this width.
inline constexpr int kMaxPenWidth = 1000;

// Style codes 0 to 4 are solid, dash, dot, dash-dot and dash-dot-dot; any other code is solid.
// A style other than solid shows only on a one-pixel pen: a width of 1 or less (0 and negative
// widths included) gives a one-pixel styled pen with flat caps, a wider one a solid pen of that
// width (at most kMaxPenWidth) with round caps and joins.
QPen MeasurePen(int32_t lineType, int32_t lineWidth, uint32_t colorRef);
