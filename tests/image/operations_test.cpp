// Image operations: edge cases, and every fast path against a plain per-pixel transcription
// of the operation's arithmetic on small random pictures of odd sizes at every depth.
#include "image/gaussian_kernel.h"
#include "image/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// --- pictures --------------------------------------------------------------------------------

enum class Kind { Bits1, Bits4, Gray8, Palette8, Bits24 };

// Order must follow the enum declaration, because Name indexes its label table with int(kind);
// every per-pixel test loops over this list.
const Kind kAllKinds[] = {Kind::Bits1, Kind::Bits4, Kind::Gray8, Kind::Palette8, Kind::Bits24};

// Gray8 and Palette8 share a depth of 8 and differ only in how MakeRandom and MakeUniform fill the
// palette.
uint32_t BppOf(Kind kind)
{
    switch (kind) {
    case Kind::Bits1: return 1;
    case Kind::Bits4: return 4;
    case Kind::Gray8:
    case Kind::Palette8: return 8;
    case Kind::Bits24: return 24;
    }
    // Reached only for a value outside the enumerators; it keeps every path returning a depth.
    return 24;
}

std::string Name(Kind kind, int w, int h)
{
    static const char* names[] = {"1-bit", "4-bit", "8-bit gray", "8-bit palette", "24-bit"};
    return std::string(names[int(kind)]) + " " + std::to_string(w) + "x" + std::to_string(h);
}

struct Size {
    int w;
    int h;
};

// Odd and tiny sizes, one larger than a 64-pixel tile in both directions, and long rows for
// the vectorised loops.
const Size kSizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {2, 7}, {7, 2}, {3, 3}, {13, 11}, {67, 65},
                        {261, 4}};

// A fixed seed makes each picture reproducible, and each test bumps its seed so every case gets a
// different picture. Palette pictures get a random palette of whatever size Create allotted. Every
// pixel takes a random byte, as an index for palette depths and as a colour at 24 bits. A Gray8
// picture gets the gray palette, so an index is also its level.
std::unique_ptr<CPicture> MakeRandom(Kind kind, int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto byte = [&rng] { return uint8_t(rng() & 0xFF); };
    auto p = std::make_unique<CPicture>(PICTURE_TYPE_BMP);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_NE(p->Create(uint32_t(w), uint32_t(h), BppOf(kind), PICTURE_TYPE_BMP), nullptr);
    if (kind == Kind::Gray8) {
        p->SetGrayPalette();
    } else if (kind != Kind::Bits24) {
        const uint32_t n = p->GetPaletteSize();
        for (uint32_t i = 0; i < n; ++i)
            p->SetPaletteColor(uint8_t(i), byte(), byte(), byte());
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (kind == Kind::Bits24)
                p->SetPixelColor(x, y, RgbQuad{byte(), byte(), byte(), 0});
            else
                p->SetPixelIndex(x, y, byte());
        }
    }
    return p;
}

// Fills with one colour. Palette pictures put it in entry 1 and point every pixel there; a Gray8
// picture takes the green channel as its level, so only green reaches gray pictures.
std::unique_ptr<CPicture> MakeUniform(Kind kind, int w, int h, RgbQuad colour)
{
    auto p = std::make_unique<CPicture>(PICTURE_TYPE_BMP);
    EXPECT_NE(p->Create(uint32_t(w), uint32_t(h), BppOf(kind), PICTURE_TYPE_BMP), nullptr);
    if (kind == Kind::Gray8)
        p->SetGrayPalette();
    else if (kind != Kind::Bits24)
        p->SetPaletteColor(1, colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (kind == Kind::Bits24)
                p->SetPixelColor(x, y, colour);
            else if (kind == Kind::Gray8)
                p->SetPixelIndex(x, y, colour.rgbGreen);
            else
                p->SetPixelIndex(x, y, 1);
        }
    return p;
}

// Tests run an operation on this copy and keep the source as the reference to compare against.
std::unique_ptr<CPicture> CopyOf(const CPicture& source)
{
    auto p = std::make_unique<CPicture>();
    p->Copy(source, true);
    return p;
}

// Ignores the fourth field, so whatever a picture keeps there never affects a comparison.
bool SameColour(RgbQuad a, RgbQuad b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

// Same size, depth, palette and pixels (indices for palette pictures, colours otherwise).
::testing::AssertionResult SamePicture(const CPicture& a, const CPicture& b)
{
    // The palette loop uses a's palette size alone, which is enough once the depths are known to
    // match. At 24 bits pixels are compared by colour, otherwise by index. Two palette pictures
    // showing the same colours through different indices therefore count as different.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()
        || a.GetBpp() != b.GetBpp())
        return ::testing::AssertionFailure() << "size or depth differs";
    for (uint32_t i = 0; i < a.GetPaletteSize(); ++i)
        if (!SameColour(a.GetPalette()[i], b.GetPalette()[i]))
            return ::testing::AssertionFailure() << "palette entry " << i << " differs";
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const bool same = a.GetBpp() == 24
                                  ? SameColour(a.GetPixelColor(x, y), b.GetPixelColor(x, y))
                                  : a.GetPixelIndex(x, y) == b.GetPixelIndex(x, y);
            if (!same)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}

// --- reference arithmetic, written straight from the operations' definitions ------------------

