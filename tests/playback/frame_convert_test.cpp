// Frames in the decoders' YUV and RGB layouts packed into the bitmap: colours of known YUV
// samples under the BT.601 (JPEG full range and video range) and BT.709 matrices, every
// layout giving the same pixels as the unsubsampled one at odd sizes, and the refusals.
#include "image/bitmap_header.h"
#include "playback/frame_convert.h"
#include "playback/frame_dib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// YuvMatrix takes the red weight, the blue weight and whether samples span the full 0 to 255
// range. 0.299 and 0.114 are the BT.601 weights, and 0.2126 and 0.0722 are the BT.709 ones.
constexpr YuvMatrix kJpeg{0.299, 0.114, true};
constexpr YuvMatrix kBt601Video{0.299, 0.114, false};
constexpr YuvMatrix kBt709Video{0.2126, 0.0722, false};

// The B, G, R bytes of pixel (x, y), top-down, of a packed block.
const uint8_t* PixelAt(const std::vector<uint8_t>& dib, int width, int height, int x, int y)
{
    // Rows are stored bottom-up and each is padded to DibRowBytes, so pixel (x, y) lies in stored
    // row height - 1 - y after the header. For a 3 x 2 block, pixel (0, 0) starts at the header
    // size plus one 12-byte row.
    return dib.data() + sizeof(BitmapInfoHeader)
           + DibRowBytes(width) * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
}

TEST(FrameConvert, KnownColours)
{
    struct Case {
        YuvMatrix matrix;
        int y, u, v;
        int b, g, r;
    };
    // Each case gives one Y, U, V triple and the B, G, R bytes expected. The video-range cases put
    // black at Y 16 and white at Y 235. Samples outside that span, such as 0, 255, 255, come out
    // with a channel clipped to 0 or 255.
    const Case cases[] = {
        {kJpeg, 255, 128, 128, 255, 255, 255},      {kJpeg, 0, 128, 128, 0, 0, 0},
        {kJpeg, 76, 85, 255, 0, 0, 254},            // red
        {kJpeg, 150, 44, 21, 1, 255, 0},            // green
        {kJpeg, 29, 255, 107, 254, 0, 0},           // blue
        {kJpeg, 128, 200, 60, 255, 152, 33},        // blue clipped
        {kBt601Video, 16, 128, 128, 0, 0, 0},       {kBt601Video, 235, 128, 128, 255, 255, 255},
        {kBt601Video, 81, 90, 240, 0, 0, 254},      {kBt601Video, 145, 54, 34, 1, 255, 0},
        {kBt601Video, 41, 240, 110, 255, 0, 0},     {kBt601Video, 0, 255, 255, 238, 0, 184},
        {kBt601Video, 255, 0, 0, 20, 255, 74},      {kBt709Video, 63, 102, 240, 0, 1, 255},
        {kBt709Video, 173, 42, 26, 1, 255, 0},      {kBt709Video, 32, 240, 118, 255, 0, 1},
        {YuvMatrix{0.2126, 0.0722, true}, 100, 150, 90, 141, 114, 40},
        // Weights of no standard read as BT.601.
        {YuvMatrix{0.9, 0.9, true}, 76, 85, 255, 0, 0, 254},
    };
    for (const Case& c : cases) {
        const uint8_t y = static_cast<uint8_t>(c.y), u = static_cast<uint8_t>(c.u),
                      v = static_cast<uint8_t>(c.v);
        // Each component is given as pointer, bytes between rows, bytes between samples,
        // horizontal shift, vertical shift and bytes readable from the pointer. Chroma is declared
        // halved both ways, yet a 1 x 1 frame still takes one rounded-up chroma sample.
        const FrameComponent yuv[3] = {{&y, 1, 1, 0, 0, 1}, {&u, 1, 1, 1, 1, 1},
                                       {&v, 1, 1, 1, 1, 1}};
        const std::vector<uint8_t> dib = PackYuvFrameDib(1, 1, yuv, c.matrix);
        // One pixel is 3 bytes, padded to a 4-byte row, after the header.
        ASSERT_EQ(dib.size(), sizeof(BitmapInfoHeader) + 4);
        const uint8_t* p = PixelAt(dib, 1, 1, 0, 0);
        // Each channel may differ by one, so rounding in the conversion does not fail the expected
        // colours.
        EXPECT_LE(std::abs(p[0] - c.b), 1) << c.y << " " << c.u << " " << c.v;
        EXPECT_LE(std::abs(p[1] - c.g), 1) << c.y << " " << c.u << " " << c.v;
        EXPECT_LE(std::abs(p[2] - c.r), 1) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(p[3], 0);   // the row's padding
    }
}

