// Packs frames of arbitrary sizes and strides over arbitrary bytes: the block is either empty
// or exactly a 40-byte header and padded bottom-up rows that the BMP reader accepts.
#include "image/picture.h"
#include "playback/frame_dib.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return 0;
    // Width and height as signed 16-bit values (negative and zero included); the stride is
    // the row's bytes plus 0..127 or, with the top bit, any shorter value.
    const int width = static_cast<int16_t>(data[0] | data[1] << 8);
    const int height = static_cast<int16_t>(data[2] | data[3] << 8);
    const size_t rowBytes = width > 0 ? static_cast<size_t>(width) * 3 : 0;
    const size_t extra = data[4] & 0x7F;
    const size_t stride = (data[4] & 0x80) != 0 ? rowBytes / (extra + 1) : rowBytes + extra;
    const size_t cut = data[5];   // pixels may end early by up to 255 bytes
    const uint8_t* pixels = data + 6;
    size_t available = size - 6;
    available = cut < available ? available - cut : 0;

    const std::vector<uint8_t> dib = PackFrameDib(width, height, pixels, stride, available);
    if (dib.empty())
        return 0;
    if (width <= 0 || height <= 0 || stride < rowBytes)
        std::abort();
    BitmapInfoHeader header;
    std::memcpy(&header, dib.data(), sizeof(header));
    const size_t dibStride = DibRowBytes(width);
    if (header.biSize != 40 || header.biWidth != width || header.biHeight != height
        || header.biBitCount != 24 || header.biSizeImage != dibStride * static_cast<size_t>(height)
        || dib.size() != 40 + header.biSizeImage)
        std::abort();
    // The top row of the frame is the last row of the block.
    if (std::memcmp(dib.data() + 40 + dibStride * static_cast<size_t>(height - 1), pixels, rowBytes)
        != 0)
        std::abort();
    CPicture picture(dib.data(), static_cast<uint32_t>(dib.size()), PICTURE_TYPE_BMP);
    if (!picture.IsValid() || picture.GetWidth() != width || picture.GetHeight() != height)
        std::abort();
    return 0;
}
