// CaptureStill on real folders: JPEG files the picture library reads back, numbering after the
// camera's own names, files put there between captures, no name taken twice, a missing folder,
// used-up numbers and a full disk.
#include "camera/capture_still.h"

#include "image/picture.h"
#include "tests/support/small_tmpfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

// A 1280 x 720 frame as the live view keeps it: a colour on the left half, another on the right.
QImage Frame(int width = 1280, int height = 720)
{
    // The two halves get distinct colours, so a flipped or shifted picture fails the checks in
    // ExpectStillOfFrame.
    QImage frame(width, height, QImage::Format_BGR888);
    frame.fill(QColor(200, 40, 10));
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            frame.setPixelColor(x, y, QColor(20, 160, 230));
    return frame;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    // A missing file reads as a marker text that no test writes, so it never matches expected
    // contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList Names(const QString& folder)
{
    // Hidden and system entries are listed too, so a temporary file left by a capture shows up in
    // the comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

bool Near(RgbQuad seen, int red, int green, int blue)
{
    // JPEG is lossy, so each channel may differ by up to 8.
    return std::abs(seen.rgbRed - red) <= 8 && std::abs(seen.rgbGreen - green) <= 8
           && std::abs(seen.rgbBlue - blue) <= 8;
}

// The saved file is a JPEG of the frame's size and colours.
void ExpectStillOfFrame(const QString& path)
{
    // Opened with an unknown type, so the type check below reflects what the library found in the
    // file.
    CPicture picture(QFile::encodeName(path).constData(), PICTURE_TYPE_UNKNOWN);
    ASSERT_TRUE(picture.IsValid()) << path.toStdString() << ": " << picture.GetLastError();
    EXPECT_EQ(picture.GetType(), PICTURE_TYPE_JPG);
    EXPECT_EQ(picture.GetWidth(), 1280);
    EXPECT_EQ(picture.GetHeight(), 720);
    // Rows count from the bottom in the picture library; the frame is the same top to bottom.
    EXPECT_TRUE(Near(picture.GetPixelColor(100, 700), 200, 40, 10));
    EXPECT_TRUE(Near(picture.GetPixelColor(100, 10), 200, 40, 10));
    EXPECT_TRUE(Near(picture.GetPixelColor(1200, 360), 20, 160, 230));
    // FF D8 FF is the JPEG start-of-image marker followed by a segment marker byte.
    EXPECT_TRUE(Bytes(path).startsWith("\xFF\xD8\xFF"));
}

TEST(CaptureStill, SavesAJpegNumberedAfterTheCamerasPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    // Of these, only the two upper-case DSCI .JPG files count for numbering; the others have the
    // wrong prefix, case or ending.
    const QByteArray old7 = "picture seven", old12 = "picture twelve", other = "another picture";
    Write(folder + "/DSCI0007.JPG", old7);
    Write(folder + "/DSCI0012.JPG", old12);
    Write(folder + "/IMG0050.JPG", other);
    Write(folder + "/dsci0040.jpg", other);
    Write(folder + "/DSCI0030.AVI", other);

    QString saved;
    ASSERT_EQ(CaptureStill(Frame(), folder, &saved), CaptureResult::Saved);
    // The highest counted number is 12, so the first capture takes 13.
    EXPECT_EQ(saved, folder + "/DSCI0013.JPG");
    ExpectStillOfFrame(saved);

    // A second capture right after takes the next number.
    QString second;
    ASSERT_EQ(CaptureStill(Frame(), folder, &second), CaptureResult::Saved);
    EXPECT_EQ(second, folder + "/DSCI0014.JPG");
    ExpectStillOfFrame(second);

    // The name order is case-sensitive, so the upper-case names come before dsci0040.jpg.
    EXPECT_EQ(Names(folder), QStringList({"DSCI0007.JPG", "DSCI0012.JPG", "DSCI0013.JPG",
                                          "DSCI0014.JPG", "DSCI0030.AVI", "IMG0050.JPG",
                                          "dsci0040.jpg"}));
    EXPECT_EQ(Bytes(folder + "/DSCI0007.JPG"), old7);
    EXPECT_EQ(Bytes(folder + "/DSCI0012.JPG"), old12);
}

// One way that files can appear between two captures.
struct AppearingCase {
    const char* what;
    // The folder's time of change is put back after the files appear, as when they came
    // in the same clock tick as the capture before.
    bool changeUnseen;
    const char* expected;
};

TEST(CaptureStill, FilesPutThereBetweenCapturesAreKept)
{
    // When the change is unseen, the capture carries on from 13 to 14, finds 14 taken and uses 15.
    // When the change is seen, the folder is read again, 100 is the highest and the capture takes
    // 101. The .txt name never counts.
    const AppearingCase cases[] = {
        {"unseen: the kept number's name is taken, the next one is used", true, "DSCI0015.JPG"},
        {"seen: numbered after the highest again", false, "DSCI0101.JPG"},
    };
    for (const AppearingCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path();
        Write(folder + "/DSCI0012.JPG", "picture twelve");
        QString first;
        ASSERT_EQ(CaptureStill(Frame(), folder, &first), CaptureResult::Saved);
        EXPECT_EQ(first, folder + "/DSCI0013.JPG");

        // The folder's times are saved so they can be written back after the new files change
        // them.
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &before), 0);
        // A card import and a note, while the live view runs.
        const QByteArray fourteen = "from the card", hundred = "imported", note = "a note";
        Write(folder + "/DSCI0014.JPG", fourteen);
        Write(folder + "/DSCI0100.JPG", hundred);
        Write(folder + "/DSCI0200.txt", note);
        // This is either the saved time, which hides the change, or a fixed time that differs from
        // it.
        const timespec modified = c.changeUnseen ? before.st_mtim : timespec{978307200, 0};
        const timespec times[2] = {before.st_atim, modified};
        // Sets the folder's access and modification times from times.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);

        QString next;
        ASSERT_EQ(CaptureStill(Frame(), folder, &next), CaptureResult::Saved);
        EXPECT_EQ(next, folder + "/" + c.expected);
        ExpectStillOfFrame(next);
        // The earlier still is not overwritten by the later capture.
        ExpectStillOfFrame(first);
        EXPECT_EQ(Bytes(folder + "/DSCI0012.JPG"), "picture twelve");
        EXPECT_EQ(Bytes(folder + "/DSCI0014.JPG"), fourteen);
        EXPECT_EQ(Bytes(folder + "/DSCI0100.JPG"), hundred);
        EXPECT_EQ(Bytes(folder + "/DSCI0200.txt"), note);
        // No temporary stays behind.
        QStringList expected = {"DSCI0012.JPG", "DSCI0013.JPG", "DSCI0014.JPG", "DSCI0100.JPG",
                                "DSCI0200.txt", c.expected};
        // Sorted because the last name differs per row and Names returns entries in name order.
        expected.sort();
        EXPECT_EQ(Names(folder), expected);
    }
}

