// CPicture as a container: creation and its limits, copying and moving, palette, pixels and
// the two depth conversions.
#include "image/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Takes the colour red first, as the tests write it, but passes it blue first into the quad's
// brace initializer, with the reserved byte zero.
RgbQuad Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return RgbQuad{b, g, r, 0};
}

// Compares only the three colour channels and ignores the reserved byte, so a palette entry or
// pixel read back with a different reserved byte still counts as the same colour.
bool Same(const RgbQuad& a, const RgbQuad& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// A picture that has never been created has no block: bits and palette are null and the block size
// is 0. DPI, JPEG quality and the empty error text are already readable.
TEST(PictureCreate, NewPictureIsEmptyWithDefaults)
{
    CPicture picture(3);
    EXPECT_FALSE(picture.IsValid());
    EXPECT_EQ(picture.GetType(), 3u);
    EXPECT_EQ(picture.GetJpegQuality(), 90.0f);
    EXPECT_EQ(picture.GetXDPI(), 96);
    EXPECT_EQ(picture.GetYDPI(), 96);
    EXPECT_STREQ(picture.GetLastError(), "");
    EXPECT_FALSE(picture.IsBorrowing());
    EXPECT_EQ(picture.GetBits(), nullptr);
    EXPECT_EQ(picture.GetPalette(), nullptr);
    EXPECT_EQ(picture.GetDibSize(), 0u);
}

// The picture is first made valid at 4 x 4. A failed Create must then discard that block rather
// than keep it, so IsValid turns false and the error names the zero size.
TEST(PictureCreate, ZeroSizeFailsAndLeavesThePictureEmpty)
{
    const uint32_t sizes[][2] = {{0, 10}, {10, 0}, {0, 0}};
    for (const auto& s : sizes) {
        CPicture picture;
        ASSERT_TRUE(picture.Create(4, 4, 24, 1));
        EXPECT_EQ(picture.Create(s[0], s[1], 24, 1), nullptr);
        EXPECT_FALSE(picture.IsValid());
        EXPECT_STREQ(picture.GetLastError(),
                     "CPicture::Create : width and height must be greater than zero");
    }
}

// Requested depths are rounded up to 1, 4, 8 or 24 bits. So 0 becomes 1 with 2 entries, 2 and 3
// become 4 with 16, and 5 becomes 8 with 256. Anything above 8, even 16, 32 or 1000, becomes 24
// with no palette.
TEST(PictureCreate, DepthIsPromotedAndPaletteSized)
{
    struct Case {
        uint32_t asked, depth, entries;
    };
    const Case cases[] = {{0, 1, 2},  {1, 1, 2},   {2, 4, 16},  {3, 4, 16}, {4, 4, 16},
                          {5, 8, 256}, {8, 8, 256}, {9, 24, 0}, {16, 24, 0}, {24, 24, 0},
                          {32, 24, 0}, {1000, 24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        CPicture picture;
        ASSERT_TRUE(picture.Create(3, 2, c.asked, 1));
        EXPECT_EQ(picture.GetBpp(), c.depth);
        EXPECT_EQ(picture.GetPaletteSize(), c.entries);
        EXPECT_EQ(picture.GetPalette() != nullptr, c.entries > 0);
        // Every palette entry starts black.
        for (uint32_t i = 0; i < c.entries; ++i) {
            const RgbQuad e = picture.GetPalette()[i];
            EXPECT_EQ(e.rgbBlue | e.rgbGreen | e.rgbRed | e.rgbReserved, 0);
        }
    }
}

// The stride is the row's byte count rounded up to a multiple of 4. For example, 3 pixels at 24
// bits are 9 bytes, padded to 12. 33 pixels at 1 bit are 5 bytes, padded to 8. 9 pixels at 4 bits
// are 5 bytes, padded to 8. 1 pixel at 24 bits is 3 bytes, padded to 4.
TEST(PictureCreate, HeaderStrideAndBlockLayout)
{
    struct Case {
        uint32_t width, height, bpp, stride;
    };
    const Case cases[] = {{3, 2, 24, 12}, {3, 2, 1, 4},  {33, 1, 1, 8}, {5, 3, 4, 4},
                          {9, 2, 4, 8},   {9, 4, 8, 12}, {4, 1, 24, 12}, {1, 1, 24, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bpp);
        CPicture picture;
        uint8_t* block = static_cast<uint8_t*>(picture.Create(c.width, c.height, c.bpp, 1));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block, picture.GetDib());
        const BitmapInfoHeader& h = picture.GetHeader();
        EXPECT_EQ(picture.GetStride(), c.stride);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, int32_t(c.width));
        EXPECT_EQ(h.biHeight, int32_t(c.height));
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, c.stride * c.height);
        EXPECT_EQ(h.biXPelsPerMeter, 3780);
        EXPECT_EQ(h.biYPelsPerMeter, 3780);
        EXPECT_EQ(h.biClrImportant, 0u);
        // The header the picture hands out must equal the first 40 bytes of the block byte for
        // byte, so both stay in step.
        EXPECT_EQ(std::memcmp(block, &h, 40), 0);
        EXPECT_EQ(picture.GetPalette(), c.bpp == 24 ? nullptr
                                                     : reinterpret_cast<RgbQuad*>(block + 40));
        // The pixel rows follow 4 bytes per palette entry. A 1-bit picture therefore starts its
        // bits at offset 48, an 8-bit one at 40 + 1024 = 1064, and a 24-bit one straight after the
        // header.
        EXPECT_EQ(picture.GetBits(), block + 40 + 4 * h.biClrUsed);
        EXPECT_EQ(picture.GetDibSize(), 40 + 4 * h.biClrUsed + h.biSizeImage);
        // GetBits with a row number steps stride bytes per row from row 0, and asking for the row
        // just past the last one gives null.
        EXPECT_EQ(picture.GetBits(c.height - 1),
                  picture.GetBits() + size_t(c.height - 1) * c.stride);
        EXPECT_EQ(picture.GetBits(c.height), nullptr);
        // IsInside accepts x from 0 to width - 1 and y from 0 to height - 1, and rejects negatives
        // on either axis.
        EXPECT_TRUE(picture.IsInside(int32_t(c.width) - 1, int32_t(c.height) - 1));
        EXPECT_FALSE(picture.IsInside(int32_t(c.width), 0));
        EXPECT_FALSE(picture.IsInside(0, int32_t(c.height)));
        EXPECT_FALSE(picture.IsInside(-1, 0));
        EXPECT_FALSE(picture.IsInside(0, -1));
    }
}

