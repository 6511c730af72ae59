// One row of a square convolution with the edge rule of CPicture::Filter.
//
// For every pixel and channel, over the taps inside the picture: s = sum(weight * value) and
// cur = sum(weight). Then, with integer division truncating toward zero,
//   divisor 0 or cur 0:  v = s + offset
//   cur equal to total:  v = s / divisor + offset
//   otherwise:           v = (s * total) / (cur * divisor) + offset
// limited to 0 .. 255. `total` is the sum of all weights.
#pragma once

#include <cstdint>

// Most nonzero weights the vectorised inner part of a row handles.
constexpr int32_t kMaxFastTaps = 9;

struct FilterSpec {
    const int32_t* weights = nullptr;  // size x size, row-major; row 0 weights the row below
    int32_t size = 0;
    int32_t divisor = 0;
    int32_t offset = 0;
    int64_t total = 0;
    int64_t magnitude = 0;  // sum of |weight|
    // Nonzero weights (at most kMaxFastTaps; `taps` is -1 when there are more).
    int32_t taps = 0;
    int32_t tapRow[kMaxFastTaps] = {};
    int32_t tapColumn[kMaxFastTaps] = {};
    int32_t tapWeight[kMaxFastTaps] = {};
};

// Fills `spec`; false when the kernel is missing, its size is below 1, or the sum of the
// weights' magnitudes reaches 2^56 (beyond exact integer arithmetic).
bool PrepareFilter(FilterSpec& spec, const int32_t* weights, int32_t size, int32_t divisor,
                   int32_t offset);

// Result row of `width` pixels of `channels` (1 .. 3) byte channels. rows[i]
// (i = 0 .. size - 1) is the picture row y + i - size / 2, or null when that row lies outside
// the picture.
void FilterRow(const FilterSpec& spec, const uint8_t* const* rows, int32_t width,
               int32_t channels, uint8_t* result);
