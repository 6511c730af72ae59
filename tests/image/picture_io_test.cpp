// Loading and saving pictures: format dispatch, the fall-back to format detection, the kept
// error text, the memory constructor and saving without leaving partial files.
#include "image/mem_stream.h"
#include "image/picture.h"
#include "tests/image/bmp_fixture.h"
#include "tests/support/process.h"
#include "tests/support/small_tmpfs.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary directory holding an 8x16 BMP and an 8x16 JPEG (red over blue),
// two copies whose extensions contradict their content, and a text file named as a JPEG. TearDown
// deletes the whole directory.
class PictureIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is fresh for every test, so file counts and "file exists" checks see only
        // what this fixture and the test created.
        m_dir = MakeTempDir("picture-io");
        // Half red, half blue, so that the orientation shows.
        const CommandResult r = RunCommand(
            ImageMagick() + " -size 8x8 xc:red -size 8x8 xc:blue -append "
            + ShellQuote("BMP3:" + Path("real-bmp.bmp")) + " && " + ImageMagick()
            + " -size 8x8 xc:red -size 8x8 xc:blue -append -quality 95 "
            + ShellQuote(Path("real-jpeg.jpg")));
        // The pictures are generated with ImageMagick. A non-zero status is a fatal failure in
        // SetUp, so the test body never runs, and the command's error output becomes the message.
        ASSERT_EQ(r.status, 0) << r.err;
        // A BMP named .jpg and a JPEG named .bmp. Loading these only works if the decoder goes by
        // content once the requested type fails.
        fs::copy_file(Path("real-bmp.bmp"), Path("bmp-named.jpg"));
        fs::copy_file(Path("real-jpeg.jpg"), Path("jpeg-named.bmp"));
        // The content starts with 'h' and 'e', which is why the typed JPEG attempt later reports
        // 0x68 0x65.
        WriteFileBytes(Path("text.jpg"), "hello, this is no picture\n");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Joins a bare file name onto the test's directory, for example m_dir / "real-bmp.bmp".
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

// The top row is red and the bottom row blue (JPEG colours approximately).
void ExpectRedOverBlue(const CPicture& picture)
{
    // ASSERT_* in a void helper returns only from the helper. The calling test continues with the
    // failure recorded.
    ASSERT_TRUE(picture.IsValid());
    ASSERT_EQ(picture.GetWidth(), 8);
    ASSERT_EQ(picture.GetHeight(), 16);
    // Picture rows count from the bottom, so in a 16-row picture y = 15 is the top row and y = 0
    // the bottom. The 240/15 bounds leave room for JPEG rounding.
    const RgbQuad top = picture.GetPixelColor(3, 15);
    const RgbQuad bottom = picture.GetPixelColor(3, 0);
    EXPECT_GT(top.rgbRed, 240);
    EXPECT_LT(top.rgbBlue, 15);
    EXPECT_GT(bottom.rgbBlue, 240);
    EXPECT_LT(bottom.rgbRed, 15);
}

// Each case requests a type and expects the type actually decoded. A matching request decodes
// directly, while a wrong request or PICTURE_TYPE_UNKNOWN falls back to detection.
TEST_F(PictureIoTest, LoadByTypeWithFallBack)
{
    struct Case {
        const char* file;
        uint32_t type;
        bool ok;
        uint32_t resultType;
    };
    // The last case passes type 2, which Encode rejects as unknown, yet the file constructor still
    // reaches the JPEG through detection.
    const Case cases[] = {
        {"real-bmp.bmp", PICTURE_TYPE_BMP, true, PICTURE_TYPE_BMP},
        {"real-jpeg.jpg", PICTURE_TYPE_JPG, true, PICTURE_TYPE_JPG},
        {"bmp-named.jpg", PICTURE_TYPE_JPG, true, PICTURE_TYPE_BMP},
        {"jpeg-named.bmp", PICTURE_TYPE_BMP, true, PICTURE_TYPE_JPG},
        {"real-bmp.bmp", PICTURE_TYPE_UNKNOWN, true, PICTURE_TYPE_BMP},
        {"real-jpeg.jpg", PICTURE_TYPE_UNKNOWN, true, PICTURE_TYPE_JPG},
        {"real-jpeg.jpg", 2, true, PICTURE_TYPE_JPG},
    };
    for (const Case& c : cases) {
        // Labels any failure inside this iteration with the file and the requested type.
        SCOPED_TRACE(testing::Message() << c.file << " as " << c.type);
        CPicture picture(Path(c.file).c_str(), c.type);
        EXPECT_EQ(picture.IsValid(), c.ok) << picture.GetLastError();
        EXPECT_EQ(picture.GetType(), c.resultType);
        ExpectRedOverBlue(picture);
    }
}