// Samples of a width x height frame: Y differs per pixel, U and V per 2 x 2 block (or 4 x 1
// for 4:1:1), so that taking the wrong sample shows.
uint8_t YAt(int x, int y) { return static_cast<uint8_t>(16 + 13 * x + 37 * y); }
// U and V change only between chroma blocks, because x >> xs and y >> ys are equal for every pixel
// a sample covers. For example, with xs 1, pixels 4 and 5 both give block 2. The differing factors
// keep neighbouring blocks apart.
uint8_t UAt(int x, int y, int xs, int ys) { return static_cast<uint8_t>(40 + 29 * (x >> xs) + 71 * (y >> ys)); }
uint8_t VAt(int x, int y, int xs, int ys) { return static_cast<uint8_t>(200 - 23 * (x >> xs) - 53 * (y >> ys)); }

struct Layout {
    const char* name;
    int xShift, yShift;   // of U and V
    // Planar keeps Y, U and V in three planes. SemiPlanar keeps a Y plane and one plane of
    // interleaved chroma pairs. Packed keeps all samples in one plane of four-byte groups.
    enum Kind { Planar, SemiPlanar, Packed } kind;
    int yOffset, uOffset, vOffset;   // in a packed group of two pixels (Packed only)
    bool swapUV;                     // SemiPlanar: V before U
};

// The components point into bytes, so a copy of a Frame would still point at the buffer of the
// Frame it was copied from.
struct Frame {
    std::vector<uint8_t> bytes;
    FrameComponent c[3];
};

