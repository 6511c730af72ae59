// CPicture colour operations: Invert, GrayScale, Threshold and Histogram.
#include "image/picture.h"
#include "image/picture_bands.h"
#include "image/pixel_row.h"
#include "image/vector_loops.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Gray levels of `width` blue-green-red pixels.
LENSORA_VECTOR_LOOP
void GrayRow24(const uint8_t* source, uint8_t* result, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = source + 3 * size_t(x);
        result[x] = uint8_t((117u * p[0] + 601u * p[1] + 306u * p[2]) >> 10);
    }
}

LENSORA_VECTOR_LOOP
void InvertBytes(uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(~p[i]);
}

// Each level becomes 1 when it is above `level`, else 0.
LENSORA_VECTOR_LOOP
void MarkAbove(uint8_t* levels, int32_t width, uint8_t level)
{
    for (int32_t x = 0; x < width; ++x)
        levels[x] = uint8_t(levels[x] > level);
}

// A 1-bit row (leftmost pixel in the most significant bit) from marks of 0 and 1 per pixel;
// unused bits of the last byte are left as they are.
void PackMarks(const uint8_t* marks, uint8_t* out, int32_t width)
{
    int32_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight marks read as one number, mark k in byte k; the product gathers mark k into
        // bit 63 - k with no carries (every partial product lands on a bit of its own).
        for (; x + 8 <= width; x += 8) {
            uint64_t v;
            std::memcpy(&v, marks + x, 8);
            out[x >> 3] = uint8_t((v * 0x8040201008040201ull) >> 56);
        }
    }
    for (; x < width; ++x) {
        if (marks[x])
            out[x >> 3] = uint8_t(out[x >> 3] | (0x80u >> (x & 7)));
    }
}

// Gray level of every palette entry; entries past `count` are 0.
std::array<uint8_t, 256> PaletteGrayLevels(const RgbQuad* palette, uint32_t count)
{
    std::array<uint8_t, 256> levels{};
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 256); ++i)
        levels[i] = GrayLevel(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    return levels;
}

} // namespace

bool CPicture::Invert()
{
    if (!IsValid())
        return false;
    if (GetBpp() == 24 || IsGrayScale()) {
        RunBands(PlanBands(GetHeight(), stride), [&](int32_t, int32_t first, int32_t end) {
            InvertBytes(bits + size_t(first) * stride, size_t(stride) * (end - first));
        });
        return true;
    }
    RgbQuad* palette = GetPalette();
    for (uint32_t i = 0; i < header.biClrUsed; ++i) {
        palette[i].rgbBlue = uint8_t(255 - palette[i].rgbBlue);
        palette[i].rgbGreen = uint8_t(255 - palette[i].rgbGreen);
        palette[i].rgbRed = uint8_t(255 - palette[i].rgbRed);
    }
    nearestCached = false;
    return true;
}

bool CPicture::GrayScale()
{
    if (!IsValid())
        return false;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int bpp = GetBpp();

    if (bpp == 8) {
        const auto levels = PaletteGrayLevels(GetPalette(), header.biClrUsed);
        RunBands(PlanBands(height, stride), [&](int32_t, int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y) {
                uint8_t* row = bits + size_t(y) * stride;
                for (int32_t x = 0; x < width; ++x)
                    row[x] = levels[row[x]];
            }
        });
        SetGrayPalette();
        return true;
    }

    CPicture temp;
    temp.CopyAttributes(*this);
    if (!temp.Create(uint32_t(width), uint32_t(height), 8, type))
        return false;
    temp.SetGrayPalette();
    const uint32_t padding = temp.stride - uint32_t(width);
    std::array<uint8_t, 256> levels{};
    if (bpp != 24)
        levels = PaletteGrayLevels(GetPalette(), header.biClrUsed);
    RunBands(PlanBands(height, stride), [&](int32_t, int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const uint8_t* in = bits + size_t(y) * stride;
            uint8_t* out = temp.bits + size_t(y) * temp.stride;
            if (bpp == 24) {
                GrayRow24(in, out, width);
            } else {
                for (int32_t x = 0; x < width; ++x)
                    out[x] = levels[RowIndex(in, x, bpp)];
            }
            std::memset(out + width, 0, padding);
        }
    });
    return Transfer(temp);
}

// The 1-bit result is built straight from the gray levels GrayScale would give, so the
// picture is left as it was when the result cannot be created.
bool CPicture::Threshold(uint8_t level)
{
    if (!IsValid())
        return false;
    const int bpp = GetBpp();
    if (bpp == 1)
        return true;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();

    CPicture temp;
    temp.Create(uint32_t(width), uint32_t(height), 1, 0);
    if (!temp.IsValid()) {
        SetLastError(temp.GetLastError());
        return false;
    }
    const BandPlan plan = PlanBands(height, stride);
    std::unique_ptr<uint8_t[]> grays(new (std::nothrow) uint8_t[size_t(width) * plan.count]);
    if (!grays)
        return false;
    std::array<uint8_t, 256> levels{};
    if (bpp != 24)
        levels = PaletteGrayLevels(GetPalette(), header.biClrUsed);

    RunBands(plan, [&](int32_t band, int32_t first, int32_t end) {
        uint8_t* gray = grays.get() + size_t(width) * band;
        for (int32_t y = first; y < end; ++y) {
            const uint8_t* in = bits + size_t(y) * stride;
            if (bpp == 24) {
                GrayRow24(in, gray, width);
            } else {
                for (int32_t x = 0; x < width; ++x)
                    gray[x] = levels[RowIndex(in, x, bpp)];
            }
            uint8_t* out = temp.bits + size_t(y) * temp.stride;
            std::memset(out, 0, temp.stride);
            MarkAbove(gray, width, level);
            PackMarks(gray, out, width);
        }
    });
    temp.SetPaletteColor(0, 0, 0, 0);
    temp.SetPaletteColor(1, 255, 255, 255);
    return Transfer(temp);
}