// A failed Load must not disturb the loaded picture. When the typed attempt fails, its own error
// text is what remains, not the detection's.
TEST_F(PictureIoTest, FailedLoadKeepsTheTypedAttemptsTextAndThePicture)
{
    CPicture picture;
    ASSERT_TRUE(picture.Load(Path("real-bmp.bmp").c_str(), PICTURE_TYPE_BMP));
    // The DIB pointer is kept to prove later failures neither free nor replace the pixel block.
    const uint8_t* block = picture.GetDib();

    EXPECT_FALSE(picture.Load(Path("text.jpg").c_str(), PICTURE_TYPE_JPG));
    // The text file requested as JPEG: the JPEG decoder's message survives even though detection
    // was tried afterwards.
    EXPECT_STREQ(picture.GetLastError(), "Not a JPEG file: starts with 0x68 0x65");
    EXPECT_EQ(picture.GetDib(), block);
    ExpectRedOverBlue(picture);

    // With no type requested there is no typed message, so the detection failure text is the one
    // left.
    EXPECT_FALSE(picture.Load(Path("text.jpg").c_str(), PICTURE_TYPE_UNKNOWN));
    EXPECT_STREQ(picture.GetLastError(), "Decode: Unknown or wrong format");

    // A file that cannot be opened leaves the error text untouched, for both a typed and an
    // untyped request.
    picture.SetLastError("unchanged");
    EXPECT_FALSE(picture.Load(Path("missing.bmp").c_str(), PICTURE_TYPE_BMP));
    EXPECT_FALSE(picture.Load(Path("missing.bmp").c_str(), PICTURE_TYPE_UNKNOWN));
    EXPECT_STREQ(picture.GetLastError(), "unchanged");
    EXPECT_EQ(picture.GetDib(), block);

    // The constructor running the same failing load yields an invalid picture, not a partly loaded
    // one.
    CPicture constructed(Path("text.jpg").c_str(), PICTURE_TYPE_JPG);
    EXPECT_FALSE(constructed.IsValid());
}