// The frame in the layout, rows padded by 3 bytes so that strides differ from widths.
Frame MakeFrame(const Layout& l, int w, int h)
{
    // Chroma dimensions round up so that a final odd column or row still has a sample. Width 5
    // with xShift 1 gives 3, and width 7 with xShift 2 gives 2.
    const int cw = (w + (1 << l.xShift) - 1) >> l.xShift, ch = (h + (1 << l.yShift) - 1) >> l.yShift;
    Frame f;
    if (l.kind == Layout::Planar) {
        const size_t ys = static_cast<size_t>(w) + 3, cs = static_cast<size_t>(cw) + 3;
        // Every byte starts at 0xAA, a value no padding is meant to hold, so reading row padding
        // instead of a sample gives a different pixel.
        f.bytes.assign(ys * static_cast<size_t>(h) + 2 * cs * static_cast<size_t>(ch), 0xAA);
        uint8_t* u = f.bytes.data() + ys * static_cast<size_t>(h);
        uint8_t* v = u + cs * static_cast<size_t>(ch);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                f.bytes[ys * static_cast<size_t>(y) + static_cast<size_t>(x)] = YAt(x, y);
                // This is the index of the chroma sample covering (x, y); every pixel it covers
                // writes the same value there.
                const size_t at = cs * static_cast<size_t>(y >> l.yShift) + static_cast<size_t>(x >> l.xShift);
                u[at] = UAt(x, y, l.xShift, l.yShift);
                v[at] = VAt(x, y, l.xShift, l.yShift);
            }
        // Each size counts the bytes from its pointer to the end of the buffer. U is followed by
        // the V plane, hence twice the chroma plane, while V ends the buffer.
        f.c[0] = {f.bytes.data(), ys, 1, 0, 0, ys * static_cast<size_t>(h)};
        f.c[1] = {u, cs, 1, l.xShift, l.yShift, cs * static_cast<size_t>(ch) * 2};
        f.c[2] = {v, cs, 1, l.xShift, l.yShift, cs * static_cast<size_t>(ch)};
    } else if (l.kind == Layout::SemiPlanar) {
        // Each chroma row holds cw U, V pairs, hence 2 * cw, plus the 3 padding bytes.
        const size_t ys = static_cast<size_t>(w) + 3, cs = 2 * static_cast<size_t>(cw) + 3;
        f.bytes.assign(ys * static_cast<size_t>(h) + cs * static_cast<size_t>(ch), 0xAA);
        uint8_t* uv = f.bytes.data() + ys * static_cast<size_t>(h);
        // With swapUV (NV21), V takes the first byte of each pair and U the second.
        const size_t uFirst = l.swapUV ? 1 : 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                f.bytes[ys * static_cast<size_t>(y) + static_cast<size_t>(x)] = YAt(x, y);
                const size_t at = cs * static_cast<size_t>(y >> l.yShift) + 2 * static_cast<size_t>(x >> l.xShift);
                uv[at + uFirst] = UAt(x, y, l.xShift, l.yShift);
                uv[at + 1 - uFirst] = VAt(x, y, l.xShift, l.yShift);
            }
        const size_t uvSize = cs * static_cast<size_t>(ch);
        f.c[0] = {f.bytes.data(), ys, 1, 0, 0, ys * static_cast<size_t>(h)};
        // U and V read every second byte of the shared plane, starting one byte apart, and each
        // size runs to the end of the buffer.
        f.c[1] = {uv + uFirst, cs, 2, l.xShift, l.yShift, uvSize - uFirst};
        f.c[2] = {uv + 1 - uFirst, cs, 2, l.xShift, l.yShift, uvSize - (1 - uFirst)};
    } else {
        // Two pixels in four bytes (4:2:2), the last group whole also for an odd width.
        const size_t rs = 4 * static_cast<size_t>(cw) + 3;
        f.bytes.assign(rs * static_cast<size_t>(h), 0xAA);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels x and x + 1, with x even, share a four-byte group. The second pixel's Y
                // sits two bytes after the first, and both pixels write the same U and V.
                uint8_t* group = f.bytes.data() + rs * static_cast<size_t>(y) + 4 * static_cast<size_t>(x / 2);
                group[l.yOffset + 2 * (x % 2)] = YAt(x, y);
                group[l.uOffset] = UAt(x, y, 1, 0);
                group[l.vOffset] = VAt(x, y, 1, 0);
            }
        const uint8_t* base = f.bytes.data();
        const size_t size = f.bytes.size();
        // Y steps 2 bytes per pixel, and U and V step 4 bytes per pair with xShift 1. Each size
        // runs from its offset to the end of the buffer. For an odd width, the unset second Y of
        // the last group keeps 0xAA.
        f.c[0] = {base + l.yOffset, rs, 2, 0, 0, size - static_cast<size_t>(l.yOffset)};
        f.c[1] = {base + l.uOffset, rs, 4, 1, 0, size - static_cast<size_t>(l.uOffset)};
        f.c[2] = {base + l.vOffset, rs, 4, 1, 0, size - static_cast<size_t>(l.vOffset)};
    }
    return f;
}

TEST(FrameConvert, EveryLayoutTakesTheSamplesCoveringEachPixel)
{
    const Layout layouts[] = {
        {"I420", 1, 1, Layout::Planar, 0, 0, 0, false},
        {"Y42B", 1, 0, Layout::Planar, 0, 0, 0, false},
        {"Y41B", 2, 0, Layout::Planar, 0, 0, 0, false},
        {"NV12", 1, 1, Layout::SemiPlanar, 0, 0, 0, false},
        {"NV21", 1, 1, Layout::SemiPlanar, 0, 0, 0, true},
        {"YUY2", 1, 0, Layout::Packed, 0, 1, 3, false},
        {"UYVY", 1, 0, Layout::Packed, 1, 0, 2, false},
        {"YVYU", 1, 0, Layout::Packed, 0, 3, 1, false},
    };
    // The sizes include 1 x 1 and odd widths and heights, where the last chroma column or row
    // covers fewer pixels than the rest.
    const int sizes[][2] = {{1, 1}, {2, 2}, {5, 3}, {7, 6}, {64, 9}};
    for (const Layout& l : layouts) {
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            const Frame frame = MakeFrame(l, w, h);
            // Every layout uses kJpeg, since this test is about which samples are taken, not the
            // matrix.
            const std::vector<uint8_t> dib = PackYuvFrameDib(w, h, frame.c, kJpeg);
            ASSERT_EQ(dib.size(), sizeof(BitmapInfoHeader) + DibRowBytes(w) * static_cast<size_t>(h))
                << l.name << " " << w << "x" << h;
            // Each pixel against the same three samples given unsubsampled.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The expected samples are those the layout's shifts assign to (x, y),
                    // converted as an unsubsampled 1 x 1 frame. The comparison is therefore byte
                    // for byte, with no tolerance.
                    const uint8_t ys = YAt(x, y), us = UAt(x, y, l.xShift, l.yShift),
                                  vs = VAt(x, y, l.xShift, l.yShift);
                    const FrameComponent one[3] = {{&ys, 1, 1, 0, 0, 1}, {&us, 1, 1, 0, 0, 1},
                                                   {&vs, 1, 1, 0, 0, 1}};
                    const std::vector<uint8_t> want = PackYuvFrameDib(1, 1, one, kJpeg);
                    ASSERT_EQ(std::memcmp(PixelAt(dib, w, h, x, y), PixelAt(want, 1, 1, 0, 0), 3), 0)
                        << l.name << " " << w << "x" << h << " at " << x << "," << y;
                }
            // The bytes after w * 3 in each stored row must be zero.
            for (int row = 0; row < h; ++row)
                for (size_t pad = static_cast<size_t>(w) * 3; pad < DibRowBytes(w); ++pad)
                    ASSERT_EQ(dib[sizeof(BitmapInfoHeader) + DibRowBytes(w) * static_cast<size_t>(row) + pad], 0);
        }
    }
}