TEST(PictureCreate, MemoryLimit)
{
    struct Case {
        uint32_t width, height, bpp;
        bool allowed;
    };
    // The limit is 256 MiB of pixels, inclusive. At 8 bits, 16384 x 16384 is exactly 2^28 bytes
    // and passes, while one more column or 24 bits (768 MiB) fails. Sizes whose product overflows
    // 32 bits must also fail, not pass as a small value.
    const Case cases[] = {
        {16384, 16384, 8, true},        // exactly 256 MiB of pixels
        {16384, 16384, 24, false},
        {16385, 16384, 8, false},
        {65536, 65536, 8, false},       // width x height wraps to 0
        {65536, 65536, 24, false},
        {0x10000, 0x8000, 24, false},
        {0x80000000u, 1, 1, false},     // a width the signed header cannot hold
        {1, 0x80000000u, 1, false},
        {1, 0x10000000u, 8, false},     // 256 MiB of pixels, 1 GiB of padded rows
        {0xFFFFFFFFu, 0xFFFFFFFFu, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bpp);
        CPicture picture;
        void* block = picture.Create(c.width, c.height, c.bpp, 1);
        EXPECT_EQ(block != nullptr, c.allowed);
        EXPECT_EQ(picture.IsValid(), c.allowed);
        if (!c.allowed) {
            // Every rejected size, whether too large, overflowing or beyond the signed header
            // fields, reports this one message.
            EXPECT_STREQ(picture.GetLastError(), "PICTURE_MAX_MEMORY exceeded");
        }
    }
}

