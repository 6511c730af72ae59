// Live camera figures, measured in one process on a videotestsrc camera:
// 1. Live view of a 1280 x 720, 30 frames per second live source for 10 s through CLiveCamera,
//    each FrameReady's frame scaled to 960 x 540 as the view paints it: frames consumed per
//    frame the source produced, median and range over a few runs (goal at least 98 %).
// 2. CaptureStill of a 1280 x 720 frame into a library folder of 5,000 files (4,000 camera
//    pictures, 800 clips, 200 other files) against one libjpeg-turbo encode of the same frame to
//    memory (quality 90, 4:2:0, as the capture writes it), and the same capture into an empty
//    folder, in rounds that rotate their order: median and range of the ratios, by wall time
//    and by the calling thread's processor time (user and system), which a loaded machine
//    disturbs less (goal at most 1.5). The stills stay in the folders, as in use (removing one
//    would change the folder and bring a new listing); the first capture into the large folder,
//    which lists it, is reported on its own.
#include "bench/jpeg_yardstick.h"
#include "bench/library_folder.h"
#include "camera/capture_still.h"
#include "camera/live_camera.h"
#include "tests/test_camera/test_pattern_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>


namespace {

constexpr int kViewRuns = 3;
constexpr int kViewMs = 10000;
constexpr int kCaptureRepetitions = 61;
constexpr int kPictures = 4000;
constexpr int kClips = 800;
constexpr int kOthers = 200;
constexpr double kViewGoal = 0.98;
constexpr double kCaptureGoal = 1.5;
const CameraMode kMode{1280, 720, 30, 1};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One live view run: the share of the source's frames the consumer scaled.
double ViewShare(CTestPatternSource& source, const CameraDevice& device, QImage* lastFrame)
{
    CLiveCamera camera(source);
    quint64 consumed = 0;
    QImage painted;
    QObject::connect(&camera, &CLiveCamera::FrameReady, [&] {
        const QImage frame = camera.LatestFrame();
        if (frame.isNull())
            return;
        painted = frame.scaled(960, 540, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ++consumed;
    });
    const quint64 before = source.FramesProduced(device.id);
    QString reason;
    if (!camera.Start(device, kMode, &reason)) {
        std::fprintf(stderr, "the live view does not start: %s\n", qPrintable(reason));
        return 0;
    }
    QEventLoop loop;
    QTimer::singleShot(kViewMs, &loop, &QEventLoop::quit);
    loop.exec();
    const quint64 produced = source.FramesProduced(device.id) - before;
    *lastFrame = camera.LatestFrame();
    camera.Stop();
    std::printf("  run: %llu of %llu frames consumed, %llu received\n",
                static_cast<unsigned long long>(consumed), static_cast<unsigned long long>(produced),
                static_cast<unsigned long long>(camera.FramesReceived()));
    return produced == 0 ? 0 : double(consumed) / double(produced);
}

// The library folder: empty files under the names a camera and its import give.
bool MakeLibrary(const QString& folder)
{
    return MakeLibraryFolder(folder, kPictures, kClips, kOthers);
}

// Wall and calling-thread processor time of one call, ns.
struct Times {
    double wall = 0;
    double cpu = 0;
};

double ThreadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

template <typename Call>
Times Time(Call call)
{
    QElapsedTimer timer;
    const double cpu = ThreadCpuNs();
    timer.start();
    call();
    return {double(timer.nsecsElapsed()), ThreadCpuNs() - cpu};
}

void Capture(const QImage& frame, const QString& folder)
{
    if (CaptureStill(frame, folder, nullptr) != CaptureResult::Saved)
        std::fprintf(stderr, "capture failed\n");
}

// One libjpeg-turbo encode of the frame (24-bit rows) to memory, quality 90, 4:2:0.
void Encode(const QImage& frame)
{
    const J_COLOR_SPACE space = frame.format() == QImage::Format_BGR888 ? JCS_EXT_BGR : JCS_RGB;
    if (EncodeJpegYardstick(frame.constBits(), frame.width(), frame.height(),
                            frame.bytesPerLine(), space) == 0)
        std::fprintf(stderr, "encode failed\n");
}

void PrintRatios(const char* what, const std::vector<double>& ratios)
{
    std::printf("  %s: median %.2f, range %.2f to %.2f\n", what, Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CTestPatternSource source;
    if (!source.Start()) {
        std::fprintf(stderr, "GStreamer does not start\n");
        return 2;
    }
    source.AddDevice("Bench camera", {kMode}, "smpte");
    const CameraDevice device = source.Devices().front();

    std::printf("Live view, 1280 x 720 at 30 fps for %d s, frames scaled to 960 x 540:\n",
                kViewMs / 1000);
    std::vector<double> shares;
    QImage frame;
    for (int run = 0; run < kViewRuns; ++run)
        shares.push_back(ViewShare(source, device, &frame));
    const double share = Median(shares);
    std::printf("  consumed / produced: median %.1f %%, range %.1f to %.1f %%, goal at least %.0f %% %s\n",
                100 * share, 100 * *std::min_element(shares.begin(), shares.end()),
                100 * *std::max_element(shares.begin(), shares.end()), 100 * kViewGoal,
                share >= kViewGoal ? "ok" : "UNDER");

    if (frame.isNull()) {
        std::fprintf(stderr, "no frame to capture\n");
        return 2;
    }
    // The yardstick reads 24-bit rows as they are: BGR as the live camera gives them, else RGB.
    const QImage rows = frame.format() == QImage::Format_BGR888
                            ? frame
                            : frame.convertToFormat(QImage::Format_RGB888);
    QTemporaryDir dir, emptyDir;
    if (!dir.isValid() || !emptyDir.isValid() || !MakeLibrary(dir.path())) {
        std::fprintf(stderr, "cannot make the library folders\n");
        return 2;
    }
    std::vector<double> encodes;
    for (int i = 0; i < 5; ++i)
        encodes.push_back(Time([&] { Encode(rows); }).wall);
    const double first = Time([&] { Capture(frame, dir.path()); }).wall;
    Capture(frame, emptyDir.path());   // warm-up
    std::printf("Capture of a %d x %d frame into a folder of %d files:\n", frame.width(),
                frame.height(), kPictures + kClips + kOthers);
    std::printf("  first capture (lists the folder) %.2f ms, %.1f times the median of %zu "
                "encodes before it\n",
                first / 1e6, first / Median(encodes), encodes.size());

    // Each round: the capture into the large folder (0), into the empty one (1) and the
    // encode (2), in an order that rotates.
    std::vector<double> wall[3], cpu[3], byWall, byCpu, emptyByWall, largeByEmpty;
    for (int i = 0; i < kCaptureRepetitions; ++i) {
        Times times[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (i + k) % 3;
            if (which == 0)
                times[0] = Time([&] { Capture(frame, dir.path()); });
            else if (which == 1)
                times[1] = Time([&] { Capture(frame, emptyDir.path()); });
            else
                times[2] = Time([&] { Encode(rows); });
        }
        for (int k = 0; k < 3; ++k) {
            wall[k].push_back(times[k].wall);
            cpu[k].push_back(times[k].cpu);
        }
        byWall.push_back(times[0].wall / times[2].wall);
        byCpu.push_back(times[0].cpu / times[2].cpu);
        emptyByWall.push_back(times[1].wall / times[2].wall);
        largeByEmpty.push_back(times[0].cpu / times[1].cpu);
    }
    std::printf("  medians of %d rounds, wall (processor) ms: capture %.2f (%.2f), into an empty "
                "folder %.2f (%.2f), libjpeg-turbo encode to memory %.2f (%.2f)\n",
                kCaptureRepetitions, Median(wall[0]) / 1e6, Median(cpu[0]) / 1e6,
                Median(wall[1]) / 1e6, Median(cpu[1]) / 1e6, Median(wall[2]) / 1e6,
                Median(cpu[2]) / 1e6);
    PrintRatios("capture / encode, wall", byWall);
    PrintRatios("capture / encode, processor", byCpu);
    PrintRatios("capture into the empty folder / encode, wall", emptyByWall);
    PrintRatios("capture into the large / the empty folder, processor", largeByEmpty);
    const double ratio = Median(byWall);
    std::printf("  goal: capture / encode at most %.1f: %s\n", kCaptureGoal,
                ratio <= kCaptureGoal ? "ok" : "OVER");
    const int files = int(QDir(dir.path()).entryList(QDir::Files).size());
    std::printf("  %d files in the large folder afterwards\n", files);
    return 0;
}