// Same decoding as from files, but from a byte block passed to the constructor. Successful cases
// leave the error text empty.
TEST_F(PictureIoTest, DecodeFromMemory)
{
    struct Case {
        const char* file;
        uint32_t type;
        bool ok;
        const char* error;
    };
    // Here type 2 on BMP bytes fails with the detection message, and BMP bytes requested as JPEG
    // are not among the cases. Text requested as BMP fails in the BMP header reader.
    const Case cases[] = {
        {"real-bmp.bmp", PICTURE_TYPE_BMP, true, ""},
        {"real-bmp.bmp", PICTURE_TYPE_UNKNOWN, true, ""},
        {"real-jpeg.jpg", PICTURE_TYPE_UNKNOWN, true, ""},
        {"real-jpeg.jpg", PICTURE_TYPE_JPG, true, ""},
        {"real-bmp.bmp", 2, false, "Decode: Unknown or wrong format"},
        {"text.jpg", PICTURE_TYPE_UNKNOWN, false, "Decode: Unknown or wrong format"},
        {"text.jpg", PICTURE_TYPE_BMP, false, "Error reading BMP info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " as " << c.type);
        // The whole file is read into a string, and its size is narrowed to uint32_t for the
        // constructor.
        const std::string bytes = ReadFileBytes(Path(c.file));
        CPicture picture(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                         c.type);
        EXPECT_EQ(picture.IsValid(), c.ok);
        EXPECT_STREQ(picture.GetLastError(), c.error);
        if (c.ok) {
            ExpectRedOverBlue(picture);
        }
    }
    // A null block of size zero gives an invalid picture.
    CPicture none(nullptr, 0, PICTURE_TYPE_UNKNOWN);
    EXPECT_FALSE(none.IsValid());

    CPicture picture;
    // Decode checks its stream before anything else and names the null stream in the error text.
    EXPECT_FALSE(picture.Decode(nullptr, PICTURE_TYPE_BMP));
    EXPECT_STREQ(picture.GetLastError(), "null file handler");
}

// Decoding must start at the stream's current position. Each detection attempt rewinds there, so
// the JPEG attempt starts at offset 3 rather than at 0 or where the BMP attempt stopped.
TEST_F(PictureIoTest, TypeDetectionRewindsTheStream)
{
    // A JPEG after some leading bytes: the BMP attempt reads on, the JPEG attempt starts again
    // where decoding started.
    const std::string bytes = "xyz" + ReadFileBytes(Path("real-jpeg.jpg"));
    // The constructor takes a non-const pointer; this stream is only read.
    CMemStream stream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())),
                      uint32_t(bytes.size()));
    ASSERT_TRUE(stream.Seek(3, 0));
    CPicture picture;
    ASSERT_TRUE(picture.Decode(&stream, PICTURE_TYPE_UNKNOWN)) << picture.GetLastError();
    ExpectRedOverBlue(picture);
}

// Encode reports each bad input with its own text and writes nothing. No case combines two faults,
// so the order of the checks is not fixed here.
TEST_F(PictureIoTest, EncodeChecksItsInput)
{
    CPicture empty;
    CMemStream stream;
    struct Case {
        CPicture* picture;
        CByteStream* stream;
        uint32_t type;
        const char* error;
    };
    CPicture valid;
    // A 2x2, 24-bit picture, enough to pass the "null image" check.
    ASSERT_TRUE(valid.Create(2, 2, 24, 1));
    const Case cases[] = {
        {&valid, nullptr, PICTURE_TYPE_BMP, "null file handler"},
        {&valid, nullptr, PICTURE_TYPE_JPG, "null file handler"},
        {&empty, &stream, PICTURE_TYPE_BMP, "null image!!!"},
        {&empty, &stream, PICTURE_TYPE_JPG, "null image!!!"},
        {&valid, &stream, 2, "Encode: Unknown format"},
        {&valid, &stream, 0, "Encode: Unknown format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(c.picture->Encode(c.stream, c.type));
        EXPECT_STREQ(c.picture->GetLastError(), c.error);
    }
    // None of the rejected calls put a single byte into the stream.
    EXPECT_EQ(stream.Size(), 0);
}

// Save must never leave a half-written or stray file. It either replaces the target completely or
// leaves it as it was.
TEST_F(PictureIoTest, SaveReplacesWholeFilesOnly)
{
    CPicture picture(Path("real-bmp.bmp").c_str(), PICTURE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());

    // A failed save creates nothing and leaves an existing file as it was.
    EXPECT_FALSE(picture.Save(Path("new.xyz").c_str(), 2));
    EXPECT_STREQ(picture.GetLastError(), "Encode: Unknown format");
    EXPECT_FALSE(fs::exists(Path("new.xyz")));
    const std::string before = ReadFileBytes(Path("jpeg-named.bmp"));
    // The same failure over an existing file keeps its bytes exactly.
    EXPECT_FALSE(picture.Save(Path("jpeg-named.bmp").c_str(), 2));
    EXPECT_EQ(ReadFileBytes(Path("jpeg-named.bmp")), before);

    picture.SetLastError("unchanged");
    // A missing parent directory fails before anything touches the error text.
    EXPECT_FALSE(picture.Save(Path("no-folder/x.bmp").c_str(), PICTURE_TYPE_BMP));
    EXPECT_STREQ(picture.GetLastError(), "unchanged");

    // A successful save replaces the file; no temporary file is left behind.
    fs::permissions(Path("jpeg-named.bmp"), fs::perms(0640));
    ASSERT_TRUE(picture.Save(Path("jpeg-named.bmp").c_str(), PICTURE_TYPE_BMP));
    // The same file except for the resolution, which this program writes as 96 dpi.
    const std::string saved = ReadFileBytes(Path("jpeg-named.bmp"));
    const std::string original = ReadFileBytes(Path("real-bmp.bmp"));
    ASSERT_EQ(saved.size(), original.size());
    // In a BMP the 14-byte file header is followed by the info header, whose horizontal resolution
    // sits at offset 38. 3780 pixels per metre is 96 dpi, since 96 / 0.0254 ≈ 3779.5. Bytes 38 to
    // 45 hold both resolutions and are excluded from the byte comparison.
    EXPECT_EQ(saved.substr(0, 38), original.substr(0, 38));
    EXPECT_EQ(bmpfixture::Get32(saved, 38), 3780u);
    EXPECT_EQ(saved.substr(46), original.substr(46));
    EXPECT_EQ(fs::status(Path("jpeg-named.bmp")).permissions(), fs::perms(0640));
    // The JPEG is checked by decoding it again rather than by its bytes.
    ASSERT_TRUE(picture.Save(Path("saved.jpg").c_str(), PICTURE_TYPE_JPG));
    CPicture reloaded(Path("saved.jpg").c_str(), PICTURE_TYPE_JPG);
    ExpectRedOverBlue(reloaded);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
        ++files;
    }
    // The five fixture files plus saved.jpg make six. new.xyz and anything under no-folder must
    // not exist.
    EXPECT_EQ(files, 6u);
}

