// Smoothing kernel and one-dimensional blur; see gaussian_kernel.h for the rounding contract.
#include "image/gaussian_kernel.h"
#include "image/vector_loops.h"

#include <algorithm>
#include <cmath>

std::vector<float> MakeGaussianKernel(float radius)
{
    if (!std::isfinite(radius))
        return {};
    // Radius 2 gives sigma 1.25, reach 2.5 and half ceil(2.0) = 2, so the length is 5.
    const double sigma = std::fabs(double(radius) / 2.0) + 0.25;
    const double reach = 2.0 * sigma;
    const double half = std::ceil(reach - 0.5);
    // A kernel longer than kMaxGaussianLength gives an empty result.
    if (half > double(kMaxGaussianLength / 2))
        return {};
    // Since sigma is at least 0.25, half is at least 0 and the length is odd and at least 1.
    const int32_t length = std::max(1, 2 * int32_t(half) + 1);
    const int32_t m = length / 2;
    const double twoSigma2 = 2.0 * sigma * sigma;

    std::vector<double> w(size_t(length), 0.0);
    // Each outer weight is the mean of 50 samples at steps of 0.02 across its unit cell; samples
    // beyond reach add nothing, which cuts off the tail.
    for (int32_t i = m + 1; i < length; ++i) {
        const double base = i - m - 0.5;
        double sum = 0.0;
        for (int j = 1; j <= 50; ++j) {
            const double t = base + 0.02 * j;
            if (t <= reach)
                sum += std::exp(-(t * t) / twoSigma2);
        }
        w[size_t(i)] = sum / 50.0;
    }
    // The left half mirrors the right half.
    for (int32_t i = 0; i < m; ++i)
        w[size_t(i)] = w[size_t(length - 1 - i)];
    double centre = 0.0;
    // The centre weight is the mean of 51 samples at t = 0.5, 0.52, up to 1.5.
    for (int j = 0; j <= 50; ++j) {
        const double t = 0.5 + 0.02 * j;
        centre += std::exp(-(t * t) / twoSigma2);
    }
    w[size_t(m)] = centre / 51.0;

    // Normalised so the float weights sum to 1, up to rounding.
    double total = 0.0;
    for (double v : w)
        total += v;
    std::vector<float> weights(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        weights[size_t(i)] = float(w[size_t(i)] / total);
    return weights;
}

// Returns the taps of position p that lie inside a line of n values. With p = 0, n = 10 and length
// 5: first 0, last 2, count 3, starting at kernel weight 2.
BlurTaps LineTaps(int32_t p, int32_t n, int32_t length)
{
    const int32_t m = length / 2;
    const int32_t first = std::max(0, p - m);
    const int32_t last = std::min(n - 1, p - m + length - 1);
    return BlurTaps{first, last - first + 1, first - p + m};
}

namespace {

inline int32_t Rounded(float sum)
{
    // Adds 0.5 and truncates, which rounds the non-negative sums; the cap catches float sums just
    // above 255.
    return std::min(int32_t(sum + 0.5f), 255);
}

inline void Store(uint8_t* to, int32_t v) { *to = uint8_t(v); }
inline void Store(float* to, int32_t v) { *to = float(v); }

// Positions whose taps are cut by an end of the line.
template <class Out>
void BlurLineEdge(const uint8_t* source, Out* result, int32_t p, int32_t n, int32_t channels,
                  const float* weights, int32_t length)
{
    const BlurTaps t = LineTaps(p, n, length);
    // Dividing by the weights that remain keeps the brightness level at a cut edge.
    float den = 0.0f;
    for (int32_t k = 0; k < t.count; ++k)
        den += weights[t.weight + k];
    for (int32_t c = 0; c < channels; ++c) {
        float num = 0.0f;
        for (int32_t k = 0; k < t.count; ++k)
            num += weights[t.weight + k] * float(source[size_t(t.first + k) * channels + c]);
        Store(result + size_t(p) * channels + c, Rounded(num / den));
    }
}

// Positions whose taps cover the whole kernel: values lo .. hi - 1.
template <class Out>
[[gnu::always_inline]] inline void BlurInner(const uint8_t* source, Out* __restrict result,
                                             int32_t lo, int32_t hi, int32_t channels,
                                             const float* weights, int32_t length)
{
    // i counts bytes, so neighbouring pixels of the same channel lie `channels` bytes apart, and
    // interleaved channels are handled in one pass.
    const int32_t b = channels;
    // A 3-tap kernel gets an unrolled loop.
    if (length == 3) {
        const float w0 = weights[0], w1 = weights[1], w2 = weights[2];
        for (int32_t i = lo; i < hi; ++i) {
            float s = w0 * float(source[i - b]);
            s += w1 * float(source[i]);
            s += w2 * float(source[i + b]);
            Store(result + i, Rounded(s));
        }
        return;
    }
    const int32_t m = length / 2;
    for (int32_t i = lo; i < hi; ++i) {
        const uint8_t* first = source + i - m * b;
        float s = 0.0f;
        for (int32_t k = 0; k < length; ++k)
            s += weights[k] * float(first[k * b]);
        Store(result + i, Rounded(s));
    }
}

// One wrapper per output type, so LENSORA_VECTOR_LOOP applies to each instantiation.
LENSORA_VECTOR_LOOP
void BlurInnerBytes(const uint8_t* source, uint8_t* result, int32_t lo, int32_t hi,
                    int32_t channels, const float* weights, int32_t length)
{
    BlurInner(source, result, lo, hi, channels, weights, length);
}

LENSORA_VECTOR_LOOP
void BlurInnerFloats(const uint8_t* source, float* result, int32_t lo, int32_t hi,
                     int32_t channels, const float* weights, int32_t length)
{
    BlurInner(source, result, lo, hi, channels, weights, length);
}

void BlurInnerAny(const uint8_t* source, uint8_t* result, int32_t lo, int32_t hi,
                  int32_t channels, const float* weights, int32_t length)
{
    BlurInnerBytes(source, result, lo, hi, channels, weights, length);
}

void BlurInnerAny(const uint8_t* source, float* result, int32_t lo, int32_t hi,
                  int32_t channels, const float* weights, int32_t length)
{
    BlurInnerFloats(source, result, lo, hi, channels, weights, length);
}

template <class Out>
void BlurLineAny(const uint8_t* source, Out* result, int32_t n, int32_t channels,
                 const float* weights, int32_t length)
{
    const int32_t m = length / 2;
    // A line shorter than the kernel has every position cut by an end.
    if (n < length) {
        for (int32_t p = 0; p < n; ++p)
            BlurLineEdge(source, result, p, n, channels, weights, length);
        return;
    }
    for (int32_t p = 0; p < m; ++p)
        BlurLineEdge(source, result, p, n, channels, weights, length);
    for (int32_t p = n - m; p < n; ++p)
        BlurLineEdge(source, result, p, n, channels, weights, length);
    // The inner range is in bytes, from m * channels to (n - m) * channels.
    BlurInnerAny(source, result, m * channels, (n - m) * channels, channels, weights, length);
}

} // namespace

void BlurLine(const uint8_t* source, uint8_t* result, int32_t n, int32_t channels,
              const float* weights, int32_t length)
{
    BlurLineAny(source, result, n, channels, weights, length);
}

void BlurLine(const uint8_t* source, float* result, int32_t n, int32_t channels,
              const float* weights, int32_t length)
{
    // Stores the rounded integers as floats, so a vertical pass sees the same values a byte result
    // would hold.
    BlurLineAny(source, result, n, channels, weights, length);
}

LENSORA_VECTOR_LOOP
void BlurAcross(const float* const* lines, const float* weights, int32_t count, bool full,
                uint8_t* __restrict result, int32_t bytes)
{
    // When full, all kernel lines are present, the weights sum to 1, and no division is needed;
    // otherwise the sum is divided by the weights of the lines present.
    if (full && count == 3) {
        const float* l0 = lines[0];
        const float* l1 = lines[1];
        const float* l2 = lines[2];
        const float w0 = weights[0], w1 = weights[1], w2 = weights[2];
        for (int32_t i = 0; i < bytes; ++i) {
            float s = w0 * l0[i];
            s += w1 * l1[i];
            s += w2 * l2[i];
            result[i] = uint8_t(Rounded(s));
        }
        return;
    }
    if (full) {
        for (int32_t i = 0; i < bytes; ++i) {
            float s = 0.0f;
            for (int32_t k = 0; k < count; ++k)
                s += weights[k] * lines[k][i];
            result[i] = uint8_t(Rounded(s));
        }
        return;
    }
    float den = 0.0f;
    for (int32_t k = 0; k < count; ++k)
        den += weights[k];
    for (int32_t i = 0; i < bytes; ++i) {
        float num = 0.0f;
        for (int32_t k = 0; k < count; ++k)
            num += weights[k] * lines[k][i];
        result[i] = uint8_t(Rounded(num / den));
    }
}
