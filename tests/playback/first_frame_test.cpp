// The first frame of clips made here: pixels against the test pattern at several sizes (odd
// widths too), file names with spaces and non-ASCII letters, and the bad files that must fail
// without touching the frame kept from before.
#include "image/picture.h"
#include "playback/first_frame.h"
#include "tests/playback/clip_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

struct FrameCase {
    const char* name;
    ClipSpec spec;
    int tolerance;   // per channel: 0 for uncompressed frames
    int margin;      // pixels kept away from the bar edges
};

class FirstFrameTest : public testing::TestWithParam<FrameCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(FirstFrameTest, PixelsMatchThePattern)
{
    const FrameCase& c = GetParam();
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    ASSERT_TRUE(MakeClip(path, c.spec));
    std::vector<uint8_t> dib;
    ASSERT_EQ(ReadFirstFrame(path, dib), 0);

    const int w = c.spec.width, h = c.spec.height;
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    ASSERT_EQ(dib.size(), 40 + stride * static_cast<size_t>(h));
    BitmapInfoHeader header;
    std::memcpy(&header, dib.data(), sizeof(header));
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, w);
    EXPECT_EQ(header.biHeight, h);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biSizeImage, stride * static_cast<size_t>(h));

    // Read back the way the thumbnail does: the picture library's BMP reader.
    CPicture picture(dib.data(), static_cast<uint32_t>(dib.size()), PICTURE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid()) << picture.GetLastError();
    ASSERT_EQ(picture.GetWidth(), w);
    ASSERT_EQ(picture.GetHeight(), h);
    int checked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!InsideSmpteBar(x, y, w, h, c.margin))
                continue;
            const Bgr want = SmpteColour(x, y, w, h);
            const RgbQuad got = picture.GetPixelColor(x, h - 1 - y);
            ASSERT_LE(std::abs(got.rgbBlue - want.b), c.tolerance) << x << "," << y;
            ASSERT_LE(std::abs(got.rgbGreen - want.g), c.tolerance) << x << "," << y;
            ASSERT_LE(std::abs(got.rgbRed - want.r), c.tolerance) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, w * h / 16);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FirstFrameTest,
    testing::Values(FrameCase{"small.avi", {ClipKind::Mjpeg, 64, 48, 5, 30}, 32, 4},
                    FrameCase{"camera 640x480 Größe 測試.avi", {ClipKind::Mjpeg, 640, 480, 3, 30}, 32, 8},
                    FrameCase{"odd.avi", {ClipKind::Mjpeg, 321, 241, 3, 30}, 32, 8},
                    FrameCase{"sound.avi", {ClipKind::MjpegWithSound, 160, 120, 15, 30}, 32, 8},
                    FrameCase{"raw bgr.avi", {ClipKind::RawBgr, 99, 75, 3, 30}, 0, 1},
                    FrameCase{"raw odd.avi", {ClipKind::RawBgr, 49, 21, 2, 30}, 0, 1}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::to_string(info.index); });

// Bytes of a file, or empty.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(FirstFrame, BadFilesFailAndKeepThePreviousFrame)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.avi");
    ASSERT_TRUE(MakeClip(good, {ClipKind::Mjpeg, 64, 48, 5, 30}));
    const QByteArray clip = Bytes(good);
    const qsizetype movi = clip.indexOf("movi");
    ASSERT_GT(movi, 0);

    const QString text = dir.filePath("notes.avi");
    ASSERT_TRUE(Write(text, QByteArray("These are notes, not a clip.\n").repeated(40)));
    const QString empty = dir.filePath("empty.avi");
    ASSERT_TRUE(Write(empty, {}));
    const QString headersOnly = dir.filePath("cut before the frames.avi");
    ASSERT_TRUE(Write(headersOnly, clip.left(movi + 4)));
    const QString noFrames = dir.filePath("no frames.avi");
    ASSERT_TRUE(MakeClip(noFrames, {ClipKind::NoFrames, 64, 48, 0, 30}));
    const QString soundOnly = dir.filePath("sound only.avi");
    ASSERT_TRUE(MakeClip(soundOnly, {ClipKind::SoundOnly, 0, 0, 10, 30}));
    const QString unknownCodec = dir.filePath("unknown codec.avi");
    ASSERT_TRUE(Write(unknownCodec, clip));
    ASSERT_TRUE(CorruptCodec(unknownCodec));
    const QString missing = dir.filePath("gone.avi");
    const QString folder = dir.filePath("folder.avi");
    ASSERT_TRUE(QDir().mkpath(folder));

    std::vector<uint8_t> frame;
    ASSERT_EQ(ReadFirstFrame(good, frame), 0);
    const std::vector<uint8_t> before = frame;
    for (const QString& bad : {text, empty, headersOnly, noFrames, soundOnly, unknownCodec,
                               missing, folder, QString()}) {
        EXPECT_NE(ReadFirstFrame(bad, frame), 0) << bad.toStdString();
        EXPECT_EQ(frame, before) << bad.toStdString();
    }
}

TEST(FirstFrame, TruncatedClipStillGivesItsFirstFrame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.avi");
    ASSERT_TRUE(MakeClip(path, {ClipKind::Mjpeg, 64, 48, 20, 30}));
    const QByteArray clip = Bytes(path);
    ASSERT_TRUE(Write(path, clip.left(clip.size() / 2)));   // no index, half the frames
    std::vector<uint8_t> frame;
    ASSERT_EQ(ReadFirstFrame(path, frame), 0);
    CPicture picture(frame.data(), static_cast<uint32_t>(frame.size()), PICTURE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    const RgbQuad topLeft = picture.GetPixelColor(2, 45);
    EXPECT_GT(topLeft.rgbRed, 230);   // the white bar
    EXPECT_GT(topLeft.rgbBlue, 230);
}

} // namespace

namespace {

// A short clip of large frames: the demuxer reaches the end of its data long before the first
// frame is decoded, which must not count as a dead stream.
TEST(FirstFrame, ShortClipOfLargeFramesGivesItsFirstFrame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("4k.avi");
    ASSERT_TRUE(MakeClip(path, {ClipKind::Mjpeg, 3840, 2160, 2, 30}));
    std::vector<uint8_t> frame;
    ASSERT_EQ(ReadFirstFrame(path, frame), 0);
    CPicture picture(frame.data(), static_cast<uint32_t>(frame.size()), PICTURE_TYPE_BMP);
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.GetWidth(), 3840);
    EXPECT_EQ(picture.GetHeight(), 2160);
    const RgbQuad topLeft = picture.GetPixelColor(40, 2160 - 40);
    EXPECT_GT(topLeft.rgbRed, 230);   // the white bar
    EXPECT_GT(topLeft.rgbBlue, 230);
}

// Every read of a valid clip in one process gives its frame: the type finder pausing its task
// while the demuxer starts is not a failure, however slowly the demuxer starts.
TEST(FirstFrame, EveryReadInOneProcessSucceeds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.avi");
    ASSERT_TRUE(MakeClip(path, {ClipKind::Mjpeg, 64, 48, 5, 30}));
    for (int read = 0; read < 15; ++read) {
        std::vector<uint8_t> frame;
        EXPECT_EQ(ReadFirstFrame(path, frame), 0) << "read " << read;
    }
}

} // namespace
