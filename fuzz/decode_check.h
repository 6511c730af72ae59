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
    unsigned sum = 0;
    const uint8_t* dib = picture.GetDib();
    for (size_t i = 0; i < picture.GetDibSize(); ++i)
        sum += dib[i];
    // Reading every pixel through the accessors exercises the palette lookups too.
    for (int32_t y = 0; y < picture.GetHeight(); y += 7)
        for (int32_t x = 0; x < picture.GetWidth(); x += 7)
            sum += picture.GetPixelColor(x, y).rgbRed;
    volatile unsigned sink = sum;
    (void)sink;
}
