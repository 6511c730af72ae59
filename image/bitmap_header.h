// Windows bitmap header records, byte-exact: the picture block starts with a BitmapInfoHeader,
// and BMP files carry a BitmapFileHeader before it. All fields are little-endian on disk; this
// program only targets little-endian machines, so the structs are read and written as bytes.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct BitmapFileHeader {
    uint16_t bfType = 0;       // "BM" = 0x4D42
    uint32_t bfSize = 0;       // length of the whole file
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;    // offset of the pixel rows from the start of the file
};

struct BitmapInfoHeader {
    uint32_t biSize = 0;       // 40
    int32_t biWidth = 0;
    int32_t biHeight = 0;      // positive: rows stored bottom-up
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// One palette entry: blue, green, red, reserved. As a little-endian 32-bit value blue is in
// bits 0..7, green 8..15, red 16..23.
struct RgbQuad {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};
#pragma pack(pop)

static_assert(sizeof(BitmapFileHeader) == 14);
static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(sizeof(RgbQuad) == 4);

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
