// Vertical positions of histogram curves, in pixels of a window whose y grows downwards.
#pragma once

#include <cstdint>

// The row of a count on the logarithmic scale: scale = span / log10(maxCount + 1) kept as a
// 32-bit float, then base - log10(count + 1) * scale in double, truncated toward zero. The
// largest count reaches base - span, a count of 0 lies on base. maxCount must be above 0.
int HistogramRowLog(int32_t count, int32_t maxCount, int base, int span);

// The row of a count on the linear scale: scale = span / maxCount in 32-bit float, then
// base - count * scale in 32-bit float, truncated toward zero. maxCount must be above 0.
int HistogramRowLinear(int32_t count, int32_t maxCount, int base, int span);
