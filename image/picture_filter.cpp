// CPicture neighbourhood operations: the square convolution Filter and GaussianBlur.
#include "image/picture.h"
#include "image/picture_bands.h"
#include "image/filter_row.h"
#include "image/gaussian_kernel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Original rows of a picture that a band reads but its neighbours change: rows first .. end - 1
// (clipped to the picture), copied before any band starts.
class SavedRows {
public:
    bool Save(const uint8_t* bits, uint32_t stride, int32_t height, int32_t first, int32_t end,
              size_t used)
    {
        lo = std::max(first, 0);
        hi = std::min(end, height);
        bytes = used;
        if (hi <= lo)
            return true;
        rows.reset(new (std::nothrow) uint8_t[used * size_t(hi - lo)]);
        if (!rows)
            return false;
        for (int32_t r = lo; r < hi; ++r)
            std::memcpy(rows.get() + used * size_t(r - lo), bits + size_t(r) * stride, used);
        return true;
    }
    const uint8_t* Row(int32_t r) const { return rows.get() + bytes * size_t(r - lo); }

private:
    std::unique_ptr<uint8_t[]> rows;
    int32_t lo = 0;
    int32_t hi = 0;
    size_t bytes = 0;
};

// What one band of a convolution reads besides its own rows: the original rows just below and
// just above it.
struct BandBorders {
    SavedRows below;
    SavedRows above;
};