TEST(FrameConvert, WideRowsGiveTheSameBytesAsNarrowOnes)
{
    // Samples from a fixed pseudo-random sequence, clipped colours included: planar rows (taken
    // sixteen pixels at a time where the processor allows) against the same samples
    // interleaved as U, V pairs (taken one pixel at a time).
    const int w = 83, h = 5, cw = 42, ch = 3;
    // A fixed linear congruential recurrence makes the samples the same on every run. Its top byte
    // is taken because the low bits of such a recurrence repeat with short periods.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    // cw 42 and ch 3 are the width 83 and height 5 halved and rounded up.
    std::vector<uint8_t> y(static_cast<size_t>(w * h)), u(static_cast<size_t>(cw * ch)),
        v(static_cast<size_t>(cw * ch)), uv(static_cast<size_t>(2 * cw * ch));
    for (uint8_t& s : y)
        s = next();
    for (size_t i = 0; i < u.size(); ++i) {
        // Each U and V draw goes both into its plane and into the interleaved buffer, so both
        // inputs hold the same samples.
        uv[2 * i] = u[i] = next();
        uv[2 * i + 1] = v[i] = next();
    }
    const FrameComponent planar[3] = {{y.data(), w, 1, 0, 0, y.size()},
                                      {u.data(), cw, 1, 1, 1, u.size()},
                                      {v.data(), cw, 1, 1, 1, v.size()}};
    // paired shares the Y component with planar. Its U and V read every second byte of uv, with V
    // starting one byte in, so the two inputs differ only in how chroma is laid out.
    const FrameComponent paired[3] = {planar[0], {uv.data(), 2 * cw, 2, 1, 1, uv.size()},
                                      {uv.data() + 1, 2 * cw, 2, 1, 1, uv.size() - 1}};
    for (const YuvMatrix& m : {kJpeg, kBt601Video, kBt709Video}) {
        const std::vector<uint8_t> wide = PackYuvFrameDib(w, h, planar, m);
        ASSERT_FALSE(wide.empty());
        // The whole block, header and padding included, must match exactly for each of the three
        // matrices.
        EXPECT_EQ(wide, PackYuvFrameDib(w, h, paired, m)) << m.kr << (m.fullRange ? " full" : "");
    }
}

