// CPicture geometry: Flip, Mirror and the two quarter turns, at 1, 4, 8 and 24 bits.
#include "image/picture.h"
#include "image/picture_bands.h"
#include "image/pixel_row.h"
#include "image/vector_loops.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

// Side of the square tiles of result pixels the quarter turns walk.
constexpr int32_t kTile = 64;

// Four 3-byte pixels held as 12 bytes (bytes 0..7 in `a`, 8..11 in `b`, little-endian), put
// in reverse order.
inline void Reverse4(uint64_t& a, uint32_t& b)
{
    const uint64_t p0 = a & 0xFFFFFF;
    const uint64_t p1 = (a >> 24) & 0xFFFFFF;
    const uint64_t p2 = (a >> 48) | (uint64_t(b & 0xFF) << 16);
    const uint64_t p3 = b >> 8;
    a = p3 | (p2 << 24) | (p1 << 48);
    b = uint32_t(p1 >> 16) | uint32_t(p0 << 8);
}

// Reverses the 3-byte pixels of a row in place, four pixels from each end at a time.
void MirrorRow24(uint8_t* row, int32_t width)
{
    int32_t left = 0;
    int32_t right = width - 1;
    for (; right - left + 1 >= 8; left += 4, right -= 4) {
        uint8_t* l = row + 3 * size_t(left);
        uint8_t* r = row + 3 * size_t(right - 3);
        uint64_t la, ra;
        uint32_t lb, rb;
        std::memcpy(&la, l, 8);
        std::memcpy(&lb, l + 8, 4);
        std::memcpy(&ra, r, 8);
        std::memcpy(&rb, r + 8, 4);
        Reverse4(la, lb);
        Reverse4(ra, rb);
        std::memcpy(l, &ra, 8);
        std::memcpy(l + 8, &rb, 4);
        std::memcpy(r, &la, 8);
        std::memcpy(r + 8, &lb, 4);
    }
    for (; left < right; ++left, --right) {
        uint8_t* l = row + 3 * size_t(left);
        uint8_t* r = row + 3 * size_t(right);
        for (int c = 0; c < 3; ++c)
            std::swap(l[c], r[c]);
    }
}

LENSORA_VECTOR_LOOP
void MirrorRow8(const uint8_t* source, uint8_t* result, int32_t width)
{
    const uint8_t* last = source + (width - 1);
    for (int32_t x = 0; x < width; ++x)
        result[x] = last[-x];
}

// 1- and 4-bit rows: whole result bytes are built, so unused bits of the last byte are zero.
void MirrorRowPacked(const uint8_t* source, uint8_t* result, int32_t width, int bpp)
{
    const int32_t perByte = 8 / bpp;
    const int32_t bytes = int32_t(RowPixelBytes(width, bpp));
    for (int32_t b = 0; b < bytes; ++b) {
        uint8_t out = 0;
        for (int32_t k = 0; k < perByte; ++k) {
            const int32_t x = b * perByte + k;
            if (x >= width)
                break;
            const uint8_t index = RowIndex(source, width - 1 - x, bpp);
            out = uint8_t(out | (index << (8 - bpp * (k + 1))));
        }
        result[b] = out;
    }
}