// On a tiny filesystem filled to capacity, every save must fail with ENOSPC and leave the earlier
// file whole. The test is skipped where the mount is unavailable.
TEST_F(PictureIoTest, AFullDiskFailsTheSaveAndKeepsTheOldPicture)
{
    CSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    CPicture picture(Path("real-bmp.bmp").c_str(), PICTURE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    CPicture big;
    // 200x150 at 24 bits is about 90000 bytes of pixels, far more than the 8x16 picture. Both
    // sizes must fail the same way.
    ASSERT_TRUE(big.Create(200, 150, 24, PICTURE_TYPE_BMP));
    struct Case {
        const char* name;
        uint32_t type;
    } cases[] = {{"picture.bmp", PICTURE_TYPE_BMP}, {"picture.jpg", PICTURE_TYPE_JPG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (disk.Path() / c.name).string();
        // This save happens before filling, so a valid old file exists to be protected.
        ASSERT_TRUE(picture.Save(path.c_str(), c.type));
        const std::string before = ReadFileBytes(path);
        ASSERT_TRUE(disk.Fill());
        for (CPicture* p : {&picture, &big}) {
            // errno is cleared so the check below sees the value set by this save.
            errno = 0;
            EXPECT_FALSE(p->Save(path.c_str(), c.type));
            EXPECT_EQ(errno, ENOSPC);
            EXPECT_EQ(ReadFileBytes(path), before);
        }
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(disk.Path())) {
            EXPECT_TRUE(entry.path().filename() == c.name || entry.path().filename() == "filler")
                << entry.path();
            ++files;
        }
        // Only the picture and the filler file may remain: no temporary file survives a failed
        // save.
        EXPECT_EQ(files, 2u);
        // Frees the space and removes the picture so the next format starts from an empty disk.
        disk.Unfill();
        fs::remove(path);
    }
}

} // namespace