int RefGray(RgbQuad c)
{
    // The weights add up to 1024, so the shift divides by 1024 and white stays 255. Example: pure
    // red 255 gives 306*255 = 78030, and 78030 >> 10 = 76, the value GrayScaleOfPrimaries expects.
    return (306 * c.rgbRed + 601 * c.rgbGreen + 117 * c.rgbBlue) >> 10;
}

// Nearest palette entry: squared distance, first exact match, lowest index on ties.
int RefNearest(const CPicture& p, RgbQuad c)
{
    const RgbQuad* pal = p.GetPalette();
    // The largest possible squared distance is 3*255*255 = 195075, so starting above it makes the
    // first entry always set answer.
    int best = 200000;
    int answer = 0;
    for (uint32_t i = 0; i < p.GetPaletteSize(); ++i) {
        const int dr = pal[i].rgbRed - c.rgbRed;
        const int dg = pal[i].rgbGreen - c.rgbGreen;
        const int db = pal[i].rgbBlue - c.rgbBlue;
        const int d = dr * dr + dg * dg + db * db;
        if (d == 0)
            return int(i);
        // A strict comparison keeps the lowest index when two entries are equally near.
        if (d < best) {
            best = d;
            answer = int(i);
        }
    }
    return answer;
}

// Index 0 is blue, 1 green and 2 red, the order of RgbQuad's fields; SetChannel writes through the
// same conditional, used as an lvalue.
uint8_t Channel(RgbQuad c, int k)
{
    return k == 0 ? c.rgbBlue : k == 1 ? c.rgbGreen : c.rgbRed;
}

void SetChannel(RgbQuad& c, int k, uint8_t v)
{
    (k == 0 ? c.rgbBlue : k == 1 ? c.rgbGreen : c.rgbRed) = v;
}

// Expected result of Filter, as one colour per pixel (gray pictures: the level in all three).
std::vector<RgbQuad> RefFilter(const CPicture& p, const std::vector<int32_t>& kernel, int size,
                               int divisor, int offset)
{
    // With h = size/2, a size-3 kernel reaches rows and columns -1..1. A size-2 kernel reaches
    // -1..0, because i - h runs over 0 - 1 and 1 - 1. Kernel row i lines up with picture row y + i
    // - h, so row 0 is the one with the lower y.
    const int w = p.GetWidth(), hgt = p.GetHeight(), h = size / 2;
    long long total = 0;
    for (int32_t k : kernel)
        total += k;
    std::vector<RgbQuad> out(size_t(w) * hgt);
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            RgbQuad result{};
            for (int ch = 0; ch < 3; ++ch) {
                // s is the weighted sum over taps inside the picture, and cur is the sum of the
                // weights that were actually used. Both are long long, because huge3 weights near
                // a million times 255 over nine taps would overflow 32 bits.
                long long s = 0, cur = 0;
                for (int i = 0; i < size; ++i)
                    for (int j = 0; j < size; ++j) {
                        const int yy = y + i - h, xx = x + j - h;
                        if (yy < 0 || yy >= hgt || xx < 0 || xx >= w)
                            continue;
                        const int weight = kernel[size_t(i * size + j)];
                        s += (long long)weight * Channel(p.GetPixelColor(xx, yy), ch);
                        cur += weight;
                    }
                long long v;
                // When the used weights cancel, the divisor is ignored and only the offset is
                // added. Example: emboss at the centre of a 3x3 picture has cur = 0, so 65 - 25 +
                // 127 = 167.
                if (divisor == 0 || cur == 0)
                    v = s + offset;
                else if (cur == total)
                    v = s / divisor + offset;
                else
                    v = (s * total) / (cur * divisor) + offset;
                // The result is clamped into 0..255 per channel before the cast, so overflow shows
                // as 0 or 255 and never wraps.
                SetChannel(result, ch, uint8_t(std::clamp(v, 0LL, 255LL)));
            }
            out[size_t(y) * w + x] = result;
        }
    return out;
}

// One line of the blur, positions of b bytes, with the product table of the definition.
std::vector<uint8_t> RefBlurLine(const std::vector<uint8_t>& in, int n, int b,
                                 const std::vector<float>& wt)
{
    // m is the kernel's half-width. The table holds each weight times each byte value, matching
    // the products the definition sums for interior positions.
    const int len = int(wt.size()), m = len / 2;
    std::vector<std::vector<float>> table(size_t(len), std::vector<float>(256));
    for (int i = 0; i < len; ++i)
        for (int v = 0; v < 256; ++v)
            table[size_t(i)][size_t(v)] = wt[size_t(i)] * float(v);
    std::vector<uint8_t> out(in.size());
    for (int p = 0; p < n; ++p)
        for (int c = 0; c < b; ++c) {
            float sum;
            int qFirst, qLast;
            // If the line is shorter than the kernel, every position averages over the taps that
            // fall inside it. Example: n = 2, len = 3 and p = 0 give q = 0..1 with weights wt[1]
            // and wt[2].
            if (n < len) {
                qFirst = std::max(0, p - m);
                qLast = std::min(n - 1, p - m + len - 1);
            } else if (p < m) {
                qFirst = 0;
                qLast = p + m;
            } else if (p >= n - m) {
                qFirst = p - m;
                qLast = n - 1;
            } else {
                qFirst = qLast = -1;
            }
            // Interior positions add the table products and are not divided by anything, while cut
            // windows are renormalised by the sum of the weights they used. p - m + i stays within
            // 0..n-1 because interior p lies in [m, n - m).
            if (qFirst < 0) {
                sum = 0.0f;
                for (int i = 0; i < len; ++i)
                    sum += table[size_t(i)][in[size_t((p - m + i) * b + c)]];
            } else {
                float num = 0.0f, den = 0.0f;
                for (int q = qFirst; q <= qLast; ++q) {
                    const float weight = wt[size_t(q - p + m)];
                    num += weight * float(in[size_t(q * b + c)]);
                    den += weight;
                }
                sum = num / den;
            }
            // Adding 0.5 and truncating rounds the non-negative sum to nearest. There is no clamp
            // here, so the check catches a sum that rounds past 255 before the cast would wrap it.
            const int v = int(sum + 0.5f);
            EXPECT_LE(v, 255);
            out[size_t(p * b + c)] = uint8_t(v);
        }
    return out;
}

