/*
 * Maps a histogram count to a window row on a log or linear scale, from base up to base - span.
 */
#include "image/histogram_scale.h"

#include <cmath>

int HistogramRowLog(int32_t count, int32_t maxCount, int base, int span)
{
    const float scale = static_cast<float>(span / std::log10(double(maxCount) + 1.0));
    // Example: count 9, maxCount 99, span 100 gives scale 100 / 2 = 50 and row base - 50.
    return static_cast<int>(double(base) - std::log10(double(count) + 1.0) * double(scale));
}

int HistogramRowLinear(int32_t count, int32_t maxCount, int base, int span)
{
    const float scale = float(span) / float(maxCount);
    return static_cast<int>(float(base) - float(count) * scale);
}
