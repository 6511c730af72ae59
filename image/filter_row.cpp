// Convolution rows; see filter_row.h for the arithmetic.
//
// Pixels whose taps all lie inside the picture take a vectorised path over their nonzero
// weights: the sums are whole numbers below 2^15 (16-bit lanes) or 2^24 (float lanes), so
// they are exact, and so is the truncated float quotient s / divisor. Other pixels (the
// border, or kernels with large or many weights) go through the exact integer formula.
#include "image/filter_row.h"
#include "image/vector_loops.h"

#include <algorithm>

namespace {

using Wide = __int128;

// Whole numbers up to 2^24 are exact in a float; sums up to 2^15 fit a 16-bit lane.
constexpr int64_t kFloatExact = int64_t(1) << 24;
constexpr int64_t kShortExact = int64_t(1) << 15;

// Acc is int64_t or __int128, so division truncates toward zero. At a border with s = 1000, cur =
// 6, total = 9 and divisor = 9: v = 9000 / 54 = 166.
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
    // Limits the columns to taps inside the row. With size 3 (h = 1): x = 0 gives jFirst 1, and
    // with width 10, x = 9 gives jEnd min(3, 2) = 2.
    const int32_t jFirst = std::max(0, h - x);
    const int32_t jEnd = int32_t(std::min<int64_t>(size, int64_t(width) - x + h));
    Acc s[3] = {0, 0, 0};
    Acc cur = 0;
    for (int32_t i = 0; i < size; ++i) {
        const uint8_t* row = rows[i];
        // A row outside the picture adds to neither s nor cur.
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

// Inner part of a row: byte i of the result from bytes i of the N tap lines.
struct Inner {
    const uint8_t* line[kMaxFastTaps];
    int32_t weight[kMaxFastTaps];
    int32_t count;     // bytes
    float divisor;
    bool divide;       // false: v = s + offset
    int32_t offset;    // limited to +-2^25, which keeps every limited result
};

inline uint8_t Limited(int32_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

template <int N, bool Divide>
[[gnu::always_inline]] inline void InnerShort(const Inner& in, uint8_t* __restrict result)
{
    const uint8_t* line[N > 0 ? N : 1];
    int16_t w[N > 0 ? N : 1];
    for (int t = 0; t < N; ++t) {
        line[t] = in.line[t];
        w[t] = int16_t(in.weight[t]);
    }
    const float d = in.divisor;
    const int32_t offset = in.offset;
    for (int32_t i = 0; i < in.count; ++i) {
        // A 16-bit sum is exact because this path is chosen only when 255 * magnitude is below
        // 2^15.
        int16_t s = 0;
        for (int t = 0; t < N; ++t)
            s = int16_t(s + w[t] * line[t][i]);
        const int32_t q = Divide ? int32_t(float(s) / d) : int32_t(s);
        result[i] = Limited(q + offset);
    }
}

template <int N, bool Divide>
[[gnu::always_inline]] inline void InnerFloat(const Inner& in, uint8_t* __restrict result)
{
    const uint8_t* line[N > 0 ? N : 1];
    float w[N > 0 ? N : 1];
    for (int t = 0; t < N; ++t) {
        line[t] = in.line[t];
        w[t] = float(in.weight[t]);
    }
    const float d = in.divisor;
    const int32_t offset = in.offset;
    for (int32_t i = 0; i < in.count; ++i) {
        float s = 0.0f;
        for (int t = 0; t < N; ++t)
            s += w[t] * float(line[t][i]);
        const int32_t q = Divide ? int32_t(s / d) : int32_t(s);
        result[i] = Limited(q + offset);
    }
}

template <bool Short, bool Divide>
[[gnu::always_inline]] inline void InnerTaps(const Inner& in, int32_t taps, uint8_t* result)
{
// One switch case per tap count, so N is a compile-time constant and the tap loop can unroll; 0
// taps (all weights zero) gives s = 0.
#define LENSORA_TAPS(N)                                                                      \
    case N:                                                                                  \
        if constexpr (Short)                                                                 \
            InnerShort<N, Divide>(in, result);                                               \
        else                                                                                 \
            InnerFloat<N, Divide>(in, result);                                               \
        break;
    switch (taps) {
        LENSORA_TAPS(0)
        LENSORA_TAPS(1)
        LENSORA_TAPS(2)
        LENSORA_TAPS(3)
        LENSORA_TAPS(4)
        LENSORA_TAPS(5)
        LENSORA_TAPS(6)
        LENSORA_TAPS(7)
        LENSORA_TAPS(8)
        LENSORA_TAPS(9)
    default:
        break;
    }
#undef LENSORA_TAPS
}

LENSORA_VECTOR_LOOP
void InnerRow(const Inner& in, int32_t taps, bool shortSums, uint8_t* result)
{
    // Picks one of four instantiations at run time, so the inner loop has no branches.
    if (shortSums) {
        if (in.divide)
            InnerTaps<true, true>(in, taps, result);
        else
            InnerTaps<true, false>(in, taps, result);
    } else {
        if (in.divide)
            InnerTaps<false, true>(in, taps, result);
        else
            InnerTaps<false, false>(in, taps, result);
    }
}

} // namespace

bool PrepareFilter(FilterSpec& spec, const int32_t* weights, int32_t size, int32_t divisor,
                   int32_t offset)
{
    if (!weights || size < 1)
        return false;
    // Kept in 128 bits, so adding size * size 32-bit weights cannot overflow before the limit
    // check.
    Wide total = 0;
    Wide magnitude = 0;
    int32_t taps = 0;
    for (int32_t i = 0; i < size; ++i)
        for (int32_t j = 0; j < size; ++j) {
            const int32_t w = weights[int64_t(i) * size + j];
            total += w;
            magnitude += w < 0 ? -Wide(w) : Wide(w);
            // Zero weights are never recorded, and once taps is -1 nothing more is recorded.
            if (w == 0 || taps < 0)
                continue;
            // A nonzero weight beyond kMaxFastTaps sets taps to -1, which turns off the vectorised
            // path.
            if (taps == kMaxFastTaps) {
                taps = -1;
                continue;
            }
            spec.tapRow[taps] = i;
            spec.tapColumn[taps] = j;
            spec.tapWeight[taps] = w;
            ++taps;
        }
    if (magnitude >= (Wide(1) << 56))
        return false;
    spec.weights = weights;
    spec.size = size;
    spec.divisor = divisor;
    spec.offset = offset;
    spec.total = int64_t(total);
    spec.magnitude = int64_t(magnitude);
    spec.taps = taps;
    return true;
}

void FilterRow(const FilterSpec& spec, const uint8_t* const* rows, int32_t width,
               int32_t channels, uint8_t* result)
{
    const int32_t size = spec.size;
    const int32_t h = size / 2;
    // When small, every sum of 255 * |weight| fits below 2^24, so int64_t is enough at the border;
    // otherwise the 128-bit type is used.
    const bool small = 255 * spec.magnitude < kFloatExact;
    // The inner path needs small sums, a recorded tap list, a divisor exact in a float, and every
    // kernel row inside the picture.
    bool inner = small && spec.taps >= 0 && spec.divisor >= -kFloatExact
                 && spec.divisor <= kFloatExact;
    for (int32_t i = 0; inner && i < size; ++i)
        inner = rows[i] != nullptr;
    // Pixels left .. right - 1 have every tap inside the row.
    const int32_t left = std::min(h, width);
    // With width 10 and size 3: left 1 and right 9, so pixels 1 to 8 are inner; without the inner
    // path right equals left and every pixel takes FilterPixel.
    const int32_t right = inner ? std::max(left, int32_t(width - (size - h - 1))) : left;

    for (int32_t x = 0; x < width; ++x) {
        // Jumps over the inner range, which InnerRow fills below; only border pixels go through
        // FilterPixel.
        if (x == left && right > left)
            x = right;
        if (x >= width)
            break;
        if (small)
            FilterPixel<int64_t>(spec, rows, width, channels, x, result);
        else
            FilterPixel<Wide>(spec, rows, width, channels, x, result);
    }
    if (right <= left)
        return;

    Inner in;
    const int32_t lo = left * channels;
    in.count = (right - left) * channels;
    for (int32_t t = 0; t < spec.taps; ++t) {
        // Points at tap t's byte for the first inner pixel. tapColumn 0 with h = 1 starts one
        // pixel to the left.
        in.line[t] = rows[spec.tapRow[t]] + lo + (spec.tapColumn[t] - h) * channels;
        in.weight[t] = spec.tapWeight[t];
    }
    // Inside, cur equals total.
    in.divide = spec.divisor != 0 && spec.total != 0;
    in.divisor = float(spec.divisor);
    in.offset = int32_t(std::clamp<int64_t>(spec.offset, -2 * kFloatExact, 2 * kFloatExact));
    // Uses 16-bit lanes only when 255 * magnitude is below 2^15; otherwise float lanes.
    InnerRow(in, spec.taps, 255 * spec.magnitude < kShortExact, result + lo);
}