// Pixels per metre is DPI / 0.0254 rounded to nearest: 96 gives 3779.5, stored as 3780. 72 gives
// 2834.6, stored as 2835. 1 gives 39.37, stored as 39. Zero or negative DPI falls back to 96. The
// largest int stays the largest int instead of wrapping.
TEST(PictureResolution, PixelsPerMetreFollowInHeaderAndBlock)
{
    struct Case {
        int32_t dpi, stored, perMetre;
    };
    const Case cases[] = {{96, 96, 3780}, {300, 300, 11811}, {72, 72, 2835}, {1, 1, 39},
                          {0, 96, 3780},  {-5, 96, 3780},    {2147483647, 2147483647, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        CPicture picture;
        ASSERT_TRUE(picture.Create(2, 2, 8, 1));
        picture.SetXDPI(c.dpi);
        picture.SetYDPI(c.dpi);
        EXPECT_EQ(picture.GetXDPI(), c.stored);
        EXPECT_EQ(picture.GetYDPI(), c.stored);
        EXPECT_EQ(picture.GetHeader().biXPelsPerMeter, c.perMetre);
        EXPECT_EQ(picture.GetHeader().biYPelsPerMeter, c.perMetre);
        // Setting DPI after Create must also rewrite the header copy at the start of the block.
        EXPECT_EQ(std::memcmp(picture.GetDib(), &picture.GetHeader(), 40), 0);
    }
}

// A 5 x 3 picture of the given depth with every pixel set from its coordinates.
void Fill(CPicture& picture, uint32_t bpp)
{
    // An ASSERT failing inside this void helper returns only from Fill, so the calling test
    // carries on with whatever picture exists.
    ASSERT_TRUE(picture.Create(5, 3, bpp, 1));
    for (uint32_t i = 0; i < picture.GetPaletteSize(); ++i)
        picture.SetPaletteColor(uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), uint8_t(i ^ 0x55));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // 24-bit pixels get red x * 60 (0 to 240), green y * 120 (0, 120, 240) and blue 200.
            // Paletted pixels get index x + 5 * y (0 to 14), which a 1-bit picture keeps only the
            // low bit of.
            if (bpp == 24)
                picture.SetPixelColor(x, y, Rgb(uint8_t(x * 60), uint8_t(y * 120), 200));
            else
                picture.SetPixelIndex(x, y, uint8_t(x + 5 * y));
        }
}

TEST(PictureCopy, WithAndWithoutPixels)
{
    for (const uint32_t bpp : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bpp);
        CPicture source(3);
        Fill(source, bpp);
        source.SetXDPI(200);
        source.SetJpegQuality(70.0f);
        source.SetLastError("old text");

        CPicture copy;
        // A copy with pixels gets its own block, with every byte of header, palette and rows equal
        // to the source's. DPI, JPEG quality and the error text come along too.
        copy.Copy(source, true);
        ASSERT_TRUE(copy.IsValid());
        EXPECT_NE(copy.GetDib(), source.GetDib());
        ASSERT_EQ(copy.GetDibSize(), source.GetDibSize());
        EXPECT_EQ(std::memcmp(copy.GetDib(), source.GetDib(), source.GetDibSize()), 0);
        EXPECT_EQ(copy.GetType(), 1u);
        EXPECT_EQ(copy.GetXDPI(), 200);
        EXPECT_EQ(copy.GetJpegQuality(), 70.0f);
        EXPECT_STREQ(copy.GetLastError(), "old text");

        CPicture shape;
        // A copy without pixels keeps width, depth, resolution and palette, but its row bytes are
        // not compared here.
        shape.Copy(source, false);
        ASSERT_TRUE(shape.IsValid());
        EXPECT_EQ(shape.GetWidth(), 5);
        EXPECT_EQ(shape.GetBpp(), bpp);
        EXPECT_EQ(shape.GetHeader().biXPelsPerMeter, source.GetHeader().biXPelsPerMeter);
        if (bpp < 24) {
            EXPECT_EQ(std::memcmp(shape.GetPalette(), source.GetPalette(),
                                  4 * source.GetPaletteSize()),
                      0);
        }
    }
}

