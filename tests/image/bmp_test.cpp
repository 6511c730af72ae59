// BMP codec: fixtures written by ImageMagick (and re-wrapped with other headers), decoded pixels
// compared with ImageMagick's own reading of the same bytes; round trips; malformed input.
#include "image/mem_stream.h"
#include "image/picture.h"
#include "image/picture_bmp.h"
#include "tests/image/bmp_fixture.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bmpfixture;

namespace {

// The one source picture every fixture starts from. The fixed seed keeps the plasma pixels the
// same from run to run. A width of 9 leaves padding in most row layouts: a 24-bit row is 27 bytes
// stored in 28, and an 8-bit row is 9 bytes stored in 12.
const char* const kSource = "-size 9x6 -seed 7 plasma:fractal";

// All tests of the suite share one temporary directory. Convert and ImageMagickRgb write their
// files into it, and a file is overwritten whenever the same name comes up again, as "cut" does
// once per source.
class BmpTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every test and static helper can rely on
    // s_dir pointing at an existing directory.
    static void SetUpTestSuite() { s_dir = new fs::path(MakeTempDir("bmp")); }
    static void TearDownTestSuite()
    {
        // The directory and every file the tests wrote go first, while the path is still readable;
        // then the suite's pointer is freed.
        fs::remove_all(*s_dir);
        delete s_dir;
    }

    // Writes `target` (with an optional format prefix such as BMP3:) with ImageMagick and
    // returns the file's bytes.
    static std::string Convert(const std::string& options, const std::string& prefix,
                               const std::string& name)
    {
        // The file name comes only from `name`, so two calls with the same name write the same
        // file and the later one wins.
        const fs::path path = *s_dir / (name + ".bmp");
        // The prefix picks ImageMagick's BMP variant. In kConvertCases, "BMP3:" gives a 40-byte
        // header, "BMP2:" a 12-byte one, and no prefix a 124-byte one. ShellQuote keeps the prefix
        // and path one word.
        const CommandResult r = RunCommand(ImageMagick() + " " + kSource + " " + options + " "
                                           + ShellQuote(prefix + path.string()));
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. A failed command is recorded and the file is still read.
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFileBytes(path);
    }

    // ImageMagick's reading of BMP bytes: top row first, red, green, blue.
    static std::string ImageMagickRgb(const std::string& bytes, const std::string& name)
    {
        // The "-check" suffix keeps this copy from overwriting the file Convert wrote under the
        // same name.
        const fs::path path = *s_dir / (name + "-check.bmp");
        WriteFileBytes(path, bytes);
        // "-depth 8 rgb:-" makes ImageMagick write 3 bytes per pixel to standard output, top row
        // first, with no header. That is 9 * 6 * 3 = 162 bytes for kSource.
        const CommandResult r = RunCommand(ImageMagick() + " " + ShellQuote(path.string())
                                           + " -depth 8 rgb:-");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static fs::path* s_dir;
};

fs::path* BmpTest::s_dir = nullptr;

// Decodes straight from the string's own buffer. The const_cast only meets the non-const pointer
// the stream's constructor takes. The string must outlive the call, because the stream is built
// over its bytes.
bool DecodeBytes(CPicture& picture, const std::string& bytes, uint32_t type = PICTURE_TYPE_BMP)
{
    CMemStream stream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())),
                      uint32_t(bytes.size()));
    return picture.Decode(&stream, type);
}

// Compares two rgb: strings channel by channel on the top `bits` bits of each channel
// (ImageMagick scales 5-bit channels to 0..255, the codec shifts them into the upper bits).
void ExpectSameRgb(const std::string& expected, const std::string& actual, int redBits = 8,
                   int greenBits = 8, int blueBits = 8)
{
    // The sizes are checked first and fatally, so the loop below never indexes past the shorter
    // string.
    ASSERT_EQ(expected.size(), actual.size());
    // Channel i % 3 follows the rgb: order: 0 red, 1 green, 2 blue.
    const int bits[3] = {redBits, greenBits, blueBits};
    for (size_t i = 0; i < expected.size(); ++i) {
        // Only the top bits of each channel are compared. For a 5-bit channel the shift is 3:
        // ImageMagick gives 255 for full intensity and the codec 31 << 3 = 248, and both shift
        // down to 31.
        const int shift = 8 - bits[i % 3];
        // Fatal, so one wrong decode stops at its first differing byte instead of reporting every
        // pixel.
        ASSERT_EQ(uint8_t(expected[i]) >> shift, uint8_t(actual[i]) >> shift)
            << "pixel " << i / 3 << " channel " << i % 3;
    }
}

// --- fixtures written by ImageMagick --------------------------------------------------------

struct ConvertCase {
    const char* name;
    const char* options;
    const char* prefix;
    // Read from offset 14 of the written file, to make sure ImageMagick really wrote the layout
    // the case is about.
    uint32_t headerSize;       // what ImageMagick is expected to write
    // The bit count stored in the file's header.
    uint16_t fileBits;
    // The depth after decoding: 16-bit and 32-bit files widen to 24.
    uint16_t pictureBits;      // 0: the header is refused
    // How many top bits of each channel the comparison with ImageMagick uses; 5, 6, 5 for RGB565.
    int redBits, greenBits, blueBits;
};