// Saves every band's borders of `reach` rows; false when there is no memory.
bool SaveBorders(std::unique_ptr<BandBorders[]>& borders, const BandPlan& plan,
                 const uint8_t* bits, uint32_t stride, int32_t height, int32_t reach, size_t used)
{
    borders.reset(new (std::nothrow) BandBorders[size_t(plan.count)]);
    if (!borders)
        return false;
    if (plan.count == 1)
        return true;
    for (int32_t band = 0; band < plan.count; ++band) {
        const int32_t first = plan.First(band);
        const int32_t end = plan.End(band);
        if (!borders[size_t(band)].below.Save(bits, stride, height, first - reach, first, used)
            || !borders[size_t(band)].above.Save(bits, stride, height, end, end + reach, used))
            return false;
    }
    return true;
}

} // namespace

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
    // Rows a result row reads: h below (kernel row 0) to size - h - 1 above.
    const int32_t reach = std::max(h, size - h - 1);

    if (GetBpp() == 24 || IsGrayScale()) {
        // Raw bytes: blue, green, red channels, or the gray levels of an identity palette.
        // Results are written over the rows in place; each row is first saved in its band's
        // ring, which keeps the original rows y - h .. y for the rows still to come. Rows of
        // the neighbouring bands come from their borders saved before the bands started.
        const int32_t channels = GetBpp() == 24 ? 3 : 1;
        const size_t used = size_t(width) * channels;
        const BandPlan plan = PlanBands(height, used * size_t(size), 1, reach);
        const int32_t keep = int32_t(std::min<int64_t>(h, height - 1)) + 1;
        std::unique_ptr<BandBorders[]> borders;
        std::unique_ptr<uint8_t[]> saved(
            new (std::nothrow) uint8_t[used * size_t(keep) * plan.count]);
        std::unique_ptr<const uint8_t*[]> rowLists(
            new (std::nothrow) const uint8_t*[size_t(size) * plan.count]);
        if (!saved || !rowLists || !SaveBorders(borders, plan, bits, stride, height, reach, used))
            return false;
        RunBands(plan, [&](int32_t band, int32_t first, int32_t end) {
            uint8_t* ring = saved.get() + used * size_t(keep) * band;
            const uint8_t** rows = rowLists.get() + size_t(size) * band;
            const BandBorders& border = borders[size_t(band)];
            for (int32_t y = first; y < end; ++y) {
                uint8_t* row = bits + size_t(y) * stride;
                std::memcpy(ring + used * size_t(y % keep), row, used);
                for (int32_t i = 0; i < size; ++i) {
                    const int64_t r = int64_t(y) + i - h;
                    if (r < 0 || r >= height)
                        rows[i] = nullptr;
                    else if (r < first)
                        rows[i] = border.below.Row(int32_t(r));
                    else if (r >= end)
                        rows[i] = border.above.Row(int32_t(r));
                    else if (r <= y)
                        rows[i] = ring + used * size_t(r % keep);
                    else
                        rows[i] = bits + size_t(r) * stride;
                }
                FilterRow(spec, rows, width, channels, row);
            }
        });
        return true;
    }

    // Palette pictures: per channel on the pixels' colours, each result colour stored as the
    // nearest palette entry of a copy. Each band expands the colour rows it reads into a ring
    // of at most `size` rows; the picture itself is only read.
    CPicture temp;
    temp.Copy(*this, false);
    if (!temp.IsValid()) {
        SetLastError(temp.GetLastError());
        return false;
    }
    const int32_t slots = int32_t(std::min<int64_t>(size, height));
    const size_t rowBytes = size_t(width) * 3;
    const BandPlan plan = PlanBands(height, rowBytes * size_t(size), 1, reach);
    const size_t ringBytes = rowBytes * (size_t(slots) + 1);
    std::unique_ptr<uint8_t[]> rings(new (std::nothrow) uint8_t[ringBytes * plan.count]);
    std::unique_ptr<int32_t[]> helds(new (std::nothrow) int32_t[size_t(slots) * plan.count]);
    std::unique_ptr<const uint8_t*[]> rowLists(
        new (std::nothrow) const uint8_t*[size_t(size) * plan.count]);
    if (!rings || !helds || !rowLists)
        return false;
    std::fill(helds.get(), helds.get() + size_t(slots) * plan.count, -1);
    std::memset(temp.bits, 0, size_t(temp.stride) * height);

    RunBands(plan, [&](int32_t band, int32_t first, int32_t end) {
        uint8_t* ring = rings.get() + ringBytes * band;
        int32_t* held = helds.get() + size_t(slots) * band;
        const uint8_t** rows = rowLists.get() + size_t(size) * band;
        uint8_t* colours = ring + rowBytes * size_t(slots);
        NearestIndexCache nearest;
        for (int32_t y = first; y < end; ++y) {
            for (int32_t i = 0; i < size; ++i) {
                const int64_t r = int64_t(y) + i - h;
                if (r < 0 || r >= height) {
                    rows[i] = nullptr;
                    continue;
                }
                const int32_t slot = int32_t(r % slots);
                uint8_t* line = ring + rowBytes * size_t(slot);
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
            FilterRow(spec, rows, width, 3, colours);
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = colours + 3 * size_t(x);
                temp.SetPixelIndex(x, y, temp.FindNearestIndex(RgbQuad{p[0], p[1], p[2], 0},
                                                               nearest));
            }
        }
    });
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
    // already been blurred into the ring. Each band has its ring; the rows of the neighbouring
    // bands it blurs come from their borders saved before the bands started.
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t channels = target.GetBpp() == 24 ? 3 : 1;
    const size_t rowBytes = size_t(width) * channels;
    const int32_t slots = std::min(length, height);
    const int32_t reach = length / 2;
    const BandPlan plan = PlanBands(height, rowBytes * size_t(length), 1, reach);
    std::unique_ptr<BandBorders[]> borders;
    std::unique_ptr<float[]> rings(new (std::nothrow) float[rowBytes * size_t(slots) * plan.count]);
    std::unique_ptr<const float*[]> lineLists(
        new (std::nothrow) const float*[size_t(slots) * plan.count]);
    if (!rings || !lineLists
        || !SaveBorders(borders, plan, target.bits, target.stride, height, reach, rowBytes))
        return false;

    RunBands(plan, [&](int32_t band, int32_t first, int32_t end) {
        float* ring = rings.get() + rowBytes * size_t(slots) * band;
        const float** lines = lineLists.get() + size_t(slots) * band;
        const BandBorders& border = borders[size_t(band)];
        int32_t nextRow = -1;
        for (int32_t y = first; y < end; ++y) {
            const BlurTaps t = LineTaps(y, height, length);
            if (nextRow < 0)
                nextRow = t.first;
            for (; nextRow < t.first + t.count; ++nextRow) {
                const uint8_t* source = nextRow < first ? border.below.Row(nextRow)
                                        : nextRow >= end
                                            ? border.above.Row(nextRow)
                                            : target.bits + size_t(nextRow) * target.stride;
                BlurLine(source, ring + rowBytes * size_t(nextRow % slots), width, channels,
                         kernel.data(), length);
            }
            for (int32_t k = 0; k < t.count; ++k)
                lines[k] = ring + rowBytes * size_t((t.first + k) % slots);
            BlurAcross(lines, kernel.data() + t.weight, t.count, t.count == length,
                       target.bits + size_t(y) * target.stride, int32_t(rowBytes));
        }
    });

    if (!direct) {
        if (!expanded.DecreaseBpp(GetBpp(), GetPalette())) {
            SetLastError(expanded.GetLastError());
            return false;
        }
        return Transfer(expanded);
    }
    return true;
}
