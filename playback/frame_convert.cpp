/*
 * Converts three FrameComponent descriptions of a decoded frame into the zeroed 24-bit bitmap from
 * EmptyFrameDib, writing B, G, R bytes one output row at a time, bottom source row first.
 * PackYuvFrameDib first checks the size and every component. It then turns the YuvMatrix into
 * fixed-point coefficients and expands them into per-sample tables. Each row goes either to a
 * planar fast path (chroma full or halved across, with an SSE2 loop when available) or to a
 * general path that handles any step and shift. PackRgbFrameDib shares the checks and only
 * reorders bytes.
 */
#include "playback/frame_convert.h"

#include "image/bitmap_header.h"
#include "playback/frame_dib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Samples of a component along one side of the frame of `pixels` pixels.
size_t Samples(int pixels, int shift)
{
    // Rounds up, so an odd edge still has a sample: 5 pixels with shift 1 give (5 + 1) >> 1 = 3
    // samples, and with shift 2 give (5 + 3) >> 2 = 2.
    return (static_cast<size_t>(pixels) + (size_t{1} << shift) - 1) >> shift;
}

// Callers check AcceptedSize first, so width and height are positive, Samples is at least 1 and
// the subtractions below cannot wrap.
bool Readable(int width, int height, const FrameComponent& c)
{
    if (c.data == nullptr || c.sampleStep == 0 || c.xShift < 0 || c.xShift > 2 || c.yShift < 0
        || c.yShift > 2)
        return false;
    // The offset of the last sample, checked so that no product wraps.
    const size_t rows = Samples(height, c.yShift) - 1;
    const size_t columns = Samples(width, c.xShift) - 1;
    // If rowStride exceeded size / rows, rowStride * rows alone would pass size, so the frame is
    // refused before multiplying; the same test bounds the step by the columns.
    if ((rows != 0 && c.rowStride > c.size / rows)
        || (columns != 0 && c.sampleStep > c.size / columns))
        return false;
    const size_t last = c.rowStride * rows + c.sampleStep * columns;
    // Example: a 4 x 2 component with step 1 and rowStride 4 has its last sample at 4 * 1 + 1 * 3
    // = 7, so size must be at least 8.
    return last < c.size;
}

bool AcceptedSize(int width, int height)
{
    // The area is formed in 64 bits because an int product of two large sides would overflow; 8192
    // x 8192 passes, 8193 x 8192 does not.
    return width > 0 && height > 0
           && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxFramePixels;
}

// The matrix in 3.13 fixed point: B, G, R = (yMul * Y + bias + the colour differences times
// their factors) >> 13. Every factor fits 16 bits for the matrices MakeCoefficients accepts.
constexpr int kFraction = 13;

struct YuvCoefficients {
    int16_t yMul, rV, gU, gV, bU;
    int32_t bias;   // the Y offset and the rounding
};

// Per-sample terms of YuvCoefficients, by sample value.
struct YuvTables {
    std::array<int32_t, 256> y, rV, gU, gV, bU;
};

// A matrix with weights outside 0.01..0.5 for red and blue or below 0.2 for green is no
// colour matrix any decoder names, and BT.601 stands in for it.
YuvCoefficients MakeCoefficients(YuvMatrix m)
{
    // The negated test also sends NaN weights to BT.601, because every comparison with NaN is
    // false.
    if (!(m.kr >= 0.01 && m.kr <= 0.5 && m.kb >= 0.01 && m.kb <= 0.5 && m.kr + m.kb <= 0.8)) {
        m.kr = 0.299;
        m.kb = 0.114;
    }
    const double kg = 1.0 - m.kr - m.kb;
    const double yScale = m.fullRange ? 1.0 : 255.0 / 219.0;
    const double yOffset = m.fullRange ? 0.0 : 16.0;
    const double cScale = m.fullRange ? 1.0 : 255.0 / 224.0;
    // Rounds to the nearest 1/8192: full-range BT.601 gives yMul 8192, rV 11485, bU 14516, gU
    // -2819 and gV -5850.
    const auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * (1 << kFraction))); };
    YuvCoefficients k;
    k.yMul = static_cast<int16_t>(fixed(yScale));
    k.rV = static_cast<int16_t>(fixed(2.0 * (1.0 - m.kr) * cScale));
    k.bU = static_cast<int16_t>(fixed(2.0 * (1.0 - m.kb) * cScale));
    // Green has no weight of its own and is solved from Y = kr R + kg G + kb B, which puts kg in
    // the denominator; the accepted weights keep kg at 0.2 or more.
    k.gU = static_cast<int16_t>(fixed(-2.0 * m.kb * (1.0 - m.kb) / kg * cScale));
    k.gV = static_cast<int16_t>(fixed(-2.0 * m.kr * (1.0 - m.kr) / kg * cScale));
    // Removes the 16 of limited-range Y and adds half of 8192 so that the final >> 13 rounds to
    // nearest; limited range gives yMul 9539 and bias -16 * 9539 + 4096 = -148528.
    k.bias = -static_cast<int32_t>(yOffset) * k.yMul + (1 << (kFraction - 1));
    return k;
}