// Each case is written by ImageMagick, checked for its header layout, decoded, and compared pixel
// by pixel with ImageMagick's own reading of the same bytes.
const ConvertCase kConvertCases[] = {
    {"bmp3_1bit", "-monochrome", "BMP3:", 40, 1, 1, 8, 8, 8},
    {"bmp3_4bit", "-colors 12", "BMP3:", 40, 4, 4, 8, 8, 8},
    {"bmp3_8bit", "-colors 40 -compress None", "BMP3:", 40, 8, 8, 8, 8, 8},
    {"bmp3_rle8", "-colors 40 -compress RLE", "BMP3:", 40, 8, 8, 8, 8, 8},
    {"bmp3_24bit", "-type truecolor", "BMP3:", 40, 24, 24, 8, 8, 8},
    {"bmp3_32bit", "-alpha on -define bmp3:alpha=true", "BMP3:", 40, 32, 24, 8, 8, 8},
    {"core_1bit", "-monochrome", "BMP2:", 12, 1, 1, 8, 8, 8},
    {"core_4bit", "-colors 12", "BMP2:", 12, 4, 4, 8, 8, 8},
    {"core_8bit", "-colors 40 -compress None", "BMP2:", 12, 8, 8, 8, 8, 8},
    {"core_24bit", "-type truecolor", "BMP2:", 12, 24, 24, 8, 8, 8},
    {"v5_24bit", "-type truecolor", "", 124, 24, 24, 8, 8, 8},
    {"v5_rgb565", "-define bmp:subtype=RGB565", "", 124, 16, 24, 5, 6, 5},
    {"v5_rgb555", "-define bmp:subtype=RGB555", "", 124, 16, 24, 5, 5, 5},
    {"v5_argb1555", "-alpha on -define bmp:subtype=ARGB1555", "", 124, 16, 24, 5, 5, 5},
    {"v5_argb4444", "-alpha on -define bmp:subtype=ARGB4444", "", 124, 16, 24, 4, 4, 4},
    {"v5_32bit", "-alpha on", "", 124, 32, 24, 8, 8, 8},
    // Longer headers are accepted only without a colour count and with a full image size:
    // ImageMagick's palette and RLE files with these headers fail.
    {"v4_1bit", "-monochrome", "", 108, 1, 0, 8, 8, 8},
    {"v5_8bit", "-colors 40 -compress None", "", 124, 8, 0, 8, 8, 8},
    {"v5_rle8", "-colors 40 -compress RLE", "", 124, 8, 0, 8, 8, 8},
};

TEST_F(BmpTest, ImageMagickFilesDecodeToTheSamePixels)
{
    for (const ConvertCase& c : kConvertCases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Convert(c.options, c.prefix, c.name);
        ASSERT_GT(bytes.size(), 30u);
        // The info header starts right after the 14-byte file header, and its first field is its
        // own length.
        ASSERT_EQ(Get32(bytes, 14), c.headerSize);
        // The bit count sits at offset 24 in a 12-byte core header (14 + 4 + 2 + 2 + 2, with
        // 16-bit width and height) and at 28 in longer headers (14 + 4 + 4 + 4 + 2).
        ASSERT_EQ(Get16(bytes, c.headerSize == 12 ? 24 : 28), c.fileBits);

        CPicture picture(7);
        const bool ok = DecodeBytes(picture, bytes);
        // Refused headers must leave the picture invalid and set exactly this message.
        if (c.pictureBits == 0) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(picture.IsValid());
            EXPECT_STREQ(picture.GetLastError(), "Error reading BMP info");
            continue;
        }
        ASSERT_TRUE(ok) << picture.GetLastError();
        EXPECT_EQ(picture.GetBpp(), c.pictureBits);
        EXPECT_EQ(picture.GetType(), PICTURE_TYPE_BMP);
        EXPECT_EQ(picture.GetWidth(), 9);
        EXPECT_EQ(picture.GetHeight(), 6);
        // The reference is ImageMagick's reading of the very same bytes, not the plasma source, so
        // any palette reduction is already in both.
        ExpectSameRgb(ImageMagickRgb(bytes, c.name), TopDownRgb(picture), c.redBits,
                      c.greenBits, c.blueBits);
    }
}

// --- the same pictures with headers and layouts ImageMagick does not write -----------------

// Encodes the rows of a 4-bit picture as RLE4: runs of equal pixels, absolute runs of at least
// three differing pixels, end of line after each row, end of bitmap.
std::string EncodeRle4(const CPicture& picture)
{
    // Rows are emitted from y = 0, the picture's bottom row, which is the stored order of a BMP
    // with a positive height.
    std::string out;
    const int32_t w = picture.GetWidth();
    for (int32_t y = 0; y < picture.GetHeight(); ++y) {
        int32_t x = 0;
        while (x < w) {
            // Counts how many pixels from x on share x's index, capped at 255 because the count
            // must fit in one byte.
            int32_t run = 1;
            while (x + run < w && run < 255
                   && picture.GetPixelIndex(x + run, y) == picture.GetPixelIndex(x, y))
                ++run;
            // An encoded run is used for two or more equal pixels, or when fewer than 3 pixels
            // remain. Absolute runs of 0, 1 or 2 would read as end of line, end of bitmap and
            // delta. Example: indices 5 5 5 2 give the bytes 3, 0x55.
            if (run >= 2 || w - x < 3) {
                const uint8_t v = picture.GetPixelIndex(x, y);
                out += char(run);
                // The index goes in both nibbles, so the run repeats the same pixel rather than
                // alternating two.
                out += char(v << 4 | v);
                x += run;
                continue;
            }
            // An absolute run starts with three pixels as they stand. It then grows while each
            // next pixel differs from the one before it, up to 255 pixels.
            int32_t k = 3;
            while (x + k < w && k < 255
                   && picture.GetPixelIndex(x + k, y) != picture.GetPixelIndex(x + k - 1, y))
                ++k;
            out += '\0';
            out += char(k);
            std::string values;
            // Two pixels per byte, high nibble first. For an odd count the last low nibble is 0:
            // three pixels 1 2 3 give 0x12 0x30.
            for (int32_t i = 0; i < k; i += 2) {
                const uint8_t hi = picture.GetPixelIndex(x + i, y);
                const uint8_t lo = i + 1 < k ? picture.GetPixelIndex(x + i + 1, y) : 0;
                values += char(hi << 4 | lo);
            }
            // The value bytes are padded to an even count, so five pixels take 3 bytes and a pad.
            if (values.size() & 1)
                values += '\0';
            out += values;
            x += k;
        }
        // End of line after every row, so the decoder moves to the next row even after a row
        // filled exactly.
        out += std::string("\0\0", 2);
    }
    // End of bitmap closes the data after the last row.
    return out + std::string("\0\1", 2);
}

