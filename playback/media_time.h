// Clip times: the player speaks seconds, the pipeline counts in 100-nanosecond units.
#pragma once

#include <cstdint>
#include <optional>

// Seconds of a count of 100-ns units.
inline double UnitsToSeconds(int64_t units) { return static_cast<double>(units) * 1e-7; }

// Whole 100-ns units of seconds, truncated toward zero; nothing for a value that is not a
// number or does not fit in 64 bits.
inline std::optional<int64_t> SecondsToUnits(double seconds)
{
    const double units = seconds * 1e7;
    if (!(units > -9.2e18 && units < 9.2e18))
        return std::nullopt;
    return static_cast<int64_t>(units);
}

// The slider position (0..1000) for a position and a duration in seconds: thousandths of the
// duration, truncated toward zero; 0 when the duration is not positive.
inline int SliderPosition(double position, double duration)
{
    if (!(duration > 0.0))
        return 0;
    const double v = position * 1000.0 / duration;
    if (!(v > -2e9 && v < 2e9))
        return 0;
    return static_cast<int>(v);
}