YuvTables MakeTables(const YuvCoefficients& k)
{
    YuvTables t;
    for (int i = 0; i < 256; ++i) {
        const auto at = static_cast<size_t>(i);
        // Example, full-range BT.601 with Y = V = 255: R = (8192 * 255 + 4096 + 11485 * 127) >> 13
        // = 433, which Clamp turns into 255.
        t.y[at] = k.yMul * i + k.bias;
        t.rV[at] = k.rV * (i - 128);
        t.gU[at] = k.gU * (i - 128);
        t.gV[at] = k.gV * (i - 128);
        t.bU[at] = k.bU * (i - 128);
    }
    return t;
}

// v >> 13 limited to 0..255. The terms keep v >> 13 within -1024..1023: Y contributes at
// most -19..279 and the colour differences at most +-740 for the matrices accepted.
constexpr std::array<uint8_t, 2048> kClip = [] {
    std::array<uint8_t, 2048> t{};
    for (int i = 0; i < 2048; ++i)
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(i < 1024 ? 0 : i > 1279 ? 255 : i - 1024);
    return t;
}();

inline uint8_t Clamp(int32_t v)
{
    return kClip[static_cast<size_t>((v >> kFraction) + 1024)];
}

inline void PutPixel(uint8_t* out, int32_t y, int32_t r, int32_t g, int32_t b)
{
    out[0] = Clamp(y + b);
    out[1] = Clamp(y + g);
    out[2] = Clamp(y + r);
}