// Every case takes a Bmp parsed from an ImageMagick file and changes its layout. The decoded
// pixels must still match ImageMagick's reading of the original file.
TEST_F(BmpTest, RewrappedFilesDecodeLikeTheirSource)
{
    const std::string bmp8 = Convert("-colors 40 -compress None", "BMP3:", "src8");
    const std::string bmp24 = Convert("-type truecolor", "BMP3:", "src24");
    const std::string bmp4 = Convert("-colors 12", "BMP3:", "src4");
    const std::string bmp565 = Convert("-define bmp:subtype=RGB565", "", "src565");
    const std::string bmp555 = Convert("-define bmp:subtype=RGB555", "", "src555");
    const std::string bmp32 = Convert("-alpha on -define bmp3:alpha=true", "BMP3:", "src32");
    // Parse leaves offBits at -1, so every re-wrapped file gets a pixel offset computed for its
    // new header and palette.
    const Bmp p8 = Parse(bmp8), p24 = Parse(bmp24), p4 = Parse(bmp4), p565 = Parse(bmp565),
              p555 = Parse(bmp555), p32 = Parse(bmp32);
    const std::string rgb8 = ImageMagickRgb(bmp8, "src8");
    const std::string rgb24 = ImageMagickRgb(bmp24, "src24");
    const std::string rgb4 = ImageMagickRgb(bmp4, "src4");
    const std::string rgb565 = ImageMagickRgb(bmp565, "src565");
    const std::string rgb555 = ImageMagickRgb(bmp555, "src555");
    const std::string rgb32 = ImageMagickRgb(bmp32, "src32");

    // The 4-bit picture decoded once, so EncodeRle4 can read its palette indices.
    CPicture source4;
    ASSERT_TRUE(DecodeBytes(source4, bmp4));

    struct Case {
        const char* name;
        Bmp bmp;
        std::string expected;
        int redBits, greenBits, blueBits;
        // False for the cases whose re-wrapped file is not handed back to ImageMagick for the
        // second comparison.
        bool imageMagickReadsIt = true;
    };
    std::vector<Case> cases;
    {
        Bmp b = p24;
        // A negative height marks rows stored top row first. The rows are reversed to match, with
        // a 28-byte stride for nine 24-bit pixels (27 bytes padded to a multiple of 4).
        b.height = -b.height;
        b.pixels = ReverseRows(p24.pixels, RowBytes(24, 9));
        cases.push_back({"top-down 24-bit", b, rgb24, 8, 8, 8});
    }
    {
        Bmp b = p8;
        b.height = -b.height;
        b.pixels = ReverseRows(p8.pixels, RowBytes(8, 9));
        cases.push_back({"top-down 8-bit", b, rgb8, 8, 8, 8});
    }
    {
        Bmp b = p8;
        // Bytes() pads the longer header with zeros, moving the palette and pixels 24 bytes
        // further along.
        b.headerSize = 64;
        cases.push_back({"64-byte header", b, rgb8, 8, 8, 8, false});
    }
    {
        Bmp b = p24;
        b.headerSize = 108;
        cases.push_back({"108-byte header", b, rgb24, 8, 8, 8});
    }
    {
        Bmp b = p565;
        // Bytes() places the masks that Parse took from the 124-byte header inside this 108-byte
        // header, right after the first 40 bytes.
        b.headerSize = 108;
        cases.push_back({"108-byte header with bit fields", b, rgb565, 5, 6, 5});
    }
    {
        Bmp b = p565;
        // With a 40-byte header, Bytes() appends the 12 mask bytes after the header and before the
        // palette.
        b.headerSize = 40;
        cases.push_back({"40-byte header with bit fields after it", b, rgb565, 5, 6, 5});
    }
    {
        Bmp b = p555;
        b.headerSize = 40;
        // Without bit fields, a 16-bit pixel is read as 5 bits per channel, so the RGB555
        // reference still applies.
        b.compression = 0;
        b.masks.clear();
        cases.push_back({"16-bit without masks", b, rgb555, 5, 5, 5});
    }
    {
        // Red and blue masks exchanged: the picture shows red and blue exchanged.
        Bmp b = p32;
        // Stored bytes are blue, green, red, alpha, which read little-endian as 0xAARRGGBB. The
        // mask 0xFF for red therefore takes the blue byte, and the reverse.
        b.compression = 3;
        b.masks.clear();
        Put32(b.masks, 0xFF);
        Put32(b.masks, 0xFF00);
        Put32(b.masks, 0xFF0000);
        std::string swapped = rgb32;
        // The expected string swaps the first and third byte of each 3-byte pixel.
        for (size_t i = 0; i + 2 < swapped.size(); i += 3)
            std::swap(swapped[i], swapped[i + 2]);
        cases.push_back({"32-bit with exchanged masks", b, swapped, 8, 8, 8});
    }
    {
        Bmp b = p24;
        // Without the file header there is no pixel offset field. The decoder has to find the
        // pixels from the info header and the palette alone.
        b.fileHeader = false;
        cases.push_back({"bare 24-bit bitmap", b, rgb24, 8, 8, 8});
    }
    {
        Bmp b = p8;
        b.fileHeader = false;
        cases.push_back({"bare 8-bit bitmap", b, rgb8, 8, 8, 8});
    }
    {
        Bmp b = p4;
        // Compression 2 is RLE4. The pixel data is replaced with EncodeRle4's encoding of the same
        // 4-bit picture.
        b.compression = 2;
        b.pixels = EncodeRle4(source4);
        cases.push_back({"RLE4", b, rgb4, 8, 8, 8});
    }
    {
        // More than 256 colour entries: the first 256 are used, the rest skipped.
        Bmp b = p8;
        b.clrUsed = 300;
        // 44 more entries of 4 bytes each, all 0x7F.
        b.palette += std::string(44 * 4, '\x7F');
        cases.push_back({"300 palette entries", b, rgb8, 8, 8, 8, false});
        // Bare, the extra entries also decide where the pixels start, since no offset field is
        // written.
        b.fileHeader = false;
        cases.push_back({"300 palette entries, bare", b, rgb8, 8, 8, 8, false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bmp.Bytes();
        CPicture picture;
        ASSERT_TRUE(DecodeBytes(picture, bytes)) << picture.GetLastError();
        ExpectSameRgb(c.expected, TopDownRgb(picture), c.redBits, c.greenBits, c.blueBits);
        // Only files with a file header go back to ImageMagick, and only when the case allows it.
        if (c.bmp.fileHeader && c.imageMagickReadsIt) {
            // ImageMagick agrees about the re-wrapped file itself.
            ExpectSameRgb(ImageMagickRgb(bytes, "rewrapped"), TopDownRgb(picture), c.redBits,
                          c.greenBits, c.blueBits);
        }
    }
}

TEST_F(BmpTest, DecodingStartsAtTheStreamPosition)
{
    const std::string bmp = Convert("-type truecolor", "BMP3:", "offset");
    // Ten unrelated bytes come before the file. The decoder must begin where the stream stands,
    // not at its first byte.
    const std::string bytes = "0123456789" + bmp;
    CMemStream stream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())),
                      uint32_t(bytes.size()));
    // The stream is positioned on the 'B' of "BM".
    ASSERT_TRUE(stream.Seek(10, 0));
    CPicture picture;
    ASSERT_TRUE(picture.Decode(&stream, PICTURE_TYPE_BMP)) << picture.GetLastError();
    // The pixel offset in the header counts from "BM". Matching pixels show the offset was taken
    // relative to where decoding began.
    ExpectSameRgb(ImageMagickRgb(bmp, "offset"), TopDownRgb(picture));
}

