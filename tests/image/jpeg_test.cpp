// The JPEG codec against independent readers and writers: fixtures are made by cjpeg and
// ImageMagick at test time, decoded pixels are compared with djpeg's and ImageMagick's, and
// written files are read back by djpeg and `identify`.
#include "image/exif_reader.h"
#include "image/file_stream.h"
#include "image/mem_stream.h"
#include "image/picture.h"
#include "image/picture_jpg.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// ImageMagick's tools are called by absolute path, while cjpeg and djpeg are run by bare name.
const char* const kConvert = "/usr/bin/convert";
const char* const kIdentify = "/usr/bin/identify";

// Every path spliced into a command line below goes through this, so temporary folder names are
// passed as single arguments.
std::string Quote(const fs::path& path)
{
    return ShellQuote(path.string());
}

// Samples of a PNM file (P5 gray or P6 red-green-blue), or of raw bytes with a known layout.
struct Raster {
    // A Raster with width 0 is what ParsePnm returns on any rejected input, and ExpectSamePixels
    // asserts on that before comparing anything.
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;

    // Samples are packed row by row with no padding, top row first. For example, width 37 with 3
    // channels puts pixel x=2 of row 1 at (1*37+2)*3 = 117.
    const uint8_t* At(int x, int row) const
    {
        return samples.data() + (size_t(row) * width + x) * channels;
    }
};

// Accepts only 8-bit binary gray (P5) or colour (P6) data. A bad magic, a maximum other than 255,
// or too few sample bytes yields an empty Raster. Extra bytes after the samples are ignored.
Raster ParsePnm(const std::string& bytes)
{
    Raster raster;
    size_t pos = 0;
    // Each call skips leading white space and returns the next run of non-space bytes, leaving pos
    // just past it.
    auto token = [&]() {
        while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
        const size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
        return bytes.substr(start, pos - start);
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6")
        return raster;
    // Channel count follows the magic, so a P5 file from djpeg -grayscale output gives 1 and a P6
    // file gives 3.
    raster.channels = magic == "P5" ? 1 : 3;
    raster.width = std::stoi(token());
    raster.height = std::stoi(token());
    if (token() != "255")
        return Raster{};
    // The header's maximum value is followed by exactly one separator byte. The samples start
    // right after it, even if that byte is followed by bytes that look like white space.
    ++pos;   // the single white-space byte before the samples
    // For example, a 37x23 P6 picture needs 37*23*3 = 2553 sample bytes after the header.
    const size_t count = size_t(raster.width) * raster.height * raster.channels;
    if (bytes.size() - pos < count)
        return Raster{};
    raster.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                          bytes.begin() + static_cast<std::ptrdiff_t>(pos + count));
    return raster;
}

// djpeg's reading of a JPEG file.
Raster Djpeg(const fs::path& jpeg)
{
    // djpeg writes the PNM to standard output. Anything it cannot parse comes back as an empty
    // Raster.
    return ParsePnm(RunCommand("djpeg -pnm " + Quote(jpeg)).out);
}

// A picture with smooth gradients and noise, so that chroma subsampling and every DCT
// coefficient matter; written as a binary PPM for cjpeg.
void WriteSourcePpm(const fs::path& path, int width, int height)
{
    // The seed depends only on the size, so each fixture size always gets the same noise. For
    // example, 37x23 seeds with 37*7919+23 = 293026.
    std::mt19937 random(uint32_t(width * 7919 + height));
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // random() % 41 spans 0..40, so noise runs from -20 to +20 and is shared by the three
            // channels of a pixel.
            const int noise = int(random() % 41) - 20;
            // Red ramps left to right and green top to bottom. max(1, ...) keeps the one-pixel
            // case from dividing by zero, and clamp keeps noisy values in byte range.
            bytes.push_back(char(std::clamp(x * 255 / std::max(1, width - 1) + noise, 0, 255)));
            bytes.push_back(char(std::clamp(y * 255 / std::max(1, height - 1) - noise, 0, 255)));
            // Blue repeats a diagonal stripe whose value grows by 40 per step and wraps at 256,
            // plus half the noise.
            bytes.push_back(char(std::clamp(((x + y) * 40) % 256 + noise / 2, 0, 255)));
        }
    }
    WriteFileBytes(path, bytes);
}

// Decodes a file with the codec itself, through a file stream.
bool DecodeFile(CPictureJPG& picture, const fs::path& path)
{
    // If the file cannot be opened, false comes back without the codec being called.
    CFileStream stream;
    if (!stream.Open(path.c_str(), "rb"))
        return false;
    return picture.Decode(&stream);
}