#if defined(__SSE2__)
// Sixteen pixels at a time of a row whose U and V are halved across, from x on while a pixel
// follows the sixteen (each pixel is stored as four bytes, the fourth overwritten by the next
// pixel). The same sums as PutPixel, so that both give the same bytes.
void ConvertHalvedRowSse2(const uint8_t* ys, const uint8_t* us, const uint8_t* vs, int width,
                          const YuvCoefficients& k, int& x, uint8_t*& out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    // Factors as pairs of 16-bit values, (for U, for V) or (for Y, 0).
    const auto pair = [](int16_t low, int16_t high) {
        return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16
                                                   | static_cast<uint16_t>(low)));
    };
    // madd multiplies 16-bit pairs and adds each pair's two products into 32 bits, so (Y, 0) with
    // (yMul, 0) gives Y * yMul, and a (U - 128, V - 128) pair with cG gives both green terms at
    // once.
    const __m128i yMul = pair(k.yMul, 0);
    const __m128i bias = _mm_set1_epi32(k.bias);
    const __m128i cR = pair(0, k.rV);
    const __m128i cG = pair(k.gU, k.gV);
    const __m128i cB = pair(k.bU, 0);
    alignas(16) uint32_t pixels[16];
    // x is always even, and x + 16 < width keeps the 16 Y bytes at x and the 8 U and V bytes at x
    // / 2 inside their components.
    for (; x + 16 < width; x += 16) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + x));
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(us + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + x / 2));
        const __m128i u16 = _mm_sub_epi16(_mm_unpacklo_epi8(u8, zero), c128);
        const __m128i v16 = _mm_sub_epi16(_mm_unpacklo_epi8(v8, zero), c128);
        const __m128i uvLow = _mm_unpacklo_epi16(u16, v16);
        const __m128i uvHigh = _mm_unpackhi_epi16(u16, v16);
        // Each (U, V) pair serves two neighbouring pixels.
        const __m128i uv[4] = {_mm_unpacklo_epi32(uvLow, uvLow), _mm_unpackhi_epi32(uvLow, uvLow),
                               _mm_unpacklo_epi32(uvHigh, uvHigh), _mm_unpackhi_epi32(uvHigh, uvHigh)};
        const __m128i yLow = _mm_unpacklo_epi8(y8, zero);
        const __m128i yHigh = _mm_unpackhi_epi8(y8, zero);
        // y32[j] holds pixels 4j..4j+3, the same four pixels whose chroma uv[j] repeats.
        const __m128i y32[4] = {_mm_unpacklo_epi16(yLow, zero), _mm_unpackhi_epi16(yLow, zero),
                                _mm_unpacklo_epi16(yHigh, zero), _mm_unpackhi_epi16(yHigh, zero)};
        __m128i r[4], g[4], b[4];
        for (int j = 0; j < 4; ++j) {
            const __m128i yTerm = _mm_add_epi32(_mm_madd_epi16(y32[j], yMul), bias);
            r[j] = _mm_srai_epi32(_mm_add_epi32(yTerm, _mm_madd_epi16(uv[j], cR)), kFraction);
            g[j] = _mm_srai_epi32(_mm_add_epi32(yTerm, _mm_madd_epi16(uv[j], cG)), kFraction);
            b[j] = _mm_srai_epi32(_mm_add_epi32(yTerm, _mm_madd_epi16(uv[j], cB)), kFraction);
        }
        // Signed and then unsigned saturation limit each sum to 0..255, the bounds kClip applies
        // in the scalar path.
        const __m128i r8 = _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3]));
        const __m128i g8 = _mm_packus_epi16(_mm_packs_epi32(g[0], g[1]), _mm_packs_epi32(g[2], g[3]));
        const __m128i b8 = _mm_packus_epi16(_mm_packs_epi32(b[0], b[1]), _mm_packs_epi32(b[2], b[3]));
        const __m128i bgLow = _mm_unpacklo_epi8(b8, g8);
        const __m128i bgHigh = _mm_unpackhi_epi8(b8, g8);
        const __m128i rLow = _mm_unpacklo_epi8(r8, zero);
        const __m128i rHigh = _mm_unpackhi_epi8(r8, zero);
        // Interleaving B with G and then with (R, 0) leaves each 32-bit word of pixels holding one
        // pixel's B, G, R and a zero byte.
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi16(bgLow, rLow));
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 4), _mm_unpackhi_epi16(bgLow, rLow));
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 8), _mm_unpacklo_epi16(bgHigh, rHigh));
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 12), _mm_unpackhi_epi16(bgHigh, rHigh));
        for (int i = 0; i < 16; ++i)
            std::memcpy(out + 3 * i, &pixels[i], 4);
        out += 48;
    }
}
#endif

// Rows of planar components whose samples lie side by side (step 1), chroma halved across (or
// not subsampled across when XShift is 0): two pixels share the chroma work.
template <int XShift>
void ConvertPlanarRow(const uint8_t* ys, const uint8_t* us, const uint8_t* vs, int width,
                      const YuvCoefficients& k, const YuvTables& t, uint8_t* out)
{
    if constexpr (XShift == 1) {
        int x = 0;
#if defined(__SSE2__)
        ConvertHalvedRowSse2(ys, us, vs, width, k, x, out);
#else
        (void)k;
#endif
        // Pixels x and x + 1 share the chroma sample x >> 1, so their three colour terms are
        // looked up once; this loop also finishes whatever the SSE2 loop left.
        for (; x + 1 < width; x += 2) {
            const uint8_t u = us[x >> 1], v = vs[x >> 1];
            const int32_t r = t.rV[v], g = t.gU[u] + t.gV[v], b = t.bU[u];
            PutPixel(out, t.y[ys[x]], r, g, b);
            PutPixel(out + 3, t.y[ys[x + 1]], r, g, b);
            out += 6;
        }
        // An odd width leaves one pixel with a chroma sample of its own: width 5 ends here at x =
        // 4, reading sample 2.
        if (x < width) {
            const uint8_t u = us[x >> 1], v = vs[x >> 1];
            PutPixel(out, t.y[ys[x]], t.rV[v], t.gU[u] + t.gV[v], t.bU[u]);
        }
    } else {
        (void)k;
        for (int x = 0; x < width; ++x) {
            const uint8_t u = us[x], v = vs[x];
            PutPixel(out, t.y[ys[x]], t.rV[v], t.gU[u] + t.gV[v], t.bU[u]);
            out += 3;
        }
    }
}