TEST(FrameConvert, RgbLayoutsKeepTheirBytes)
{
    // 3 x 2 pixels of four bytes R, G, B, x; rows 16 bytes apart.
    std::vector<uint8_t> rgbx(32, 0xEE);
    // Each byte encodes its channel, x and y; for example, G of (2, 1) is 121. The 0xEE in each
    // fourth byte and in the row tail must not reach the output.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = &rgbx[16 * static_cast<size_t>(y) + 4 * static_cast<size_t>(x)];
            p[0] = static_cast<uint8_t>(10 * x + y);        // R
            p[1] = static_cast<uint8_t>(100 + 10 * x + y);  // G
            p[2] = static_cast<uint8_t>(200 + 10 * x + y);  // B
        }
    // The components come in B, G, R order, so the first points at byte 2 of each pixel. Each size
    // counts the bytes from its pointer to the end of the 32-byte buffer.
    const FrameComponent bgr[3] = {{rgbx.data() + 2, 16, 4, 0, 0, 30},
                                   {rgbx.data() + 1, 16, 4, 0, 0, 31},
                                   {rgbx.data(), 16, 4, 0, 0, 32}};
    const std::vector<uint8_t> dib = PackRgbFrameDib(3, 2, bgr);
    // Three pixels make 9 bytes, padded to 12 per row.
    ASSERT_EQ(dib.size(), sizeof(BitmapInfoHeader) + 12 * 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = PixelAt(dib, 3, 2, x, y);
            EXPECT_EQ(p[0], 200 + 10 * x + y);
            EXPECT_EQ(p[1], 100 + 10 * x + y);
            EXPECT_EQ(p[2], 10 * x + y);
        }
    // Subsampled colour has no place in an RGB frame.
    const FrameComponent halved[3] = {{rgbx.data() + 2, 16, 4, 1, 0, 30}, bgr[1], bgr[2]};
    // A shift on any component of an RGB frame gives an empty result.
    EXPECT_TRUE(PackRgbFrameDib(3, 2, halved).empty());
}

TEST(FrameConvert, RefusesComponentsThatDoNotHoldTheFrame)
{
    std::vector<uint8_t> bytes(64 * 64, 128);
    // good and half read the same buffer of 128s; only their declared strides, shifts and sizes
    // differ.
    const FrameComponent good{bytes.data(), 8, 1, 0, 0, 64};   // 8 x 8 samples
    const FrameComponent half{bytes.data(), 4, 1, 1, 1, 16};   // 4 x 4 samples
    struct Bad {
        const char* what;
        int width, height;
        FrameComponent y, uv;
    };
    // In the step case, with step 2 the last Y sample is at 7 * 8 + 7 * 2 = 70, past the 64 bytes
    // given. In the wrap case, SIZE_MAX / 4 times seven rows overflows size_t, and the test
    // expects a refusal, not a wrapped small size.
    const Bad cases[] = {
        {"no width", 0, 8, good, half},
        {"negative height", 8, -1, good, half},
        {"larger than the largest frame", 8193, 8193, good, half},
        {"Y one byte short", 8, 8, {bytes.data(), 8, 1, 0, 0, 63}, half},
        {"U and V one byte short", 8, 8, good, {bytes.data(), 4, 1, 1, 1, 15}},
        {"samples that step past the end", 8, 8, {bytes.data(), 8, 2, 0, 0, 64}, half},
        {"no step", 8, 8, {bytes.data(), 8, 0, 0, 0, 64}, half},
        {"shift of 3", 8, 8, good, {bytes.data(), 4, 1, 3, 1, 16}},
        {"negative shift", 8, 8, good, {bytes.data(), 4, 1, -1, 1, 16}},
        {"no data", 8, 8, {nullptr, 8, 1, 0, 0, 64}, half},
        {"rows that wrap", 8, 8, {bytes.data(), SIZE_MAX / 4, 1, 0, 0, 64}, half},
    };
    for (const Bad& c : cases) {
        // U and V get the same component, so a bad chroma case makes both bad.
        const FrameComponent yuv[3] = {c.y, c.uv, c.uv};
        EXPECT_TRUE(PackYuvFrameDib(c.width, c.height, yuv, kJpeg).empty()) << c.what;
    }
    // The same components on an 8 x 8 frame are accepted, so each refusal above comes from its one
    // change.
    const FrameComponent yuv[3] = {good, half, half};
    EXPECT_FALSE(PackYuvFrameDib(8, 8, yuv, kJpeg).empty());
    // An odd frame needs the rounded-up chroma: 7 x 7 takes 4 x 4 samples too.
    const FrameComponent shortHalf{bytes.data(), 4, 1, 1, 1, 15};
    // Only U is short here, since V keeps 16 bytes, so the refusal comes from U alone.
    const FrameComponent odd[3] = {{bytes.data(), 7, 1, 0, 0, 49}, shortHalf, half};
    EXPECT_TRUE(PackYuvFrameDib(7, 7, odd, kJpeg).empty());
}

} // namespace