TEST(PictureCopy, FromAnEmptyPictureLeavesTheCopyEmpty)
{
    CPicture empty;
    CPicture copy;
    ASSERT_TRUE(copy.Create(3, 3, 8, 1));
    // Copying an empty picture goes through Create with a zero size. So the copy's earlier 3 x 3
    // block is dropped and Create's error text is left behind.
    copy.Copy(empty, true);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_STREQ(copy.GetLastError(),
                 "CPicture::Create : width and height must be greater than zero");
}

// Transfer hands over the block pointer itself, not a duplicate. The target's own 2 x 2 block is
// replaced, and the source is left empty with width 0.
TEST(PictureTransfer, MovesTheBlockAndEmptiesTheSource)
{
    CPicture source(3);
    Fill(source, 8);
    source.SetXDPI(150);
    const uint8_t* block = source.GetDib();
    CPicture target;
    ASSERT_TRUE(target.Create(2, 2, 24, 0));
    ASSERT_TRUE(target.Transfer(source));
    EXPECT_FALSE(source.IsValid());
    EXPECT_EQ(source.GetWidth(), 0);
    EXPECT_EQ(target.GetDib(), block);
    EXPECT_EQ(target.GetWidth(), 5);
    EXPECT_EQ(target.GetHeight(), 3);
    EXPECT_EQ(target.GetBpp(), 8);
    EXPECT_EQ(target.GetType(), 1u);
    EXPECT_EQ(target.GetXDPI(), 150);
    // Transferring a picture onto itself succeeds and keeps the same block.
    EXPECT_TRUE(target.Transfer(target));
    EXPECT_EQ(target.GetDib(), block);
}

// While borrowing, Destroy returns false, and Create returns null without setting an error. The
// borrowed block stays in place either way.
TEST(PictureBorrow, UsesTheBlockWithoutOwningIt)
{
    CPicture owner(3);
    Fill(owner, 24);
    {
        CPicture borrower;
        ASSERT_TRUE(borrower.Create(2, 2, 8, 1));
        borrower.Borrow(owner);
        EXPECT_TRUE(borrower.IsBorrowing());
        EXPECT_EQ(borrower.GetDib(), owner.GetDib());
        EXPECT_EQ(borrower.GetWidth(), 5);
        EXPECT_EQ(borrower.GetType(), 1u);
        EXPECT_FALSE(borrower.Destroy());
        borrower.SetLastError("untouched");
        EXPECT_EQ(borrower.Create(4, 4, 24, 1), nullptr);
        EXPECT_STREQ(borrower.GetLastError(), "untouched");
        EXPECT_EQ(borrower.GetDib(), owner.GetDib());

        // A copy of a borrowing picture borrows the same block.
        CPicture copy;
        copy.Copy(borrower, true);
        EXPECT_TRUE(copy.IsBorrowing());
        EXPECT_EQ(copy.GetDib(), owner.GetDib());
    }
    // The borrowers freed nothing: the owner's pixels are intact (ASan would see a double free).
    EXPECT_EQ(owner.GetPixelColor(4, 2).rgbRed, 240);
}

