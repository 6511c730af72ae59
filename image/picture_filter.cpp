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
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t h = size / 2;
    std::unique_ptr<const uint8_t*[]> rows(new (std::nothrow) const uint8_t*[size_t(size)]);
    if (!rows)
        return false;

    if (GetBpp() == 24 || IsGrayScale()) {
        // Raw bytes: blue, green, red channels, or the gray levels of an identity palette.
        // Results are written over the rows in place; each row is first saved in a ring that
        // keeps the original rows y - h .. y for the rows still to come.
        const int32_t channels = GetBpp() == 24 ? 3 : 1;
        const size_t used = size_t(width) * channels;
        const int32_t keep = int32_t(std::min<int64_t>(h, height - 1)) + 1;
        std::unique_ptr<uint8_t[]> saved(new (std::nothrow) uint8_t[used * size_t(keep)]);
        if (!saved)
            return false;
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = bits + size_t(y) * stride;
            std::memcpy(saved.get() + used * size_t(y % keep), row, used);
            for (int32_t i = 0; i < size; ++i) {
                const int64_t r = int64_t(y) + i - h;
                if (r < 0 || r >= height)
                    rows[i] = nullptr;
                else if (r <= y)
                    rows[i] = saved.get() + used * size_t(r % keep);
                else
                    rows[i] = bits + size_t(r) * stride;
            }
            FilterRow(spec, rows.get(), width, channels, row);
        }
        return true;
    }

    // Palette pictures: per channel on the pixels' colours, each result colour stored as the
    // nearest palette entry of a copy. Colour rows are expanded into a ring of at most `size`
    // rows.
    CPicture temp;
    temp.Copy(*this, false);
    if (!temp.IsValid()) {
        SetLastError(temp.GetLastError());
        return false;
    }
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
    return Transfer(temp);
}

bool CPicture::GaussianBlur(float radius)
{
    if (!IsValid())
        return false;
    const std::vector<float> kernel = MakeGaussianKernel(radius);
    if (kernel.empty())
        return false;
    const int32_t length = int32_t(kernel.size());

    // Palette pictures other than identity gray are blurred as a 24-bit colour copy and
    // mapped back to their own palette at the end; this picture stays untouched until then.
    const bool direct = GetBpp() == 24 || IsGrayScale();
    CPicture expanded;
    if (!direct) {
        expanded.Copy(*this, true);
        if (!expanded.IsValid() || !expanded.IncreaseBpp(24)) {
            SetLastError(expanded.GetLastError());
            return false;
        }
    }
    CPicture& target = direct ? *this : expanded;

    // Rows are blurred into a ring of row results (whole numbers kept as floats); the column
    // pass reads the ring and writes each result row over its source row, which by then has
    // already been blurred into the ring.
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t channels = target.GetBpp() == 24 ? 3 : 1;
    const size_t rowBytes = size_t(width) * channels;
    const int32_t slots = std::min(length, height);
    std::unique_ptr<float[]> ring(new (std::nothrow) float[rowBytes * size_t(slots)]);
    std::unique_ptr<const float*[]> lines(new (std::nothrow) const float*[size_t(slots)]);
    if (!ring || !lines)
        return false;

    int32_t nextRow = 0;
    for (int32_t y = 0; y < height; ++y) {
        const BlurTaps t = LineTaps(y, height, length);
        for (; nextRow < t.first + t.count; ++nextRow) {
            BlurLine(target.bits + size_t(nextRow) * target.stride,
                     ring.get() + rowBytes * size_t(nextRow % slots), width, channels,
                     kernel.data(), length);
        }
        for (int32_t k = 0; k < t.count; ++k)
            lines[k] = ring.get() + rowBytes * size_t((t.first + k) % slots);
        BlurAcross(lines.get(), kernel.data() + t.weight, t.count, t.count == length,
                   target.bits + size_t(y) * target.stride, int32_t(rowBytes));
    }

    if (!direct) {
        if (!expanded.DecreaseBpp(GetBpp(), GetPalette())) {
            SetLastError(expanded.GetLastError());
            return false;
        }
        return Transfer(expanded);
    }
    return true;
}
