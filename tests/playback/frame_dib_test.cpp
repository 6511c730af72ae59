// The packed bitmap of a decoded frame: header, bottom-up padded rows, refusals, and that the
// picture library reads it as a bare bitmap with the same pixels.
#include "image/picture.h"
#include "playback/frame_dib.h"
#include "playback/media_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct FrameCase {
    int width, height;
    size_t stride;   // bytes between the source rows
};

// A source frame whose every byte tells its position: B = x, G = y, R = x + y (mod 256).
std::vector<uint8_t> SourceFrame(const FrameCase& c)
{
    // Bytes past each row's width stay 0xEE, so stride padding carried into the output would fail
    // the zero-padding check.
    std::vector<uint8_t> pixels(c.stride * static_cast<size_t>(c.height), 0xEE);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            uint8_t* p = &pixels[c.stride * static_cast<size_t>(y) + static_cast<size_t>(x) * 3];
            // Values wrap modulo 256; in the 640-wide case, x 300 stores B 44.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
        }
    return pixels;
}

class FrameDibTest : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameDibTest, HeaderRowsAndPadding)
{
    const FrameCase c = GetParam();
    const std::vector<uint8_t> source = SourceFrame(c);
    const std::vector<uint8_t> dib = PackFrameDib(c.width, c.height, source.data(), c.stride,
                                                  source.size());
    // Rows round up to a multiple of four. Width 5 gives 15 bytes, stored as 16, and width 321
    // gives 963, stored as 964.
    const size_t rowBytes = (static_cast<size_t>(c.width) * 3 + 3) / 4 * 4;
    // The 40-byte header comes first, with no colour table after it, since biClrUsed is 0.
    ASSERT_EQ(dib.size(), 40 + rowBytes * static_cast<size_t>(c.height));
    BitmapInfoHeader header;
    std::memcpy(&header, dib.data(), sizeof(header));
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, c.width);
    EXPECT_EQ(header.biHeight, c.height);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, BI_RGB);
    EXPECT_EQ(header.biSizeImage, rowBytes * static_cast<size_t>(c.height));
    EXPECT_EQ(header.biClrUsed, 0u);
    for (int row = 0; row < c.height; ++row) {
        const uint8_t* out = dib.data() + 40 + rowBytes * static_cast<size_t>(row);
        const int y = c.height - 1 - row;   // bottom row first
        for (int x = 0; x < c.width; ++x) {
            ASSERT_EQ(out[x * 3 + 0], static_cast<uint8_t>(x));
            ASSERT_EQ(out[x * 3 + 1], static_cast<uint8_t>(y));
            ASSERT_EQ(out[x * 3 + 2], static_cast<uint8_t>(x + y));
        }
        for (size_t pad = static_cast<size_t>(c.width) * 3; pad < rowBytes; ++pad)
            ASSERT_EQ(out[pad], 0) << "row " << row;
    }

    // The picture library reads the block as a bare bitmap, top row at y = height - 1.
    CPicture picture(dib.data(), static_cast<uint32_t>(dib.size()), PICTURE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid()) << picture.GetLastError();
    EXPECT_EQ(picture.GetWidth(), c.width);
    EXPECT_EQ(picture.GetHeight(), c.height);
    EXPECT_EQ(picture.GetBpp(), 24);
    // GetPixelColor counts y from the bottom. So y = height - 1 is the source's top row, with G 0,
    // and y = 0 is its bottom row, with G height - 1.
    for (int x : {0, c.width / 2, c.width - 1}) {
        const RgbQuad top = picture.GetPixelColor(x, c.height - 1);
        EXPECT_EQ(top.rgbBlue, static_cast<uint8_t>(x));
        EXPECT_EQ(top.rgbGreen, 0);
        const RgbQuad bottom = picture.GetPixelColor(x, 0);
        EXPECT_EQ(bottom.rgbGreen, static_cast<uint8_t>(c.height - 1));
    }
}