// The picture's rows bottom-up, blue first, against a raster read top-down, red first.
void ExpectSamePixels(const CPicture& picture, const Raster& expected)
{
    // Fails fast when djpeg's output did not parse, instead of comparing against an empty
    // reference.
    ASSERT_GT(expected.width, 0);
    ASSERT_EQ(picture.GetWidth(), expected.width);
    ASSERT_EQ(picture.GetHeight(), expected.height);
    ASSERT_EQ(picture.GetBpp(), expected.channels == 1 ? 8 : 24);
    // Mismatches are counted rather than asserted per pixel, so one differing image gives a single
    // failure with a total.
    int mismatches = 0;
    for (int row = 0; row < expected.height; ++row) {
        // Raster row r sits in picture row height-1-r because the picture stores rows bottom-up.
        // With height 23, raster row 0 is picture row 22.
        const uint8_t* line = picture.GetBits(uint32_t(expected.height - 1 - row));
        for (int x = 0; x < expected.width; ++x) {
            const uint8_t* want = expected.At(x, row);
            if (expected.channels == 1) {
                mismatches += line[x] != want[0];
            } else {
                const uint8_t* got = line + 3 * x;
                // The picture holds blue, green, red per pixel and the raster holds red, green,
                // blue, so byte 0 is compared with sample 2 and byte 2 with sample 0.
                mismatches += got[0] != want[2] || got[1] != want[1] || got[2] != want[0];
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

class TempFolder {
public:
    // mkdtemp fills in the XXXXXX inside pattern's own buffer. On failure m_path stays empty, and
    // operator/ then yields bare names relative to the working directory.
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "jpeg-test-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder()
    {
        // The error_code overload keeps a removal failure from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

// A 24-bit picture with every pixel set from a formula, and the stride padding filled with
// `padding` so that a test can see whether it leaks anywhere.
void FillColourPicture(CPicture& picture, int width, int height, uint8_t padding = 0)
{
    // ASSERT_NE inside a void helper only returns from the helper. Callers see the failure through
    // gtest, not through a return value.
    ASSERT_NE(picture.Create(uint32_t(width), uint32_t(height), 24, PICTURE_TYPE_JPG), nullptr);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.GetBits(uint32_t(y));
        // The whole stride is set to padding first. The pixel loop then overwrites the first
        // 3*width bytes, so only the bytes past the pixels keep the padding value.
        std::memset(row, padding, picture.GetStride());
        for (int x = 0; x < width; ++x) {
            // Values wrap in uint8_t. For example, x=5, y=2 gives bytes 71, 29 and 10.
            row[3 * x] = uint8_t(x * 13 + y * 3);
            row[3 * x + 1] = uint8_t(y * 11 + (x ^ y));
            row[3 * x + 2] = uint8_t((x * y) % 251);
        }
    }
}

void FillGrayPicture(CPicture& picture, int width, int height)
{
    // The gray palette is what lets the encoder accept an 8-bit picture;
    // RefusesPicturesThatAreNotColourOrIdentityGray shows that other palettes are refused.
    ASSERT_NE(picture.Create(uint32_t(width), uint32_t(height), 8, PICTURE_TYPE_JPG), nullptr);
    picture.SetGrayPalette();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.GetBits(uint32_t(y));
        for (int x = 0; x < width; ++x)
            row[x] = uint8_t(x * 7 + y * 5);
    }
}

// The encoder as the design states it, written straight against the library: red-green-blue
// input through a one-row buffer with blue and red exchanged, quality rounded, 4:2:0, JFIF
// density in dots per inch.
std::string ReferenceEncode(const CPicture& picture, int quality)
{
    // Zero-initialising both structs and setting err before jpeg_create_compress is the order the
    // library requires. The default error handler exits the process on a library error.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates output with malloc and grows it as needed. size holds the final
    // length after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &output, &size);
    const bool gray = picture.GetBpp() == 8;
    cinfo.image_width = JDIMENSION(picture.GetWidth());
    cinfo.image_height = JDIMENSION(picture.GetHeight());
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Passing FALSE for force_baseline leaves the quantisation tables unclamped, which is the
    // setting the codec is expected to match byte for byte.
    jpeg_set_quality(&cinfo, quality, FALSE);
    // A 2x2 factor on luma with 1x1 on both chroma components makes the 4:2:0 layout that identify
    // reports as "2x2,1x1,1x1".
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = 1;
    cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = 1;
    cinfo.comp_info[2].v_samp_factor = 1;
    // A density unit of 1 means dots per inch in the JFIF header. The DPI values are truncated to
    // 16 bits.
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(picture.GetXDPI());
    cinfo.Y_density = UINT16(picture.GetYDPI());
    jpeg_start_compress(&cinfo, TRUE);
    // The whole stride is copied, padding included. The library reads only width*components bytes
    // of each row, so the padding never reaches the file.
    std::vector<uint8_t> buffer(picture.GetStride() + 8);
    // Rows go from the picture's last stored row down to row 0, because JPEG scanlines are
    // top-down and the picture is bottom-up.
    for (int y = picture.GetHeight() - 1; y >= 0; --y) {
        std::memcpy(buffer.data(), picture.GetBits(uint32_t(y)), picture.GetStride());
        if (!gray) {
            for (int x = 0; x < picture.GetWidth(); ++x)
                std::swap(buffer[3 * x], buffer[3 * x + 2]);
        }
        JSAMPROW row = buffer.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied into the string before output is freed, because jpeg_mem_dest hands
    // ownership of the buffer to the caller.
    std::string bytes(reinterpret_cast<char*>(output), size);
    std::free(output);
    return bytes;
}

// A flat four-component picture (Adobe CMYK as the library stores it), one colour per 8x8
// block, so that the decoded samples are exactly the written ones.
std::string EncodeFlatCmyk(const std::vector<std::array<uint8_t, 4>>& blocks)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &output, &size);
    // Each entry of blocks becomes one 8x8 block side by side, so the picture is 8 pixels tall and
    // 8*blocks.size() wide.
    cinfo.image_width = JDIMENSION(8 * blocks.size());
    cinfo.image_height = 8;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // Quality 100 with a flat colour in each aligned block leaves only DC terms, so every sample
    // decodes back to the written value.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(4 * 8 * blocks.size());
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = blocks[i / 32][i % 4];
    // The same row is written eight times to fill the single block row.
    for (int y = 0; y < 8; ++y) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(output), size);
    std::free(output);
    return bytes;
}

std::string EncodeToMemory(CPictureJPG& codec, bool* ok)
{
    // The returned string holds whatever reached the stream even when Encode failed. Callers check
    // *ok, and the refusal test expects it to be empty.
    CMemStream stream;
    *ok = codec.Encode(&stream);
    // max(0, ...) keeps a negative Size() from turning into a huge size_t length.
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       size_t(std::max(0, stream.Size())));
}

// ---------------------------------------------------------------------------------------------
// Decoding files made by cjpeg, against djpeg's reading of the same file.

struct DecodeCase {
    const char* name;
    int width;
    int height;
    const char* cjpegOptions;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Parameter names double as test names through the lambda at the end of the instantiation, so each
// name must be unique and a valid identifier.
class JpegDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(JpegDecodeTest, PixelsMatchDjpeg)
{
    const DecodeCase& c = GetParam();
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", c.width, c.height);
    const fs::path jpeg = folder / "picture.jpg";
    ASSERT_EQ(RunCommand(std::string("cjpeg ") + c.cjpegOptions + " -outfile " + Quote(jpeg) + " " +
                  Quote(folder / "source.ppm"))
                  .status,
              0);

    // Capturing stderr around the decode makes any warning the library prints to the terminal fail
    // the test.
    testing::internal::CaptureStderr();
    CPictureJPG picture;
    ASSERT_TRUE(DecodeFile(picture, jpeg)) << picture.GetLastError();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const Raster reference = Djpeg(jpeg);
    ExpectSamePixels(picture, reference);
    // A one-channel djpeg reference means a gray file, which must load as a gray-palette picture.
    // Colour files must load with no palette at all.
    if (reference.channels == 1) {
        EXPECT_TRUE(picture.IsGrayScale());
    } else {
        EXPECT_EQ(picture.GetPaletteSize(), 0u);
    }
    EXPECT_EQ(picture.GetType(), PICTURE_TYPE_JPG);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, JpegDecodeTest,
    ::testing::Values(DecodeCase{"baseline420", 37, 23, "-quality 85 -sample 2x2"},
                      DecodeCase{"baseline444", 45, 30, "-quality 90 -sample 1x1"},
                      DecodeCase{"baseline422", 30, 20, "-sample 2x1"},
                      DecodeCase{"progressive", 50, 33, "-progressive"},
                      DecodeCase{"grayscale", 41, 17, "-grayscale"},
                      DecodeCase{"grayscaleProgressive", 64, 9, "-grayscale -progressive"},
                      DecodeCase{"restartEveryRow", 40, 40, "-restart 1"},
                      DecodeCase{"restartEveryBlock", 24, 16, "-restart 1b"},
                      // Rows exactly as long as the stride: nothing may land past them.
                      DecodeCase{"rowsWithoutPadding", 64, 16, "-sample 2x2"},
                      DecodeCase{"onePixel", 1, 1, ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(JpegDecode, FourComponentsFollowTheBlackScaledFormula)
{
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", 33, 21);
    // The RGB JPEG made by cjpeg is the input that convert turns into a four-component file.
    ASSERT_EQ(RunCommand("cjpeg -outfile " + Quote(folder / "rgb.jpg") + " " + Quote(folder / "source.ppm"))
                  .status,
              0);
    const fs::path cmyk = folder / "cmyk.jpg";
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Quote(folder / "rgb.jpg") +
                  " -colorspace CMYK " + Quote(cmyk))
                  .status,
              0);

    CPictureJPG picture;
    ASSERT_TRUE(DecodeFile(picture, cmyk)) << picture.GetLastError();
    ASSERT_EQ(picture.GetBpp(), 24);

    // ImageMagick hands out ink amounts, the complement of the samples in an Adobe file.
    const std::string inks =
        RunCommand(std::string(kConvert) + " " + Quote(cmyk) + " -depth 8 cmyk:-").out;
    // convert emits 4 bytes per pixel in C, M, Y, K order, so 33*21 pixels give 2772 bytes.
    ASSERT_EQ(inks.size(), size_t(33 * 21 * 4));
    const Raster djpeg = Djpeg(cmyk);   // rounds where the codec truncates
    ASSERT_EQ(djpeg.width, 33);
    int mismatches = 0;
    for (int row = 0; row < 21; ++row) {
        // Raster row r is picture row 20-r for this 21-row picture.
        const uint8_t* line = picture.GetBits(uint32_t(20 - row));
        for (int x = 0; x < 33; ++x) {
            const size_t at = (size_t(row) * 33 + x) * 4;
            unsigned c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = 255u - uint8_t(inks[at + i]);
            // Expected blue, green and red are K*Y/255, K*M/255 and K*C/255 on stored samples,
            // truncated. For example, K=200, Y=128 gives 25600/255 = 100.
            const uint8_t want[3] = {uint8_t(c[3] * c[2] / 255), uint8_t(c[3] * c[1] / 255),
                                     uint8_t(c[3] * c[0] / 255)};
            for (int i = 0; i < 3; ++i) {
                mismatches += line[3 * x + i] != want[i];
                // djpeg's red-green-blue order puts the match for picture byte i at sample 2-i.
                const int rounded = djpeg.At(x, row)[2 - i];
                // djpeg's value may equal the codec's or exceed it by exactly one, since djpeg
                // rounds where the codec truncates.
                mismatches += rounded != line[3 * x + i] && rounded != line[3 * x + i] + 1;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(JpegDecode, FourComponentSamplesScaleByTheBlackSample)
{
    // Samples 255,0,0,255 give red; 255,255,255,0 give black; 0,255,128,200 a scaled mix.
    const std::string bytes =
        EncodeFlatCmyk({{255, 0, 0, 255}, {255, 255, 255, 0}, {0, 255, 128, 200}});
    // Each test point (4,4), (12,4) and (20,4) lies in the middle of block 0, 1 and 2.
    CMemStream stream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())),
                      uint32_t(bytes.size()));
    CPictureJPG picture;
    ASSERT_TRUE(picture.Decode(&stream)) << picture.GetLastError();
    const RgbQuad red = picture.GetPixelColor(4, 4);
    EXPECT_EQ((std::array<int, 3>{red.rgbRed, red.rgbGreen, red.rgbBlue}),
              (std::array<int, 3>{255, 0, 0}));
    const RgbQuad black = picture.GetPixelColor(12, 4);
    EXPECT_EQ((std::array<int, 3>{black.rgbRed, black.rgbGreen, black.rgbBlue}),
              (std::array<int, 3>{0, 0, 0}));
    const RgbQuad mix = picture.GetPixelColor(20, 4);
    EXPECT_EQ((std::array<int, 3>{mix.rgbRed, mix.rgbGreen, mix.rgbBlue}),
              (std::array<int, 3>{0, 200, 128 * 200 / 255}));
}

TEST(JpegDecode, CutFileDecodesLikeDjpegWithoutTerminalOutput)
{
    // Each option gets its own folder and trace, so a baseline and a progressive file are both cut
    // and compared.
    for (const char* options : {"-sample 2x2", "-progressive"}) {
        SCOPED_TRACE(options);
        TempFolder folder;
        WriteSourcePpm(folder / "source.ppm", 64, 64);
        const fs::path whole = folder / "whole.jpg";
        ASSERT_EQ(RunCommand(std::string("cjpeg ") + options + " -outfile " + Quote(whole) + " " +
                      Quote(folder / "source.ppm"))
                      .status,
                  0);
        const std::string bytes = ReadFileBytes(whole);
        const fs::path cut = folder / "cut.jpg";
        // Keeping two thirds of the file drops the end of the entropy data and the end marker. The
        // decode must still succeed with what is there.
        WriteFileBytes(cut, bytes.substr(0, bytes.size() * 2 / 3));

        testing::internal::CaptureStderr();
        CPictureJPG picture;
        EXPECT_TRUE(DecodeFile(picture, cut)) << picture.GetLastError();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // djpeg ends a cut file with the same made-up end marker.
        ExpectSamePixels(picture, Djpeg(cut));
    }
}

TEST(JpegDecode, CorruptDataStaysSilentAndInBounds)
{
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", 48, 40);
    ASSERT_EQ(RunCommand("cjpeg -outfile " + Quote(folder / "a.jpg") + " " + Quote(folder / "source.ppm"))
                  .status,
              0);
    const std::string bytes = ReadFileBytes(folder / "a.jpg");
    // The fixed seed makes the 200 damaged files the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string damaged = bytes;
        for (int i = 0; i < 8; ++i)
            damaged[random() % damaged.size()] = char(random());
        CMemStream stream(reinterpret_cast<uint8_t*>(damaged.data()), uint32_t(damaged.size()));
        CPictureJPG picture;
        testing::internal::CaptureStderr();
        const bool decoded = picture.Decode(&stream);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Success and IsValid must agree, and a failure must leave a message, so no partial
        // picture is reported as decoded.
        EXPECT_EQ(decoded, picture.IsValid());
        if (!decoded) {
            EXPECT_STRNE(picture.GetLastError(), "");
        }
    }
}

TEST(JpegDecode, FailuresCarryTheLibraryMessage)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "Empty input file"},
        {"text", "hello, this is not a picture\n", "Not a JPEG file: starts with 0x68 0x65"},
        // The made-up end marker arrives where a frame was expected.
        {"onlyStart", "\xFF\xD8", "JPEG datastream contains no image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        // The stream wraps a local copy because it takes a non-const byte pointer.
        CMemStream stream(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        CPictureJPG picture;
        testing::internal::CaptureStderr();
        const bool decoded = picture.Decode(&stream);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(picture.IsValid());
        EXPECT_STREQ(picture.GetLastError(), c.message);
    }

    CPictureJPG picture;
    // The cast selects the CByteStream overload; a bare nullptr could also match Decode(FILE*),
    // which is used further down.
    EXPECT_FALSE(picture.Decode(static_cast<CByteStream*>(nullptr)));
    EXPECT_STREQ(picture.GetLastError(), "null file handler");
}

TEST(JpegDecode, PictureTooLargeFailsBeforeDecoding)
{
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", 16, 16);
    // A progressive file is used so that the frame header starts with FF C2, which find can
    // locate.
    ASSERT_EQ(RunCommand("cjpeg -progressive -outfile " + Quote(folder / "a.jpg") + " " +
                  Quote(folder / "source.ppm"))
                  .status,
              0);
    std::string bytes = ReadFileBytes(folder / "a.jpg");
    // Claim 60000 x 60000 pixels in the frame header (SOF2: FF C2, length, precision, h, w).
    const size_t frame = bytes.find("\xFF\xC2");
    ASSERT_NE(frame, std::string::npos);
    // Offsets +5..+6 and +7..+8 are the height and width after the two marker bytes, two length
    // bytes and one precision byte.
    bytes[frame + 5] = char(0xEA);
    bytes[frame + 6] = char(0x60);
    bytes[frame + 7] = char(0xEA);
    bytes[frame + 8] = char(0x60);
    CMemStream stream(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    CPictureJPG picture;
    EXPECT_FALSE(picture.Decode(&stream));
    // The size check must reject the picture before any scan data is read.
    EXPECT_STREQ(picture.GetLastError(), "PICTURE_MAX_MEMORY exceeded");
    EXPECT_FALSE(picture.IsValid());
}

TEST(JpegDecode, EndlessScansAreCutShort)
{
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", 32, 32);
    ASSERT_EQ(RunCommand("cjpeg -grayscale -progressive -outfile " + Quote(folder / "a.jpg") + " " +
                    Quote(folder / "source.ppm"))
                  .status,
              0);
    const std::string bytes = ReadFileBytes(folder / "a.jpg");
    // head holds everything before the first scan header: markers, tables and the frame.
    const std::string head = bytes.substr(0, bytes.find("\xFF\xDA"));
    // An empty first DC scan of the one component, repeated.
    const std::string scan("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10);
    // 400 scans must decode and 501 must fail, so the limit sits between them at 500 as the
    // message says.
    for (int scans : {400, 501}) {
        SCOPED_TRACE(scans);
        std::string file = head;
        for (int i = 0; i < scans; ++i)
            file += scan;
        // A closing end marker is added so the only thing wrong with the longer file is its scan
        // count.
        file += "\xFF\xD9";
        CMemStream stream(reinterpret_cast<uint8_t*>(file.data()), uint32_t(file.size()));
        CPictureJPG picture;
        testing::internal::CaptureStderr();
        const bool decoded = picture.Decode(&stream);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(decoded, scans <= 500);
        if (!decoded) {
            EXPECT_STREQ(picture.GetLastError(), "JPEG file has more than 500 scans");
        }
    }
}

TEST(JpegDecode, StartsAtTheStreamPositionAndReadsFromFileHandles)
{
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", 20, 12);
    const fs::path jpeg = folder / "a.jpg";
    ASSERT_EQ(RunCommand("cjpeg -outfile " + Quote(jpeg) + " " + Quote(folder / "source.ppm")).status, 0);
    const Raster reference = Djpeg(jpeg);

    // "some leading bytes" is 18 characters, so Seek(18, 0) puts the stream on the JPEG's first
    // byte. Decode must start there, not at offset 0.
    std::string bytes = "some leading bytes" + ReadFileBytes(jpeg);
    CMemStream stream(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    ASSERT_TRUE(stream.Seek(18, 0));
    CPictureJPG fromMemory;
    ASSERT_TRUE(fromMemory.Decode(&stream)) << fromMemory.GetLastError();
    ExpectSamePixels(fromMemory, reference);

    // The second decode goes through the FILE* overload and must give the same pixels as djpeg.
    FILE* file = std::fopen(jpeg.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CPictureJPG fromHandle;
    EXPECT_TRUE(fromHandle.Decode(file)) << fromHandle.GetLastError();
    std::fclose(file);
    ExpectSamePixels(fromHandle, reference);
}

// ---------------------------------------------------------------------------------------------
// Exif.

// An APP1 Exif segment with resolution entries in the given byte order.
std::string ExifSegment(bool bigEndian, uint32_t xNum, uint32_t yNum, uint32_t den, uint16_t unit)
{
    // The TIFF block is built in the chosen byte order. Its offsets are counted from the "II"/"MM"
    // bytes.
    std::string tiff;
    auto u16 = [&](uint16_t v) {
        if (bigEndian) {
            tiff.push_back(char(v >> 8));
            tiff.push_back(char(v));
        } else {
            tiff.push_back(char(v));
            tiff.push_back(char(v >> 8));
        }
    };
    // A 32-bit value is two 16-bit halves, high half first for "MM" and low half first for "II".
    auto u32 = [&](uint32_t v) {
        if (bigEndian) {
            u16(uint16_t(v >> 16));
            u16(uint16_t(v));
        } else {
            u16(uint16_t(v));
            u16(uint16_t(v >> 16));
        }
    };
    tiff += bigEndian ? "MM" : "II";
    u16(42);
    u32(8);
    // Value data starts after the 8-byte header, the 2-byte entry count, three 12-byte entries and
    // the 4-byte next-directory offset: 8+2+36+4 = 50.
    const uint32_t dataAt = 8 + 2 + 3 * 12 + 4;
    u16(3);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        // A type-3 value fits inside the entry's 4-byte field, so it is written there, padded with
        // zero. The type-5 entries instead hold the offset of their 8-byte numerator/denominator
        // pair.
        if (type == 3) {
            u16(uint16_t(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    entry(0x011A, 5, dataAt);
    entry(0x011B, 5, dataAt + 8);
    entry(0x0128, 3, unit);
    u32(0);   // no next directory
    // The x pair lands at offset 50 and the y pair at 58, sharing one denominator.
    for (uint32_t v : {xNum, den, yNum, den})
        u32(v);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The marker length counts its own two bytes plus the payload. Here that is 6 + 66 = 72
    // payload bytes and a length of 74, written high byte first.
    const size_t length = payload.size() + 2;
    return std::string("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + payload;
}

std::string JpegWithExif(const std::string& jpeg, const std::string& segment)
{
    // The segment goes right after the two-byte start marker, ahead of cjpeg's own segments.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

TEST(JpegExif, ResolutionIsReadAndThePositionKept)
{
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", 16, 16);
    ASSERT_EQ(RunCommand("cjpeg -outfile " + Quote(folder / "a.jpg") + " " + Quote(folder / "source.ppm"))
                  .status,
              0);
    const std::string plain = ReadFileBytes(folder / "a.jpg");

    struct Case {
        bool bigEndian;
        uint32_t xNum, yNum, den;
        uint16_t unit;
        int32_t dpiX, dpiY;
    };
    for (const Case& c : {Case{false, 300, 150, 1, 2, 300, 150},
                          Case{true, 1181, 590, 10, 3, 300, 150},      // per centimetre
                          Case{false, 72, 72, 0, 2, 96, 96}}) {        // zero denominator
        SCOPED_TRACE(c.xNum);
        // The "xx" prefix and Seek(2) check that DecodeExif reads from the current position and
        // puts it back to 2, so Decode can start on the same bytes.
        std::string bytes = "xx" + JpegWithExif(plain, ExifSegment(c.bigEndian, c.xNum, c.yNum,
                                                                  c.den, c.unit));
        CMemStream stream(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        ASSERT_TRUE(stream.Seek(2, 0));
        CPictureJPG picture;
        EXPECT_TRUE(picture.DecodeExif(&stream));
        EXPECT_EQ(stream.Tell(), 2);
        ASSERT_TRUE(picture.Decode(&stream)) << picture.GetLastError();
        EXPECT_EQ(picture.GetXDPI(), c.dpiX);
        EXPECT_EQ(picture.GetYDPI(), c.dpiY);
    }

    std::string bytes = plain;
    CMemStream stream(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    CPictureJPG picture;
    // A file with no Exif segment returns false and must still leave the position where it was.
    EXPECT_FALSE(picture.DecodeExif(&stream));
    EXPECT_EQ(stream.Tell(), 0);
}

TEST(JpegExif, AnyBytesAreReadSafely)
{
    const std::string segment = ExifSegment(false, 300, 300, 1, 2);
    // Dropping the 4 bytes of marker and length leaves the payload that starts with "Exif\0\0".
    const std::string payload = segment.substr(4);
    std::mt19937 random(11);
    ExifInfo info;
    // Every cut of a valid payload, then random damage to it.
    for (size_t n = 0; n <= payload.size(); ++n) {
        // Every prefix from 0 bytes to the whole payload is parsed. There is no expectation on the
        // result, only that the parser stays within the given length.
        std::vector<uint8_t> copy(payload.begin(), payload.begin() + std::ptrdiff_t(n));
        CExifReader::ParseSegment(copy.data(), copy.size(), info);
    }
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> copy(payload.begin(), payload.end());
        for (int i = 0; i < 4; ++i)
            copy[6 + random() % (copy.size() - 6)] = uint8_t(random());
        CExifReader::ParseSegment(copy.data(), copy.size(), info);
    }
    // Whole streams cut anywhere: the position always comes back.
    const std::string stream = std::string("\xFF\xD8\xFF\xE0\x00\x04xx", 8) + segment +
                               std::string("\xFF\xDB\x00\x02", 4);
    CExifReader reader;
    for (size_t n = 0; n <= stream.size(); ++n) {
        std::string copy = stream.substr(0, n);
        CMemStream memory(reinterpret_cast<uint8_t*>(copy.data()), uint32_t(copy.size()));
        reader.Read(&memory, info);
        EXPECT_EQ(memory.Tell(), 0);
        // found must be true exactly when the whole Exif segment, which starts at byte 8, fits in
        // the cut.
        EXPECT_EQ(info.found, n >= 8 + segment.size());
    }
    EXPECT_FALSE(reader.Read(nullptr, info));
}

// ---------------------------------------------------------------------------------------------
// Encoding.

TEST(JpegEncode, SavedFileReadsBackWithDensityAndSampling)
{
    TempFolder folder;
    CPicture picture;
    FillColourPicture(picture, 37, 23);
    const fs::path path = folder / "saved.jpg";
    // Save with default settings gives the expectations below: 96 DPI, 4:2:0 sampling and quality
    // 90.
    ASSERT_TRUE(picture.Save(path.c_str(), PICTURE_TYPE_JPG)) << picture.GetLastError();

    const std::string verbose = RunCommand(std::string(kIdentify) + " -verbose " + Quote(path)).out;
    EXPECT_NE(verbose.find("Geometry: 37x23+0+0"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Resolution: 96x96"), std::string::npos);
    EXPECT_NE(verbose.find("Units: PixelsPerInch"), std::string::npos);
    EXPECT_NE(verbose.find("jpeg:sampling-factor: 2x2,1x1,1x1"), std::string::npos);
    EXPECT_NE(verbose.find("Quality: 90"), std::string::npos);
    EXPECT_NE(verbose.find("Colorspace: sRGB"), std::string::npos);

    const std::string bytes = ReadFileBytes(path);
    // Bytes 6..10 follow the start marker, the APP0 marker and its length, so the first segment
    // must be JFIF.
    EXPECT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));   // JFIF first, no Exif
    const Raster decoded = Djpeg(path);
    EXPECT_EQ(decoded.width, 37);
    EXPECT_EQ(decoded.height, 23);
    EXPECT_EQ(decoded.channels, 3);

    // Read back through the picture library: what djpeg reads.
    CPicture loaded;
    ASSERT_TRUE(loaded.Load(path.c_str(), PICTURE_TYPE_JPG)) << loaded.GetLastError();
    ExpectSamePixels(loaded, decoded);
}

TEST(JpegEncode, GrayPictureWritesOneComponent)
{
    TempFolder folder;
    CPicture picture;
    FillGrayPicture(picture, 29, 18);
    const fs::path path = folder / "gray.jpg";
    ASSERT_TRUE(picture.Save(path.c_str(), PICTURE_TYPE_JPG)) << picture.GetLastError();

    const std::string verbose = RunCommand(std::string(kIdentify) + " -verbose " + Quote(path)).out;
    EXPECT_NE(verbose.find("Colorspace: Gray"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Resolution: 96x96"), std::string::npos);
    const Raster decoded = Djpeg(path);
    ASSERT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.width, 29);

    CPictureJPG loaded;
    ASSERT_TRUE(DecodeFile(loaded, path)) << loaded.GetLastError();
    EXPECT_TRUE(loaded.IsGrayScale());
    ExpectSamePixels(loaded, decoded);
}

TEST(JpegEncode, BytesEqualTheDesignedEncoder)
{
    struct Case {
        const char* name;
        bool gray;
        int width, height;
        float quality;
        int whole;
    };
    for (const Case& c : {Case{"colour", false, 37, 23, 90.0f, 90},
                          Case{"colourWide", false, 64, 40, 74.6f, 75},
                          Case{"threeWide", false, 3, 5, 50.4f, 50},
                          Case{"gray", true, 29, 18, 90.0f, 90}}) {
        SCOPED_TRACE(c.name);
        CPicture source;
        if (c.gray) {
            FillGrayPicture(source, c.width, c.height);
        } else {
            // 0xA5 padding would change the output if stride bytes reached the encoder, and
            // ReferenceEncode's output does not depend on it.
            FillColourPicture(source, c.width, c.height, 0xA5);
        }
        // The fractional quality must be rounded to the nearest whole number: 74.6 to 75 and 50.4
        // to 50, as whole lists.
        source.SetJpegQuality(c.quality);
        CPictureJPG codec;
        codec.Borrow(source);
        bool ok = false;
        const std::string bytes = EncodeToMemory(codec, &ok);
        ASSERT_TRUE(ok) << codec.GetLastError();
        // EXPECT_TRUE on == keeps a mismatch from printing both binary files.
        EXPECT_TRUE(bytes == ReferenceEncode(source, c.whole));
    }
}

TEST(JpegEncode, StridePaddingNeverReachesTheFile)
{
    // 3 pixels: 9 bytes of each 12-byte row are pixels.
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        CPicture source;
        // With a width of 3, each row has 3 padding bytes; the two runs differ only in them, so
        // the outputs must be identical.
        FillColourPicture(source, 3, 7, i == 0 ? 0x00 : 0xFF);
        CPictureJPG codec;
        codec.Borrow(source);
        bool ok = false;
        outputs[i] = EncodeToMemory(codec, &ok);
        ASSERT_TRUE(ok);
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
}

TEST(JpegEncode, RefusesPicturesThatAreNotColourOrIdentityGray)
{
    struct Case {
        const char* name;
        uint32_t bpp;
        bool identityRamp;
    };
    for (const Case& c : {Case{"oneBit", 1, false}, Case{"fourBit", 4, false},
                          Case{"fourBitIdentityRamp", 4, true}, Case{"colouredEightBit", 8, false}}) {
        SCOPED_TRACE(c.name);
        CPicture source;
        ASSERT_NE(source.Create(13, 5, c.bpp, PICTURE_TYPE_JPG), nullptr);
        // GetStride() * 5 clears all five rows in one call, which assumes the rows sit next to
        // each other in memory.
        std::memset(source.GetBits(), 0, source.GetStride() * 5);
        for (uint32_t i = 0; i < source.GetPaletteSize(); ++i) {
            const uint8_t v = uint8_t(i);
            if (c.identityRamp)
                source.SetPaletteColor(v, v, v, v);
            else
                source.SetPaletteColor(v, v, uint8_t(255 - v), 3);
        }
        ASSERT_EQ(c.identityRamp, source.IsGrayScale());
        CPictureJPG codec;
        codec.Borrow(source);
        bool ok = true;
        const std::string bytes = EncodeToMemory(codec, &ok);
        EXPECT_FALSE(ok);
        // A refused picture must write nothing to the stream.
        EXPECT_TRUE(bytes.empty());
        EXPECT_STREQ(codec.GetLastError(), "JPEG can save only RGB or GreyScale images");
    }

    // A codec that holds no picture fails before writing, and a null stream has its own message.
    CPictureJPG empty;
    CMemStream stream;
    EXPECT_FALSE(empty.Encode(&stream));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    EXPECT_FALSE(empty.Encode(static_cast<CByteStream*>(nullptr)));
    EXPECT_STREQ(empty.GetLastError(), "null file handler");
}

// A stream that accepts `limit` bytes and then writes short.
class ShortStream : public CMemStream {
public:
    // Size and count follow fwrite's convention; the return value is whole elements written.
    explicit ShortStream(size_t limit) : m_limit(limit) {}
    size_t Write(const void* buffer, size_t size, size_t count) override
    {
        // min keeps the subtraction from wrapping. For example, limit 100 with 96 written leaves
        // room 4, so a 4096-byte write stores 4 bytes and returns 4.
        const size_t room = m_limit - std::min(m_limit, m_written);
        const size_t bytes = std::min(room, size * count);
        m_written += bytes;
        // max<size_t>(size, 1) avoids dividing by zero when an element size of 0 is passed.
        return CMemStream::Write(buffer, 1, bytes) / std::max<size_t>(size, 1);
    }

private:
    size_t m_limit;
    size_t m_written = 0;
};

TEST(JpegEncode, WriteFailuresAreReported)
{
    CPicture source;
    FillColourPicture(source, 200, 120);
    CPictureJPG sized;
    sized.Borrow(source);
    bool ok = false;
    const size_t size = EncodeToMemory(sized, &ok).size();
    ASSERT_TRUE(ok);
    // A remainder over 5 keeps size-5 inside the final partial 4096-byte chunk rather than on a
    // chunk boundary.
    ASSERT_GT(size % 4096, 5u);
    // Short in a full block, short in the last block, and a device that is full.
    for (size_t limit : {size_t(100), size - 5}) {
        SCOPED_TRACE(limit);
        CPictureJPG codec;
        codec.Borrow(source);
        ShortStream stream(limit);
        EXPECT_FALSE(codec.Encode(&stream));
        EXPECT_STREQ(codec.GetLastError(), "Output file write error --- out of disk space?");
    }
    // Writes to /dev/full fail with no space left. Where the device cannot be opened, this part is
    // skipped.
    FILE* full = std::fopen("/dev/full", "wb");
    if (full != nullptr) {
        CPictureJPG codec;
        codec.Borrow(source);
        EXPECT_FALSE(codec.Encode(full));
        EXPECT_STREQ(codec.GetLastError(), "Output file write error --- out of disk space?");
        std::fclose(full);
    }
}

// ---------------------------------------------------------------------------------------------
// Through the picture's loading by format number.

TEST(JpegLoad, FormatByNameFallsBackAndKeepsTheJpegMessage)
{
    TempFolder folder;
    WriteSourcePpm(folder / "source.ppm", 21, 14);
    const fs::path misnamed = folder / "x.bmp";
    ASSERT_EQ(RunCommand("cjpeg -outfile " + Quote(misnamed) + " " + Quote(folder / "source.ppm")).status,
              0);
    CPicture jpegAsBmp;
    // A JPEG named .bmp and loaded as BMP must still decode, with djpeg's pixels.
    EXPECT_TRUE(jpegAsBmp.Load(misnamed.c_str(), PICTURE_TYPE_BMP)) << jpegAsBmp.GetLastError();
    ExpectSamePixels(jpegAsBmp, Djpeg(misnamed));

    const fs::path text = folder / "x.jpg";
    WriteFileBytes(text, "This is a text file.\n");
    CPicture textAsJpeg;
    EXPECT_FALSE(textAsJpeg.Load(text.c_str(), PICTURE_TYPE_JPG));
    // The BMP attempt aside, the reported error is the JPEG library's message quoting the first
    // two bytes, "Th".
    EXPECT_STREQ(textAsJpeg.GetLastError(), "Not a JPEG file: starts with 0x54 0x68");
    EXPECT_FALSE(textAsJpeg.IsValid());

    const fs::path empty = folder / "empty.jpg";
    WriteFileBytes(empty, "");
    CPicture emptyAsJpeg;
    EXPECT_FALSE(emptyAsJpeg.Load(empty.c_str(), PICTURE_TYPE_JPG));
    EXPECT_STREQ(emptyAsJpeg.GetLastError(), "Empty input file");
}

}  // namespace