// One tile row of a quarter turn at 8 or 24 bits: n result pixels from source pixels `step`
// bytes apart. At 24 bits each pixel moves as one 4-byte load and store; the extra byte
// stored is overwritten by the next pixel, and the row's last pixel moves as 3 bytes when
// `lastExact` (the end of the result row). `loadExact` asks for 3-byte loads (source pixels
// in the last column, whose fourth byte may lie past the block).
template <int Bytes>
inline void TurnRun(const uint8_t* in, ptrdiff_t step, uint8_t* out, int32_t n, bool lastExact,
                    bool loadExact)
{
    if constexpr (Bytes == 1) {
        for (int32_t i = 0; i < n; ++i, in += step)
            out[i] = *in;
    } else {
        const int32_t wide = lastExact ? n - 1 : n;
        if (!loadExact) {
            for (int32_t i = 0; i < wide; ++i, in += step, out += 3) {
                uint32_t v;
                std::memcpy(&v, in, 4);
                std::memcpy(out, &v, 4);
            }
        } else {
            for (int32_t i = 0; i < wide; ++i, in += step, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
        if (wide < n) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

template <class Map>
void TurnTilePacked(const uint8_t* source, uint32_t sourceStride, uint8_t* result,
                    uint32_t resultStride, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                    int bpp, Map map)
{
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* out = result + size_t(y) * resultStride;
        for (int32_t x = x0; x < x1; ++x) {
            int32_t sx, sy;
            map(x, y, sx, sy);
            const uint8_t index = RowIndex(source + size_t(sy) * sourceStride, sx, bpp);
            if (index)
                OrRowIndex(out, x, index, bpp);
        }
    }
}

// Exchanges two rows of n bytes.
LENSORA_VECTOR_LOOP
void SwapRows(uint8_t* __restrict a, uint8_t* __restrict b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

} // namespace

// Bands over the pairs of rows exchanged (row y with row height - 1 - y).
bool CPicture::Flip()
{
    if (!IsValid())
        return false;
    const int32_t height = GetHeight();
    const BandPlan plan = PlanBands(height / 2, 2 * size_t(stride));
    RunBands(plan, [&](int32_t, int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y)
            SwapRows(bits + size_t(y) * stride, bits + size_t(height - 1 - y) * stride, stride);
    });
    return true;
}

// In place: 24-bit rows swap pixels from both ends; other rows are mirrored into a row
// buffer of their band and copied back.
bool CPicture::Mirror()
{
    if (!IsValid())
        return false;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int bpp = GetBpp();
    const BandPlan plan = PlanBands(height, stride);
    if (bpp == 24) {
        RunBands(plan, [&](int32_t, int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y)
                MirrorRow24(bits + size_t(y) * stride, width);
        });
        return true;
    }
    const uint32_t used = RowPixelBytes(width, bpp);
    std::unique_ptr<uint8_t[]> buffers(new (std::nothrow) uint8_t[size_t(used) * plan.count]);
    if (!buffers)
        return false;
    RunBands(plan, [&](int32_t band, int32_t first, int32_t end) {
        uint8_t* buffer = buffers.get() + size_t(used) * band;
        for (int32_t y = first; y < end; ++y) {
            uint8_t* row = bits + size_t(y) * stride;
            if (bpp == 8)
                MirrorRow8(row, buffer, width);
            else
                MirrorRowPacked(row, buffer, width, bpp);
            std::memcpy(row, buffer, used);
        }
    });
    return true;
}

namespace {

// Where the pixels of a quarter turn come from at 8 and 24 bits: the source address of result
// pixel (x, y) is origin + x * stepX + y * stepY bytes; result row `lastColumnRow` reads the
// source's last column.
struct TurnGeometry {
    const uint8_t* origin;
    ptrdiff_t stepX;
    ptrdiff_t stepY;
    int32_t lastColumnRow;
};

// Builds a quarter turn of a picture (rows of `sourceStride` bytes) into `result`, already
// created `resultWidth` x `resultHeight`, in tiles of result pixels. At 1 and 4 bits `map`
// gives the source pixel (sx, sy) of each result pixel (x, y).
template <class Map>
void TurnInto(const uint8_t* source, uint32_t sourceStride, uint8_t* result,
              uint32_t resultStride, int32_t resultWidth, int32_t resultHeight, int bpp,
              const TurnGeometry& g, Map map)
{
    // Bands of whole tile rows of the result.
    const BandPlan plan = PlanBands(resultHeight, resultStride, kTile);
    RunBands(plan, [&](int32_t, int32_t first, int32_t end) {
        if (bpp < 8)
            std::memset(result + size_t(first) * resultStride, 0,
                        size_t(resultStride) * (end - first));
        for (int32_t y0 = first; y0 < end; y0 += kTile) {
            const int32_t y1 = std::min(end, y0 + kTile);
            for (int32_t x0 = 0; x0 < resultWidth; x0 += kTile) {
                const int32_t x1 = std::min(resultWidth, x0 + kTile);
                if (bpp < 8) {
                    TurnTilePacked(source, sourceStride, result, resultStride, x0, x1, y0, y1,
                                   bpp, map);
                    continue;
                }
                for (int32_t y = y0; y < y1; ++y) {
                    const uint8_t* in = g.origin + x0 * g.stepX + y * g.stepY;
                    uint8_t* out = result + size_t(y) * resultStride + size_t(x0) * (bpp / 8);
                    if (bpp == 24)
                        TurnRun<3>(in, g.stepX, out, x1 - x0, x1 == resultWidth,
                                   y == g.lastColumnRow);
                    else
                        TurnRun<1>(in, g.stepX, out, x1 - x0, false, false);
                }
            }
        }
        if (bpp >= 8) {
            const uint32_t used = RowPixelBytes(resultWidth, bpp);
            for (int32_t y = first; y < end; ++y)
                std::memset(result + size_t(y) * resultStride + used, 0, resultStride - used);
        }
    });
}

} // namespace

bool CPicture::Rotate90CW()
{
    if (!IsValid())
        return false;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    CPicture temp;
    temp.CopyAttributes(*this);
    if (!temp.Create(uint32_t(h), uint32_t(w), GetBpp(), type))
        return false;
    temp.SetPalette(GetPalette(), std::min<uint32_t>(256, header.biClrUsed));
    // Result (x, y) is source (w - 1 - y, x).
    const ptrdiff_t bytes = GetBpp() / 8;
    const TurnGeometry g{bits + (w - 1) * bytes, ptrdiff_t(stride), -bytes, 0};
    TurnInto(bits, stride, temp.bits, temp.stride, h, w, GetBpp(), g,
             [w](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
                 sx = w - 1 - y;
                 sy = x;
             });
    return Transfer(temp);
}

bool CPicture::Rotate90CCW()
{
    if (!IsValid())
        return false;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    CPicture temp;
    temp.CopyAttributes(*this);
    if (!temp.Create(uint32_t(h), uint32_t(w), GetBpp(), type))
        return false;
    temp.SetPalette(GetPalette(), std::min<uint32_t>(256, header.biClrUsed));
    // Result (x, y) is source (y, h - 1 - x).
    const ptrdiff_t bytes = GetBpp() / 8;
    const TurnGeometry g{bits + ptrdiff_t(h - 1) * ptrdiff_t(stride), -ptrdiff_t(stride), bytes,
                         w - 1};
    TurnInto(bits, stride, temp.bits, temp.stride, h, w, GetBpp(), g,
             [h](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
                 sx = y;
                 sy = h - 1 - x;
             });
    return Transfer(temp);
}