namespace {

// Counters of one band: four sets of 1024 (0..255 red, 256.. green, 512.. blue, 768.. gray),
// pixel x counting in set x % 4, so that runs of equal values do not wait on one counter. At
// palette depths set 1 counts the indices.
constexpr size_t kSets = 4;
constexpr size_t kBandCounters = kSets * 1024;

// Counts one pixel's channels, and its gray level when `levels`.
inline void CountPixel(uint32_t* set, const uint8_t* p, const uint8_t* levels)
{
    ++set[512 + p[0]];
    ++set[256 + p[1]];
    ++set[p[2]];
    if (levels)
        ++set[768 + *levels];
}

// Counts 24-bit rows first .. end - 1 (`levels` holds a row's gray levels when `gray`).
void CountRows24(const uint8_t* bits, uint32_t stride, int32_t width, int32_t first,
                 int32_t end, bool gray, uint8_t* levels, uint32_t* counts)
{
    uint32_t* s0 = counts;
    uint32_t* s1 = counts + 1024;
    uint32_t* s2 = counts + 2048;
    uint32_t* s3 = counts + 3072;
    for (int32_t y = first; y < end; ++y) {
        const uint8_t* row = bits + size_t(y) * stride;
        if (gray)
            GrayRow24(row, levels, width);
        const uint8_t* l = gray ? levels : nullptr;
        int32_t x = 0;
        for (; x + 3 < width; x += 4) {
            const uint8_t* p = row + 3 * size_t(x);
            CountPixel(s0, p, l ? l + x : nullptr);
            CountPixel(s1, p + 3, l ? l + x + 1 : nullptr);
            CountPixel(s2, p + 6, l ? l + x + 2 : nullptr);
            CountPixel(s3, p + 9, l ? l + x + 3 : nullptr);
        }
        for (; x < width; ++x)
            CountPixel(s0, row + 3 * size_t(x), l ? l + x : nullptr);
    }
}

} // namespace

// Each band counts into counters of its own; the bands' counts are added at the end.
int32_t CPicture::Histogram(int32_t* red, int32_t* green, int32_t* blue, int32_t* gray) const
{
    if (!IsValid())
        return 0;
    int32_t* arrays[4] = {red, green, blue, gray};
    for (int32_t* a : arrays) {
        if (a)
            std::fill(a, a + 256, 0);
    }
    if (!red && !green && !blue && !gray)
        return 0;

    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int bpp = GetBpp();
    const BandPlan plan = PlanBands(height, stride);
    std::unique_ptr<uint32_t[]> counts(new (std::nothrow)
                                           uint32_t[kBandCounters * plan.count]());
    std::unique_ptr<uint8_t[]> levels;
    if (bpp == 24)
        levels.reset(new (std::nothrow) uint8_t[size_t(width) * plan.count]);
    if (!counts || (bpp == 24 && !levels))
        return 0;

    RunBands(plan, [&](int32_t band, int32_t first, int32_t end) {
        uint32_t* c = counts.get() + kBandCounters * band;
        if (bpp == 24) {
            CountRows24(bits, stride, width, first, end, gray != nullptr,
                        levels.get() + size_t(width) * band, c);
            return;
        }
        uint32_t* indices = c + 1024;
        for (int32_t y = first; y < end; ++y) {
            const uint8_t* row = bits + size_t(y) * stride;
            for (int32_t x = 0; x < width; ++x)
                ++indices[RowIndex(row, x, bpp)];
        }
    });

    // Every band's sets into the first set of the first band.
    uint32_t* total = counts.get();
    for (size_t k = 1; k < kSets * size_t(plan.count); ++k) {
        const uint32_t* c = counts.get() + 1024 * k;
        if (bpp == 24 || k % kSets == 0) {
            for (size_t i = 0; i < 1024; ++i)
                total[i] += c[i];
        } else if (k % kSets == 1) {
            // Give each index's count to its colour.
            const RgbQuad* palette = GetPalette();
            for (uint32_t i = 0; i < header.biClrUsed; ++i) {
                const uint32_t n = c[i];
                const RgbQuad colour = palette[i];
                total[512 + colour.rgbBlue] += n;
                total[256 + colour.rgbGreen] += n;
                total[colour.rgbRed] += n;
                total[768 + GrayLevel(colour.rgbRed, colour.rgbGreen, colour.rgbBlue)] += n;
            }
        }
    }

    int32_t largest = 0;
    for (int k = 0; k < 4; ++k) {
        if (!arrays[k])
            continue;
        for (int v = 0; v < 256; ++v) {
            const int32_t n = int32_t(total[256 * k + v]);
            arrays[k][v] = n;
            largest = std::max(largest, n);
        }
    }
    return largest;
}