// --- small hand-made files with known pixels -----------------------------------------------

RgbQuad Pixel(const std::string& bytes, int32_t x, int32_t y)
{
    CPicture picture;
    EXPECT_TRUE(DecodeBytes(picture, bytes)) << picture.GetLastError();
    // Widened rows carry no stale bytes in their padding.
    EXPECT_EQ(picture.GetBpp(), 24);
    // Every byte after the 3 * width pixel bytes of row 0, up to the stride, must be 0.
    for (uint32_t i = 3 * uint32_t(picture.GetWidth()); i < picture.GetStride(); ++i)
        EXPECT_EQ(picture.GetBits(0)[i], 0) << i;
    return picture.GetPixelColor(x, y);
}

// With compression 0, a 16-bit pixel is 5-5-5: 0x7FFF gives 31 in each channel and 31 << 3 = 248.
// Under the 4-bit masks, 0x0F84 gives 15, 8 and 4, shifted to 240, 128 and 64.
TEST(BmpBitFields, SixteenBitPixelsWidenToKnownValues)
{
    struct Case {
        uint32_t compression;
        uint32_t red, green, blue;
        uint16_t pixel;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x7FFF, 248, 248, 248},
        {0, 0, 0, 0, 0x7C00, 248, 0, 0},
        {0, 0, 0, 0, 0x001F, 0, 0, 248},
        {3, 0xF800, 0x7E0, 0x1F, 0xFFFF, 248, 252, 248},
        {3, 0xF800, 0x7E0, 0x1F, 0x07E0, 0, 252, 0},
        {3, 0xF00, 0xF0, 0xF, 0x0F84, 240, 128, 64},
        // A zero mask gives a channel of 0; overlapping or full masks stay defined.
        {3, 0, 0, 0, 0xFFFF, 0, 0, 0},
        {3, 0xF800, 0, 0x1F, 0xFFFF, 248, 0, 248},
        {3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 255, 255, 255},
        // Masks are read wherever they lie and however wide they are.
        {3, 0xFC00, 0x3E0, 0x1F, 0xFFFF, 252, 248, 248},
        {3, 0x1F, 0x7E0, 0xF800, 0x001F, 248, 0, 0},
        {3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.red << " " << c.green << " " << c.blue
                                        << " pixel " << c.pixel);
        Bmp b;
        b.width = 1;
        b.height = 1;
        b.bitCount = 16;
        b.compression = c.compression;
        if (c.compression == 3) {
            Put32(b.masks, c.red);
            Put32(b.masks, c.green);
            Put32(b.masks, c.blue);
        }
        // One 16-bit pixel and two zero bytes, filling the row to 4 bytes.
        Put16(b.pixels, c.pixel);
        Put16(b.pixels, 0);
        const RgbQuad p = Pixel(b.Bytes(), 0, 0);
        EXPECT_EQ(p.rgbRed, c.r);
        EXPECT_EQ(p.rgbGreen, c.g);
        EXPECT_EQ(p.rgbBlue, c.b);
    }
}