// The strides include some equal to a row and some longer than a row or not a multiple of four.
// The sizes run from 1 x 1 to 640 x 480.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameDibTest,
                         testing::Values(FrameCase{640, 480, 1920}, FrameCase{1, 1, 3},
                                         FrameCase{1, 1, 4}, FrameCase{3, 2, 12},
                                         FrameCase{321, 241, 964}, FrameCase{99, 75, 400},
                                         FrameCase{5, 7, 15}));

TEST(FrameDib, RefusesImpossibleFrames)
{
    std::vector<uint8_t> pixels(4096, 1);
    struct Bad {
        int width, height;
        size_t stride, size;
    };
    // Stride 29 is one short of the 30 bytes of a 10-pixel row. Size 299 is one short of 9 * 30 +
    // 30 = 300. In the last case, (1 << 30) * 3 does not fit an int.
    const Bad cases[] = {
        {0, 10, 30, 4096},          // no width
        {10, 0, 30, 4096},          // no height
        {-4, 10, 30, 4096},         // negative width
        {10, -2, 30, 4096},         // negative height
        {10, 10, 29, 4096},         // stride shorter than a row
        {10, 10, 30, 299},          // pixels end before the last row does
        {8193, 8193, 24579, 4096},  // more than the largest frame
        {1 << 30, 1 << 30, 4096, 4096},
    };
    for (const Bad& c : cases)
        EXPECT_TRUE(PackFrameDib(c.width, c.height, pixels.data(), c.stride, c.size).empty())
            << c.width << "x" << c.height << " stride " << c.stride << " size " << c.size;
    // Null pixels are refused even when the sizes fit.
    EXPECT_TRUE(PackFrameDib(2, 2, nullptr, 6, 12).empty());
    // The last row needs no padding after it.
    EXPECT_FALSE(PackFrameDib(10, 10, pixels.data(), 32, 32 * 9 + 30).empty());
}

TEST(MediaTime, SecondsAndUnits)
{
    // 15000000 units are 1.5 seconds, so a unit is a ten-millionth of a second.
    EXPECT_EQ(UnitsToSeconds(15000000), 1.5);
    EXPECT_EQ(UnitsToSeconds(0), 0.0);
    struct Case {
        double seconds;
        int64_t units;
    };
    // The cases expect any fraction of a unit dropped toward zero. 2.99999999 seconds is
    // 29999999.9 units and gives 29999999, and -1.5e-7 seconds gives -1.
    const Case cases[] = {{1.5, 15000000},       {0.12345678912, 1234567}, {2.99999999, 29999999},
                          {-1.5e-7, -1},         {-2.5, -25000000},        {0.0, 0},
                          {3600.0, 36000000000}};
    for (const Case& c : cases) {
        const std::optional<int64_t> units = SecondsToUnits(c.seconds);
        ASSERT_TRUE(units.has_value()) << c.seconds;
        EXPECT_EQ(*units, c.units) << c.seconds;
    }
    EXPECT_FALSE(SecondsToUnits(std::nan("")).has_value());
    EXPECT_FALSE(SecondsToUnits(std::numeric_limits<double>::infinity()).has_value());
    // 1e13 seconds is 1e20 units, beyond the largest int64_t, which is about 9.2e18.
    EXPECT_FALSE(SecondsToUnits(1e13).has_value());
}

TEST(MediaTime, SliderPosition)
{
    struct Case {
        double position, duration;
        int slider;
    };
    // The slider spans 0 to 1000, so 1 of 3 seconds gives 333. Each of these gives 0: a duration
    // of zero or below, 2 of 1e-300 seconds (whose quotient lies far beyond any int), and a NaN
    // position.
    const Case cases[] = {{2.5, 10.0, 250}, {0.0, 10.0, 0},   {10.0, 10.0, 1000}, {1.0, 3.0, 333},
                          {5.0, 0.0, 0},    {5.0, -1.0, 0},   {0.0, 0.0, 0},      {2.0, 1e-300, 0},
                          {std::nan(""), 4.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SliderPosition(c.position, c.duration), c.slider)
            << c.position << " of " << c.duration;
}

} // namespace
