// Packs frames of arbitrary sizes and strides over arbitrary bytes: the block is either empty
// or exactly a 40-byte header and padded bottom-up rows that the BMP reader accepts. The first
// byte chooses the packing: a BGR frame (PackFrameDib), or three components of any position,
// stride, sample step and subsampling converted from YUV or taken as RGB (frame_convert.h).
#include "image/picture.h"
#include "playback/frame_convert.h"
#include "playback/frame_dib.h"

#include <cstdlib>
#include <cstring>

namespace {

// Checks a block that is not empty; aborts when it is not what the packers promise.
void CheckBlock(const std::vector<uint8_t>& dib, int width, int height)
{
    if (width <= 0 || height <= 0)
        std::abort();
    BitmapInfoHeader header;
    std::memcpy(&header, dib.data(), sizeof(header));
    const size_t dibStride = DibRowBytes(width);
    if (header.biSize != 40 || header.biWidth != width || header.biHeight != height
        || header.biBitCount != 24 || header.biSizeImage != dibStride * static_cast<size_t>(height)
        || dib.size() != 40 + header.biSizeImage)
        std::abort();
    for (int row = 0; row < height; ++row)
        for (size_t pad = static_cast<size_t>(width) * 3; pad < dibStride; ++pad)
            if (dib[40 + dibStride * static_cast<size_t>(row) + pad] != 0)
                std::abort();
    CPicture picture(dib.data(), static_cast<uint32_t>(dib.size()), PICTURE_TYPE_BMP);
    if (!picture.IsValid() || picture.GetWidth() != width || picture.GetHeight() != height)
        std::abort();
}

int PackBgr(const uint8_t* data, size_t size)
{
    if (size < 6)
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
    CheckBlock(dib, width, height);
    // The top row of the frame is the last row of the block.
    const size_t dibStride = DibRowBytes(width);
    if (std::memcmp(dib.data() + 40 + dibStride * static_cast<size_t>(height - 1), pixels, rowBytes)
        != 0)
        std::abort();
    return 0;
}

// Three components over the bytes after a 25-byte description: width and height (signed
// 8-bit, small enough to run fast), then per component its offset, row stride (16-bit), step,
// shifts packed in one byte (two bits each, 3 included) and a cut from its end; then the
// matrix.
int PackComponents(bool yuv, const uint8_t* data, size_t size)
{
    constexpr size_t kHead = 2 + 3 * 7 + 2;
    if (size < kHead)
        return 0;
    const int width = static_cast<int8_t>(data[0]);
    const int height = static_cast<int8_t>(data[1]);
    const uint8_t* pixels = data + kHead;
    const size_t available = size - kHead;
    FrameComponent c[3];
    for (int i = 0; i < 3; ++i) {
        const uint8_t* d = data + 2 + 7 * i;
        const size_t offset = d[0];
        const size_t cut = d[5];
        FrameComponent& k = c[i];
        k.data = offset <= available ? pixels + offset : pixels;
        k.rowStride = static_cast<size_t>(d[1] | d[2] << 8);
        k.sampleStep = d[3];
        k.xShift = d[4] & 3;
        k.yShift = (d[4] >> 2) & 3;
        const size_t left = available - static_cast<size_t>(k.data - pixels);
        k.size = cut < left ? left - cut : 0;
        if (d[6] & 1)
            k.data = nullptr;
    }
    const uint8_t m = data[kHead - 2];
    // Weights from 0 to 1 in steps of 1/16: standard ones and nonsense alike.
    const YuvMatrix matrix{(m & 15) / 16.0, (m >> 4) / 16.0, (data[kHead - 1] & 1) != 0};
    const std::vector<uint8_t> dib =
        yuv ? PackYuvFrameDib(width, height, c, matrix) : PackRgbFrameDib(width, height, c);
    if (dib.empty())
        return 0;
    for (const FrameComponent& k : c)
        if (k.data == nullptr || k.sampleStep == 0 || k.xShift > 2 || k.yShift > 2
            || (!yuv && (k.xShift != 0 || k.yShift != 0)))
            std::abort();
    CheckBlock(dib, width, height);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        return PackBgr(data + 1, size - 1);
    case 1:
        return PackComponents(true, data + 1, size - 1);
    default:
        return PackComponents(false, data + 1, size - 1);
    }
}
