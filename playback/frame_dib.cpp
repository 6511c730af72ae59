/*
 * Builds the bottom-up 24-bit bitmap blocks: EmptyFrameDib writes the header and zeroed room for
 * the rows, and PackFrameDib fills those rows by copying top-down B, G, R rows in reverse order.
 */
#include "playback/frame_dib.h"

#include "image/bitmap_header.h"

#include <cstring>

std::vector<uint8_t> EmptyFrameDib(int width, int height)
{
    // Width 5 gives 15 pixel bytes padded to 16, so height 2 needs 32 bytes after the header;
    // within kMaxFramePixels the size fits biSizeImage's 32 bits.
    const size_t imageSize = DibRowBytes(width) * static_cast<size_t>(height);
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

std::vector<uint8_t> PackFrameDib(int width, int height, const uint8_t* pixels, size_t stride,
                                  size_t size)
{
    if (width <= 0 || height <= 0 || pixels == nullptr)
        return {};
    const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (area > kMaxFramePixels)
        return {};
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (stride < rowBytes)
        return {};
    // The last row needs only its pixels, not its padding.
    const uint64_t needed = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height - 1) + rowBytes;
    if (needed > size)
        return {};

    const size_t dibStride = DibRowBytes(width);
    std::vector<uint8_t> dib = EmptyFrameDib(width, height);
    uint8_t* out = dib.data() + sizeof(BitmapInfoHeader);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + stride * static_cast<size_t>(height - 1 - y);
        std::memcpy(out, row, rowBytes);
        out += dibStride;
    }
    return dib;
}