// CopyAttributes takes type, DPI, quality and error text only into an empty picture. A valid
// picture keeps its own values, seen as type 1 and 96 DPI. Create then turns the copied 300 and
// 200 DPI into 11811 and 7874 per metre.
TEST(PictureAttributes, CopiedOnlyIntoAnEmptyPicture)
{
    CPicture source(3);
    source.SetXDPI(300);
    source.SetYDPI(200);
    source.SetJpegQuality(50.0f);
    source.SetLastError("from source");

    CPicture empty;
    empty.CopyAttributes(source);
    EXPECT_EQ(empty.GetType(), 3u);
    EXPECT_EQ(empty.GetXDPI(), 300);
    EXPECT_EQ(empty.GetYDPI(), 200);
    EXPECT_EQ(empty.GetJpegQuality(), 50.0f);
    EXPECT_STREQ(empty.GetLastError(), "from source");
    ASSERT_TRUE(empty.Create(2, 2, 24, 3));
    EXPECT_EQ(empty.GetHeader().biXPelsPerMeter, 11811);
    EXPECT_EQ(empty.GetHeader().biYPelsPerMeter, 7874);

    CPicture valid;
    ASSERT_TRUE(valid.Create(2, 2, 24, 1));
    valid.CopyAttributes(source);
    EXPECT_EQ(valid.GetType(), 1u);
    EXPECT_EQ(valid.GetXDPI(), 96);
}

TEST(PictureLastError, IsCutTo255Characters)
{
    CPicture picture;
    const std::string longText(400, 'x');
    picture.SetLastError(longText.c_str());
    // Of the 400 characters, only the first 255 are kept.
    EXPECT_EQ(std::string(picture.GetLastError()), std::string(255, 'x'));
}

// A 1-bit picture has 2 entries, so only the first 2 of the 300 colours are copied.
TEST(PicturePalette, SetPaletteCopiesAtMostItsSize)
{
    CPicture picture;
    ASSERT_TRUE(picture.Create(2, 2, 1, 1));
    std::vector<RgbQuad> colours(300, Rgb(1, 2, 3));
    colours[1] = Rgb(9, 8, 7);
    picture.SetPalette(colours.data(), 300);
    EXPECT_TRUE(Same(picture.GetPalette()[1], Rgb(9, 8, 7)));
    picture.SetPaletteColor(1, 10, 20, 30);
    EXPECT_TRUE(Same(picture.GetPalette()[1], Rgb(10, 20, 30)));
    picture.SetPaletteColor(2, 99, 99, 99);   // no such entry: ignored
    // Entry 0 still holds the colour copied by SetPalette, so the out-of-range write at index 2
    // touched nothing.
    EXPECT_TRUE(Same(picture.GetPalette()[0], Rgb(1, 2, 3)));
}

// The ramp steps by 255 / (entries - 1). At 1 bit that is 0 and 255. At 4 bits, entry 1 is 17 and
// entry 15 is 255. At 8 bits, entry i is i.
TEST(PicturePalette, GrayRampsAndGrayScaleTest)
{
    struct Case {
        uint32_t bpp;
        uint32_t entry;
        uint8_t value;
        bool grayScale;
    };
    const Case cases[] = {{1, 0, 0, false},   {1, 1, 255, false}, {4, 1, 17, false},
                          {4, 15, 255, false}, {8, 1, 1, true},    {8, 255, 255, true}};
    for (const Case& c : cases) {
        CPicture picture;
        ASSERT_TRUE(picture.Create(2, 2, c.bpp, 1));
        picture.SetGrayPalette();
        const RgbQuad e = picture.GetPalette()[c.entry];
        EXPECT_EQ(e.rgbRed, c.value);
        EXPECT_EQ(e.rgbGreen, c.value);
        EXPECT_EQ(e.rgbBlue, c.value);
        // Only the full 256-entry ramp counts as gray scale. The 2- and 16-entry ramps do not, nor
        // does a 24-bit or empty picture.
        EXPECT_EQ(picture.IsGrayScale(), c.grayScale);
    }
    CPicture gray;
    ASSERT_TRUE(gray.Create(2, 2, 8, 1));
    gray.SetGrayPalette();
    gray.SetPaletteColor(7, 7, 7, 8);
    EXPECT_FALSE(gray.IsGrayScale());
    CPicture colour;
    ASSERT_TRUE(colour.Create(2, 2, 24, 1));
    EXPECT_FALSE(colour.IsGrayScale());
    EXPECT_FALSE(CPicture().IsGrayScale());
}