// Expected colours of GaussianBlur before any mapping back to a palette.
std::vector<RgbQuad> RefBlur(const CPicture& p, float radius)
{
    // Gray pictures blur a single byte per pixel, the green level; others blur three bytes in
    // blue, green, red order.
    const std::vector<float> wt = MakeGaussianKernel(radius);
    const int w = p.GetWidth(), h = p.GetHeight();
    const bool gray = p.IsGrayScale();
    const int b = gray ? 1 : 3;
    std::vector<std::vector<uint8_t>> a(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> line;
        for (int x = 0; x < w; ++x) {
            const RgbQuad c = p.GetPixelColor(x, y);
            if (gray) {
                line.push_back(c.rgbGreen);
            } else {
                line.push_back(c.rgbBlue);
                line.push_back(c.rgbGreen);
                line.push_back(c.rgbRed);
            }
        }
        // Every row is blurred and rounded to bytes first; the columns of those rounded rows are
        // blurred next. Swapping the passes could change results by rounding.
        a[size_t(y)] = RefBlurLine(line, w, b, wt);
    }
    std::vector<RgbQuad> out(size_t(w) * h);
    for (int x = 0; x < w; ++x) {
        std::vector<uint8_t> column;
        for (int y = 0; y < h; ++y)
            for (int c = 0; c < b; ++c)
                column.push_back(a[size_t(y)][size_t(x * b + c)]);
        const std::vector<uint8_t> blurred = RefBlurLine(column, h, b, wt);
        for (int y = 0; y < h; ++y) {
            const uint8_t* v = &blurred[size_t(y * b)];
            out[size_t(y) * w + x] =
                gray ? RgbQuad{v[0], v[0], v[0], 0} : RgbQuad{v[0], v[1], v[2], 0};
        }
    }
    return out;
}

