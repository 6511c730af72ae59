// Shared by the decode fuzzers: decodes the bytes with one format number and, when a picture
// results, touches every byte of it so the sanitizers see any row or palette left out of bounds.
#pragma once

#include "image/mem_stream.h"
#include "image/picture.h"

#include <cstdint>
#include <cstdlib>

inline void DecodeAndCheck(const uint8_t* data, size_t size, uint32_t type)
{
    if (size > 0xFFFFFFFFu)
        return;
    CMemStream stream(const_cast<uint8_t*>(data), static_cast<uint32_t>(size));
    CPicture picture;
    if (!picture.Decode(&stream, type))
        return;
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0 || picture.GetBits() == nullptr)
        std::abort();  // success must mean a valid picture
    // The block must be as long as the header says: touch the palette and both ends of every
    // row (AddressSanitizer reports any byte beyond the allocation).
    unsigned sum = 0;
    const uint8_t* dib = picture.GetDib();
    const size_t dibSize = picture.GetDibSize();
    sum += dib[0] + dib[dibSize - 1];
    for (uint32_t i = 0; i < picture.GetPaletteSize(); ++i)
        sum += picture.GetPalette()[i].rgbRed;
    for (int32_t y = 0; y < picture.GetHeight(); ++y) {
        const uint8_t* row = picture.GetBits(uint32_t(y));
        sum += row[0] + row[picture.GetStride() - 1];
    }
    // A sample of pixels through the accessors exercises the palette lookups too.
    for (int32_t y = 0; y < picture.GetHeight(); y += 61)
        for (int32_t x = 0; x < picture.GetWidth(); x += 61)
            sum += picture.GetPixelColor(x, y).rgbRed;
    volatile unsigned sink = sum;
    (void)sink;
}