// Ties go to the lowest index. (100, 100, 0) differs from entry 5 by 100 in green and from entry 9
// by 100 in red. (20, 90, 0) is 20 and 10 from entry 9, so 9 wins. White is equally far from every
// 200 gray and nearer them than (10, 20, 30), so entry 0 wins.
TEST(PicturePalette, NearestIndexTiesAndCache)
{
    CPicture picture;
    ASSERT_TRUE(picture.Create(2, 2, 4, 1));
    for (uint8_t i = 0; i < 16; ++i)
        picture.SetPaletteColor(i, 200, 200, 200);
    picture.SetPaletteColor(3, 10, 20, 30);
    picture.SetPaletteColor(7, 10, 20, 30);
    picture.SetPaletteColor(5, 100, 0, 0);
    picture.SetPaletteColor(9, 0, 100, 0);

    struct Case {
        RgbQuad colour;
        uint8_t index;
    };
    const Case cases[] = {
        {Rgb(10, 20, 30), 3},     // exact in 3 and 7: the first
        {Rgb(100, 100, 0), 5},    // equally far from 5 and 9: the lower
        {Rgb(20, 90, 0), 9},
        {Rgb(255, 255, 255), 0},  // all the gray entries tie: entry 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture.GetNearestIndex(c.colour), c.index);

    // The cache is forgotten when the palette changes.
    EXPECT_EQ(picture.GetNearestIndex(Rgb(10, 20, 30)), 3);
    picture.SetPaletteColor(3, 0, 0, 0);
    EXPECT_EQ(picture.GetNearestIndex(Rgb(10, 20, 30)), 7);
    std::vector<RgbQuad> colours(16, Rgb(0, 0, 0));
    colours[12] = Rgb(10, 20, 30);
    picture.SetPalette(colours.data(), 16);
    EXPECT_EQ(picture.GetNearestIndex(Rgb(10, 20, 30)), 12);

    CPicture noPalette;
    ASSERT_TRUE(noPalette.Create(2, 2, 24, 1));
    // A picture without a palette answers 0.
    EXPECT_EQ(noPalette.GetNearestIndex(Rgb(1, 2, 3)), 0);
}

// Each byte holds pixels from its top bits down. At 1 bit, x 0 is 0x80, x 7 is 0x01 and x 9 is
// byte 1's 0x40, and index 3 keeps only its low bit. At 4 bits, even x takes the high nibble, and
// 0x1F is cut to 0xF.
TEST(PicturePixels, IndexLayoutInTheRows)
{
    struct Case {
        uint32_t bpp;
        int32_t x;
        uint8_t index;
        size_t byte;
        uint8_t value;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 0x80}, {1, 7, 1, 0, 0x01}, {1, 9, 1, 1, 0x40}, {1, 3, 3, 0, 0x10},
        {4, 0, 0xA, 0, 0xA0}, {4, 1, 0xB, 0, 0x0B}, {4, 4, 0x1F, 2, 0xF0},
        {8, 3, 200, 3, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, x " << c.x);
        CPicture picture;
        ASSERT_TRUE(picture.Create(12, 2, c.bpp, 1));
        // The rows are zeroed first so that each expected byte shows only the single write.
        std::memset(picture.GetBits(), 0, picture.GetHeader().biSizeImage);
        picture.SetPixelIndex(c.x, 1, c.index);
        EXPECT_EQ(picture.GetBits(1)[c.byte], c.value);
        EXPECT_EQ(picture.GetPixelIndex(c.x, 1), c.index & ((1u << c.bpp) - 1));
        EXPECT_EQ(picture.GetBits(0)[c.byte], 0);   // the other row is untouched
        picture.SetPixelIndex(c.x, 1, 0);
        EXPECT_EQ(picture.GetBits(1)[c.byte], 0);
    }
}

TEST(PicturePixels, ColoursThroughPaletteOrBytes)
{
    CPicture palette;
    ASSERT_TRUE(palette.Create(4, 2, 8, 1));
    palette.SetPaletteColor(0, 0, 0, 0);
    palette.SetPaletteColor(1, 255, 0, 0);
    palette.SetPaletteColor(2, 0, 0, 255);
    // A paletted picture stores the nearest entry's index. (250, 10, 10) maps to entry 1, and
    // reading it back gives that entry's (255, 0, 0), not the colour written.
    palette.SetPixelColor(1, 1, Rgb(250, 10, 10));
    EXPECT_EQ(palette.GetPixelIndex(1, 1), 1);
    EXPECT_TRUE(Same(palette.GetPixelColor(1, 1), Rgb(255, 0, 0)));

    CPicture colour;
    ASSERT_TRUE(colour.Create(4, 2, 24, 1));
    colour.SetPixelColor(2, 1, Rgb(1, 2, 3));
    // Pixel x 2 at 3 bytes per pixel starts 6 bytes into the row.
    const uint8_t* p = colour.GetBits(1) + 6;
    EXPECT_EQ(p[0], 3);   // blue first
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 1);
    EXPECT_TRUE(Same(colour.GetPixelColor(2, 1), Rgb(1, 2, 3)));
    // Outside the picture: ignored, and reads give black.
    colour.SetPixelColor(4, 0, Rgb(9, 9, 9));
    // Index writes on a 24-bit picture are ignored, and index reads give 0.
    colour.SetPixelIndex(0, 0, 1);
    EXPECT_TRUE(Same(colour.GetPixelColor(-1, 0), Rgb(0, 0, 0)));
    EXPECT_EQ(colour.GetPixelIndex(0, 0), 0);
}