TEST(CaptureStill, QuickCapturesNeverShareAName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QImage frame = Frame();
    // Three threads, each capturing three times into one folder, race for the same numbers.
    constexpr int kThreads = 3;
    constexpr int kEach = 3;
    std::vector<QStringList> paths(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied, so each thread appends only to its own list and needs no lock.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                QString saved;
                if (CaptureStill(frame, folder, &saved) == CaptureResult::Saved)
                    paths[t] << saved;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<QString> distinct;
    for (const QStringList& list : paths) {
        EXPECT_EQ(list.size(), kEach);
        distinct.insert(list.begin(), list.end());
    }
    // All nine paths must differ, and the folder must hold exactly DSCI0001 to DSCI0009, with no
    // gap and nothing left over.
    EXPECT_EQ(distinct.size(), size_t(kThreads * kEach));
    QStringList expected;
    for (int n = 1; n <= kThreads * kEach; ++n)
        expected << QStringLiteral("DSCI%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(Names(folder), expected);
    for (const QString& name : expected)
        ExpectStillOfFrame(folder + "/" + name);
}

TEST(CaptureStill, MakesAMissingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two levels below the temporary folder, neither of which exists yet.
    const QString folder = dir.path() + "/Pictures/Lensora";
    QString saved;
    ASSERT_EQ(CaptureStill(Frame(), folder, &saved), CaptureResult::Saved);
    EXPECT_EQ(saved, folder + "/DSCI0001.JPG");
    ExpectStillOfFrame(saved);
}

TEST(CaptureStill, AfterNumber9999NothingIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    Write(folder + "/DSCI0003.JPG", "three");
    Write(folder + "/DSCI9999.JPG", "last");
    QString saved = "untouched";
    // With 9999 taken no number is left: the output path keeps its old text and no file is
    // written.
    EXPECT_EQ(CaptureStill(Frame(), folder, &saved), CaptureResult::NumbersUsedUp);
    EXPECT_EQ(saved, "untouched");
    EXPECT_EQ(Names(folder), QStringList({"DSCI0003.JPG", "DSCI9999.JPG"}));
    EXPECT_EQ(Bytes(folder + "/DSCI9999.JPG"), "last");
}

TEST(CaptureStill, NoFrameOrNoFolderFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A null frame fails and leaves the folder empty; nullptr is accepted as the path output.
    EXPECT_EQ(CaptureStill(QImage(), dir.path(), nullptr), CaptureResult::SaveFailed);
    EXPECT_TRUE(Names(dir.path()).isEmpty());
    // A file stands where the folder should be.
    Write(dir.path() + "/Pictures", "a file");
    EXPECT_EQ(CaptureStill(Frame(), dir.path() + "/Pictures", nullptr), CaptureResult::SaveFailed);
    EXPECT_EQ(CaptureStill(Frame(), dir.path() + "/Pictures/Lensora", nullptr),
              CaptureResult::SaveFailed);
    EXPECT_EQ(Names(dir.path()), QStringList({"Pictures"}));
}

TEST(CaptureStill, AFullDiskFailsAndLeavesNoFile)
{
    CSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const QString folder = QString::fromStdString(disk.Path().string());
    QString first;
    ASSERT_EQ(CaptureStill(Frame(), folder, &first), CaptureResult::Saved);
    const QByteArray before = Bytes(first);
    // Fill uses up the remaining space and leaves the filler file listed below.
    ASSERT_TRUE(disk.Fill());
    EXPECT_EQ(CaptureStill(Frame(), folder, nullptr), CaptureResult::SaveFailed);
    // The failed write leaves no partial still or temporary, and the first still keeps its bytes.
    EXPECT_EQ(Names(folder), QStringList({"DSCI0001.JPG", "filler"}));
    EXPECT_EQ(Bytes(first), before);
    ExpectStillOfFrame(first);
    // With room again the next capture takes the next number.
    disk.Unfill();
    QString next;
    ASSERT_EQ(CaptureStill(Frame(), folder, &next), CaptureResult::Saved);
    // The failed capture used up no number.
    EXPECT_EQ(next, folder + "/DSCI0002.JPG");
}

} // namespace