// The four pixel bytes read little-endian as 0x44332211. Mask 0xFF0000 takes 0x33 and mask 0xFF
// takes 0x11; compression 0 reads blue, green, red from the first three bytes.
TEST(BmpBitFields, ThirtyTwoBitMasksSelectBytes)
{
    struct Case {
        uint32_t compression;
        uint32_t red, green, blue;
        uint8_t r, g, b;
    };
    // The pixel bytes are 0x11 0x22 0x33 0x44.
    const Case cases[] = {
        {0, 0, 0, 0, 0x33, 0x22, 0x11},
        {3, 0xFF0000, 0xFF00, 0xFF, 0x33, 0x22, 0x11},
        {3, 0xFF000000, 0xFF0000, 0xFF00, 0x44, 0x33, 0x22},
        {3, 0xFF, 0xFF00, 0xFF0000, 0x11, 0x22, 0x33},
        {3, 0, 0xFF00, 0, 0, 0x22, 0},
        {3, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x44, 0x44, 0x44},
    };
    for (const Case& c : cases) {
        Bmp b;
        b.width = 1;
        b.height = 1;
        b.bitCount = 32;
        b.compression = c.compression;
        if (c.compression == 3) {
            Put32(b.masks, c.red);
            Put32(b.masks, c.green);
            Put32(b.masks, c.blue);
        }
        // One 32-bit pixel fills a whole row, so no padding is needed.
        b.pixels = "\x11\x22\x33\x44";
        const RgbQuad p = Pixel(b.Bytes(), 0, 0);
        EXPECT_EQ(p.rgbRed, c.r);
        EXPECT_EQ(p.rgbGreen, c.g);
        EXPECT_EQ(p.rgbBlue, c.b);
    }
}

// An 8-bit (RLE8) or 4-bit (RLE4) 8 x 3 picture whose palette index i is the gray i * 16.
Bmp RleBmp(uint16_t bits, const std::string& data)
{
    Bmp b;
    b.width = 8;
    b.height = 3;
    b.bitCount = bits;
    // Compression 1 is RLE8 and 2 is RLE4, and the colour count is the full palette for each
    // depth.
    b.compression = bits == 8 ? 1 : 2;
    b.clrUsed = bits == 8 ? 256 : 16;
    for (uint32_t i = 0; i < b.clrUsed; ++i) {
        // Index 15 gives gray 240; index 16 would give 256 and is capped at 255.
        const char v = char(std::min<uint32_t>(i * 16, 255));
        b.palette += std::string{v, v, v, '\0'};
    }
    b.pixels = data;
    return b;
}

// The indices of the decoded RLE picture, bottom row first, one string of digits per row.
std::vector<std::string> Indices(const Bmp& bmp)
{
    // EXPECT rather than ASSERT, since this returns a value. A failed decode shows up as rows that
    // differ from the expected ones.
    CPicture picture;
    EXPECT_TRUE(DecodeBytes(picture, bmp.Bytes())) << picture.GetLastError();
    std::vector<std::string> rows;
    for (int32_t y = 0; y < picture.GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < picture.GetWidth(); ++x)
            row += "0123456789abcdef"[picture.GetPixelIndex(x, y) & 15];
        rows.push_back(row);
    }
    return rows;
}