TEST(PictureDepth, IncreaseToTwentyFourBits)
{
    for (const uint32_t bpp : {1u, 4u, 8u}) {
        SCOPED_TRACE(bpp);
        CPicture picture(3);
        Fill(picture, bpp);
        // The unconverted copy keeps the paletted pixels so each expanded colour can be checked
        // against its palette lookup.
        CPicture before;
        before.Copy(picture, true);
        ASSERT_TRUE(picture.IncreaseBpp(24));
        EXPECT_EQ(picture.GetBpp(), 24);
        EXPECT_EQ(picture.GetType(), 1u);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_TRUE(Same(picture.GetPixelColor(x, y), before.GetPixelColor(x, y)));
    }
    CPicture colour;
    Fill(colour, 24);
    const uint8_t* block = colour.GetDib();
    // An already 24-bit picture returns true and keeps its block. An empty picture returns false.
    EXPECT_TRUE(colour.IncreaseBpp(24));
    EXPECT_EQ(colour.GetDib(), block);
    EXPECT_FALSE(CPicture().IncreaseBpp(24));
}

TEST(PictureDepth, DecreaseMapsToTheNearestGivenColour)
{
    CPicture picture(3);
    Fill(picture, 24);
    const RgbQuad blackWhite[2] = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    ASSERT_TRUE(picture.DecreaseBpp(1, blackWhite));
    EXPECT_EQ(picture.GetBpp(), 1);
    EXPECT_TRUE(Same(picture.GetPalette()[1], Rgb(255, 255, 255)));
    // Pixels are (x * 60, y * 120, 200).
    EXPECT_EQ(picture.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(picture.GetPixelIndex(1, 0), 0);
    EXPECT_EQ(picture.GetPixelIndex(2, 1), 1);
    EXPECT_EQ(picture.GetPixelIndex(4, 2), 1);

    CPicture same;
    Fill(same, 24);
    const uint8_t* block = same.GetDib();
    // Asking for the current depth succeeds and keeps the block unchanged.
    EXPECT_TRUE(same.DecreaseBpp(24, blackWhite));
    EXPECT_EQ(same.GetDib(), block);

    CPicture small;
    Fill(small, 4);
    // Asking for a deeper target fails, sets the error and leaves the depth at 4. An empty picture
    // also fails.
    EXPECT_FALSE(small.DecreaseBpp(8, blackWhite));
    EXPECT_STREQ(small.GetLastError(), "DecreaseBpp: target BPP greater than source BPP");
    EXPECT_EQ(small.GetBpp(), 4);
    EXPECT_FALSE(CPicture().DecreaseBpp(1, blackWhite));
}

} // namespace
