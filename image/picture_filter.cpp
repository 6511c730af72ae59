// CPicture neighbourhood operations: the square convolution Filter and GaussianBlur.
#include "image/picture.h"
#include "image/filter_row.h"
#include "image/gaussian_kernel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

bool CPicture::Filter(const int32_t* kernel, int32_t size, int32_t divisor, int32_t offset)
{
    if (!IsValid())
        return false;
    FilterSpec spec;
    if (!PrepareFilter(spec, kernel, size, divisor, offset))
        return false;

    // Every result pixel is written, so the copy needs no pixels.
    CPicture temp;
    temp.Copy(*this, false);
    if (!temp.IsValid()) {
        SetLastError(temp.GetLastError());
        return false;
    }
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t h = size / 2;
    std::unique_ptr<const uint8_t*[]> rows(new (std::nothrow) const uint8_t*[size_t(size)]);
    if (!rows)
        return false;

    if (GetBpp() == 24 || IsGrayScale()) {
        // Raw bytes: blue, green, red channels, or the gray levels of an identity palette.
        const int32_t channels = GetBpp() == 24 ? 3 : 1;
        const size_t used = size_t(width) * channels;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t i = 0; i < size; ++i) {
                const int64_t r = int64_t(y) + i - h;
                rows[i] = (r >= 0 && r < height) ? bits + size_t(r) * stride : nullptr;
            }
            uint8_t* out = temp.bits + size_t(y) * temp.stride;
            FilterRow(spec, rows.get(), width, channels, out);
            std::memset(out + used, 0, temp.stride - used);
        }
        Transfer(temp);
        return true;
    }

    // Palette pictures: per channel on the pixels' colours, each result colour stored as the
    // nearest palette entry. Colour rows are expanded into a ring of at most `size` rows.
    const int32_t slots = int32_t(std::min<int64_t>(size, height));
    const size_t rowBytes = size_t(width) * 3;
    std::unique_ptr<uint8_t[]> ring(new (std::nothrow) uint8_t[rowBytes * (size_t(slots) + 1)]);
    std::unique_ptr<int32_t[]> held(new (std::nothrow) int32_t[size_t(slots)]);
    if (!ring || !held)
        return false;
    std::fill(held.get(), held.get() + slots, -1);
    uint8_t* colours = ring.get() + rowBytes * size_t(slots);
    std::memset(temp.bits, 0, size_t(temp.stride) * height);

    for (int32_t y = 0; y < height; ++y) {
        for (int32_t i = 0; i < size; ++i) {
            const int64_t r = int64_t(y) + i - h;
            if (r < 0 || r >= height) {
                rows[i] = nullptr;
                continue;
            }
            const int32_t slot = int32_t(r % slots);
            uint8_t* line = ring.get() + rowBytes * size_t(slot);
            if (held[slot] != r) {
                for (int32_t x = 0; x < width; ++x) {
                    const RgbQuad c = GetPixelColor(x, int32_t(r));
                    line[3 * x] = c.rgbBlue;
                    line[3 * x + 1] = c.rgbGreen;
                    line[3 * x + 2] = c.rgbRed;
                }
                held[slot] = int32_t(r);
            }
            rows[i] = line;
        }
        FilterRow(spec, rows.get(), width, 3, colours);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = colours + 3 * size_t(x);
            temp.SetPixelColor(x, y, RgbQuad{p[0], p[1], p[2], 0});
        }
    }
    Transfer(temp);
    return true;
}

bool CPicture::GaussianBlur(float radius)
{
    if (!IsValid())
        return false;
    const std::vector<float> kernel = MakeGaussianKernel(radius);
    if (kernel.empty())
        return false;
    const int32_t length = int32_t(kernel.size());

    // Palette pictures other than identity gray are blurred as 24-bit colour and mapped back
    // to their own palette at the end; this picture stays untouched until then.
    const bool direct = GetBpp() == 24 || IsGrayScale();
    const CPicture* source = this;
    CPicture expanded;
    if (!direct) {
        expanded.Copy(*this, true);
        if (!expanded.IsValid() || !expanded.IncreaseBpp(24)) {
            SetLastError(expanded.GetLastError());
            return false;
        }
        source = &expanded;
    }
    CPicture result;
    result.Copy(*source, false);
    if (!result.IsValid()) {
        SetLastError(result.GetLastError());
        return false;
    }

    // Rows are blurred into a ring of row results, which the columns then read.
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t channels = source->GetBpp() == 24 ? 3 : 1;
    const size_t rowBytes = size_t(width) * channels;
    const int32_t slots = std::min(length, height);
    std::unique_ptr<uint8_t[]> ring(new (std::nothrow) uint8_t[rowBytes * size_t(slots)]);
    std::unique_ptr<const uint8_t*[]> lines(new (std::nothrow) const uint8_t*[size_t(slots)]);
    if (!ring || !lines)
        return false;

    int32_t nextRow = 0;
    for (int32_t y = 0; y < height; ++y) {
        const BlurTaps t = LineTaps(y, height, length);
        for (; nextRow < t.first + t.count; ++nextRow) {
            BlurLine(source->bits + size_t(nextRow) * source->stride,
                     ring.get() + rowBytes * size_t(nextRow % slots), width, channels,
                     kernel.data(), length);
        }
        for (int32_t k = 0; k < t.count; ++k)
            lines[k] = ring.get() + rowBytes * size_t((t.first + k) % slots);
        uint8_t* out = result.bits + size_t(y) * result.stride;
        BlurAcross(lines.get(), kernel.data() + t.weight, t.count, t.count == length, out,
                   int32_t(rowBytes));
        std::memset(out + rowBytes, 0, result.stride - rowBytes);
    }

    if (!direct && !result.DecreaseBpp(GetBpp(), GetPalette())) {
        SetLastError(result.GetLastError());
        return false;
    }
    Transfer(result);
    return true;
}