// Builds raw bytes from small integers. Values such as 200 and 250 become the same byte through
// the char conversion.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// Trace of the first case: 20 sevens stop at the row end of 8, then 0 0 ends the line, 2 threes
// fill row 1, and 0 1 ends the bitmap. The delta case 0 2 3 1 moves 3 right and 1 up before two
// nines.
TEST(BmpRle, RunsDeltasAndAbsoluteRunsLandWhereTheySay)
{
    struct Case {
        const char* name;
        uint16_t bits;
        std::string data;
        std::vector<std::string> rows;   // bottom row first
    };
    const std::vector<Case> cases = {
        {"RLE8 run longer than the row stops at its end", 8,
         Bytes({20, 7, 0, 0, 2, 3, 0, 1}), {"77777777", "33000000", "00000000"}},
        {"RLE8 absolute run with pad byte, then a run", 8,
         Bytes({0, 3, 1, 2, 3, 0, 2, 4, 0, 1}), {"12344000", "00000000", "00000000"}},
        {"RLE8 delta", 8, Bytes({0, 2, 3, 1, 2, 9, 0, 1}), {"00000000", "00099000", "00000000"}},
        {"RLE8 delta past the last row ends the picture", 8,
         Bytes({1, 5, 0, 2, 0, 200, 8, 9, 0, 1}), {"50000000", "00000000", "00000000"}},
        {"RLE8 runs and deltas aimed past the row are dropped", 8,
         Bytes({0, 2, 250, 0, 8, 9, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 6, 0, 1}),
         {"00000000", "60000000", "00000000"}},
        {"RLE8 absolute run past the row end is dropped there", 8,
         Bytes({0, 2, 6, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 6, 0, 1}),
         {"00000012", "60000000", "00000000"}},
        {"RLE4 absolute run of 3 pixels: 2 value bytes, no pad", 4,
         Bytes({0, 3, 0x12, 0x30, 2, 0x45, 0, 1}), {"12345000", "00000000", "00000000"}},
        {"RLE4 absolute run of 5 pixels: 3 value bytes and a pad", 4,
         Bytes({0, 5, 0x12, 0x34, 0x50, 0, 2, 0x67, 0, 1}), {"12345670", "00000000", "00000000"}},
        {"RLE4 run alternates nibbles", 4, Bytes({5, 0x9a, 0, 0, 3, 0x10, 0, 1}),
         {"9a9a9000", "10100000", "00000000"}},
        {"RLE4 delta moves by whole bytes", 4, Bytes({0, 2, 4, 2, 2, 0xcc, 0, 1}),
         {"00000000", "00000000", "0000cc00"}},
        {"RLE4 runs past the row end are dropped", 4,
         Bytes({0, 2, 250, 0, 8, 0xff, 0, 0, 20, 0x12, 0, 0, 0, 1}),
         {"00000000", "12121212", "00000000"}},
        {"RLE data cut short", 8, Bytes({3, 4, 0, 5, 1}), {"44410000", "00000000", "00000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows come back bottom row first, as in Case::rows.
        EXPECT_EQ(Indices(RleBmp(c.bits, c.data)), c.rows);
    }
}

// --- writing --------------------------------------------------------------------------------

TEST(BmpEncode, HeaderFieldsAndLengths)
{
    // The header fields and lengths of a written file, per depth.
    struct Case {
        uint32_t width, height, bpp;
        size_t fileLength;
        uint32_t offBits, clrUsed;
    };
    // The expected lengths follow the padding. A 2x2 24-bit file has 6-byte rows padded to 8: 14 +
    // 40 + 16 = 70 bytes. A 5-pixel 4-bit row is 20 bits stored in 4 bytes, after 16 * 4 palette
    // bytes, giving an offset of 118.
    const Case cases[] = {
        {2, 2, 24, 70, 54, 0},
        {3, 2, 1, 62 + 8, 62, 2},
        {5, 3, 4, 14 + 40 + 64 + 12, 118, 16},
        {5, 3, 8, 14 + 40 + 1024 + 24, 1078, 256},
    };
    for (const Case& c : cases) {
        CPicture picture;
        ASSERT_TRUE(picture.Create(c.width, c.height, c.bpp, PICTURE_TYPE_BMP));
        // Zeroes the pixel block, padding included, so no uninitialized bytes reach the encoder.
        std::memset(picture.GetBits(), 0, picture.GetHeader().biSizeImage);
        CMemStream stream;
        ASSERT_TRUE(picture.Encode(&stream, PICTURE_TYPE_BMP)) << picture.GetLastError();
        const std::string file(reinterpret_cast<const char*>(stream.GetBuffer()),
                               size_t(stream.Size()));
        ASSERT_EQ(file.size(), c.fileLength);
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(Get32(file, 2), c.fileLength);
        EXPECT_EQ(Get32(file, 6), 0u);
        EXPECT_EQ(Get32(file, 10), c.offBits);
        // The writer uses the 40-byte header and compression 0 (offset 30) at every depth shown.
        EXPECT_EQ(Get32(file, 14), 40u);
        EXPECT_EQ(int32_t(Get32(file, 22)), int32_t(c.height));
        EXPECT_EQ(Get16(file, 28), c.bpp);
        EXPECT_EQ(Get32(file, 30), 0u);
        EXPECT_EQ(Get32(file, 34), picture.GetStride() * c.height);
        // Offsets 38 and 42 are the horizontal and vertical resolution fields.
        EXPECT_EQ(Get32(file, 38), 3780u);
        EXPECT_EQ(Get32(file, 42), 3780u);
        EXPECT_EQ(Get32(file, 46), c.clrUsed);
    }
}

TEST_F(BmpTest, SaveAndLoadGiveTheSameBytesAndImageMagickReadsThem)
{
    std::mt19937 random(5);
    for (const uint32_t bpp : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bpp);
        CPicture picture;
        ASSERT_TRUE(picture.Create(13, 7, bpp, PICTURE_TYPE_BMP));
        for (uint32_t i = 0; i < picture.GetPaletteSize(); ++i)
            picture.SetPaletteColor(uint8_t(i), uint8_t(random()), uint8_t(random()),
                                    uint8_t(random()));
        // Random bytes fill each whole row, padding and unused low bits included.
        for (int32_t y = 0; y < 7; ++y) {
            uint8_t* row = picture.GetBits(uint32_t(y));
            for (uint32_t i = 0; i < picture.GetStride(); ++i)
                row[i] = uint8_t(random());
        }
        const fs::path first = *s_dir / ("round" + std::to_string(bpp) + ".bmp");
        const fs::path second = *s_dir / ("round" + std::to_string(bpp) + "-again.bmp");
        // Saves, loads, and saves the loaded picture again. Equal files show that loading and
        // re-writing change no byte that the writer emits.
        ASSERT_TRUE(picture.Save(first.c_str(), PICTURE_TYPE_BMP));
        CPicture loaded(first.c_str(), PICTURE_TYPE_BMP);
        ASSERT_TRUE(loaded.IsValid()) << loaded.GetLastError();
        EXPECT_EQ(TopDownRgb(loaded), TopDownRgb(picture));
        ASSERT_TRUE(loaded.Save(second.c_str(), PICTURE_TYPE_BMP));
        const std::string bytes = ReadFileBytes(first);
        EXPECT_EQ(ReadFileBytes(second), bytes);
        // ImageMagick's reading of the written file must give exactly the pixels that were set.
        EXPECT_EQ(ImageMagickRgb(bytes, "round"), TopDownRgb(picture));
    }
}

// --- malformed input ------------------------------------------------------------------------

// Decodes and checks the only two acceptable outcomes: false with a message, or a valid
// picture whose every pixel can be read.
void DecodeSafely(const std::string& bytes)
{
    // The harness for malformed input. Neither outcome may touch memory outside the picture, which
    // the sanitizers watch.
    CPicture picture;
    if (DecodeBytes(picture, bytes)) {
        ASSERT_TRUE(picture.IsValid());
        uint32_t sum = 0;
        // Reading every pixel through GetPixelColor touches all of the decoded rows and the
        // palette. The sum only keeps the reads from being unused.
        for (int32_t y = 0; y < picture.GetHeight(); ++y)
            for (int32_t x = 0; x < picture.GetWidth(); ++x)
                sum += picture.GetPixelColor(x, y).rgbRed;
        (void)sum;
    } else {
        EXPECT_FALSE(picture.IsValid());
        // A failure must say why.
        EXPECT_STRNE(picture.GetLastError(), "");
    }
}

TEST_F(BmpTest, EveryTruncationOfRealFilesIsSafe)
{
    const std::pair<const char*, const char*> sources[] = {
        {"-colors 40 -compress RLE", "BMP3:"}, {"-colors 12", "BMP2:"},
        {"-define bmp:subtype=RGB565", ""},    {"-alpha on", ""},
        {"-type truecolor", "BMP3:"},          {"-monochrome", "BMP3:"},
    };
    // Sources cover RLE8, a core header, bit fields, 32-bit with alpha, 24-bit and 1-bit.
    for (const auto& [options, prefix] : sources) {
        const std::string bytes = Convert(options, prefix, "cut");
        // n runs up to the whole length inclusive, so every cut and the intact file are decoded:
        // first header bytes, then palette, then pixel data.
        for (size_t n = 0; n <= bytes.size(); ++n) {
            SCOPED_TRACE(testing::Message() << options << " cut to " << n);
            DecodeSafely(bytes.substr(0, n));
        }
    }
}

TEST(BmpMalformed, RandomBytesAreSafe)
{
    std::mt19937 random(11);
    // Lengths are 0 to 299. Odd rounds that are long enough get a plausible start, so their
    // decoding gets past the first header checks.
    for (int i = 0; i < 400; ++i) {
        std::string bytes(size_t(random() % 300), '\0');
        for (char& c : bytes)
            c = char(random());
        if (i % 2 && bytes.size() >= 18) {
            // Plausible file and header starts, so the deeper paths are reached.
            bytes[0] = 'B';
            bytes[1] = 'M';
            const uint32_t sizes[] = {12, 40, 64, 108, 124};
            const uint32_t s = sizes[random() % 5];
            // The header length goes at offset 14, where the info header begins.
            std::memcpy(&bytes[14], &s, 4);
            if (s == 12)
                bytes[19] = bytes[21] = 0;                // core: small width and height
            if (s != 12 && bytes.size() >= 30) {
                // In longer headers the width is 32-bit at 18. Zeroing the three high bytes keeps
                // it below 256.
                bytes[19] = bytes[20] = bytes[21] = 0;   // small width
                // The height's high bytes copy the sign bit of its low byte, giving -128 to 127.
                // For example, 0x90 becomes 0xFFFFFF90, that is -112, a top-down picture.
                const char sign = (bytes[22] & 0x80) ? char(0xFF) : '\0';
                bytes[23] = bytes[24] = bytes[25] = sign; // small height, either sign
                const uint16_t depths[] = {1, 4, 8, 16, 24, 32};
                const uint16_t d = depths[random() % 6];
                // The bit count at offset 28 is drawn from depths the decoder supports.
                std::memcpy(&bytes[28], &d, 2);
            }
        }
        SCOPED_TRACE(i);
        DecodeSafely(bytes);
    }
}

TEST(BmpMalformed, BadHeadersGiveTheirMessages)
{
    // A valid 4 x 2, 24-bit file: 12-byte rows need no padding, so 24 pixel bytes fill it exactly.
    const auto base = [] {
        Bmp b;
        b.width = 4;
        b.height = 2;
        b.bitCount = 24;
        b.pixels = std::string(24, '\x40');
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        // Null means the bytes must decode, and the loop then reads every pixel through
        // DecodeSafely.
        const char* error;   // null: decodes
    };
    std::vector<Case> cases;
    // Thirteen bytes are one short of the file header.
    cases.push_back({"13 bytes", "BM" + std::string(11, '\0'), "Not a BMP"});
    cases.push_back({"empty", "", "Not a BMP"});
    {
        Bmp b = base();
        b.headerSize = 39;
        cases.push_back({"header length 39", b.Bytes(), "Error reading BMP info"});
        b.headerSize = 0;
        cases.push_back({"header length 0", b.Bytes(), "Error reading BMP info"});
        // Bytes() pads header lengths only up to 4096, so this file stays small while its header
        // claims nearly 4 GiB.
        b.headerSize = 0xFFFFFFF0;
        cases.push_back({"header length huge", b.Bytes(), "Error reading BMP info"});
    }
    {
        Bmp b = base();
        b.headerSize = 108;
        b.planes = 2;
        cases.push_back({"108 header with 2 planes", b.Bytes(), "Error reading BMP info"});
        b.planes = 1;
        // 23 is one byte short of the 24 pixel bytes; with 24 the same 108-byte header decodes.
        b.sizeImage = 23;
        cases.push_back({"108 header with short image size", b.Bytes(),
                         "Error reading BMP info"});
        b.sizeImage = 24;
        cases.push_back({"108 header, full image size", b.Bytes(), nullptr});
    }
    {
        Bmp b = base();
        // Cut one byte before the end of the 40-byte info header.
        cases.push_back({"header cut", b.Bytes().substr(0, 14 + 39), "Error reading BMP info"});
    }
    {
        Bmp b = base();
        b.width = 0;
        cases.push_back({"width 0", b.Bytes(),
                         "CPicture::Create : width and height must be greater than zero"});
        b.width = -4;
        // Each of these sizes must fail with the memory-limit message: a negative width, 100000 x
        // 100000, and the most negative height.
        cases.push_back({"negative width", b.Bytes(), "PICTURE_MAX_MEMORY exceeded"});
        b.width = 100000;
        b.height = 100000;
        cases.push_back({"huge", b.Bytes(), "PICTURE_MAX_MEMORY exceeded"});
        b.width = 4;
        b.height = INT32_MIN;
        cases.push_back({"most negative height", b.Bytes(), "PICTURE_MAX_MEMORY exceeded"});
    }
    {
        Bmp b = base();
        b.bitCount = 8;
        b.compression = 5;
        // Each unsupported compression and depth pair gives its own message.
        cases.push_back({"8-bit compression 5", b.Bytes(), "compression type not supported"});
        b.bitCount = 24;
        b.compression = 1;
        cases.push_back({"24-bit RLE", b.Bytes(), "unknown compression"});
        b.bitCount = 32;
        b.compression = 2;
        cases.push_back({"32-bit RLE4", b.Bytes(), "unknown compression"});
    }
    {
        Bmp b = base();
        // Pixel offsets past the data, including one over 2 GiB, still decode;
        // RowsNotInTheFileAreBlack shows what the rows then hold.
        b.offBits = 0x7FFFFFF0;
        cases.push_back({"pixel offset past the end", b.Bytes(), nullptr});
        b.offBits = 0xFFFFFFFF;
        cases.push_back({"pixel offset beyond 2 GiB", b.Bytes(), nullptr});
    }
    {
        Bmp b = base();
        b.bitCount = 8;
        // The largest colour count, with and without the file header, must still decode.
        b.clrUsed = 0xFFFFFFFF;
        cases.push_back({"colour count 2^32 - 1", b.Bytes(), nullptr});
        b.fileHeader = false;
        cases.push_back({"colour count 2^32 - 1, bare", b.Bytes(), nullptr});
    }
    // Bit counts outside 1, 4, 8, 16, 24 and 32 decode to a readable picture rather than failing.
    for (const uint16_t bits : {0, 2, 7, 48}) {
        Bmp b = base();
        b.bitCount = bits;
        cases.push_back({"odd bit count", b.Bytes(), nullptr});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicture picture;
        const bool ok = DecodeBytes(picture, c.bytes);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(picture.IsValid());
            EXPECT_STREQ(picture.GetLastError(), c.error);
        } else {
            EXPECT_TRUE(ok) << picture.GetLastError();
            DecodeSafely(c.bytes);
        }
    }
}