// Result pixels against expected colours: palette pictures must hold the nearest entry.
::testing::AssertionResult MatchesColours(const CPicture& result, const CPicture& original,
                                          const std::vector<RgbQuad>& expected)
{
    // 24-bit results and gray originals must hold the expected colour exactly. Other palette
    // pictures must hold the index RefNearest picks in the original's palette, so the operation is
    // expected to keep that palette.
    const int w = result.GetWidth();
    for (int y = 0; y < result.GetHeight(); ++y)
        for (int x = 0; x < w; ++x) {
            const RgbQuad want = expected[size_t(y) * w + x];
            bool same;
            if (result.GetBpp() == 24 || original.IsGrayScale())
                same = SameColour(result.GetPixelColor(x, y), want);
            else
                same = result.GetPixelIndex(x, y) == RefNearest(original, want);
            if (!same)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// The weights add up to 7, and the tests pair this kernel with divisor 7, so a uniform area keeps
// its value.
const std::vector<int32_t> kSharpen = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
// The weights add up to zero. With RefFilter's row and column layout, entry 2 takes -1 times pixel
// (x+1, y-1) and entry 6 takes +1 times pixel (x-1, y+1).
const std::vector<int32_t> kEmboss = {0, 0, -1, 0, 0, 0, 1, 0, 0};

// --- identities ------------------------------------------------------------------------------

TEST(OperationsTest, RepeatedOperationsGiveBackThePicture)
{
    using Op = bool (CPicture::*)();
    struct Case {
        const char* name;
        Op op;
        int times;
    };
    // Each case names how many applications should restore the picture: two for the self-inverse
    // operations, four quarter turns for the rotations.
    const Case cases[] = {{"Flip", &CPicture::Flip, 2},
                          {"Mirror", &CPicture::Mirror, 2},
                          {"Invert", &CPicture::Invert, 2},
                          {"Rotate90CW", &CPicture::Rotate90CW, 4},
                          {"Rotate90CCW", &CPicture::Rotate90CCW, 4}};
    uint32_t seed = 1;
    for (const Case& c : cases)
        for (Kind kind : kAllKinds)
            for (Size s : {Size{7, 5}, Size{9, 3}, Size{67, 65}}) {
                SCOPED_TRACE(std::string(c.name) + " " + Name(kind, s.w, s.h));
                auto original = MakeRandom(kind, s.w, s.h, seed++);
                auto p = CopyOf(*original);
                for (int i = 0; i < c.times; ++i)
                    ASSERT_TRUE(((*p).*c.op)());
                EXPECT_TRUE(SamePicture(*p, *original));
                // The type must survive the operations unchanged.
                EXPECT_EQ(p->GetType(), PICTURE_TYPE_BMP);
            }
}

TEST(OperationsTest, OperationsOnAnEmptyPictureFail)
{
    CPicture p;
    const int32_t k[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    // Prefilling with 7 shows that Histogram, returning 0, wrote nothing into the array.
    int32_t red[256];
    std::fill(red, red + 256, 7);
    EXPECT_FALSE(p.Flip());
    EXPECT_FALSE(p.Mirror());
    EXPECT_FALSE(p.Rotate90CW());
    EXPECT_FALSE(p.Rotate90CCW());
    EXPECT_FALSE(p.Invert());
    EXPECT_FALSE(p.GrayScale());
    EXPECT_FALSE(p.Threshold(100));
    EXPECT_FALSE(p.Filter(k, 3, 1, 0));
    EXPECT_FALSE(p.GaussianBlur(1.0f));
    EXPECT_EQ(p.Histogram(red, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(red[0], 7);
    EXPECT_FALSE(p.IsValid());
}

// --- geometry --------------------------------------------------------------------------------

TEST(OperationsTest, GeometryMatchesPerPixelDefinition)
{
    struct Case {
        const char* name;
        bool (CPicture::*op)();
        bool turns;
        // Source pixel of result pixel (x, y) for a source of width w and height h.
        void (*from)(int x, int y, int w, int h, int& sx, int& sy);
    };
    // The mappings use coordinates as stored, where row 0 is the bottom row as displayed (see the
    // corner test below). Example for Rotate90CW on a 3x2 source: result (1, 2) reads source (3 -
    // 1 - 2, 1) = (0, 1), the displayed top-left.
    const Case cases[] = {
        {"Flip", &CPicture::Flip, false,
         [](int x, int y, int, int h, int& sx, int& sy) { sx = x; sy = h - 1 - y; }},
        {"Mirror", &CPicture::Mirror, false,
         [](int x, int y, int w, int, int& sx, int& sy) { sx = w - 1 - x; sy = y; }},
        {"Rotate90CW", &CPicture::Rotate90CW, true,
         [](int x, int y, int w, int, int& sx, int& sy) { sx = w - 1 - y; sy = x; }},
        {"Rotate90CCW", &CPicture::Rotate90CCW, true,
         [](int x, int y, int, int h, int& sx, int& sy) { sx = y; sy = h - 1 - x; }},
    };
    uint32_t seed = 100;
    for (const Case& c : cases)
        for (Kind kind : kAllKinds)
            for (Size s : kSizes) {
                SCOPED_TRACE(std::string(c.name) + " " + Name(kind, s.w, s.h));
                auto original = MakeRandom(kind, s.w, s.h, seed++);
                auto p = CopyOf(*original);
                ASSERT_TRUE(((*p).*c.op)());
                // Quarter turns swap width and height; flips keep them.
                ASSERT_EQ(p->GetWidth(), c.turns ? s.h : s.w);
                ASSERT_EQ(p->GetHeight(), c.turns ? s.w : s.h);
                ASSERT_EQ(p->GetBpp(), original->GetBpp());
                // Geometry may move pixels but must leave every palette entry as it was.
                for (uint32_t i = 0; i < original->GetPaletteSize(); ++i)
                    ASSERT_TRUE(SameColour(p->GetPalette()[i], original->GetPalette()[i]));
                for (int y = 0; y < p->GetHeight(); ++y)
                    for (int x = 0; x < p->GetWidth(); ++x) {
                        int sx, sy;
                        c.from(x, y, s.w, s.h, sx, sy);
                        if (kind == Kind::Bits24)
                            ASSERT_TRUE(SameColour(p->GetPixelColor(x, y),
                                                   original->GetPixelColor(sx, sy)))
                                << x << "," << y;
                        else
                            ASSERT_EQ(p->GetPixelIndex(x, y), original->GetPixelIndex(sx, sy))
                                << x << "," << y;
                    }
            }
}

TEST(OperationsTest, FlipOfThreeRowsKeepsTheMiddleRow)
{
    // With an odd height the middle row maps onto itself, so the row swap must leave it in place
    // while rows 0 and 2 trade places.
    auto original = MakeRandom(Kind::Bits24, 5, 3, 7);
    auto p = CopyOf(*original);
    ASSERT_TRUE(p->Flip());
    for (int x = 0; x < 5; ++x) {
        EXPECT_TRUE(SameColour(p->GetPixelColor(x, 1), original->GetPixelColor(x, 1)));
        EXPECT_TRUE(SameColour(p->GetPixelColor(x, 0), original->GetPixelColor(x, 2)));
    }
}

TEST(OperationsTest, QuarterTurnsOfThreeByTwoMoveTheTopLeftCorner)
{
    // Only this pixel differs from the black background, so exactly one result position may match
    // it.
    const RgbQuad marked{10, 20, 30, 0};
    struct Case {
        bool (CPicture::*op)();
        int x, y;  // where the former top-left pixel lands, in container coordinates
    };
    // 2 x 3 result: top right is (1, 2), bottom left is (0, 0).
    for (const Case& c : {Case{&CPicture::Rotate90CW, 1, 2}, Case{&CPicture::Rotate90CCW, 0, 0}}) {
        auto p = MakeUniform(Kind::Bits24, 3, 2, RgbQuad{0, 0, 0, 0});
        p->SetPixelColor(0, 1, marked);  // top-left as displayed
        ASSERT_TRUE(((*p).*c.op)());
        ASSERT_EQ(p->GetWidth(), 2);
        ASSERT_EQ(p->GetHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(SameColour(p->GetPixelColor(x, y), marked), x == c.x && y == c.y)
                    << x << "," << y;
    }
}

// --- colour ----------------------------------------------------------------------------------

TEST(OperationsTest, GrayScaleOfPrimaries)
{
    struct Case {
        RgbQuad colour;
        int gray;
    };
    // Fields run blue, green, red, so the first case is pure red. Expected levels follow RefGray:
    // 76 for red, 149 for green and 29 for blue. Gray8 is left out because MakeUniform would store
    // only the green channel as its level.
    const Case cases[] = {{{0, 0, 255, 0}, 76}, {{0, 255, 0, 0}, 149}, {{255, 0, 0, 0}, 29},
                          {{255, 255, 255, 0}, 255}, {{0, 0, 0, 0}, 0}};
    for (const Case& c : cases)
        for (Kind kind : {Kind::Bits24, Kind::Bits1, Kind::Bits4, Kind::Palette8}) {
            auto p = MakeUniform(kind, 3, 2, c.colour);
            ASSERT_TRUE(p->GrayScale());
            EXPECT_EQ(p->GetBpp(), 8);
            EXPECT_TRUE(p->IsGrayScale());
            // Pixel (2, 1) is the last pixel of the 3x2 picture.
            EXPECT_EQ(p->GetPixelIndex(2, 1), c.gray);
        }
}

TEST(OperationsTest, GrayScaleMatchesPerPixelDefinition)
{
    uint32_t seed = 200;
    for (Kind kind : kAllKinds)
        for (Size s : kSizes) {
            SCOPED_TRACE(Name(kind, s.w, s.h));
            auto original = MakeRandom(kind, s.w, s.h, seed++);
            auto p = CopyOf(*original);
            ASSERT_TRUE(p->GrayScale());
            ASSERT_EQ(p->GetBpp(), 8);
            ASSERT_TRUE(p->IsGrayScale());
            EXPECT_EQ(p->GetType(), PICTURE_TYPE_BMP);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x)
                    ASSERT_EQ(p->GetPixelIndex(x, y), RefGray(original->GetPixelColor(x, y)));
            // For a gray original RefGray(v, v, v) = 1024v >> 10 = v, so GrayScale must give back
            // the picture unchanged, palette included.
            if (kind == Kind::Gray8) {
                EXPECT_TRUE(SamePicture(*p, *original));
            }
        }
}

TEST(OperationsTest, InvertMatchesPerPixelDefinition)
{
    uint32_t seed = 300;
    for (Kind kind : kAllKinds)
        for (Size s : kSizes) {
            SCOPED_TRACE(Name(kind, s.w, s.h));
            auto original = MakeRandom(kind, s.w, s.h, seed++);
            auto p = CopyOf(*original);
            ASSERT_TRUE(p->Invert());
            // 24-bit and gray pictures invert their pixel values and keep the palette. Other
            // palette pictures invert their palette entries and keep every index. Either way each
            // displayed colour becomes 255 minus itself per channel.
            const bool onPixels = kind == Kind::Bits24 || kind == Kind::Gray8;
            for (uint32_t i = 0; i < original->GetPaletteSize(); ++i) {
                const RgbQuad a = original->GetPalette()[i];
                const RgbQuad want = onPixels ? a
                                              : RgbQuad{uint8_t(255 - a.rgbBlue),
                                                        uint8_t(255 - a.rgbGreen),
                                                        uint8_t(255 - a.rgbRed), 0};
                ASSERT_TRUE(SameColour(p->GetPalette()[i], want));
            }
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    const RgbQuad a = original->GetPixelColor(x, y);
                    const RgbQuad b = p->GetPixelColor(x, y);
                    ASSERT_TRUE(SameColour(b, RgbQuad{uint8_t(255 - a.rgbBlue),
                                                      uint8_t(255 - a.rgbGreen),
                                                      uint8_t(255 - a.rgbRed), 0}));
                    if (!onPixels) {
                        ASSERT_EQ(p->GetPixelIndex(x, y), original->GetPixelIndex(x, y));
                    }
                }
        }
}

TEST(OperationsTest, InvertOfAThresholdedPictureSwapsThePaletteColours)
{
    auto p = MakeRandom(Kind::Bits24, 9, 4, 5);
    // Threshold produces a 1-bit picture whose palette is black then white (see the next test), so
    // Invert takes the palette path here.
    ASSERT_TRUE(p->Threshold(128));
    auto before = CopyOf(*p);
    ASSERT_TRUE(p->Invert());
    const RgbQuad* pal = p->GetPalette();
    EXPECT_TRUE(SameColour(pal[0], RgbQuad{255, 255, 255, 0}));
    EXPECT_TRUE(SameColour(pal[1], RgbQuad{0, 0, 0, 0}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(p->GetPixelIndex(x, y), before->GetPixelIndex(x, y));
}

TEST(OperationsTest, ThresholdBoundaryAtLevel100)
{
    // MakeUniform sets the gray palette, so an index below is also the level.
    auto p = MakeUniform(Kind::Gray8, 4, 1, RgbQuad{0, 0, 0, 0});
    const uint8_t levels[4] = {99, 100, 101, 255};
    for (int x = 0; x < 4; ++x)
        p->SetPixelIndex(x, 0, levels[x]);
    ASSERT_TRUE(p->Threshold(100));
    EXPECT_EQ(p->GetBpp(), 1);
    EXPECT_TRUE(SameColour(p->GetPalette()[0], RgbQuad{0, 0, 0, 0}));
    EXPECT_TRUE(SameColour(p->GetPalette()[1], RgbQuad{255, 255, 255, 0}));
    // A pixel becomes 1 only when its level is strictly above the threshold: 100 stays 0 and 101
    // becomes 1.
    EXPECT_EQ(p->GetPixelIndex(0, 0), 0);
    EXPECT_EQ(p->GetPixelIndex(1, 0), 0);
    EXPECT_EQ(p->GetPixelIndex(2, 0), 1);
    EXPECT_EQ(p->GetPixelIndex(3, 0), 1);

    auto again = CopyOf(*p);
    // The 1-bit result holds only black (level 0) and white (level 255). Thresholding at 0 maps
    // them to indices 0 and 1 again, so the picture must not change.
    ASSERT_TRUE(p->Threshold(0));
    EXPECT_TRUE(SamePicture(*p, *again));
}

TEST(OperationsTest, ThresholdMatchesPerPixelDefinition)
{
    uint32_t seed = 400;
    for (int level : {0, 100, 255})
        for (Kind kind : {Kind::Bits4, Kind::Gray8, Kind::Palette8, Kind::Bits24})
            for (Size s : kSizes) {
                SCOPED_TRACE(Name(kind, s.w, s.h) + " level " + std::to_string(level));
                auto original = MakeRandom(kind, s.w, s.h, seed++);
                auto p = CopyOf(*original);
                ASSERT_TRUE(p->Threshold(uint8_t(level)));
                ASSERT_EQ(p->GetBpp(), 1);
                // Unlike the other operations, Threshold is expected to leave type 0 rather than
                // keep the BMP type.
                EXPECT_EQ(p->GetType(), 0u);
                for (int y = 0; y < s.h; ++y)
                    for (int x = 0; x < s.w; ++x) {
                        const RgbQuad c = original->GetPixelColor(x, y);
                        ASSERT_EQ(p->GetPixelIndex(x, y), RefGray(c) > level ? 1 : 0);
                        // No level exceeds 255, so thresholding at 255 clears every pixel; at 0,
                        // any pixel with a nonzero level must be set.
                        if (level == 255) {
                            ASSERT_EQ(p->GetPixelIndex(x, y), 0);
                        }
                        if (level == 0 && RefGray(c) > 0) {
                            ASSERT_EQ(p->GetPixelIndex(x, y), 1);
                        }
                    }
            }
}

TEST(OperationsTest, HistogramCases)
{
    // 2 x 2 of four different grays.
    auto four = MakeUniform(Kind::Bits24, 2, 2, RgbQuad{0, 0, 0, 0});
    four->SetPixelColor(1, 0, RgbQuad{50, 50, 50, 0});
    four->SetPixelColor(0, 1, RgbQuad{100, 100, 100, 0});
    four->SetPixelColor(1, 1, RgbQuad{200, 200, 200, 0});
    int32_t r[256], g[256], b[256], gray[256];
    EXPECT_EQ(four->Histogram(r, g, b, gray), 1);
    for (const int32_t* a : {r, g, b, gray}) {
        EXPECT_EQ(std::count(a, a + 256, 1), 4);
        EXPECT_EQ(std::count(a, a + 256, 0), 252);
    }
    // RefGray(200, 200, 200) is 200, so the gray array counts that pixel at its own level.
    EXPECT_EQ(gray[200], 1);

    // One colour: the largest count is the pixel count, whichever arrays are given.
    for (Kind kind : kAllKinds) {
        auto one = MakeUniform(kind, 7, 3, RgbQuad{40, 90, 160, 0});
        // Prefilling with 5 shows that the one array given is rewritten in full: one bin holding
        // 7*3 = 21 and 255 zeros.
        std::fill(g, g + 256, 5);
        EXPECT_EQ(one->Histogram(nullptr, g, nullptr, nullptr), 21);
        EXPECT_EQ(std::count(g, g + 256, 0), 255);
    }
    // With no arrays at all, the result is 0 rather than the largest count.
    EXPECT_EQ(four->Histogram(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(OperationsTest, HistogramMatchesPerPixelDefinition)
{
    uint32_t seed = 500;
    for (Kind kind : kAllKinds)
        for (Size s : kSizes) {
            SCOPED_TRACE(Name(kind, s.w, s.h));
            auto p = MakeRandom(kind, s.w, s.h, seed++);
            // The four expected arrays are packed into one vector in the order red, green, blue,
            // gray, at offsets 0, 256, 512 and 768. The result is prefilled with -1 so an
            // unwritten bin shows up as a mismatch.
            std::vector<int32_t> want(4 * 256, 0);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    const RgbQuad c = p->GetPixelColor(x, y);
                    ++want[c.rgbRed];
                    ++want[256 + c.rgbGreen];
                    ++want[512 + c.rgbBlue];
                    ++want[768 + RefGray(c)];
                }
            std::vector<int32_t> got(4 * 256, -1);
            const int32_t largest =
                p->Histogram(&got[0], &got[256], &got[512], &got[768]);
            EXPECT_EQ(got, want);
            // The returned value must be the largest count across all four arrays together.
            EXPECT_EQ(largest, *std::max_element(want.begin(), want.end()));
        }
}

// --- filter ----------------------------------------------------------------------------------

TEST(OperationsTest, UniformPictureUnderSharpenSmoothAndEmboss)
{
    for (Kind kind : {Kind::Bits24, Kind::Gray8, Kind::Bits4})
        for (Size s : {Size{1, 1}, Size{2, 5}, Size{7, 6}}) {
            SCOPED_TRACE(Name(kind, s.w, s.h));
            const RgbQuad colour{30, 140, 220, 0};
            auto original = MakeUniform(kind, s.w, s.h, colour);

            auto sharp = CopyOf(*original);
            // In the interior s = 7c and cur = total = 7. At the border the missing taps scale s
            // and cur alike, so s*7/(cur*7) gives c again.
            ASSERT_TRUE(sharp->Filter(kSharpen.data(), 3, 7, 0));
            EXPECT_TRUE(SamePicture(*sharp, *original));

            auto smooth = CopyOf(*original);
            ASSERT_TRUE(smooth->GaussianBlur(1.0f));
            EXPECT_TRUE(SamePicture(*smooth, *original));

            // A 4-bit palette picture can show only its palette's colours, and MakeUniform sets
            // just entry 1, so 127 gray need not be available.
            if (kind == Kind::Bits4)
                continue;
            auto emboss = CopyOf(*original);
            // Equal neighbours cancel. Where one emboss tap falls outside, cur is ±1 but total is
            // 0, so the rescaled sum is 0. Every pixel therefore comes out 127 for any colour.
            ASSERT_TRUE(emboss->Filter(kEmboss.data(), 3, -1, 127));
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x)
                    EXPECT_TRUE(SameColour(emboss->GetPixelColor(x, y), RgbQuad{127, 127, 127, 0}));
        }
}

TEST(OperationsTest, SharpenOfTheBottomRowUsesItsOwnRowAndTheRowAbove)
{
    // Bottom row 10 50 90, top row 20 60 100: for the bottom middle pixel the row below is
    // outside, so cur = 15 - 2 - 3 and the sum is rescaled by total / cur.
    const int bottom[3] = {10, 50, 90};
    const int top[3] = {20, 60, 100};
    // s = 750 - 280 = 470, and want = 3290 / 70 = 47.
    const int s = 15 * 50 - 10 - 90 - 20 - 60 - 100;
    const int want = (s * 7) / (10 * 7);
    for (Kind kind : {Kind::Gray8, Kind::Bits24}) {
        auto p = MakeUniform(kind, 3, 2, RgbQuad{0, 0, 0, 0});
        for (int x = 0; x < 3; ++x) {
            const auto lo = uint8_t(bottom[x]);
            const auto hi = uint8_t(top[x]);
            if (kind == Kind::Gray8) {
                p->SetPixelIndex(x, 0, lo);
                p->SetPixelIndex(x, 1, hi);
            } else {
                p->SetPixelColor(x, 0, RgbQuad{lo, lo, lo, 0});
                p->SetPixelColor(x, 1, RgbQuad{hi, hi, hi, 0});
            }
        }
        ASSERT_TRUE(p->Filter(kSharpen.data(), 3, 7, 0));
        EXPECT_EQ(p->GetPixelColor(1, 0).rgbGreen, want);
    }
}

TEST(OperationsTest, EmbossSubtractsBelowRightFromAboveLeft)
{
    auto p = MakeUniform(Kind::Gray8, 3, 3, RgbQuad{0, 0, 0, 0});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            p->SetPixelIndex(x, y, uint8_t(10 * (3 * y + x) + 5));
    // Pixel (0, 2) is 65 and pixel (2, 0) is 25, so the centre becomes 65 - 25 + 127 = 167. At the
    // corner (0, 0) both taps fall outside, leaving s = 0 and cur = 0, so only the offset 127
    // remains.
    const int aboveLeft = 10 * (3 * 2 + 0) + 5;
    const int belowRight = 10 * (3 * 0 + 2) + 5;
    ASSERT_TRUE(p->Filter(kEmboss.data(), 3, -1, 127));
    EXPECT_EQ(p->GetPixelIndex(1, 1), aboveLeft - belowRight + 127);
    EXPECT_EQ(p->GetPixelIndex(0, 0), 127);
}

TEST(OperationsTest, FilterMatchesPerPixelDefinition)
{
    struct Kernel {
        std::vector<int32_t> weights;
        int size, divisor, offset;
    };
    // A fixed seed makes the random kernels the same on every run. The ranges are -8..12, -5..5,
    // -400..400 and ±1000000. sparse7 gets six draws of -15..15 that may collide or be zero, so it
    // holds at most six nonzero weights.
    std::mt19937 rng(77);
    std::vector<int32_t> random3(9), random5(25), large3(9), huge3(9), sparse7(49, 0);
    for (auto& w : random3)
        w = int32_t(rng() % 21) - 8;
    for (auto& w : random5)
        w = int32_t(rng() % 11) - 5;
    for (auto& w : large3)
        w = int32_t(rng() % 801) - 400;
    for (auto& w : huge3)
        w = int32_t(rng() % 2000001) - 1000000;
    for (int i = 0; i < 6; ++i)
        sparse7[rng() % 49] = int32_t(rng() % 31) - 15;
    const Kernel kernels[] = {
        {kSharpen, 3, 7, 0},
        {kEmboss, 3, -1, 127},
        {random3, 3, 3, 10},
        {random3, 3, 0, 0},        // no division
        {random3, 3, -5, 300},     // negative divisor, offset beyond the range
        {{0, 1, 0, 1, -4, 1, 0, 1, 0}, 3, 1, 128},  // weights adding up to 0
        {random5, 5, 9, 20},
        {large3, 3, 3001, 128},    // sums beyond 16 bits
        {huge3, 3, 1 << 23, 128},  // sums beyond 24 bits
        {sparse7, 7, 2, 60},       // few nonzero weights in a larger kernel
        {{2, 3, 1, 4}, 2, 4, 0},   // even size: taps -1 .. 0
    };
    uint32_t seed = 600;
    for (const Kernel& k : kernels)
        for (Kind kind : kAllKinds)
            for (Size s : kSizes) {
                SCOPED_TRACE(Name(kind, s.w, s.h) + " kernel size " + std::to_string(k.size)
                             + " divisor " + std::to_string(k.divisor));
                if (kind == Kind::Palette8 && s.w * s.h > 200)
                    continue;  // nearest-colour search of every pixel is slow under sanitizers
                auto original = MakeRandom(kind, s.w, s.h, seed++);
                auto p = CopyOf(*original);
                ASSERT_TRUE(p->Filter(k.weights.data(), k.size, k.divisor, k.offset));
                // Filtering must keep the depth; palette results are checked against the nearest
                // entry of the original palette.
                ASSERT_EQ(p->GetBpp(), original->GetBpp());
                EXPECT_TRUE(MatchesColours(
                    *p, *original, RefFilter(*original, k.weights, k.size, k.divisor, k.offset)));
            }
}

TEST(OperationsTest, FilterRefusesAMissingKernel)
{
    auto p = MakeRandom(Kind::Bits24, 3, 3, 9);
    auto before = CopyOf(*p);
    // A null kernel and a size of 0 are each refused, and neither may touch the pixels.
    EXPECT_FALSE(p->Filter(nullptr, 3, 1, 0));
    EXPECT_FALSE(p->Filter(kSharpen.data(), 0, 1, 0));
    EXPECT_TRUE(SamePicture(*p, *before));
}

// --- blur ------------------------------------------------------------------------------------

TEST(OperationsTest, GaussianKernelForRadiusOne)
{
    const std::vector<float> w = MakeGaussianKernel(1.0f);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 0.33142, 5e-6);
    EXPECT_NEAR(w[1], 0.33716, 5e-6);
    EXPECT_NEAR(w[2], 0.33142, 5e-6);
    EXPECT_EQ(w[0], w[2]);
    // Lengths 1, 3, 5 and 9 for radii 0, 1, 2 and 4, while a NaN radius gives no kernel at all.
    EXPECT_EQ(MakeGaussianKernel(0.0f).size(), 1u);
    EXPECT_EQ(MakeGaussianKernel(2.0f).size(), 5u);
    EXPECT_EQ(MakeGaussianKernel(4.0f).size(), 9u);
    EXPECT_TRUE(MakeGaussianKernel(std::nanf("")).empty());
}

TEST(OperationsTest, SmoothOfNarrowPicturesUsesTheShortLineRule)
{
    // Two pixels 0 and 200 in a row: each keeps its own tap and its neighbour's, weighted and
    // divided by the two weights; the single row is left alone by the column pass.
    const std::vector<float> w = MakeGaussianKernel(1.0f);
    // With w[0] == w[2], the left pixel is 200*w[2]/(w[1]+w[2]). The right pixel, at p = 1, uses
    // taps wt[0] and wt[1], giving 200*w[1]/(w[0]+w[1]), as in RefBlurLine.
    const int left = int(200.0f * w[2] / (w[1] + w[2]) + 0.5f);
    const int right = int(200.0f * w[1] / (w[0] + w[1]) + 0.5f);
    for (bool across : {false, true}) {
        // across lays the two pixels out as one row of two; otherwise they form one column of two,
        // so the column pass does the work.
        auto p = MakeUniform(Kind::Gray8, across ? 2 : 1, across ? 1 : 2, RgbQuad{0, 0, 0, 0});
        p->SetPixelIndex(across ? 1 : 0, across ? 0 : 1, 200);
        ASSERT_TRUE(p->GaussianBlur(1.0f));
        EXPECT_EQ(p->GetPixelIndex(0, 0), left);
        EXPECT_EQ(p->GetPixelIndex(across ? 1 : 0, across ? 0 : 1), right);
    }
}

TEST(OperationsTest, GaussianBlurMatchesPerPixelDefinition)
{
    uint32_t seed = 700;
    // By the kernel test's lengths, radius 4 gives a 9-tap kernel longer than most of the sizes
    // here, which exercises the short-line rule. Radius 0 gives a single-tap kernel.
    for (float radius : {1.0f, 4.0f, 0.0f})
        for (Kind kind : kAllKinds)
            for (Size s : kSizes) {
                SCOPED_TRACE(Name(kind, s.w, s.h) + " radius " + std::to_string(radius));
                if (kind == Kind::Palette8 && s.w * s.h > 200)
                    continue;  // nearest-colour search of every pixel is slow under sanitizers
                auto original = MakeRandom(kind, s.w, s.h, seed++);
                auto p = CopyOf(*original);
                ASSERT_TRUE(p->GaussianBlur(radius));
                ASSERT_EQ(p->GetBpp(), original->GetBpp());
                EXPECT_EQ(p->GetType(), PICTURE_TYPE_BMP);
                EXPECT_TRUE(MatchesColours(*p, *original, RefBlur(*original, radius)));
            }
}

} // namespace
