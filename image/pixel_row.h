// Raw access to one pixel row of a picture block, for the operations' inner loops.
// Callers pass x inside the row; nothing is checked.
#pragma once

#include <cstdint>

// Palette index of pixel x in a 1-bit row (leftmost pixel in the most significant bit).
inline uint8_t RowIndex1(const uint8_t* row, int32_t x)
{
    return uint8_t((row[x >> 3] >> (7 - (x & 7))) & 1);
}

// Palette index of pixel x in a 4-bit row (even x in the high nibble).
inline uint8_t RowIndex4(const uint8_t* row, int32_t x)
{
    return (x & 1) ? uint8_t(row[x >> 1] & 0x0F) : uint8_t(row[x >> 1] >> 4);
}

// Palette index of pixel x in a 1-, 4- or 8-bit row.
inline uint8_t RowIndex(const uint8_t* row, int32_t x, int bpp)
{
    if (bpp == 1)
        return RowIndex1(row, x);
    if (bpp == 4)
        return RowIndex4(row, x);
    return row[x];
}

// ORs index bits into pixel x of a row whose pixel was cleared to 0 before.
inline void OrRowIndex(uint8_t* row, int32_t x, uint8_t index, int bpp)
{
    if (bpp == 1)
        row[x >> 3] = uint8_t(row[x >> 3] | ((index & 1) << (7 - (x & 7))));
    else if (bpp == 4)
        row[x >> 1] = uint8_t(row[x >> 1] | ((x & 1) ? (index & 0x0F) : ((index & 0x0F) << 4)));
    else
        row[x] = index;
}

// Bytes that hold the pixels of a row of `width` pixels (the rest of the stride is padding).
inline uint32_t RowPixelBytes(int32_t width, int bpp)
{
    return (uint32_t(width) * uint32_t(bpp) + 7) / 8;
}

// Gray level of a colour: weights 306, 601 and 117 out of 1024.
inline uint8_t GrayLevel(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint8_t((306u * red + 601u * green + 117u * blue) >> 10);
}