TEST(BmpMalformed, RowsNotInTheFileAreBlack)
{
    // A 3 x 4 picture whose pixel data ends early. The rows that are present must keep their
    // colours, and the missing ones must be zero.
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        size_t dataBytes;        // pixel bytes present in the file
        int64_t offBits;         // -1: right after the header
        int32_t firstBlackRow;   // rows from here up are zero
    };
    // With width 3, rows are 12 bytes at 24-bit (9 + 3 padding), 4 at 8-bit, 8 at 16-bit and 12 at
    // 32-bit. The byte counts therefore hold 1, 1, 2 and 1 whole rows.
    const Case cases[] = {
        {"24-bit, one row", 24, 0, 12, -1, 1},
        {"8-bit, one row", 8, 0, 4, -1, 1},
        {"16-bit, two rows", 16, 0, 16, -1, 2},
        {"32-bit, one row", 32, 0, 12, -1, 1},
        {"24-bit, offset past the end", 24, 0, 48, 100000, 0},
        {"bit count 2", 2, 0, 48, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bmp b;
        b.width = 3;
        b.height = 4;
        b.bitCount = c.bits;
        b.compression = c.compression;
        if (c.bits <= 8) {
            // Entry i is gray i + 1, so even index 0 has a non-zero colour. That lets present
            // pixels be told apart from missing ones by colour.
            b.clrUsed = 1u << c.bits;
            for (uint32_t i = 0; i < b.clrUsed; ++i)
                b.palette += std::string{char(i + 1), char(i + 1), char(i + 1), '\0'};
        }
        // 0xEE is non-zero both as a colour byte and as an index.
        b.pixels = std::string(c.dataBytes, '\xEE');
        // A size field of 0 gives no length, so only the bytes actually in the file say how many
        // rows are present.
        b.sizeImage = 0;
        b.offBits = c.offBits;
        CPicture picture;
        // Missing pixel data is not an error: the decode must succeed.
        ASSERT_TRUE(DecodeBytes(picture, b.Bytes())) << picture.GetLastError();
        for (int32_t y = 0; y < picture.GetHeight(); ++y) {
            for (int32_t x = 0; x < picture.GetWidth(); ++x) {
                const RgbQuad p = picture.GetPixelColor(x, y);
                // y counts from the bottom, the first row stored in a bottom-up file, so missing
                // rows are the top ones.
                const int32_t row = int32_t(y);
                // Direct-colour results must be black. Palette results are checked by index, since
                // index 0 is gray 1, not black.
                if (row >= c.firstBlackRow && picture.GetBpp() == 24) {
                    EXPECT_EQ(p.rgbRed | p.rgbGreen | p.rgbBlue, 0) << x << "," << y;
                } else if (row >= c.firstBlackRow) {
                    EXPECT_EQ(picture.GetPixelIndex(x, y), 0) << x << "," << y;
                } else {
                    // Present rows hold 0xEE data, or palette entries that are never black, so any
                    // pixel there must be non-zero.
                    EXPECT_NE(p.rgbRed | p.rgbGreen | p.rgbBlue, 0) << x << "," << y;
                }
            }
        }
    }
}

} // namespace
