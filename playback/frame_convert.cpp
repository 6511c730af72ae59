#include "playback/frame_convert.h"

#include "image/bitmap_header.h"
#include "playback/frame_dib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Samples of a component along one side of the frame of `pixels` pixels.
size_t Samples(int pixels, int shift)
{
    return (static_cast<size_t>(pixels) + (size_t{1} << shift) - 1) >> shift;
}

bool Readable(int width, int height, const FrameComponent& c)
{
    if (c.data == nullptr || c.sampleStep == 0 || c.xShift < 0 || c.xShift > 2 || c.yShift < 0
        || c.yShift > 2)
        return false;
    // The offset of the last sample, checked so that no product wraps.
    const size_t rows = Samples(height, c.yShift) - 1;
    const size_t columns = Samples(width, c.xShift) - 1;
    if ((rows != 0 && c.rowStride > c.size / rows)
        || (columns != 0 && c.sampleStep > c.size / columns))
        return false;
    const size_t last = c.rowStride * rows + c.sampleStep * columns;
    return last < c.size;
}

bool AcceptedSize(int width, int height)
{
    return width > 0 && height > 0
           && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxFramePixels;
}

// A bitmap block with its header written and room for the rows.
std::vector<uint8_t> EmptyDib(int width, int height)
{
    const size_t dibStride = DibRowBytes(width);
    const size_t imageSize = dibStride * static_cast<size_t>(height);
    BitmapInfoHeader header;
    header.biSize = sizeof(BitmapInfoHeader);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(imageSize);
    std::vector<uint8_t> dib(sizeof(header) + imageSize);
    std::memcpy(dib.data(), &header, sizeof(header));
    return dib;
}

// Per-sample contributions to B, G, R in 16.16 fixed point, rounding included in the Y table.
struct YuvTables {
    std::array<int32_t, 256> y, rV, gU, gV, bU;
};

// Tables of the matrix; one with weights outside 0.01..0.5 for red and blue or below 0.2 for
// green is no colour matrix any decoder names, and BT.601 stands in for it.
YuvTables MakeTables(YuvMatrix m)
{
    if (!(m.kr >= 0.01 && m.kr <= 0.5 && m.kb >= 0.01 && m.kb <= 0.5 && m.kr + m.kb <= 0.8)) {
        m.kr = 0.299;
        m.kb = 0.114;
    }
    const double kg = 1.0 - m.kr - m.kb;
    const double yScale = m.fullRange ? 1.0 : 255.0 / 219.0;
    const double yOffset = m.fullRange ? 0.0 : 16.0;
    const double cScale = m.fullRange ? 1.0 : 255.0 / 224.0;
    const auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); };
    YuvTables t;
    for (int i = 0; i < 256; ++i) {
        const double c = (i - 128) * cScale;
        t.y[static_cast<size_t>(i)] = fixed(yScale * (i - yOffset) + 0.5);
        t.rV[static_cast<size_t>(i)] = fixed(2.0 * (1.0 - m.kr) * c);
        t.bU[static_cast<size_t>(i)] = fixed(2.0 * (1.0 - m.kb) * c);
        t.gU[static_cast<size_t>(i)] = fixed(-2.0 * m.kb * (1.0 - m.kb) / kg * c);
        t.gV[static_cast<size_t>(i)] = fixed(-2.0 * m.kr * (1.0 - m.kr) / kg * c);
    }
    return t;
}

// v >> 16 limited to 0..255. The tables keep v >> 16 within -1024..1023: Y contributes at
// most -19..279 and the colour differences at most +-740 for the matrices MakeTables accepts.
constexpr std::array<uint8_t, 2048> kClip = [] {
    std::array<uint8_t, 2048> t{};
    for (int i = 0; i < 2048; ++i)
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(i < 1024 ? 0 : i > 1279 ? 255 : i - 1024);
    return t;
}();

