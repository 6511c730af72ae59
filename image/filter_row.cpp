// Convolution rows; see filter_row.h for the arithmetic.
#include "image/filter_row.h"

#include <algorithm>

namespace {

using Wide = __int128;

constexpr int64_t kFloatExact = int64_t(1) << 24;

template <class Acc>
uint8_t Finish(Acc s, Acc cur, const FilterSpec& spec)
{
    Acc v;
    if (spec.divisor == 0 || cur == 0)
        v = s + spec.offset;
    else if (cur == Acc(spec.total))
        v = s / spec.divisor + spec.offset;
    else
        v = (s * Acc(spec.total)) / (cur * Acc(spec.divisor)) + spec.offset;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : int32_t(v));
}

// Any pixel, any kernel: the taps outside the picture are skipped.
template <class Acc>
void FilterPixel(const FilterSpec& spec, const uint8_t* const* rows, int32_t width,
                 int32_t channels, int32_t x, uint8_t* result)
{
    const int32_t size = spec.size;
    const int32_t h = size / 2;
    const int32_t jFirst = std::max(0, h - x);
    const int32_t jEnd = int32_t(std::min<int64_t>(size, int64_t(width) - x + h));
    Acc s[3] = {0, 0, 0};
    Acc cur = 0;
    for (int32_t i = 0; i < size; ++i) {
        const uint8_t* row = rows[i];
        if (!row)
            continue;
        const int32_t* k = spec.weights + int64_t(i) * size;
        for (int32_t j = jFirst; j < jEnd; ++j) {
            const Acc w = k[j];
            const uint8_t* p = row + int64_t(x + j - h) * channels;
            cur += w;
            for (int32_t c = 0; c < channels; ++c)
                s[c] += w * p[c];
        }
    }
    for (int32_t c = 0; c < channels; ++c)
        result[int64_t(x) * channels + c] = Finish(s[c], cur, spec);
}

// 3 x 3 kernel, all nine taps inside: byte positions lo .. hi - 1 of the row. The sums are
// whole numbers below 2^24, so float holds them and the truncated float quotient exactly.
template <bool Divide>
void Interior3(const FilterSpec& spec, const uint8_t* const* rows, int32_t lo, int32_t hi,
               int32_t b, uint8_t* result)
{
    const int32_t* k = spec.weights;
    const float k0 = float(k[0]), k1 = float(k[1]), k2 = float(k[2]);
    const float k3 = float(k[3]), k4 = float(k[4]), k5 = float(k[5]);
    const float k6 = float(k[6]), k7 = float(k[7]), k8 = float(k[8]);
    const float d = float(spec.divisor);
    // |quotient| < 2^24, so a nearer offset gives the same limited result without overflow.
    const int32_t offset = int32_t(std::clamp<int64_t>(spec.offset, -2 * kFloatExact, 2 * kFloatExact));
    const uint8_t* r0 = rows[0];
    const uint8_t* r1 = rows[1];
    const uint8_t* r2 = rows[2];
    for (int32_t i = lo; i < hi; ++i) {
        const float s = k0 * float(r0[i - b]) + k1 * float(r0[i]) + k2 * float(r0[i + b])
                        + k3 * float(r1[i - b]) + k4 * float(r1[i]) + k5 * float(r1[i + b])
                        + k6 * float(r2[i - b]) + k7 * float(r2[i]) + k8 * float(r2[i + b]);
        int32_t v = Divide ? int32_t(s / d) : int32_t(s);
        v += offset;
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        result[i] = uint8_t(v);
    }
}

} // namespace

bool PrepareFilter(FilterSpec& spec, const int32_t* weights, int32_t size, int32_t divisor,
                   int32_t offset)
{
    if (!weights || size < 1)
        return false;
    Wide total = 0;
    Wide magnitude = 0;
    const int64_t n = int64_t(size) * size;
    for (int64_t i = 0; i < n; ++i) {
        total += weights[i];
        magnitude += weights[i] < 0 ? -Wide(weights[i]) : Wide(weights[i]);
    }
    if (magnitude >= (Wide(1) << 56))
        return false;
    spec.weights = weights;
    spec.size = size;
    spec.divisor = divisor;
    spec.offset = offset;
    spec.total = int64_t(total);
    spec.small = 255 * magnitude < kFloatExact;
    spec.fastInterior = spec.small && size == 3 && divisor >= -kFloatExact
                        && divisor <= kFloatExact;
    return true;
}

void FilterRow(const FilterSpec& spec, const uint8_t* const* rows, int32_t width,
               int32_t channels, uint8_t* result)
{
    bool allRows = true;
    for (int32_t i = 0; i < spec.size; ++i)
        allRows = allRows && rows[i] != nullptr;

    if (spec.fastInterior && allRows && width >= 3) {
        FilterPixel<int64_t>(spec, rows, width, channels, 0, result);
        FilterPixel<int64_t>(spec, rows, width, channels, width - 1, result);
        const int32_t lo = channels;
        const int32_t hi = (width - 1) * channels;
        // Inside, cur equals total.
        if (spec.divisor != 0 && spec.total != 0)
            Interior3<true>(spec, rows, lo, hi, channels, result);
        else
            Interior3<false>(spec, rows, lo, hi, channels, result);
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        if (spec.small)
            FilterPixel<int64_t>(spec, rows, width, channels, x, result);
        else
            FilterPixel<Wide>(spec, rows, width, channels, x, result);
    }
}
