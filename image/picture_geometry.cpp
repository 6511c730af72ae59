// CPicture geometry: Flip, Mirror and the two quarter turns, at 1, 4, 8 and 24 bits.
#include "image/picture.h"
#include "image/pixel_row.h"
#include "image/vector_loops.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Side of the square tiles of result pixels the quarter turns walk.
constexpr int32_t kTile = 64;

LENSORA_VECTOR_LOOP
void MirrorRow24(const uint8_t* source, uint8_t* result, int32_t width)
{
    const uint8_t* from = source + 3 * size_t(width - 1);
    for (int32_t x = 0; x < width; ++x, result += 3, from -= 3) {
        result[0] = from[0];
        result[1] = from[1];
        result[2] = from[2];
    }
}

LENSORA_VECTOR_LOOP
void MirrorRow8(const uint8_t* source, uint8_t* result, int32_t width)
{
    const uint8_t* last = source + (width - 1);
    for (int32_t x = 0; x < width; ++x)
        result[x] = last[-x];
}

// 1- and 4-bit rows: whole result bytes are built, so the row padding ends up zero.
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

// Copies source pixel (sx, sy) to result pixel (x, y) for every pixel of one tile of
// result pixels. `Map` gives the source pixel of a result pixel.
template <int Bytes, class Map>
void TurnTileWhole(const uint8_t* source, uint32_t sourceStride, uint8_t* result,
                   uint32_t resultStride, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Map map)
{
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* out = result + size_t(y) * resultStride + size_t(x0) * Bytes;
        for (int32_t x = x0; x < x1; ++x, out += Bytes) {
            int32_t sx, sy;
            map(x, y, sx, sy);
            const uint8_t* in = source + size_t(sy) * sourceStride + size_t(sx) * Bytes;
            if constexpr (Bytes == 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            } else {
                out[0] = in[0];
            }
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

} // namespace

bool CPicture::Flip()
{
    if (!IsValid())
        return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[stride]);
    if (!buffer)
        return false;
    const int32_t height = GetHeight();
    for (int32_t y = 0; y < height / 2; ++y) {
        uint8_t* low = bits + size_t(y) * stride;
        uint8_t* high = bits + size_t(height - 1 - y) * stride;
        std::memcpy(buffer.get(), low, stride);
        std::memcpy(low, high, stride);
        std::memcpy(high, buffer.get(), stride);
    }
    return true;
}

bool CPicture::Mirror()
{
    if (!IsValid())
        return false;
    CPicture temp;
    temp.Copy(*this, false);
    if (!temp.IsValid())
        return false;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int bpp = GetBpp();
    const uint32_t used = RowPixelBytes(width, bpp);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = bits + size_t(y) * stride;
        uint8_t* out = temp.bits + size_t(y) * stride;
        if (bpp == 24)
            MirrorRow24(in, out, width);
        else if (bpp == 8)
            MirrorRow8(in, out, width);
        else
            MirrorRowPacked(in, out, width, bpp);
        std::memset(out + used, 0, stride - used);
    }
    Transfer(temp);
    return true;
}

namespace {

// Builds a quarter turn of `source` into `result` (already created H wide and W high) in
// tiles of result pixels; `map` gives the source pixel of each result pixel.
template <class Map>
void TurnInto(const uint8_t* source, uint32_t sourceStride, uint8_t* result,
              uint32_t resultStride, int32_t resultWidth, int32_t resultHeight, int bpp, Map map)
{
    if (bpp < 8)
        std::memset(result, 0, size_t(resultStride) * resultHeight);
    for (int32_t y0 = 0; y0 < resultHeight; y0 += kTile) {
        const int32_t y1 = std::min(resultHeight, y0 + kTile);
        for (int32_t x0 = 0; x0 < resultWidth; x0 += kTile) {
            const int32_t x1 = std::min(resultWidth, x0 + kTile);
            if (bpp == 24)
                TurnTileWhole<3>(source, sourceStride, result, resultStride, x0, x1, y0, y1, map);
            else if (bpp == 8)
                TurnTileWhole<1>(source, sourceStride, result, resultStride, x0, x1, y0, y1, map);
            else
                TurnTilePacked(source, sourceStride, result, resultStride, x0, x1, y0, y1, bpp,
                               map);
        }
    }
    if (bpp >= 8) {
        const uint32_t used = RowPixelBytes(resultWidth, bpp);
        for (int32_t y = 0; y < resultHeight; ++y)
            std::memset(result + size_t(y) * resultStride + used, 0, resultStride - used);
    }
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
    TurnInto(bits, stride, temp.bits, temp.stride, h, w, GetBpp(),
             [w](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
                 sx = w - 1 - y;
                 sy = x;
             });
    Transfer(temp);
    return true;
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
    TurnInto(bits, stride, temp.bits, temp.stride, h, w, GetBpp(),
             [h](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
                 sx = y;
                 sy = h - 1 - x;
             });
    Transfer(temp);
    return true;
}
