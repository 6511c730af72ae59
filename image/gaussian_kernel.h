// The smoothing kernel and the one-dimensional blur that applies it along rows and columns.
//
// Rounding contract shared by BlurLine and BlurAcross: every sum is a 32-bit float added up
// in tap order (lowest position first). A position whose taps cover the whole kernel gets
// sum(w(i) * value) + 0.5, truncated; a position near the end of a line, or any position of a
// line shorter than the kernel, gets sum(w * value) / sum(w) + 0.5 over the taps inside the
// line, truncated. Results above 255 are stored as 255.
#pragma once

#include <cstdint>
#include <vector>

// Longest kernel MakeGaussianKernel makes.
constexpr int32_t kMaxGaussianLength = 65535;

// Weights w(0) .. w(L - 1) for a radius, L odd, symmetric, normalised to sum 1. Empty when the
// radius is not finite or would need more than kMaxGaussianLength weights.
std::vector<float> MakeGaussianKernel(float radius);

// Taps of position p in a line of n positions under a kernel of `length` weights: positions
// first .. first + count - 1, weighted w(weight) .. w(weight + count - 1).
struct BlurTaps {
    int32_t first = 0;
    int32_t count = 0;
    int32_t weight = 0;
};
BlurTaps LineTaps(int32_t p, int32_t n, int32_t length);

// Blurs a line of n positions of `channels` interleaved byte channels (n * channels values in
// `source` and `result`, which must not overlap). The float form stores the same whole-number
// results as floats, ready for BlurAcross.
void BlurLine(const uint8_t* source, uint8_t* result, int32_t n, int32_t channels,
              const float* weights, int32_t length);
void BlurLine(const uint8_t* source, float* result, int32_t n, int32_t channels,
              const float* weights, int32_t length);

// The blur along the other direction: one result line of `bytes` values from `count` lines
// of whole numbers 0 .. 255 (the taps of one position), weighted weights[0 .. count - 1].
// `full` means the taps cover the whole kernel (no division).
void BlurAcross(const float* const* lines, const float* weights, int32_t count, bool full,
                uint8_t* result, int32_t bytes);