inline uint8_t Clamp16(int32_t v)
{
    return kClip[static_cast<size_t>((v >> 16) + 1024)];
}

inline void PutPixel(uint8_t* out, int32_t y, int32_t r, int32_t g, int32_t b)
{
    out[0] = Clamp16(y + b);
    out[1] = Clamp16(y + g);
    out[2] = Clamp16(y + r);
}

// Rows of planar components whose samples lie side by side (step 1), chroma halved across (or
// not subsampled across when XShift is 0): two pixels share the chroma work.
template <int XShift>
void ConvertPlanarRow(const uint8_t* ys, const uint8_t* us, const uint8_t* vs, int width,
                      const YuvTables& t, uint8_t* out)
{
    if constexpr (XShift == 1) {
        int x = 0;
        for (; x + 1 < width; x += 2) {
            const uint8_t u = us[x >> 1], v = vs[x >> 1];
            const int32_t r = t.rV[v], g = t.gU[u] + t.gV[v], b = t.bU[u];
            PutPixel(out, t.y[ys[x]], r, g, b);
            PutPixel(out + 3, t.y[ys[x + 1]], r, g, b);
            out += 6;
        }
        if (x < width) {
            const uint8_t u = us[x >> 1], v = vs[x >> 1];
            PutPixel(out, t.y[ys[x]], t.rV[v], t.gU[u] + t.gV[v], t.bU[u]);
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const uint8_t u = us[x], v = vs[x];
            PutPixel(out, t.y[ys[x]], t.rV[v], t.gU[u] + t.gV[v], t.bU[u]);
            out += 3;
        }
    }
}

void ConvertAnyRow(const FrameComponent (&c)[3], size_t row, int width, const YuvTables& t,
                   uint8_t* out)
{
    const uint8_t* ys = c[0].data + c[0].rowStride * (row >> c[0].yShift);
    const uint8_t* us = c[1].data + c[1].rowStride * (row >> c[1].yShift);
    const uint8_t* vs = c[2].data + c[2].rowStride * (row >> c[2].yShift);
    for (int x = 0; x < width; ++x) {
        const auto sx = static_cast<size_t>(x);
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
    std::vector<uint8_t> dib = EmptyDib(width, height);
    const YuvTables tables = MakeTables(matrix);
    const size_t dibStride = DibRowBytes(width);
    const bool planar = yuv[0].sampleStep == 1 && yuv[0].xShift == 0 && yuv[0].yShift == 0
                        && yuv[1].sampleStep == 1 && yuv[2].sampleStep == 1
                        && yuv[1].xShift == yuv[2].xShift && yuv[1].yShift == yuv[2].yShift
                        && yuv[1].xShift <= 1;
    uint8_t* out = dib.data() + sizeof(BitmapInfoHeader);
    for (int line = 0; line < height; ++line) {
        const auto row = static_cast<size_t>(height - 1 - line);   // bottom row first
        if (planar) {
            const uint8_t* ys = yuv[0].data + yuv[0].rowStride * row;
            const uint8_t* us = yuv[1].data + yuv[1].rowStride * (row >> yuv[1].yShift);
            const uint8_t* vs = yuv[2].data + yuv[2].rowStride * (row >> yuv[2].yShift);
            if (yuv[1].xShift == 1)
                ConvertPlanarRow<1>(ys, us, vs, width, tables, out);
            else
                ConvertPlanarRow<0>(ys, us, vs, width, tables, out);
        } else {
            ConvertAnyRow(yuv, row, width, tables, out);
        }
        out += dibStride;   // the padding stays zero
    }
    return dib;
}

std::vector<uint8_t> PackRgbFrameDib(int width, int height, const FrameComponent (&bgr)[3])
{
    if (!AcceptedSize(width, height))
        return {};
    for (const FrameComponent& c : bgr)
        if (!Readable(width, height, c) || c.xShift != 0 || c.yShift != 0)
            return {};
    std::vector<uint8_t> dib = EmptyDib(width, height);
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
