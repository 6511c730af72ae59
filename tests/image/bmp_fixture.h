// Building BMP files byte by byte for the codec tests, and reading the fields of BMP files
// that ImageMagick wrote, so that fixtures can be re-wrapped with other headers.
#pragma once

#include "image/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace bmpfixture {

inline void Put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(s.at(at + size_t(i)));
    return v;
}

inline uint16_t Get16(const std::string& s, size_t at)
{
    return uint16_t(uint8_t(s.at(at)) | (uint8_t(s.at(at + 1)) << 8));
}

// Bytes of one uncompressed row.
inline uint32_t RowBytes(uint32_t bitCount, uint32_t width)
{
    return ((bitCount * width + 31) / 32) * 4;
}

// A BMP file (or a bare bitmap without file header) assembled from its parts.
struct Bmp {
    uint32_t headerSize = 40;     // 12, 40, 64, 108, 124, ...
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    int64_t sizeImage = -1;       // -1: the length of `pixels`
    uint32_t clrUsed = 0;
    std::string masks;            // inside a header longer than 40 bytes, else after it
    std::string palette;          // raw colour table (4 or, for core headers, 3 bytes per entry)
    std::string pixels;           // raw pixel data
    bool fileHeader = true;
    int64_t offBits = -1;         // -1: where the pixels are placed

    std::string Bytes() const
    {
        std::string info;
        if (headerSize == 12) {
            Put32(info, 12);
            Put16(info, uint32_t(width));
            Put16(info, uint32_t(height));
            Put16(info, planes);
            Put16(info, bitCount);
        } else {
            Put32(info, headerSize);
            Put32(info, uint32_t(width));
            Put32(info, uint32_t(height));
            Put16(info, planes);
            Put16(info, bitCount);
            Put32(info, compression);
            Put32(info, uint32_t(sizeImage < 0 ? int64_t(pixels.size()) : sizeImage));
            Put32(info, 2835);
            Put32(info, 2835);
            Put32(info, clrUsed);
            Put32(info, 0);
            if (headerSize > 40) {
                info += masks;
                // Absurd lengths (error cases) are not padded out in full.
                info.resize(std::min<uint32_t>(headerSize, 4096), '\0');
            } else {
                info += masks;
            }
        }
        const std::string body = info + palette;
        std::string out;
        if (fileHeader) {
            const uint32_t off = uint32_t(offBits < 0 ? int64_t(14 + body.size()) : offBits);
            out += "BM";
            Put32(out, uint32_t(14 + body.size() + pixels.size()));
            Put32(out, 0);
            Put32(out, off);
        }
        return out + body + pixels;
    }
};

// The parts of a BMP file with a 40-byte or longer header, as written by ImageMagick.
inline Bmp Parse(const std::string& file)
{
    Bmp b;
    b.headerSize = Get32(file, 14);
    b.width = int32_t(Get32(file, 18));
    b.height = int32_t(Get32(file, 22));
    b.planes = Get16(file, 26);
    b.bitCount = Get16(file, 28);
    b.compression = Get32(file, 30);
    b.clrUsed = Get32(file, 46);
    const uint32_t off = Get32(file, 10);
    size_t at = 14 + b.headerSize;
    if (b.compression == 3) {
        b.masks = b.headerSize > 40 ? file.substr(54, 12) : file.substr(at, 12);
        if (b.headerSize == 40)
            at += 12;
    }
    b.palette = file.substr(at, off - at);
    b.pixels = file.substr(off);
    b.sizeImage = int64_t(b.pixels.size());
    return b;
}

// Rows of `pixels` (each `stride` bytes) in reverse order.
inline std::string ReverseRows(const std::string& pixels, size_t stride)
{
    std::string out;
    for (size_t row = pixels.size() / stride; row-- > 0;)
        out += pixels.substr(row * stride, stride);
    return out;
}

// The picture's pixels top row first as red, green, blue bytes, like ImageMagick's rgb: output.
inline std::string TopDownRgb(const CPicture& picture)
{
    std::string out;
    for (int32_t y = picture.GetHeight() - 1; y >= 0; --y) {
        for (int32_t x = 0; x < picture.GetWidth(); ++x) {
            const RgbQuad c = picture.GetPixelColor(x, y);
            out += char(c.rgbRed);
            out += char(c.rgbGreen);
            out += char(c.rgbBlue);
        }
    }
    return out;
}

} // namespace bmpfixture