// Handles every layout the fast path refuses, for example U and V interleaved in one plane with
// step 2, or packed YUV whose three components point into one buffer.
void ConvertAnyRow(const FrameComponent (&c)[3], size_t row, int width, const YuvTables& t,
                   uint8_t* out)
{
    const uint8_t* ys = c[0].data + c[0].rowStride * (row >> c[0].yShift);
    const uint8_t* us = c[1].data + c[1].rowStride * (row >> c[1].yShift);
    const uint8_t* vs = c[2].data + c[2].rowStride * (row >> c[2].yShift);
    for (int x = 0; x < width; ++x) {
        const auto sx = static_cast<size_t>(x);
        // Pixel x reads sample x >> xShift, sampleStep bytes apart: x = 5 with shift 1 and step 2
        // reads byte 4 of the row.
        const uint8_t y = ys[c[0].sampleStep * (sx >> c[0].xShift)];
        const uint8_t u = us[c[1].sampleStep * (sx >> c[1].xShift)];
        const uint8_t v = vs[c[2].sampleStep * (sx >> c[2].xShift)];
        PutPixel(out, t.y[y], t.rV[v], t.gU[u] + t.gV[v], t.bU[u]);
        out += 3;
    }
}

} // namespace

std::vector<uint8_t> PackYuvFrameDib(int width, int height, const FrameComponent (&yuv)[3],
                                     const YuvMatrix& matrix)
{
    if (!AcceptedSize(width, height))
        return {};
    for (const FrameComponent& c : yuv)
        if (!Readable(width, height, c))
            return {};
    std::vector<uint8_t> dib = EmptyFrameDib(width, height);
    const YuvCoefficients coefficients = MakeCoefficients(matrix);
    const YuvTables tables = MakeTables(coefficients);
    const size_t dibStride = DibRowBytes(width);
    // Requires Y at full resolution with step 1, and U and V laid out alike with step 1 and halved
    // across at most; 4:2:0 and 4:2:2 planes both qualify.
    const bool planar = yuv[0].sampleStep == 1 && yuv[0].xShift == 0 && yuv[0].yShift == 0
                        && yuv[1].sampleStep == 1 && yuv[2].sampleStep == 1
                        && yuv[1].xShift == yuv[2].xShift && yuv[1].yShift == yuv[2].yShift
                        && yuv[1].xShift <= 1;
    uint8_t* out = dib.data() + sizeof(BitmapInfoHeader);
    for (int line = 0; line < height; ++line) {
        const auto row = static_cast<size_t>(height - 1 - line);   // bottom row first
        if (planar) {
            const uint8_t* ys = yuv[0].data + yuv[0].rowStride * row;
            // With yShift 1, source rows 6 and 7 both read chroma row 3.
            const uint8_t* us = yuv[1].data + yuv[1].rowStride * (row >> yuv[1].yShift);
            const uint8_t* vs = yuv[2].data + yuv[2].rowStride * (row >> yuv[2].yShift);
            if (yuv[1].xShift == 1)
                ConvertPlanarRow<1>(ys, us, vs, width, coefficients, tables, out);
            else
                ConvertPlanarRow<0>(ys, us, vs, width, coefficients, tables, out);
        } else {
            ConvertAnyRow(yuv, row, width, tables, out);
        }
        out += dibStride;   // the padding stays zero
    }
    return dib;
}

// Copies bytes only: a step of 3 or 4 lets the three components point into one packed B, G, R or
// B, G, R, x buffer.
std::vector<uint8_t> PackRgbFrameDib(int width, int height, const FrameComponent (&bgr)[3])
{
    if (!AcceptedSize(width, height))
        return {};
    for (const FrameComponent& c : bgr)
        if (!Readable(width, height, c) || c.xShift != 0 || c.yShift != 0)
            return {};
    std::vector<uint8_t> dib = EmptyFrameDib(width, height);
    const size_t dibStride = DibRowBytes(width);
    uint8_t* out = dib.data() + sizeof(BitmapInfoHeader);
    for (int line = 0; line < height; ++line) {
        const auto row = static_cast<size_t>(height - 1 - line);
        const uint8_t* b = bgr[0].data + bgr[0].rowStride * row;
        const uint8_t* g = bgr[1].data + bgr[1].rowStride * row;
        const uint8_t* r = bgr[2].data + bgr[2].rowStride * row;
        for (int x = 0; x < width; ++x) {
            const auto sx = static_cast<size_t>(x);
            out[3 * sx] = b[bgr[0].sampleStep * sx];
            out[3 * sx + 1] = g[bgr[1].sampleStep * sx];
            out[3 * sx + 2] = r[bgr[2].sampleStep * sx];
        }
        out += dibStride;
    }
    return dib;
}
